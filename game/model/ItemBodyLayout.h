#pragma once

#include <cstdint>

// The per-kind body of an item prototype, in file order, as tokens: "Wn" a
// 32-bit integer into word n, "Fn" a 32-bit float into word n, "Bn" a byte
// kept in word n, "b" a byte kept in the list of per-kind bytes. The reader
// of the prototype file and the file's generator share it.
namespace ItemBodyLayout {

constexpr int kKinds = 25;
constexpr int kWords = 21;

// The tokens of a kind (1-25); an empty text for any other kind.
constexpr const char* ForKind(int32_t kind)
{
    switch (kind) {
    case 1:
        return "W0 W1 W2 W3 W4 b b W5 W6 b b W8 W9 W10 W11 W12 F13 W14 W15 W16 F7 W17 b F18 F19 B20";
    case 2:
    case 3:
    case 4:
    case 10:
        return "W0 b";
    case 5:
    case 7:
    case 12:
    case 15:
    case 19:
        return "W0";
    case 6:
        return "b";
    case 8:
        return "W0 W1 b";
    case 9:
        return "F0 b";
    case 11:
    case 24:
    case 20:
        return "W0 W1 W2";
    case 16:
        return "W0 W1 W2 W3 W4 W5";
    // Four bytes kept in one word are that word.
    case 17:
        return "W1 W0 W2 W4 W3 W5 B6 W7 W9 W8";
    case 18:
        return "b b b b b";
    case 21:
        return "W0 W1 F2 F3";
    case 22:
        return "W0 W1 W2 W3 B4";
    case 25:
        return "W0 W1";
    default:
        return "";
    }
}

struct Field {
    // 'W', 'F', 'B' or 'b'.
    char type = 0;
    int index = 0;
    // Bytes the field takes in the file.
    int Width() const { return type == 'W' || type == 'F' ? 4 : 1; }
};

// Reads the next token of a layout text; false at its end.
constexpr bool NextField(const char*& cursor, Field& field)
{
    while (*cursor == ' ')
        ++cursor;
    if (*cursor == 0)
        return false;
    field.type = *cursor++;
    field.index = 0;
    while (*cursor >= '0' && *cursor <= '9')
        field.index = field.index * 10 + (*cursor++ - '0');
    return true;
}

} // namespace ItemBodyLayout
