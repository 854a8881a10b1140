#pragma once

#include "engine/math/Rect.h"
#include "engine/math/Size.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class QuadCommand;
class Sprite;
} // namespace engine

class ToolkitDialogs;
class ResourceList;

// One picture or an animated sequence of retained sprites, from one name or
// ";"-separated names, placed in screen rectangles and drawn as engine quad
// commands. Sprites are never shared between lists. Main thread only.
class ImageList {
public:
    static constexpr int32_t kDefaultFramePeriod = 300;

    ImageList() = default;
    ~ImageList();

    ImageList(const ImageList&) = delete;
    ImageList& operator=(const ImageList&) = delete;

    // Replaces the list by the pictures of the names
    // (SpriteSheetManager::CreateSprite); names without one are left out.
    void Load(const std::string& names);
    // Appends a sprite made elsewhere (a texture made at run time); retained.
    void Append(engine::Sprite* sprite);
    // The list named by entry n (1-based) of the interface's Shaders list;
    // 0 or out of range empties it.
    void LoadResource(int32_t n);
    void Clear();
    // Scales and places every sprite to fill a window rectangle (origin top
    // left), y flipped against the visible height.
    void SetRect(float x, float y, float width, float height);
    void SetRect(const engine::Rect& windowRect);
    // The same for a rectangle of the 800 x 600 interface space, placed by
    // the dialog manager.
    void SetDialogRect(const ToolkitDialogs& dialogs, float x, float y, float width, float height);
    // Tints every sprite, those loaded later too.
    void SetColor(uint8_t red, uint8_t green, uint8_t blue);
    // The same rotation, in degrees, on every sprite (about its centre).
    void SetRotation(float degrees);
    // The sprite to draw now; a list of two or more steps to its next
    // picture once more than the frame period has passed since the last
    // step. Null when empty.
    engine::Sprite* GetCurrentImage() const;
    // Fills a quad command with the current sprite's quad under its
    // transform and the director's model-view; false, the command untouched,
    // when empty. The command points at the sprite's quad: it stays valid
    // while the list keeps the sprite.
    bool Draw(engine::QuadCommand& command) const;
    // Its size in pixels; (0, 0) when empty.
    engine::Size GetImageSize() const;
    bool Empty() const { return _sprites.empty(); }
    size_t Size() const { return _sprites.size(); }

    // The Shaders list of "ui/ui.xml" that LoadResource reads; set by the
    // dialog manager.
    static void SetInterfaceShaders(const ResourceList* shaders);
    static const ResourceList* GetInterfaceShaders();

    int32_t framePeriod = kDefaultFramePeriod;

private:
    std::vector<engine::Sprite*> _sprites;
    uint8_t _color[3] = {255, 255, 255};
    // The animation steps while the list is read.
    mutable int32_t _frame = 0;
    mutable int64_t _frameChangeMs = 0;
};

// Places one sprite in a window rectangle as ImageList::SetRect does and
// fills the command from it as ImageList::Draw does; false without a sprite.
bool DrawSpriteInRect(engine::Sprite* sprite, engine::QuadCommand& command, float x, float y, float width,
                      float height);
