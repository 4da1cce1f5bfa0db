// Commands 202 and 203 of the Cylindrical Sections Window through the headless backend: their refusals and warnings, and the files they write holding the chosen iteration's model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cyldisplay/cylexports.h"
#include "cyldisplay/cylwindowstate.h"
#include "display/screencommands.h"
#include "frame/cylwindowfixture.h"

namespace frametest {
namespace {

const char* const kNoResults =
    "Hello! In order to save the inversion\n results, you must first read a file with\nthe inversion results.";
const char* const kNotBorehole = "Hello, this option is not relevant\nfor cross-borehole data.";

class CylExportsTest : public CylWindowFixture {
 protected:
  static void run(plat::Window d, int id) {
    plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(id, 0), 0);
    hl::dispatchpending();
  }
  plat::Window wenner(int niter) {
    const std::string path = home.file("line.inv");
    WennerResults r;
    r.write(path, niter);
    const plat::Window d = openon(path);
    hl::cleartranscript();
    return d;
  }
  // The numbers of the count lines that follow the line starting with header.
  static std::vector<std::vector<double>> rowsafter(const std::string& text, const std::string& header, int count) {
    std::vector<std::vector<double>> rows;
    size_t at = text.find(header);
    if (at == std::string::npos) return rows;
    at = text.find('\n', at) + 1;
    std::istringstream in(text.substr(at));
    std::string line;
    for (int i = 0; i < count && std::getline(in, line); ++i) {
      std::istringstream ls(line);
      std::vector<double> row;
      for (double v; ls >> v;) row.push_back(v);
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(CylExportsTest, RefusalsAndTheTopographyAdvice) {
  // Nothing read: both commands give the results message after a beep.
  plat::Window d = open();
  for (int id : {kCmdCylSaveXyz, kCmdCylLundOutput}) {
    hl::cleartranscript();
    run(d, id);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{kNoResults}) << id;
    EXPECT_EQ(beeps(), 1u) << id;
    EXPECT_TRUE(hl::entries(plat::EventKind::filedialog).empty()) << id;
    EXPECT_EQ(cylwin.curcmd, id);
  }
  plat::destroywindow(d);

  // A cross-borehole file: 203 refuses without a beep.
  const std::string bore = home.file("bore.inv");
  writeborehole(bore);
  d = openon(bore);
  ASSERT_EQ(cylwin.res.boreflag, 1);
  hl::cleartranscript();
  run(d, kCmdCylLundOutput);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{kNotBorehole});
  EXPECT_EQ(beeps(), 0u);
  plat::destroywindow(d);

  // Results with topography not yet drawn with it: the advice, then the file.
  d = wenner(1);
  cylwin.res.ntopo = 2;
  cylwin.res.topomethod = 2;
  const std::string path = home.file("advice.xyz");
  chooseiteration(1);
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);
  run(d, kCmdCylSaveXyz);
  const std::vector<std::string> texts = boxtexts();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].rfind("If you wish to save the model values\nwith the topography, first display", 0), 0u);
  EXPECT_FALSE(slurp(path).empty());
  // Once the section with topography was drawn, no advice.
  hl::cleartranscript();
  cylwin.topostate = 1;
  chooseiteration(1);
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);
  run(d, kCmdCylSaveXyz);
  for (const std::string& t : boxtexts()) EXPECT_EQ(t.find("If you wish"), std::string::npos) << t;
}

TEST_F(CylExportsTest, XyzHoldsTheChosenIterationsBlocks) {
  const plat::Window d = wenner(2);
  const std::string path = home.file("line.xyz");
  chooseiteration(1);
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);
  run(d, kCmdCylSaveXyz);
  EXPECT_EQ(cylwin.itershown, 1);
  const std::string text = slurp(path);
  const auto rows = rowsafter(text, "/        X           Depth    Resistivity  Conductivity", 4);
  ASSERT_EQ(rows.size(), 4u) << text;
  for (int b = 1; b <= 4; ++b) {
    const auto& row = rows[static_cast<size_t>(b - 1)];
    ASSERT_GE(row.size(), 4u) << text;
    EXPECT_DOUBLE_EQ(row[2], WennerResults::modelvalue(1, b)) << b;
    EXPECT_NEAR(row[3], 1.0 / WennerResults::modelvalue(1, b), 1e-4) << b;  // S/m
  }
  // Blocks of the first layer lie above that of the second, left to right.
  EXPECT_LT(rows[0][0], rows[1][0]);
  EXPECT_LT(rows[1][0], rows[2][0]);
  EXPECT_EQ(rows[0][1], rows[2][1]);
  EXPECT_NE(rows[0][1], rows[3][1]);
}

