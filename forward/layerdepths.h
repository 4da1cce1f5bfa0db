// Layer depths of the inversion model: the default depth series, the reader
// of a support file's header and depth list, and the depth step that Setmodel
// runs first.
//
// Depths zd are floats in unit electrode spacings, zd[0] = 0 the surface and
// zd[k] the bottom of layer k; a zd array holds nlayersmax + 5 entries.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/types.h"

// Bare name of the support file of an array code (the data set's earray, or
// earray2 for a general array with a stated arrangement) and growth mode
// (incrm 1: ".25", any other value: ".10"): "gradwen" for 1, 2, 3, 7,
// "gradtwo" for 4, "gradpdi" for 6, "graddip" for all others.
const char* supportfilename(int earray, int incrm);

// Default depth series of the growth mode (incrm 1 = 25 %, any other value =
// 10 %) in zd[0 .. nlayersmax]: 0, 0.5, 1.0 (1.05), then steps of 0.55
// (0.6875) growing by 1.1 (1.25); scaled by 0.86 / 0.512 for pole-pole (4),
// 0.42 / 0.512 for pole-dipole (6) and 0.35 / 0.512 for dipole-dipole (5).
void setdepths(int incrm, int earray, float* zd, int nlayersmax);

// Reads a support file's header (four little-endian signed 16-bit values:
// layer count, largest number of electrodes, record length in floats,
// records per layer) and its depth list (layer count + 1 little-endian
// floats, at most zdcap of them) from f, positioned at the start. Reading
// goes on after a failed read. Result: 0 when every read succeeded and every
// header value is at least 1; 1 otherwise.
int readpd(std::FILE* f, int& nlayersfile, int& maxelec, int& reclen, int& nrec, float* zd, int zdcap);

// What the depth step hands back besides zd.
struct DepthStepInfo {
  int nlayersm = 0;     // depths the support file supplies (nlayersmax when none is read)
  int nlayersmax1 = 0;  // layer count of the support file's header (0 when none is read)
};

// A failure of the model layout, after a beep: a box with the caption (by
// default "Error Message") and the warning icon owned by mainwin, or with
// batch set the one-line text as the status line, held for six seconds: a
// batch run waits for nobody.
void reportmodelfailure(int batch, plat::Window mainwin, const std::string& boxtext, const std::string& line,
                        const char* caption = "Error Message");

// The depth list of the open support file f (incrm 0 or 1): zd[0 ..
// nlayersmax] cleared, the file's leading increasing positive depths read
// (info.nlayersm of them, info.nlayersmax1 the header's layer count) and
// extrapolated by 10 % (25 % for incrm 1) per layer up to zd[nlayersmax + 2].
// zd holds nlayersmax + 5 floats. Result: 0; 1 when the file is unreadable
// (a failed read, a header value below 1, no positive depth, a list that
// does not start at 0, depths that run out of the float range).
int readdepthlist(std::FILE* f, int incrm, float* zd, int nlayersmax, DepthStepInfo& info);

// The depth step of Setmodel. With incrm 0 or 1 the path progdir + the
// support file's name (progdir ends with '/') is built in pdfilename
// (pdsize bytes) and the file's depths are read and extrapolated to
// zd[nlayersmax + 2] (the equatorial dipole-dipole array, code 8, computes
// its depths instead and sets incrm to 2); with incrm 2 zd stays as it is.
// A missing or unreadable file beeps and shows its message (a box owned by
// mainwin, or with batch set a status line and a 6-second pause).
// Result: 0, or 2 when the support file is missing or unreadable (zero
// layers, a header value below 1, no positive depth).
int modeldepths(int& incrm, int earray, const char* progdir, char* pdfilename, size_t pdsize, float* zd,
                int nlayersmax, int batch, plat::Window mainwin, DepthStepInfo& info);
