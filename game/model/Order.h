#pragma once

#include <cstdint>
#include <memory>

class FileBuffer;
class Person;

namespace tinyxml2 {
class XMLElement;
}

// The behaviour object of a person: a monster, a turret, a rocket, a miner,
// a bystander. Person prototypes carry one as a template, persons a copy of
// it or their own from the passive file. In the client only the idle and
// the rocket orders act; the others keep the values the server's behaviour
// uses, so that they can be read, copied and shown.
class Order {
public:
    enum Kind : int32_t {
        kPlain = 0,
        kStayAnim = 2,
        kMonster = 3,
        kTurret = 4,
        kRocket = 5,
        kMigrate = 6,
        kMine = 7,
        kExtract = 8,
    };

    Order() = default;
    virtual ~Order() = default;

    Order(const Order&) = delete;
    Order& operator=(const Order&) = delete;

    // The order of a kind read from a file: 2 to 8 make their classes, any
    // other number a plain order of kind 0.
    static std::unique_ptr<Order> Create(int32_t kind);

    // Copies the other's state; a derived order also copies its own fields
    // when the other is of its own class.
    virtual void CopyFrom(const Order& other);
    // One step of behaviour, once per tick of the person.
    virtual void Update(Person& person) {}
    // The order's body in the prototype or passive file (little-endian
    // 32-bit fields; a field past the end keeps its value).
    virtual void ReadFromFile(FileBuffer& file);
    // The values from an element: "State" and the class's child elements; a
    // missing child or attribute gives 0.
    virtual void LoadFromXml(const tinyxml2::XMLElement* element);
    // The kind, state 0, third word 0 and the class's defaults.
    virtual void Reset(int32_t kind);

    int32_t GetKind() const { return _kind; }
    int32_t GetState() const { return _state; }
    void SetState(int32_t state) { _state = state; }
    int32_t GetThirdWord() const { return _thirdWord; }

protected:
    explicit Order(int32_t kind)
        : _kind(kind)
    {
    }
    void SetThirdWord(int32_t word) { _thirdWord = word; }

private:
    int32_t _kind = kPlain;
    int32_t _state = 0;
    int32_t _thirdWord = 0;
};
