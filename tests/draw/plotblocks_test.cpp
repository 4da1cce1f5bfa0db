// plotblocks: the vertical exaggeration seen on the drawn layer lines, electrodes and boundaries of a
// general array at their true positions, the three display types with their question, colours and
// colour bar, outlines of narrow blocks, thinned electrode ticks, the texts, fixed regions and sharp
// boundaries, and the drawing that Setmodel calls.
#include "draw/plotblocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "blockplot_fixture.h"
#include "data/numeric.h"
#include "forward/modeltestsets.h"
#include "state/inversionsettings.h"

namespace {

using blocktest::handmodel;

// A standard-array drawing: equally spaced electrodes, datum x as electrode numbers.
struct Drawing {
  SetmodelPlot plot;
  ModelDataSet d;
  std::vector<float> xdata, psd;
  Drawing(int type, int iss, std::vector<float> x, std::vector<float> z) : xdata(std::move(x)), psd(std::move(z)) {
    plot.plotflag = type;
    plot.title = "Test line";
    d.iss = iss;
    d.earray = d.earray2 = 1;
    d.mdata = static_cast<int>(xdata.size());
  }
};

class PlotBlocks : public blocktest::BlockFixture {
 protected:
  int draw(const Drawing& w, const ModelGeometry& g, int relative = 1, float avg = 0, const float* epos = nullptr) {
    return plotblocks(w.plot, relative, avg, g, w.d, epos, w.xdata.data(), w.psd.data(), cwin, cdc, dispset.brushes,
                      dispset.pens);
  }
  // Pixels per unit spacing of equally spaced electrodes.
  float sxof(int iss) const { return static_cast<float>(PW) / static_cast<float>(iss - 1); }
  int ydepth(float z, float sz) const { return Y0 + static_cast<int>(z * sz); }

