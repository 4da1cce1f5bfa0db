// Saving a data set trimmed in the RMS error statistics window: the save dialog and the file of the kept datum points, for both display windows.
#pragma once

#include <string>

#include "data/reader.h"
#include "platform/types.h"

// Asks for a file name ("Output edited data file", "*.dat", the dialog
// opening in folder) and writes the datum points of d whose keep flag is set
// (writeeditdat, which reports a file it cannot create). Result: 1 written,
// 0 cancelled or not written.
int saveediteddata(plat::Window owner, const EditDataSet& d, const std::string& folder);
