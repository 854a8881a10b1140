#pragma once

#include <functional>
#include <string>

namespace engine::utils {

// The C library's atof in the "C" locale, whatever the user's locale, after
// keeping at most seven digits behind the first '.' and only the first 255
// characters. Leading blanks are skipped and trailing text ignored; null
// gives 0.
double atof(const char* text);

// Reads the next drawn frame back from GL and saves it on the task pool's
// input/output worker as ".png" or ".jpg" (by the extension; a relative name
// goes under the writable folder), then calls afterCaptured(succeeded, full
// path) on the main thread. A request while another waits for its frame is
// dropped without a callback; a frame read while the previous capture is
// still being saved reports false at once.
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename);

} // namespace engine::utils