  // The user types the levels 1, 2, ..., 16 into the typed-values dialog.
  static void typelevels() {
    plat::DialogAnswer choice;
    choice.clicks = {kContourTypeFirst + 4};  // typed values (type 5)
    plat::headless::answerdialog(kContourChoiceBox, choice);
    plat::DialogAnswer typed;
    for (int i = 0; i < 16; ++i) typed.texts.push_back({kUdfFirstEdit + i, std::to_string(i + 1)});
    typed.press = kUdfOk;
    plat::headless::answerdialog(kUdfDiaBox, typed);
  }
  // Pixels of a colour in the rows from top to the bottom of the window.
  int countbelow(int top, plat::Colour c) {
    plat::Rect r;
    plat::getclientrect(cwin, &r);
    int n = 0;
    for (int y = top; y < r.height(); ++y)
      for (int x = 0; x < r.width(); ++x) n += at(x, y) == c;
    return n;
  }
};

TEST_F(PlotBlocks, VerticalExaggerationOnTheLayerLines) {
  // Each row is placed well inside one branch of the rules: the exaggeration
  // q is seen on the layer lines at Y0 + zd[k] x sx x q.
  struct Case {
    const char* id;
    int W, H, iss;
    float zmax, q;
  };
  const Case cases[] = {
      {"500 high, 100 electrodes", 1000, 500, 100, 13, 2},
      {"600 high, 250 electrodes", 1200, 600, 250, 16, 4},
      {"800 high, 250 electrodes", 1200, 800, 250, 17, 5},
      {"wider than half the plot: 1.5", 600, 650, 50, 15, 1.5f},
      {"still wider: 1", 600, 650, 50, 23, 1},
      {"taller than two thirds: halved", 1200, 400, 150, 18, 1.5f},
      {"very deep: flattened, then halved twice only", 1200, 400, 150, 200, 0.25f},
      {"shallow: stretched once", 600, 650, 50, 3, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    freshcanvas(c.W, c.H);
    const ModelGeometry g = handmodel(c.iss, {0.3f * c.zmax, 0.55f * c.zmax, c.zmax}, {{}, {}, {}});
    const Drawing w(kBlockLayout, c.iss, {2.0f}, {0.5f});
    draw(w, g);
    const float sz = sxof(c.iss) * c.q;
    const int px = X0 + PW / 2 + 1;
    for (int k = 1; k <= 3; ++k) {
      const int y = ydepth(g.zd[static_cast<size_t>(k)], sz);
      if (y + 1 >= c.H) continue;
      EXPECT_EQ(at(px, y), black()) << "layer " << k;
      EXPECT_NE(at(px, y - 1), black()) << "layer " << k;
      EXPECT_NE(at(px, y + 1), black()) << "layer " << k;
    }
  }
}

TEST_F(PlotBlocks, GeneralArrayAtTrueElectrodePositions) {
  // Electrodes 1..12 one spacing apart, then a gap: electrode 13 at 13.5.
  // Boundary 12.5 lies halfway between electrodes 12 and 13 (12.25 spacings),
  // 12.05 on electrode 12 (11 spacings). q = 2: a low window, few
  // electrodes, and a section between a third and two thirds of it.
  canvas(800, 500);
  const int iss = 20;
  std::vector<float> e(iss);
  for (int i = 0; i < iss; ++i) e[static_cast<size_t>(i)] = i < 12 ? static_cast<float>(i) : i + 1.5f;
  const ModelGeometry g = handmodel(iss, {1, 3}, {{5, 12.5f}, {12.05f}});
  Drawing w(kBlockLayout, iss, {12.25f}, {0.5f});
  w.d.earray = 11;
  w.d.earray2 = 0;
  draw(w, g, 1, 0, e.data());

  const float sx = static_cast<float>(PW) / e[iss - 1];
  const float sz = sx * 2;
  auto vertical = [&](int x, float z) {
    const int y = ydepth(z, sz);
    return at(x, y) == black() && at(x - 1, y) != black() && at(x + 1, y) != black();
  };
  EXPECT_TRUE(vertical(X0 + iround(sx * 12.25f), 0.3f)) << "12.5: halfway between electrodes 12 and 13";
  EXPECT_TRUE(vertical(X0 + iround(sx * 4.0f), 0.3f)) << "5: on electrode 5";
  EXPECT_TRUE(vertical(X0 + iround(sx * 11.0f), 2.0f)) << "12.05: on electrode 12";
  EXPECT_FALSE(vertical(X0 + iround(sx * 12.25f), 2.0f));
  // Ticks at the true positions of electrodes 12 and 13, none where equal steps would put 13.
  EXPECT_EQ(at(X0 + iround(sx * 11.0f), Y0 - 2), black());
  EXPECT_EQ(at(X0 + iround(sx * 13.5f), Y0 - 2), black());
  EXPECT_NE(at(X0 + iround(sx * 12.0f), Y0 - 2), black());
  // The datum at 12.25 spacings: an X whose arms reach 3 pixels.
  const int dx = X0 + iround(sx * 12.25f), dy = ydepth(0.5f, sz);
  EXPECT_EQ(at(dx + 3, dy + 3), black());
  EXPECT_EQ(at(dx - 3, dy + 3), black());
}

// Layer 1: blocks 1-6, 6-11, 11-16, 16-21; layer 2: 1-11, 11-21 (21 electrodes).
struct ColourCase {
  const char* id;
  int type, relative, answer;
  const char* heading;
  std::vector<const char*> captions;
};

TEST_F(PlotBlocks, DisplayTypes) {
  const std::vector<float> values = {0.5f, 3.5f, 7.0f, 20.0f, 1.0f, 16.5f};
  const int classes[] = {0, 3, 6, 16, 0, 16};  // levels 1..16 strictly below each value
  const ColourCase cases[] = {
      {"layout", kBlockLayout, 1, 0, "ARRANGEMENT OF MODEL BLOCKS AND APPARENT RESISTIVITY DATUM POINTS", {}},
      {"relative, with the points", kBlockSensitivity, 1, plat::kIdYes, "Relative sensitivity of model blocks",
       {"Relative sensitivity values", "Average sensitivity value is 1.25"}},
      {"absolute, without the points", kBlockSensitivity, 0, plat::kIdNo, "Absolute sensitivity of model blocks",
       {"Average sensitivity value is 1.25"}},
      {"uncertainty", kBlockUncertainty, 1, plat::kIdYes, "Percentage uncertainity of model resistivity values",
       {"Percentage uncertainity in model resistivity values"}},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.id);
    freshcanvas(800, 500);
    const ModelGeometry g = handmodel(21, {1, 2.5f}, {{6, 11, 16}, {11}});
    Drawing w(c.type, 21, {3.0f, 18.0f}, {0.5f, 2.0f});
    w.plot.values = values.data();
    const bool colours = c.type != kBlockLayout;
    if (colours) {
      typelevels();
      plat::headless::answermessagebox(c.answer);
    }
    draw(w, g, c.relative, 1.25f);

    const std::vector<plat::TranscriptEntry> boxes = plat::headless::entries(plat::EventKind::messagebox);
    if (colours) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Do you want to plot the\ndata points as well?");
      EXPECT_EQ(boxes[0].caption, "Plot data points?");
      EXPECT_EQ(dispset.contmin, 0.5f);
      EXPECT_EQ(dispset.contmax, 20.0f);
      EXPECT_EQ(dispset.contourtype, 7);
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_TRUE(plat::headless::entries(plat::EventKind::dialog).empty());
    }

    // Block centres: the class colour, or the white of the window for the layout.
    const float sx = sxof(21), sz = sx * 2;
    const int edges1[] = {X0, X0 + iround(sx * 5), X0 + iround(sx * 10), X0 + iround(sx * 15), X0 + PW};
    const int edges2[] = {X0, X0 + iround(sx * 10), X0 + PW};
    std::vector<std::pair<int, int>> centres;
    for (int b = 0; b < 4; ++b) centres.push_back({(edges1[b] + edges1[b + 1]) / 2, ydepth(0.5f, sz) + 6});
    for (int b = 0; b < 2; ++b) centres.push_back({(edges2[b] + edges2[b + 1]) / 2, ydepth(1.75f, sz)});
    for (size_t b = 0; b < centres.size(); ++b) {
      const plat::Colour want = colours ? tablecolour(classes[b]) : white();
      EXPECT_EQ(at(centres[b].first, centres[b].second), want) << "block " << b + 1;
    }
    // The datum at electrode 3, depth 0.5.
    const plat::Colour datum = at(X0 + iround(sx * 2), ydepth(0.5f, sz));
    if (c.answer == plat::kIdNo) EXPECT_EQ(datum, tablecolour(0));
    else EXPECT_EQ(datum, black());

    // The colour bar: 17 boxes for the 16 levels (23 x 8 pixels of each class
    // inside the outline), every second level under them.
    const int below = ydepth(2.5f, sz) + 1;
    for (int k = 0; k <= 16; ++k) EXPECT_EQ(countbelow(below, tablecolour(k)), colours ? 23 * 8 : 0) << "class " << k;
    if (colours) {
      for (int k = 0; k < 16; k += 2) {
        char label[16];
        std::snprintf(label, sizeof label, "%.1f", k + 1.0);
        bool found = false;
        for (const plat::TranscriptEntry& e : drawntexts())
          found = found || (e.text == label && e.x == X0 + 6 + 32 * k + 25 - cw * static_cast<int>(e.text.size()) / 2);
        EXPECT_TRUE(found) << label;
      }
    }
    EXPECT_TRUE(drew(c.heading));
    for (const char* t : c.captions) EXPECT_TRUE(drew(t)) << t;
    EXPECT_EQ(drew("Relative sensitivity values"), c.type == kBlockSensitivity && c.relative == 1);
  }
}

