// Writing an export file whole, and the message after one that cannot be written.
#include "display/exportfiles.h"

#include "data/textscan.h"
#include "platform/dialogs.h"
#include "platform/system.h"
#include "settings/dialogs.h"

// The text asks nothing, so the box only tells: OK, with the warning icon.
void cannotcreatefile(const std::string& name, plat::Window owner) {
  dlgresult = plat::messagebox(owner,
                               strf("Cannot create the file %s.\nEither you have used an invalid\nfile name, or the "
                                    "disk drive is not available.\n",
                                    name.c_str())
                                   .c_str(),
                               "File error", plat::kMbOk | plat::kMbIconWarning);
}

bool writeexportfile(const std::string& name, const std::string& text, plat::Window owner) {
  if (plat::replacefile(name.c_str(), text)) return true;
  cannotcreatefile(name, owner);
  return false;
}
