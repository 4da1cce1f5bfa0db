// The state of one read of the survey data file, shared by the reader's
// stage files (not for other folders): the file buffer and its cursor, the
// reporting helpers, the work arrays and the stage routines in their order.
//
// Sections: 1 the state, 2 reporting, 3 scanning, 4 work arrays, 5 stages.
#pragma once

#include <cstdarg>
#include <string>
#include <vector>

#include "data/reader.h"
#include "data/survey.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "platform/memory.h"
#include "platform/types.h"
#include "state/inversionsettings.h"

struct ReadingRange;  // data/fieldlimits.h

// ---- 1. the state --------------------------------------------------------------------

constexpr plat::Colour kReaderRed = 255;      // text colour of errors and warnings
constexpr plat::Colour kReaderGreen = 65280;  // "Reading of borehole data file completed."

// Where a standard-array datum stands, as its repeats are found: the grid
// number of its first electrode, its spacing in unit spacings and its n
// factor; with its number in the file (1-based).
struct GridPlace {
  int first = 0;
  int spacing = 0;
  float n = 0;
  int number = 0;
};
// The thinnest water column (unit spacings) that the reader takes. Its mesh
// lays a column h of at most one unit spacing as rows h - 0.75 h^2 and
// three of 0.25 h^2 (waternodes), so the couplings across the rows at the
// water bottom grow as 1/h^2 against those of the ground below, and the
// more so the more resistive the ground is than the water (contrast c).
// In double precision the factorisations hold them to about c / h^2 = 1e13:
// exact two-layer data of electrodes on the bottom (both geometric
// factors, both methods) and of floating electrodes invert to their ground
// from 1 down to 3e-5 unit spacings for every contrast from 0.1 to 4000;
// the first failures ("Error in calculating potential values!", "GS
// Calculation error ...") came at 1e-5 (c = 1000, 4000) and 1e-7 (c = 1),
// and at 1e-4 from c = 1e5 on. The limit keeps a margin of 3 in depth
// (10 in c / h^2) over the thinnest failure of that range; a thinner
// layer is no more than a wet film to the modelling. The ground the
// inversion finds decides the contrast as it goes: a later failure ends the
// run with its message.
constexpr float kThinnestWater = 1e-4f;

struct ReadState {
  ReadState(ReadContext& c, ReaderUi& u) : ctx(c), s(*c.s), set(*c.set), ui(u), batch(c.batch != 0) {}

  ReadContext& ctx;
  SurveyData& s;
  InversionSettings& set;
  ReaderUi& ui;
  bool batch;

  // The file in memory: end is the number of bytes the scanners may look at.
  const unsigned char* buf = nullptr;
  int end = 0;
  int cur = 0;
  char line[180] = {};          // the last line read (at most 179 characters)

  plat::Colour colour = 0;      // text colour of the progress lines
  int result = 0;               // what kalv5w returns
  int meastype = 0;             // 0 apparent resistivity, 1 resistances (code 13, general array)
  int ipflag = 0;               // IP flag of the file: 0 none, 1 IP, 2 spectral IP
  int ncols = 1;                // series of the data lines (ntime)
  int badnumbers = 0;           // numbers read so far that no float holds (NaN, infinite, beyond its range)

  // Work arrays, allocated once per read (stage 3), 0-based per datum with
  // room for mdata + 2 entries unless stated.
  plat::WorkBuffer<float> x;    // standard arrays: x of the first electrode, file unit
  plat::WorkBuffer<float> a;    // standard arrays: electrode spacing, file unit
  plat::WorkBuffer<float> g;    // general array and cross-borehole: geometric-factor term G
  plat::WorkBuffer<int> keep;   // 1 kept, 0 removed (repeats, small signals, trimming)
  plat::WorkBuffer<int> datumno; // the datum's number in the file (1-based), kept through compactdata
  plat::WorkBuffer<int> perm;   // permutations of the sorts
  plat::WorkBuffer<int> itmp;   // int scratch of the sorts
  plat::WorkBuffer<float> ftmp; // float scratch, size 8 x (mdata + 2)
  plat::WorkBuffer<float> vtmp; // scratch of the value columns, maxtimes x (mdata + 2)
  plat::WorkBuffer<float> iptmp;
  plat::WorkBuffer<float> sretmp;  // scratch of the spectral components, nfreq x (mdata + 2)
  plat::WorkBuffer<float> simtmp;
  plat::WorkBuffer<float> tabx; // general array: electrode table x, size 8 x (mdata + 2)
  plat::WorkBuffer<float> tabz; // its z

