#include "game/world/ImageListStandIn.h"

void ImageList::Load(const std::string& names)
{
    Clear();
    loadedNames = names;
}

void ImageList::LoadResource(int32_t n)
{
    Clear();
    loadedResource = n;
}

void ImageList::Clear()
{
    loadedNames.clear();
    loadedResource = 0;
}

void ImageList::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
    color[0] = red;
    color[1] = green;
    color[2] = blue;
}
