// The survey data file reader kalv5w and the routines other folders call of
// it: the level sorts, the remote-electrode check, the small table helpers,
// the writers of survey data files and the reader's dialogs.
//
// Sections: 1 the reader, 2 single-datum helpers, 3 electrode table and
// profiles, 4 level sorts, 5 remote electrodes, 6 writers, 7 dialogs.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "data/readerui.h"
#include "data/survey.h"
#include "platform/types.h"
#include "state/inversionsettings.h"

// ---- 1. the reader -------------------------------------------------------------

// Everything a read needs besides the file: where it reports, whether it
// runs inside a batch job, and which data set and settings it fills.
struct ReadContext {
  SurveyData* s = &survey;          // the data set the read fills
  InversionSettings* set = &invset; // borecutoff, topreduce, roundpos, autoswitch; invvariable is set
  int batch = 0;                    // non-zero while a batch run reads the file
  plat::Window owner = nullptr;     // main window: owner of the boxes, surface of the progress lines
  plat::Dc dc = nullptr;            // its drawing context (nullptr: the window's own)
  int ypos = 0;                     // running y of the progress lines, read and advanced
  int lineheight = 16;              // height of one progress line, pixels
  ReaderUi* ui = nullptr;           // nullptr: the platform's boxes and drawing on owner
  std::string sortedpath;           // SortedDataFile to write; empty: sorteddatapath
  std::string inputdir;             // folder the save dialogs open in (empty: the current one)
};

// The SortedDataFile ("datasav1.xxx" in the buffer folder), set by the main
// window at start-up; empty means that no sorted work file is written.
extern std::string sorteddatapath;

// Reads the survey data file at path into *ctx.s. Result: 1 when the set was
// read (cross-borehole data after their layout, other arrays once their data
// levels are sorted); 0 when the file cannot be opened or read, a check of
// the header or of the data lines failed, or the user chose to keep repeated
// datum points. A later check that rejects the set leaves the result 1 and
// ctx.s->mdata 0; mdata is 0 after every result 0.
int kalv5w(const char* path, ReadContext& ctx);
// The same on a file already in memory (size bytes, the file's contents).
int kalv5wbuffer(const unsigned char* data, int64_t size, ReadContext& ctx);

// The smallest file the reader accepts, in bytes.
constexpr int kMinDataFileSize = 500;
// The fewest datum points a set may have: the count of the file, and what is
// left after repeats are merged, small signals dropped or the set trimmed to
// the capacities.
constexpr int kMinDatumPoints = 20;

// ---- 2. single-datum helpers -----------------------------------------------------

// The n factor snapped to a simple fraction (k/6, k/7, k/8, k/9, k/11, k/12,
// k/13) when its fractional part lies within 0.001 of one; sign kept.
float snapnfac(float n);

// ---- 3. electrode table and profiles ----------------------------------------------

// 1-based index of the entry of table (n entries, any order) nearest to x;
// the first of equally near entries wins.
int nearestidx(float x, const float* table, int n);
// The same for a table in non-decreasing order, by bisection; the same result.
int nearestidxsorted(float x, const float* table, int n);

// Thins the polyline (x, z: n points) in place: a middle point that lies
// within |dx| x tol of the line through its two input neighbours is dropped
// unless it is the reference point ref (1-based, updated). Returns the new
// count (n unchanged when its work memory cannot be had).
int thinprofile(float* x, float* z, int n, float tol, int& ref);

// Linear interpolation in the table (xs ascending, ys), n >= 2 entries; the
// first and last segments are extended beyond the table.
float interptab(const float* xs, const float* ys, float x, int n);

// Smallest positive |x_i - x_j| over all pairs of the n values; 0 when there
// is none. The values are not changed.
float smallestgap(const float* x, int n);

