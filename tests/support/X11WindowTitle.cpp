#include "tests/support/X11WindowTitle.h"

#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// The window library's X11 accessors; its native header would also pull in
// the XRandR development headers, which nothing else needs. Xlib's macros
// stay in this file, away from the test framework's names.
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

std::string X11WindowTitle(GLFWwindow* window)
{
    char* title = nullptr;
    if (!XFetchName(glfwGetX11Display(), glfwGetX11Window(window), &title) || !title)
        return {};
    std::string text(title);
    XFree(title);
    return text;
}