TEST_F(CylExportsTest, CylinderXyzCentresAreTheMeansOfTheBlockPolygons) {
  // Two rings (outer radii 1 and 0.6) of 24 blocks under 12 electrodes, unit
  // spacing 1 m from 0. Block k of a ring is centred on the angle t = k pi / 12
  // and spans t - th .. t + th, th = pi / 24. A ring block's polygon has its
  // four corners, its two arc midpoints and its two radial midpoints (radius
  // 0.8): their mean lies at radius 0.2 + 0.6 cos th on the angle t. A sector
  // of the central disk has three points on its arc and the centre: radius
  // 0.15 + 0.3 cos th. The file gives y as X and x as the depth.
  const std::string inv = home.file("core.inv");
  writesipfile(inv, {});
  const plat::Window d = openon(inv);
  ASSERT_EQ(cylwin.res.nblocks, 48);
  hl::cleartranscript();
  const std::string path = home.file("core.xyz");
  chooseiteration(1);
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);
  run(d, kCmdCylSaveXyz);
  const std::string text = slurp(path);
  const auto rows = rowsafter(text, "/        X           Depth    Resistivity  Conductivity", 48);
  ASSERT_EQ(rows.size(), 48u) << text;
  const double th = M_PI / 24;
  for (int b = 0; b < 48; ++b) {
    const double t = (b % 24) * M_PI / 12, radius = b < 24 ? 0.2 + 0.6 * std::cos(th) : 0.15 + 0.3 * std::cos(th);
    const auto& row = rows[static_cast<size_t>(b)];
    ASSERT_GE(row.size(), 3u) << text;
    EXPECT_NEAR(row[0], radius * std::sin(t), 0.006) << b;
    EXPECT_NEAR(row[1], radius * std::cos(t), 0.006) << b;
    EXPECT_DOUBLE_EQ(row[2], SipValues::rho(1, b)) << b;
  }
  // The reader keeps no global coordinates or DOI values, and no model was drawn with topography.
  for (const char* absent : {"global coordinates", "DOI", "(with topography)"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

// The cylinder sections take the chargeabilities in V/V; an XYZ file saved
// after them still holds the IP values in the unit the file names, mV/V.
TEST_F(CylExportsTest, XyzAfterTheCylinderSectionsKeepsTheFilesIpUnit) {
  const std::string inv = home.file("charged.inv");
  writesipfile(inv, {2, 1, 2});
  const plat::Window d = openon(inv);
  ASSERT_EQ(cylwin.res.nblocks, 48);
  chooseiteration(2);
  run(d, 1538);
  ASSERT_EQ(cylwin.itershown, 2);
  hl::cleartranscript();
  const std::string path = home.file("charged.xyz");
  chooseiteration(2);
  chooseiteration(2);
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);
  run(d, kCmdCylSaveXyz);
  const std::string text = slurp(path);
  EXPECT_NE(text.find("/The I.P. is given in terms of Chargeability with units in mV/V"), std::string::npos) << text;
  const auto rows = rowsafter(text, "/        X           Depth    Resistivity  Conductivity       I.P.", 48);
  ASSERT_EQ(rows.size(), 48u) << text;
  for (int b = 0; b < 48; ++b) {
    const auto& row = rows[static_cast<size_t>(b)];
    ASSERT_GE(row.size(), 5u) << text;
    EXPECT_NEAR(row[4], 1000.0 * SipValues::charge(2, b), 0.01) << b;
  }
}

// A file whose run modelled its topography, its section with topography
// drawn: the drawing's tables (block centres and cell corners in true x and
// elevation, filled here with values of their own) give the file's blocks
// with topography, carrying the chosen iteration's values. Each cell takes the
// value of the flat block that holds the cell's centre.
TEST_F(CylExportsTest, XyzWritesTheBlocksWithTopographyFromTheDrawnTables) {
  const std::string inv = home.file("topo.inv");
  WennerResults line;
  line.write(inv, 2);
  line.topography(inv, 2);
  const plat::Window d = openon(inv);
  ASSERT_EQ(cylwin.res.topomethod, 2) << hl::transcripttext();
  const int nblocks = cylwin.res.nblocks, cells = (WennerResults::kElectrodes - 1) * 2;
  ASSERT_EQ(nblocks, 4);
  cylwin.topostate = cylwin.topostate2 = 1;
  for (int b = 0; b < nblocks; ++b) {
    cylwin.topotab3[static_cast<size_t>(b)] = 100.0f + 3.0f * static_cast<float>(b);
    cylwin.topotab4[static_cast<size_t>(b)] = 60.0f - 1.5f * static_cast<float>(b);
  }
  for (size_t i = 0; i < static_cast<size_t>(4 * cells); ++i) {
    cylwin.topowork1[i] = 200.0f + 0.5f * static_cast<float>(i);
    cylwin.topowork2[i] = 40.0f - 0.25f * static_cast<float>(i);
  }
  // Cell values of an earlier drawing, which the file must not carry.
  std::fill(cylwin.blkgrid.data(), cylwin.blkgrid.data() + 2 * cells, -7.0f);
  hl::cleartranscript();
  const std::string path = home.file("topo.xyz");
  chooseiteration(1);
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);
  run(d, kCmdCylSaveXyz);
  for (const std::string& t : boxtexts()) EXPECT_EQ(t.find("If you wish"), std::string::npos) << t;
  const std::string text = slurp(path);

  const auto centres = rowsafter(text, "/        X       Elevation    Resistivity  Conductivity", nblocks);
  ASSERT_EQ(centres.size(), 4u) << text;
  for (int b = 0; b < nblocks; ++b) {
    const auto& row = centres[static_cast<size_t>(b)];
    ASSERT_GE(row.size(), 4u) << text;
    EXPECT_NEAR(row[0], 100.0 + 3.0 * b, 1e-6) << b;
    EXPECT_NEAR(row[1], 60.0 - 1.5 * b, 1e-6) << b;
    EXPECT_DOUBLE_EQ(row[2], WennerResults::modelvalue(1, b + 1)) << b;
  }

  const size_t at = text.find("(with topography)");
  ASSERT_NE(at, std::string::npos) << text;
  const auto corners = rowsafter(text.substr(at), "/           X-coord.", cells);
  ASSERT_EQ(corners.size(), static_cast<size_t>(cells)) << text;
  for (int k = 0; k < cells; ++k) {
    const auto& row = corners[static_cast<size_t>(k)];
    ASSERT_EQ(row.size(), 10u) << k << text;
    EXPECT_EQ(row[0], k + 1);
    for (int c = 0; c < 4; ++c) {
      EXPECT_NEAR(row[static_cast<size_t>(1 + 2 * c)], 200.0 + 0.5 * (4 * k + c), 1e-6) << k;
      EXPECT_NEAR(row[static_cast<size_t>(2 + 2 * c)], 40.0 - 0.25 * (4 * k + c), 1e-6) << k;
    }
    float cx = 0, cz = 0;
    for (size_t c = 0; c < 4; ++c) {
      cx += 0.25f * cylwin.blkcornx[4 * static_cast<size_t>(k) + c];
      cz += 0.25f * cylwin.blkcornz[4 * static_cast<size_t>(k) + c];
    }
    int holder = -1;
    for (size_t b = 0; b < static_cast<size_t>(nblocks); ++b)
      if (cx > cylwin.blkedgex[2 * b] && cx < cylwin.blkedgex[2 * b + 1] && cz > cylwin.blkedgez[2 * b] &&
          cz < cylwin.blkedgez[2 * b + 1])
        holder = static_cast<int>(b);
    ASSERT_GE(holder, 0) << k;
    EXPECT_DOUBLE_EQ(row[9], WennerResults::modelvalue(1, holder + 1)) << k;
  }
  // Not yet drawn with topography: the file leaves the section out.
  cylwin.topostate = cylwin.topostate2 = 0;
  hl::cleartranscript();
  chooseiteration(1);
  const std::string flatpath = home.file("flat.xyz");
  hl::answerfiledialog(flatpath);
  hl::answermessagebox(plat::kIdNo);
  run(d, kCmdCylSaveXyz);
  const std::string flat = slurp(flatpath);
  EXPECT_FALSE(flat.empty());
  EXPECT_EQ(flat.find("(with topography)"), std::string::npos);
  EXPECT_EQ(flat.find("Elevation    Resistivity"), std::string::npos);
}

