// Electrode lookups of cross-borehole data (both drivers' forms, one table)
// and the datum check with its four messages.
#include "borehole/elecnobor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace {

// Ten surface electrodes at x 0..9, boreholes at x 2 and 7 with electrodes
// at depths 1, 2, 3 (numbers 11..13 and 14..16).
struct Survey {
  // Both boreholes share bx and bz, the first borehole at indices 0..2 and the second at 3..5. The
  // split is fixed by nb and by the offsets of 3 in two() and in check(), so a different electrode
  // count has to change in all these places and in the expected numbers.
  std::vector<float> sx, sz, bx, bz;
  std::vector<int> nb{3, 3};
  // The depth loop runs inside the borehole loop, which keeps each borehole's electrodes together:
  // bx is 2, 2, 2, 7, 7, 7 and bz 1, 2, 3, 1, 2, 3. Position (7, 2) is then index 4, electrode 10
  // + 4 + 1 = 15.
  explicit Survey(float secondx = 7) {
    for (int i = 0; i < 10; ++i) sx.push_back(static_cast<float>(i)), sz.push_back(0);
    for (float x : {2.0f, secondx})
      for (float z : {1.0f, 2.0f, 3.0f}) bx.push_back(x), bz.push_back(z);
  }
  int four(float x, float z) const {
    return elecnobor4(x, z, 10, 2, nb.data(), sx.data(), sz.data(), bx.data(), bz.data());
  }
  int two(float x, float z) const {
    return elecnobor(x, z, 10, 3, 3, sx.data(), sz.data(), bx.data(), bz.data(), bx.data() + 3, bz.data() + 3);
  }
};

TEST(BoreholeElectrodeLookup, OneTableForBothForms) {
  const Survey s;
  // At x 2.0 and depth 1 both electrode 11 (x 2) and electrode 14 (x 2.005) lie within the
  // tolerance, so the last case can tell which match wins.
  const Survey close(2.005f);  // the second borehole within 0.01 of the first
  struct Case {
    const char* id;
    const Survey& at;
    float x, z;
    // Electrode numbers start at 1 and 0 means that none was found. The two forms part in one case
    // only: x 7.05 is accepted by elecnobor4 and refused by elecnobor, although both accept 2.05
    // at the first borehole.
    int want4, want2;
  } cases[] = {
      {"surface electrode 0.005 off", s, 3.005f, 0.005f, 4, 4},
      {"surface electrode 0.02 off", s, 3.02f, 0, 0, 0},
      {"first borehole 0.05 off in x", s, 2.05f, 2, 12, 12},
      {"second borehole 0.05 off in x", s, 7.05f, 2, 15, 0},
      {"second borehole 0.005 off in x", s, 7.005f, 3, 16, 16},
      {"depth 0.009 off", s, 2, 2.009f, 12, 12},
      {"depth 0.011 off", s, 7, 1.011f, 0, 0},
      {"no electrode", s, 4.5f, 1, 0, 0},
      {"on two lists: the later electrode", close, 2.0f, 1, 14, 14},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.at.four(c.x, c.z), c.want4) << c.id;
    EXPECT_EQ(c.at.two(c.x, c.z), c.want2) << c.id;
  }
}

// Data of the check: positions per datum, 0-based.
struct Data {
  std::vector<int> nelec;
  std::vector<float> xc1, zc1, xc2, zc2, xp1, zp1, xp2, zp2, ares;
  // The arguments after n are x, z pairs in the order C1, C2, P1, P2, so the second pair is a
  // current electrode even for data that do not use it.
  void add(int n, float a, float b, float c, float d, float e, float f, float g, float h, float value) {
    nelec.push_back(n);
    xc1.push_back(a), zc1.push_back(b), xc2.push_back(c), zc2.push_back(d);
    xp1.push_back(e), zp1.push_back(f), xp2.push_back(g), zp2.push_back(h);
    ares.push_back(value);
  }
  // The result points into this object's vectors: it must not outlive the Data, and another add()
  // may move the storage under it.
  DatumPositions positions() const {
    DatumPositions p;
    p.mdata = static_cast<int>(nelec.size());
    p.nelec = nelec.data();
    p.xc1 = xc1.data(), p.zc1 = zc1.data(), p.xc2 = xc2.data(), p.zc2 = zc2.data();
    p.xp1 = xp1.data(), p.zp1 = zp1.data(), p.xp2 = xp2.data(), p.zp2 = zp2.data();
    return p;
  }
};

class BoreholeElectrodeCheck : public ::testing::Test {
 protected:
  void SetUp() override { plat::headless::reset(); }

  // Runs both drivers' checks on d; the numbers of the two-borehole form.
  struct Outcome {
    int result4, result2;
    std::vector<int> c1, c2, p1, p2;
  };
  Outcome check(const Data& d) {
    const size_t m = d.nelec.size();
    Outcome o;
    // No lookup gives -7, so an entry that still holds it was never written, which a 0 for "not
    // found" could not show.
    o.c1.assign(m, -7), o.c2.assign(m, -7), o.p1.assign(m, -7), o.p2.assign(m, -7);
    char buffer[1024];
    ElectrodeCheckReport report;
    // These turn positions into the metres of the messages: 10 + 4.4 x 2.5 = 21.00 for x and 1.2 x
    // 2.5 = 3.00 for depth.
    report.unitspac = 2.5f;
    report.xfirst = 10.0f;
    report.ares = d.ares.data();
    report.msg = buffer;
    report.msgsize = sizeof buffer;
    BoreholeElectrodes e;
    e.isstop = 10, e.surfx = s_.sx.data(), e.surfz = s_.sz.data(), e.nbore = 2, e.nborelec = s_.nb.data();
    e.borex = s_.bx.data(), e.borez = s_.bz.data();
    std::vector<int> a(m), b(m), c(m), dd(m);
    // The general form runs first, so its message box comes first in the transcript. Its electrode
    // numbers go to scratch arrays and are not compared; the Outcome carries those of the
    // two-borehole form.
    o.result4 = checkelecbor4(d.positions(), e, a.data(), b.data(), c.data(), dd.data(), report);
    o.result2 = checkelecbor(d.positions(), o.c1.data(), o.c2.data(), o.p1.data(), o.p2.data(), 10, 3, 3,
                             s_.sx.data(), s_.sz.data(), s_.bx.data(), s_.bz.data(), s_.bx.data() + 3,
                             s_.bz.data() + 3, report);
    return o;
  }
  Survey s_;
};

