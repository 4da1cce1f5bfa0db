// Results files for the reader tests written by the project's own writers:
// a data set read by the data-file reader, a block layout by hand, the data
// part and iteration blocks from printres or printresip, and a trailer from
// printtrailer on the same data set.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "data/servicestestutil.h"
#include "data/textscan.h"
#include "data/survey.h"
#include "display/readifileitestutil.h"
#include "forward/handlayout.h"
#include "forward/modelgeometry.h"
#include "invert/resultsfile.h"
#include "invert/resultstestutil.h"
#include "invert/resultstrailer.h"
#include "state/inversionsettings.h"

namespace readitest {

// A Wenner line of 14 electrodes (unit spacing 2 m from x = 10 m): spacing 1
// at electrodes 1 .. 11, spacing 2 at 1 .. 8, spacing 3 at 1 .. 5, values 100 + 2 i.
inline std::string wennerline() {
  std::string text = "Wenner for the results reader\n2.0\n1\n24\n0\n0\n";
  int i = 0;
  for (int a = 1; a <= 3; ++a)
    for (int e = 1; e <= 14 - 3 * a; ++e, ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%.1f,%.1f,%.2f\n", 10.0 + 2.0 * (e - 1), 2.0 * a, 100.0 + 2 * i);
      text += line;
    }
  return text + "0\n0\n0\n0\n0\n";
}

// The Wenner line above with three time series (intervals 2 and 5 days).
inline std::string timelapseline() {
  std::string text = "Time-lapse Wenner\n2.0\n1\n24\n0\n0\nTime sequence data\nNumber of time sections\n3\n"
                     "Time unit\nDays\nSecond time section interval\n2.0\nThird time section interval\n5.0\n";
  int i = 0;
  for (int a = 1; a <= 3; ++a)
    for (int e = 1; e <= 14 - 3 * a; ++e, ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "%.1f,%.1f,%.2f,%.2f,%.2f\n", 10.0 + 2.0 * (e - 1), 2.0 * a, 100.0 + 2 * i,
                    110.0 + i, 90.0 + 3 * i);
      text += line;
    }
  return text + "0\n0\n0\n0\n0\n";
}

// A pole-dipole line of 40 data, half of them with the pole on the right.
inline std::string poledipoleline() {
  std::string text = "Pole-dipole for the results reader\n1.0\n6\n40\n0\n0\n";
  for (int n : {1, 2, -1, -2})
    for (int i = 0; i < 10; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%d.0,1.0,%d,%.2f\n", 4 + i, n, 60.0 + 3.0 * i + n);
      text += line;
    }
  return text + "0\n0\n0\n0\n0\n";
}

struct WrittenRun {
  readertest::Reader in{capacity()};
  ModelGeometry g;
  InversionSettings set;
  readertest::TempDir dir;
  std::string path = dir.file("run.inv");
  int tsmode = kTimeSimultaneous;
  int iptype = 0;  // printresip with this IP type when above 0

  WrittenRun() {
    EXPECT_EQ(allocmodelgeometry(g, 8, 40, 400), 0);
    setinvdefaults(set);
  }
  SurveyData& s() { return in.s; }
  void read(const std::string& text) { ASSERT_EQ(in.text(text), 1) << in.ui.dump(); }
  void layers(const std::vector<float>& bottoms, const std::vector<std::vector<float>>& inner) {
    modeltest::handlayers(g, 12, 40.0f, bottoms, inner);
  }

  // Model resistivity of block b (0-based) of series t in iteration k; the
  // calculated values are the measured ones times factor(k, t), so that the
  // RMS of the logarithmic differences is |ln factor| for every datum.
  static float model(int k, int b, int t = 0) { return 20.0f + 3.0f * b + 0.5f * k + 7.0f * t; }
  static float factor(int k, int t = 0) { return 1.0f + 0.02f * k + 0.01f * t; }
  static float modelip(int k, int b) { return 0.01f * (b + 1) + 0.001f * k; }  // V/V
  static float calcip(int k, int i) { return 0.02f + 0.0005f * i + 0.001f * k; }  // V/V
  // The RMS written for iteration k of series t (fraction): that of the
  // values, or what misfit(k) gives.
  float (*misfit)(int k) = nullptr;
  float rmsof(int k, int t = 0) const { return misfit ? misfit(k) : std::fabs(std::log(factor(k, t))); }

