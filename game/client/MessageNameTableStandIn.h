#pragma once

// The readable names of the message ids for the logs. The message names
// replace this file.
class MessageNameTable {
public:
    void Build() {}
    void Free() {}
};
