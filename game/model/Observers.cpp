/*
 * Holds a subject's observers in a List made on the first AddObserver and walks it in NotifyAll,
 * pushing one Pass per running notification onto List::passes. RemoveObserver and the destructor
 * walk that chain, so each pass, nested ones too, keeps a valid next index or stops once the
 * subject is gone.
 */
#include "game/model/Observers.h"

#include "game/model/Observer.h"

#include <algorithm>

Observers::~Observers()
{
    if (!_list)
        return;
    // A pass still running returns at once rather than touch the freed list.
    for (Pass* pass = _list->passes; pass; pass = pass->outer)
        pass->subjectGone = true;
    for (Observer* observer : _list->observers)
        observer->ForgetSubject();
}

size_t Observers::ByteSize() const
{
    return GetObserverCount() * sizeof(Observer*);
}

void Observers::NotifyAll(int event, intptr_t a, intptr_t b)
{
    // The list outlives every pass but the one in which the subject goes.
    List& list = *_list;
    // A nested pass runs whole; the outer one then goes on where it was.
    Pass pass{0, list.passes, false};
    list.passes = &pass;
    while (pass.next < list.observers.size()) {
        Observer* observer = list.observers[pass.next];
        ++pass.next;
        observer->OnNotify(event, a, b);
        if (pass.subjectGone)
            return;
    }
    list.passes = pass.outer;
}

void Observers::AddObserver(Observer* observer)
{
    if (!_list)
        _list = std::make_unique<List>();
    _list->observers.push_back(observer);
}

void Observers::RemoveObserver(Observer* observer)
{
    if (!_list)
        return;
    std::vector<Observer*>& observers = _list->observers;
    auto found = std::find(observers.begin(), observers.end(), observer);
    if (found == observers.end())
        return;
    const size_t position = static_cast<size_t>(found - observers.begin());
    for (Pass* pass = _list->passes; pass; pass = pass->outer) {
        // Example: next is 3 and position 1 is removed, so next becomes 2 and the observer that
        // slides into slot 2 is still called.
        if (position < pass->next)
            --pass->next;
    }
    observers.erase(found);
}
