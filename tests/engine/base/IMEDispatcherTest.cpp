/*
 * Exercises the IME dispatcher's rules for which receiver may hold the single attachment, which
 * notifications each side gets and in what order, and how removing or destroying a receiver, or
 * the dispatcher itself, clears that attachment. Field receivers append one "name event" line per
 * notification to a journal owned by the fixture, so each test compares the whole ordered
 * sequence. The fixture destroys the shared dispatcher before and after each test, so no receiver
 * or attachment carries over between tests. PlainReceiver overrides nothing and shows the
 * IMEDelegate defaults.
 */
#include "engine/base/IMEDelegate.h"
#include "engine/base/IMEDispatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

// A receiver that writes every notification it gets into a shared journal.
class Field : public IMEDelegate {
public:
    // The journal is held by reference, so a Field must not outlive it; the fixture member
    // satisfies this for every Field declared in a test body.
    Field(std::string name, Journal& journal)
        : _name(std::move(name))
        , _journal(journal)
    {
    }

    // Answers for the permission queries; tests change them between calls to decide whether the
    // dispatcher may move the attachment.
    bool canAttach = true;
    bool canDetach = true;

    bool canAttachWithIME() override { return canAttach; }
    bool canDetachWithIME() override { return canDetach; }
    void didAttachWithIME() override { note("attached"); }
    void didDetachWithIME() override { note("detached"); }
    // The string is built from pointer and length, so a length shorter than the buffer records
    // only that prefix, e.g. "abc" with 2 gives "text ab".
    void insertText(const char* text, size_t length) override { note("text " + std::string(text, length)); }
    void deleteBackward() override { note("backspace"); }
    void controlKey(EventKeyboard::KeyCode keyCode) override
    {
        // Records the enumerator's integer value, so expectations such as "key 6" compare values,
        // not key names.
        note("key " + std::to_string(static_cast<int>(keyCode)));
    }

private:
    // The name prefix lets one shared journal show how notifications to several receivers
    // interleave.
    void note(const std::string& what) { _journal.push_back(_name + " " + what); }

    std::string _name;
    Journal& _journal;
};

// Only the base behaviour.
class PlainReceiver : public IMEDelegate {
};

class IMEDispatcherTest : public ::testing::Test {
protected:
    // Starting and ending with destroyInstance gives each test a fresh dispatcher and leaves none
    // behind for the next.
    void SetUp() override { IMEDispatcher::destroyInstance(); }
    void TearDown() override { IMEDispatcher::destroyInstance(); }

    IMEDispatcher* dispatcher() { return IMEDispatcher::sharedDispatcher(); }

    // Sends one of each input to whoever is attached.
    void typeEverything()
    {
        // With no receiver attached, none of these three may add a line, which several tests check
        // through an unchanged journal.
        dispatcher()->dispatchInsertText("x", 1);
        dispatcher()->dispatchDeleteBackward();
        dispatcher()->dispatchControlKey(EventKeyboard::KeyCode::KEY_ESCAPE);
    }

    Journal journal;
};

} // namespace

TEST_F(IMEDispatcherTest, SecondAttachDetachesFirstBeforeAttachingSecond)
{
    Field first("first", journal);
    Field second("second", journal);

    EXPECT_TRUE(first.attachWithIME());
    EXPECT_TRUE(second.attachWithIME());
    typeEverything();

    // The first receiver is told it was detached before the second is told it attached; all input
    // then reaches the second.
    EXPECT_EQ(journal, (Journal{"first attached", "first detached", "second attached", "second text x",
                                "second backspace", "second key 6"}));
}

TEST_F(IMEDispatcherTest, AttachingCurrentReceiverAgainNotifiesNobody)
{
    Field field("field", journal);
    ASSERT_TRUE(field.attachWithIME());
    journal.clear();

    // Since canAttachWithIME would now say no, a true result shows that re-attaching the current
    // receiver skips the query and sends no notification.
    field.canAttach = false; // not even asked
    EXPECT_TRUE(field.attachWithIME());
    EXPECT_TRUE(journal.empty());
}

TEST_F(IMEDispatcherTest, DestroyingCurrentReceiverLeavesNoneAttachedAndSkipsDidDetach)
{
    Field other("other", journal);
    auto current = std::make_unique<Field>("current", journal);
    ASSERT_TRUE(current->attachWithIME());

    // The receiver's destruction drops the attachment without a "detached" line, and the input
    // below reaches nobody.
    current.reset();
    typeEverything();
    EXPECT_EQ(journal, (Journal{"current attached"}));

    // With nobody current, the next attach needs no detach.
    EXPECT_TRUE(other.attachWithIME());
    EXPECT_EQ(journal.back(), "other attached");
}

