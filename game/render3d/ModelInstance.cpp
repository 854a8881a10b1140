/*
 * Reset puts every field back to its declared default and empties the transform list.
 */
#include "game/render3d/ModelInstance.h"

void ModelInstance::Reset()
{
    enabled = 0;
    kind = 0;
    flags = 0;
    model = 0;
    transforms.clear();
    material = 0;
    variant = 0;
    scale[0] = scale[1] = scale[2] = 1.0f;
    fog = 0;
    blendTexture = 0;
    detailTexture = 0;
    detailUVSet = 1;
    frameA = 0;
    frameB = 0;
    blend = 0.0f;
    animationKey = 0;
    useSkinCache = 0;
}
