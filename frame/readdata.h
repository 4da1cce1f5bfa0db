// The state of the current data set beside SurveyData, and the steps of the read-data command that adapt the settings to a freshly read data set.
//
// Sections: 1 the data set's state, 2 the settings adapted to the data, 3 the
// topography and the layout of a read, 4 the seams, 5 the command.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/reader.h"
#include "data/survey.h"
#include "forward/modelgeometry.h"
#include "forward/scmap.h"
#include "forward/setmodel.h"
#include "frame/mainframe.h"
#include "state/inversionsettings.h"

// ---- 1. the data set's state ---------------------------------------------------------

// Set by the read-data command; the inversion, display and layout commands
// read it (the data set's dataok and datacount live in MainFrame).
struct DataSetState {
  float rangemin = 0, rangemax = 0;  // last range computed with rminmax: after a read, of the
                                     // apparent resistivities, ohm.m
  float spacemax = 0, spacemin = 0;  // largest and smallest |spacing| of a data level, unit spacings
  int boreflag = 0;                  // 1 for a cross-borehole data set
  std::string pdfile;                // the partial-derivative support file of the layer series
  int usesupport = 0;                // 1 when the layer depths follow a support-file series
  int layoutstatus = 0;              // last model layout: 0 laid out, non-zero no usable layout
  int drawmode = 0;                  // what a layout draws: 0 nothing, 1 the blocks and datum points
  int senscomputed = 0;              // non-zero while block sensitivities of the layout may be re-used
  int tflagread = 0;                 // tflag of the data set as read
  float eqdipole = 0;                // equatorial dipole length / unit spacing
  int waterlayer = 0;                // water-layer option handed to the layout beside wkflag
  int ntopo = 0;                     // model topography points the topography set-up returned
  std::vector<float> scelecx;        // electrode positions along the transformed surface: 0 .. iss-1
  int batchjobs = 0;                 // jobs of the running batch file, 0 outside batch runs
  // Working electrode positions and elevations (iss entries each, as the
  // kept copies of the topography), refreshed and freed of the trend at
  // every inversion; the drivers receive them.
  std::vector<float> elecxw, eleczw;
  // The Schwarz-Christoffel map of the working topography (tcal 1 and 5),
  // made anew before every inversion that uses it; empty otherwise.
  ScMap scmap;
};

extern DataSetState dataset;

// ---- 2. the settings adapted to the data ------------------------------------------------

// Largest and smallest |spacing| of the data levels in unit spacings: the
// spacing a of the standard arrays (halved for half-spacing data), the widest
// electrode spread of general-array data. Both 0 without data.
void levelspacings(const SurveyData& s, float& spacemax, float& spacemin);

// The smallest |value| above 0 of the n values, starting from 1,000,000
// (so never above it).
float smallestpositive(const float* a, int n);

// The settings a freshly read data set needs, in their order: time-lapse,
// IP, water-layer, mesh and array adjustments, then the layer series with
// the support file and the default depths (g.zd). Only raises what the data
// need; nothing is lowered back for a later data set.
void adjustfordata(const SurveyData& s, InversionSettings& set, DataSetState& ds, ModelGeometry& g);

// The range tests of the apparent resistivities (absolute values) of the
// first series: rangemin and rangemax; above 100 times jaciter becomes at
// least 4; above 300 times (not for resistance values or cylinder data) the
// damping is raised and filtertype set to 1. Returns the message to show
// then, else an empty text.
std::string checkvaluerange(const SurveyData& s, int datacount, InversionSettings& set, DataSetState& ds);

// ---- 3. the topography and the layout of a read ----------------------------------------

// The topography of an accepted surface data set with topography points:
// setopomix for the general array, else surfacetopography, fills the kept
// and working copies of topo; toptrend and tcal follow the water layer
// (tcal 3 with water, else 4). Returns the point count the set-up returned
// (-1 when the list cannot serve the line: tcal and the copies stay).
int readtopography(SurveyData& s, InversionSettings& set, TopographyState& topo);

// The set-up alone of readtopography, which leaves tcal and toptrend as they are.
int topographysetup(SurveyData& s, InversionSettings& set, TopographyState& topo);

// True for a cross-borehole data set (electrodes in boreholes).
bool boreholedata(const SurveyData& s);

// The options of a cross-borehole data set: boreflag, direct smoothing,
// finite elements, a Jacobian every iteration, 4 nodes per spacing, the
// minimum damping lowered to 0.01, the robust data constraint and more
// blocks than data allowed.
void boreholesettings(InversionSettings& set, DataSetState& ds);

// The topography of a standard-array line (not the general array): the
// topography list with horizontal x and every electrode's position and
// elevation on it, into the kept and working copies of topo. The line's
// electrodes are numbered from its first one. Returns the model topography
// points, -1 with topo unchanged when the list cannot serve the line.
int surfacetopography(const SurveyData& s, TopographyState& topo);

// Setmodel on the data set's levels d (the data set itself, or sorted copies
// of its per-datum arrays) into modelgeom with invset, the support files of
// the data folder and the layout drawing of dataset.drawmode; the result
// (0 laid out) is also stored in dataset.layoutstatus.
int layoutsurvey(const SurveyData& s, const ModelDataSet& d, plat::Window w);

// ---- 4. the seams --------------------------------------------------------------------------

// The ring layout of a cylinder data set from the first layer's thickness
// and the layer factor; returns the number of layers. While it is empty a
// cylinder data set gets no layout (nlayers stays as it is).
using CylinderLayoutFn = std::function<int(SurveyData& s, float firstlayer, float layerfactor)>;
extern CylinderLayoutFn setmodelcylhook;

// The layout of a cross-borehole data set from the boreholes' electrode
// tables into modelgeom, with the half-size model when boremodel is 1;
// returns 0 laid out, 1 no layout. While it is empty a borehole data set
// keeps the layout it has.
using BoreholeLayoutFn = std::function<int(SurveyData& s, int boremodel)>;
extern BoreholeLayoutFn setmodelbor4hook;

// ---- 5. the reads of the main frame and the read-data command ----------------------------------

// Reads the survey data file path with kalv5w (ctx as kalv5w takes it) from
// a fresh start: besides the data set itself, which every read empties,
// nothing of the data set before stays, neither its state here (dataset,
// the batch run's reporting mode excepted), nor the topography copies, nor
// its layout; aresposmin then follows the data read. The batch jobs, the
// read-data command and the collation read through it, so that no job
// depends on the job before it. Returns kalv5w's result.
int readsurveyfile(const std::string& path, ReadContext& ctx);

// Reads the survey data file the user chooses and prepares the data set for
// the later commands (commands 201 and 712).
void readdatacommand(plat::Window w);
