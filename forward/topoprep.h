// Topography preparation: the model topography arrays, the conversion of the
// topography list and the surface electrodes into horizontal positions, the
// floating-electrode profile, and the removal of the overall trend.
//
// Sections: 1 the model topography arrays, 2 conversion of the list,
// 3 trend removal. Coordinates are in the file's length unit, elevations
// positive upwards. The horizontal-position rule itself is in
// forward/topoprofile.h.
#pragma once

#include <vector>

// ---- 1. the model topography arrays --------------------------------------------------
// The topography of the model and the positions and elevations of the
// electrodes, as setopomix leaves them. Every array holds cap entries
// (allocate); n is the number of points setopomix returns, iss the number of
// electrodes. The main frame restores x and z from xcopy and zcopy (n points)
// and elecx and elecz from their copies before every trend removal.
struct ModelTopo {
  std::vector<float> sdist;      // n, first point first: distance along the ground from the first point
  std::vector<float> x, z;       // n, LAST point first: horizontal position and elevation of each point
  std::vector<float> xcopy, zcopy;          // n, last point first: kept copies of x and z
  std::vector<float> elecxwork;  // iss, first electrode first: horizontal position of each electrode
  std::vector<float> elecx, elecz;          // iss, LAST electrode first: position and elevation of each electrode
  std::vector<float> elecxcopy, eleczcopy;  // iss, last electrode first: kept copies of elecx and elecz
  std::vector<float> welecres;   // iss, first electrode first: water resistivity at each floating electrode, ohm.m

  // Sizes every array to cap entries (zeroed).
  void allocate(int cap);
  // Entries every array holds.
  int capacity() const { return static_cast<int>(x.size()); }
  // Puts x and z (n points) and elecx and elecz (iss electrodes), filled
  // first first, into last-first order and copies them into the kept copies.
  void keepreversed(int n, int iss);
};

// ---- 2. conversion of the list --------------------------------------------------------
// Horizontal positions and reduced elevations of n surface points (x, z) into
// hx and rz: mode 0 copies them, mode 1 takes x as horizontal positions and
// mode 2 as distances along the ground (forward/topoprofile.h); for modes 1
// and 2 the mean elevation is subtracted from every rz. zeroout is set to 0.
// Each of the m listed positions (borehole electrodes at the surface) is
// copied to conv, and replaced by the horizontal position of the surface
// point whose x lies within 0.001 of it (the last such point). hx and rz may
// not be x and z. Returns the mean elevation (0 for mode 0).
float settopodist(int mode, int n, const float* x, const float* z, float* hx, float* rz, int& zeroout, int m,
                  const float* listed, float* conv);

// Rebuilds the water-depth profile of floating electrodes as one point per
// electrode. Electrode i (0-based, k of them) stands at a + unitspac x
// offset[i] (offsets in unit spacings from the first electrode); its
// elevation elev[i] and water resistivity wres[i] are interpolated linearly in
// x between the n profile points (x increasing) and are those of the first or
// last point at or beyond the ends. Then the profile arrays wdres, x and z
// hold the k electrodes (they need max(n, k) entries) and xtelec1 is 1.
// Returns k, the new number of points. Trace: "set_float_topo yelec
// i,j,fvalue,yelec[i],wxs[j]" and one such line per electrode.
int set_float_topo(int k, int n, int& xtelec1, float a, float unitspac, float* wres, const float* offset,
                   float* elev, float* wdres, float* x, float* z);

// Fills the model topography arrays mt from the topography list of a survey
// line (ntopo points xtopo, ztopo with x increasing; tflag 1 horizontal
// positions, 2 distances along the ground; electrode 1 on point xtelec1,
// 1-based, the others on the points that follow). Floating electrodes
// (wkflag 3): set_float_topo first rebuilds xtopo, ztopo and wdres (topocap
// entries each) as one point per electrode, the electrodes standing at
// xfirst + unitspac x elecoffset[i] (nullptr: 0, 1, ..., iss - 1), welecres
// takes their water resistivities, ntopo becomes iss and xtelec1 1; the
// rebuilt list stays in increasing x. Every other array of mt is then filled
// in the same way for all water types, in the orders ModelTopo states, and the
// copies hold what x, z, elecx and elecz hold.
// Returns the number of points mt.x and mt.xcopy hold (the new ntopo);
// -1 when the list cannot serve the line (fewer than 2 points, iss below 1,
// electrodes beyond the last point, more points or electrodes than the
// arrays hold), with nothing changed. Trace: "setopomix xtopo ztopo tflag %d".
int setopomix(int wkflag, float xfirst, float unitspac, int iss, int tflag, int& xtelec1, int& ntopo, float* xtopo,
              float* ztopo, float* wdres, int topocap, const float* elecoffset, ModelTopo& mt);

// ---- 3. trend removal -------------------------------------------------------------------
// Types of trend (toptrend): the mean elevation, the least-squares straight
// line, the straight line through the first and last points (any other value).
enum TrendType : int { kTrendMean = 0, kTrendLine = 1, kTrendEnds = 2 };

// Fits the trend of the given type to the n points (x, z), n >= 2: stores the
// slope and returns the intercept (the line's elevation at x = 0). Sums in
// double precision.
float fittrend(const float* x, const float* z, int n, float& slope, int type);

// Removes the trend from n points (x, z) in place by a shift and a rotation.
// Mode 0 places the origin (X, Z) (type 2: the point of smallest x; else that
// point's foot on the trend line z = b + s x) and the angle theta = atan(s),
// stores them and applies them; mode 1 applies the stored X, Z and theta. With
// s = 0 there is no rotation and mode 0 sets theta 0. Returns theta (radians).
float remtrend(int mode, float& X, float& Z, float& theta, float b, float* x, float* z, int n, float s, int type);