TEST_F(IMEDispatcherTest, AttachNeedsCurrentToLetGoAndNewcomerToAccept)
{
    struct Case {
        bool currentCanDetach;
        bool newcomerCanAttach;
        bool attached;
    };
    // Only when the current receiver lets go and the newcomer accepts does the attachment move;
    // otherwise the current one keeps input and gets no detach notification.
    const Case cases[] = {
        {true, true, true},
        {false, true, false},
        {true, false, false},
        {false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "current can detach " << c.currentCanDetach
                                        << ", newcomer can attach " << c.newcomerCanAttach);
        journal.clear();
        // Declared inside the loop, so each case's receivers die at its end and leave no
        // attachment behind for the next case.
        Field current("current", journal);
        Field newcomer("newcomer", journal);
        ASSERT_TRUE(current.attachWithIME());
        current.canDetach = c.currentCanDetach;
        newcomer.canAttach = c.newcomerCanAttach;

        EXPECT_EQ(newcomer.attachWithIME(), c.attached);
        // One backspace shows who holds the attachment after the attempt.
        dispatcher()->dispatchDeleteBackward();
        const std::string receiver = c.attached ? "newcomer" : "current";
        EXPECT_EQ(journal.back(), receiver + " backspace");
        if (!c.attached) {
            EXPECT_EQ(journal, (Journal{"current attached", "current backspace"}));
        }
    }
}

TEST_F(IMEDispatcherTest, FirstAttachNeedsReceiverToAccept)
{
    Field field("field", journal);
    field.canAttach = false;
    EXPECT_FALSE(field.attachWithIME());

    PlainReceiver plain;
    // PlainReceiver's default canAttachWithIME refuses, so it cannot attach either.
    EXPECT_FALSE(plain.attachWithIME());
    typeEverything();
    EXPECT_TRUE(journal.empty());
}

TEST_F(IMEDispatcherTest, DetachOnlyTheCurrentReceiverWhenItAllows)
{
    Field current("current", journal);
    Field other("other", journal);
    ASSERT_TRUE(current.attachWithIME());

    // Detaching fails for a receiver that is not attached, for null, and while the current
    // receiver refuses; once it has detached, a second detach also fails.
    EXPECT_FALSE(other.detachWithIME());
    EXPECT_FALSE(dispatcher()->detachDelegateWithIME(nullptr));
    current.canDetach = false;
    EXPECT_FALSE(current.detachWithIME());
    current.canDetach = true;
    EXPECT_TRUE(current.detachWithIME());
    EXPECT_FALSE(current.detachWithIME());

    typeEverything();
    EXPECT_EQ(journal, (Journal{"current attached", "current detached"}));
}

TEST_F(IMEDispatcherTest, InsertTextSkipsNullAndEmptyText)
{
    Field field("field", journal);
    ASSERT_TRUE(field.attachWithIME());

    // A null pointer or a zero length is dropped even when the other argument looks valid; a
    // length of 2 sends only "ab".
    dispatcher()->dispatchInsertText(nullptr, 3);
    dispatcher()->dispatchInsertText("abc", 0);
    dispatcher()->dispatchInsertText("abc", 2);
    dispatcher()->dispatchControlKey(EventKeyboard::KeyCode::KEY_RIGHT_ARROW);

    // "key 27" is the integer value of KEY_RIGHT_ARROW as recorded by controlKey.
    EXPECT_EQ(journal, (Journal{"field attached", "field text ab", "field key 27"}));
}

TEST_F(IMEDispatcherTest, ReceiversOutsideTheListCannotAttach)
{
    Field field("field", journal);
    // A second add is ignored, so one removal takes the receiver out.
    dispatcher()->addDelegate(&field);
    dispatcher()->removeDelegate(&field);
    EXPECT_FALSE(field.attachWithIME());

    // Null adds and removals are ignored, and attaching null returns false.
    dispatcher()->addDelegate(nullptr);
    dispatcher()->removeDelegate(nullptr);
    EXPECT_FALSE(dispatcher()->attachDelegateWithIME(nullptr));

    // Adding the receiver back makes it eligible to attach again.
    dispatcher()->addDelegate(&field);
    EXPECT_TRUE(field.attachWithIME());
}

TEST_F(IMEDispatcherTest, RemovingCurrentReceiverDetachesItSilently)
{
    Field field("field", journal);
    ASSERT_TRUE(field.attachWithIME());
    // Removing the attached receiver ends the attachment without a "detached" line; later input
    // reaches nobody.
    dispatcher()->removeDelegate(&field);
    typeEverything();
    EXPECT_EQ(journal, (Journal{"field attached"}));
}

TEST_F(IMEDispatcherTest, ReceiverMayOutliveTheDispatcher)
{
    auto field = std::make_unique<Field>("field", journal);
    ASSERT_TRUE(field->attachWithIME());
    // The dispatcher goes first while the receiver is still attached.
    IMEDispatcher::destroyInstance();

    // The fresh dispatcher has never seen the old receiver.
    EXPECT_FALSE(field->attachWithIME());
    // The fresh dispatcher is destroyed too, so the receiver dies with no dispatcher alive; the
    // journal shows that adds no line.
    IMEDispatcher::destroyInstance();
    field.reset();
    EXPECT_EQ(journal, (Journal{"field attached"}));
}

TEST_F(IMEDispatcherTest, BaseReceiverHasEmptyContentText)
{
    PlainReceiver plain;
    // Without overrides a receiver has empty content text and refuses both attach and detach.
    EXPECT_EQ(plain.getContentText(), "");
    EXPECT_FALSE(plain.canAttachWithIME());
    EXPECT_FALSE(plain.canDetachWithIME());
}
