// The run state of one call of a surface inversion driver, and the steps
// that every call takes: the entry, the set-up with the results file, and
// the common exit.
//
// Sections: 1 the run state, 2 the entry and the local adjustments, 3 the
// set-up, 4 the exit, 5 small services of the steps.
//
// How a driver is put together (kalvrn7.cpp, kalvrn8.cpp):
//
//   DriverRun run(kind, call);
//   driverentry(run);                   // progress windows, flags, local copies
//   if (driversetup(run) == kOk) {      // arrays, mesh, results file, layout;
//     ... the later stages ...          //   run.result is 1 from here on
//   }
//   return driverexit(run);             // the one exit of every road
//
// The later stages (starting model and first Jacobian, the iterations, the
// end of each iteration, the later series and the IP stages, the trailer)
// work on the run state alone. Each stage that ends the run sets run.road
// (kRoadStop after a user stop, kRoadError after a failure it reported,
// kRoadCheck after its check of the calculated values refused them; the
// normal end leaves kRoadEnd) and returns, and the driver goes on to its exit.
// What the exit reads: iter and itertime (with stopseconds after a stop),
// blockswritten, rmslog, road, result, wkflag and the work-file paths.
// Everything a stage allocates it takes through commit() below, so that the
// exit frees it and memused counts it; a new work array is a new member of
// DriverArrays.
//
// What the set-up leaves for the stages: the adjusted options (set, jacmode,
// fmarq, dampfloor, meanabs, logchangelimit), the arrays (a), the mesh with
// its bottom extension and the electrode shifts (mesh, meshdamp,
// a.meshshift), the water depths per electrode (a.waterdepth, a.waterrows),
// the section layout (margins, xspac, textheight, clientheight, levels,
// sectionopt, contouropt) and the results path. The stages fill in: sepmax
// (the starting model), iter (raised as each iteration starts) with its
// seconds in a.itertime[iter], blockswritten (raised by every iteration block
// once it is in the results file whole), rmslog, textrow (y of the next
// progress line), sensdone, and road when the run ends early.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "forward/fwdmesh.h"
#include "invert/drivers.h"
#include "invert/ipparam.h"
#include "platform/memory.h"

// ---- 1. the run state -------------------------------------------------------------------
struct TimeLapseState;  // invert/timelapse.h
struct SeriesStep;

enum class DriverKind { resistivity, ip, sip };  // kalvrn7, kalvrn8, deconsip (sip/deconsip.h)

// How the run ends (read by the exit for its completion notice).
enum DriverRoad : int {
  kRoadEnd = 0,    // the iterations ended (limit, convergence, No to a question, the Next key)
  kRoadStop = 1,   // the user stopped the run
  kRoadError = 2,  // a failure that was reported; no trailer follows
  kRoadCheck = 3,  // the run's own check refused its calculated values (and said why): the
                   // run ends as a stop does (the later stages skipped, the final report and
                   // the trailer of the model it kept), but it failed, and says so
};