  void create() {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }

  // The data part with the header and iterations first .. last.
  void write(int last, int first = 0) {
    const SurveyData& sd = in.s;
    const size_t m = static_cast<size_t>(sd.mdata), nb = static_cast<size_t>(g.nblocks);
    const int nt = sd.ntime;
    if (first == 0) create();
    for (int k = first; k <= last; ++k) {
      std::vector<float> calc(m * static_cast<size_t>(nt)), mod(nb * static_cast<size_t>(nt));
      std::vector<float> cip(m), mip(nb);
      std::vector<float> later;
      for (int t = 0; t < nt; ++t) {
        for (size_t i = 0; i < m; ++i) calc[t * m + i] = sd.ares[t * m + i] * factor(k, t);
        for (size_t b = 0; b < nb; ++b) mod[t * nb + b] = model(k, static_cast<int>(b), t);
        if (t > 0) later.push_back(rmsof(k, t));
      }
      for (size_t i = 0; i < m; ++i) cip[i] = calcip(k, static_cast<int>(i));
      for (size_t b = 0; b < nb; ++b) mip[b] = modelip(k, static_cast<int>(b));
      if (iptype > 0) {
        PrintResIpCall c;
        c.path = path.c_str();
        c.s = &sd;
        c.g = &g;
        c.iteration = k;
        c.iptype = iptype;
        c.rms = rmsof(k);
        c.calc = calc.data();
        c.calcip = cip.data();
        c.model = mod.data();
        c.modelip = mip.data();
        ASSERT_EQ(printresip(c), 0);
      } else {
        PrintResCall c;
        c.path = path.c_str();
        c.s = &sd;
        c.g = &g;
        c.iteration = k;
        c.ntime = nt;
        c.tsmode = tsmode;
        c.rms = rmsof(k);
        c.rmslater = later.data();
        c.calc = calc.data();
        c.model = mod.data();
        ASSERT_EQ(printres(c), 0);
      }
    }
    // A file of the data part alone: the part that waits for its first
    // block is put at the name.
    if (last == 0) resultstest::keepdatapart(path);
  }
  // A sequential section (series 2 ..) of iteration k.
  void section(int k) {
    const SurveyData& sd = in.s;
    const size_t m = static_cast<size_t>(sd.mdata), nb = static_cast<size_t>(g.nblocks);
    std::vector<float> calc(m * sd.ntime), mod(nb * sd.ntime), later;
    for (int t = 0; t < sd.ntime; ++t) {
      for (size_t i = 0; i < m; ++i) calc[t * m + i] = sd.ares[t * m + i] * factor(k, t);
      for (size_t b = 0; b < nb; ++b) mod[t * nb + b] = model(k, static_cast<int>(b), t);
      if (t > 0) later.push_back(rmsof(k, t));
    }
    PrintResCall c;
    c.path = path.c_str();
    c.s = &sd;
    c.g = &g;
    c.iteration = k;
    c.ntime = sd.ntime;
    c.tsmode = kTimeSection;
    c.rmslater = later.data();
    c.calc = calc.data();
    c.model = mod.data();
    ASSERT_EQ(printres(c), 0);
  }

  // A trailer on this run (no statistics) with what the call was set up with.
  TrailerCall trailer;
  void appendtrailer() {
    trailer.path = path.c_str();
    trailer.s = &in.s;
    trailer.g = &g;
    trailer.set = &set;
    trailer.programtitle = "KALVORIN test";
    trailer.winversion = "Linux";
    ASSERT_EQ(printtrailer(trailer), 0);
  }
  void appendtext(const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
};

}  // namespace readitest
