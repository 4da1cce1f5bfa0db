// InversionSettings: the user's inversion options, one program-wide instance.
//
// Every field is zero when the program starts; setinvdefaults stores the
// defaults when the main window is created. Integers are 32-bit signed, reals
// 32-bit floats; percentages are stored as percent values (5.0 means 5 %).
// Sections: 1 fields written to the inversion-parameters file (in file
// order), 2 fields kept beside them, 3 fixed modelling values, 4 the instance.
#pragma once

#include <cstdint>

struct InversionSettings {
  // ---- 1. fields of the inversion-parameters file, in file order --------
  float dampinit = 0;      // initial damping factor, 0.01..1
  float dampmin = 0;       // minimum damping factor, 0.001..0.25
  int32_t linesearch = 0;  // 0 never, 1 only when the RMS error increases, 2 always
  float convlimit = 0;     // relative change of RMS error that ends the run, percent, 0.1..20
  float lsrmschange = 0;   // least change of RMS error (percent) for a line search to proceed
  int32_t niter = 0;       // number of iterations, 1..25
  float vhratio = 0;       // vertical to horizontal flatness filter ratio, 0.25..4
  int32_t incrm = 0;       // layer thickness series: 0 = +10 %, 1 = +25 %, 2 = user defined (zd)
  int32_t nodesper = 0;    // mesh node columns per electrode interval: 2 or 4
  int32_t filtertype = 0;  // 0 smoothness on the model changes, 1 directly on the model values
  int32_t topreduce = 0;   // 1 = reduce the topography points without asking
  int32_t topomodel = 0;   // 1 = carry out topography modelling
  int32_t toptrend = 0;    // trend removed: 0 mean elevation, 1 least-squares line, 2 end-to-end line
  int32_t jactype = 0;     // 0 quasi-Newton always, 1 recalculate each iteration, 2 for the first jaciter
  float dampdepth = 0;     // growth of the damping factor per deeper layer, 1..2
  int32_t tcal = 0;        // topographic modelling: 0 none, 1 Schwarz-Christoffel, 2 uniform
                           // distortion, 3 distorted grid with water rows, 4 damped distortion,
                           // 5 Schwarz-Christoffel with distorted grid; no default is stored
  int32_t dataconstr = 0;  // data misfit: 0 least squares, 1 robust
  float datacutoff = 0;    // cutoff factor of the robust data constraint, 0.0001..0.1
  int32_t robustmodel = 0; // model roughness: 0 least squares, 1 robust
  float modelcutoff = 0;   // cutoff factor of the robust model constraint, 0.0001..1
  int32_t allowmore = 0;   // 1 = more model parameters than datum points allowed
  int32_t extmod = 0;      // 1 = extended model (every layer covers the whole line)
  int32_t reduceside = 0;  // 0 no; non-zero reduce the side blocks (dialogs store 2, files may hold 1)
  int32_t meshtype = 0;    // forward mesh: 0 normal, 1 finer, 2 finest (others count as 2)
  int32_t optdamp = 0;     // 1 = optimise the damping factor at each iteration
  int32_t timeconstr = 0;  // time-lapse constraint: 0 none, 1 damping, 2 smoothness, 3 robust smoothness
  int32_t timemethod = 0;  // time-lapse inversion: 0 simultaneous, 1 sequential
  float firstlayer = 0;    // first layer thickness / unit spacing (user-defined layers), 0.25..1.5
  float layerfactor = 0;   // growth factor of the layer thickness, 1..1.5
  int32_t usefem = 0;      // forward modelling: 0 finite differences, 1 finite elements
  int32_t blockwidth = 0;  // model block width in electrode intervals, 1..7
  int32_t samewidth = 0;   // 1 = all inner model blocks of the same width
  float rmslimit = 0;      // RMS error (percent) below which the inversion stops, 0.1..30
  int32_t invvariable = 0; // data inverted: 0 log apparent resistivity, 1 resistances, 2 apparent resistivity
  int32_t ipmethod = 0;    // resistivity and IP: 0 concurrently, 1 sequentially
  int32_t ipauto = 0;      // 1 = go on to the IP inversion automatically (sequential method)
  float ipdamp = 0;        // IP damping factor, 0.01..1
  int32_t ipdampauto = 0;  // 1 = choose the IP damping factor automatically
  float borecutoff = 0;    // relative geometric-factor threshold of borehole and general-array data
  int32_t boremodel = 0;   // 1 = half-size model blocks
  int32_t limitres = 0;    // 1 = limit the range of the model resistivities
  float upperlimit = 0;    // upper limit factor, at least 3
  float lowerlimit = 0;    // lower limit factor, at most 0.3333
  int32_t reftype = 0;     // reference of the limits: 0 average, 1 first-iteration resistivity

