#pragma once

// Lets go of what the toolkit loaded on demand, so that it loads again on
// its next use: every model, the live particle emitters (effects are marked
// not loaded), the materials' texture marks and every toolkit texture. The
// toolkit's shutdown and the client's leaving of the game call it.
void ReleaseRenderResources();
