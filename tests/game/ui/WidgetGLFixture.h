#pragma once

#include "game/ui/DialogManager.h"
#include "tests/game/ui/UiFixture.h"

#include "engine/2d/Node.h"
#include "engine/2d/Scene.h"
#include "engine/base/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Renderer.h"
#include "tests/support/DirectorGLFixture.h"
#include "tests/engine/renderer/ImageFixtures.h"
#include "tests/support/GLTestContext.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace game::testing {

// A node that draws the dialogs, as the client's draw does.
class DialogLayer : public engine::Node {
public:
    explicit DialogLayer(DialogManager& manager)
        : _manager(manager)
    {
    }
    void draw(engine::Renderer*, const engine::Mat4&, uint32_t) override { _manager.Draw(); }

private:
    DialogManager& _manager;
};

// RGB within a tolerance (alpha ignored).
inline bool PixelNear(const std::vector<uint8_t>& pixel, int r, int g, int b, int tolerance = 8)
{
    return pixel.size() == 4 && std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance
        && std::abs(pixel[2] - b) <= tolerance;
}

// A picture of one colour at "textures/<name>.png" in the test's folder.
inline void WriteSolidPicture(engine::testing::TempDir& dir, const std::string& name, int width, int height,
                              uint8_t red, uint8_t green, uint8_t blue)
{
    engine::testing::PngSpec png;
    png.width = width;
    png.height = height;
    png.colorType = 2;
    for (int i = 0; i < width * height; ++i)
        png.rows.insert(png.rows.end(), {red, green, blue});
    const engine::testing::Bytes bytes = engine::testing::makePng(png);
    dir.write("textures/" + name + ".png", std::string(bytes.begin(), bytes.end()));
}

// The engine's own 800 by 600 window (scale 1, no letterbox) and a test
// interface whose fonts and pictures are the sample resources': dialog
// "Box" (id 1000, worker "Recorder") holds the children a test gives.
class WidgetGLTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    void SetUp() override
    {
        gl = std::make_unique<engine::testing::DirectorGLFixture>(kWidth, kHeight);
        KORVANT_REQUIRE_GL_CONTEXT(*gl);
        ui = std::make_unique<UiFixture>();
        engine::FileUtils::getInstance()->setSearchPaths({ui->dir.path(), KORVANT_RESOURCES});
    }
    void TearDown() override
    {
        // Labels and sprites go while their GL context lives.
        ui.reset();
        gl.reset();
    }

    // Declares "Box" with the children and loads the interface; false when
    // it does not load or open.
    bool OpenBox(const std::string& children, const std::string& rootAttributes = "")
    {
        ui->Declare("Box", 1000,
                    "<Box Id=\"1000\" Rect=\"All\" Worker=\"Recorder\" " + rootAttributes + ">" + children + "</Box>");
        return ui->Load() && ui->manager.OpenDialog("Box");
    }

    DialogItem* Child(const std::string& childName) const
    {
        DialogItem* root = ui->Item(1000);
        return root ? root->FindChild(childName) : nullptr;
    }

    // One frame with the dialogs drawn on black; the back buffer before the
    // swap (rows from the bottom).
    std::vector<uint8_t> DrawFrame()
    {
        engine::Director* director = gl->director();
        if (!_sceneRunning) {
            director->getRenderer()->setClearColor(engine::Color4F(0.0f, 0.0f, 0.0f, 1.0f));
            director->setProjection(engine::Director::Projection::_2D);
            engine::Scene* scene = engine::Scene::create();
            auto* layer = new DialogLayer(ui->manager);
            layer->autorelease();
            scene->addChild(layer);
            director->runWithScene(scene);
            _sceneRunning = true;
        }
        return gl->drawFrame();
    }
    // The pixel at a window point, origin top left.
    std::vector<uint8_t> PixelAt(const std::vector<uint8_t>& frame, int x, int y) const
    {
        return gl->pixelAt(frame, x, kHeight - 1 - y);
    }

    std::unique_ptr<engine::testing::DirectorGLFixture> gl;
    std::unique_ptr<UiFixture> ui;

private:
    bool _sceneRunning = false;
};

} // namespace game::testing
