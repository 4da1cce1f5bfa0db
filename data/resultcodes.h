// Result codes that routines of kalvorin return to their callers.
//
// 0 is success and 113 means the user stopped the computation; every
// routine documents its other codes next to its declaration. A short read or
// write is always a different code from a file that cannot be opened.
#pragma once

enum ResultCode : int {
  kOk = 0,          // success
  kStopped = 113,   // stopped by the user (Esc, Q, the Quit window or a quit message)
};
