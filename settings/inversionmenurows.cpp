// The rows of the Inversion menu's dialogs (with those of its commands without a menu item): smoothing, robust inversion, Jacobian, solver, model blocks, IP inversion, tracing, time-lapse constraint and reference model.
#include <algorithm>

#include "data/survey.h"
#include "data/textscan.h"
#include "data/tracelog.h"
#include "settings/dialogtable.h"
#include "state/inversionsettings.h"

namespace {

InversionSettings& s = invset;

// ---- refusals -------------------------------------------------------------------------------------

bool boreholedata() { return survey.earray == kCrossBorehole; }

const char* extendedmodelrefusal() {
  if (survey.mdata <= 0) return "You must first read in a data file.";
  return boreholedata() ? "This option is not relevant\nfor borehole data sets" : nullptr;
}
const char* samewidthrefusal() {
  return boreholedata() ? "This option is not relevant\nfor borehole surveys." : nullptr;
}
const char* ipinversionrefusal() {
  return boreholedata() ? "At present, this option is not\navailable for borehole data sets" : nullptr;
}

// ---- hooks --------------------------------------------------------------------------------------

// The combined method works with limited resistivities, reduced side blocks
// and smoothing of the model changes.
void acceptmarqoccam(plat::Window) {
  if (s.marqoccam != 1) return;
  s.limitres = 1;
  s.reduceside = 2;
  s.filtertype = 0;
  s.upperlimit = std::min(s.upperlimit, 10.0f);
  s.lowerlimit = std::max(s.lowerlimit, 0.1f);
}

// A robust model may need more blocks than datum points; a robust
// constraint needs a few more iterations to settle.
void acceptrobust(plat::Window) {
  if (s.robustmodel > 0 && s.robustallow == 1) s.allowmore = 1;
  if (s.dataconstr > 0 || s.robustmodel > 0) s.niter = std::max(s.niter, 6);
}

void acceptextended(plat::Window) {
  if (s.extmod == 1) s.allowmore = 1;
}

// Blocks of one width are more than the datum points can carry on their own.
void acceptsamewidth(plat::Window) {
  if (s.samewidth == 1) s.allowmore = 1;
}

void warnblocklimit(plat::Window owner) {
  if (s.allowmore != 1 || s.filtertype != 0) return;
  plat::messagebox(owner,
                   "If the number of model blocks greatly\nexceed the number of datum points,\nyou might need to "
                   "enable the option to\n'Include smoothing of model resistivity'.",
                   "Message", plat::kMbOk | plat::kMbIconWarning);
}

// Files may hold other non-zero values; the dialog offers 0 and 2, and any
// value above 2 is shown (and kept after OK) as 1, which also means yes.
void openreduceside(plat::Window) {
  if (s.reduceside > 2) s.reduceside = 1;
}

// A new trace log starts whenever the dialog leaves tracing on.
void restarttrace(plat::Window) {
  if (traceflag == 1) starttracelog();
}

// ---- InvRefModDiaBox: the depth-of-investigation presets ------------------------------------------

// The fields "Yes" in the DOI group presets, as they were when the dialog opened.
struct DoiFields {
  float depthfactor, dampdepth, blockratio;
  int filtertype, samewidth, extmod, allowmore, dampdepthauto, incrm;
};
DoiFields doiatopen;

DoiFields doifields() {
  return {s.depthfactor, s.dampdepth, s.blockratio, s.filtertype, s.samewidth,
          s.extmod,      s.allowmore, s.dampdepthauto, s.incrm};
}

void keepdoifields(plat::Window) { doiatopen = doifields(); }

void doiclicked(int value) {
  DoiFields d = doiatopen;
  if (value == 1) {
    // A deep model of equal-width blocks over the extended line, with
    // user-defined layers and a damping that does not grow with depth.
    d = {3.5f, 1.0f, std::max(s.blockratio, 20.0f), 1, 1, 1, 1, 0, 2};
  }
  s.depthfactor = d.depthfactor;
  s.dampdepth = d.dampdepth;
  s.blockratio = d.blockratio;
  s.filtertype = d.filtertype;
  s.samewidth = d.samewidth;
  s.extmod = d.extmod;
  s.allowmore = d.allowmore;
  s.dampdepthauto = d.dampdepthauto;
  s.incrm = d.incrm;
}

// The reference model needs a Jacobian of each iteration and smoothing of
// the model values themselves.
void acceptrefmodel(plat::Window) {
  if (s.refmodel != 1) return;
  s.jactype = 1;
  s.filtertype = 1;
  s.refdamp = 0.01f;
}

std::string jacobiansentence() {
  return s.jactype == 0   ? std::string("The Jacobian matrix is estimated at each iteration.")
         : s.jactype == 1 ? std::string("The Jacobian matrix is recalculated at each iteration.")
                          : strf("The Jacobian matrix is recalculated for the first %d iterations.", s.jaciter);
}

}  // namespace

