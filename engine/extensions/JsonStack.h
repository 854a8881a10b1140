#pragma once

// RapidJSON 1.1's stack asks whether a push fits by adding its size to the
// stack's top pointer, which is null until the first block is taken: an
// offset added to a null pointer, on the first value of every parse and the
// first byte of every write, which clang's undefined-behaviour sanitizer
// stops at. The stacks a manifest's parse and save use ask by difference
// instead, as later RapidJSON does. Whatever uses RapidJSON includes this
// header in its place, so that these replace the library's own everywhere.

#include <rapidjson/document.h>
#include <rapidjson/internal/stack.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>

namespace engine::extension {

// The writer manifests are saved with; it names the writer's nesting level
// for the stack below.
class JsonWriter : public rapidjson::Writer<rapidjson::StringBuffer> {
public:
    using Writer::Writer;
    using Level = Writer::Level;
};

} // namespace engine::extension

namespace rapidjson::internal {

// The reader's strings and the string buffer the writer fills.
template <>
template <>
inline void Stack<CrtAllocator>::Reserve<char>(size_t count)
{
    if (static_cast<std::ptrdiff_t>(sizeof(char) * count) > stackEnd_ - stackTop_)
        Expand<char>(count);
}

// The document's values under construction.
template <>
template <>
inline void Stack<CrtAllocator>::Reserve<Document::ValueType>(size_t count)
{
    if (static_cast<std::ptrdiff_t>(sizeof(Document::ValueType) * count) > stackEnd_ - stackTop_)
        Expand<Document::ValueType>(count);
}

// The writer's nesting levels.
template <>
template <>
inline void Stack<CrtAllocator>::Reserve<engine::extension::JsonWriter::Level>(size_t count)
{
    if (static_cast<std::ptrdiff_t>(sizeof(engine::extension::JsonWriter::Level) * count) > stackEnd_ - stackTop_)
        Expand<engine::extension::JsonWriter::Level>(count);
}

} // namespace rapidjson::internal
