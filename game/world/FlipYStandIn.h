#pragma once

// Window y (origin top left) against the engine's y (origin bottom left);
// the 3D toolkit's helpers replace this file.

// The visible height - y: the view's frame height, else the director's
// window height.
float FlipY(float y);