// ---- 4. level sorts ----------------------------------------------------------------
// Per-datum arrays are 0-based with n entries; value arrays of ncols series
// hold series k at k x n + i. Each sort reports "too many levels" through ui
// (nullptr: the platform on owner/dc) and returns the number of levels,
// which equals maxlevels when it stopped there.
struct LevelReport {
  int batch = 0;                // non-zero: red lines on the window instead of a box
  int* ypos = nullptr;          // running y of report lines
  int lineheight = 16;
  plat::Window owner = nullptr;
  plat::Dc dc = nullptr;
  ReaderUi* ui = nullptr;
};

// Level sort with an int secondary key; see the argument roles in the
// comments of the definition. counts gets the data per level.
int sortlevels(int ncols, float* extra, float* extratmp, int ascending, int ipflag, int maxlevels,
               int* counts, float* key, int* perm, int n, int* itmp, float* vtmp, float* iptmp,
               int* key2, int* carried1, float* carried2, float* values, float* ipvalues,
               const LevelReport& rep);
// The same for spectral-IP sets, carrying the nfreq columns of sipre and sipim.
int sortlevels2(int nfreq, float* sipre, float* sipim, float* sretmp, float* simtmp, int ncols,
                float* extra, float* extratmp, int ascending, int ipflag, int maxlevels, int* counts,
                float* key, int* perm, int n, int* itmp, float* vtmp, float* iptmp, int* key2,
                int* carried1, float* carried2, float* values, float* ipvalues,
                const LevelReport& rep);
// Splits the s.nlevels levels of s.levcount of a standard-array set sorted
// by sortlevels or sortlevels2 so that every level holds one spacing and one
// n factor: datum points that share a pseudodepth but not both go into
// adjacent levels, the smaller spacing (then n factor) first, each in the
// order along the line it had. Every per-datum array of s moves with its
// datum; perm, itmp and ftmp are scratch of s.mdata entries. Result: the new
// number of levels (s.nlevels and s.levcount updated), or maxlevels after
// the too-many-levels report of sortlevels (sortlevels2 when spectral).
int splitlevels(SurveyData& s, int maxlevels, int* perm, int* itmp, float* ftmp, const LevelReport& rep,
                bool spectral);
// The same split on datum points held in the caller's arrays: counts
// (nlevels levels, rewritten) of the points sorted by level, their spacings
// and n factors; with bothways n and -n (the two directions of pole-dipole
// data) belong to one level. carry(perm, start, count) reorders every array
// of the caller, spac and nfac included, for the count points from start by
// the 1-based permutation. Result as splitlevels; perm is scratch of the
// longest level.
struct SplitLevels {
  int nlevels = 0;
  int* counts = nullptr;
  const int* spac = nullptr;
  const float* nfac = nullptr;
  bool bothways = false;
  std::function<void(const int* perm, int start, int count)> carry;
};
int splitlevelruns(const SplitLevels& l, int maxlevels, int* perm, const LevelReport& rep, bool spectral);
// Level sort with a float secondary key that returns the 1-based permutation
// (primary order, then key2 order within each level) instead of moving the
// caller's arrays; key and key2 come back in the final order. -1 when its
// scratch memory cannot be had.
int sortgenlevels(int maxlevels, int* counts, int ascending, int n, int* perm, float* key, float* key2,
                  const LevelReport& rep);

// ---- 5. remote electrodes -------------------------------------------------------------

// Ratio of the ideal to the exact geometric factor of every datum of a
// pole-pole (arraycode 4) or pole-dipole (6) line with the remote electrodes
// (xc2, yc2) and (xp2, yp2) in file coordinates; a, nf and x (first electrode
// relative to xfirst) per datum in file units. Result: the number of datum
// points with a remote electrode closer than 2.4 times their spacing.
int chkfarelec(int n, float xfirst, float unitspac, float xc2, float yc2, float xp2, float yp2,
               const float* a, const float* nf, const float* x, float* ratio, int arraycode);

// ---- 6. writers -----------------------------------------------------------------------

// Write the sorted data set s as survey data file text to an open stream;
// the result is 0.
int writedatfile(std::FILE* f, const SurveyData& s);
int writedatsip(std::FILE* f, const SurveyData& s);

