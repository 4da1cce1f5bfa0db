// The cross-borehole results file: its data part with the header and the
// block corners, and its iteration blocks (print4).
#pragma once

#include "borehole/boreholemodel.h"
#include "data/survey.h"

// One call of print4. Positions are held in unit spacings (x from xfirst)
// and written in the file's length unit.
struct Print4Call {
  const char* path = nullptr;         // the results file, created empty by the driver
  const SurveyData* s = nullptr;      // title, unitspac, xfirst, earray, dipolelen, mdata, per datum
                                      // nelec, C1, C2, P1, P2 (x, z), ares and ipdata; the IP unit, the
                                      // two IP parameters and ipscale; topomode and tflag
  BoreholeElectrodes e;               // surface and borehole electrodes as the driver holds them
  const BoreholeModel* m = nullptr;   // nlayers, nblay, nblocks and the block corners
  int iteration = 0;                  // 0 or less: data part, header and corners; else the block number
  int invvariable = 0;                // > 0: resistance values or plain apparent resistivities inverted
  int dataconstr = 0;                 // 1: the IP misfit is the mean |difference|, else the RMS
  int iptype = 0;                     // 0 no IP; 1 chargeability, 2 metal factor, 3 PFE, 4 phase angle
  float rms = 0;                      // data misfit as a fraction (header: of the starting model)
  const float* calc = nullptr;        // size mdata: calculated values (blocks; with IP also the header)
  const float* calcip = nullptr;      // with IP: size mdata, calculated chargeabilities
  const float* model = nullptr;       // blocks: size nblocks, resistivities
  const float* modelip = nullptr;     // blocks with IP: size nblocks, chargeabilities
  float* ipmisfit = nullptr;          // out with IP (may be nullptr): the IP misfit, in the IP type
};

// Writes the data part (iteration <= 0) as a new file, which replaces an
// older file of the name only with the first whole block, or appends one
// iteration block to c.path. An iteration block goes in whole or not at all.
// Result: 0 when written; 1 when the file cannot be opened or a write failed.
int print4(const Print4Call& c);
