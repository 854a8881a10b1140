/*
 * Exercises LabelAtlas, which draws each character of its text as one quad cut from a row of equal
 * cells in a texture, counting cells from a start character. The fixture builds textures of
 * solid-colour cells in memory, registers them in the director's texture cache and creates
 * initialised labels over them. The tests check the quads' texture coordinates and vertex
 * positions and how the atlas capacity grows with the text. They also cover characters outside the
 * map, cells of no size, how opacity and colour reach the vertex colours of premultiplied and
 * straight textures, and that drawing takes a single GL draw call.
 */
#include "engine/2d/LabelAtlas.h"

#include "engine/2d/Sprite.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/PoolManager.h"
#include "engine/math/Mat4.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Texture2D.h"
#include "engine/renderer/TextureAtlas.h"
#include "engine/renderer/TextureCache.h"
#include "tests/engine/renderer/RendererGLFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using namespace engine::testing;

namespace {

class LabelAtlasGL : public RendererGLTest {
protected:
    // A texture of side-by-side cells of the given colours (RGBA), each
    // cellWidth x height pixels, kept in the texture cache under the key.
    Texture2D* cells(const std::string& key, const std::vector<Color4B>& colours, int cellWidth, int height,
                     bool premultiplied = false)
    {
        // Cells lie left to right, so the width is the cell count times cellWidth. For example, 10
        // colours of 12 pixels give a 120-pixel row.
        const int width = cellWidth * static_cast<int>(colours.size());
        std::vector<unsigned char> pixels;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // x / cellWidth picks the cell a column belongs to. Pixels are appended row by
                // row, four bytes each in RGBA order.
                const Color4B& c = colours[static_cast<size_t>(x / cellWidth)];
                pixels.insert(pixels.end(), {c.r, c.g, c.b, c.a});
            }
        }
        // The local reference from new is dropped once the cache has made the texture.
        auto* image = new Image;
        EXPECT_TRUE(image->initWithRawData(pixels.data(), width, height));
        // Premultiplying happens before the texture is made, so the texture reports premultiplied
        // alpha, which the opacity test relies on.
        if (premultiplied)
            image->premultipliedAlpha();
        Texture2D* texture = _director->getTextureCache()->addImage(image, key);
        image->release();
        return texture;
    }

    // An initialised label, held by the test.
    LabelAtlas* label(const std::string& text, Texture2D* texture, int width, int height, char start,
                      bool ignoreScale = false)
    {
        LabelAtlas* atlas = LabelAtlas::create();
        // This is set before initWithString, the call that lays out the quads.
        atlas->setIgnoreContentScaleFactor(ignoreScale);
        EXPECT_TRUE(atlas->initWithString(text, texture, width, height, start));
        return atlas;
    }
};

} // namespace

TEST_F(LabelAtlasGL, StatisticsLabelPicksItsCellsFromTheRow)
{
    Texture2D* digits = cells("digits", std::vector<Color4B>(10, Color4B(255, 255, 255, 255)), 12, 32);
    ASSERT_NE(digits, nullptr);
    // With '.' as the start, '.' is cell 0, '/' is cell 1 and '0' is cell 2. Four letters of 12
    // pixels give a width of 48.
    LabelAtlas* stats = label("00.0", digits, 12, 32, '.', true);
    EXPECT_EQ(stats->getItemsPerRow(), 10);
    EXPECT_EQ(stats->getItemsPerColumn(), 1);
    EXPECT_EQ(stats->getContentSize().width, 48.0f);
    EXPECT_EQ(stats->getContentSize().height, 32.0f);
    EXPECT_EQ(stats->getQuadsToDraw(), 4);
    EXPECT_EQ(stats->getString(), "00.0");
    stats->setTag(5);
    EXPECT_EQ(stats->getDescription(), "<LabelAtlas | Tag = 5, Label = '00.0'>");

    const V3F_C4B_T2F_Quad* quads = stats->getTextureAtlas()->getQuads();
    ASSERT_EQ(stats->getTextureAtlas()->getTotalQuads(), 4);
    // '0' is cell 2 from '.': 24 / 120 = 0.2.
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 0.2f);
    // The quad spans one 12-pixel cell: u runs from 24/120 to 36/120.
    EXPECT_FLOAT_EQ(quads[0].tr.texCoords.u, 0.3f);
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].bl.texCoords.v, 1.0f);
    // '.' is cell 0; each letter sits one cell to the right of the last.
    EXPECT_FLOAT_EQ(quads[2].bl.texCoords.u, 0.0f);
    // Each quad is placed at its index times the item width, so the second letter covers x 12 to
    // 24 at the full height of 0 to 32.
    EXPECT_EQ(quads[1].bl.vertices.x, 12.0f);
    EXPECT_EQ(quads[1].br.vertices.x, 24.0f);
    EXPECT_EQ(quads[1].tl.vertices.y, 32.0f);
    EXPECT_EQ(quads[1].bl.vertices.y, 0.0f);
}

