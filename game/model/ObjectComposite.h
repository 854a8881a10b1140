#pragma once

#include "game/model/Object.h"

#include <vector>

// Draws other prototypes' models at fixed placements relative to itself (a
// building made of parts, a fence, a group of trees).
class ObjectComposite : public Object {
public:
    static constexpr uint32_t kCode = Kind::kObjectComposite;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(ObjectComposite); }
    // Created: one render record per part of the prototype.
    int HandleEvent(int type, intptr_t a, intptr_t b) override;
    // Each part whose model is loaded, at all its placements; a part whose
    // model still loads joins in a later frame by itself.
    void PrepareRender(const float* context, bool force, bool batch) override;

    // One per part, in the prototype's order.
    struct PartRecord {
        ModelInstance instance;
        bool setUp = false;
    };
    const std::vector<PartRecord>& GetPartRecords() const { return _parts; }

private:
    void CreatePartRecords();
    // Takes the part prototype's model and materials; false while the model
    // is not loaded.
    static bool SetUpPart(PartRecord& record, uint32_t prototypeId);
    void PlaceParts(PartRecord& record, const struct CompositePart& part, const float* context) const;

    std::vector<PartRecord> _parts;
    bool _partsCreated = false;
};
