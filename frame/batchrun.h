// The batch routine (command 508): every job of a batch file read, laid out and inverted without attention.
#pragma once

#include <string>

#include "frame/invertcommand.h"
#include "platform/types.h"

// The state of the batch run beside MainFrame.
struct BatchState {
  int batchactive = 0;    // 1 from the choice of the batch file until every job has run
  std::string batchpath;  // the batch file
  int failedjobs = 0;     // jobs of the last run whose inversion failed: a driver whose set-up was not
                          // complete or that ended by an error (a data file that cannot be read is
                          // reported and passed over, not counted)
};
extern BatchState batchstate;

// The driver of a batch job: kalvrn8 for data with IP values, kalvrn7
// otherwise, and for time-lapse data with IP values (kalvrn8 would keep only
// their first series). Spectral-IP, cylinder and reference-model data are
// inverted like other surface data.
DriverChoice batchdriver(const SurveyData& s);

// Command 508: the batch file named on the command line (batchline 1) or
// chosen in the open dialog, its jobs one after another. A command-line run
// asks no questions and closes the program at the end.
void batchroutine(plat::Window w);

// The exit status of the program: 1 after a command-line batch run with a
// job whose inversion failed, else 0.
int batchexitstatus();