TEST_F(LabelAtlasGL, LongerTextsGrowTheAtlasToTheirLength)
{
    Texture2D* digits = cells("digits", std::vector<Color4B>(10, Color4B(255, 255, 255, 255)), 12, 32);
    LabelAtlas* counter = label("000", digits, 12, 32, '.');
    // Capacity starts at the text length. A longer string grows it to 7, while a shorter one keeps
    // the capacity and only lowers the number of quads drawn.
    EXPECT_EQ(counter->getTextureAtlas()->getCapacity(), 3);
    counter->setString("0000000");
    EXPECT_EQ(counter->getTextureAtlas()->getCapacity(), 7);
    EXPECT_EQ(counter->getQuadsToDraw(), 7);
    counter->setString("00");
    EXPECT_EQ(counter->getTextureAtlas()->getCapacity(), 7);
    EXPECT_EQ(counter->getQuadsToDraw(), 2);
    // The content width follows the current string: 2 letters of 12 pixels.
    EXPECT_EQ(counter->getContentSize().width, 24.0f);
}

TEST_F(LabelAtlasGL, CharactersOutsideTheMapShowNothingButKeepTheirPlace)
{
    Texture2D* digits = cells("digits", std::vector<Color4B>(10, Color4B(255, 255, 255, 255)), 12, 32);
    // '-' lies below the first character, 'z' beyond the last cell.
    LabelAtlas* text = label("0-z0", digits, 12, 32, '.');
    const V3F_C4B_T2F_Quad* quads = text->getTextureAtlas()->getQuads();
    // Both letters outside the map collapse to a point, with top-left equal to bottom-right, yet
    // each still starts at i * 12. So the last '0' lands at 36 and the content width counts all
    // four letters.
    for (int i : {1, 2}) {
        EXPECT_EQ(quads[i].tl.vertices.x, quads[i].br.vertices.x) << i;
        EXPECT_EQ(quads[i].tl.vertices.y, quads[i].br.vertices.y) << i;
        EXPECT_EQ(quads[i].bl.vertices.x, static_cast<float>(i * 12)) << i;
    }
    EXPECT_EQ(quads[3].bl.vertices.x, 36.0f);
    EXPECT_FLOAT_EQ(quads[3].bl.texCoords.u, 0.2f);
    EXPECT_EQ(text->getContentSize().width, 48.0f);
}

TEST_F(LabelAtlasGL, CellsOfNoSizeAreRefused)
{
    Texture2D* digits = cells("digits", std::vector<Color4B>(10, Color4B(255, 255, 255, 255)), 12, 32);
    LabelAtlas* text = LabelAtlas::create();
    // A zero item width or a zero item height makes initWithString fail.
    EXPECT_FALSE(text->initWithString("00", digits, 0, 32, '.'));
    EXPECT_FALSE(text->initWithString("00", digits, 12, 0, '.'));
    // An item wider than the image: no cell, nothing happens.
    LabelAtlas* wide = label("00", digits, 500, 32, '.');
    // No 500-pixel cell fits in the 120-pixel row, so there are zero items per row and no quads.
    EXPECT_EQ(wide->getItemsPerRow(), 0);
    EXPECT_EQ(wide->getTextureAtlas()->getTotalQuads(), 0);
}

