#pragma once

#include <string>

struct GLFWwindow;

// The title the X server holds for the window (empty when it has none).
std::string X11WindowTitle(GLFWwindow* window);
