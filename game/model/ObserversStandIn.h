#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class Observer;

// A subject as the client uses it: observers in registration order, each
// called with an event number and two pointer-sized arguments. The object
// model replaces this file.
class Observers {
public:
    Observers() = default;
    virtual ~Observers();

    Observers(const Observers&) = delete;
    Observers& operator=(const Observers&) = delete;

    // An observer may leave during the pass; the ones after it are still called.
    void Notify(int event, intptr_t a, intptr_t b);

    void AddObserver(Observer* observer);
    void RemoveObserver(Observer* observer);

private:
    std::vector<Observer*> _observers;
    size_t _next = 0;
};

// Bound to one subject for its life.
class Observer {
public:
    explicit Observer(Observers* subject);
    virtual ~Observer();

    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;

    virtual void OnNotify(int event, intptr_t a, intptr_t b) = 0;

private:
    friend class Observers;
    Observers* _subject;
};