TEST_F(CylExportsTest, BoreholeXyzCentresAreTheMeansOfTheCorners) {
  const std::string bore = home.file("bore.inv");
  writeborehole(bore);
  const plat::Window d = openon(bore);
  hl::cleartranscript();
  const std::string path = home.file("bore.xyz");
  chooseiteration(2);
  hl::answerfiledialog(path);
  hl::answermessagebox(plat::kIdNo);
  run(d, kCmdCylSaveXyz);
  EXPECT_EQ(beeps(), 1u);
  const std::string text = slurp(path);
  const auto rows = rowsafter(text, "/        X           Depth    Resistivity  Conductivity", 4);
  ASSERT_EQ(rows.size(), 4u) << text << hl::transcripttext();
  // The fixture's blocks: corners x .. x + 1, z .. z + 1.5 in 2 m spacings from 10 m; iteration 2's values.
  const double values[4] = {102, 66.5, 1234.5, 3.75};
  for (int b = 0; b < 4; ++b) {
    const auto& row = rows[static_cast<size_t>(b)];
    ASSERT_GE(row.size(), 3u) << text;
    EXPECT_NEAR(row[0], 10.0 + 2.0 * (0.5 + b % 2 + 0.5), 0.01) << b;
    EXPECT_NEAR(row[1], 2.0 * (1.0 + 1.5 * (b / 2) + 0.75), 0.01) << b;
    EXPECT_NEAR(row[2], values[b], 0.01) << b;
  }
}

