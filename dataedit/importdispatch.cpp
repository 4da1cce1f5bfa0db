// The importer of each import command.
#include "dataedit/importers.h"

// Routes each import command to its importer and drops the importer's return value, so callers
// cannot tell a cancelled import from a finished one.
void runimporter(const ImportCall& call) {
  switch (call.command) {
    case kCmdImportImager: convimager(call); break;
    case kCmdImportResistar: convrst(call); break;
    case kCmdImportPasi: convpasi(call); break;
    case kCmdImportBgs: convbgs(call); break;
    case kCmdImportSgd: convsgd(call); break;
    case kCmdImportMcOhm: convoyo(call); break;
    case kCmdImportSas: convamp(call); break;
    default: break;
  }
}
