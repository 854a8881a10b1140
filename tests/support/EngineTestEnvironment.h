#pragma once

namespace engine::testing {

// Tears down the engine's singletons so that the next test starts from a
// clean process state. Runs after every test; tests may call it too.
void resetEngineSingletons();

} // namespace engine::testing
