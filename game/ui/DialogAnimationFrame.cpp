/*
 * Reads a frame's name and its points from XML, with each point tied back to this frame, and
 * returns the point that currentPoint indexes (Load resets it to none).
 */
#include "game/ui/DialogAnimationFrame.h"

#include "game/ui/XmlAttributes.h"

#include <tinyxml2.h>

void DialogAnimationFrame::Load(const tinyxml2::XMLElement* element, DialogAnimation* ownerAnimation)
{
    // Set before the points load, because each point finds its worker through this frame's owner
    // animation.
    owner = ownerAnimation;
    name = AttributeText(element, "Name");
    points.clear();
    for (const tinyxml2::XMLElement* point = element->FirstChildElement("Point"); point;
         point = point->NextSiblingElement("Point")) {
        points.emplace_back();
        points.back().Load(point, this);
    }
    currentPoint = -1;
}

DialogAnimationPoint* DialogAnimationFrame::GetCurrentPoint()
{
    if (currentPoint < 0 || static_cast<size_t>(currentPoint) >= points.size())
        return nullptr;
    return &points[static_cast<size_t>(currentPoint)];
}