TEST_F(LabelAtlasGL, OpacityFoldsIntoTheColourOfPremultipliedMaps)
{
    // Two premultiplied white cells: premultiplied opaque white stays 255 in every channel.
    Texture2D* premultiplied =
        cells("premultiplied", std::vector<Color4B>(2, Color4B(255, 255, 255, 255)), 16, 16, true);
    ASSERT_TRUE(premultiplied->hasPremultipliedAlpha());
    LabelAtlas* text = label("01", premultiplied, 16, 16, '0');
    EXPECT_TRUE(text->isOpacityModifyRGB());
    // A premultiplied map blends with ONE for the source, while the straight map below uses
    // SRC_ALPHA.
    EXPECT_EQ(text->getBlendFunc(), (BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    text->setOpacity(128);
    // With opacity modifying RGB, the displayed colour is the set colour scaled by opacity, 255 *
    // 128 / 255 = 128, while getColor keeps the white that was set.
    EXPECT_EQ(text->getDisplayedColor(), Color3B(128, 128, 128));
    EXPECT_EQ(text->getColor(), Color3B::WHITE);
    const V3F_C4B_T2F_Quad& quad = text->getTextureAtlas()->getQuads()[1];
    EXPECT_EQ(quad.tl.colors.a, 128);
    // The opacity is folded in once: premultiplied white at half opacity.
    EXPECT_EQ(quad.br.colors, Color4B(128, 128, 128, 128));
    // setString rebuilds the quads, and the new quads carry the same folded colour.
    text->setString("10");
    EXPECT_EQ(text->getTextureAtlas()->getQuads()[0].tl.colors, Color4B(128, 128, 128, 128));

    // Half the opacity from a cascading parent, full opacity of its own.
    Sprite* parent = Sprite::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    LabelAtlas* child = label("01", premultiplied, 16, 16, '0');
    parent->addChild(child);
    // Colour and opacity cascade from the parent: magenta (255, 0, 255) at opacity 128 gives (128,
    // 0, 128) with alpha 128 on the child's premultiplied quads.
    parent->setColor(Color3B(255, 0, 255));
    parent->setOpacity(128);
    EXPECT_EQ(child->getTextureAtlas()->getQuads()[0].tr.colors, Color4B(128, 0, 128, 128));

    Texture2D* straight = cells("straight", std::vector<Color4B>(2, Color4B(255, 255, 255, 255)), 16, 16);
    LabelAtlas* plain = label("01", straight, 16, 16, '0');
    EXPECT_FALSE(plain->isOpacityModifyRGB());
    EXPECT_EQ(plain->getBlendFunc(), (BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    // With straight alpha the colour stays as set and only the alpha channel carries the opacity.
    plain->setColor(Color3B(10, 20, 30));
    plain->setOpacity(128);
    EXPECT_EQ(plain->getDisplayedColor(), Color3B(10, 20, 30));
    EXPECT_EQ(plain->getTextureAtlas()->getQuads()[0].br.colors, Color4B(10, 20, 30, 128));
}

TEST_F(LabelAtlasGL, DrawsItsCellsWithOneQuadCommand)
{
    // Cell 0 is red and cell 1 is green. With '0' as the start, the text "10" puts the green cell
    // first and the red cell second.
    Texture2D* map = cells("rg", {Color4B(255, 0, 0, 255), Color4B(0, 255, 0, 255)}, 16, 16);
    LabelAtlas* text = label("10", map, 16, 16, '0');
    ASSERT_NE(text->getGLProgramState(), nullptr);
    // Node space (0..32, 0..16) onto the whole clip square.
    Mat4 transform;
    // This scales x by 2/32 and y by 2/16, and the translation entries m[12] and m[13] shift both
    // by -1, so node x 0..32 and y 0..16 map onto clip -1..1.
    transform.m[0] = 2.0f / 32.0f;
    transform.m[5] = 2.0f / 16.0f;
    transform.m[12] = -1.0f;
    transform.m[13] = -1.0f;

    clearScreen();
    // Counts are reset after clearing, so only the label's draw is counted.
    glcall::resetCallCounts();
    text->draw(_renderer, transform, 0);
    _renderer->render();
    EXPECT_EQ(glcall::drawCallCount(), 1u);
    // The left letter, '1', shows the green cell, and the right letter, '0', shows the red cell.
    EXPECT_EQ(pixel(16, 32), rgba(0, 255, 0));
    EXPECT_EQ(pixel(48, 32), rgba(255, 0, 0));
}
