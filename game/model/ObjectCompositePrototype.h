#pragma once

#include "game/model/ObjectPrototype.h"

#include "engine/math/Vec3.h"

#include <vector>

// Where one copy of a part stands, relative to the composite.
struct CompositePlacement {
    engine::Vec3 position;
    engine::Vec3 xAxis;
    engine::Vec3 yAxis;
    engine::Vec3 zAxis;
};

// A prototype drawn at one or more placements (prototype id 0: the default
// prototype).
struct CompositePart {
    uint32_t prototypeId = 0;
    std::vector<CompositePlacement> placements;
};

// The template of a composite object: its parts.
class ObjectCompositePrototype : public ObjectPrototype {
public:
    static constexpr uint32_t kCode = Kind::ToPrototype(Kind::kObjectComposite);

    uint32_t KindCode() const override { return kCode; }
    bool ReadFromFile(FileBuffer& file) override;
    std::unique_ptr<Entity> CreateInstance() const override;

    const std::vector<CompositePart>& GetParts() const { return _parts; }

private:
    std::vector<CompositePart> _parts;
};
