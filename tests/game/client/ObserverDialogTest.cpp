/*
 * Tests that ObserverDialog passes each notification of its subject to the dialog item with its
 * id, and that ObserverClientDialog reacts to one awaited message and then leaves the subject. The
 * fixture makes its Client the GlobalClient and registers one DialogItem under kDialogId. The
 * item's worker captures nothing, so it records calls through the static s_calls pointer. Each
 * recorded Call keeps the item, the event, the first argument and the two fields of the
 * ObserverRecord passed as the last argument. The destructor undoes these steps.
 */
#include "game/client/Client.h"
#include "game/client/ObserverClientDialog.h"
#include "game/client/ObserverDialog.h"
#include "game/model/Observers.h"
#include "game/model/SubjectEvents.h"
#include "game/ui/DialogItem.h"
#include "game/ui/DialogManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A client whose dialog manager holds one dialog item that records the
// calls of its worker.
class DialogObservers : public ::testing::Test {
protected:
    DialogObservers()
    {
        GlobalClient = &client;
        s_calls = &calls;
        // The worker reads p as an ObserverRecord pointer, so every call that reaches this item
        // must carry a record in its last argument.
        item.worker = [](DialogItem* called, uint32_t event, intptr_t a, intptr_t p) -> int32_t {
            const auto* record = reinterpret_cast<const ObserverRecord*>(p);
            s_calls->push_back({called, static_cast<int>(event), static_cast<int>(a), record->observer, record->a,
                                record->b});
            return 1;
        };
        // An observer built with kDialogId finds this item through this map entry; the destructor
        // erases the same id and item pair.
        client.dialogManager.GetItemMap().Insert(kDialogId, &item);
    }
    ~DialogObservers() override
    {
        client.dialogManager.GetItemMap().Erase(kDialogId, &item);
        GlobalClient = nullptr;
        s_calls = nullptr;
    }

    struct Call {
        DialogItem* item;
        int event;
        int a;
        Observer* observer;
        intptr_t recordA;
        intptr_t recordB;
    };

    static constexpr int32_t kDialogId = 500;
    // Workers are plain functions: the recording one reaches the list here.
    static inline std::vector<Call>* s_calls = nullptr;
    Client client;
    DialogItem item{client.dialogManager};
    std::vector<Call> calls;
    Observers subject;
};

TEST_F(DialogObservers, DialogHearsItsSubjectAsEvent35)
{
    ObserverDialog observer(&subject, kDialogId);
    subject.Notify(kEntityChanged, 6, 8);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].item, &item);
    EXPECT_EQ(calls[0].event, 35);
    EXPECT_EQ(calls[0].a, kEntityChanged);
    EXPECT_EQ(calls[0].observer, &observer);
    EXPECT_EQ(calls[0].recordA, 6);
    EXPECT_EQ(calls[0].recordB, 8);

    // A dialog that is gone, or no client at all, is skipped.
    ObserverDialog orphan(&subject, kDialogId + 1);
    // Here the subject has two observers. The one for 500 records a second call, and the orphan
    // for 501 finds no item. With GlobalClient null, the third notify records nothing, so the
    // count stays at 2.
    subject.Notify(kEntityChanged, 1, 0);
    GlobalClient = nullptr;
    subject.Notify(kEntityChanged, 1, 0);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(DialogObservers, ClientDialogWaitsForItsMessageOnceThenGoes)
{
    // No pointer is kept; the test counts on the subject's observer count, not on this object, to
    // show when it has gone.
    new ObserverClientDialog(&subject, kDialogId);
    subject.Notify(kClientMessageProcessed, 55, 9);
    subject.Notify(kEntityChanged, 100, 9);
    EXPECT_TRUE(calls.empty());
    // Neither 55 nor a kEntityChanged notification is the awaited one, so the observer is still
    // registered.
    EXPECT_EQ(subject.GetObserverCount(), 1u);

    // The record carries the third notify argument as its first field and 0 as its second, unlike
    // ObserverDialog, which passed both arguments through.
    subject.Notify(kClientMessageProcessed, 100, 9);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].a, kClientMessageProcessed);
    EXPECT_EQ(calls[0].recordA, 9);
    EXPECT_EQ(calls[0].recordB, 0);
    EXPECT_EQ(subject.GetObserverCount(), 0u);
    subject.Notify(kClientMessageProcessed, 100, 9);
    EXPECT_EQ(calls.size(), 1u);

    // The client's end also reaches the dialog once.
    auto* another = new ObserverClientDialog(&subject, kDialogId);
    // The awaited 120 never comes, yet kSubjectDestroyed alone gives one call and removes the
    // observer.
    another->SetAwaitedMessage(120);
    subject.Notify(kSubjectDestroyed, 0, 0);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(subject.GetObserverCount(), 0u);
}

} // namespace