TEST_F(PlotBlocks, CancelledLevelsGiveOneClass) {
  canvas(800, 500);
  const ModelGeometry g = handmodel(21, {1, 2.5f}, {{6, 11, 16}, {11}});
  const std::vector<float> values = {0.5f, 3.5f, 7.0f, 20.0f, 1.0f, 16.5f};
  Drawing w(kBlockSensitivity, 21, {3.0f}, {0.5f});
  w.plot.values = values.data();
  plat::DialogAnswer cancel;
  cancel.press = plat::kIdCancel;
  plat::headless::answerdialog(kContourChoiceBox, cancel);
  plat::headless::answermessagebox(plat::kIdNo);
  draw(w, g);
  const float sx = sxof(21), sz = sx * 2;
  EXPECT_EQ(at(X0 + iround(sx * 12.5f), ydepth(0.5f, sz)), tablecolour(0));
  EXPECT_EQ(at(X0 + iround(sx * 17.5f), ydepth(2.0f, sz)), tablecolour(0));
  // One box in the colour bar.
  const int below = ydepth(2.5f, sz) + 1;
  EXPECT_EQ(countbelow(below, tablecolour(0)), 23 * 8);
  EXPECT_EQ(countbelow(below, tablecolour(1)), 0);
}

TEST_F(PlotBlocks, NarrowBlocksTakeTheirOutlineInTheFillColour) {
  // 1000 pixels wide: 250 electrodes leave fewer than 5 pixels each, 100 do not.
  for (const int iss : {250, 100}) {
    SCOPED_TRACE(iss);
    freshcanvas(1000, 600);
    const ModelGeometry g = handmodel(iss, {4, 6}, {{40, 60, 80}, {}});
    const std::vector<float> values = {1.5f, 5.5f, 9.5f, 13.5f, 2.5f};
    Drawing w(kBlockSensitivity, iss, {}, {});
    w.plot.values = values.data();
    typelevels();
    plat::headless::answermessagebox(plat::kIdNo);
    draw(w, g);
    ASSERT_LT(PW, 5 * 250);
    ASSERT_GE(PW, 5 * 100);
    const bool narrow = PW < 5 * iss;
    // Across the middle of layer 1: no black but the right frame in the narrow
    // case; black boundaries otherwise.
    const float sx = sxof(iss);
    int y = -1;
    for (int yy = Y0 + 2; yy < 600 && y < 0; ++yy)
      if (at(X0 + 2, yy) == tablecolour(1) && at(X0 + 2, yy + 10) == tablecolour(1)) y = yy + 5;
    ASSERT_GT(y, 0) << "layer 1 not found";
    int blacks = 0;
    for (int x = X0; x < X0 + PW; ++x) blacks += at(x, y) == black();
    if (narrow) EXPECT_EQ(blacks, 0);
    else EXPECT_GE(blacks, 3);
    const int x40 = X0 + iround(sx * 39);
    EXPECT_EQ(at(x40, y), narrow ? tablecolour(5) : black());
  }
}