  // Topography work table, file units; standard arrays use s.xtopo and
  // s.ztopo directly, the general array fills them from its electrode table.
  float maxtopostep = 0;        // largest x step between topography points / unitspac
  int topotype = 0;             // general array: topography type of the electrode table
  float minloc = 0;             // smallest electrode location (boundaries are relative to it)
  int locmessage = 0;           // 1 once the electrode location box was given in this read
  bool mixed = false;           // general array: datum points with different numbers of electrodes
  float gmean = 1;              // cross-borehole: geometric mean of the kept values
  std::vector<GridPlace> places;  // one-series standard sets with IP values: the place of every datum
                                   // before the level sort, ordered by place (ipzeroreadings)
};

// ---- 2. reporting ------------------------------------------------------------------------

// A progress line at x (8 by default) and the running y, which then grows.
void drawline(ReadState& r, const std::string& text, int x = 8);
// A progress line at the running y without advancing it (datum lines).
void drawhere(ReadState& r, const std::string& text);
void setcolour(ReadState& r, plat::Colour c);
// A box on the owner window.
int readerbox(ReadState& r, const std::string& text, const char* caption, unsigned flags);
// An error of the reader: a beep when beepfirst; interactive, the box with
// the warning icon; batch, the lines in red and the 5-second pause.
void readererror(ReadState& r, const std::string& boxtext, const char* caption,
                 const std::vector<std::string>& batchlines, bool beepfirst = true);
// When a number read since mark (an earlier r.badnumbers) was not a float:
// the error "There is a problem in reading <what>!" (interactive, the box
// "Data Error"; batch, the line in red and the pause) and true.
bool unreadable(ReadState& r, int mark, const std::string& what);
// A reading v outside what the modelling takes (range, fieldlimits.h):
// the error that names what ("Datum point 5", "Data point 5 of time series
// 2"), the value and the range (interactive, the box "Data Error"; batch,
// the line in red and the pause), and true.
bool readingoutside(ReadState& r, const std::string& what, float v, const ReadingRange& range);
// A reading v above 0 of a set fitted as logarithms outside what the
// inversion's check of calculated values lets pass (fittedreadingok): the
// error that names what, the value and the range, as readingoutside does,
// and true.
bool readingoutsidefitted(ReadState& r, const std::string& what, float v);
// The refusal of a field whose number cannot be used, quoted as written:
// "The <field> <written> is not a valid number." (interactive, the box
// "File Format Error" after a beep; batch, the line in red and the pause).
void invalidnumber(ReadState& r, const char* field, const std::string& written);
// Reads the next whole-number field into value; a field that is not whole
// (nextwhole) is refused with invalidnumber under its name and gives false.
bool wholefield(ReadState& r, const char* field, int& value);
// Red lines and the pause in batch mode (the colour stays red).
void redlines(ReadState& r, const std::vector<std::string>& lines);
// The reader's minimum of datum points (kMinDatumPoints): true when mdata
// reaches it, else the error "Minimum number of datum points is 20!" and
// false (the caller refuses the set).
bool enoughdata(ReadState& r);
// Every series of the set holds a reading to fit: true when each series
// has a value other than 0, else the error that names the first series
// whose values are all 0 (in a later series of a time-lapse set, missing
// readings) and false (the caller refuses the set).
bool seriesreadings(ReadState& r);

// ---- 3. scanning -------------------------------------------------------------------------

