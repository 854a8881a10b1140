#pragma once

#include "game/model/Order.h"

// An extractor: its values are the server's; the client keeps them.
class OrderExtract : public Order {
public:
    static constexpr int32_t kDefaultCounter = 25;

    OrderExtract()
        : Order(kExtract)
    {
    }

    void CopyFrom(const Order& other) override;
    void ReadFromFile(FileBuffer& file) override;
    void LoadFromXml(const tinyxml2::XMLElement* element) override;
    void Reset(int32_t kind) override;

    int32_t GetCounter() const { return _counter; }

private:
    int32_t _counter = kDefaultCounter;
    int32_t _word = 0;
};
