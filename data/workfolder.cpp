// The work files of the run in the buffer folder: their paths, their deletion at exit, and the move of the folder.
//
// Sections: 1 the work files and their paths, 2 moving the buffer folder.
#include "data/workfolder.h"

#include "data/membudget.h"
#include "data/paths.h"
#include "data/reader.h"
#include "platform/platform.h"
#include "state/mainframe.h"

// ---- 1. the work files and their paths ---------------------------------------------------

namespace {

// Each work file with its name, in the order shut-down deletes them.
struct WorkFileName {
  std::string WorkFilePaths::*path;
  const char* name;
};
const WorkFileName kWorkFiles[] = {
    {&WorkFilePaths::dumpcorn, "dumpcorn.xxx"}, {&WorkFilePaths::dumpres, "dumpres.xxx"},
    {&WorkFilePaths::datasav, "datasav1.xxx"},  {&WorkFilePaths::rjfile, "rjxxxxxx.dat"},
    {&WorkFilePaths::jacfile, "gradarra.dat"},  {&WorkFilePaths::hessfile, "hessarra.dat"},
    {&WorkFilePaths::jacnewfile, "gradnew.dat"}, {&WorkFilePaths::pcxfile, "temp.pcx"},
    {&WorkFilePaths::femcoef, "tempcoef.xxx"},  {&WorkFilePaths::femnodes, "xnodebin.xxx"},
};

void deleteifthere(const std::string& path) {
  if (!path.empty() && plat::fileexists(path.c_str())) plat::deletefile(path.c_str());
}

}  // namespace

void setworkfilepaths(const std::string& bufferdir, WorkFilePaths& wf) {
  for (const WorkFileName& f : kWorkFiles) wf.*f.path = joinpath(bufferdir, f.name);
}

void deleteworkfiles(const std::string& bufferdir, const WorkFilePaths& wf) {
  if (!bufferdir.empty()) {
    // The buffer folder's test file and the sensitivity display's results file.
    deleteifthere(joinpath(bufferdir, "testxxx.fil"));
    deleteifthere(joinpath(bufferdir, "tempxxx.dat"));
  }
  deleteifthere(datafilepath("tdump_xx.txt"));
  for (const WorkFileName& f : kWorkFiles) deleteifthere(wf.*f.path);
}

void moveworkfiles(const WorkFilePaths& from, const WorkFilePaths& to) {
  for (const WorkFileName& f : kWorkFiles) {
    const std::string& old = from.*f.path;
    const std::string& now = to.*f.path;
    if (old.empty() || old == now || !plat::fileexists(old.c_str())) continue;
    if (!plat::renamefile(old.c_str(), now.c_str())) deleteifthere(old);
  }
}

// ---- 2. moving the buffer folder ---------------------------------------------------------

bool changebufferfolder(char letter) {
  MainFrame& mf = mainframe;
  const WorkFilePaths old = mf.workfiles;
  // The old folder stays until exit (paths built from it may still be in
  // use); the layer removes every folder it made then.
  if (!plat::choosebuffercandidate(letter)) return false;
  mf.bufferdir = plat::bufferfolder();
  mf.bufferfree = static_cast<int64_t>(diskfreebytes());
  setworkfilepaths(mf.bufferdir, mf.workfiles);
  sorteddatapath = mf.workfiles.datasav;
  // Work files kept from command to command (the Jacobian and Hessian
  // files, the sorted copy of the data set, the block corners) follow the
  // folder, so later commands find them where the paths now point.
  moveworkfiles(old, mf.workfiles);
  return true;
}
