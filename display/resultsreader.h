// The state of one call of readifilei, shared by its stages (display/ only):
// the file image with its cursor, the scanners, the progress lines, the
// message boxes and the per-call work arrays.
#pragma once

#include <cstdarg>
#include <string>

#include "display/displaystate.h"
#include "display/readifilei.h"
#include "platform/memory.h"

// What a stage hands back: go on with the next stage, or end the call.
enum : int { kReadGoOn = -1 };

struct ResultsReader {
  ResultsReader(DisplayWindowState& win, const ResultsReadContext& c, const unsigned char* data, int nbytes);

  DisplayWindowState& w;
  const ResultsReadContext& ctx;
  const unsigned char* buf;
  int end;
  int cur = 0;
  bool refused = false;  // a refusal ended the call: nothing read stays
  bool datapart = true;  // still in the data part (a refusal there gives the window the focus back)
  int localabserror = 0, localresvalues = 0;
  int& abserror;
  int& resvalues;

  // Data-part values kept between the stages.
  int half = 0;      // general array: half-size model blocks
  float amin = 0;    // surface arrays: smallest spacing, metres

  // Per-call work arrays, sized once mdata is known (n = mdata + 1).
  plat::WorkBuffer<int> index4;      // 4 n
  plat::WorkBuffer<int> perm, permtmp;
  plat::WorkBuffer<float> datx, data;  // datum x and spacing, metres
  plat::WorkBuffer<float> key4;      // 4 n: the temporary depth key
  plat::WorkBuffer<float> ftmp, elx, elz;  // n x max(maxseries, 4): scratch and the electrode list
  float doitable[150] = {};
  bool allocwork();

  // Scanners on the image.
  std::string line(int max);         // readline
  float real();                      // readfloat
  int integer();                     // readint
  bool atend() const { return cur >= end; }
  // Four raw bytes at the cursor hold c.
  bool nextbytes(char c) const;

  // Progress lines.
  void showat(int x, const std::string& text);
  void show(const std::string& text) { showat(8, text); }
  void newline() { w.texty += w.lineh + 1; }

  // A message box (with a beep first when beep is set) ending the call as a
  // refusal; returns result.
  int refuse(int result, bool beep, const std::string& text, const char* caption, unsigned icon);
};

// Stages, in file order; each returns kReadGoOn or the call's result.
int readdatapart(ResultsReader& r);       // title to the last datum row
int readlevels(ResultsReader& r);         // electrode numbers, pseudodepths, levels
