// SurveyData, the one survey data set in memory, and ArrayType, the table of
// electrode arrays from the data-file code to the internal code.
//
// Sections: 1 array types, 2 capacities, 3 the data set (header, remote
// electrodes, per-datum data, processing results, IP and time series,
// cylinder, topography, regions, water layer, boundaries, cross-borehole
// layout), 4 the program-wide instance and its allocation.
//
// All reals are 32-bit floats and all counts and codes 32-bit ints. Per-datum
// arrays are indexed 0 .. mdata-1; arrays of several time series hold series
// k at k x mdata + i (k = 0 .. ntime-1), spectral components frequency k at
// k x mdata + i. Lengths below are the allocated lengths in terms of the
// capacities (cap.*); "cap.ndata" is the per-datum length (see Capacities).
#pragma once

#include <cstdint>
#include <vector>

#include "data/capacities.h"

// ---- 1. array types --------------------------------------------------------

// One row of the array-type table.
struct ArrayType {
  int filecode;             // code of the array in the survey data file
  int earray;               // internal code used everywhere else
  const char* name;         // name the reader shows ("%.1f" takes the dipole length for code 8)
  const char* arrangename;  // general-array arrangement text of this file code, or nullptr
  int nelec;                // electrodes of one measurement (0: 2, 3 or 4 per datum)
};

// The table, one row per accepted file code, in file-code order
// (1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13).
extern const ArrayType arraytypes[];
extern const int narraytypes;

// The row of a data-file array code; nullptr for a code the reader refuses.
const ArrayType* findarraytype(int filecode);
// Internal code of a data-file array code; 0 for a refused code.
int arrayfromfile(int filecode);
// Data-file code written for an internal code (2 and 4 swap, 3 and 5 swap,
// all others, 12 included, unchanged).
int arraytofile(int earray);
// Internal arrangement code (earray2) of a general-array arrangement line:
// file codes 1 to 7 map as arrays do, 8 is refused (-1), anything else is the
// non-specific arrangement 0.
int arrangefromfile(int filecode);
// 1 for the arrays whose data carry an n factor (internal 5, 6, 7), else 0.
int arrayhasnfac(int earray);
// 1 when the array allows a negative n factor (pole-dipole, internal 6).
int arrayallowsreverse(int earray);

// Distance from the first electrode to the mid-point x that data rows and
// results files give for a datum of a standard array with spacing a and n
// factor n (negative for reverse pole-dipole); 0 for codes without a rule.
float midpointoffset(int earray, float a, float n);

// Internal codes, for readability at the call sites.
enum ArrayCode : int {
  kWenner = 1,
  kWennerBeta = 2,
  kWennerGamma = 3,
  kPolePole = 4,
  kDipoleDipole = 5,
  kPoleDipole = 6,
  kWennerSchlumberger = 7,
  kEquatorialDipole = 8,
  kGeneralArray = 11,
  kCrossBorehole = 12,
};

// ---- 2. capacities ---------------------------------------------------------

// The arrays are sized by the capacities of data/capacities.h; each data set
// keeps the capacities its arrays were allocated with.

// ---- 3. the data set -------------------------------------------------------

struct SurveyData {
  Capacities cap;  // the capacities the arrays were allocated with

  // Header and array.
  char title[180] = {};       // title line, at most 179 characters, trimmed at both ends
  float unitspac = 0;         // unit electrode spacing, > 0, file length unit
  int earray = 0;             // internal ArrayType code
  int earray2 = 0;            // general array: stated arrangement (0 non-specific);
                              // cross-borehole 0; other arrays equal to earray
  float dipolelen = 0;        // equatorial dipole-dipole: dipole length, file length unit
  int meastype = 0;           // measurement type of a general-array header: 0 apparent resistivity, 1 resistance
  int xloctype = 0;           // 0 first electrode, 1 mid-point, 2 all electrodes (general array:
                              // 1 horizontal distances, 2 surface distances; cross-borehole 2)
  int mdata = 0;              // number of datum points, 20..maxdata; 0 = no usable set
  int iss = 0;                // number of electrode positions of the line
  int nlevels = 0;            // number of data levels
  float xfirst = 0;           // x of the first (leftmost) electrode, file length unit
  int halfspac = 0;           // 1 when the model uses half the unit electrode spacing

  // Remote ("far") electrodes; after the checks of a read the four x and y
  // fields are (value - xfirst) / unitspac, farcopy keeps the file's values.
  int farflag = 0;            // 1 when the file gives the remote electrodes
  float xfarc2 = -999999, yfarc2 = -999999, zfarc2 = 0;  // remote C2
  float xfarp2 = 999999, yfarp2 = 999999, zfarp2 = 0;    // remote P2 (pole-pole only)
  float farcopy[4] = {-999999, -999999, 999999, 999999}; // xfarc2, yfarc2, xfarp2, yfarp2 as in the file
  int farexact = 0;           // 1 exact geometric factor used, 0 approximate

