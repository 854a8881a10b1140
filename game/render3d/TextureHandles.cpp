/*
 * Maps textures to 32-bit ids through two maps kept as exact mirrors, one from id to texture and
 * one from texture to id. A texture is retained when it gets an id and released when the id is
 * dropped. The next field is a cursor that hands ids out round the range instead of reusing the
 * lowest free one.
 */
#include "game/render3d/TextureHandles.h"

#include "engine/base/Log.h"
#include "engine/renderer/Texture2D.h"

#include <unordered_map>

namespace {

struct HandleTable {
    std::unordered_map<int32_t, engine::Texture2D*> textures;
    std::unordered_map<engine::Texture2D*, int32_t> handles;
    int32_t next = kFirstTextureHandle;
};

HandleTable& handleTable()
{
    static HandleTable s_table;
    return s_table;
}

} // namespace

int32_t TextureHandleOf(engine::Texture2D* texture)
{
    if (!texture)
        return 0;
    HandleTable& t = handleTable();
    if (auto found = t.handles.find(texture); found != t.handles.end())
        return found->second;

    // 65,535 − 3,072 + 1 = 62,464 ids. Once all are taken, every new texture gets 0, and the log
    // line is written once.
    constexpr int32_t kRange = kLastTextureHandle - kFirstTextureHandle + 1;
    if (static_cast<int32_t>(t.textures.size()) >= kRange) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            engine::log("Toolkit: all %d texture handles are in use", kRange);
        }
        return 0;
    }
    int32_t handle = t.next;
    // Steps past ids in use, wrapping from 65,535 back to 3,072. The full-table check above
    // ensures a free id exists, so the loop ends.
    while (t.textures.count(handle))
        handle = handle == kLastTextureHandle ? kFirstTextureHandle : handle + 1;
    t.next = handle == kLastTextureHandle ? kFirstTextureHandle : handle + 1;

    texture->retain();
    t.textures.emplace(handle, texture);
    t.handles.emplace(texture, handle);
    return handle;
}

engine::Texture2D* TextureFromHandle(int32_t handle)
{
    if (handle < kFirstTextureHandle || handle > kLastTextureHandle)
        return nullptr;
    const HandleTable& t = handleTable();
    auto found = t.textures.find(handle);
    return found == t.textures.end() ? nullptr : found->second;
}

void TextureHandleRelease(engine::Texture2D* texture)
{
    HandleTable& t = handleTable();
    auto found = t.handles.find(texture);
    if (found == t.handles.end())
        return;
    t.textures.erase(found->second);
    t.handles.erase(found);
    texture->release();
}

void TextureHandlesReleaseAll()
{
    HandleTable& t = handleTable();
    // The table is emptied before any texture is released, so a release that reaches back into
    // these functions finds it empty. The cursor is not reset.
    std::unordered_map<engine::Texture2D*, int32_t> handles;
    handles.swap(t.handles);
    t.textures.clear();
    for (const auto& [texture, handle] : handles)
        texture->release();
}
