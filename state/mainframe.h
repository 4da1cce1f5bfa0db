// The program-wide state: MainFrame with its work-file paths, the flags of a running inversion and of the results reader, and the topography copies.
//
// Sections: 1 MainFrame and its instance, 2 flags of the inversion and of the
// results reader, 3 the topography working state, 4 the program's name.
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

// Paths of the work files, each in the private buffer folder of the run,
// built when the main window is created. Shut-down deletes them in this order.
struct WorkFilePaths {
  std::string dumpcorn;    // "dumpcorn.xxx": block corners of the cross-borehole drivers for the model display
  std::string dumpres;     // "dumpres.xxx": where a modified data set goes when no other name is given
  std::string datasav;     // "datasav1.xxx": the sorted copy of the data set the reader writes
  std::string rjfile;      // "rjxxxxxx.dat": scratch of the out-of-core normal equations
  std::string jacfile;     // "gradarra.dat": the JacobianFile
  std::string hessfile;    // "hessarra.dat": the HessianFile
  std::string jacnewfile;  // "gradnew.dat": the second Jacobian work file
  std::string pcxfile;     // "temp.pcx": the screen image before it is saved under its name
  std::string femcoef;     // "tempcoef.xxx": finite-element scratch
  std::string femnodes;    // "xnodebin.xxx": finite-element scratch
};

struct MainFrame {
  plat::Window mainwnd = nullptr;  // the main frame window
  plat::Dc maindc = nullptr;       // its device context, taken by a command while it runs

  std::string cmdline;     // the trimmed command line (empty when none)
  int cmdlinelen = 0;      // its length, 0 when the program was started without a batch file
  std::string cmdlinepath; // the batch file it names, made absolute against startdir (empty when none)
  std::string startdir;    // the current folder when the program started
  std::string progdir;     // folder of the program file (companion programs are looked up there)
  std::string supportdir;  // folder of the support files: the data folder, which the support-file
                           // generator writes (never progdir)
  std::string bufferdir;   // folder of the work files: the private buffer folder of the run
  int64_t bufferfree = 0;  // free bytes of the work-file folder

  int screenwidth = 0;   // pixels of the whole screen; read again at every size message
  int screenheight = 0;
  // Measured at the first paint, in pixels.
  int clientwidth = 0;    // client area of the main window
  int clientheight = 0;
  int windowwidth = 0;    // the whole maximised main window; a pop-up given the main
  int windowheight = 0;   // window's size is made 8 pixels smaller while it still has this one
  int halfheightgap = 0;  // half of screenheight - clientheight
  int lineheight = 0;     // line height of the system fixed-width font, in which
  int avecharwidth = 0;   // text lines are written on the main window, and its average character width
  int osclass = 2;       // operating-system family; this platform reports only the modern one (2)
  std::string winversion;  // version line of the start message

  std::string datafile;    // the current data file (the open dialog's choice or the batch job's input)
  std::string resultfile;  // the results file of the current batch job or of the last inversion
  std::string recentfile;  // the file the display windows open first
  std::string inifile;     // full path of kalvorin.ini (in the data folder)
  int iniread = 0;         // 1 once kalvorin.ini was read: only then does shut-down write it
  WorkFilePaths workfiles; // the work files of the run

  // From kalvorin.ini.
  std::string paintprog;   // paint program
  std::string editorprog;  // text editor
  std::string fileext;     // default file pattern of the open dialogs
  std::string inputdir;    // default input folder (the start folder until kalvorin.ini says otherwise)
  std::string outputdir;   // default output folder (likewise)

  // The current data set, beside SurveyData; the read-data command sets these.
  int dataok = 0;      // 1 when the last read was accepted
  int datacount = 0;   // datum points of the current data set, 0 when there is none
  int incrmread = 0;   // the layer series (incrm) the read chose for the data set
  int splicekept = 0;  // 1 when the splice window closed having kept its changes;
                       // cleared before the window opens and at every read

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
// Set by a driver that could not draw an iteration because another window
// was in front: the main window's next paint clears the whole client area
// (the sections left there belong to an earlier model) and clears the flag.
extern int clearonpaint;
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

// ---- 4. the program's name ---------------------------------------------------------

// The build gives the version (the project version of CMakeLists.txt), so
// that kalvorin and vorandel show the same one.
#if !defined(KAL_VERSION) || !defined(KAL_VERSION_MAJOR)
#error "KAL_VERSION and KAL_VERSION_MAJOR come from the build (CMakeLists.txt)"
#endif
// The main window's title, which every results file repeats; the read-data
// command appends " - " and the data file's name.
inline constexpr const char* kProgramTitle = "KALVORIN ver. " KAL_VERSION " for Linux";
// The major version number, which some notices name alone.
inline constexpr const char* kMajorVersion = KAL_VERSION_MAJOR;