TEST_F(BoreholeElectrodeCheck, NoDataWritesNothing) {
  const Outcome o = check(Data{});
  EXPECT_EQ(o.result4, 0);
  EXPECT_EQ(o.result2, 0);
  EXPECT_TRUE(plat::headless::entries(plat::EventKind::messagebox).empty());
}

TEST_F(BoreholeElectrodeCheck, LooksUpOnlyTheDatumsElectrodes) {
  Data d;
  d.add(2, 0, 0, 99, 99, 2, 1, 99, 99, 10);   // C2 and P2 nonsense
  d.add(3, 2, 2, 99, 99, 7, 1, 7, 3, 11);     // C2 nonsense
  d.add(4, 3, 0, 2, 3, 7, 2, 9, 0, 12);
  // Two electrodes mean C1 and P1, three add P2, and four add C2. The positions at 99 match no
  // electrode and would fail the check if they were looked up.
  const Outcome o = check(d);
  EXPECT_EQ(o.result4, 0);
  EXPECT_EQ(o.result2, 0);
  EXPECT_EQ(o.c1, (std::vector<int>{1, 12, 4}));
  EXPECT_EQ(o.p1, (std::vector<int>{11, 14, 15}));
  EXPECT_EQ(o.c2, (std::vector<int>{-7, -7, 13}));
  EXPECT_EQ(o.p2, (std::vector<int>{-7, 16, 10}));
  EXPECT_TRUE(plat::headless::entries(plat::EventKind::messagebox).empty());
}

TEST_F(BoreholeElectrodeCheck, FirstMissingElectrodeIsReportedInMetres) {
  // The failing datum is the second; its bad electrode sits at x 4.4, z 1.2
  // (metres 21.00 and 3.00).
  struct Case {
    const char* id;
    int which;  // 0 C1, 1 P1, 2 C2, 3 P2
    const char* two;
    // Null where both forms give the same text; only the P1 message differs, "data point" against
    // "datum point".
    const char* four;
  } cases[] = {
      {"C1", 0,
       "Error in location of C1 electrode for datum point number 2.\nX-loc. is 21.00. Z-loc. is 3.00.\n"
       "Electrode number is 0.",
       nullptr},
      {"P1", 1, "Error in location of P1 electrode for datum point number 2.\nX-loc. is 21.00. Z-loc. is 3.00.",
       "Error in location of P1 electrode for data point number 2.\nX-loc. is 21.00. Z-loc. is 3.00."},
      {"C2", 2, "Error in location of C2 electrode for datum point 2.\nX-loc. is 21.00. Z-loc. is 3.00.", nullptr},
      {"P2", 3,
       "Error in location of P2 electrode for datum point 2.\nX-loc. is 21.00. Z-loc. is 3.00.\n"
       "Measurement value is 12.3457\n",
       nullptr},
  };
  for (const auto& c : cases) {
    plat::headless::cleartranscript();
    Data d;
    d.add(4, 0, 0, 2, 1, 7, 1, 7, 2, 5);
    // Pairs in the order of add(): C1, C2, P1, P2. All four are valid electrodes (2, 12, 16, 10)
    // before one pair is overwritten, so exactly one lookup can fail.
    float pos[8] = {1, 0, 2, 2, 7, 3, 9, 0};
    // The case index counts P1 before C2 while pos holds C2 before P1, hence the mapping 0, 1, 2,
    // 3 to offsets 0, 4, 2, 6.
    pos[c.which == 0 ? 0 : c.which == 1 ? 4 : c.which == 2 ? 2 : 6] = 4.4f;
    pos[c.which == 0 ? 1 : c.which == 1 ? 5 : c.which == 2 ? 3 : 7] = 1.2f;
    d.add(4, pos[0], pos[1], pos[2], pos[3], pos[4], pos[5], pos[6], pos[7], 12.34567f);
    // A valid datum after the bad one: its numbers staying at -7 can only come from the check
    // having stopped.
    d.add(4, 0, 0, 1, 0, 2, 0, 3, 0, 5);
    const Outcome o = check(d);
    EXPECT_EQ(o.result4, 1) << c.id;
    EXPECT_EQ(o.result2, 1) << c.id;
    const auto boxes = plat::headless::entries(plat::EventKind::messagebox);
    ASSERT_EQ(boxes.size(), 2u) << c.id;
    EXPECT_EQ(boxes[0].text, c.four ? c.four : c.two) << c.id;
    EXPECT_EQ(boxes[1].text, c.two) << c.id;
    for (const auto& b : boxes) EXPECT_EQ(b.caption, "Error Message");
    EXPECT_TRUE(plat::headless::entries(plat::EventKind::beep).empty()) << c.id;
    // The first datum's numbers stay; the third is never reached.
    EXPECT_EQ(o.c1[0], 1);
    EXPECT_EQ(o.p2[0], 15);
    EXPECT_EQ(o.c1[2], -7);
  }
}

}  // namespace
