// Cross-borehole data files: surface and borehole electrodes, geometric-factor terms with images, removal of suspicious data, boreholes on surface electrodes, tracing.
#include <gtest/gtest.h>

#include <cmath>

#include "data/tracelog.h"
#include "readertestutil.h"

using namespace readertest;

namespace {

struct Pt {
  double x, z;
};

// A cross-borehole file: surface electrodes, boreholes (two-borehole layout
// unless a count line is asked for), datum lines.
struct BoreFile {
  std::vector<Pt> surface;
  std::vector<std::vector<Pt>> holes;
  std::vector<std::string> data;
  int code = 12;
  bool countline = false;
  std::string spacing = "1.0";  // the unit electrode spacing
  std::string str() const {
    std::string t = "Cross-borehole\n" + spacing + "\n" + std::to_string(code) + "\n" + std::to_string(data.size()) + "\n2\n0\n";
    t += "Surface Electrodes\n" + std::to_string(surface.size()) + "\n";
    for (const Pt& p : surface) t += std::to_string(p.x) + "  " + std::to_string(p.z) + "\n";
    if (countline) t += "Number of boreholes\n" + std::to_string(holes.size()) + "\n";
    for (size_t b = 0; b < holes.size(); ++b) {
      t += "Borehole " + std::to_string(b + 1) + " electrodes\n" + std::to_string(holes[b].size()) + "\n";
      for (const Pt& p : holes[b]) t += std::to_string(p.x) + "  " + std::to_string(p.z) + "\n";
    }
    t += "Measured Data\n";
    for (const std::string& d : data) t += d + "\n";
    return t + "0,0,0,0,0\n";
  }
};

std::vector<Pt> surfaceline(int n, double step = 1.0, double dz = 0.0) {
  std::vector<Pt> s;
  for (int j = 0; j < n; ++j) s.push_back({j * step, j * dz});
  return s;
}
std::vector<Pt> hole(double x, int n) {
  std::vector<Pt> h;
  for (int k = 0; k < n; ++k) h.push_back({x, 1.0 + k});
  return h;
}

// Two-electrode data between the boreholes at x 2 and 8 (always G > 0).
BoreFile basicfile() {
  BoreFile f;
  f.surface = surfaceline(11);
  f.holes = {hole(2, 6), hole(8, 6)};
  for (int i = 0; i < 24; ++i)
    f.data.push_back("2 2 " + std::to_string(1 + i % 6) + " 8 " + std::to_string(1 + i / 6) + " " + std::to_string(40 + i));
  return f;
}

// The term 1/r + 1/r' of a current and a potential electrode, with the image in the surface.
double term(Pt c, Pt p) {
  return 1 / std::hypot(c.x - p.x, c.z - p.z) + 1 / std::hypot(c.x - p.x, c.z + p.z);
}

TEST(ReaderBorehole, TwoBoreholeLayout) {
  // Exactly as many datum points as the capacity: the mean still has its place after them.
  Capacities cap = testcapacity();
  cap.maxdata = cap.maxdatamem = 24;
  Reader r(cap);
  ASSERT_EQ(r.text(basicfile().str()), 1) << r.ui.dump();
  EXPECT_EQ(r.s.earray, kCrossBorehole);
  EXPECT_EQ(r.s.earray2, 0);
  EXPECT_EQ(r.s.nsurfelec, 11);
  EXPECT_EQ(r.s.nbore, 2);
  EXPECT_EQ(r.s.nbelec[0], 6);
  EXPECT_EQ(r.s.nbelectot, 12);
  EXPECT_EQ(r.s.iss, 23);
  EXPECT_EQ(r.s.mdata, 24);
  EXPECT_EQ(r.s.borepos[0], 3);
  EXPECT_EQ(r.s.borepos[1], 9);
  EXPECT_FLOAT_EQ(r.s.xbore[6], 8.0f);  // borehole 2 after borehole 1
  EXPECT_FLOAT_EQ(r.s.zbore[11], 6.0f);
  // The geometric mean of the values is kept after the last datum.
  double sumlog = 0;
  for (int i = 0; i < 24; ++i) sumlog += std::log(40.0 + i);
  EXPECT_NEAR(r.s.ares[24], std::exp(sumlog / 24), 1e-3);
  EXPECT_TRUE(r.ui.hasline("Reading of borehole data file completed."));
  const UiEvent* box = r.ui.findbox("Reading of borehole data file completed.");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->caption, "Message");