// Work arrays of a run. Every one is committed from the work-buffer allocator
// at the set-up (commit) and released at the exit; an array that the run does
// not need stays empty. Sizes: m datum points, n model blocks, T series
// (1 for a single data set), E electrodes, M the larger of m and n. All
// 0-based; series k of a series array at k x (its length per series).
struct DriverArrays {
  plat::WorkBuffer<float> dataweight;    // m: weight of each datum (invvariable not 0)
  plat::WorkBuffer<float> rangelimit;    // T x n: reference values of the range limit (limitres 1)
  plat::WorkBuffer<float> robustweight;  // T x M: weights of the robust data constraint (dataconstr set)
  plat::WorkBuffer<float> resfactor;     // m: factor from resistance to apparent resistivity (invvariable 1)
  plat::WorkBuffer<int> waterrows;       // E: water-layer rows under each electrode
  plat::WorkBuffer<double> itertime;     // 64, 1-based by iteration: seconds each iteration took
  plat::WorkBuffer<float> calc;          // m: calculated apparent resistivities of the current model
  plat::WorkBuffer<float> calcwork;      // m: a second per-datum vector
  plat::WorkBuffer<float> model;         // n: model resistivities, ohm.m
  plat::WorkBuffer<float> dmodel;        // n: change of ln(resistivity) of each block
  plat::WorkBuffer<float> modelwork;     // n: a third parameter vector
  plat::WorkBuffer<int> blockint;        // n: per-block integers
  plat::WorkBuffer<int> filterrow;       // n + 1: FlatFilter row starts (1-based form)
  plat::WorkBuffer<float> filterval;     // 6 n (spectral-IP driver 24 n): FlatFilter values
  plat::WorkBuffer<int> filtercol;       // as filterval: FlatFilter columns
  plat::WorkBuffer<double> rhs;          // n x T: right-hand side of each series
  plat::WorkBuffer<double> residwork;    // M: residual work vector
  plat::WorkBuffer<float> seriesrms;     // T: misfit of each series
  plat::WorkBuffer<float> obs;           // M x T: observed values of all series
  plat::WorkBuffer<float> seriescalc;    // M x T: calculated values of all series
  plat::WorkBuffer<float> resid;         // M x T: residuals of all series
  plat::WorkBuffer<float> seriesweight;  // M x T: weights of all series
  plat::WorkBuffer<float> seriesdata;    // m x T: data of all series
  plat::WorkBuffer<float> serieswork;    // max(m x T, E + 1): work vector
  plat::WorkBuffer<float> seriesvalues;  // T > 1: capacities.maxtimes per-series values
  plat::WorkBuffer<float> filterval2;    // T > 1: 6 n, the second filter's values
  plat::WorkBuffer<float> tlblockweight; // T > 1 with regions: n + 1, time-constraint weight of each block
  plat::WorkBuffer<float> waterdepth;    // E + 1: water depth under each electrode, unit spacings
                                         // (first electrode first)
  plat::WorkBuffer<float> blockweight;   // n + 1: damping weight of each block, 1.0 at first
  plat::WorkBuffer<float> waterdata;     // m: per-datum vector of a water layer (water flag above 1)
  plat::WorkBuffer<float> elecwork;      // E + 1: electrode positions or elevations, first electrode first
  plat::WorkBuffer<float> meshshift;     // E x (L + 1): shift of each electrode at each layer
                                         // boundary of the distorted mesh (tcal 2, 4, 5)
  plat::WorkBuffer<float> jacobian;      // m x n + 1, parameter-major: the Jacobian kept in memory
                                         // (storage levels 1 and 2 only)
  plat::WorkBuffer<double> normeq;       // n (n + 1) / 2 + 1: packed normal equations kept in memory

  // the starting model and first Jacobian
  plat::WorkBuffer<float> plotpos;       // 2 m: plotting x of each datum, then its pseudodepth (unit spacings)
  plat::WorkBuffer<float> blockpos;      // 2 n: plotting x of each block, then its depth (unit spacings)

  // the IP stage of kalvrn7 (chargeabilities in V/V; n + 1 and m + 1 values)
  plat::WorkBuffer<float> ipmodel;       // n: chargeability of each block
  plat::WorkBuffer<float> iproot;        // n: its square root (sqrtpos)
  plat::WorkBuffer<float> ipmodelsaved;  // n: the chargeabilities before the step
  plat::WorkBuffer<float> iprootsaved;   // n: their square roots
  plat::WorkBuffer<float> ipchange;      // n: the change the solve gives
  plat::WorkBuffer<float> ipeffres;      // n: effective resistivity rho / (1 - m), ohm.m
  plat::WorkBuffer<float> ipmodelshown;  // n: chargeabilities x 1000 for the sections
  plat::WorkBuffer<float> ipcalc;        // m: calculated apparent chargeability 1 - rho_a / rho_a,ip
  plat::WorkBuffer<float> ipcalcsaved;   // m: the apparent chargeabilities before the step
  plat::WorkBuffer<float> ipeffapp;      // m: apparent resistivity of the effective model, rho_a,ip
  plat::WorkBuffer<float> ipresid;       // m: observed - calculated apparent chargeability
  plat::WorkBuffer<float> ipobsshown;    // m: observed chargeabilities x 1000 for the sections
  plat::WorkBuffer<float> ipcalcshown;   // m: calculated ones x 1000
  plat::WorkBuffer<float> ipinvgeofac;   // m: reciprocal geometric factor 1 / K of each datum (standard
                                         // arrays; the apparent chargeability, a ratio, does not use it)

