#include "game/model/Observers.h"

#include "game/model/Observer.h"

#include <algorithm>

Observers::~Observers()
{
    if (!_passes && _observers.empty())
        return;
    for (Pass* pass = _passes; pass; pass = pass->outer)
        pass->subjectGone = true;
    for (Observer* observer : _observers)
        observer->ForgetSubject();
}

size_t Observers::ByteSize() const
{
    return _observers.size() * sizeof(Observer*);
}

void Observers::NotifyAll(int event, intptr_t a, intptr_t b)
{
    // A nested pass runs whole; the outer one then goes on where it was.
    Pass pass{0, _passes, false};
    _passes = &pass;
    while (pass.next < _observers.size()) {
        Observer* observer = _observers[pass.next];
        ++pass.next;
        observer->OnNotify(event, a, b);
        if (pass.subjectGone)
            return;
    }
    _passes = pass.outer;
}

void Observers::AddObserver(Observer* observer)
{
    _observers.push_back(observer);
}

void Observers::RemoveObserver(Observer* observer)
{
    auto found = std::find(_observers.begin(), _observers.end(), observer);
    if (found == _observers.end())
        return;
    const size_t position = static_cast<size_t>(found - _observers.begin());
    for (Pass* pass = _passes; pass; pass = pass->outer) {
        if (position < pass->next)
            --pass->next;
    }
    _observers.erase(found);
}
