// The save of a data set edited in the RMS error statistics window.
#include "display/saveediteddata.h"

#include "data/filedialogs.h"

int saveediteddata(plat::Window owner, const EditDataSet& d, const std::string& folder) {
  std::string file = "*.dat", title = "Output edited data file";
  if (!savefiledlg(owner, file, title, folder, 0)) return 0;
  return writeeditdat(getfilename().c_str(), d, owner) == 0 ? 1 : 0;
}
