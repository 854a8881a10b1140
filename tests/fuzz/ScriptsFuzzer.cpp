// The material script ("shaders/shaders.all") and the particle script
// ("shaders/particle.all"), the two parts of the input (see FuzzParts.h),
// parsed into their tables as the renderer's start parses them; every
// material found is looked up and given its textures, every effect taken,
// and both tables are emptied again.

#include "tests/fuzz/FuzzEngine.h"
#include "tests/fuzz/FuzzParts.h"

#include "game/render3d/MaterialTable.h"
#include "game/render3d/ParticleEffectTable.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    engine::fuzz::startEngine();
    const std::vector<std::string_view> parts = engine::fuzz::splitParts(data, size, 2);
    MaterialScriptLoad(std::string(parts[0]));
    ParticleScriptLoad(std::string(parts[1]));
    for (int32_t i = 0; i < MaterialCount() && i < kMaterialSlots; ++i) {
        if (Material* material = MaterialAt(i)) {
            MaterialGet(material->name);
            MaterialLoadTextures(material->name, 0);
            MaterialSortValue(i);
        }
    }
    for (int32_t i = 0; i < ParticleEffectCount(); ++i)
        ParticleEffectAt(i);
    MaterialsFreeAll();
    ParticleEffectsFreeAll();
    engine::fuzz::endFrame();
    return 0;
}
