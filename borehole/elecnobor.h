// The electrode lookups of cross-borehole data (elecnobor4 for any number of
// boreholes, elecnobor for the two-borehole driver) and the check that ties
// every datum's electrodes to them (checkelecbor, and the any-borehole
// driver's checkelecbor4).
#pragma once

#include <cstddef>
#include <functional>

#include "borehole/boreholemodel.h"
#include "platform/types.h"

// The 1-based running number (surface electrodes, then every borehole's
// electrodes in order) of the last electrode at (x, z), 0 when none: a
// surface electrode within 0.01 in x and z (of the tables sx, sz), a
// borehole electrode within 0.1 in x and 0.01 in depth.
int elecnobor4(float x, float z, int isstop, int nbore, const int* nborelec, const float* sx, const float* sz,
               const float* borex, const float* borez);

// The same over three lists (surface, first and second borehole; a count of
// 0 or less skips a list): the first borehole within 0.1 in x, the second
// within 0.01, every list within 0.01 in depth.
int elecnobor(float x, float z, int ns, int n1, int n2, const float* sx, const float* sz, const float* b1x,
              const float* b1z, const float* b2x, const float* b2z);

// The electrode positions of the data (size mdata each, unit spacings).
struct DatumPositions {
  int mdata = 0;
  const int* nelec = nullptr;  // 2, 3 or 4 electrodes
  const float *xc1 = nullptr, *zc1 = nullptr, *xc2 = nullptr, *zc2 = nullptr;
  const float *xp1 = nullptr, *zp1 = nullptr, *xp2 = nullptr, *zp2 = nullptr;
};
DatumPositions datumpositions(const SurveyData& s);

// The four messages of a check: C1 (datum number, X, Z, electrode number),
// P1 and C2 (datum number, X, Z), P2 (datum number, X, Z, measured value).
struct ElectrodeCheckTexts {
  const char* c1;
  const char* p1;
  const char* c2;
  const char* p2;
};
extern const ElectrodeCheckTexts kCheckelecborTexts;   // the two-borehole driver's words
extern const ElectrodeCheckTexts kCheckelecbor4Texts;  // the any-borehole driver's words

// Where the positions are shown in metres and where the message goes.
struct ElectrodeCheckReport {
  float unitspac = 1, xfirst = 0;  // metres = xfirst + unitspac x, unitspac z
  const float* ares = nullptr;     // size mdata: the measured values (P2 message)
  char* msg = nullptr;             // the caller's text buffer
  size_t msgsize = 0;
  plat::Window owner = nullptr;
};

using ElectrodeLookup = std::function<int(float x, float z)>;

// Looks up C1, P1, then C2 (4 electrodes) and P2 (3 or 4) of every datum
// with find and stores the numbers in c1, c2, p1, p2 (size mdata). The first
// position without an electrode is reported in a box captioned "Error
// Message" and ends the check with 1; the numbers of earlier data stay
// stored. Returns 0 when every electrode was found.
int checkelectrodes(const DatumPositions& p, const ElectrodeLookup& find, const ElectrodeCheckTexts& texts,
                    const ElectrodeCheckReport& report, int* c1, int* c2, int* p1, int* p2);

// The two-borehole driver's check over the surface list (sx, sz) and the two
// boreholes' lists.
int checkelecbor(const DatumPositions& p, int* c1, int* c2, int* p1, int* p2, int ns, int n1, int n2, const float* sx,
                 const float* sz, const float* b1x, const float* b1z, const float* b2x, const float* b2z,
                 const ElectrodeCheckReport& report);

// The any-borehole driver's check: surface electrodes at e's x with depth 0,
// boreholes as e holds them.
int checkelecbor4(const DatumPositions& p, const BoreholeElectrodes& e, int* c1, int* c2, int* p1, int* p2,
                  const ElectrodeCheckReport& report);
