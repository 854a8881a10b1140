/*
 * Tests weighted picking from one prototype's animation and sound lists, whose entry strings mix
 * known kinds with unknown ones. Each test picks by kind, either with an explicit draw or from the
 * shared random generator. FirstDraw captures the reset generator's first value, so comparing the
 * next draw with it shows whether a pick consumed one. A lone animation is taken without drawing,
 * while a lone sound still draws.
 */
#include "tests/game/model/ObjectModelFixture.h"

#include "game/base/RandomRange.h"
#include "game/model/AnimationList.h"
#include "game/model/SoundEventList.h"

#include <gtest/gtest.h>

using namespace object_model_testing;

namespace {

// With weights 0 and 2 the expected counts match shares of weight plus one: 1 of 4 is 8192 of
// these 32768 draws and 3 of 4 is 24576.
constexpr int kDraws = 32768;

class WeightedLists : public ObjectModelTest {
protected:
    // "stay" and "Wiggle" are no kinds: they are skipped and the entries
    // after them still read.
    const ActivePrototype* prototype = AddActive(PrototypeRecord("Active", 10, "Lists")
                                                      .Set("animation", "\"stay\" 90 99 1 50")
                                                      .Set("animation", "\"Wiggle\" 1 2 3 4")
                                                      .Set("animation", "\"Stay\" 0 10 1 0")
                                                      .Set("animation", "\"Walk\" 20 30 1 7")
                                                      .Set("animation", "\"Stay\" 40 50 1 2")
                                                      .Set("sound", "\"Idle\" 1 0")
                                                      .Set("sound", "\"Wiggle\" 9 9")
                                                      .Set("sound", "\"Idle\" 2 2")
                                                      .Set("sound", "\"Death\" 3 0"));

    // The value the reset generator gives first.
    static int FirstDraw()
    {
        ResetRandomRange();
        const int draw = RandomDraw();
        // Resetting again makes the test's next use of the generator start from the value returned
        // here.
        ResetRandomRange();
        return draw;
    }
};

TEST_F(WeightedLists, EntriesOfWeightsZeroAndTwoShareTheDrawsOneToThree)
{
    const AnimationList& animations = prototype->GetAnimations();
    // Only the two Stay clips and the Walk clip remain, since lowercase stay and Wiggle are
    // skipped.
    ASSERT_EQ(animations.GetEntries().size(), 3u);
    int firstClip = 0;
    int secondClip = 0;
    int firstSound = 0;
    int secondSound = 0;
    for (int draw = 0; draw < kDraws; ++draw) {
        // An explicit draw fixes the choice for each value, so every value from 0 to 32767 is
        // tried once.
        const AnimationEntry* clip = animations.Pick(Animation::kStay, draw);
        ASSERT_NE(clip, nullptr);
        (clip->firstFrame == 0 ? firstClip : secondClip) += 1;
        const SoundEventEntry* sound = prototype->GetSoundEvents().Pick(SoundEvent::kIdle, draw);
        ASSERT_NE(sound, nullptr);
        (sound->sound == 1 ? firstSound : secondSound) += 1;
    }
    EXPECT_EQ(firstClip, 8192);
    EXPECT_EQ(secondClip, 24576);
    EXPECT_EQ(firstSound, 8192);
    EXPECT_EQ(secondSound, 24576);
}

TEST_F(WeightedLists, AKindWithoutEntriesAnswersNoneWithoutADraw)
{
    const int first = FirstDraw();
    EXPECT_EQ(prototype->GetAnimations().Pick(Animation::kDeath), nullptr);
    EXPECT_EQ(prototype->GetSoundEvents().Pick(SoundEvent::kShot), nullptr);
    // The generator still yields its first value, so neither empty kind drew.
    EXPECT_EQ(RandomDraw(), first);
}

TEST_F(WeightedLists, TheOnlyClipOfAKindIsTakenWithoutADrawButASoundAlwaysDraws)
{
    const int first = FirstDraw();
    const AnimationEntry* walk = prototype->GetAnimations().Pick(Animation::kWalk);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->firstFrame, 20);
    EXPECT_EQ(RandomDraw(), first);

    ResetRandomRange();
    const SoundEventEntry* death = prototype->GetSoundEvents().Pick(SoundEvent::kDeath);
    ASSERT_NE(death, nullptr);
    EXPECT_EQ(death->sound, 3);
    // The single Death sound still advanced the generator, so the next value differs from the
    // first.
    EXPECT_NE(RandomDraw(), first);
}

TEST_F(WeightedLists, TheSharedGeneratorChoosesWhenNoDrawIsGiven)
{
    // The first draw of the reset generator falls in the first quarter or
    // not; the choice follows it.
    const int first = FirstDraw();
    const AnimationEntry* clip = prototype->GetAnimations().Pick(Animation::kStay);
    ASSERT_NE(clip, nullptr);
    // The draw-less pick matches a pick made with the first value, so it took that value from the
    // shared generator.
    EXPECT_EQ(clip, prototype->GetAnimations().Pick(Animation::kStay, first));
}

} // namespace
