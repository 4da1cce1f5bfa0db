// Replacing a file whole or not at all: the new contents go to a file beside it, renamed over it once complete.
#pragma once

#include <string>

// Writes bytes to path through a new file beside it (path + ".kaltmp"),
// renamed over path only once every byte was written and the file closed, so
// a failure leaves an existing file of that name untouched and no partial
// file behind. Returns 0; 1 when the file beside it cannot be created; 2 when
// a write, the close or the rename failed.
int replacefile(const std::string& path, const std::string& bytes);
