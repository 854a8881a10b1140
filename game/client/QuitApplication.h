#pragma once

// Ends the run at the end of the current frame: the world render layers go,
// and the director purges itself.
void QuitApplication();
