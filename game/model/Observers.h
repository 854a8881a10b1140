#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Observer;

// A subject: keeps its observers in registration order and calls each with
// an event number and two pointer-sized arguments. An observer may leave
// (itself or another one) and new ones may join while a pass runs; observers
// joining during a pass are called in it.
class Observers {
public:
    Observers() = default;
    // Observers still registered forget this subject, so their own
    // destruction later touches nothing freed.
    virtual ~Observers();

    Observers(const Observers&) = delete;
    Observers& operator=(const Observers&) = delete;

    // Bytes of the variable parts; subclasses add theirs.
    virtual size_t ByteSize() const;

    void Notify(int event, intptr_t a, intptr_t b)
    {
        // Most subjects have no observers most of the time.
        if (_list && !_list->observers.empty())
            NotifyAll(event, a, b);
    }

    // Called by the observers' constructors and destructors.
    void AddObserver(Observer* observer);
    void RemoveObserver(Observer* observer);

    size_t GetObserverCount() const { return _list ? _list->observers.size() : 0; }

private:
    void NotifyAll(int event, intptr_t a, intptr_t b);

    // One running Notify; nested passes on the same subject form a chain so
    // that a removal can correct every one of them.
    struct Pass {
        size_t next;
        Pass* outer;
        bool subjectGone;
    };

    struct List {
        std::vector<Observer*> observers;
        Pass* passes = nullptr;
    };
    // Made when the first observer joins and kept while the subject lives:
    // most subjects (a world's scenery) never have one, and then hold only
    // this pointer.
    std::unique_ptr<List> _list;
};
