/*
 * Keeps observers in a vector and calls them in order, with _next as the cursor of the running
 * Notify; each Observer registers and unregisters itself through its subject.
 */
#include "game/model/ObserversStandIn.h"

#include <algorithm>

Observers::~Observers()
{
    // Cleared so that the observer's destructor later skips RemoveObserver on a freed subject.
    for (Observer* observer : _observers)
        observer->_subject = nullptr;
}

void Observers::Notify(int event, intptr_t a, intptr_t b)
{
    for (_next = 0; _next < _observers.size();)
        _observers[_next++]->OnNotify(event, a, b);
}

void Observers::AddObserver(Observer* observer)
{
    _observers.push_back(observer);
}

void Observers::RemoveObserver(Observer* observer)
{
    const auto found = std::find(_observers.begin(), _observers.end(), observer);
    if (found == _observers.end())
        return;
    if (static_cast<size_t>(found - _observers.begin()) < _next)
        --_next;
    _observers.erase(found);
}

Observer::Observer(Observers* subject)
    : _subject(subject)
{
    if (_subject)
        _subject->AddObserver(this);
}

Observer::~Observer()
{
    if (_subject)
        _subject->RemoveObserver(this);
}