  // deconsip's cylinder data (S = 2E sectors, R rings): the data factors and
  // the mesh of its modelling, and the block outlines of its sections
  plat::WorkBuffer<float> datfac;        // m: apparent resistivity / resistance of each datum
  plat::WorkBuffer<int> cylelec;         // 4 m: C1, C2, P1, P2 of each datum (0 absent)
  plat::WorkBuffer<float> cylfactor;     // m: the modelling's factor of each datum
  plat::WorkBuffer<float> cylnodex;      // S (3R - 1) + 1: node coordinates of the cross-section
  plat::WorkBuffer<float> cylnodey;
  plat::WorkBuffer<float> cylmarkx;      // 2 E: electrode marks, inner and outer end
  plat::WorkBuffer<float> cylmarky;
  plat::WorkBuffer<float> cylpolyx;      // 8 n: outline of each block
  plat::WorkBuffer<float> cylpolyy;
  plat::WorkBuffer<int> cylnvert;        // n: points of each outline (8 or 4)

  // deconsip's spectral-IP stage (F frequencies)
  plat::WorkBuffer<float> sipmodel;      // 8 (n + 1): the Cole-Cole model [tau | c | m | rho0], n each in block
                                         // order, then from 4 (n + 1) the best model of the iteration
  plat::WorkBuffer<float> sipcalc;       // 2 F m: calculated complex apparent resistivities of the model,
                                         // frequency-major, the real parts then the imaginary parts
  plat::WorkBuffer<float> sipdc;         // m: after the stage, the calculated DC apparent resistivities
                                         // its response was normalised by
  plat::WorkBuffer<float> sipnorm;       // 2 F m: after the stage, the normalised form of sipcalc
};

struct DriverRun {
  DriverRun(DriverKind kind, InversionRun call);

  DriverKind kind;
  InversionRun call;       // the call's record
  InversionSettings set;   // the options of this run: the call's copy with the local adjustments
                           // and the settings this run changes program-wide (also in invset)

  // Sizes of the run.
  int mdata = 0;           // m, datum points
  int nblocks = 0;         // n, model blocks
  int ntimes = 1;          // T, time series (1 for a single data set and in kalvrn8)
  int iss = 0;             // E, electrodes
  int nlayers = 0;         // L, model layers

  // Local copies of the record (the settings' own copies live in set).
  int wkflag = 0;          // water-layer type; written back to the data set at the exit
  int jacmode = 0;         // Jacobian mode of the coming iteration: 1 recalculated, 2 for the
                           // first jaciter iterations, other values by quasi-Newton update
  int sepmax = 0;          // largest electrode separation of a datum, unit spacings
  int layerstride = 0;     // stride of the block-boundary table
  float rspac = 1.0f;      // 1 / unitspac (1 when unitspac is 0)
  float fmarq = 0;         // damping factor of the next solve
  float dampfloor = 0;     // lowest damping factor of the run
  int meanabs = 0;         // 1: the data misfit is the mean of its terms (no square root)
  int sensdone = 0;        // 1 once the block sensitivities of this run were computed
  float logchangelimit = 0;  // ln(maxchange): largest change of ln(resistivity) per iteration
  float ipdatacutoff = 0;  // kalvrn8: the data and model cut-offs of its IP stage
  float ipmodelcutoff = 0;
  // deconsip: its frequencies (1 .. 32), the dataconstr setting at entry
  // (put back at the exit), the raised cut-off of the first right-hand side,
  // and the sign of its cylinder modelling (-1: the modelled values and
  // Jacobian are taken with the opposite sign for the whole run)
  int nfreq = 1;
  int dataconstrentry = 0;
  float raisedcutoff = 0;
  int rhsraised = 0;       // 1: the first right-hand side takes raisedcutoff (support-file Jacobian)
  float refres = 0;        // ln of the reference resistivity (refmodfactor x the starting model's mean)
  int cylsign = 1;
  float sipmisfit = 0;     // misfit of the spectral-IP stage (the final cylinder sections show it)
  int sipblocklast = 0;    // number of the last spectral-IP iteration block in the results file
  int ndisp = 0;           // sections the spectral-IP stage shows (1 or 2); 0 before it: the layout's count
  int trailerlost = 0;     // 1: the trailer could not be written whole (the notice says the run failed)

