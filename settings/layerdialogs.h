// The layer-depth dialogs: the growth of the layer thickness (LthDiaBox) and the depth of each layer (DlyDiaBox).
//
// Both work on the depth table zd of modelgeom (in unit electrode spacings,
// zd[0] = 0 the surface, zd[k] the base of layer k). What follows either
// dialog (checking the depths typed, laying the model out again) is the
// main frame's.
#pragma once

#include "platform/types.h"

// Template names.
inline constexpr const char* kLthDiaBox = "LthDiaBox";
inline constexpr const char* kDlyDiaBox = "DlyDiaBox";

// Control ids.
enum : int {
  kLthTenPercent = 787,   // LthDiaBox radio: incrm 0 (layerfactor 1.1 at once)
  kLthQuarter = 788,      // radio: incrm 1 (layerfactor 1.25 at once)
  kLthUserDefined = 789,  // radio: incrm 2
  kLthFirstLayer = 1788,  // edit: firstlayer, 0.25..1.5 (read only for incrm 2)
  kLthFactor = 1789,      // edit: layerfactor, 1..1.5 (read only for incrm 2)
  kLthAllowNo = 1790,     // radio: allowmore 0
  kLthAllowYes = 1791,    // radio: allowmore 1
  kLthDepthRange = 1792,  // edit: depthfactor, 1..5

  kDlyDepthScale = 1431,  // DlyDiaBox edit: the depth scaling factor
  kDlyOk = 187,
  kDlyCancel = 188,
  kDlyPresentFirst = 1800,  // static of layer k: 1799 + k
};
// Layers DlyDiaBox has room for.
constexpr int kDlyLayers = 40;
// The "New Depth" edit box of layer k (1..40): 800..827 for layers 1-28,
// 829..840 for layers 29-40 (there is no 828).
constexpr int dlyeditid(int k) { return k <= 28 ? 799 + k : 800 + k; }

// LthDiaProc is the settings table's procedure of LthDiaBox (settingsdialogproc).
//
// On OK with a user-defined model (incrm 2) firstlayer and layerfactor are
// read and clamped, and zd[0 .. nlayersmax] is rebuilt: zd[0] = 0, zd[1] =
// firstlayer, zd[k] = zd[k-1] + layerfactor x (zd[k-1] - zd[k-2]).

// DlyDiaBox: the depth of each layer in metres (depth x unitspac) and a
// scaling factor. It edits the work table zdnew of modelgeom, copied from
// zd[0 .. nlayers] when it opens. Enter moves the focus to the next layer's
// box and Esc to the previous one; only OK (187) and Cancel (188) close it.
// OK: each non-empty box k (1..nlayers) gives zdnew[k] = value / unitspac;
// a non-empty scaling factor goes to depthscale and depthfactor, depthscale
// gets its old value back when the factor is below 0.7 or above 2, the
// work depths 1..nlayers are multiplied by depthscale and depthscale
// becomes 1; dlgresult 1, ends with 1. Cancel: dlgresult 2, ends with 0
// (zdnew is then not to be used).
intptr_t DlyDiaProc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp);