// Reads the next line into r.line; returns its length.
int nextline(ReadState& r);
// The next line without consuming it; with clear4 the first four bytes of
// the line buffer are cleared first, so a short line never matches on stale
// characters.
int peekline(ReadState& r, bool clear4);
// True when one of the first count characters of r.line is one of chars.
bool linehas(const ReadState& r, int from, int count, const char* chars);
// Next real number, as a float. A field that no float holds (written as
// NaN or an infinity, or beyond the float range) reads as NaN or an
// infinity of its sign and is counted in r.badnumbers.
float nextfloat(ReadState& r);
// Counts in r.badnumbers an apparent resistivity (or resistance) that no
// written file can carry: one that is not finite, and one so near zero that
// a float holds it only as a subnormal (below FLT_MIN), whose logarithm and
// ratios the inversion cannot form (the misfit and the writers' values
// leave the float range). Zero stays a value of its own (the zero rule).
void countresistivity(ReadState& r, float v);
// True when the chargeability m of a datum of apparent resistivity ares is
// written as a finite IP value in the set's form (chgtoip): not so for a
// metal factor of a zero resistivity, nor for a spectral-IP value beyond the
// float range in mV/V.
bool ipwritable(const ReadState& r, float m, float ares);
// Next whole-number field (readwhole), the only way the reader takes an
// integer: a field written with an exponent, as an infinity or NaN, beyond
// the int range or with letters run on into its digits is not whole, and
// its caller refuses it with the message of its field.
WholeField nextwhole(ReadState& r);
// True while the cursor is before the end of the buffer.
inline bool beforeend(const ReadState& r) { return r.cur < r.end; }
// The coordinate pairs of datum d with ne electrodes, in file order: C1,
// C2 (4 electrodes), P1, P2 (3 or 4); the pairs it lacks become 0.
void readelectrodes(ReadState& r, size_t d, int ne);
// The corners of a region after its R or T line into x[0..3], z[0..3]: a
// rectangle's two opposite corners (its top at depth 0 or below, its bottom
// half a unit spacing under a top at or below it) or a triangle's three
// (depths below 0 become 0, the fourth corner 0). Returns the corner count.
int readcorners(ReadState& r, float* x, float* z, bool rectangle);

// ---- 4. work arrays ----------------------------------------------------------------------

// Stage 3: the work arrays of the read (false after the memory message).
bool allocwork(ReadState& r);
// Keeps the datum points whose r.keep entry is 1, in their order, moving
// every per-datum array of the set with them (series repacked to the new
// count) and updating mdata and the valid-value flags.
void compactdata(ReadState& r);
// Recounts the data levels for the datum points r.keep keeps (before
// compactdata): levcount gets the kept points of each level, levels
// without one vanish, nlevels is their number.
void recountlevels(ReadState& r);
// Recomputes valflag, nvalid and allvalid from the values.
void recountvalid(SurveyData& s);
// Merges the readings of datum drop into those of datum keep (0-based, both
// below mdata), as the repeats of a datum point are merged: the first series
// by the geometric mean of two positive values, else the arithmetic mean;
// every later series the same when geometriclater (the general array), else
// by the arithmetic mean; IP values and spectral components by the
// arithmetic mean. In a time-lapse set a 0 is a missing reading: the other
// repeat's reading and IP value stand for both (two missing stay missing).
void mergerepeat(SurveyData& s, size_t keep, size_t drop, bool geometriclater);
// Applies the 1-based permutation perm (n entries) to every per-datum array
// of a general-array set (coordinates, nelec, values and IP of all series,
// spectral components, G, gfactor, psdepth, xmid, firstelec, spacunits, nfac).
void permutegeneral(ReadState& r, const int* perm, int n);

// ---- 5. stages, in the order of a read ----------------------------------------------------