  // In batch mode the completion line is green and held for four seconds.
  Reader batch(testcapacity(), 1);
  ASSERT_EQ(batch.text(basicfile().str()), 1);
  EXPECT_TRUE(batch.ui.boxes().empty()) << batch.ui.dump();
  EXPECT_EQ(batch.ui.pausedms(), 4000);
  bool green = false;
  for (const UiEvent& e : batch.ui.events)
    if (e.kind == UiEvent::kText && e.text == "Reading of borehole data file completed.") green = e.colour == 65280;
  EXPECT_TRUE(green);
}

TEST(ReaderBorehole, SurfaceElectrodeCountAndOrder) {
  struct Case {
    std::vector<Pt> surface;
    int result;
    const char* message;
  };
  std::vector<Pt> back = surfaceline(11);
  back[4].x = 2.5;
  std::vector<Pt> same = surfaceline(11);
  same[4].x = 3.0;
  const Case cases[] = {
      {surfaceline(6), 0, "Your data set has 6 surface electrodes.\nThe minimum number of surface"},
      {surfaceline(7, 2.0), 1, nullptr},
      {surfaceline(65, 0.2), 0, "Your data set has 65 surface electrodes.\nThe maximum number of surface"},
      {back, 0, "The x-location of surface electrode\nnumber 4 is less than that of the\nprevious electrode."},
      {same, 0, "The x-location of surface electrode\nnumber 4 is the same as that of the\nprevious electrode!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.surface.size());
    BoreFile f = basicfile();
    f.surface = c.surface;
    Reader r;
    EXPECT_EQ(r.text(f.str()), c.result) << r.ui.dump();
    if (c.message) {
      const UiEvent* box = r.ui.findbox(c.message);
      ASSERT_NE(box, nullptr) << r.ui.dump();
      EXPECT_EQ(box->caption, "Data Error");
    }
  }
}

TEST(ReaderBorehole, BoreholeChecks) {
  struct Case {
    const char* name;
    BoreFile file;
    const char* message;
    const char* caption;
  };
  BoreFile tilted = basicfile();
  tilted.holes[0][1].x = 2.01;
  BoreFile upward = basicfile();
  upward.holes[1][3].z = 2.5;
  BoreFile samex = basicfile();
  samex.holes[1] = hole(2, 6);
  BoreFile unequal = basicfile();
  unequal.holes[1] = hole(8, 4);
  BoreFile surfacedepth = basicfile();
  surfacedepth.holes[0][0].z = 0;
  BoreFile three = basicfile();
  three.countline = true;
  three.holes = {hole(2, 4), hole(5, 4), hole(4, 4)};
  // The modelling's mesh failed for an unused surface electrode 10^20 unit
  // spacings away; 10^15 is the limit, at the unit spacing 1.
  BoreFile farsurface = basicfile();
  farsurface.surface.back().x = 1.1e27;
  BoreFile fardepth = basicfile();
  fardepth.holes[1].back().z = 2e15;
  BoreFile farhole = basicfile();
  farhole.countline = true;
  farhole.holes = {hole(2, 6), hole(8, 6), hole(1e16, 6)};
  // Neighbours farther apart than the modelling's mesh takes: 100 unit
  // spacings along the surface, 1000 down a borehole (at the unit spacing 2
  // 200 and 2000), in either layout.
  BoreFile widesurface = basicfile();
  widesurface.surface.back().x = 1.0001e12;
  BoreFile widehole = basicfile();
  widehole.holes[1].back().z = 100010;
  BoreFile widethird = basicfile();
  widethird.spacing = "2.0";
  widethird.countline = true;
  widethird.holes = {hole(2, 6), hole(5, 6), hole(8, 6)};
  widethird.holes[2][3].z = 100004.01;
  for (std::vector<Pt>& h : widethird.holes)
    for (Pt& p : h) p.z *= 2;
  for (Pt& p : widethird.surface) p.x *= 2;
  for (std::vector<Pt>& h : widethird.holes)
    for (Pt& p : h) p.x *= 2;
  const Case cases[] = {
      {"not vertical", tilted,
       "The x-locations of electrodes 1 and\n2 in borehole 1 are not the same!\nSorry, this program presently only\n"
       "supports vertical boreholes.",
       "Data Error 1"},
      {"z out of order", upward, "The z-location of borehole 2 electrode\nnumber 3 is less than that of the",
       "Data Error 7"},
      {"same x", samex, "The x-locations of both boreholes cannot be the same!", "Data Error 9"},
      {"unequal counts", unequal, "The number of electrodes in\nboth boreholes must be the same!\nPlease add 2 dummy "
                                  "electrodes\ninto borehole 2.",
       "Data Error"},
      {"at the surface", surfacedepth, "The depth to the first borehole electrode\ncannot be zero or negative!",
       "Data Error 5"},
      {"a surface electrode too far", farsurface,
       "Surface electrode 11 lies at (1.1e+27, 0),\nfarther from 0 than the modelling can take:\nevery electrode must "
       "lie within 1e+15\n(1e+15 unit spacings).",
       "Data Error"},
      {"a borehole electrode too deep", fardepth, "Borehole 2 electrode 6 lies at (8, 2e+15),", "Data Error"},
      {"a third borehole too far", farhole, "Borehole 3 electrode 1 lies at (1e+16, 1),", "Data Error"},
      {"surface neighbours too far apart", widesurface,
       "Surface electrode 11 lies at (1.0001e+12, 0),\nfarther from surface electrode 10 than the modelling can "
       "take:\nneighbouring surface electrodes must lie within 1e+12\n(1e+12 unit spacings) of each other.",
       "Data Error"},
      {"borehole neighbours too far apart", widehole,
       "Borehole 2 electrode 6 lies at (8, 100010),\nfarther from electrode 5 than the modelling can take:\n"
       "neighbouring borehole electrodes must lie within 100000\n(100000 unit spacings) of each other.",
       "Data Error"},
      {"neighbours in a third borehole too far apart", widethird,
       "Borehole 3 electrode 4 lies at (16, 200008),\nfarther from electrode 3 than the modelling can take:\n"
       "neighbouring borehole electrodes must lie within 200000\n(100000 unit spacings) of each other.",
       "Data Error"},
      {"general layout out of order", three,
       "The x-locations of borehole 3 must be greater\nthan the x-location for borehole 2.", "Data Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reader r;
    EXPECT_EQ(r.text(c.file.str()), 0);
    EXPECT_EQ(r.s.mdata, 0);
    const UiEvent* box = r.ui.findbox(c.message);
    ASSERT_NE(box, nullptr) << r.ui.dump();
    EXPECT_EQ(box->caption, c.caption);
  }
}

// Layouts at the limits of the far rules read: neighbours as far apart as
// the modelling takes, and a layout far from 0 (where it lies does not
// matter to the mesh).
TEST(ReaderBorehole, LayoutsAtTheFarthestPlacesRead) {
  BoreFile widest = basicfile();
  widest.surface.back().x = 9 + 1e12;
  widest.holes[1].back().z = 5 + 1e5;
  BoreFile moved = basicfile();
  for (Pt& p : moved.surface) p.x += 1e6;
  for (std::vector<Pt>& h : moved.holes)
    for (Pt& p : h) p.x += 1e6;
  for (std::string& d : moved.data) d = "2 1000002 " + d.substr(4, 2) + "1000008" + d.substr(7);
  for (const BoreFile* f : {&widest, &moved}) {
    Reader r;
    EXPECT_EQ(r.text(f->str()), 1) << r.ui.dump();
    EXPECT_EQ(r.s.mdata, 24);
  }
}

TEST(ReaderBorehole, GeneralLayoutOfThreeBoreholes) {
  BoreFile f = basicfile();
  f.countline = true;
  f.holes = {hole(2, 6), hole(5, 6), hole(8, 6)};
  Reader r;
  ASSERT_EQ(r.text(f.str()), 1) << r.ui.dump();
  EXPECT_EQ(r.s.nbore, 3);
  EXPECT_EQ(r.s.nbelectot, 18);
  EXPECT_EQ(r.s.borepos[2], 9);
  EXPECT_FLOAT_EQ(r.s.xbore[6], 5.0f);
}

TEST(ReaderBorehole, NegativeTermSwapsPotentialElectrodes) {
  BoreFile f = basicfile();
  // C1 (2,1), C2 (8,1), P1 (8,2), P2 (2,2): P1 is on the far side, so G < 0.
  f.data[0] = "4 2 1 8 1 8 2 2 2 -35";
  const double g = term({2, 1}, {8, 2}) - term({2, 1}, {2, 2}) - term({8, 1}, {8, 2}) + term({8, 1}, {2, 2});
  ASSERT_LT(g, 0);
  Reader r;
  ASSERT_EQ(r.text(f.str()), 1) << r.ui.dump();
  int found = 0;
  for (int i = 0; i < r.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    if (r.s.nelec[d] != 4) continue;
    ++found;
    EXPECT_FLOAT_EQ(r.s.xp1[d], 2.0f);
    EXPECT_FLOAT_EQ(r.s.xp2[d], 8.0f);
    EXPECT_FLOAT_EQ(r.s.ares[d], 35.0f);
  }
  EXPECT_EQ(found, 1);
}

TEST(ReaderBorehole, SuspiciousMeasurementsAreRemoved) {
  // Boreholes on surface electrodes 20 m apart; a surface pair 140 m apart
  // has G = 2 / 140 below 0.01 x Gmax (Gmax = 2 from a pair 1 m apart).
  BoreFile f;
  f.surface = surfaceline(8, 20.0);
  f.holes = {hole(20, 4), hole(40, 4)};
  f.data.push_back("2 0 0 140 0 100");
  f.data.push_back("2 40 0 40 1 100");
  f.data.push_back("2 0 0 60 0 100");
  for (int i = 0; i < 21; ++i) f.data.push_back("2 20 " + std::to_string(1 + i % 4) + " 40 " + std::to_string(1 + i / 6) + " 80");
  f.data.push_back("2 20 1 40 1 -5");  // a negative value goes too
  f.data.erase(f.data.begin() + 23);
  ASSERT_EQ(f.data.size(), 24u);
  Reader r;
  r.set.borecutoff = 0.01f;
  ASSERT_EQ(r.text(f.str()), 1) << r.ui.dump();
  EXPECT_EQ(r.s.mdata, 22);
  const UiEvent* box = r.ui.findbox("The original cross-borehole data set had\n24 datum points. The reduced data "
                                    "set\nafter removing suspicious measurements\nhas 22 datum points.");
  ASSERT_NE(box, nullptr) << r.ui.dump();
  EXPECT_EQ(box->caption, "Data Change");
}

TEST(ReaderBorehole, ResistancesBecomeApparentResistivities) {
  BoreFile f = basicfile();
  f.code = 13;
  Reader r(testcapacity(), 1);
  ASSERT_EQ(r.text(f.str()), 1) << r.ui.dump();
  // Datum 0: C1 (2, 1), P1 (8, 1), value 40.
  const double g = term({2, 1}, {8, 1});
  for (int i = 0; i < r.s.mdata; ++i)
    if (r.s.zc1[static_cast<size_t>(i)] == 1.0f && r.s.zp1[static_cast<size_t>(i)] == 1.0f) {
      EXPECT_NEAR(r.s.ares[static_cast<size_t>(i)], 40 * 4 * 3.14159 / g, 1e-3);
    }
}

// A value a float holds only as a subnormal, and a resistance whose
// apparent resistivity (value x 4 pi / G) leaves the float range, refuse
// their datum as numbers that cannot be read; a value, or such an apparent
// resistivity, outside what the modelling can take (1e-20 to 1e9 in
// magnitude) refuses it with the value and the range. Datum 1: C1 (2, 1),
// P1 (8, 1).
TEST(ReaderBorehole, ValuesNoWrittenFileCarriesAreRefused) {
  const double g = term({2, 1}, {8, 1});  // 4 pi / g = 38.7
  const std::string unreadable = "There is a problem in reading datum point 1!";
  const std::string range = "The modelling can take values of either sign from 1e-20 to 1e+09, and 0.";
  const struct {
    int code;
    const char* value;
    double rho;           // the apparent resistivity read, 0 when the datum is refused
    std::string message;  // how the refusal begins
  } cases[] = {
      {12, "1e-45", 0, unreadable},
      {13, "1e-45", 0, unreadable},
      {13, "1e37", 0, unreadable},  // 3.87e38
      {13, "8e36", 0, "Datum point 1 has an apparent resistivity value of 3.095"},  // 3.0953e38
      {13, "2.5e7", 2.5e7 * 4 * 3.14159 / g, ""},                                    // 9.67e8
      {13, "2.6e7", 0, "Datum point 1 has an apparent resistivity value of 1.00"},    // 1.006e9
      {13, "2.5e-22", 0, "Datum point 1 has an apparent resistivity value of 9.6"},   // 9.67e-21
      {12, "1e9", 1e9, ""},
      {12, "1.1e9", 0, "Datum point 1 has an apparent resistivity value of 1.1e+09! " + range},
      {12, "1e-20", 1e-20, ""},
      {12, "9e-21", 0, "Datum point 1 has an apparent resistivity value of 9e-21! " + range},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.value);
    BoreFile f = basicfile();
    f.code = c.code;
    f.data[0] = std::string("2 2 1 8 1 ") + c.value;
    Reader r(testcapacity(), 1);
    if (c.rho == 0) {
      EXPECT_EQ(r.text(f.str()), 0);
      EXPECT_EQ(r.s.mdata, 0);
      const std::vector<std::string> red = r.ui.redlines();
      ASSERT_EQ(red.size(), 1u) << r.ui.dump();
      EXPECT_EQ(red[0].rfind(c.message, 0), 0u) << red[0];
      continue;
    }
    ASSERT_EQ(r.text(f.str()), 1) << r.ui.dump();
    bool found = false;
    for (int i = 0; i < r.s.mdata; ++i)
      if (r.s.zc1[static_cast<size_t>(i)] == 1.0f && r.s.zp1[static_cast<size_t>(i)] == 1.0f)
        found = std::fabs(r.s.ares[static_cast<size_t>(i)] - c.rho) <= 1e-5 * c.rho;
    EXPECT_TRUE(found);
  }
}

TEST(ReaderBorehole, BoreholesOnSurfaceElectrodes) {
  // A borehole 0.02 from a surface electrode moves it there.
  BoreFile near = basicfile();
  near.holes[0] = hole(2.02, 6);
  for (std::string& d : near.data) d.replace(2, 1, "2.02");
  Reader moved;
  ASSERT_EQ(moved.text(near.str()), 1) << moved.ui.dump();
  EXPECT_EQ(moved.s.nsurfelec, 11);
  EXPECT_FLOAT_EQ(moved.s.xsurf[2], 2.02f);
  EXPECT_EQ(moved.s.borepos[0], 3);

  // One between two surface electrodes and far from both gets a dummy
  // electrode between them, at the mean depth of the two.
  Reader dummy;
  ASSERT_EQ(dummy.fixture("borehole_dummy.dat"), 1) << dummy.ui.dump();
  const UiEvent* box =
      dummy.ui.findbox("The location of borehole 1 must\ncoincide with one of the surface\nelectrodes. The program "
                       "will insert a\ndummy surface electrode at the\nx-location of borehole 1.");
  ASSERT_NE(box, nullptr) << dummy.ui.dump();
  EXPECT_EQ(box->caption, "Message");
  EXPECT_EQ(dummy.s.nsurfelec, 12);
  EXPECT_FLOAT_EQ(dummy.s.xsurf[3], 2.5f);
  EXPECT_EQ(dummy.s.borepos[0], 4);
  EXPECT_EQ(dummy.s.borepos[1], 10);

  BoreFile sloped = basicfile();
  sloped.surface = surfaceline(11, 1.0, 0.1);
  sloped.holes[0] = hole(2.5, 6);
  for (std::string& d : sloped.data) d.replace(2, 1, "2.5");
  Reader mean;
  ASSERT_EQ(mean.text(sloped.str()), 1) << mean.ui.dump();
  EXPECT_NEAR(mean.s.zsurf[3], 0.25, 1e-6);
}

TEST(ReaderBorehole, DummyElectrodeBeyondTheCapacityIsRefused) {
  Capacities cap = testcapacity();
  cap.maxbelec = 11;
  Reader r(cap);
  EXPECT_EQ(r.fixture("borehole_dummy.dat"), 0);
  EXPECT_EQ(r.s.mdata, 0);
  const UiEvent* box = r.ui.findbox("Your data set has 12 surface electrodes.\nThe maximum number of surface\nelectrodes "
                                    "for borehole measurements\nis 11.");
  ASSERT_NE(box, nullptr) << r.ui.dump();
  EXPECT_EQ(box->caption, "Data Error");
}

// Tracing writes its lines and changes nothing in the data.
TEST(ReaderBorehole, TracingDoesNotChangeTheData) {
  BoreFile f = basicfile();
  f.code = 13;
  f.data[5] = "2 2 3 8 2 -0.5";  // a negative resistance
  TempDir dir;
  const int oldflag = traceflag;
  const std::string oldfile = tracefile;
  Reader plain(testcapacity(), 1), traced(testcapacity(), 1);
  ASSERT_EQ(plain.text(f.str()), 1);
  traceflag = 1;
  tracefile = dir.file("trace.txt");
  ASSERT_EQ(traced.text(f.str()), 1);
  traceflag = oldflag;
  tracefile = oldfile;
  ASSERT_EQ(plain.s.mdata, traced.s.mdata);
  EXPECT_EQ(plain.s.mdata, 23);  // the negative reading is removed either way
  for (int i = 0; i <= plain.s.mdata; ++i) EXPECT_EQ(plain.s.ares[static_cast<size_t>(i)], traced.s.ares[static_cast<size_t>(i)]);
  EXPECT_TRUE(std::filesystem::file_size(dir.file("trace.txt")) > 0);
}

}  // namespace