  // ---- 2. fields kept beside them -----------------------------------------
  int32_t jaciter = 0;           // first iterations with a recalculated Jacobian (jactype 2), >= 1
  int32_t jacrestart = 0;        // 1 = recalculate the Jacobian once more in iteration jacrestartiter + 1
  int32_t jacrestartiter = 0;    // iteration after which that recalculation happens, 1..19
  int32_t incomplete_solve = 0;  // solver: 0 Gauss-Newton, 2 incomplete Gauss-Newton (conjugate gradients)
  float cg_convlim = 0;          // convergence limit of the incomplete solve, 0.005..0.05
  int32_t cgflag = 0;            // 1 while the solver dialog shows no method chosen (from a batch file)
  int32_t marqoccam = 0;         // 1 = combined Marquardt and Occam inversion
  int32_t marqlev = 0;           // 1 = Marquardt-Levenberg method
  int32_t useasm = 0;            // 1 = use the hand-written numeric kernels
  int32_t showsections = 0;      // 1 = draw the pseudosections while the inversion runs
  int32_t boredamp = 0;          // 1 = larger damping beside the boreholes
  int32_t priority = 0;          // above 0: long computations run at priorityclass
  int32_t priorityclass = 0;     // process priority class then used: 32 normal, 128 high
  int32_t normsens = 0;          // 1 = normalise the sensitivity values
  int32_t checkres = 0;          // 1 = check the model for unusually high or low resistivities
  int32_t refmodel = 0;          // 1 = constant reference model in the inversion
  float refmodfactor = 0;        // multiplication factor of the reference model, 0.1..100
  float refdamp = 0;             // damping weight of the reference model (0.01 once chosen)
  int32_t doiparams = 0;         // 1 = depth-of-investigation parameters set
  int32_t dampdepthauto = 0;     // 1 = growth of the damping with depth computed automatically
  float depthfactor = 0;         // model depth = depthfactor x largest pseudodepth, 1..5
  float depthscale = 0;          // one-shot factor on the layer depths of the depth dialog, 0.7..2
  float blockratio = 0;          // largest ratio of model blocks to datum points (allowmore), 1..100
  int32_t robustallow = 0;       // 1 = robust model constraint may raise allowmore automatically
  float timeweight = 0;          // weight of the time-lapse constraint, 0.5..10
  int32_t timeref = 0;           // time-lapse reference: 0 first data set, 1 preceding data set
  float topodamp = 0;            // topography distortion damping factor, 0.5..10
  int32_t contouropt = 0;        // main-window contours: 1 linear, 2 log, 3 user linear, 4 user log
  int32_t roundpos = 0;          // 1 = shift general-array electrodes onto the unit-spacing grid
  int32_t autoswitch = 0;        // 1 = a datum whose electrodes are switched keeps a positive value
  int32_t iptransform = 0;       // 1 = transformed IP parameters; the IP stage of one driver sets 0
  float maxchange = 0;           // largest factor by which one resistivity may change per iteration

  // ---- 3. fixed values of the 2.5-D modelling -----------------------------
  int32_t nwavenum = 0;  // number of wavenumbers
  float kmin = 0;        // smallest wavenumber, 1 / unit spacing
  float kmax = 0;        // largest wavenumber, 1 / unit spacing
};

// ---- 4. the instance ---------------------------------------------------------
// The one set of options for the whole run (all zero until setinvdefaults).
extern InversionSettings invset;

// Stores the start-up defaults into s; tcal keeps the value it has (0 at start).
void setinvdefaults(InversionSettings& s);
