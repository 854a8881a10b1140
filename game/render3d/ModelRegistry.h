#pragma once

#include "game/render3d/Model.h"

#include <cstdint>
#include <string>

// The models by handle: a handle is a 1-based slot index (0 for none), got
// by name and kept for the name, also when its model failed to load. A
// model's file is parsed on the task pool's input/output worker and uploaded
// into GL buffers on the main thread; it is drawn only once it is ready
// (Model::kReady). Main thread only, apart from the parse.

constexpr size_t kModelNameLength = 64;

// The handle of the model of the name, queuing its load when the name is
// new; 0 while the toolkit is not ready, for an empty name or when no file
// "<name>.mdl" is found. A failed model's slot goes to the next new name.
int32_t ModelGet(const std::string& name);
// The model of a handle, null for 0, a handle out of range or a freed slot.
Model* ModelFromHandle(int32_t handle);
// The state of a handle's model, Model::kCleared for none.
int32_t ModelState(int32_t handle);
// Frees one model with its GL buffers; the slot forgets its name.
void ModelFree(int32_t handle);
// Frees every model, the registry, the bone palette and the skinning cache.
// Queued parses are dropped; one already running finishes on its own record
// and its completion then does nothing.
void ModelsFreeAll();
// Loads queued whose completion has not run yet.
int32_t ModelLoadsInFlight();
// The next free handle (0 before the first model).
int32_t ModelCount();
