// The inversion's questions and warnings, the check of calculated apparent
// resistivities, the time-series work-file names and the IP results block.
//
// Every builder writes its whole text into the caller's buffer buf of size
// bytes (cut short and always terminated when the buffer is smaller; 600 bytes
// hold every text with its numbers). The caller shows the text.
#pragma once

#include <cstddef>

#include "platform/types.h"

// Size of a message buffer that holds every text of the engine.
constexpr size_t kLsqMessageSize = 600;

void msgcreatefile(char* buf, size_t size);
void msgcreateskip(char* buf, size_t size);
// Beeps first; a count above 1 names the number of time series.
void msgdisktl(int count, char* buf, size_t size);
// Beeps first.
void msgmemtl(char* buf, size_t size);
void msgsaveerr(char* buf, size_t size);
// change and limit are percentages.
void msgrmschange(char* buf, size_t size, float change, float limit);
// block is the number of the block within its layer, level the layer.
void msglowres(char* buf, size_t size, int block, int level, float value);
void msghighres(char* buf, size_t size, int block, int level, float value);
void msgcontrast(char* buf, size_t size);
// The least-squares failure text that msglsqerr shows.
void msglsqerrtext(char* buf, size_t size);
// Writes the least-squares failure text into buf and shows it in a message box
// owned by owner (caption "Error Message", warning icon, OK); returns the answer.
int msglsqerr(char* buf, size_t size, plat::Window owner);

// One-line progress display in green at the top left of dc: blanks the place
// with 41 spaces, draws the text in green and sets the text colour to black.
void textgreen(const char* text, plat::Dc dc);

// Checks count calculated apparent resistivities in order and stops at the
// first implausible one: 1 when it is not above 1e-6 (negative or too small),
// 2 when it is above 1e8, 0 when all are plausible. On 1 or 2 buf receives the
// text naming the datum (counted from 1), followed by the advice on far remote
// electrodes when farremote is set and on the range limit when robust is set.
int msgappres(int farremote, int robust, int count, const float* values, char* buf, size_t size);

// Work-file names of time series k: copies name1 and name2 into out1 and out2
// (each at least as long as its source) with the last character replaced by
// 'A' + k ('A' for k <= 0) and the one before it by 't'. Returns k.
int tsfilename(int k, const char* name1, const char* name2, char* out1, char* out2);

// Appends the IP model and the calculated apparent IP of one iteration to the
// inversion results file. xblock is the column-major block-boundary table
// (leading dimension xbstride, one column per layer), nblay the blocks per layer,
// zd the layer-boundary depths in unit spacings; per datum its first electrode,
// spacing (in unit spacings) and n factor; ipmodel one value per block in model
// order; ipcalc one value per datum; ipmisfit the RMS chargeability residual.
// The block is appended whole, in CR LF lines, or not at all. Returns 0, or 1
// when the file cannot be opened or the write fails (the file then keeps its
// length from before the call).
int writeipres(const char* resultsfile, const int* xblock, const int* nblay, float x0, int earray,
               float unitspac, const int* firstelec, const int* spacing, const float* nfactor,
               int mdata, const float* ipcalc, float ipmisfit, int iteration, int nlayers,
               const float* ipmodel, const float* zd, int xbstride);
