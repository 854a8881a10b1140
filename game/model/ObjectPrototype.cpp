/*
 * Reads an object prototype's model, materials, size and scale after the base entity part, then
 * derives its radius from the size. For robot kinds on one day of the year, a pseudo-random factor
 * taken from a file-level state and the local time grows or shrinks both size and scale. That
 * state carries over from one prototype read to the next until ResetSizeFactorState sets it back
 * to 1.
 */
#include "game/model/ObjectPrototype.h"

#include "game/base/LocalDateTime.h"
#include "game/model/FileFields.h"
#include "game/model/Object.h"

#include <cmath>

namespace {

// Its own generator, apart from the shared one of RandomRange.
uint32_t g_sizeFactorState = 1;

float ComputeRadius(const engine::Vec3& size)
{
    // The default size (1, 1, 1) gives about -0.866.
    return -0.5f * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z);
}

void ReadScale(FileBuffer& file, float& component)
{
    ReadField(file, component);
    // A zero scale is read as 1, which also keeps the divisions by scale in ApplyAprilFactor away
    // from zero.
    if (component == 0.0f)
        component = 1.0f;
}

} // namespace

ObjectPrototype::ObjectPrototype()
{
    SetFlags(0x40);
    _radius = ComputeRadius(_size);
}

bool ObjectPrototype::ReadFromFile(FileBuffer& file)
{
    if (!EntityPrototype::ReadFromFile(file))
        return false;
    if (HasObjectPart()) {
        ReadField(file, _model);
        ReadField(file, _material);
        ReadField(file, _secondMaterial);
        ReadField(file, _secondMaterialMode);
        ReadField(file, _distanceDetail);
        ReadField(file, _snowMaterial);
        ReadField(file, _size.x);
        ReadField(file, _size.y);
        ReadField(file, _size.z);
        ReadScale(file, _scale.x);
        ReadScale(file, _scale.y);
        ReadScale(file, _scale.z);
    }
    // The kind code with its low 12 bits cleared must equal the robot prototype code, so every
    // code in that block of 4096 takes the factor.
    if ((KindCode() & 0xFFFFF000u) == Kind::ToPrototype(Kind::kRobot))
        ApplyAprilFactor();
    // The radius is recomputed after the factor, so it follows the final size.
    _radius = ComputeRadius(_size);
    return true;
}

std::unique_ptr<Entity> ObjectPrototype::CreateInstance() const
{
    // `new T`, not make_unique's `new T()`: every member has an initial
    // value of its own, and zero-filling the whole object first is wasted.
    return std::unique_ptr<Entity>(new Object);
}

void ObjectPrototype::ResetSizeFactorState()
{
    g_sizeFactorState = 1;
}

bool ObjectPrototype::HasObjectPart() const
{
    return !IsA(Kind::ToPrototype(Kind::kItem)) && !IsA(Kind::ToPrototype(Kind::kGroup));
}

void ObjectPrototype::ApplyAprilFactor()
{
    const LocalDateTime now = GetLocalDateTime();
    // On any other day, size and scale are left untouched.
    if (now.month != 4 || now.day != 1)
        return;
    const uint32_t s = (g_sizeFactorState + static_cast<uint32_t>(now.second)) * 1103515245u
                       - static_cast<uint32_t>(now.hour) * 189866800u
                       + static_cast<uint32_t>(now.minute) * 1786405260u + 12345u;
    // r1 only chooses the range of the factor; r2 comes from the advanced state and sets its
    // value.
    const uint32_t r1 = (s >> 16) & 0x7FFF;
    g_sizeFactorState = s * 1103515245u + 12345u;
    const uint32_t r2 = (g_sizeFactorState >> 16) & 0x7FFF;
    // r1 * 99 / 32767 + 1 runs from 1 to 100: above 50 the factor lies in [1, 2], otherwise in
    // [0.3, 1.0]; r1 = 32767 gives 100, so the factor is 1 + r2 / 32767.
    const float factor = r1 * 99 / 32767 + 1 > 50 ? static_cast<float>(r2) / 32767.0f + 1.0f
                                                   : static_cast<float>(r2) * 0.7f / 32767.0f + 0.3f;
    float* sizes[3] = {&_size.x, &_size.y, &_size.z};
    float* scales[3] = {&_scale.x, &_scale.y, &_scale.z};
    // Each size component ends up as size × factor, and each scale component as scale × factor.
    for (int i = 0; i < 3; ++i) {
        *sizes[i] = *sizes[i] / *scales[i] * (*scales[i] * factor);
        *scales[i] *= factor;
    }
}