bool readheader(ReadState& r);        // title .. x-location type
bool readipblock(ReadState& r);       // IP flag and its block
bool readboreholes(ReadState& r);     // cross-borehole layout and data (ends the read)
bool readoptblocks(ReadState& r);     // time series, "F" regions, cylinder
bool readdatalines(ReadState& r);     // the mdata data lines
bool electrodetable(ReadState& r);    // general array: electrode table (false: set rejected)
void generallevelsort(ReadState& r);  // general array: level sort
void electrodeindices(ReadState& r);  // general array: electrode indices, spread, table order, topography type
void electrodetopography(ReadState& r);  // general array: topography of the electrodes
bool readsections(ReadState& r);      // smallest location, topography, regions, water, boundaries (false: set refused)
bool spacingchecks(ReadState& r);     // standard arrays: spacing and position per datum
// Standard arrays, in file order: no two electrodes of a datum at one
// place (round a cylinder of declared electrodes after the wrap), an
// equatorial dipole of at least a thousandth of each reading's spacing;
// else its message and false (electrodeplaces.cpp).
bool datumplaces(ReadState& r);
bool remotecheck(ReadState& r);       // remote electrodes of pole-pole and pole-dipole sets
// A one-series standard-array set with IP values (IP flag 1) keeps a
// reading of 0 for the repeat merge, which may give the datum a reading;
// an IP value needs one (ipzeros.cpp). Before the level sort
// (ipzeroreadings): a datum whose reading is 0 and that is not measured
// again is refused, named by its number in the file. After the merge
// (ipzeromerged, unless the repeats were kept): a datum whose merged reading
// is 0 is refused, named by the first of its repeats in the file. Each
// gives false after the error.
bool ipzeroreadings(ReadState& r);
bool ipzeromerged(ReadState& r);
// The water under the electrodes, once they are counted (waterdepths.cpp):
// a water layer at least kThinnestWater unit spacings deep over a flat line
// or over the deepest electrode; floating electrodes with water under one
// of them at least that deep and none on land (its water bottom above the
// surface, named with the electrode's x and elevation); else its message
// and false.
bool waterdepths(ReadState& r);
bool standardlevelsort(ReadState& r); // standard arrays: level sort and electrode count
void levellines(ReadState& r);        // "Total number of data levels/electrodes"
void repeatedpoints(ReadState& r);    // standard arrays: repeats and their merging
void firstelectrode(ReadState& r);    // first and last electrode, "Shift x-locations?"
void finishread(ReadState& r);        // sorted work file, saving, trimming, final copy
void commonexit(ReadState& r);        // the end of every read
// The fixed-region list (count, then R or T lines); silentbad: a line that
// is neither ends the list quietly, keeping the regions before it.
void readfixedregions(ReadState& r, bool silentbad);
// The places of the electrodes (electrodeplaces.cpp). Each refuses the set
// with its message, naming the datum by its number in the file, and gives
// false. Standard pole-pole and pole-dipole data: no remote electrode that
// a datum uses (C2; P2 for pole-pole) at the place of another of its
// electrodes, in the x-y plane of chkfarelec (remoteplaces); a positive
// factor with the remote electrodes where the file puts them, with the
// exact factor a finite ratio of every datum (remotefactors, after
// chkfarelec), with the approximate factor ratios of 1. General array, per
// datum as its line is read: no two electrodes at one x, no remote
// electrode it uses at the place of another of its electrodes
// (generalplaces); after the electrode table (which refuses two electrodes
// that the rounding of positions puts at one place), finite positions, no
// two electrodes at one place, finite and non-zero factors, a positive one
// with the remote electrodes (generalfactors). Cross-borehole data: finite positions, every electrode
// of a datum at an electrode of the layout, as the inversion looks it up
// (boreholeplaces), once the readings followed the surface electrodes moved
// onto a borehole.
bool remoteplaces(ReadState& r);
bool remotefactors(ReadState& r);
bool generalplaces(ReadState& r, size_t d);
bool generalfactors(ReadState& r);
bool boreholeplaces(ReadState& r);
// Takes the answer of RepeatDataDiaBox: remove the repeats (repstate -1), or
// keep them (repstate 1) with the reminder that the set will not be inverted.
void takerepeatchoice(ReadState& r);
// Drops the datum points of a standard set beyond the capacities (automatic trim).
void autotrim(ReadState& r);
// Electrode positions (C1, C2, P1, P2) of a standard-array datum, 1-based;
// 0 for an electrode the array lacks; last gets the datum's last position.
void standardelectrodes(int earray, int f, int k, float n, int pos[4], int64_t& last);
