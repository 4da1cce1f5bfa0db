// The warning beep and the process priority of the engine's long routines.
#include "lsq/engineservices.h"

#include "platform/platform.h"
#include "settings/settings.h"

void lsqbeep() { plat::messagebeep(0); }

EnginePriority::EnginePriority() {
  if (invset.priority > 0) {
    plat::setpriorityclass(invset.priorityclass);
    raised_ = true;
  }
}

EnginePriority::~EnginePriority() {
  if (raised_) plat::setpriorityclass(plat::kPriorityNormal);
}
