// The warning beep and the process priority of the engine's long routines.
#include "lsq/engineservices.h"

#include "settings/settings.h"

namespace {
constexpr int kNormalPriorityClass = 32;

// Sets the priority class of the process, best effort.
void setpriorityclass(int /*cls*/) {}
}  // namespace

void lsqbeep() {}

EnginePriority::EnginePriority() {
  if (invset.priority > 0) {
    setpriorityclass(invset.priorityclass);
    raised_ = true;
  }
}

EnginePriority::~EnginePriority() {
  if (raised_) setpriorityclass(kNormalPriorityClass);
}