std::vector<SettingsDialog> inversionmenurows() {
  return {
      {.templatename = "SMRDiaBox", .radios = {{&s.filtertype, {{1310, 0}, {1311, 1}}}}},

      {.templatename = "SensConvDiaBox",
       .present = {{1000, From::dialog,
                    [] {
                      return std::string(s.marqoccam == 1 ? "Combined Marquardt and Occam inversion is used."
                                                          : "Combined Marquardt and Occam inversion is not used.");
                    }}},
       .radios = {{&s.marqoccam, {{1001, 0}, {1002, 1}}}},
       .accepted = acceptmarqoccam},

      // "Yes" to reducing the side blocks also gives blocks of one width; a
      // stored 1 counts as yes. Cancel restores all eight fields.
      {.templatename = "DataConstrainDiaBox",
       .radios = {{&s.dataconstr, {{1431, 0}, {1432, 1}}},
                  {&s.robustmodel, {{1434, 0}, {1435, 1}}},
                  {&s.robustallow, {{2437, 0}, {2438, 1}}},
                  {&s.reduceside,
                   {{2439, 0}, {2440, 2}},
                   [](int v) { return v ? 2440 : 2439; },
                   [](int v) {
                     if (v == 2) s.samewidth = 1;
                   }},
                  {&s.limitres, {{1541, 0}, {1542, 1}}}},
       .edits = {{1433, &s.datacutoff, "%.4f", EditKind::real, range(0.0001, 0.1)},
                 {1437, &s.modelcutoff, "%.4f", EditKind::real, range(0.0001, 1)}},
       .alsosaved = {&s.samewidth},
       .accepted = acceptrobust},

      {.templatename = "OhminvADiaBox",
       .radios = {{&s.invvariable, {{1581, 0}, {1582, 2}}, [](int v) { return v ? 1582 : 1581; }}}},

      {.templatename = "JacDiaBox",
       .present = {{790, From::dialog, jacobiansentence},
                   {794, From::dialog, [] { return strf("The present setting is %d iterations.", s.jaciter); }}},
       .radios = {{&s.jactype, {{791, 0}, {792, 1}, {793, 2}}}},
       .edits = {{795, &s.jaciter, "%d", EditKind::whole, atleast(1)}}},

      // While cgflag is set (by a batch file) no method shows as chosen; a
      // click on either clears it.
      {.templatename = "CGDiaBox",
       .radios = {{&s.incomplete_solve,
                   {{1921, 0}, {1923, 2}},
                   [](int v) { return s.cgflag != 0 ? 0 : v ? 1923 : 1921; },
                   [](int) { s.cgflag = 0; }}},
       .edits = {{1927, &s.cg_convlim, "%5.3f", EditKind::real, range(0.005, 0.05)}},
       .alsosaved = {&s.cgflag}},

      {.templatename = "EXTMDiaBox",
       .radios = {{&s.extmod, {{1321, 0}, {1322, 1}}}},
       .accepted = acceptextended,
       .refusal = extendedmodelrefusal},

      {.templatename = "MUNDiaBox",
       .radios = {{&s.allowmore, {{1080, 0}, {1081, 1}}}},
       .edits = {{1082, &s.blockratio, "%.2f", EditKind::real, range(1, 100)}},
       .frameafter = warnblocklimit},

      {.templatename = "SameWidthDiaBox",
       .radios = {{&s.samewidth, {{1793, 0}, {1794, 1}}}},
       .accepted = acceptsamewidth,
       .refusal = samewidthrefusal},

      {.templatename = "ReduceSideDiaBox",
       .radios = {{&s.reduceside, {{1350, 0}, {1351, 2}}, [](int v) { return v ? 1351 : 1350; }},
                  {&s.samewidth, {{1795, 0}, {1796, 1}}}},
       .opened = openreduceside,
       .accepted = acceptsamewidth},

      {.templatename = "WidthDiaBox",
       .radios = {{&s.blockwidth, {{1551, 1}, {1552, 2}, {1553, 3}, {1554, 4}, {1555, 5}, {1556, 6}, {1557, 7}}}}},

      {.templatename = "XBoreModelBox", .radios = {{&s.boremodel, {{1070, 0}, {1071, 1}}}}},

      {.templatename = "NormSensDiaBox", .radios = {{&s.normsens, {{1671, 0}, {1672, 1}}}}},

      {.templatename = "IPInvDiaBox",
       .radios = {{&s.ipmethod, {{1331, 0}, {1332, 1}}}, {&s.ipauto, {{1337, 0}, {1338, 1}}}},
       .refusal = ipinversionrefusal},

      {.templatename = "IPDampDiaBox",
       .checks = {{1472, &s.ipdampauto}},
       .edits = {{1471, &s.ipdamp, "%.3f", EditKind::real, range(0.01, 1)}}},

      {.templatename = "UseAsmDiaBox", .radios = {{&s.useasm, {{1301, 0}, {1302, 1}}}}},

      {.templatename = "TraceDiaBox",
       .radios = {{&traceflag, {{1241, 0}, {1242, 1}}}},
       .frameclosed = restarttrace},

      {.templatename = "TimeConstrainDiaBox",
       .radios = {{&s.timeconstr, {{1442, 0}, {1443, 1}, {1444, 2}, {1445, 3}}},
                  {&s.timemethod, {{1446, 0}, {1447, 1}}},
                  {&s.timeref, {{1448, 0}, {1449, 1}}}},
       .edits = {{1450, &s.timeweight, "%.3f", EditKind::real, range(0.5, 10)}}},

      {.templatename = "RRGDiaBox",
       .radios = {{&s.marqlev, {{1341, 0}, {1342, 1}}}},
       .refusal = ipinversionrefusal},

      {.templatename = "DampBoreDiaBox", .radios = {{&s.boredamp, {{1054, 0}, {1055, 1}}}}},

      // The DOI presets act at the click; Cancel puts back only the choice
      // of the reference model.
      {.templatename = "InvRefModDiaBox",
       .radios = {{&s.refmodel, {{1901, 0}, {1902, 1}}},
                  {&s.doiparams, {{1903, 0}, {1904, 1}}, nullptr, doiclicked}},
       .edits = {{1905, &s.refmodfactor, "%.2f", EditKind::real, range(0.1, 100)}},
       .restoreonly = {&s.refmodel},
       .opened = keepdoifields,
       .accepted = acceptrefmodel},
  };
}
