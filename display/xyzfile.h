// The XYZ model file: its writers for surface models (with an X-Y mode for blocks of up to eight corners) and for cross-borehole models, and their helpers.
//
// Positions of blocks and data are in unit electrode spacings from the first
// electrode unless a field says metres; the writers turn them into metres.
// Arrays are 0-based.
#pragma once

#include <string>

#include "platform/types.h"

// What xyzp writes. Pointers the chosen sections do not use may be null.
struct XyzModel {
  const char* title = "";
  float unitspac = 1, xfirst = 0;  // J and x0, metres
  int nblocks = 0;
  const float* xblock = nullptr;   // block centres
  const float* zblock = nullptr;
  const float* modelres = nullptr;
  const float* modelip = nullptr;  // read when iptype > 0
  int iptype = 0;                  // 0 none, 2 metal factor, 3 percent frequency effect, else chargeability
  const char* ipunit = "";
  const float* xbc = nullptr;      // per block left, right x (2 per block)
  const float* zbc = nullptr;      // per block top, bottom depth
  // Blocks with topography, valid when topodisp is 1 (metres, elevations).
  int topodisp = 0;
  const float* xblocktopo = nullptr;
  const float* zblocktopo = nullptr;
  int ntopoblocks = 0;             // (nelec - 1) x nlayers
  const float* xcorntopo = nullptr;  // four corners per block
  const float* zcorntopo = nullptr;
  const float* resblk = nullptr;   // ntopoblocks resistivities, then ntopoblocks IP values
  // Topography table, metres.
  int tflag = 0;                   // 2: x is the distance along the ground surface
  int ntopo = 0;
  const float* xtopo = nullptr;
  const float* ztopo = nullptr;
  // Data.
  int mdata = 0;
  int earray = 0;
  const int* ielec1 = nullptr;     // 1-based first electrode
  const int* ispac = nullptr;      // spacing, unit spacings
  const float* nfactor = nullptr;
  const float* obsres = nullptr;
  const float* calcres = nullptr;
  const float* misfit = nullptr;
  const float* obsip = nullptr;
  const float* calcip = nullptr;
  float rms = 0, rmsip = 0;
  int senspresent = 0;
  const float* sensunc = nullptr;  // nblocks sensitivities, then nblocks uncertainties
  // Global coordinates: longitude and latitude at nglobal ascending positions
  // (metres, the frame of xblocktopo).
  int globalflag = 0;
  int nglobal = 0;
  const float* xglobal = nullptr;
  const float* longitude = nullptr;
  const float* latitude = nullptr;
  int dtiready = 0;
  const float* dti = nullptr;
  // Spectral-IP models: time constant and exponent of each block.
  int ncole = 0;
  const float* tau = nullptr;
  const float* cexp = nullptr;
  // X-Y mode: blocks of ncorners[i] corners, eight slots each, scaled by d.
  int xymode = 0;
  float scale = 1;
  const int* ncorners = nullptr;
  const float* cornx = nullptr;
  const float* corny = nullptr;
};

// What xyzpbor writes.
struct XyzBoreholeModel {
  const char* title = "";
  float unitspac = 1, xfirst = 0;
  int nblocks = 0;
  const float* xblock = nullptr;   // centres (the mean of the corners)
  const float* zblock = nullptr;
  const float* xcorn4 = nullptr;   // four corners per block, stored order
  const float* zcorn4 = nullptr;   // depths
  const float* modelres = nullptr;
  const float* modelip = nullptr;
  int iptype = 0;                  // as XyzModel, and 4 phase angle
  const char* ipunit = "";
  float rms = 0, rmsip = 0;
  int senspresent = 0;
  const float* sensunc = nullptr;
  int tflag = 0;                   // non-zero: the corner table holds elevations J (topoc2 - depth)
  float topoc2 = 0;
};

// Interpolates ys and zs, given at the n >= 2 ascending positions xs,
// linearly at x; beyond the ends the end segments are extended. Returns the
// ys value; the zs value goes to zout.
float proflinear(float x, int n, const float* xs, const float* ys, const float* zs, float& zout);

// x of the mid-point of a datum of the internal array type: first electrode
// at xe (metres), spacing a (metres), n factor.
float datummidpoint(int earray, float xe, float a, float n);

// The file texts, with the depth sign s (+1 or -1; the X-Y mode ignores it).
std::string xyztext(const XyzModel& m, float s);
std::string xyzbortext(const XyzBoreholeModel& m, float s);

// The writers: the save dialog (opening in workdir with the results-file
// name given the extension ".xyz"), the retry question after a name that
// cannot be created, the "Negative depths" question (not in X-Y mode nor for
// a borehole model with topography), the file and the closing message.
// Return 0 (also after Cancel or No).
int xyzp(const XyzModel& m, const std::string& workdir, const std::string& resultsname, plat::Window owner);
int xyzpbor(const XyzBoreholeModel& m, const std::string& workdir, const std::string& resultsname,
            plat::Window owner);
