// What the engine takes from the rest of the program besides progress text:
// the warning beep and the process priority during its long routines.
#pragma once

// Sounds the warning beep that precedes an error text.
void lsqbeep();
// Beeps and shows the formatted error text (a work-file transfer that
// failed, say) in the status line.
__attribute__((format(printf, 1, 2))) void lsqreportf(const char* format, ...);

// Raises the process to the priority class of the settings for the life of the
// object when the setting `priority` is above 0, and sets the normal class (32)
// when it ends, whatever the class was before. With `priority` 0 it does nothing.
class EnginePriority {
 public:
  EnginePriority();
  ~EnginePriority();
  EnginePriority(const EnginePriority&) = delete;
  EnginePriority& operator=(const EnginePriority&) = delete;

 private:
  bool raised_ = false;
};
