/*
 * Runs per-frame callbacks and timers for the main loop and queues work posted from other threads.
 * Per-frame callbacks sit in three linked lists chosen by the sign of their priority, with a hash
 * from target to entry; each update runs the negative list, then zero, then positive. Timers are
 * grouped per target in a second hash. Callbacks may unschedule anything while update walks these
 * structures, so removals during update are deferred. Per-frame entries are marked and swept at
 * the end, a running timer gets an extra reference, and an emptied target group is deleted only
 * after update leaves it. Functions queued by performFunctionInMainThread run last, outside every
 * lock.
 */
#include "engine/base/Scheduler.h"

#include "engine/base/TimerTargetCallback.h"
#include "engine/base/TimerTargetSelector.h"
#include "engine/base/Vector.h"

#include <uthash.h>
#include <utlist.h>

namespace engine {

// Linked into one of the three per-frame lists.
struct Scheduler::UpdateEntry {
    UpdateEntry* prev = nullptr;
    UpdateEntry* next = nullptr;
    SchedulerCallback callback;
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    // Set when the entry is unscheduled while update walks the lists; the sweep at the end of
    // update frees it.
    bool markedForDeletion = false;
};

struct Scheduler::UpdateIndexElement {
    // The head of the list that holds the entry, so removal needs no priority lookup.
    UpdateEntry** list = nullptr;
    UpdateEntry* entry = nullptr;
    void* target = nullptr;
    UT_hash_handle hh;
};

struct Scheduler::TimerElement {
    Vector<Timer*> timers;
    void* target = nullptr;
    int timerIndex = 0; // position being processed by update
    Timer* currentTimer = nullptr;
    // True once the running timer was removed; it then holds an extra reference that update
    // releases after the timer's update returns.
    bool currentTimerSalvaged = false;
    bool paused = false;
    UT_hash_handle hh;
};

namespace {

constexpr size_t kTimerCapacity = 10;
constexpr size_t kQueueCapacity = 30;

} // namespace

Scheduler::Scheduler()
{
    _functionsToPerform.reserve(kQueueCapacity);
}

Scheduler::~Scheduler()
{
    unscheduleAll();
}

void Scheduler::appendUpdate(UpdateEntry** list, UpdateEntry* entry)
{
    DL_APPEND(*list, entry);
}

void Scheduler::insertUpdateByPriority(UpdateEntry** list, UpdateEntry* entry)
{
    UpdateEntry* element = nullptr;
    DL_FOREACH(*list, element)
    {
        // Strictly less keeps equal priorities in scheduling order. For priorities 2 and 5, a new
        // 3 goes between them and a second 5 goes after the first.
        if (entry->priority < element->priority) {
            DL_PREPEND_ELEM(*list, element, entry);
            return;
        }
    }
    DL_APPEND(*list, entry);
}

void Scheduler::schedulePerFrame(const SchedulerCallback& callback, void* target, int priority, bool paused)
{
    if (!target)
        return;

    UpdateIndexElement* found = nullptr;
    HASH_FIND_PTR(_updateIndex, &target, found);
    if (found) {
        // While update walks the lists an entry is never moved, so a
        // priority change requested then is dropped.
        if (found->entry->priority == priority || _updateIndexLocked) {
            // A pending removal is cancelled and the paused flag is updated, but the callback
            // passed in is not stored; the existing one stays.
            found->entry->markedForDeletion = false;
            found->entry->paused = paused;
            return;
        }
        // Not locked here, so the old entry is freed at once, before the new one is built.
        unscheduleUpdate(target);
    }

    auto* entry = new UpdateEntry;
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    UpdateEntry** list = &_updatesZeroList;
    if (priority == 0) {
        appendUpdate(list, entry);
    } else {
        list = priority < 0 ? &_updatesNegList : &_updatesPosList;
        insertUpdateByPriority(list, entry);
    }

    auto* element = new UpdateIndexElement;
    element->list = list;
    element->entry = entry;
    element->target = target;
    HASH_ADD_PTR(_updateIndex, target, element);
}

void Scheduler::removeUpdate(UpdateIndexElement* element)
{
    UpdateEntry* entry = element->entry;
    DL_DELETE(*element->list, entry);
    HASH_DEL(_updateIndex, element);
    delete element;
    // The callback goes last: whatever its captures release may call back in.
    delete entry;
}

void Scheduler::unscheduleUpdate(void* target)
{
    if (!target)
        return;

    UpdateIndexElement* element = nullptr;
    HASH_FIND_PTR(_updateIndex, &target, element);
    if (!element)
        return;
    if (_updateIndexLocked)
        element->entry->markedForDeletion = true;
    else
        removeUpdate(element);
}

void Scheduler::sweepMarkedUpdates(UpdateEntry** list)
{
    UpdateEntry* entry = nullptr;
    UpdateEntry* next = nullptr;
    // The safe form keeps the successor because removeUpdate frees the entry.
    DL_FOREACH_SAFE(*list, entry, next)
    {
        if (!entry->markedForDeletion)
            continue;
        UpdateIndexElement* element = nullptr;
        HASH_FIND_PTR(_updateIndex, &entry->target, element);
        if (element)
            removeUpdate(element);
    }
}

Scheduler::TimerElement* Scheduler::findTimerElement(void* target) const
{
    TimerElement* element = nullptr;
    HASH_FIND_PTR(_timerIndex, &target, element);
    return element;
}

Scheduler::TimerElement* Scheduler::timerElementFor(void* target, bool paused)
{
    TimerElement* element = findTimerElement(target);
    if (!element) {
        element = new TimerElement;
        element->target = target;
        // paused applies only when the group is new; an existing group keeps its state.
        element->paused = paused;
        element->timers.reserve(kTimerCapacity);
        HASH_ADD_PTR(_timerIndex, target, element);
    }
    return element;
}

void Scheduler::deleteTimerElement(TimerElement* element)
{
    HASH_DEL(_timerIndex, element);
    delete element;
}

void Scheduler::schedule(const SchedulerCallback& callback, void* target, float interval, uint32_t repeat,
                         float delay, bool paused, const std::string& key)
{
    if (!target || key.empty())
        return;

    TimerElement* element = timerElementFor(target, paused);
    for (Timer* timer : element->timers) {
        auto* existing = dynamic_cast<TimerTargetCallback*>(timer);
        // A timer already under this key only takes the new interval; its callback, repeat count
        // and delay stay.
        if (existing && existing->getKey() == key) {
            existing->setInterval(interval);
            return;
        }
    }

    auto* timer = new TimerTargetCallback;
    timer->init(this, callback, target, key, interval, repeat, delay);
    element->timers.pushBack(timer);
    timer->release();
}

void Scheduler::schedule(const SchedulerCallback& callback, void* target, float interval, bool paused,
                         const std::string& key)
{
    schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
}

void Scheduler::schedule(SchedulerSelector selector, Ref* target, float interval, uint32_t repeat, float delay,
                         bool paused)
{
    if (!target || !selector)
        return;

    TimerElement* element = timerElementFor(target, paused);
    for (Timer* timer : element->timers) {
        auto* existing = dynamic_cast<TimerTargetSelector*>(timer);
        // As with keys, a selector already scheduled on this target only has its interval changed.
        if (existing && existing->getSelector() == selector) {
            existing->setInterval(interval);
            return;
        }
    }

    auto* timer = new TimerTargetSelector;
    timer->init(this, selector, target, interval, repeat, delay);
    element->timers.pushBack(timer);
    timer->release();
}

void Scheduler::removeTimerAt(TimerElement* element, size_t index)
{
    Timer* timer = element->timers.at(index);
    if (timer == element->currentTimer && !element->currentTimerSalvaged) {
        // Kept alive until update is done with it.
        timer->retain();
        timer->_aborted = true;
        element->currentTimerSalvaged = true;
    }

    // This reference keeps the timer alive through the erase and any group deletion below.
    timer->retain();
    element->timers.erase(index);
    // Shifting the index back lets update's increment land on the next unvisited timer. With
    // timers A, B, C and update at B (index 1), removing A or B makes the index 0, and the
    // increment then visits C at index 1.
    if (element->timerIndex >= static_cast<int>(index))
        element->timerIndex -= 1;

    if (element->timers.empty()) {
        // The group update is walking is left for update to delete once it moves on.
        if (element == _currentTarget)
            _currentTargetSalvaged = true;
        else
            deleteTimerElement(element);
    }
    timer->release();
}

void Scheduler::unschedule(const std::string& key, void* target)
{
    if (!target || key.empty())
        return;
    TimerElement* element = findTimerElement(target);
    if (!element)
        return;

    for (size_t i = 0; i < element->timers.size(); ++i) {
        auto* timer = dynamic_cast<TimerTargetCallback*>(element->timers.at(i));
        if (timer && timer->getKey() == key) {
            removeTimerAt(element, i);
            return;
        }
    }
}

void Scheduler::unschedule(SchedulerSelector selector, Ref* target)
{
    if (!target || !selector)
        return;
    TimerElement* element = findTimerElement(target);
    if (!element)
        return;

    for (size_t i = 0; i < element->timers.size(); ++i) {
        auto* timer = dynamic_cast<TimerTargetSelector*>(element->timers.at(i));
        if (timer && timer->getSelector() == selector) {
            removeTimerAt(element, i);
            return;
        }
    }
}

void Scheduler::unscheduleAllForTarget(void* target)
{
    if (!target)
        return;

    if (TimerElement* element = findTimerElement(target)) {
        Timer* current = element->currentTimer;
        // The contains check limits the extra reference to a running timer that is still in this
        // group.
        if (current && !element->currentTimerSalvaged && element->timers.contains(current)) {
            current->retain();
            current->_aborted = true;
            element->currentTimerSalvaged = true;
        }

        // Detach the timers before releasing them so that nothing their
        // destruction sets off sees a half-emptied element.
        Vector<Timer*> doomed = std::move(element->timers);
        element->timers = Vector<Timer*>();
        if (element == _currentTarget)
            _currentTargetSalvaged = true;
        else
            deleteTimerElement(element);
        while (!doomed.empty())
            doomed.popBack();
    }

    // The target's per-frame callback goes too, and is only marked if update is running.
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll()
{
    TimerElement* element = nullptr;
    TimerElement* next = nullptr;
    // The hash iteration reads the next group first, since each call may delete the current one.
    HASH_ITER(hh, _timerIndex, element, next)
    {
        unscheduleAllForTarget(element->target);
    }

    for (UpdateEntry** list : {&_updatesNegList, &_updatesZeroList, &_updatesPosList}) {
        UpdateEntry* entry = nullptr;
        UpdateEntry* successor = nullptr;
        DL_FOREACH_SAFE(*list, entry, successor)
        {
            unscheduleUpdate(entry->target);
        }
    }
}

void Scheduler::pauseTarget(void* target)
{
    if (!target)
        return;
    // Pausing covers both the target's timers and its per-frame callback; a target with neither is
    // ignored.
    if (TimerElement* element = findTimerElement(target))
        element->paused = true;
    UpdateIndexElement* update = nullptr;
    HASH_FIND_PTR(_updateIndex, &target, update);
    if (update)
        update->entry->paused = true;
}

void Scheduler::resumeTarget(void* target)
{
    if (!target)
        return;
    if (TimerElement* element = findTimerElement(target))
        element->paused = false;
    UpdateIndexElement* update = nullptr;
    HASH_FIND_PTR(_updateIndex, &target, update);
    if (update)
        update->entry->paused = false;
}

void Scheduler::update(float dt)
{
    _updateIndexLocked = true;
    // With a time scale of 0.5, a 16 ms frame reaches callbacks and timers as 8 ms.
    if (_timeScale != 1.0f)
        dt *= _timeScale;

    // Entries are only marked while locked, so the remembered successor
    // stays valid whatever the callbacks unschedule.
    for (UpdateEntry** list : {&_updatesNegList, &_updatesZeroList, &_updatesPosList}) {
        for (UpdateEntry* entry = *list; entry;) {
            UpdateEntry* next = entry->next;
            // Entries marked earlier in this same update are skipped even though they are still
            // linked.
            if (!entry->paused && !entry->markedForDeletion && entry->callback)
                entry->callback(dt);
            entry = next;
        }
    }

    for (TimerElement* element = _timerIndex; element;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        // A paused group is skipped but still goes through the deletion check below.
        if (!element->paused) {
            for (element->timerIndex = 0; element->timerIndex < static_cast<int>(element->timers.size());
                 ++element->timerIndex) {
                element->currentTimer = element->timers.at(static_cast<size_t>(element->timerIndex));
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                if (element->currentTimerSalvaged)
                    element->currentTimer->release();
                element->currentTimer = nullptr;
            }
        }

        // The successor is read before the group can be deleted.
        TimerElement* next = static_cast<TimerElement*>(element->hh.next);
        if (_currentTargetSalvaged && element->timers.empty())
            deleteTimerElement(element);
        element = next;
    }

    // The sweeps run while still locked, so an unschedule set off by a freed callback only marks
    // an entry instead of freeing one.
    sweepMarkedUpdates(&_updatesNegList);
    sweepMarkedUpdates(&_updatesZeroList);
    sweepMarkedUpdates(&_updatesPosList);

    _updateIndexLocked = false;
    _currentTarget = nullptr;

    // The atomic flag lets frames with nothing queued skip the mutex.
    if (_hasFunctionsToPerform.load(std::memory_order_acquire)) {
        // The fresh, reserved queue is swapped in so nothing allocates under the lock.
        std::vector<std::function<void()>> functions;
        functions.reserve(kQueueCapacity);
        {
            std::lock_guard<std::mutex> lock(_performMutex);
            functions.swap(_functionsToPerform);
            _hasFunctionsToPerform.store(false, std::memory_order_release);
        }
        // The lock is released before the functions run, so a function that queues more work adds
        // it for the next update.
        for (const auto& function : functions)
            function();
    }
}

void Scheduler::performFunctionInMainThread(const std::function<void()>& function)
{
    // Callable from any thread; the function runs at the end of the next update, on the thread
    // that calls update.
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(function);
    _hasFunctionsToPerform.store(true, std::memory_order_release);
}

} // namespace engine
