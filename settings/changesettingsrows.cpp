// The rows of the Change Settings menu's dialogs: damping, optimisation, resistivity range, filter ratio, mesh, line search, convergence, iterations, borehole cutoff, contours and sections during inversion.
#include "data/survey.h"
#include "data/textscan.h"
#include "settings/dialogtable.h"
#include "state/inversionsettings.h"

namespace {

// A short name for the global settings, not a copy. The rows below store addresses of its fields,
// so a value written through them changes invset itself. Being at namespace scope, it can be used
// in the lambdas without a capture.
InversionSettings& s = invset;

// Gives the message to show, or null when the survey is not cross-borehole. As a function it looks
// at the survey when it is called, so the answer follows the data read in since the rows were
// built. The text is a literal, so the caller has nothing to free.
const char* crossboreholerefusal() {
  return survey.earray == kCrossBorehole ? "Hello, this option is not relevant\nfor cross-borehole data." : nullptr;
}

// ---- hooks --------------------------------------------------------------------------------------

// Only 2 and 4 node columns exist; anything else stored earlier becomes 4.
void acceptnodes(plat::Window) {
  // The FgsDiaBox row checks button 780 for every value but 2. A stored 3 therefore shows as 4
  // columns, and this line makes the setting agree with what was shown.
  if (s.nodesper != 2 && s.nodesper != 4) s.nodesper = 4;
}

// The finer meshes need 4 node columns per electrode interval.
void acceptmesh(plat::Window) {
  // Mesh type 1 or 2 with 2 columns raises the columns to 4. Going back to the normal mesh does
  // not lower them again, so the earlier 2 is not restored.
  if (s.meshtype > 0 && s.nodesper < 4) s.nodesper = 4;
}

}  // namespace

