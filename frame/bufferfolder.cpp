// Moving the buffer folder of the run to another candidate, with the work files that live in it.
#include "data/membudget.h"
#include "data/reader.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "platform/platform.h"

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
