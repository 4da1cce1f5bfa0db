// plotst of a Schwarz-Christoffel model (a line of 100 electrodes, 20 layers, a map of 50 vertices) at 1024 x 768: the first call, which transforms the model, and a redraw of the transformed one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/benchwindow.h"
#include "draw/draw.h"
#include "forward/scmap.h"

namespace {

constexpr int kIss = 100, kLayers = 20, kVertices = 50;

// Owns the arrays and scalars that m points into. Once build has run, the vectors must not grow
// and the struct must not be copied or moved, or m would point at the wrong storage.
struct Model {
  std::vector<float> wx, wy, pre, ang, flatelec, zd;
  std::vector<float> xelec, zelec, xwork, zwork;
  std::vector<int> rowcount;
  std::vector<float> pos, depth, ptvalues, ptx, ptz, xcell, zcell, cellval, cornx, cornz, levels;
  float ax = 0, ay = 0, xscale = 9;
  int transformed = 0, nexty = 0;
  TopoModel m;
};

// Rolling ground with a vertex every second electrode (last first, as the
// map keeps them), the map fitted, electrodes placed on the ground.
void build(Model& d) {
  // The vertices divide the line evenly: i = 49 gives x = 99, the last electrode, and i = 0 gives
  // x = 0, with steps of 99/49, about 2.02.
  for (int i = kVertices - 1; i >= 0; --i) {
    const float x = 2.0f * static_cast<float>(i) * (kIss - 1) / (2.0f * (kVertices - 1));
    d.wx.push_back(x);
    d.wy.push_back(3.0f * std::sin(x / 15.0f) + 0.7f * std::sin(x / 4.3f));
  }
  d.pre.resize(kVertices);
  d.ang.resize(kVertices);
  std::vector<double> side(kVertices - 1);
  // The map has to be fitted before the electrode loop, which passes its prevertices and angles to
  // mapsc.
  fitsc(d.wx.data(), d.wy.data(), d.pre.data(), d.ang.data(), d.ax, d.ay, kVertices, side.data());
  for (int i = 0; i < kIss; ++i) {
    const float x = static_cast<float>(i);
    d.xelec.push_back(x);
    // The same ground formula as for the vertices, so the electrodes follow the fitted outline,
    // apart from its straight sides between vertices.
    d.zelec.push_back(3.0f * std::sin(x / 15.0f) + 0.7f * std::sin(x / 4.3f));
    d.flatelec.push_back(mapsc(x, d.pre.data(), d.wx.data(), d.wy.data(), d.ang.data(), d.ax, d.ay, kVertices));
  }
  d.xwork.resize(kIss + 1);
  d.zwork.resize(kIss + 1);
  d.zd.push_back(0);
  // Layer boundaries, one more than there are layers: each layer is 10 % thicker than the one
  // above, giving 0, 0.5, 1.05, 1.655 and so on.
  for (int l = 1; l <= kLayers; ++l) d.zd.push_back(d.zd.back() + 0.5f * std::pow(1.1f, static_cast<float>(l - 1)));
  for (int l = 0; l < kLayers; ++l) {
    const float top = d.zd[l], bottom = d.zd[l + 1];
    // A row has a point every half electrode spacing from 0 to 99, which makes 199 points, all at
    // the middle depth of the layer.
    d.rowcount.push_back(2 * (kIss - 1) + 1);
    for (int j = 0; j <= 2 * (kIss - 1); ++j) {
      d.pos.push_back(0.5f * static_cast<float>(j));
      d.depth.push_back(0.5f * (top + bottom));
      d.ptvalues.push_back(50.0f + 10.0f * std::sin(0.1f * static_cast<float>(j)) + 5.0f * static_cast<float>(l));
    }
    for (int c = 0; c + 1 < kIss; ++c) {
      const float x0 = static_cast<float>(c);
      // Four corners per cell, in the order top left, bottom left, bottom right, top right; xcell
      // and zcell must keep the same order.
      d.xcell.insert(d.xcell.end(), {x0, x0, x0 + 1, x0 + 1});
      d.zcell.insert(d.zcell.end(), {top, bottom, bottom, top});
      d.cellval.push_back(50.0f + 5.0f * static_cast<float>(l));
    }
  }
  d.ptx.resize(d.pos.size());
  d.ptz.resize(d.pos.size());
  d.cornx.resize(d.xcell.size());
  d.cornz.resize(d.xcell.size());
  // Levels run from 40 to 190 in steps of 10, which covers the point values of 40 to 155.
  for (int k = 0; k < 16; ++k) d.levels.push_back(40.0f + 10.0f * static_cast<float>(k));

  // The pointers are taken only now, when the vectors have their final sizes, since an earlier
  // push_back could have moved the data.
  TopoModel& m = d.m;
  m.maintitle = "Benchmark line";
  m.iss = kIss;
  m.xelec = d.xelec.data();
  m.zelec = d.zelec.data();
  m.xwork = d.xwork.data();
  m.zwork = d.zwork.data();
  m.topox = d.xelec.data();
  m.topoz = d.zelec.data();
  m.tcal = 1;
  m.prevertex = d.pre.data();
  m.vertx = d.wx.data();
  m.verty = d.wy.data();
  m.ang = d.ang.data();
  m.ax = d.ax;
  m.ay = d.ay;
  m.nvert = kVertices;
  m.flatelec = d.flatelec.data();
  // Length of the line in electrode spacings over its length in mapped coordinates, so it is the
  // mean scale between the two.
  m.depthdiv = (kIss - 1) / (d.flatelec.back() - d.flatelec.front());
  m.nlayers = kLayers;
  m.rowcount = d.rowcount.data();
  m.npoints = static_cast<int>(d.pos.size());
  m.pos = d.pos.data();
  m.depth = d.depth.data();
  m.ptvalues = d.ptvalues.data();
  m.ptx = d.ptx.data();
  m.ptz = d.ptz.data();
  m.xcell = d.xcell.data();
  m.zcell = d.zcell.data();
  m.cellval = d.cellval.data();
  m.cornx = d.cornx.data();
  m.cornz = d.cornz.data();
  m.transformed = &d.transformed;
  m.nlevels = 16;
  m.levels = d.levels.data();
  m.top = 100;
  m.xscale = &d.xscale;
  m.vexag = 1;
  m.nexty = &d.nexty;
}

void run(benchmark::State& state, bool first) {
  benchwindow::Window w("PlotStBench", 1024, 768);
  Model d;
  build(d);
  plat::TextMetrics tm;
  // The metrics are those of the font selected in the device context, so the text font goes in
  // first.
  plat::selectobject(w.dc, dispset.textfont);
  plat::gettextmetrics(w.dc, &tm);
  TopoModel& m = d.m;
  m.charwidth = tm.avecharwidth;
  m.charheight = tm.height;
  m.clientwidth = 1024;
  m.clientheight = 768;
  m.hwnd = w.win;
  m.hdc = w.dc;
  m.brushes = dispset.brushes;
  m.pens = dispset.pens;
  m.textfont = dispset.textfont;
  // An untimed call, so that the redraw case starts from a model already transformed.
  plotst(m);
  for (auto _ : state) {
    // Clearing the flag that m.transformed points to makes the next call transform the model
    // again.
    if (first) d.transformed = 0;
    benchmark::DoNotOptimize(plotst(m));
  }
}

void BM_plotst_first(benchmark::State& state) { run(state, true); }
void BM_plotst_redraw(benchmark::State& state) { run(state, false); }

BENCHMARK(BM_plotst_first)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plotst_redraw)->Unit(benchmark::kMillisecond);

}  // namespace
