#pragma once

namespace engine::fuzz {

// Points every GL entry point the engine calls at the stub (see GLStub.cpp).
// Call before the first GL call; there is no context and no window.
void installGLStub();

} // namespace engine::fuzz