  // Files.
  std::string resultpath;  // the results file once chosen (empty before)
  int filestarted = 0;     // 1 once the data part started the results file: later sections append to it
  std::string jacsave;     // the JacobianFile with "qq" at its end: Jacobian copy of the series loop
  std::string ipjacfile;   // the JacobianFile with "pp" at its end: Jacobian of the IP stage
  std::string iphessfile;  // the HessianFile with "pp" at its end: normal equations of the IP stage

  // The forward-modelling mesh.
  FwdMesh mesh;
  float watercolumn = 0;   // depth of the water column the water rows divide, unit spacings
  // With the water bottom given per electrode (water over topography): the
  // smallest water depth of the electrodes and the least water every column
  // keeps below it, unit spacings (the per-column water rows, drivermesh.cpp).
  float watershallow = 0;
  float waterkeep = 0;
  float meshdamp = 0;      // bottom extension of a distorted mesh (setmeshz), unit spacings: the
                           // damping parameter the trailer reports

  // The section layout.
  int leftmargin = 0;      // pixels
  int sectiongap = 0;      // pixels
  float xspac = 0;         // horizontal plotting scale, pixels per unit spacing (0 when
                           // calxspachook is empty)
  float xwidth = 0;        // drawing width per electrode interval, pixels
  int xlength = 0;         // plotted length of the line, pixels
  int textwidth = 0;       // text metrics the sections are drawn with, pixels
  int textheight = 0;
  int clientwidth = 0;     // client size of the main window when the set-up measured it, pixels
  int clientheight = 0;
  int nlevels = 0;         // contour classes of the colour mode
  std::array<float, 32> levels{};     // contour levels of the initial sections
  std::array<int, 3> sectionopt{};    // sections shown: measured, calculated, model
  int contouropt = 0;      // contour-interval option of this run

  // The IP model of kalvrn8 and of the IP stage of kalvrn7 (its arrays taken
  // through commit(), n each).
  IPState ip;

  // Progress and the end.
  DriverArrays a;
  int iter = 0;            // iterations started
  int blockswritten = 0;   // iteration blocks written whole into the results file, of any kind
                           // (resistivity, IP, later series, spectral-IP): iter is raised before
                           // its block is written, so only this count says whether the file holds
                           // an iteration
  float rmslog = 0;        // misfit of the current model (a fraction)
  float sumrt = 0;         // resistivity of the homogeneous starting model, ohm.m
  int lsqmethod = 0;       // storage level of the least-squares solution, 1 (all in memory) .. 5
  int jacinmemory = 0;     // 1: the Jacobian stays in memory while the normal equations are formed
  DriverRoad road = kRoadEnd;
  int result = kSetupIncomplete;  // what the driver returns
  int textrow = 12;        // y of the next progress line on the main window, pixels
  int64_t committed = 0;   // bytes of the work arrays and the mesh (kalvrn7 counts them in memused)

  // the starting model and first Jacobian
  float depthtop = 0;      // depth range of the sections: the shallower of the first pseudodepth and
  float depthbottom = 0;   //   the first layer boundary, the deeper of the last ones, unit spacings
  float depthscale = 1;    // depth scale of the sections (deepest depth x 3 x xspac over the drawing
                           //   height left for them), pixels per unit spacing
  int nosupport = 0;       // 1: the support files cannot be used (the first Jacobian is modelled)
  int maxlen = 0;          // length of the longest array of the data, unit spacings (1: general array)
  int filtercap = 0;       // positions of the flatness filter in use after its build: stored entries + 2

  // the iteration step (iterstep.cpp). It also keeps, from its start to the
  // next step: a.modelwork the model of the start of the iteration (ohm.m),
  // a.calcwork its calculated values, a.dmodel the change of ln(resistivity)
  // that made the new model, and the residuals of the new model in the
  // first mdata values of a.resid.
  float fmarqlast = 0;     // fmarq at the start of the iteration
  float rmspre = 0;        // rmslog at the start of the iteration (a fraction)
  float rmspercent = 0;    // misfit of the current model in percent; -1 when a calculated value was not positive
  int filtertypesaved = 0; // the filtertype setting while iteration 1 runs with 0 (put back at the end of
                           // every iteration)
  float linestep = 1.0f;   // step length s of the line search: the current model is a.modelwork x
                           // exp(s x a.dmodel); 1 when no line search changed the model