TEST_F(PlotBlocks, TicksOfEveryOtherElectrodeOnLongLines) {
  for (const int iss : {600, 512}) {
    SCOPED_TRACE(iss);
    freshcanvas(1240, 500);
    const ModelGeometry g = handmodel(iss, {2}, {{}});
    draw(Drawing(kBlockLayout, iss, {}, {}), g);
    const float sx = sxof(iss);
    for (const int i : {0, 1, 2, 3, iss - 2, iss - 1}) {
      const bool tick = iss <= 512 || i % 2 == 1;
      EXPECT_EQ(at(X0 + iround(sx * i), Y0 - 2) == black(), tick) << "electrode " << i + 1;
    }
  }
}

TEST_F(PlotBlocks, HeadingsKeyAndFooter) {
  for (const float unitspac : {2.5f, 0.5f}) {
    SCOPED_TRACE(unitspac);
    freshcanvas(800, 500);
    const ModelGeometry g = handmodel(21, {1, 2.5f}, {{6, 11, 16}, {11}});
    Drawing w(kBlockLayout, 21, {3, 10, 18}, {0.5f, 1.0f, 2.0f});
    w.plot.unitspac = unitspac;
    draw(w, g);
    const std::vector<plat::TranscriptEntry> t = drawntexts();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t[0].text, "Test line");
    EXPECT_EQ(t[0].x, (PW - cw * 9) / 2);
    EXPECT_EQ(t[0].y, 1);
    const char* sub = "ARRANGEMENT OF MODEL BLOCKS AND APPARENT RESISTIVITY DATUM POINTS";
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[1].text, sub);
    EXPECT_EQ(t[1].y, ch + 2);
    for (const char* s : {"Model block", "Number of model blocks 6", "Datum point", "Number of datum points 3",
                          "Number of model layers is 2", "Number of electrodes is 21."})
      EXPECT_TRUE(drew(s)) << s;
    if (unitspac == 2.5f) {
      EXPECT_TRUE(drew("Unit electrode spacing is 2.5"));
      EXPECT_TRUE(drew("Minimum pseudodepth is 1.25.  Maximum pseudodepth is 5.0."));
    } else {
      EXPECT_TRUE(drew("Unit electrode spacing 0.50 m."));
      EXPECT_TRUE(drew("Minimum pseudodepth is 0.25.  Maximum pseudodepth is 1.0."));
    }
    EXPECT_FALSE(drew("Relative sensitivity values"));
  }
}

