/*
 * Keeps the materials in one fixed array of owned slots, filled from index 1 upward, with count as
 * the next free index. MaterialStore places parsed materials and reuses the slot of a material
 * with the same name. MaterialFind scans the slots by name without regard to case.
 * MaterialLoadTextures turns a material's stage texture names into handles once, until
 * MaterialsClearTextureMarks resets the marks. MaterialGet falls back to a plain texture handle
 * when no material has the name, and MaterialsFreeAll empties every slot and starts again at index
 * 1.
 */
#include "game/render3d/MaterialTable.h"

#include "game/render3d/TextureHandles.h"
#include "game/render3d/ToolkitState.h"
#include "game/render3d/ToolkitTextures.h"

#include <algorithm>
#include <array>
#include <strings.h>

namespace {

struct Table {
    std::array<std::unique_ptr<Material>, kMaterialSlots> slots;
    // Starts at 1 so that index 0 can mean no material.
    int32_t count = 1;
};

Table& table()
{
    static Table s_table;
    return s_table;
}

} // namespace

int32_t MaterialFind(const std::string& name)
{
    const Table& t = table();
    // A linear scan in index order; the first match wins.
    for (int32_t i = 1; i < t.count; ++i) {
        const Material* m = t.slots[static_cast<size_t>(i)].get();
        if (m && strcasecmp(m->name.c_str(), name.c_str()) == 0)
            return i;
    }
    return 0;
}

Material* MaterialAt(int32_t index)
{
    const Table& t = table();
    if (index < 1 || index >= t.count)
        return nullptr;
    return t.slots[static_cast<size_t>(index)].get();
}

int32_t MaterialSortValue(int32_t index)
{
    const Material* m = MaterialAt(index);
    return m ? m->sortValue : Material::kDefaultSort;
}

int32_t MaterialCount()
{
    return table().count;
}

int32_t MaterialLoadTextures(const std::string& name, int32_t extraFlags)
{
    const int32_t index = MaterialFind(name);
    Material* m = MaterialAt(index);
    if (!m)
        return 0;
    if (m->texturesLoaded)
        return index;
    m->texturesLoaded = 1;
    for (MaterialStage& stage : m->stages) {
        stage.textures.clear();
        // At most kMaxLoadedNames names per stage get handles. Empty names are skipped, so a later
        // handle can sit one place lower than its name.
        const size_t names = std::min(stage.textureNames.size(), MaterialStage::kMaxLoadedNames);
        for (size_t i = 0; i < names; ++i) {
            const std::string& texture = stage.textureNames[i];
            if (texture.empty())
                continue;
            int32_t flags = stage.textureFlags | extraFlags;
            // A stage's no_mipmap overrides the mipmap flag passed in by MaterialGet or by the
            // script loader.
            if (flags & kTextureNoMipmaps)
                flags &= ~kTextureMipmaps;
            stage.textures.push_back(TextureHandleOf(TextureGet(texture, flags)));
        }
    }
    return index;
}

int32_t MaterialGet(const std::string& name)
{
    if (!Toolkit().ready)
        return 0;
    if (const int32_t index = MaterialLoadTextures(name, kTextureMipmaps))
        return index;
    // The fallback returns a texture handle, not a material index, through the same return value.
    return TextureHandleOf(TextureGet(name, kTextureMipmaps));
}

void MaterialsClearTextureMarks()
{
    Table& t = table();
    for (int32_t i = 1; i < t.count; ++i) {
        if (Material* m = t.slots[static_cast<size_t>(i)].get())
            m->texturesLoaded = 0;
    }
}

void MaterialsFreeAll()
{
    Table& t = table();
    for (std::unique_ptr<Material>& slot : t.slots)
        slot.reset();
    t.count = 1;
}

int32_t MaterialStore(std::unique_ptr<Material> material, bool& replacedHadTextures)
{
    replacedHadTextures = false;
    Table& t = table();
    int32_t index = MaterialFind(material->name);
    if (index) {
        replacedHadTextures = t.slots[static_cast<size_t>(index)]->texturesLoaded != 0;
    } else {
        if (t.count >= kMaterialSlots)
            return 0;
        index = t.count++;
    }
    t.slots[static_cast<size_t>(index)] = std::move(material);
    return index;
}
