#pragma once

#include "game/render3d/FileBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

// Reads shared by the object model's binary file readers.

// A string field. A stored length that runs past the data means the file is
// cut or damaged there: the cursor moves to the end, so every later field
// keeps its default instead of being read from the middle of the text.
inline bool ReadFileText(FileBuffer& file, std::string& text)
{
    if (file.ReadString(text))
        return true;
    file.SetCursor(file.GetSize());
    return false;
}

// A fixed-size field. One that does not fit ends the data for the reader:
// the cursor moves to the end, so a smaller field after it cannot pick up
// the cut bytes and every later field keeps its default.
template <typename T>
bool ReadField(FileBuffer& file, T& value)
{
    if (file.Read(value))
        return true;
    file.SetCursor(file.GetSize());
    return false;
}

// Three floats: x, y, z, each kept when the data ends before it.
template <typename Vec>
void ReadVec3Field(FileBuffer& file, Vec& v)
{
    ReadField(file, v.x);
    ReadField(file, v.y);
    ReadField(file, v.z);
}

// A record count from the file, bounded by the records that can still be
// present (a record is at least minRecordBytes long; a last record may be
// cut), so nothing is reserved or looped for beyond the data.
inline uint32_t BoundCount(uint32_t count, const FileBuffer& file, uint32_t minRecordBytes)
{
    const uint32_t remaining = file.GetRemaining();
    const uint32_t possible = remaining / minRecordBytes + (remaining % minRecordBytes != 0 ? 1 : 0);
    return count < possible ? count : possible;
}

// The index of a name in a table of names compared byte for byte, -1 when
// the table lacks it.
inline int FindNameIndex(const char* const names[], int count, const std::string& name)
{
    for (int i = 0; i < count; ++i) {
        if (name == names[i])
            return i;
    }
    return -1;
}

// A list of named entries: a count, then per entry a name and its fixed
// values (readValues reads them into the entry). An entry whose name is not
// in the table is skipped with its values; a cut name ends the list.
template <typename Entry, typename ReadValues>
void ReadNamedList(FileBuffer& file, const char* const names[], int nameCount, uint32_t valueBytes,
                   std::vector<Entry>& entries, ReadValues readValues)
{
    entries.clear();
    uint32_t count = 0;
    ReadField(file, count);
    count = BoundCount(count, file, 4 + valueBytes);
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::string name;
        if (!ReadFileText(file, name))
            return;
        Entry entry;
        readValues(entry);
        entry.kind = FindNameIndex(names, nameCount, name);
        if (entry.kind >= 0)
            entries.push_back(entry);
    }
}
