/*
 * Checks how an object prototype's size, scale and radius change when read from a file, depending
 * on the date from a replaceable local date-time source. Each test installs a fixed-date function
 * through SetLocalDateTimeSource. The fixture resets the shared size-factor generator before each
 * test and removes the date source after it, so every test's factors come from the same starting
 * state. ReadObjectPart writes one record with the prototype tools and reads it back through the
 * object reader. The last test builds a whole prototype file and loads it through
 * PrototypesManager instead.
 */
#include "game/base/LocalDateTime.h"
#include "game/model/ObjectPrototype.h"
#include "game/model/PersonPrototype.h"
#include "game/model/PrototypesManager.h"
#include "game/model/RobotPrototype.h"
#include "game/render3d/FileBuffer.h"

#include "tools/prototypes/PrototypeWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Fixed clock for the day on which robots are rescaled; the time of day is kept too, since the
// expected factors are traced from it.
LocalDateTime FirstOfApril()
{
    return {2016, 4, 1, 12, 34, 56};
}

// Same time of day one day later, so only the date differs from FirstOfApril.
LocalDateTime SecondOfApril()
{
    return {2016, 4, 2, 12, 34, 56};
}

// Reads an object body (size 10 20 40, scale 1 2 0.5) as the object part of
// the given prototype.
void ReadObjectPart(ObjectPrototype& prototype)
{
    ByteWriter out;
    std::string error;
    // The record kind is Object, so only the body shared by all object prototypes is written.
    ASSERT_TRUE(WritePrototypeRecord(PrototypeRecord("Object", 5, "Walker").Set("size", "10 20 40").Set("scale", "1 2 0.5"),
                                     out, error));
    FileBuffer file;
    ASSERT_TRUE(file.Assign(out.Bytes().data() + 4, out.Bytes().size() - 4)); // past the kind code
    // The qualified call bypasses virtual dispatch, so a Robot or Person prototype parses only its
    // object part here.
    ASSERT_TRUE(prototype.ObjectPrototype::ReadFromFile(file));
}

// Resetting the factor state in SetUp makes each test start from the same first draw; clearing the
// date source in TearDown keeps the fixed date from leaking into later tests.
class AprilFactor : public ::testing::Test {
protected:
    void SetUp() override { ObjectPrototype::ResetSizeFactorState(); }
    void TearDown() override { SetLocalDateTimeSource(nullptr); }

    // Each size and scale component must equal the record's value (10 20 40, 1 2 0.5) times one
    // common factor. The radius must be minus half the length of the scaled size; at factor 1 that
    // is -0.5 * sqrt(100 + 400 + 1600) ≈ -22.91.
    static void ExpectScaled(const ObjectPrototype& prototype, float factor)
    {
        EXPECT_FLOAT_EQ(prototype.GetSize().x, 10 * factor);
        EXPECT_FLOAT_EQ(prototype.GetSize().y, 20 * factor);
        EXPECT_FLOAT_EQ(prototype.GetSize().z, 40 * factor);
        EXPECT_FLOAT_EQ(prototype.GetScale().x, 1 * factor);
        EXPECT_FLOAT_EQ(prototype.GetScale().y, 2 * factor);
        EXPECT_FLOAT_EQ(prototype.GetScale().z, 0.5f * factor);
        const engine::Vec3& size = prototype.GetSize();
        EXPECT_FLOAT_EQ(prototype.GetRadius(), -0.5f * std::sqrt(size.x * size.x + size.y * size.y + size.z * size.z));
    }
};

TEST_F(AprilFactor, RobotsGrowOrShrinkOnTheFirstOfAprilByTheirOwnGenerator)
{
    SetLocalDateTimeSource(FirstOfApril);
    RobotPrototype first;
    ReadObjectPart(first);
    // From state 1 at 12:34:56: r1 16794 gives 51 (> 50), so 1 + r2 / 32767
    // with r2 22807.
    ExpectScaled(first, 22807.0f / 32767.0f + 1.0f);
    // The second robot takes the next draws from the same generator, so its factor differs from
    // the first robot's.
    RobotPrototype second;
    ReadObjectPart(second);
    // Then r1 3827 gives 12: 0.3 + r2 * 0.7 / 32767 with r2 9335.
    ExpectScaled(second, 9335.0f * 0.7f / 32767.0f + 0.3f);
}

// Both the date and the kind must match: a robot on 2 April and a person on 1 April both keep
// factor 1.
TEST_F(AprilFactor, OtherDaysAndOtherKindsKeepTheirSize)
{
    SetLocalDateTimeSource(SecondOfApril);
    RobotPrototype robot;
    ReadObjectPart(robot);
    ExpectScaled(robot, 1.0f);

    SetLocalDateTimeSource(FirstOfApril);
    PersonPrototype person;
    ReadObjectPart(person);
    ExpectScaled(person, 1.0f);
}

TEST_F(AprilFactor, ARobotFromThePrototypeFileChangesByOneFactorOnlyOnTheFirstOfApril)
{
    const std::vector<PrototypeRecord> records = {
        PrototypeRecord("Robot", 30, "Walker").Set("size", "10 20 40").Set("scale", "1 2 0.5"),
        PrototypeRecord("Entity", 31, "After").Set("flags", "93")};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(BuildPrototypeFile(records, bytes, error)) << error;
    // Each pass resets the factor state, so the April pass draws the same first factor as the
    // first robot of the earlier test.
    for (const bool april : {false, true}) {
        ObjectPrototype::ResetSizeFactorState();
        SetLocalDateTimeSource(april ? FirstOfApril : SecondOfApril);
        PrototypesManager store;
        FileBuffer file;
        ASSERT_TRUE(file.Assign(bytes.data(), bytes.size()));
        // The rescaled robot record must not disturb the reading of the record after it, checked
        // through slot 31's flags.
        store.Read(file);
        ASSERT_NE(store.GetSlot(31), nullptr);
        EXPECT_EQ(store.GetSlot(31)->GetFlags(), 93u);
        const EntityPrototype* slot = store.GetSlot(30);
        ASSERT_TRUE(slot && slot->IsA(RobotPrototype::kCode));
        const auto* robot = static_cast<const RobotPrototype*>(slot);
        // The factor is recovered from x, which the record sets to 10; ExpectScaled then checks
        // that every other component used the same factor.
        const float factor = robot->GetSize().x / 10.0f;
        ExpectScaled(*robot, factor);
        if (april) {
            EXPECT_FLOAT_EQ(factor, 22807.0f / 32767.0f + 1.0f);
        } else {
            // Compared exactly, so on other days x must stay at exactly 10.
            EXPECT_EQ(factor, 1.0f);
        }
    }
}

} // namespace
