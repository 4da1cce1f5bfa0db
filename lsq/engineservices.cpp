// The warning beep and the process priority of the engine's long routines.
#include "lsq/engineservices.h"

#include <cstdarg>
#include <cstdio>

#include "data/progress.h"
#include "platform/platform.h"
#include "state/inversionsettings.h"

// Sends errors out as a beep followed by status text, and ties a priority change to an object's
// scope.
void lsqbeep() { plat::messagebeep(0); }

void lsqreportf(const char* format, ...) {
  char text[4352];
  va_list args;
  va_start(args, format);
  // Text beyond 4351 characters is cut, leaving room for the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  lsqbeep();
  showstatus(text);
}

EnginePriority::EnginePriority() {
  if (invset.priority > 0) {
    plat::setpriorityclass(invset.priorityclass);
    raised_ = true;
  }
}

EnginePriority::~EnginePriority() {
  // Tests raised_, not the setting, which may have changed since construction.
  if (raised_) plat::setpriorityclass(plat::kPriorityNormal);
}
