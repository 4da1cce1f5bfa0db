// The Splice Data Window: the full sorted data set read from the reader's work file, the selection of a subset by keys (plotsplice), and the subset taken into the data set in memory (retainsplice).
#pragma once

#include <string>
#include <vector>

#include "data/colourtable.h"
#include "data/survey.h"
#include "platform/platform.h"

// The one state of the window. Per-datum arrays have N = the work file's
// datum points (0-based), per-level arrays its levels.
struct SpliceWindowState {
  int n = 0;                            // N
  std::vector<int> sppos, spspac;       // first electrode (1-based, whole line) and spacing of each datum
  std::vector<float> spnfac, spares, spip;  // n factor, apparent resistivity, IP value (empty without IP)
  int spnlev = 0, spnelec = 0;          // levels and electrodes of the whole line
  std::vector<int> splevcnt;            // datum points of each level
  std::vector<int> splast;              // last electrode of each datum
  std::vector<float> spmid;             // sppos + span / 2
  std::vector<float> spdepth;           // plotting depth of each datum
  std::vector<int> spkeep, spkeepold;   // 1 selected; as last drawn
  std::vector<int> sppixx, sppixy;      // pixel position of each datum
  std::vector<int> splevmark;           // 0 none, 1 decimate odd, 2 decimate even, 3 eliminate
  std::vector<int> splevy;              // pixel y of each level on the first row
  std::vector<float> splevinfoa, splevinfon;  // a in metres and n of each level's first datum
  int spleft = 1, spright = 1, splevel = 1;
  int spleftold = 1, sprightold = 1, splevelold = 2;
  int spmaxleft = 1;
  int spselcount = 0, spselelec = 0;
  int spstate = -1;                     // -1 before the first paint, -2 without a work file, else the last command
  // Values at opening.
  int nlevels0 = 0, mdata0 = 0, firstelec0 = 1, iss0 = 0;
  // Layout of the last paint.
  int width = 0, height = 0, rowaxis2 = 0, areaheight = 0, perrow = 1;
  bool tworows = false;
  float pixperelec = 1;
  int charwidth = 0, charheight = 0;
  plat::Pen pens[kColourTableSize] = {};
};

// The state of the open window; nullptr while there is none.
SpliceWindowState* splicewindowstate();

// Span of a datum in electrode intervals by the array code earray2.
int splicespan(int earray2, int a, float n);

// The first electrode, in the whole line, of the part of it in memory.
int partfirstelec(const SurveyData& s);

// Lays the window out for a client area of width x height (the pixel place
// of every datum and level) and starts a fresh selection.
void splicelayout(SpliceWindowState& st, const SurveyData& s, int width, int height);

// The selection from the limits and level marks, and its drawing; only the
// datum points whose selection changed when changedonly. Returns spselcount;
// sets spselelec and spright.
int plotsplice(SpliceWindowState& st, float unitspac, float fullfirstx, int maxelec, int datacap, bool changedonly,
               plat::Dc dc);

// The selected subset taken into s after the question; 1 when s was replaced.
// The kept points keep the factor ratios of their remote electrodes and
// their topography (splicefactors, splicetopography), so that the part reads
// back as it stood in the line.
int retainsplice(SpliceWindowState& st, SurveyData& s, plat::Window w);

// The factor ratios (gfactor) of the mdata points of s from their places in
// the line: chkfarelec's for pole arrays with remote electrodes, 1 for every
// other set.
void splicefactors(SurveyData& s);
// The topography list of s cut to the part whose first electrode is
// electrode newfirst of the line, where the list placed electrode oldfirst
// at point xtelec1 (the part in memory): the point before the part, a point
// at its first electrode (added where the list has none, as setopo would
// place an electrode there), the points along its s.iss electrodes and the
// first point at or beyond its last; xtelec1 then names the point at the
// first electrode. Lists without topography, or that setopo would refuse,
// stay as they are.
void splicetopography(SurveyData& s, int oldfirst, int newfirst);

plat::LResult SpliceWndProc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp);