  // the jacmode schedule between iterations
  int firstjacmode = -1;   // jacmode of iteration 1 (-1 until iteration 1 has ended)

  // the end of an iteration, the update between iterations and the end of the run (rmspre,
  // fmarqlast and filtertypesaved of the step are read there too; fmarqlast is taken again after
  // the results block)
  int questionasked = 0;   // 1 when a question was shown at the end of the iteration and not yet redrawn
  uint32_t iterstart = 0;  // tick count at the start of the timing of an iteration, ms: the start of the
                           // inversion for the first (the set-up counts in its time), later the end of
                           // the questions of the iteration before (also where they end the
                           // iterations); moved on by the time the user spends choosing the results
                           // file
  double stopseconds = -1; // seconds from iterstart to the moment a stop was noticed (notestop), which no
                           // entry of itertime holds; -1 while no stop was noticed
  double earlierseconds = 0;  // seconds of the run that itertime no longer holds: those before
                              // kalvrn8's sequential IP stage (the set-up, the resistivity
                              // iterations), whose own iterations take the table over
  int lastresiter = 0;     // the last resistivity iteration (an IP stage counts its iterations on)
  float avgsens = 0;       // average of the block sensitivities of the final model
  std::array<float, 64> iterrms{};  // 1-based by iteration: misfit of each iteration, fraction

  // the IP stage of kalvrn7 (the sections of the IP model read them)
  int ipiterations = 0;    // IP iterations made
  float ipmisfit = 0;      // RMS of the chargeability residuals of the present IP model, V/V
  // Draws the sections of the current model into the cleared main window
  // (plotsections with the arguments, levels and value conversions of the
  // initial display); the IP sections when ipsections is true. The set-up
  // fills it (installsectiondrawing); empty: no sections are drawn.
  std::function<void(bool ipsections)> drawsections;

  // the later series of a time-lapse set (invert/timelapse.h): their state while the run has any
  // (kalvrn7 with T above 1), and the series whose step runs now (null in the first data set's own
  // steps; the step then measures, solves and reads its files as that series)
  TimeLapseState* timelapse = nullptr;
  const SeriesStep* series = nullptr;
};

// ---- 2. the entry and the local adjustments --------------------------------------------------
// deconsip's factor of the largest change of a block per iteration (its
// limit is ln of it).
constexpr float kSipChangeFactor = 75.0f;
// The start of every call: the run's clock started (iterstart), "Inversion
// status window" as the status text, the Status, Quit and Next windows
// shown, quitflag and nextflag cleared, invrunning 1; then the local
// adjustments.
void driverentry(DriverRun& run);
// The driver's adjustments of its copies (kalvrn8 makes fewer), and the one
// that changes the program-wide settings: incomplete_solve 0 for a time-lapse
// set (kalvrn7).
void adjustcopies(DriverRun& run);

// ---- 3. the set-up -------------------------------------------------------------------------
// Everything between the entry and the starting model, in order: data
// weights, work arrays, time-lapse work files, mesh, work files, results
// file, data cut-off, disk check (kalvrn7), section layout and contour
// levels. kOk once complete (run.result is then 1); 1 when the run ends
// here (the cause was reported, or the user cancelled the results file).
int driversetup(DriverRun& run);