// A data set edited in a display window, as writeeditdat takes it. Arrays
// are 0-based per datum (mdata entries) unless stated.
struct EditDataSet {
  const char* title = "";
  float unitspac = 1;
  float xfirst = 0;             // x of electrode 1, file unit
  int earray = 0;               // internal array code (12: cross-borehole)
  float dipratio = 0;           // equatorial dipole length / unitspac
  int arrangement = 0;          // general array: internal arrangement code (earray2)
  int meastype = 0;             // general array: 0 apparent resistivity, 1 resistance
  int xloctype = 0;             // general array: 1 horizontal, 2 surface distances
  int ipkind = 0;               // 0 none, 1 chargeability, 2 metal factor, 3 PFE, 4 phase angle
  const char* ipunit = "";
  float ipparam1 = 0, ipparam2 = 0;
  int mdata = 0;
  const int* keep = nullptr;      // 1 keep, 0 leave out
  const int* firstelec = nullptr; // standard arrays: 1-based first electrode
  const int* spacunits = nullptr; // standard arrays: spacing in multiples of unitspac
  const float* nfac = nullptr;
  const float* value = nullptr;   // value written per datum
  const float* ipvalue = nullptr; // IP value as written (file form)
  // General array and cross-borehole: electrodes per datum and coordinates in
  // unit spacings (x relative to xfirst).
  const int* nelec = nullptr;
  const float *xc1 = nullptr, *zc1 = nullptr, *xc2 = nullptr, *zc2 = nullptr;
  const float *xp1 = nullptr, *zp1 = nullptr, *xp2 = nullptr, *zp2 = nullptr;
  // Cross-borehole layout, unit spacings.
  int nsurfelec = 0;
  const float *xsurf = nullptr, *zsurf = nullptr;
  int nbore = 0;
  const int* nbelec = nullptr;    // per borehole (nbore entries)
  const float *xbore = nullptr, *zbore = nullptr;  // all boreholes in order
  int topomode = 0, xdisttype = 0;
  // Topography (standard arrays), file units.
  int tflag = 0, ntopo = 0, gcoord = 0, xtelec1 = 1;
  const float *xtopo = nullptr, *ztopo = nullptr, *xglobal = nullptr, *yglobal = nullptr;
};
// Writes the kept datum points of d to path. Result: 0 when written; 1 when
// the file cannot be created (after the box "There has been an error in
// creating the file ..." on owner).
int writeeditdat(const char* path, const EditDataSet& d, plat::Window owner, ReaderUi* ui = nullptr);

// ---- 7. dialogs --------------------------------------------------------------------------

// Template names of the reader's dialogs (registered by registerreaderdialogs).
constexpr const char* kOhmInvDiaBox = "OhmInvDiaBox";
constexpr const char* kRepeatDataDiaBox = "RepeatDataDiaBox";
constexpr const char* kTrimdataDiaBox = "TrimdataDiaBox";
void registerreaderdialogs();

// OhmInvDiaBox: lparam of the init message points to the InversionSettings
// whose invvariable the buttons set (0 apparent resistivity, 1 resistances).
intptr_t OhmInvDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);

// RepeatDataDiaBox: lparam points to a RepeatDialogState.
struct RepeatDialogState {
  int* repchoice = nullptr;   // 0 leave the repeats, 1 remove them
  char lines[3][256] = {};    // the three text lines
};
intptr_t RepeatDataDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);

// TrimdataDiaBox: lparam points to a TrimDialogState.
struct TrimDialogState {
  int* first = nullptr;   // 1-based first and last electrode, in and out
  int* last = nullptr;
  int ntotelec = 0;       // electrodes of the set
  int maxelec = 0;        // electrodes allowed
};
intptr_t TrimdataDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
// The trim dialog's rule for its two typed values: a first electrode below 1
// becomes 1; a first above the last, or a range wider than maxelec, gives
// last = first + maxelec - 1.
void trimrange(int& first, int& last, int maxelec);
