#pragma once

#include "engine/base/Director.h"

namespace engine {

// The director's content scale factor, 1 while there is no director: fonts
// and labels are made before the director in tools and tests.
inline float contentScaleFactor()
{
    Director* director = Director::getInstanceIfExists();
    return director ? director->getContentScaleFactor() : 1.0f;
}

} // namespace engine
