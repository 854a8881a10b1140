#pragma once

#include "game/model/Active.h"

// A bundle of entities created and moved together; its members are its
// contents. A group made by the client lives one tick: its members stay.
class Group : public Active {
public:
    static constexpr uint32_t kCode = Kind::kGroup;
    // Groups inside groups are created to this depth at most, so that a
    // group that names itself among its members ends.
    static constexpr int kMaxCreationDepth = 8;

    uint32_t KindCode() const override { return kCode; }
    size_t ObjectSize() const override { return sizeof(Group); }

    int HandleEvent(int type, intptr_t a, intptr_t b) override;
    // Each placement reaches every member first, with the same arguments.
    bool SetWorldPosition(const engine::Vec3& point, bool silent) override;
    bool SetOrientation(const Axes& axes, bool silent) override;
    bool SetDirection(const engine::Vec3& direction, bool silent) override;
    bool SetPlacement(const engine::Vec3& point, const Axes& axes, bool silent) override;

private:
    void CreateMembers();
    // Calls the action on every member that resolves to an object.
    template <typename Action>
    void ForEachMember(Action&& action);
};
