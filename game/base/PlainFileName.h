#pragma once

#include <string>
#include <string_view>

// Text from localisation or the server that becomes one component of a
// path: it must stay that one component, below the folder it is put in.

// True when the text can be used as it is: not empty, no '/' or '\',
// no "..", no control character.
bool IsPlainFileName(std::string_view text);

// The text made plain: separators and control characters become '_', as
// does each '.' of a "..", and it is cut to a length every file system
// takes. Empty text gives "_".
std::string ToPlainFileName(std::string_view text);
