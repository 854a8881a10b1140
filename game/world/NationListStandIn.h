#pragma once

// The nations of the game as the client reaches them when it leaves the
// game: their image lists come and go on demand. The nations replace this
// file; frees are counted.
class NationList {
public:
    void FreeImages() { ++freeImagesCalls; }
    int freeImagesCalls = 0;
};