// The steps of driversetup; those with a result give 0 when done and 1 when
// the run ends there.
// Data weights of a run that does not invert the logarithm of apparent
// resistivity (into the committed dataweight array).
void prepareweights(DriverRun& run);
// The work arrays; kalvrn7 resets memused to the program-wide baseline and
// adds each array. A missing array is reported and ends the run.
int allocatearrays(DriverRun& run);
// Water layer, rows, topography and columns of the forward-modelling mesh,
// and the program-wide electrode columns.
int setupmesh(DriverRun& run);
// The Jacobian, second Jacobian and normal-equation files emptied, with the
// per-series pairs of a time-lapse set.
void createworkfiles(DriverRun& run);
// The results file: named by the batch job or the sensitivity command, or
// chosen in the save dialog (with the title given); created empty. The
// time the dialog was open is no work of the run: the clock moves on by it.
int createresults(DriverRun& run, const char* dialogtitle = "File Name for Inversion Results");
// The same for any driver: with named the file in c.resultfile (a failure
// shows the "Name Error Message" box and sets error), else the save dialog
// offering defaultresultname(c.datafile) in mainframe.outputdir, asking
// "Try again" when the file cannot be created (keepfolder: the chosen folder
// becomes outputdir). resultpath gets the name of a file that can be
// written; a file that stands there is left as it is (the new file replaces
// it once it holds a whole iteration). 0 chosen; 1 the run ends there.
int chooseresults(const InversionRun& c, bool named, bool keepfolder, std::string& resultpath, bool& error,
                  const char* dialogtitle = "File Name for Inversion Results");
// The results name proposed for a data file: the path cut at the last '.'
// of its file name, with ".INV" appended.
std::string defaultresultname(const std::string& datafile);
// The robust data constraint's cut-off kept at or below 0.05 x aresposmin.
void clampcutoff(DriverRun& run);
// Bytes of work files a run of m data, n blocks and T series needs.
int64_t diskneeded(int64_t m, int64_t n, int64_t T);
// kalvrn7: the free space of the buffer folder against diskneeded.
int checkdisk(DriverRun& run);
// Margins and plotting scale of the sections, the contour levels of the
// initial sections, and drawsections (invert/sectiondisplay.h).
int sectionlayout(DriverRun& run);

// ---- 4. the exit -----------------------------------------------------------------------------
// The one exit of every call: work files of the run deleted (the JacobianFile
// and the HessianFile stay), finalrms and the results path handed back
// (empty when the file holds no whole iteration block), every array freed,
// the completion notice after at least one iteration or a stop noticed in
// the set-up (stopseconds set) (deconsip's on every road but that of a run
// for which no results file was chosen, which ran nothing), wkflag written back,
// the progress windows hidden, quitflag, nextflag and invrunning cleared.
// Returns run.result.
int driverexit(DriverRun& run);
// How an inversion ended, as its notice tells it.
enum class RunEnd {
  completed,  // its iterations ended (limit, convergence, a No, the Next key)
  stopped,    // the user stopped it (Esc, Q, the Quit window, a close of the program)
  failed,     // it ended by an error it reported
};
// The end of a run that took road: a results file that could not be written
// whole (writefailed) and calculated values its check refused (kRoadCheck)
// are failures whatever else happened; a stop request still standing
// (quitflag) is the user's stop also where the stop took the error road
// (noticed during the recalculation of the normal equations) or ended a
// stage as its end does (the spectral-IP driver's modelling).
RunEnd runend(DriverRoad road, bool writefailed);
// Whether a run that took road failed, as a batch job counts it: the error
// road, the check's road, or a results file not written whole.
inline bool roadfailed(DriverRoad road, bool writefailed) {
  return road == kRoadError || road == kRoadCheck || writefailed;
}
// The notice that an inversion is over, for every driver that reports its
// time: the status line "Inversion Completed. Time taken was %.1f s." and a
// pause of 3 s, or in a batch run started from the menu (batchjobs above 0,
// batchline 0) the self-closing message dialog owned by hwnd. A run that was
// stopped or ended by an error says so instead of reporting it completed
// ("Inversion terminated by user! Time taken was %.1f s.", "Inversion ended
// by an error. Time taken was %.1f s."). A batch run from the command line
// gives hwnd the focus first. True when the line is the end of a run started
// from the menus (no batch job): the driver then leaves the Status, Quit and
// Next windows showing it (keepprogresswindows) instead of hiding them.
bool completionnotice(plat::Window hwnd, int batchjobs, RunEnd end, double seconds);
// The seconds a notice reports, counted from the start of the inversion
// (the first iteration's time holds the set-up): those of iterations
// 1 .. iter (itertime, 1-based, entries below n), and after a stop those the
// run worked from the start of its last untimed stretch to the stop
// (stopseconds; none when negative), which a stop before an iteration's time
// is taken would lose; with no iteration that stretch is the set-up.
double runseconds(const double* itertime, int n, int iter, double stopseconds);
// Notes a stop noticed now, once: the seconds since clockstart (the tick
// count where the run's work stopped being counted in itertime, the start of
// the inversion during the set-up) into stopseconds, before a box can hold
// the run.
void notestop(double& stopseconds, uint32_t clockstart);
// Moves a run's clock on by the milliseconds since asked (the tick count
// when a dialog that chooses the results file opened): the time the user
// takes there is no work of the run.
void pauseclock(uint32_t& clockstart, uint32_t asked);
inline void notestop(DriverRun& run) { notestop(run.stopseconds, run.iterstart); }
// A write of the results file that failed (its data part, a block or the
// trailer): a beep and the driver's own status line `status` (nullptr: none),
// then "Error in writing file %s!" (path): interactively in a message box
// (caption "File Error") owned by hwnd, in a batch run (batchjobs above 0) as
// a red line on the main window at row, which moves down by lineheight.
void resultswritefailed(plat::Window hwnd, plat::Dc hdc, int batchjobs, const std::string& path, const char* status,
                        int& row, int lineheight);
