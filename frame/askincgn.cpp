// The offer of the incomplete Gauss-Newton method after a model layout.
#include "frame/askincgn.h"

#include <cstdio>

#include "platform/platform.h"
#include "settings/dialogs.h"

namespace {

// Problems up to this many Jacobian entries (and c x c normal-equation
// entries) invert quickly enough with the standard method.
constexpr int64_t kSmallProblem = 10890000;

const char* const kOffer =
    "Your data set has %d data points,\nand the current model has %d cells.\nIt could take a long while to invert\n"
    "this data set using the standard\nGauss-Newton optimization method.\nIt might be possible to significantly\n"
    "reduce the inversion time by using\nthe incomplete Gauss-Newton method.\n\nIf you wish to use the incomplete\n"
    "Gauss-Newton method, click 'Yes' below.\n\nIf you click 'No', the default standard\n"
    "Gauss-Newton method will be used.\n";

}  // namespace

int askincgn(int64_t d, int64_t c, int present, int64_t memlimit, int32_t& cgflag, plat::Window w) {
  if (d * c <= kSmallProblem && c * c <= kSmallProblem) return present;
  if (present >= 2) return present;
  // Compared as 8 x bytes against 7 x memlimit, so no rounding decides it.
  if (8 * (4 * d * c) >= 7 * memlimit) return present;
  char text[1024];
  std::snprintf(text, sizeof text, kOffer, static_cast<int>(d), static_cast<int>(c));
  dlgresult = plat::messagebox(w, text, "Incomplete Gauss-Newton method", plat::kMbYesNo | plat::kMbIconQuestion);
  if (dlgresult != plat::kIdYes) return present;
  cgflag = 0;
  return 2;
}
