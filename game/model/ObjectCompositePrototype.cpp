/*
 * Reads a composite prototype: the object prototype part, then a count of parts, each with a
 * prototype id and a count of placements of four vectors each. CreateInstance makes the composite
 * objects that draw these parts.
 */
#include "game/model/ObjectCompositePrototype.h"

#include "game/model/FileFields.h"
#include "game/model/ObjectComposite.h"

namespace {

// The bytes one entry takes: 2 × 4 for a part's id and placement count, 12 × 4 for a placement's
// four vectors of three floats; each count read is passed through BoundCount with its entry size.
constexpr uint32_t kPartBytes = 2 * 4;
constexpr uint32_t kPlacementBytes = 12 * 4;

void ReadVector(FileBuffer& file, engine::Vec3& vector)
{
    ReadField(file, vector.x);
    ReadField(file, vector.y);
    ReadField(file, vector.z);
}

} // namespace

bool ObjectCompositePrototype::ReadFromFile(FileBuffer& file)
{
    if (!ObjectPrototype::ReadFromFile(file))
        return false;
    uint32_t partCount = 0;
    ReadField(file, partCount);
    partCount = BoundCount(partCount, file, kPartBytes);
    // Clearing makes a second read replace the parts instead of adding to them.
    _parts.clear();
    _parts.reserve(partCount);
    for (uint32_t i = 0; i < partCount; ++i) {
        CompositePart& part = _parts.emplace_back();
        ReadField(file, part.prototypeId);
        uint32_t placementCount = 0;
        ReadField(file, placementCount);
        placementCount = BoundCount(placementCount, file, kPlacementBytes);
        // The placements are sized first, then filled in place in file order.
        part.placements.resize(placementCount);
        for (CompositePlacement& placement : part.placements) {
            ReadVector(file, placement.position);
            ReadVector(file, placement.xAxis);
            ReadVector(file, placement.yAxis);
            ReadVector(file, placement.zAxis);
        }
    }
    return true;
}

std::unique_ptr<Entity> ObjectCompositePrototype::CreateInstance() const
{
    return std::make_unique<ObjectComposite>();
}
