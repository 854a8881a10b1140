/*
 * Tests the Observers subject list: the order of notification, the arguments each observer
 * receives, and the effect of adding, removing or destroying observers, or the subject itself,
 * while a Notify pass runs. RecordingObserver registers with its subject when it is built and
 * appends "name:event" to a shared log on each call before running its optional action. Those
 * actions are where the tests destroy or create observers or notify again. ThreeObservers holds
 * its observers in unique_ptr so an action can destroy any of them mid-pass. The last test checks
 * ObserverEntity handing a subject's event on to another entity.
 */
#include "game/model/ObserverDestroy.h"
#include "game/model/ObserverEntity.h"
#include "game/model/Observers.h"
#include "game/model/SubjectEvents.h"

#include "tests/support/RecordingEntity.h"
#include "tests/support/RecordingObserver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using game::testing::RecordingObserver;

namespace {

using Log = std::vector<std::string>;

// A subject with observers A, B and C, owned here so that a test can delete
// any of them from inside a notification.
struct ThreeObservers {
    Observers subject;
    Log log;
    std::unique_ptr<RecordingObserver> a = std::make_unique<RecordingObserver>(&subject, "A", log);
    std::unique_ptr<RecordingObserver> b = std::make_unique<RecordingObserver>(&subject, "B", log);
    std::unique_ptr<RecordingObserver> c = std::make_unique<RecordingObserver>(&subject, "C", log);
};

TEST(Observers, NotifiesInRegistrationOrderWithBothArguments)
{
    Observers subject;
    Log log;
    RecordingObserver first(&subject, "A", log);
    RecordingObserver second(&subject, "B", log);
    // Observers are called in the order they were built, each receiving the event code and both
    // arguments.
    subject.Notify(7, reinterpret_cast<intptr_t>(&subject), -2);
    EXPECT_EQ(log, Log({"A:7", "B:7"}));
    EXPECT_EQ(second.lastA, reinterpret_cast<intptr_t>(&subject));
    EXPECT_EQ(second.lastB, -2);
    EXPECT_EQ(second.GetSubject(), &subject);
}

TEST(Observers, ObserverDeletingItselfDuringThePassSkipsNobody)
{
    ThreeObservers t;
    // B destroys itself in its own call; C, after it, is still reached, and two observers remain.
    t.b->action = [&](int) { t.b.reset(); };
    t.subject.Notify(5, 0, 0);
    EXPECT_EQ(t.log, Log({"A:5", "B:5", "C:5"}));
    EXPECT_EQ(t.subject.GetObserverCount(), 2u);
}

TEST(Observers, ObserverDeletedAheadOfThePassIsNotCalled)
{
    ThreeObservers t;
    t.a->action = [&](int) { t.c.reset(); };
    t.subject.Notify(5, 0, 0);
    EXPECT_EQ(t.log, Log({"A:5", "B:5"}));
}

TEST(Observers, ObserverDeletedBehindThePassShiftsNobody)
{
    ThreeObservers t;
    // C destroys A, which the pass has already visited. B and C keep their places, and the next
    // pass runs without A.
    t.c->action = [&](int) { t.a.reset(); };
    t.subject.Notify(5, 0, 0);
    EXPECT_EQ(t.log, Log({"A:5", "B:5", "C:5"}));
    t.log.clear();
    t.subject.Notify(6, 0, 0);
    EXPECT_EQ(t.log, Log({"B:6", "C:6"}));
}

TEST(Observers, ObserverAddedDuringAPassIsCalledInIt)
{
    ThreeObservers t;
    std::unique_ptr<RecordingObserver> late;
    // The check on late makes only the first call create D; D, registered mid-pass, is reached at
    // the end of the same pass.
    t.b->action = [&](int) {
        if (!late)
            late = std::make_unique<RecordingObserver>(&t.subject, "D", t.log);
    };
    t.subject.Notify(5, 0, 0);
    EXPECT_EQ(t.log, Log({"A:5", "B:5", "C:5", "D:5"}));
}

TEST(Observers, NestedNotifyRunsWholeThenTheOuterPassGoesOn)
{
    ThreeObservers t;
    // B notifies event 37 from inside event 38. The nested pass calls A, B and C in full before
    // the outer pass goes on to C.
    t.b->action = [&](int event) {
        if (event == 38)
            t.subject.Notify(37, 0, 0);
    };
    t.subject.Notify(38, 0, 0);
    EXPECT_EQ(t.log, Log({"A:38", "B:38", "A:37", "B:37", "C:37", "C:38"}));
}

TEST(Observers, RemovalInsideANestedPassCorrectsTheOuterPass)
{
    ThreeObservers t;
    t.b->action = [&](int event) {
        if (event == 38)
            t.subject.Notify(37, 0, 0);
    };
    // A is removed during the nested pass, after the outer pass has already visited it. The log
    // matches the previous test's, so the outer pass reaches C without skipping it or calling a
    // removed entry.
    t.c->action = [&](int event) {
        if (event == 37)
            t.a.reset();
    };
    t.subject.Notify(38, 0, 0);
    EXPECT_EQ(t.log, Log({"A:38", "B:38", "A:37", "B:37", "C:37", "C:38"}));
}

TEST(Observers, SubjectDestroyedBeforeItsObserversLeavesThemDetached)
{
    Log log;
    auto subject = std::make_unique<Observers>();
    RecordingObserver a(subject.get(), "A", log);
    auto b = std::make_unique<RecordingObserver>(subject.get(), "B", log);
    // Destroying the subject first clears each observer's subject, so the later destructors have
    // nothing to unregister from.
    subject.reset();
    EXPECT_EQ(a.GetSubject(), nullptr);
    b.reset(); // must not touch the freed subject
    EXPECT_TRUE(log.empty());
}

TEST(Observers, SubjectDestroyedByAnObserverEndsThePass)
{
    Log log;
    auto subject = std::make_unique<Observers>();
    RecordingObserver a(subject.get(), "A", log);
    RecordingObserver b(subject.get(), "B", log);
    // A destroys the subject during the pass, so B is never called and is left detached.
    a.action = [&](int) { subject.reset(); };
    subject->Notify(0, 0, 0);
    EXPECT_EQ(log, Log({"A:0"}));
    EXPECT_EQ(b.GetSubject(), nullptr);
}

TEST(Observers, RemovingAnUnknownObserverDoesNothing)
{
    Log log;
    Observers subject;
    Observers other;
    RecordingObserver a(&subject, "A", log);
    // Removing from a subject the observer never joined changes neither list; subject keeps one
    // entry, one pointer in size.
    other.RemoveObserver(&a);
    EXPECT_EQ(subject.GetObserverCount(), 1u);
    EXPECT_EQ(subject.ByteSize(), sizeof(Observer*));
}

TEST(ObserverEntity, HandsTheSubjectsEventToItsTargetAsEvent30)
{
    std::vector<game::testing::EntityEventRecord> events;
    game::testing::RecordingEntity<Entity> watcher(&events);
    intptr_t recordA = 0;
    Observer* recordObserver = nullptr;
    // The event's second argument points to an ObserverRecord, which is read inside the callback
    // rather than after Notify returns.
    watcher.onEvent = [&](Entity&, int) {
        const auto* record = reinterpret_cast<const ObserverRecord*>(events.back().b);
        recordObserver = record->observer;
        recordA = record->a;
    };
    Entity watched;
    ObserverEntity observer(&watched, &watcher);
    // A destroy notification on the watched entity reaches the watcher as one
    // kEntityWatchedChanged event. Its first argument is the original event code, and its record
    // holds the forwarding observer and the original first argument.
    watched.Notify(kSubjectDestroyed, reinterpret_cast<intptr_t>(&watched), 0);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, kEntityWatchedChanged);
    EXPECT_EQ(events[0].a, kSubjectDestroyed);
    EXPECT_EQ(recordObserver, &observer);
    EXPECT_EQ(recordA, reinterpret_cast<intptr_t>(&watched));
}

} // namespace
