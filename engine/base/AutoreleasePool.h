#pragma once

#include <string>
#include <vector>

namespace engine {

class Ref;

// Holds one reference per entry and releases them all at clear(). The frame
// loop clears the current pool after every drawn frame.
class AutoreleasePool {
public:
    explicit AutoreleasePool(const std::string& name);
    ~AutoreleasePool();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void addObject(Ref* object);
    void clear();

    bool contains(const Ref* object) const;
    size_t size() const { return _managedObjects.size(); }
    const std::string& getName() const { return _name; }

private:
    std::vector<Ref*> _managedObjects;
    std::string _name;
};

} // namespace engine