  // Per-datum data.
  std::vector<float> ares;      // size cap.maxtimes x cap.ndata(), series-major; apparent resistivity, ohm.m
  std::vector<float> ipdata;    // size cap.maxtimes x cap.ndata(), series-major; chargeability fraction (-1..1)
  std::vector<uint8_t> valflag; // size cap.maxtimes x cap.ndata(), series-major; 1 value non-zero, 0 missing
  std::vector<int> nelec;       // size cap.ndata(); electrodes per datum, 2, 3 or 4
  // General array and cross-borehole electrode coordinates, size cap.ndata()
  // each. After the electrode table of a read: x relative to xfirst and z in
  // units of unitspac; C2 only with 4 electrodes, P2 only with 3 or 4.
  std::vector<float> xc1, zc1, xc2, zc2, xp1, zp1, xp2, zp2;
  int allvalid = 1;             // 1 when every value of every series is non-zero
  std::vector<int> nvalid;      // size cap.maxtimes, 0-based by series; data with a non-zero value

  // Results of the processing stages of a read.
  std::vector<int> firstelec;   // size cap.ndata(); standard arrays: 1-based grid number of the first electrode
  std::vector<int> spacunits;   // size cap.ndata(); standard arrays: spacing in multiples of unitspac
  std::vector<float> nfac;      // size cap.ndata(); n factor (1 for arrays without one; negative = reverse pole-dipole)
  std::vector<float> gfactor;   // size 2 x cap.ndata(); standard arrays with remote electrodes: [i] ideal/exact
                                // factor ratio; general array: [i] factor without, [mdata + i] with the remote
                                // electrodes, unit spacings
  std::vector<float> psdepth;   // size cap.ndata(); pseudodepth, unit spacings
  std::vector<float> xmid;      // size cap.ndata(); general array: mean x of the datum's electrodes, unit spacings
  std::vector<int> elecidx;     // size 4 x cap.ndata(); per datum C1, C2, P1, P2 at 4i .. 4i+3: 1-based
                                // position in the electrode table, 0 for an electrode the datum lacks
  std::vector<float> xelec;     // size cap.nelectab(), 0-based; standard arrays: x of position i, file unit,
                                // ascending; general array: distinct electrode x, unit spacings from xfirst,
                                // descending (last electrode first)
  std::vector<int> elecused;    // size cap.nelectab(), 0-based by position - 1; 1 when a datum uses the electrode
  std::vector<int> levcount;    // size cap.maxlev + 1, 0-based by level; datum points per level
  int maxspread = 1;            // general array: largest |current - potential| electrode index distance
                                // of one datum (the forward modelling's maxsep)
  float psdmin = 0, psdmax = 0; // smallest and largest pseudodepth, unit spacings
  int nreverse = 0;             // pole-dipole: data with a negative n factor
  int nfwdlev = 0;              // levels whose first datum has n >= 0
  int c1sorted = 0;             // general array: 1 when sorted by the leftmost electrode, not by levels
  int repchoice = 0;            // repeated points dialog: 0 leave them, 1 remove them
  int repstate = 0;             // repeats during one read: 0 not asked, 1 keep (not invertible), -1 remove
  int nsorted = 0;              // mdata when the sorted work file was written
  int sortsaved = 0;            // 1 once the sorted work file was written
  float xfirstsav = 0;          // xfirst when the sorted work file was written
  int ntotelec = 0;             // copy of iss for the trim dialog
  int trimfirst = 0, trimlast = 0;  // 1-based first and last electrode of the trim dialog

  // IP, spectral IP and time series.
  int ipflag = 0;               // IP flag of the file: 0 none, 1 IP, 2 spectral IP
  int iptype = 0;               // 0 none, 1 chargeability, 2 metal factor, 3 percent frequency effect, 4 phase
  char ipline[180] = {};        // IP type line as given
  char ipunit[180] = "mV/V";    // IP unit line as given
  float ipparam1 = 0;           // first IP parameter (PFE: low frequency, Hz)
  float ipparam2 = 1.0f;        // second IP parameter (PFE: high frequency, Hz)
  float ipscale = 1000.0f;      // file unit per unit chargeability: 1000, or 1537.8788 (msec with ASP)
  int sipform = 0;              // 0 no spectral IP, 1 in-phase and quadrature, 2 amplitude and phase
  int nfreq = 0;                // number of spectral-IP frequencies
  std::vector<float> freq;      // size cap.maxfreq, 0-based; frequencies, Hz, never decreasing
  std::vector<float> sipre;     // size cap.maxfreq x cap.ndata(), frequency-major; in-phase component
  std::vector<float> sipim;     // size cap.maxfreq x cap.ndata(), frequency-major; quadrature component
  int ntime = 1;                // number of time series, 1..cap.maxtimes
  char tunit[180] = {};         // time unit line of a time-lapse set
  std::vector<float> tsec;      // size cap.maxtimes, 0-based by series; time of each series, tsec[0] = 0

  // Cylinder.
  int cylflag = 0;              // 1 when the file has a cylinder section
  float cylradius = 1.0f;       // radius of the cylinder, file length unit
  int ncylelec = 0;             // electrodes specified on the cylinder, 1..128, else 0 (caps iss)

