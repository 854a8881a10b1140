#pragma once

#include <cstdint>

class Interface;

// The world view's pass (the workers Item_WorldView, Item_WorldView_Show and
// Item_MapView_Show are in ScreenWorkers.h).

// Renews the world render context's view matrix and its two field-of-view
// values when any of the camera's 17 values changed since the last pass;
// whether it did (the camera moved).
bool PrepareWorldViewCamera(Interface& gameInterface);
// How often the view matrix was rebuilt, for the diagnostics and the tests.
int32_t GetWorldViewMatrixBuilds();
// Forgets the camera of the last pass.
void ResetWorldViewPass();