TEST_F(PlotBlocks, FixedRegionsAndSharpBoundaries) {
  canvas(800, 500);
  const ModelGeometry g = handmodel(21, {1, 2.5f}, {{}, {}});
  Drawing w(kBlockLayout, 21, {}, {});
  // A region from 2 to 7 spacings, 0.5 to 1.5 deep, given in file units
  // (first electrode at 10, unit spacing 2); a boundary through (3, 1.7) and (9, 1.7).
  w.plot.xfirst = 10;
  w.plot.unitspac = 2;
  const int nvert[] = {4};
  const float rx[] = {14, 24, 24, 14}, rz[] = {1, 1, 3, 3};
  w.plot.nregions = 1;
  w.plot.regnvert = nvert;
  w.plot.regx = rx;
  w.plot.regz = rz;
  const int npts[] = {2}, types[] = {0};
  const float bx[] = {3, 9}, bz[] = {1.7f, 1.7f}, weights[] = {1};
  w.plot.nbounds = 2;
  w.plot.bndtype = types;
  w.plot.bndnpts = npts;
  w.plot.bndx = bx;
  w.plot.bndz = bz;
  w.plot.bndweight = weights;
  draw(w, g);

  const float sx = sxof(21), sz = sx * 2;
  const int left = X0 + iround(sx * 2), right = X0 + iround(sx * 7);
  const int top = Y0 + iround(0.5f * sz), bottom = Y0 + iround(1.5f * sz);
  const plat::Colour region = tablecolour(17), boundary = tablecolour(28);
  EXPECT_EQ(at((left + right) / 2 + 1, top), region);
  EXPECT_EQ(at((left + right) / 2 + 1, bottom), region);
  EXPECT_EQ(at(left, (top + bottom) / 2 + 3), region);
  EXPECT_EQ(at(right, (top + bottom) / 2 + 3), region);
  const int x1 = X0 + iround(sx * 3), y1 = Y0 + iround(1.7f * sz);
  const int x2 = X0 + iround(sx * 9), y2 = Y0 + iround(1.7f * sz);
  EXPECT_EQ(at((x1 + x2) / 2, (y1 + y2) / 2), boundary);
  EXPECT_EQ(at(x1, y1 - 3), boundary) << "a mark on each point";
  EXPECT_EQ(at(x2 + 3, y2), boundary);
}

TEST_F(PlotBlocks, SetmodelDrawsItsLayoutInTheMainWindow) {
  modeltest::SupportFolder folder;
  ModelGeometry g;
  ASSERT_EQ(allocmodelgeometry(g, 28, 150, 5000), 0);
  InversionSettings set;
  setinvdefaults(set);
  canvas(900, 600);
  ASSERT_EQ(makeframecolours(cdc, dispset), 0);
  const SetmodelPlotFn saved = setmodelplot;
  installblockplot();

  const modeltest::DataSet s = modeltest::makeset(1, 21, modeltest::pairs({1, 2, 3, 4, 5, 6}, {1}));
  char path[256] = {};
  SetmodelCall call;
  call.progdir = folder.dir().c_str();
  call.pdfilename = path;
  call.pdsize = sizeof path;
  call.mainwin = cwin;
  call.plot.plotflag = 1;
  call.plot.title = "Wenner line";
  const int rc = Setmodel(g, set, s.view(), call);
  setmodelplot = saved;
  deleteframetools(cdc, dispset);
  ASSERT_EQ(rc, 0);

  EXPECT_TRUE(drew("Wenner line"));
  EXPECT_TRUE(drew("ARRANGEMENT OF MODEL BLOCKS AND APPARENT RESISTIVITY DATUM POINTS"));
  EXPECT_TRUE(drew("Number of model blocks " + std::to_string(g.nblocks)));
  EXPECT_TRUE(drew("Number of model layers is " + std::to_string(g.nlayers)));
  EXPECT_TRUE(drew("Number of datum points " + std::to_string(s.mdata())));
  // The first datum (a = 1 at electrode 1) at x = 2.5, depth 0.512.
  const float sx = sxof(21);
  bool cross = false;
  for (const float q : {1.0f, 1.5f, 2.0f, 3.0f, 6.0f}) {
    const int x = X0 + iround(sx * 1.5f), y = ydepth(0.512f, sx * q);
    cross = cross || (at(x + 3, y + 3) == black() && at(x - 3, y - 3) == black());
  }
  EXPECT_TRUE(cross);
}

}  // namespace
