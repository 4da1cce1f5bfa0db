// The offer of the incomplete Gauss-Newton method after a model layout.
#pragma once

#include <cstdint>

#include "platform/types.h"

// With d datum points and c model cells: returns the solver method to use
// from now on. The method is kept as it is for small problems (d x c and
// c x c both at most 10,890,000), when it is already 2 or more, and when the
// Jacobian (4 d c bytes) would take at least seven eighths of memlimit (the
// incomplete method keeps it in memory). Otherwise the user is asked; Yes
// clears cgflag (the solver dialog's "no method chosen") and returns 2, No
// returns present. The answer is stored in dlgresult.
int askincgn(int64_t d, int64_t c, int present, int64_t memlimit, int32_t& cgflag, plat::Window w);