  // Topography.
  int tflag = 0;                // 0 none, 1 horizontal x, 2 x along the ground surface
  int ntopo = 0;                // number of topography points, 2..cap.maxtopo, 0 without
  std::vector<float> xtopo;     // size cap.nelectab(), 0-based; x of each point, file unit, increasing
  std::vector<float> ztopo;     // size cap.nelectab(), 0-based; elevation of each point, file unit
  int gcoord = 0;               // 1 when the points carry global coordinates
  std::vector<float> xglobal;   // size cap.nelectab(), 0-based; first global coordinate
  std::vector<float> yglobal;   // size cap.nelectab(), 0-based; second global coordinate
  int xtelec1 = 1;              // 1-based topography point at which the first electrode stands

  // Fixed regions (two lists).
  int nregions = 0;             // 0..cap.maxregions
  std::vector<float> regx, regz;    // size 4 x cap.maxregions, 0-based; corners, consecutive per region, file unit
  std::vector<int> regnvert;        // size cap.maxregions; 4 rectangle, 3 triangle
  std::vector<float> regres;        // size cap.maxregions; resistivity, 0.01..100000 ohm.m
  std::vector<float> regweight;     // size cap.maxregions; weight, 1..100000
  float fregfactor = 1.0f;          // factor of the "F" region list
  int nfregions = 0;                // 0..10
  float fregx[40] = {}, fregz[40] = {};  // corners of the "F" regions, 4 per region, file unit
  int fregnvert[10] = {};           // 4 rectangle, 3 triangle
  float fregvalue[10] = {};         // one value per region, 0.2..100000

  // Water layer.
  int wkflag = 0;               // 0 none, 1 surface geometric factor, 2 exact factor, 3 floating electrodes
  float rwater = 0;             // water resistivity, ohm.m (floating electrodes: mean of wdres)
  float wposa = 0, wposb = 0;   // the two further lengths of the water-layer line, unit spacings
  float welev = 0;              // elevation of the water surface, unit spacings
  float ipwater = 0;            // chargeability of the water
  int wabove = 0;               // 1 when a topography point lies above the water surface
  int waterbottom = 0;          // 1 when the water bottom is given per electrode: under water over
                                // topography each mesh column then gets water rows of its own depth
  std::vector<float> wdres;     // size cap.nelectab(), 0-based by point; water resistivity, ohm.m

  // Sharp boundaries.
  int nbounds = 1;              // number of boundaries + 1 (1 = none)
  std::vector<int> bndtype;     // size cap.maxregions + 1, 0-based by boundary; type (0)
  std::vector<int> bndnpts;     // size cap.maxregions + 1, 0-based by boundary; points, 2..1000
  std::vector<float> bndx;      // size cap.maxregions, all boundaries in order; (x - xfirst) / unitspac
  std::vector<float> bndz;      // size cap.maxregions; z / unitspac
  std::vector<float> bndweight; // size cap.maxregions + 1, 0-based by boundary; 0.2..20

  // Cross-borehole layout; x relative to xfirst and z, both in unit spacings.
  int nbore = 0;                // number of boreholes, 2..cap.maxbore
  int nsurfelec = 0;            // surface electrodes (standard arrays: iss)
  std::vector<float> xsurf, zsurf;  // size cap.maxbelec + 2, 0-based; surface electrodes
  int nbelec1 = 0, nbelec2 = 0; // two-borehole layout: electrodes in boreholes 1 and 2
  std::vector<int> nbelec;      // size cap.maxbore, 0-based by borehole; electrodes per borehole
  int nbelectot = 0;            // electrodes of all boreholes
  std::vector<float> xbore, zbore;    // size cap.maxbore x (cap.maxbelec + 1); all boreholes in order
  std::vector<float> xbore2, zbore2;  // size cap.maxbelec + 1; two-borehole layout: borehole 2 as read
  std::vector<int> borepos;     // size cap.maxbore, 0-based by borehole; 1-based surface electrode at its top
  int topomode = 0;             // topography information mode of the "T" block
  int xdisttype = 0;            // type of x-distances of the "T" block (kept in tflag)
};

// Divisor that turns a stored apparent resistivity of datum i back into the
// value of the data file: with remote electrodes and exact geometric factors
// the reader applied a factor ratio (gfactor) to the values; 1 otherwise.
float fileratio(const SurveyData& s, int i);
// Level in unit spacings below which the general-array electrode elevations
// are kept: the water surface of a water layer of type 1 or 2, else 0.
float elevationbase(const SurveyData& s);

// ---- 4. the instance ---------------------------------------------------------

extern SurveyData survey;

// Sizes every array of s from the capacities and zeroes it, and stores the
// capacities in s.cap. Result: 0 (kOk) when done; 1 when a capacity is
// negative or the memory cannot be had, with every array of s then empty.
int allocsurvey(SurveyData& s, const Capacities& cap);
// Releases every array of s (sizes 0).
void freesurvey(SurveyData& s);
// Makes s an empty data set, as allocsurvey leaves it: every field at its
// starting value, every array zeroed at the size it has, the capacities
// kept. Every read starts from it, so nothing of an earlier data set (its
// arrays, topography, water layer, regions, IP or time series) stays.
void clearsurvey(SurveyData& s);