// The same for a surface driver's run, which then takes its error road.
void resultswritefailed(DriverRun& run, const char* status);
// The driver's own status line for a results file it could not write:
// "Disk error during resistivity inversion" (kalvrn7), "Disk error 8"
// (kalvrn8), "Disk error" (deconsip).
const char* diskerrortext(const DriverRun& run);

// ---- 5. small services of the steps -----------------------------------------------------------
// Commits n elements to buf (zeroed; whatever buf held before is released)
// and counts their bytes in run.committed, and for kalvrn7 in memused. False
// when they cannot be had (buf is then empty and nothing is counted for it).
template <class T>
bool commit(DriverRun& run, plat::WorkBuffer<T>& buf, size_t n);
// Releases buf before the exit does, and uncounts it.
template <class T>
void release(DriverRun& run, plat::WorkBuffer<T>& buf);
// Counts bytes committed elsewhere (the mesh) in the same way; negative
// bytes uncount what was released.
void countcommitted(DriverRun& run, int64_t bytes);
// The report of a work array that cannot be had (beep and box); ends the run
// on the error road.
int arraysmissing(DriverRun& run);
// The same for the Jacobian (jacobian true) or the normal equations of
// storage level 1: deconsip names the one missing in its box ("gr NULL",
// "a NULL"); the other drivers and levels report as arraysmissing.
int levelonemissing(DriverRun& run, bool jacobian);
// A trace line of the set-up and of the iteration step: written by kalvrn7
// only, while traceflag is 1.
void setuptrace(const DriverRun& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A program-wide setting this run changes for good: written into invset and
// into the run's copy.
template <class T>
void setforgood(DriverRun& run, T InversionSettings::*field, T value) {
  invset.*field = value;
  run.set.*field = value;
}
// Path with its last two characters replaced by tail (two characters).
std::string swaptail(const std::string& path, const char* tail);
// The JacobianFile and HessianFile names of time series k (1 .. T - 1).
std::array<std::string, 2> seriesfiles(const DriverRun& run, int k);
// Empties and deletes a work file; a missing file is passed over.
void dropworkfile(const std::string& path);
// Free memory of the run: memlimit - memused for kalvrn7, memlimit less
// 524,288 bytes for kalvrn8; never negative.
int64_t drivermemfree(const DriverRun& run);
// True when the run has a main window and it is in front: the drivers then
// draw into it; behind another window they show their status line only.
bool mainwindowinfront(const DriverRun& run);

template <class T>
void release(DriverRun& run, plat::WorkBuffer<T>& buf) {
  countcommitted(run, -static_cast<int64_t>(buf.size() * sizeof(T)));
  buf.reset();
}

template <class T>
bool commit(DriverRun& run, plat::WorkBuffer<T>& buf, size_t n) {
  release(run, buf);
  if (!buf.allocate(n, true)) return false;
  countcommitted(run, static_cast<int64_t>(n * sizeof(T)));
  return true;
}
