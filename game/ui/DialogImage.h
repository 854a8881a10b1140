#pragma once

#include "game/ui/DialogItem.h"
#include "game/render3d/ImageList.h"

#include <cstdint>
#include <string>

namespace engine {
class Image;
} // namespace engine

class ResourceList;

// A picture in a dialog: sprites by name or by entry of the Shaders list
// (animated when there are several), or a texture made at run time (a
// blank area, a downloaded icon, a colour swatch).
class DialogImage : public DialogItem {
public:
    explicit DialogImage(DialogManager& manager);
    ~DialogImage() override;

    void Invalidate() override;
    uint32_t GetType() const override;
    void Load(const tinyxml2::XMLElement* element) override;
    DialogImage* AsImage() override { return this; }

    // Entry n (1-based) of the list, the Shaders list when none is given;
    // out of range (0 included) leaves the image empty.
    void SetShader(int32_t n, const ResourceList* list = nullptr);
    // A name or ";"-separated names.
    void SetSprite(const std::string& names);
    void CopySprite(const DialogImage& other);
    // A picture of w x h opaque white pixels, cached under the key.
    void SetBlankTexture(const std::string& key, int32_t width, int32_t height);
    // The picture becomes the texture cached under the key (a texture cached
    // there before is dropped); nothing for null. A picture the cache
    // refuses leaves the image empty.
    void SetTexture(const std::string& key, engine::Image* picture);
    // Loads the names into the list unless the picture is a texture of its
    // own or there are no names.
    void LoadImages();

    ImageList& GetImages() { return _images; }
    const std::string& GetSpriteNames() const { return _spriteNames; }
    bool HasOwnTexture() const { return _ownTexture; }

    // Degrees, every sprite of the list.
    float angle = 0.0f;
    // The Shaders entry the names came from; 0 none.
    int32_t shader = 0;

private:
    bool _ownTexture = false;
    ImageList _images;
    std::string _spriteNames;
};

// The image's default event worker: loads its pictures when opened and lets
// a texture of its own go when closed.
int32_t DialogImageWorker(DialogItem* item, uint32_t event, intptr_t a, intptr_t p);
