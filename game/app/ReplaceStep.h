#pragma once

// The second step of the executable's self-update, run by the update copy
// ("korvantUpdate") with the argument "replace": it moves its own file over
// the game executable ("korvant") and starts that, detached, without
// arguments. Run under any other name it moves and starts nothing. A failed
// move or start is logged; the process ends with 0 either way.
void PerformReplaceStep();
