#pragma once

#include <cstdint>
#include <memory>

class EntityPrototype;
class PrototypesManager;

// Makes empty prototypes by kind code and holds the one prototype store.
// Created on first use; the world manager destroys it with the store.
class AbstractFactory {
public:
    static AbstractFactory& GetInstance();
    static void DestroyInstance();

    ~AbstractFactory();

    // The store, created empty on first call.
    PrototypesManager& GetPrototypesManager();
    // A new prototype with its defaults; null for a code that names no
    // prototype class.
    std::unique_ptr<EntityPrototype> CreatePrototype(uint32_t code) const;

private:
    AbstractFactory() = default;

    std::unique_ptr<PrototypesManager> _prototypes;
};
