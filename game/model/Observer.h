#pragma once

#include <cstdint>

class Observers;

// Bound to one subject for its life: registers on construction, unregisters
// on destruction (also from inside a notification of its subject).
class Observer {
public:
    explicit Observer(Observers* subject);
    virtual ~Observer();

    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    virtual void OnNotify(int event, intptr_t a, intptr_t b) = 0;

    // Null once the subject is gone.
    Observers* GetSubject() const { return _subject; }

private:
    friend class Observers;
    void ForgetSubject() { _subject = nullptr; }

    Observers* _subject;
};

// The record {observer, a, b} that observers hand on by address for the
// length of one call.
struct ObserverRecord {
    Observer* observer;
    intptr_t a;
    intptr_t b;
};
