// The main frame's program-wide state: MainFrame, the inversion and results flags, and the topography copies.
//
// Sections: 1 MainFrame and its instance, 2 flags of the inversion and of the
// results reader, 3 the topography working state.
//
// Everything here exists before the main window does and lives for the whole
// run; the main window's creation and its commands set the fields, and every
// other folder reads them through this header. Paths are kept whole in
// strings (no fixed buffer cuts them); folders end with '/'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

// ---- 1. MainFrame and its instance ---------------------------------------------

struct MainFrame {
  plat::Window mainwnd = nullptr;  // the main frame window
  plat::Dc maindc = nullptr;       // its device context, taken by a command while it runs

  std::string cmdline;     // the trimmed command line (empty when none)
  std::string progdir;     // folder of the program file
  std::string supportdir;  // folder of the support files (the program folder)
  std::string bufferdir;   // folder of the work files
  int64_t bufferfree = 0;  // free bytes of the work-file folder

  int screenwidth = 0;   // pixels of the whole screen
  int screenheight = 0;
  int clientheight = 0;  // height in pixels of the main window's client area, measured at its first paint
  int osclass = 2;       // operating-system family; this platform reports only the modern one (2)
  std::string winversion;  // version line of the start message

  std::string datafile;    // the current data file (the open dialog's choice or the batch job's input)
  std::string resultfile;  // the results file of the current batch job or of the last inversion
  std::string recentfile;  // the file the display windows open first
  std::string inifile;     // full path of kalvorin.ini

  // From kalvorin.ini.
  std::string paintprog;   // paint program
  std::string editorprog;  // text editor
  std::string fileext;     // default file pattern of the open dialogs
  std::string inputdir;    // default input folder
  std::string outputdir;   // default output folder

  int modeactive = 0;  // non-zero while an edit, splice or display window owns the main window
  int lastcmd = -1;    // id of the last command; -1 until the first paint has done the start-up work
  int batchline = 0;   // 1 while a batch file named on the command line runs
  int ibatch = 0;      // 0-based index of the current batch job or collated file
  float xloc3d = 0;    // position of the current 2-D line in the 3-D grid while collating
  float yloc3d = 0;
};

extern MainFrame mainframe;

// ---- 2. flags of the inversion and of the results reader -----------------------

// 1 while a surface-data inversion driver runs; 0 at start. The contoured
// section reads it for data sets with irregular electrode positions.
extern int invrunning;
// Set by the results-file reader (cleared when a file is read): 1 when the
// file's misfit is not the RMS of the data misfits, or resistances were inverted.
extern int abserror;
// Set by the results-file reader (cleared when a file is read): 1 when the
// file states that resistance values were inverted.
extern int resvalues;

// ---- 3. the topography working state --------------------------------------------

// Kept and working copies of the model topography and the electrode
// elevations, and the trend removed from the working copies. The kept copies
// are what the topography set-up returned; every inversion refreshes the
// working copies from them, so trend removal never accumulates.
struct TopographyState {
  int ntopo0 = 0;              // model topography points in the kept copies
  std::vector<float> xtopo0;   // x of each model topography point (ntopo0 entries, 0-based), m
  std::vector<float> ztopo0;   // elevation of each model topography point (ntopo0 entries), m
  std::vector<float> xelec0;   // horizontal position of each electrode (iss entries, 0-based), m
  std::vector<float> zelec0;   // elevation of each electrode (iss entries), m
  std::vector<float> xtopow;   // working x of the model topography points (trend removed), m
  std::vector<float> ztopow;   // working elevation of the model topography points, m
  float trendlevel = 0;        // level of the fitted trend, m
  float trendslope = 0;        // slope of the fitted trend
  float trendx0 = 0;           // origin of the rotation that removed the trend, m
  float trendz0 = 0;
  float trendangle = 0;        // angle of that rotation
};

extern TopographyState topostate;
