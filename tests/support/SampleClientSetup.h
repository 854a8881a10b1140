#pragma once

#include "engine/base/UserDefault.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/Image.h"
#include "game/app/UserDefaultData.h"
#include "game/render3d/SpriteSheetManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace game::testing {

// The client's files for a test in a real window: the sample resources to
// read, the working folder's "data/" to write, fresh user settings on the
// game's store with the sound off, and no sprite sheets left from before.
inline void UseSampleResources(const std::string& resources, const std::string& working)
{
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({resources});
    files->createDirectory(working + "data/");
    files->setWritablePath(working + "data/");
    engine::UserDefault::destroyInstance();
    InstallUserDefaultData();
    engine::UserDefault::getInstance()->setBoolForKey("DisableSound", true);
    SpriteSheetManager::DestroyInstance();
}

// Writes a frame read back bottom-up (RGBA) as a PNG the right way up.
inline void SaveFramePng(const std::vector<uint8_t>& pixels, int width, int height, const std::string& path)
{
    std::vector<uint8_t> flipped(pixels.size());
    const size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::memcpy(flipped.data() + static_cast<size_t>(y) * row,
                    pixels.data() + static_cast<size_t>(height - 1 - y) * row, row);
    engine::Image shot;
    ASSERT_TRUE(shot.initWithRawData(flipped.data(), static_cast<ssize_t>(flipped.size()), width, height));
    EXPECT_TRUE(shot.saveToFile(path));
}

} // namespace game::testing
