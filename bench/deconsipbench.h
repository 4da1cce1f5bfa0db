// The common ground of the benchmarks of deconsip's runs: a headless window
// with the progress windows, default settings with an ample budget, survey
// and layout tables, Wenner data and the record of a batch run whose files
// lie in the benchmark's temporary folder.
#pragma once

#include <memory>
#include <string>

#include "benchtemp.h"
#include "benchwindow.h"
#include "data/capacities.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/survey.h"
#include "frame/mainframe.h"
#include "invert/driverrun.h"
#include "state/inversionsettings.h"

namespace deconsipbench {

struct RunCase {
  std::unique_ptr<benchwindow::Window> window;
  SurveyData s;
  ModelGeometry g;
  std::string resultfile;
};

// Default settings (nodesper 2), the window named name, room for 2000 data
// and a layout of the given stride.
inline void prepare(RunCase& c, const char* name, int stride) {
  setinvdefaults(invset);
  memlimit = int64_t{1} << 34;
  memused = 0;
  c.window = std::make_unique<benchwindow::Window>(name, 1000, 700);
  registerprogressclasses();
  createprogresswindows(c.window->win);
  mainframe.mainwnd = c.window->win;
  mainframe.outputdir = benchtemp::folder() + "/";
  Capacities cap;
  cap.maxdata = cap.maxdatamem = 2000;
  cap.maxtimes = 1;
  allocsurvey(c.s, cap);
  allocmodelgeometry(c.g, stride, 100, 3000);
  invset.nodesper = 2;
}

// Wenner data of spacings 1 to 4 over electrodes electrodes (wrapping round a
// cylinder when wrap), every value the given one.
inline void wenner(SurveyData& s, int electrodes, bool wrap, float value) {
  s.earray = s.earray2 = kWenner;
  s.unitspac = 1.0f;
  s.iss = electrodes;
  s.ntime = 1;
  int m = 0;
  for (int a = 1; a <= 4; ++a)
    for (int x = 1; wrap ? x <= electrodes : x + 3 * a <= electrodes; x += wrap ? a : 1, ++m) {
      s.firstelec[static_cast<size_t>(m)] = x;
      s.spacunits[static_cast<size_t>(m)] = a;
      s.nfac[static_cast<size_t>(m)] = 1;
      s.ares[static_cast<size_t>(m)] = value;
    }
  s.mdata = m;
}

// A batch run of the case with its data file and results file named after
// stem.
inline InversionRun batchcall(RunCase& c, const std::string& stem) {
  InversionRun call;
  call.data = &c.s;
  call.model = &c.g;
  call.settings = invset;
  call.datafile = benchtemp::file((stem + ".dat").c_str());
  call.jacfile = benchtemp::file("gradarra.dat");
  call.hessfile = benchtemp::file("hessarra.dat");
  call.jacnewfile = benchtemp::file("gradnew.dat");
  c.resultfile = benchtemp::file((stem + ".inv").c_str());
  mainframe.resultfile = c.resultfile;
  call.resultfile = &c.resultfile;
  call.batchjobs = 1;
  call.hwnd = c.window->win;
  call.hdc = c.window->dc;
  return call;
}

}  // namespace deconsipbench
