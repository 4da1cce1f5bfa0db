// Saving a modified data set: the data set in memory written as a new survey data file that the user can read back.
#pragma once

#include <string>

#include "data/survey.h"
#include "platform/types.h"

// Writes the data set as survey data file text to path: into a new file
// beside it, renamed over path only once every line was written and the file
// closed, so a failure leaves an existing file of that name untouched and
// no partial file behind. Returns 0; 1 when the file beside it cannot be
// created; 2 when a write, the close or the rename failed.
int writedat(const std::string& path, const SurveyData& s);

// The refusal of a command that would save s through writedat, which
// writes neither the cylinder section nor the spectral-IP components: the
// message for a cylinder or spectral-IP data set, nullptr for any other.
const char* unsavablerefusal(const SurveyData& s);

// The dialog part: the explanation, the save dialog (in mainframe.inputdir,
// "*.dat") with "Try again" after a file that cannot be created, and, when
// no file was written there, the fallback file "dumpres.xxx" of the buffer
// folder. The path written becomes mainframe.recentfile. A failed write is
// reported ("Error in writing file <name>!", caption "File Error"); so is a
// fallback file that cannot be written, and recentfile then stays.
void savemoddata(const SurveyData& s, plat::Window w);
