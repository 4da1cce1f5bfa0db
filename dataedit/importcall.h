// The call of an instrument importer: which import command, which file, and where the importer draws.
#pragma once

#include <string>

#include "platform/types.h"
#include "state/commandids.h"

// The instrument importers. Each reads the file at path (716: asks for its
// file itself, path empty) and writes a survey data file after its own save
// dialog; the main window and its device context are theirs to draw into.
// lineheight is the main window's text line height (716 uses it).
struct ImportCall {
  int command;       // 711, 714, 715, 716, 717, 719 or 720
  std::string path;  // the chosen file (empty for 716)
  plat::Window w;
  plat::Dc dc;
  int lineheight;
};
using Importer = void (*)(const ImportCall& call);
