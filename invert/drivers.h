// The surface inversion drivers: the record that the main frame hands to
// them (InversionRun) and the two drivers, kalvrn7 for resistivity data (also
// time-lapse series) and kalvrn8 for resistivity data with IP values.
//
// Sections: 1 the call record, 2 the drivers, 3 program-wide values the
// drivers read, 4 the section drawing's scale.
//
// A driver runs one whole inversion inside the command that calls it: set-up
// and results-file creation, the starting model, the iterations, and one
// common exit that every road (end, user stop, error) takes. It allocates all
// its work arrays when it starts and frees them before it returns.
#pragma once

#include <functional>
#include <string>

#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "forward/scmap.h"
#include "platform/types.h"
#include "state/inversionsettings.h"

// ---- 1. the call record -----------------------------------------------------------------
// Built by the main frame from the program-wide state just before the call
// and passed by value. Scalars are the call's own copies: the driver adjusts
// its copies for itself and never writes them back into the program-wide
// settings (the few settings a run changes for good are changed by the
// driver in invset directly). Pointers share the caller's storage: the
// driver reads what they point to, and writes only where a line says "out".
struct InversionRun {
  // The data set, the model layout and the options. The driver reads the
  // data set and the layout; it writes back wkflag of the data set at its
  // exit, and the later stages may rewrite ares, gfactor order or zd for a
  // while and restore them before they return.
  SurveyData* data = nullptr;
  ModelGeometry* model = nullptr;
  InversionSettings settings;      // the options at the call (copied from invset)

  // Topography of the model, prepared by the main frame for topographic
  // modelling (tcal 1 to 5).
  const float* elecx = nullptr;    // size iss, LAST electrode first: horizontal position of each
                                   // electrode; file length unit after the topography preparation
                                   // (tcal 2 to 5), else as the reader keeps them (general array:
                                   // unit spacings from xfirst)
  const float* elecz = nullptr;    // size iss, last electrode first: elevation, file length unit
  const ScMap* scmap = nullptr;    // the Schwarz-Christoffel map (tcal 1 and 5; nullptr otherwise):
                                   // elecnorm are the electrode positions along the transformed
                                   // surface, elec and the fit the transformation itself
  float trendx0 = 0, trendz0 = 0;  // origin of the rotation that removed the topography trend, m
  float trendangle = 0;            // its angle, radians

  // Time-lapse constraint regions (a time-lapse data set; none when nregions is 0).
  float tlweight = 1.0f;                 // constraint weight of every model block outside the regions
  int nregions = 0;                      // number of regions
  const float* tlregweight = nullptr;    // size nregions: weight inside each region
  const float* tlregx = nullptr;         // polygon vertices, region after region: x, file length unit
  const float* tlregz = nullptr;         // depth of the vertices, file length unit
  const int* tlregnv = nullptr;          // size nregions: vertices of each region

  // Files. The work files lie in the buffer folder.
  std::string datafile;                  // the data file (its name proposes the results file's)
  std::string jacfile;                   // the JacobianFile, "gradarra.dat"
  std::string hessfile;                  // the HessianFile, "hessarra.dat"
  std::string jacnewfile;                // the second Jacobian work file, "gradnew.dat"
  std::string pdfile;                    // the support file that suits the layout
  int usesupport = 0;                    // 1 when the layer depths follow a support-file series
  float gradfactor = 3.0f;               // factor of the support-file Jacobian
  std::string* resultfile = nullptr;     // in/out: batch and sensitivity runs name the results file
                                         // here; out: the results file of the run, empty when no
                                         // iteration was started (required)

  // The run.
  int batchjobs = 0;                     // jobs of the running batch file, 0 outside batch runs
  int sensonly = 0;                      // 1: a sensitivity-only run (no results-file dialog); the
                                         // display call of the model-block and sensitivity displays
  int drawblocks = 0;                    // borehole drivers: 1 lays the model out, writes the model
                                         // coordinates file ("dumpcorn.xxx") and returns
  int sepmax = 0;                        // general array: largest electrode separation of a datum,
                                         // unit spacings (the driver computes it for other arrays)
  int charwidth = 8;                     // average character width of the main window's font, pixels
  plat::Window hwnd = nullptr;           // the main window: owner of every box and dialog
  plat::Dc hdc = nullptr;                // its device context, for sections and progress lines

  // Results handed back (out; each may be nullptr when the caller keeps no such result).
  float* finalrms = nullptr;             // misfit of the last model (a fraction)
  int* senscomputed = nullptr;           // 1 once the block sensitivities of the model were saved
  float* avgsens = nullptr;              // average of the saved sensitivities
  float* blocksens = nullptr;            // size 2 nblocks: block sensitivities; 1.0 from the set-up on
  float* plotpos = nullptr;              // size 2 mdata: plotting x and pseudodepth of each datum
  int* blockgroup = nullptr;             // size nblocks: group number of each model block
  int* runfailed = nullptr;              // 1 when the run ended by an error it reported (a results file
                                         // not written, calculated values its check refused among
                                         // them), else 0
};

// ---- 2. the drivers ------------------------------------------------------------------------
// Results: 0 when the run ended before its set-up was complete (no results
// file chosen or created, too little disk space, a work array that could not
// be had, no electrodes); 1 once the set-up is complete, whatever happens
// later (a finished inversion, a user stop, an error in an iteration).
enum : int { kSetupIncomplete = 0, kSetupComplete = 1 };

int kalvrn7(InversionRun call);
int kalvrn8(InversionRun call);

// ---- 3. program-wide values the drivers read -----------------------------------------------
// Smallest positive apparent resistivity of the data set in memory, ohm.m
// (0 when none); every read of a data file sets it. The robust data constraint
// keeps the data cut-off at or below 0.05 times this value.
extern float aresposmin;

// ---- 4. the section drawing's scale ----------------------------------------------------------
// The horizontal layout that all sections of a display share, as the section
// drawing computes it (calxspac): arguments in its order, the result the
// horizontal scale in pixels per unit electrode spacing.
//   inspacings   positions are divided by the spacing when above 0 (the topography flag)
//   arraytype    internal array code; general: the second array code
//   xelec        size nelectrodes: the electrode positions; spacing the unit spacing
//   ntimes       time series shown (the drivers pass 0)
//   xspac, xlength           out: drawing width per electrode interval and the plotted length, pixels
//   leftmargin, rightmargin  pixels
//   charwidth, charheight    out: the text metrics the sections are drawn with
//   clientwidth, clientheight out: the window's client size
using SectionScaleFn =
    std::function<float(int inspacings, int arraytype, int general, const float* xelec, float spacing, int ntimes,
                        int nelectrodes, float* xspac, int* xlength, int leftmargin, int rightmargin,
                        int* charwidth, int* charheight, int* clientwidth, int* clientheight, plat::Window hwnd,
                        plat::Dc hdc)>;
// The drivers reach the section drawing's scale (calxspac) through this hook,
// which tests replace. When it is empty a driver lays out no scale (0, and
// zero outputs) and draws no sections with it.
extern SectionScaleFn calxspachook;
