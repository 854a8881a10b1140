#pragma once

#include "game/render3d/ImageList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One nation of "worlds/Nations.xml": its names, its emblem pictures and the
// nations it is friends with. The pictures are made on first use.
class Nation {
public:
    // 2 (friendly) for the nation's own id or one of its friends, else 1.
    int32_t GetRelation(int32_t nationId) const;
    // The image name + "_big"; empty without an image name.
    std::string GetBigImageName() const;
    // The emblem, the government and the leader pictures, made on the first
    // call from the image name, "%s_gov" and "%s_leader"; null without an
    // image name.
    ImageList* GetImage();
    ImageList* GetGovImage();
    ImageList* GetLeaderImage();
    // Lets the three pictures go; the next call makes them again.
    void FreeImages();

    int32_t id = 0;
    std::string name;
    // Positions in the nation list. The file's ids are those positions, so
    // GetRelation compares them with ids.
    std::vector<int32_t> friends;
    std::string fullName;
    // The "Shader" attribute.
    std::string imageName;

private:
    ImageList* MakeImage(std::unique_ptr<ImageList>& image, const char* suffix);

    std::unique_ptr<ImageList> _image;
    std::unique_ptr<ImageList> _govImage;
    std::unique_ptr<ImageList> _leaderImage;
};
