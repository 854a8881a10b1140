/*
 * Registers with its subject in the constructor and unregisters in the destructor, each only while
 * the subject is not null.
 */
#include "game/model/Observer.h"

#include "game/model/Observers.h"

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
