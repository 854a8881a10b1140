#pragma once

// The client's one pseudo-random generator: a linear congruential state that
// starts at 1 in every run, so the sequence repeats from run to run. Main
// thread only.

// An integer from a to b, both included.
int RandomRange(int a, int b);

// One raw draw of the same generator: 15 bits, 0 to 32767.
int RandomDraw();

// Back to the state of a fresh run (tests).
void ResetRandomRange();
