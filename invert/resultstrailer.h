// The trailer of the inversion results file: what a surface driver appends
// after its last block when a run ends (normally or by the user's stop).
//
// The trailer tells the display windows how the model was built (topography
// and its modelling, fixed regions, water layer, block sensitivities) and the
// user how the run was made (a summary of the settings, the error statistics
// of the final model with the misfit of every datum, the time of every
// iteration and the program's title). It is formatted in memory and appended
// in one opening, with CR LF line ends. A failed write keeps whatever reached
// the file: the sections the readers need come first, so a part of a trailer
// still serves them.
//
// The two surface drivers write the same sections with small differences of
// wording, format and content (TrailerVariant). A sensitivity-only run of
// kalvrn7 writes no trailer. The spectral-IP and cylinder driver (deconsip)
// and the cross-borehole driver (deconbor4) build their own trailers from the
// shared sections (sip/siptrailer.h, borehole/boretrailer.h).
#pragma once

#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "state/inversionsettings.h"

enum class TrailerVariant { kalvrn7, kalvrn8, deconsip, deconbor4 };

// Tables of the topographic modelling of the run, as the driver used them.
// Lengths are in the file's unit unless said otherwise; only the tables of
// the run's tcal are read.
struct TrailerModelling {
  const float* elecx = nullptr;     // size iss, LAST electrode first: x of each electrode (every tcal above 0,
                                    // and water type 3)
  const float* elecz = nullptr;     // size iss, last electrode first: elevation of each electrode
  float trendx0 = 0;                // trend removal (tcal 1, 2, 4, 5): origin of the rotation
  float trendz0 = 0;
  float trendangle = 0;             //   and its angle
  // tcal 1, the Schwarz-Christoffel map.
  const float* xtopow = nullptr;    // size ntopo: x of each model topography point after the trend removal,
                                    // written in the order held
  const float* ztopow = nullptr;    // size ntopo: its elevation
  const float* sctable1 = nullptr;  // size ntopo: its transformed coordinate
  const float* sctable2 = nullptr;  // size ntopo: the angle of the topography at it
  float scparam1 = 0;               // the complex transformation parameters
  float scparam2 = 0;
  float scscale = 0;                // the scaling factor
  const float* scelec = nullptr;    // size iss, last electrode first: transformed coordinate of each electrode
  // tcal 4 and 5, the distorted mesh.
  const float* shift = nullptr;     // size iss x (nlayers + 1), unit spacings: row i (0-based, FIRST electrode
                                    // first) holds that electrode's vertical shift at layer boundaries 0 .. nlayers
  float meshdamp = 0;               // damping parameter of the distorted mesh, unit spacings
  // Water type 3 (floating electrodes).
  const float* waterelec = nullptr; // size iss, first electrode first: water value at each electrode
};

// One call of printtrailer.
struct TrailerCall {
  const char* path = nullptr;               // the results file
  int startsfile = 0;                       // 1: the run wrote no data part: the trailer starts a new file,
                                            // which never takes the place of the name (deconsip)
  TrailerVariant variant = TrailerVariant::kalvrn7;
  int sensonly = 0;                         // kalvrn7: 1 for a sensitivity-only run (nothing is written)
  const SurveyData* s = nullptr;            // the data set: unitspac, iss, earray, earray2, mdata, observed
                                            // values (ares, series 1; ipdata), IP type parameters, topography
                                            // (ntopo, tflag, xtopo, ztopo, gcoord, xglobal, yglobal, xtelec1),
                                            // fixed regions (nregions, regnvert, regx, regz at a stride of 4
                                            // corners per region, regres, regweight), water layer (rwater,
                                            // wposa, wposb, welev, ipwater, wdres per point for type 3)
  const ModelGeometry* g = nullptr;         // nlayers, zd, nblocks
  const InversionSettings* set = nullptr;   // the settings as they stand at the end of the run
  TrailerModelling topo;                    // the run's topographic modelling

  // What the driver held for itself (its copies, as the run left them).
  int tcal = 0;             // topographic modelling type of the run (3: water over topography)
  int wkflag = 0;           // water-layer type of the run, 0 none
  int iptype = 0;           // kalvrn8, deconbor4: IP values of the data set, 0 none (else the type of chgtoip)
  int ntime = 1;            // kalvrn7: time series of the run
  int usefem = 0;           // forward modelling used: 0 finite differences, 1 finite elements
  int filtertype = 0;       // flatness filter type in force at the end of the run
  int jacmode = 0;          // kalvrn7: Jacobian mode of the run's first iteration (0 quasi-Newton,
                            // 1 recalculated, 2 for the first jaciter iterations); a water layer or
                            // invvariable other than 0 forces 1 whatever this says. deconsip and
                            // deconbor4: the driver's copy of jactype as the run left it, reported as it stands
  float dampfloor = 0;      // lowest damping factor allowed in the run as the iterations left it
  float convlimit = 0;      // convergence limit in force at the end of the run, percent

  // Results of the run.
  int iter = 0;                      // iterations completed; 0 leaves out the statistics and the time table
  const double* itertime = nullptr;  // size iter + 1, 1-based: seconds taken by iteration k
  const float* iterrms = nullptr;    // size iter + 1, 1-based: misfit of iteration k, fraction
  const float* iterrmsip = nullptr;  // kalvrn8, deconbor4 with IP: size iter + 1, 1-based: IP misfit of
                                     // iteration k (kalvrn8 writes it x 1000, deconbor4 as it stands)
  const float* residual = nullptr;   // size mdata: residual vector of the final model (calrms)
  const float* present = nullptr;    // kalvrn7: size mdata, 0 at a missing reading of a time-lapse set
                                     // (left out of the error statistics), 1 elsewhere; nullptr: none
  const float* calc = nullptr;       // size mdata: calculated apparent resistivities of the final model, ohm.m
  const float* calcip = nullptr;     // kalvrn8, deconbor4 with IP: size mdata, calculated chargeabilities, V/V
  int senscomputed = 0;              // 1 when the block sensitivities were computed in this run
  const float* blocksens = nullptr;  // size 2 x nblocks: sensitivity of each block, then its uncertainty
  float avgsens = 0;                 // their average sensitivity

  // The closing line.
  const char* programtitle = "";     // the main window's title
  const char* winversion = "";       // the system-version text of the main frame
};

// Appends the trailer to the results file (nothing for a sensitivity-only run).
// Result: 0 when it was written whole (or nothing was due); 1 when the file
// could not be opened or a write failed, with the bytes already written left
// in place. The driver then ends the run on its error road.
int printtrailer(const TrailerCall& c);
