/*
 * Answers relation queries from the nation's id and friend list, and lazily makes its three emblem
 * pictures from the image name plus a suffix, keeping each until FreeImages.
 */
#include "game/model/Nation.h"

#include <algorithm>

int32_t Nation::GetRelation(int32_t nationId) const
{
    // For id 3 with friends {1, 5}: 3 or 5 gives 2, and 4 gives 1.
    if (nationId == id || std::find(friends.begin(), friends.end(), nationId) != friends.end())
        return 2;
    return 1;
}

std::string Nation::GetBigImageName() const
{
    return imageName.empty() ? std::string() : imageName + "_big";
}

ImageList* Nation::GetImage()
{
    return MakeImage(_image, "");
}

ImageList* Nation::GetGovImage()
{
    return MakeImage(_govImage, "_gov");
}

ImageList* Nation::GetLeaderImage()
{
    return MakeImage(_leaderImage, "_leader");
}

void Nation::FreeImages()
{
    _image.reset();
    _govImage.reset();
    _leaderImage.reset();
}

ImageList* Nation::MakeImage(std::unique_ptr<ImageList>& image, const char* suffix)
{
    if (imageName.empty())
        return nullptr;
    // The picture is made and loaded once; the object is kept whatever Load gives, so later calls
    // do not load again.
    if (!image) {
        image = std::make_unique<ImageList>();
        image->framePeriod = ImageList::kDefaultFramePeriod;
        image->Load(imageName + suffix);
    }
    return image.get();
}
