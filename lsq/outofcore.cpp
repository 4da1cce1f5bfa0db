// Progress lines, the memory message and the scratch path of the out-of-core routines.
#include "lsq/outofcore.h"

#include <cstdarg>
#include <cstdio>

#include "data/paths.h"
#include "data/progress.h"
#include "lsq/engineservices.h"
#include "platform/system.h"

namespace {

void showformatted(const char* format, va_list args) {
  char text[kStatusTextBytes];
  // Text longer than the buffer is cut to kStatusTextBytes - 1 characters plus the terminating
  // null.
  std::vsnprintf(text, sizeof text, format, args);
  showstatus(text);
}

}  // namespace

std::string rjscratchpath() { return workfilepath("rjxxxxxx.dat"); }

bool progressquit(const char* format, ...) {
  va_list args;
  va_start(args, format);
  showformatted(format, args);
  va_end(args);
  return quitflag == 1;
}

bool progresspump(const char* format, ...) {
  va_list args;
  va_start(args, format);
  showformatted(format, args);
  va_end(args);
  // A stop already requested answers at once, without the extra pump.
  return quitflag == 1 || pumpmsg() == 1;
}

void lsqmemoryerror() {
  lsqbeep();
  showstatus("Error in memory allocation. Press Q to continue.");
}

// Locals are destroyed in reverse order, so a remover declared before the stream on its path
// deletes only after that stream has closed.
ScratchRemover::~ScratchRemover() { plat::deletefile(path.c_str()); }