TEST_F(CylExportsTest, LundFileHoldsTheChosenIterationsLayers) {
  const plat::Window d = wenner(2);
  const std::string path = home.file("line.rho");
  chooseiteration(2);
  hl::answerfiledialog(path);
  run(d, kCmdCylLundOutput);
  EXPECT_EQ(cylwin.itershown, 2);
  std::istringstream in(slurp(path));
  int nlayers = 0;
  in >> nlayers;
  ASSERT_EQ(nlayers, 2);
  std::string rest;
  std::getline(in, rest);
  // One row per electrode interval of the line's 17 electrodes (first
  // electrodes 1 to 8, spacings up to 3), 2 m apart from 10 m. The second
  // layer's one block covers every row; the first layer's three blocks lie
  // left to right, rows outside its inner boundaries holding 0.
  std::vector<double> layer1;
  double x, v1, v2;
  int row = 0;
  while (in >> x >> v1 >> v2) {
    ++row;
    EXPECT_NEAR(x, 10.0 + 2.0 * (row - 0.5), 0.05);
    EXPECT_DOUBLE_EQ(v2, WennerResults::modelvalue(2, 4));
    layer1.push_back(v1);
  }
  EXPECT_EQ(row, 16);
  const auto first = std::find_if(layer1.begin(), layer1.end(), [](double v) { return v != 0; });
  const auto last = std::find_if(first, layer1.end(), [](double v) { return v == 0; });
  EXPECT_TRUE(std::all_of(last, layer1.end(), [](double v) { return v == 0; }));
  EXPECT_TRUE(std::is_sorted(first, last));
  EXPECT_EQ(std::set<double>(first, last), (std::set<double>{WennerResults::modelvalue(2, 1),
                                                              WennerResults::modelvalue(2, 2),
                                                              WennerResults::modelvalue(2, 3)}));
}

// Each save dialog of the window, given a name without an extension, writes
// the file under that name with the extension of its file type.
TEST_F(CylExportsTest, ABareNameTakesTheExtensionOfTheSaveDialogsFileType) {
  const plat::Window d = wenner(2);
  struct Case {
    int id;
    const char* name;
    const char* ext;
    bool iteration;  // asks for the iteration first
  } const cases[] = {
      {kCmdCylSaveXyz, "model", ".xyz", true}, {kCmdCylLundOutput, "lund", ".rho", true},
      {kCmdScreenBmp, "shot", ".bmp", false},  {kCmdScreenPcx, "shot", ".pcx", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    hl::cleartranscript();
    if (c.iteration) chooseiteration(1);
    hl::answerfiledialog(home.file(c.name));
    if (c.id == kCmdCylSaveXyz) hl::answermessagebox(plat::kIdNo);  // the depths' sign
    run(d, c.id);
    EXPECT_EQ(hl::pendinganswers(), 0);
    EXPECT_EQ(hl::texts(plat::EventKind::filedialog), std::vector<std::string>{home.file(c.name) + c.ext})
        << hl::transcripttext();
    EXPECT_TRUE(plat::fileexists((home.file(c.name) + c.ext).c_str()));
    EXPECT_FALSE(plat::fileexists(home.file(c.name).c_str()));
  }
}

}  // namespace
}  // namespace frametest