// Builds a new table at each call. The texts are lambdas, so they show the settings as they are
// when the dialog asks, not when the table was built. A radio entry pairs a control id with the
// value it stands for, and ids need not rise with the values. Members left out of a row keep their
// defaults, and those named must follow the order of their declaration in SettingsDialog, or the
// row does not compile.
std::vector<SettingsDialog> changesettingsrows() {
  return {
      {.templatename = "DampDiaBox",
       .present = {{753, From::dialog, [] { return strf("Initial Damping factor is %.3f", s.dampinit); }},
                   {754, From::dialog, [] { return strf("Minimum Damping factor is %.3f", s.dampmin); }}},
       .edits = {{755, &s.dampinit, "%.3f", EditKind::real, range(0.01, 1)},
                 {756, &s.dampmin, "%.3f", EditKind::real, range(0.001, 0.25)}}},

      {.templatename = "DampVertDiaBox",
       .present = {{1051, From::dialog,
                    [] { return strf("Factor to increase damping factor is %.2f.", s.dampdepth); }}},
       .radios = {{&s.dampdepthauto, {{1920, 0}, {1921, 1}}}},
       .edits = {{1052, &s.dampdepth, "%.2f", EditKind::real, range(1, 2, Keep::zero)}}},

      {.templatename = "TypeConvDiaBox",
       .present = {{992, From::msgline1,
                    [] {
                      // The literals are turned into a std::string so that the lambda returns a
                      // string of its own, as those using strf do. A nonzero optdamp counts as on.
                      return std::string(s.optdamp ? "Program will attempt to optimise damping factor."
                                                   : "Program does not attempt to optimise damping factor.");
                    }}},
       .radios = {{&s.optdamp, {{993, 0}, {994, 1}}}}},

      // A new reference type stays after Cancel, and neither button sets dlgresult.
      {.templatename = "RangeDiaBox",
       .radios = {{&s.limitres, {{1541, 0}, {1542, 1}}}, {&s.reftype, {{1545, 0}, {1546, 1}}}},
       .edits = {{1543, &s.upperlimit, "%.1f", EditKind::real, atleast(3)},
                 {1544, &s.lowerlimit, "%.3f", EditKind::real, atmost(0.3333)}},
       .restoreonly = {&s.limitres},
       .keepsdlgresult = true},

      {.templatename = "VhfDiaBox",
       .present = {{772, From::msgline2,
                    [] { return strf("Ratio of the vertical/horizontal filter weight is %.2f.", s.vhratio); }}},
       .edits = {{773, &s.vhratio, "%.1f", EditKind::real, {}, EditUse::msgline1, 14}},
       .frame = {FrameRule::parsetext, &s.vhratio, range(0.25, 4, Keep::notpositive)}},

      {.templatename = "FgsDiaBox",
       .radios = {{&s.nodesper, {{779, 2}, {780, 4}}, [](int v) { return v == 2 ? 779 : 780; }}},
       .accepted = acceptnodes,
       .refusal = crossboreholerefusal},

      {.templatename = "FemDiaBox",
       .present = {{970, From::msgline1,
                    [] {
                      // The text and the button lambda below use the same test, zero or not. A
                      // stored 5 would thus give the finite-element text and check 972, although
                      // the pairs list only 0 and 1.
                      return std::string(s.usefem ? "The finite-element method is used."
                                                  : "The finite-difference method is used.");
                    }}},
       .radios = {{&s.usefem, {{971, 0}, {972, 1}}, [](int v) { return v ? 972 : 971; }}}},

      {.templatename = "MeshDiaBox",
       .present = {{974, From::dialog,
                    [] {
                      // Only 0 and 1 are tested; the last text serves 2 and whatever else is
                      // stored.
                      return std::string(s.meshtype == 0   ? "The normal mesh is used."
                                         : s.meshtype == 1 ? "The finer mesh is used."
                                                           : "The finest mesh is used.");
                    }}},
       .radios = {{&s.meshtype, {{975, 0}, {976, 1}, {977, 2}}}},
       .accepted = acceptmesh,
       .refusal = crossboreholerefusal},

      {.templatename = "LinescDiaBox",
       .present = {{758, From::msgline1,
                    [] {
                      // The buttons run against the values: 759 stands for 2, 760 for 1 and 761
                      // for 0. The text goes by the value, so reordering the buttons does not
                      // affect it.
                      return std::string(s.linesearch == 0   ? "Line search is never used."
                                         : s.linesearch == 1 ? "Line search is sometimes used."
                                                             : "Line search is always used.");
                    }}},
       .radios = {{&s.linesearch, {{759, 2}, {760, 1}, {761, 0}}}}},

      {.templatename = "LinespDiaBox",
       .present = {{763, From::msgline2,
                    [] { return strf("Percent change in RMS error for line search is %.1f.", s.lsrmschange); }}},
       .edits = {{764, &s.lsrmschange, "%.1f", EditKind::real, {}, EditUse::msgline1, 14}},
       .frame = {FrameRule::parsetext, &s.lsrmschange, range(0.5, 100)}},

      {.templatename = "ClmDiaBox",
       .present = {{766, From::msgline2,
                    [] { return strf("Convergence limit settting is %4.2f percent.", s.convlimit); }}},
       .edits = {{767, {}, nullptr, EditKind::real, {}, EditUse::msgline1, 14}},
       .frame = {FrameRule::parsetext, &s.convlimit, range(0.1, 20, Keep::notpositive)}},

      {.templatename = "ConvRMSDiaBox",
       .edits = {{1911, &s.rmslimit, "%.3f", EditKind::real, range(0.1, 30)}}},

      // The dialog makes 0 or less 1; the main frame then lowers more than 25 to 25.
      {.templatename = "NitDiaBox",
       .present = {{769, From::msgline1, [] { return strf("Number of iterations is %d.", s.niter); }}},
       .edits = {{770, &s.niter, nullptr, EditKind::whole, atleast(1)}},
       .frame = {FrameRule::clampfield, &s.niter, range(1, 25)}},

      {.templatename = "BcutDiaBox",
       .edits = {{1281, &s.borecutoff, "%.5f", EditKind::real, range(0.0005, 0.02)}}},

      {.templatename = "OciDiaBox",
       .present = {{781, From::msgline1,
                    [] {
                      // Value 2 has no test of its own and falls through to the logarithmic text,
                      // as would a stray value such as 0, for which no button is listed. For the
                      // listed values the button id is 781 plus the value: 3 gives 784.
                      return std::string(s.contouropt == 1   ? "Linear contour intervals"
                                         : s.contouropt == 3 ? "User Defined linear contour intervals"
                                         : s.contouropt == 4 ? "User Defined logarithmic contour intervals"
                                                             : "Logarithmic contour intervals");
                    }}},
       .radios = {{&s.contouropt, {{782, 1}, {783, 2}, {784, 3}, {785, 4}}}}},

      {.templatename = "ShowSectionsBox",
       .present = {{1026, From::msgline1,
                    [] {
                      // Here the first button, 1027, stands for 1 and the second for 0, the
                      // reverse of the optdamp and usefem rows. Copying a pair from those rows
                      // would swap the meaning of the buttons.
                      return std::string(s.showsections ? "The pseudosections are displayed."
                                                        : "The pseudosections are not displayed.");
                    }}},
       .radios = {{&s.showsections, {{1027, 1}, {1028, 0}}}},
       .refusal = crossboreholerefusal},
  };
}
