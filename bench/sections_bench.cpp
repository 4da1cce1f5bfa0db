// plotsections drawing the measured, calculated and contoured model sections of a display at 1024 x 768, with band polygons and with the cell flood fill: the 96-electrode dipole-dipole line of the calresis benchmark (its calculated values) and a line of 15,000 datum points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "../tests/forward/fdsurvey.h"
#include "bench/benchwindow.h"
#include "bench/eigenreference.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "draw/draw.h"
#include "forward/calresis.h"
#include "platform/headless/headless.h"
#include "state/inversionsettings.h"

namespace {

using namespace plat;

// A pseudosection in rows (one row per a and n, by pseudodepth, points by x)
// and a model of block centres in layers.
struct Display {
  // The data arrays run in parallel, row after row, with rowcount telling where each row ends; the
  // model arrays do the same with blocksperlayer.
  int nelec = 0;
  std::vector<float> xelec, datx, depth, measured, calculated;
  std::vector<int> rowcount, nfactor;
  std::vector<float> afactor;
  std::vector<float> modelx, modeldepth, model;
  std::vector<int> blocksperlayer;
  std::vector<float> levels;
};

void addrows(Display& d, const std::vector<fdsurvey::Datum>& data, const std::vector<float>& values) {
  // The key sorts rows by depth, then a, then n. Depth alone would not do: a = 1, n = 3 and a = 2,
  // n = 1 both lie at 0.8 but must remain separate rows.
  std::map<std::pair<float, std::pair<int, float>>, std::vector<std::pair<float, float>>> rows;
  for (size_t k = 0; k < data.size(); ++k) {
    const fdsurvey::Datum& t = data[k];
    // The middle of the array, with electrode 1 at x = 0: e = 1, a = 2, n = 1 spans 0 to 6 and is
    // placed at 3.
    const float x = static_cast<float>(t.e - 1) + 0.5f * static_cast<float>(t.a) * (t.n + 2);
    const float z = 0.2f * static_cast<float>(t.a) * (t.n + 1);
    rows[{z, {t.a, t.n}}].push_back({x, values[k]});
  }
  for (auto& [key, pts] : rows) {
    std::sort(pts.begin(), pts.end());
    d.rowcount.push_back(static_cast<int>(pts.size()));
    for (const auto& [x, v] : pts) {
      d.datx.push_back(x);
      d.depth.push_back(key.first);
      // The measured values are set 5 % above the calculated ones, so the two sections are not the
      // same.
      d.measured.push_back(v * 1.05f);
      d.calculated.push_back(v);
      // The cast drops the fraction of an n that is not whole, although the row key above keeps
      // it.
      d.nfactor.push_back(static_cast<int>(key.second.second));
      d.afactor.push_back(static_cast<float>(key.second.first));
    }
  }
}

void addmodel(Display& d, int nlayers, const std::function<float(float, float)>& rho) {
  for (int l = 0; l < nlayers; ++l) {
    // The boundaries are 0, 0.55, 1.2, 1.95 and so on. Both ends use one formula, so the bottom of
    // a layer is the top of the next.
    const float z0 = 0.5f * l * (1 + 0.1f * l), z1 = 0.5f * (l + 1) * (1 + 0.1f * (l + 1));
    // One block between each two neighbouring electrodes, with its centre at i + 0.5.
    d.blocksperlayer.push_back(d.nelec - 1);
    for (int i = 0; i + 1 < d.nelec; ++i) {
      d.modelx.push_back(i + 0.5f);
      d.modeldepth.push_back(0.5f * (z0 + z1));
      d.model.push_back(rho(i + 0.5f, 0.5f * (z0 + z1)));
    }
  }
}

float anomaly(int iss, float x, float z) {
  // For 96 electrodes the 10 block covers x from 44 to 52 and z from 1 to 3, bounds excluded;
  // elsewhere the value rises with depth, for example 120 at z = 2.
  return x > iss / 2 - 4 && x < iss / 2 + 4 && z > 1 && z < 3 ? 10.0f : 100.0f * (1.0f + 0.1f * z);
}

// The 96-electrode line with the values calresis calculates for its model.
std::unique_ptr<Display> line96() {
  // The settings and memory figures are globals, so they are set before calresis runs; the limit
  // is 16 GiB with nothing counted as used.
  setinvdefaults(invset);
  memlimit = int64_t{1} << 34;
  memused = 0;
  const int iss = 96;
  fdsurvey::Line line = fdsurvey::makeline(iss, 5, fdsurvey::alllevels(5, iss, 4, 8), benchref::layersfor(iss));
  line.setmodel([](float x, float z) { return anomaly(96, x, z); });
  FwdCall& call = line.prepare(0);
  calresis(call);
  auto d = std::make_unique<Display>();
  d->nelec = iss;
  addrows(*d, line.data, line.appres);
  addmodel(*d, line.nlayers, [](float x, float z) { return anomaly(96, x, z); });
  return d;
}

// A dipole-dipole line of 1010 electrodes, n to 15: 15,000 datum points.
std::unique_ptr<Display> line15000() {
  const int iss = 1010;
  std::vector<fdsurvey::Datum> data;
  std::vector<float> values;
  // n = 1 has 1,007 positions and n = 15 has 993, an average of 1,000 over 15 rows, which gives
  // exactly 15,000 points.
  for (int n = 1; n <= 15; ++n)
    for (int e = 1; e + n + 2 <= iss; ++e) {
      data.push_back({e, 1, static_cast<float>(n)});
      const float x = e + 0.5f * (n + 2), z = 0.2f * (n + 1);
      values.push_back(100 + 60 * std::sin(x * 0.05f) * std::cos(z * 0.8f));
    }
  auto d = std::make_unique<Display>();
  d->nelec = iss;
  addrows(*d, data, values);
  addmodel(*d, 12, [](float x, float z) { return 100 + 60 * std::sin(x * 0.05f) * std::cos(z * 0.8f); });
  return d;
}

Display& display(int which) {
  // Each line is built once and reused for both fill types, so calresis runs a single time for the
  // 96-electrode line. Any number other than 96 selects the long line.
  static std::map<int, std::unique_ptr<Display>> cache;
  auto& slot = cache[which];
  if (!slot) {
    slot = which == 96 ? line96() : line15000();
    Display& d = *slot;
    for (int i = 0; i < d.nelec; ++i) d.xelec.push_back(static_cast<float>(i));
    float hi = 0;
    // rminmax returns the smallest value and puts the largest in hi, so it has to run before the
    // levels are worked out.
    const float lo = rminmax(static_cast<int>(d.calculated.size()), d.calculated.data(), hi);
    // The levels are evenly spaced in the logarithm and stay inside the range: for 10 to 1000 they
    // would run from about 11.5 to 866. This needs lo above zero.
    for (int k = 0; k < 16; ++k) d.levels.push_back(lo * std::pow(hi / lo, (k + 0.5f) / 16));
  }
  return *slot;
}

struct Screen : benchwindow::Window {
  Screen() : Window("BenchSections", 1024, 768) {}
};

void BM_Plotsections(benchmark::State& state) {
  static Screen screen;
  Display& d = display(static_cast<int>(state.range(0)));
  // The fill type goes through the global display settings and not through the SectionSet, so it
  // is set again for each run.
  dispset.filltype = static_cast<int>(state.range(1));
  SectionScale scale;
  // Besides returning the spacing, this call fills scale, whose width and character sizes are
  // copied into the set below.
  const float xspac = calxspac(0, 5, 0, d.xelec.data(), 1, d.nelec, 80, 40, scale, screen.win, screen.dc);
  std::vector<float> levels = d.levels;
  SectionSet s;
  s.shown[0] = s.shown[1] = s.shown[2] = 1;
  s.ndisp = 3;
  s.top = 100;
  s.left = 80;
  s.clientwidth = scale.clientwidth;
  s.charwidth = scale.charwidth;
  s.charheight = scale.charheight;
  s.xspac = xspac;
  // A spacing of 2 gives 0.25; at 8 both branches give 1, so there is no jump.
  s.vexag = xspac < 8 ? xspac / 8 : 1;  // sections of a long line stretched to be seen
  // Layers were added from the top down, so the last model depth is the deepest centre; the 0.5
  // adds room below it.
  s.depthextent = d.modeldepth.back() + 0.5f;
  s.title = "Benchmark line";
  s.nlevels = 16;
  s.levels = levels.data();
  s.levels2 = levels.data();
  s.xelec = d.xelec.data();
  s.nelectrodes = d.nelec;
  s.arraytype = 5;
  // From here on the set mostly receives pointers into the cached Display, whose vectors must not
  // change size while it is in use.
  s.ndata = static_cast<int>(d.datx.size());
  s.datx = d.datx.data();
  s.datdepth = d.depth.data();
  s.nrows = static_cast<int>(d.rowcount.size());
  s.rowcount = d.rowcount.data();
  s.measured = d.measured.data();
  s.calculated = d.calculated.data();
  s.nfactor = d.nfactor.data();
  s.afactor = d.afactor.data();
  s.modelx = d.modelx.data();
  s.modeldepth = d.modeldepth.data();
  s.blocksperlayer = d.blocksperlayer.data();
  s.nlayers = static_cast<int>(d.blocksperlayer.size());
  s.nmodel = static_cast<int>(d.model.size());
  s.model = d.model.data();
  s.hwnd = screen.win;
  s.hdc = screen.dc;
  s.brushes = dispset.brushes;
  s.pens = dispset.pens;
  s.textfont = dispset.textfont;
  s.exitfont = dispset.textfont;
  for (auto _ : state) {
    // Each pass starts from a cleared window; the clearing is inside the timed loop and counts
    // towards the result.
    clearpaint(screen.win);
    benchmark::DoNotOptimize(plotsections(s));
    // Drops what the headless platform recorded during the pass, so the record does not grow with
    // the number of iterations.
    headless::cleartranscript();
  }
  state.counters["data"] = s.ndata;
  state.counters["modelpoints"] = s.nmodel;
}

BENCHMARK(BM_Plotsections)
    ->Name("Plotsections")
    ->ArgNames({"line", "filltype"})
    ->Args({96, 2})
    ->Args({96, 0})
    ->Args({15000, 2})
    ->Args({15000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
