// Fixture of the display tests of the Display Sections Window: the window's
// state read from a results file, and recorders in place of the section
// drawers that keep copies of the records handed over.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/readintowindow.h"
#include "display/resultsruns.h"
#include "display/sectiondrawers.h"
#include "platform/uitest_fixture.h"
#include "settings/displaysettings.h"

namespace displaytest {

namespace hl = plat::headless;

// Copies n values so that a record stays valid after the caller's arrays are changed or released.
// A null pointer or a count of zero or less gives an empty vector.
template <class T>
std::vector<T> copyof(const T* p, int n) {
  return p && n > 0 ? std::vector<T>(p, p + n) : std::vector<T>();
}

// Holds copies only, no pointers into the window state, so tests may go on changing that state
// before they compare.
struct SetRecord {
  int kind = 0, ndisp = 0, top = 0, iptype = 0, iteration = 0, conductivity = 0, ndata = 0, nrows = 0;
  int shown[3] = {};
  std::string title;
  float errvalue = 0, vexag = 0;
  std::vector<float> measured, calculated, diff, model, levels, levels2, datx, datdepth, afactor;
  std::vector<int> rowcount, nfactor;
};

struct TopoRecord {
  int iss = 0, tcal = 0, nvert = 0, nlayers = 0, npoints = 0, top = 0, clientheight = 0, iptype = 0, info = 0;
  float ax = 0, ay = 0, depthdiv = 0, shiftx = 0, shiftz = 0, angle = 0, errvalue = 0;
  std::vector<float> xelec, zelec, vertx, verty, ang, prevertex, flatelec, distortion, ptvalues, cellval, levels;
  std::string title;
};

// Filled by several recorders, for blocks and for contoured sections; the blocks flag tells them
// apart.
struct BoreholeRecord {
  bool blocks = false;  // plotsectionsbor4; else plotmodsec
  int left = 0, second = 0, nlevels = 0;
  float hscale = 0;
  std::string title, caption;
  std::vector<float> values, levels;
};

// A model section drawn by contourxyz or plotlegend.
struct ModelRecord {
  bool blocks = false;  // plotlegend; else contourxyz
  int legend = 0, top = 0, iteration = 0;
  float rms = 0;
  std::string title, unit;
  std::vector<float> values;
};

struct Records {
  std::vector<SetRecord> sets;
  std::vector<ModelRecord> models;
  std::vector<TopoRecord> topos;
  std::vector<BoreholeRecord> boreholes;
  bool drawtopo = false;  // plotst also draws
  // Adds up the four lists, so a count of 0 means that no recorded drawer of any kind was called.
  size_t count() const { return sets.size() + topos.size() + boreholes.size() + models.size(); }
};

// The recorders are plain function pointers and cannot carry a fixture, so they reach their store
// through this function. Being inline, it gives one shared object to all test files of the
// program; the fixture empties it before and after each test.
inline Records& records() {
  static Records r;
  return r;
}

inline int recordsections(const SectionSet& s) {
  SetRecord r;
  r.kind = s.kind;
  r.ndisp = s.ndisp;
  r.top = s.top;
  r.iptype = s.iptype;
  r.iteration = s.iteration;
  r.conductivity = s.conductivity;
  r.ndata = s.ndata;
  r.nrows = s.nrows;
  for (int k = 0; k < 3; ++k) r.shown[k] = s.shown[k];
  r.title = s.title;
  r.errvalue = s.errvalue;
  r.measured = copyof(s.measured, s.ndata);
  r.calculated = copyof(s.calculated, s.ndata);
  r.diff = copyof(s.diffvalues, s.ndata);
  r.datx = copyof(s.datx, s.ndata);
  r.datdepth = copyof(s.datdepth, s.ndata);
  r.vexag = s.vexag;
  r.model = copyof(s.model, s.nmodel);
  r.levels = copyof(s.levels, s.nlevels);
  // Both level arrays are read with the one count nlevels, so a set that has levels2 must provide
  // as many values there as in levels.
  r.levels2 = copyof(s.levels2, s.nlevels);
  r.rowcount = copyof(s.rowcount, s.nrows);
  r.nfactor = copyof(s.nfactor, s.ndata);
  r.afactor = copyof(s.afactor, s.ndata);
  records().sets.push_back(r);
  // Stands for the y below the drawn section, as if each set were 100 high. The caller places the
  // next set from it: a set at 70 returns 170.
  return s.top + 100;
}

inline int recordtopo(TopoModel& m) {
  TopoRecord r;
  r.iss = m.iss;
  r.tcal = m.tcal;
  r.nvert = m.nvert;
  r.nlayers = m.nlayers;
  r.npoints = m.npoints;
  r.top = m.top;
  r.clientheight = m.clientheight;
  r.iptype = m.iptype;
  r.info = m.info;
  r.ax = m.ax;
  r.ay = m.ay;
  r.depthdiv = m.depthdiv;
  r.shiftx = m.shiftx;
  r.shiftz = m.shiftz;
  r.angle = m.angle;
  r.errvalue = m.errvalue;
  r.xelec = copyof(m.xelec, m.iss);
  r.zelec = copyof(m.zelec, m.iss);
  r.vertx = copyof(m.vertx, m.nvert);
  r.verty = copyof(m.verty, m.nvert);
  r.ang = copyof(m.ang, m.nvert);
  r.prevertex = copyof(m.prevertex, m.nvert);
  r.flatelec = copyof(m.flatelec, m.iss);
  // The distortion grid has one more point than electrodes and one more than layers, while the
  // cells below lie between electrodes. With 5 electrodes and 3 layers that is 6 x 4 = 24 points,
  // but 3 x 4 = 12 cells.
  r.distortion = copyof(m.distortion, (m.iss + 1) * (m.nlayers + 1));
  r.ptvalues = copyof(m.ptvalues, m.npoints);
  r.cellval = copyof(m.cellval, m.nlayers * (m.iss - 1));
  r.levels = copyof(m.levels, m.nlevels);
  r.title = m.maintitle;
  records().topos.push_back(r);
  // The copy is stored first because plotst may change the model it is given. It is called
  // directly and not through displaydrawers, whose entry points back to this recorder and would
  // make it call itself without end.
  if (records().drawtopo) return plotst(m);
  // nexty may be null, but transformed is written without a check, so a caller must always supply
  // it.
  if (m.nexty) *m.nexty = m.top + 100;
  *m.transformed = 1;
  return 1;
}

inline int recordmodsec(const ContourBoreholeSection& s) {
  BoreholeRecord r;
  r.left = s.left;
  // Layout 2 marks the right-hand section of a pair, which becomes second = 1.
  r.second = s.layout == 2 ? 1 : 0;
  r.nlevels = s.nlevels;
  r.hscale = s.hscale;
  r.title = s.title;
  r.caption = s.caption;
  r.values = copyof(s.values, s.nrows * s.ncols);
  r.levels = copyof(s.levels, s.nlevels);
  records().boreholes.push_back(r);
  return kSectionDrawn;
}

// plotbhsec: the blocks of a quadrilateral section.
inline int recordbhsec(const QuadSection& q, int*) {
  BoreholeRecord r;
  r.blocks = true;
  r.left = q.left;
  r.nlevels = q.nlevels;
  r.hscale = q.scale;
  r.title = q.caption;
  r.caption = q.unittext;
  r.values = copyof(q.values, q.nblocks);
  r.levels = copyof(q.levels, q.nlevels);
  records().boreholes.push_back(r);
  return kSectionDrawn;
}

// Keeps the number of levels but not their values, so levels stays empty in these records.
inline int recordbor4(const BoreholeSection& b, int*) {
  const QuadSection& q = b.section;
  BoreholeRecord r;
  r.blocks = true;
  r.left = q.left;
  // Here the second section of a pair is recognised by the centring of its colour bar, as there is
  // no layout field to read.
  r.second = q.centring == kBarTwoRows ? 1 : 0;
  r.nlevels = q.nlevels;
  r.hscale = q.scale;
  r.title = q.caption;
  r.caption = q.unittext;
  r.values = copyof(q.values, q.nblocks);
  records().boreholes.push_back(r);
  return kSectionDrawn;
}

// Records into the same list as recordlegend, so the order of models follows the order of drawing.
// The next section is placed 100 below the top when the caller asks for it.
inline int recordcontour(const ContourSection& s, int* nexty) {
  ModelRecord r;
  r.legend = s.legend;
  r.top = s.top;
  r.iteration = s.iteration;
  r.rms = s.errvalue;
  r.title = s.title;
  r.unit = s.unittext;
  r.values = copyof(s.values, s.ndata);
  records().models.push_back(r);
  if (nexty) *nexty = s.top + 100;
  return kSectionDrawn;
}

inline int recordlegend(const BlockSection& s, int* nexty) {
  ModelRecord r;
  // Marks the record as drawn in blocks, since contoured sections go into the same list.
  r.blocks = true;
  r.legend = s.legend;
  r.top = s.top;
  r.iteration = s.iteration;
  r.rms = s.rms;
  r.title = s.title;
  r.unit = s.unittext;
  r.values = copyof(s.values, s.nblocks);
  records().models.push_back(r);
  if (nexty) *nexty = s.top + 100;
  return kSectionDrawn;
}

// The program-wide window state read from a results file, the drawers recorded.
class DisplayFixture : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    dispset = DisplaySettings();
    // The arrays of the window state must be allocated before any file is read into them; if that
    // fails, the rest of the set-up makes no sense.
    ASSERT_EQ(commitdisplaystate(w, readitest::capacity()), 0);
    // Fixed text and window sizes make the expected positions plain numbers: five lines are 70,
    // and the right half of the window starts at 500.
    w.lineh = 14;
    w.charw = 8;
    w.clientw = 1000;
    w.clienth = 700;
    w.ncontour = 16;
    // The whole table is saved before its entries are replaced, so that TearDown can put back the
    // real drawers.
    saved = displaydrawers;
    displaydrawers.plotsections = &recordsections;
    displaydrawers.plotst = &recordtopo;
    displaydrawers.plotmodsec = &recordmodsec;
    displaydrawers.plotsectionsbor4 = &recordbor4;
    displaydrawers.contourxyz = &recordcontour;
    displaydrawers.plotlegend = &recordlegend;
    records() = Records{};
  }
  void TearDown() override {
    displaydrawers = saved;
    records() = Records{};
    // The arrays are released before the state is overwritten; in the other order their pointers
    // would be lost. The state is global, so the next test would otherwise inherit it.
    releasedisplaystate(w);
    w = DisplayWindowState{};
    dispset = DisplaySettings();
    UiFixture::TearDown();
  }
  // Reads and lays out a results file as the window would. The device context is held only for
  // this call and then set to null, so that nobody uses a released one.
  void read(const std::string& path) {
    std::snprintf(w.resultsname, sizeof w.resultsname, "%s", path.c_str());
    w.hdc = plat::getdc(main);
    w.texty = 8;
    readandlayout(w, main, false);
    plat::releasedc(main, w.hdc);
    w.hdc = nullptr;
    // Tests look only at what their commands do, so the messages and texts of the read itself are
    // dropped. Whatever a test wants to see in the transcript must happen after this call.
    hl::cleartranscript();
  }
  // A Wenner line of 14 electrodes with a model of 3 layers and iterations 1 .. last.
  void readwenner(readitest::WrittenRun& run, int last = 3) {
    // The order matters: the layers are laid over the data just read, write() puts out both, and
    // only then is there a file for the window to read.
    run.read(readitest::wennerline());
    run.layers({0.5f, 1.0f}, {{4, 8}, {6}, {}});
    run.write(last);
    read(run.path);
    // On failure this returns from the helper only, and the calling test goes on.
    ASSERT_EQ(w.niter, last) << hl::transcripttext();
  }
  // The ChooseIterBox (or ChooseIterTimeBox) answered with an iteration (and series).
  static void chooseiteration(int iteration, int series = 0) {
    // Only queues the answer, so it must come before the command that opens the dialog. A series
    // of 0 means that the file has one series and the box without a series field is expected;
    // series count from 1.
    plat::DialogAnswer a;
    a.texts = {{860, std::to_string(iteration)}};
    if (series > 0) a.texts.push_back({862, std::to_string(series)});
    a.press = plat::kIdOk;
    hl::answerdialog(series > 0 ? "ChooseIterTimeBox" : "ChooseIterBox", a);
  }
  // Queues an answer as chooseiteration() does; clicks lists the controls to be clicked in the
  // dialog before the button that closes it.
  static void press(const char* dialog, int button, std::vector<int> clicks = {}) {
    plat::DialogAnswer a;
    a.clicks = std::move(clicks);
    a.press = button;
    hl::answerdialog(dialog, a);
  }
  // Text drawn on the window (not in its dialogs), in order.
  std::vector<plat::TranscriptEntry> drawn() const {
    std::vector<plat::TranscriptEntry> out;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::text))
      if (e.window == main) out.push_back(e);
    return out;
  }
  // Index of the first transcript entry of a kind with the caption (dialogs: the template), -1 when none.
  int firstindex(plat::EventKind kind, const std::string& caption = "") const {
    const auto& t = hl::transcript();
    // Text counts only when drawn on the main window, so text inside a dialog cannot be taken for
    // it. For other kinds the window is not looked at.
    for (size_t i = 0; i < t.size(); ++i)
      if (t[i].kind == kind && (caption.empty() || t[i].caption == caption) &&
          (kind != plat::EventKind::text || t[i].window == main))
        return static_cast<int>(i);
    return -1;
  }

  // A reference to the program's own window state, not a copy: what a test sets here is what the
  // commands work on.
  DisplayWindowState& w = displaywin;
  SectionDrawers saved;
};

}  // namespace displaytest
