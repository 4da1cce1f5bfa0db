// The promises a read and a layout make to the inversion drivers, each
// broken on a small set that keeps the others, and the promise of the first
// forward modelling.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "invert/readpromise.h"
#include "invert/resultstestutil.h"

namespace {

using resultstest::SmallRun;
using resultstest::StdDatum;

// The two non-finite values that the cases plant. The descriptions print them as nan, inf and
// -inf, so the sign of an infinity is part of the expected text.
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A Wenner line of 14 electrodes 2 m apart: 24 data of spacings 1 to 3 that
// reach electrode 14, two series, on 6 layers of 4, 3, 3, 2, 2 and 2 blocks
// (16).
struct WennerLine : SmallRun {
  // Spacings 1, 2 and 3 give 11, 8 and 5 data, together the 24 that every "of 24" below counts.
  // That is above the minimum of 20, so the set stands until a case lowers mdata. Each inner list
  // of the layers call holds the block boundaries inside a layer, one fewer than its blocks: {4,
  // 7, 10} makes 4 blocks.
  WennerLine() {
    head("Promise line", kWenner, 2.0f, 0.0f);
    std::vector<StdDatum> data;
    for (int a = 1; a <= 3; ++a)
      for (int first = 1; first + 3 * a <= 14; ++first)
        data.push_back({first, a, 1, {40.0f + static_cast<float>(first), 50.0f}});
    standard(data);
    // Exactly the highest electrode in use (11 + 3, 8 + 6 and 5 + 9 are all 14), so a change of
    // one either way breaks a promise: 13 leaves a datum beyond the line, 15 leaves the line
    // beyond every datum.
    s.iss = 14;
    for (size_t e = 0; e < 14; ++e) s.xelec[e] = 2.0f * static_cast<float>(e);
    layers({0.5f, 1.05f, 1.66f, 2.33f, 3.06f, 3.87f}, {{4, 7, 10}, {5, 9}, {5, 9}, {7}, {7}, {7}});
  }
  // The same readings as general-array data: electrode indices and their
  // positions (unit spacings from the first electrode, at the surface).
  void asgeneral() {
    // Needs the constructor's firstelec and spacunits, from which all four electrodes of each
    // datum are derived.
    s.earray = s.earray2 = kGeneralArray;
    for (int i = 0; i < s.mdata; ++i) {
      const size_t d = static_cast<size_t>(i);
      const int f = s.firstelec[d], a = s.spacunits[d];
      const int c1 = f, p1 = f + a, p2 = f + 2 * a, c2 = f + 3 * a;
      s.nelec[d] = 4;
      // The indices are stored in the order C1, C2, P1, P2, while along the line the electrodes
      // stand C1, P1, P2, C2. Datum 4 (first electrode 4, spacing 1) is stored as 4, 7, 5, 6.
      s.elecidx[4 * d] = c1;
      s.elecidx[4 * d + 1] = c2;
      s.elecidx[4 * d + 2] = p1;
      s.elecidx[4 * d + 3] = p2;
      s.xc1[d] = static_cast<float>(c1 - 1);
      s.xc2[d] = static_cast<float>(c2 - 1);
      s.xp1[d] = static_cast<float>(p1 - 1);
      s.xp2[d] = static_cast<float>(p2 - 1);
      // The Wenner factor 2 pi a in unit spacings. It is written for both series, the second one
      // starting at index mdata, so that all 48 factors are finite before a case spoils one.
      s.gfactor[d] = s.gfactor[static_cast<size_t>(s.mdata) + d] = 6.2832f * static_cast<float>(a);
    }
  }
};

// One row of the table: a name for the trace, the change that breaks a single promise, and the
// text expected for it.
struct Broken {
  const char* promise;
  std::function<void(WennerLine&)> breakit;
  std::string says;  // the description, or a part of it that names the values
};

TEST(ReadPromise, EachPromiseBrokenAloneIsNamedWithItsValues) {
  // Data per series, so index m + k is datum k + 1 of series 2. It has to stay a constant with a
  // constant initialiser: the lambdas below capture nothing and can read it only for that reason.
  const size_t m = 24;
  const Broken cases[] = {
      {"fewer than 20 data", [](WennerLine& l) { l.s.mdata = 19; },
       "fewer datum points than the reader's minimum (19, 20)"},
      {"an electrode before the first", [](WennerLine& l) { l.s.firstelec[6] = 0; },
       "a datum uses an electrode before the first (0, 14)"},
      {"an electrode beyond the line", [](WennerLine& l) { l.s.iss = 13; },
       "a datum uses an electrode beyond the line (14, 13)"},
      {"a general-array electrode beyond the line",
       [](WennerLine& l) {
         l.asgeneral();
         // The C2 index of datum 4 (index 3), moved from 7 to 15, one past the 14 electrodes.
         l.s.elecidx[4 * 3 + 1] = 15;
       },
       "a datum uses an electrode beyond the line (15, 14)"},
      {"the line beyond every datum", [](WennerLine& l) { l.s.iss = 15; },
       "the line reaches beyond every datum (14, 15)"},
      {"too few layers", [](WennerLine& l) { l.g.nlayers = 1; },
       "a model with fewer layers than the mesh needs, or more than the tables hold (1, 6)"},
      {"a layer without a block", [](WennerLine& l) { l.g.nblay[2] = 0; }, "a layer without a block (3, 0)"},
      {"blocks that do not add up", [](WennerLine& l) { l.g.nblocks = 17; },
       "the blocks of the layers do not add up to nblocks (16, 17)"},
      // Every stored value a driver models or fits, not finite.
      {"apparent resistivity", [](WennerLine& l) { l.s.ares[4] = kNan; },
       "a stored apparent resistivity of series 1 is not finite (5 of 24: nan)"},
      {"apparent resistivity of a later series", [](WennerLine& l) { l.s.ares[m + 2] = kInf; },
       "a stored apparent resistivity of series 2 is not finite (3 of 24: inf)"},
      {"IP value",
       [](WennerLine& l) {
         // The flags come first because IP values count only in a set with IP; the next test
         // leaves a NaN in ipdata without them and expects no complaint.
         l.s.ipflag = l.s.iptype = 1;
         l.s.ipdata[m + 7] = -kInf;
       },
       "a stored IP value of series 2 is not finite (8 of 24: -inf)"},
      {"spectral-IP component",
       [](WennerLine& l) {
         l.s.sipform = 1;
         l.s.nfreq = 2;
         l.s.sipim[m + 1] = kNan;
       },
       "a stored quadrature component of frequency 2 is not finite (2 of 24: nan)"},
      {"geometric factor ratio of remote electrodes",
       [](WennerLine& l) {
         l.s.farflag = 1;
         // The last factor of series 1, hence 24 of 24.
         l.s.gfactor[m - 1] = kNan;
       },
       "a stored geometric factor ratio is not finite (24 of 24: nan)"},
      {"remote electrode position",
       [](WennerLine& l) {
         l.s.farflag = 1;
         l.s.yfarc2 = kInf;
       },
       "a stored remote electrode position is not finite (C2 y: inf)"},
      {"general-array geometric factor with the remote electrodes",
       [](WennerLine& l) {
         l.asgeneral();
         // Here the factors are counted through both series, 24 + 3 = 27 of 48, unlike the
         // apparent resistivities, which are counted within their series.
         l.s.gfactor[m + 2] = kInf;
       },
       "a stored geometric factor is not finite (27 of 48: inf)"},
      {"general-array electrode position",
       [](WennerLine& l) {
         l.asgeneral();
         l.s.zc2[9] = kNan;
       },
       "a stored electrode position is not finite (C2 z of datum 10: nan)"},
      {"electrode position of the line", [](WennerLine& l) { l.s.xelec[13] = kInf; },
       "a stored electrode position is not finite (14 of 14: inf)"},
      {"unit spacing", [](WennerLine& l) { l.s.unitspac = kInf; },
       "a stored unit electrode spacing is not finite (inf)"},
      {"topography elevation",
       [](WennerLine& l) {
         l.s.tflag = 1;
         l.s.ntopo = 3;
         // Points 2 and 3 get finite positions, the last at 26 m where electrode 14 stands (13 x 2
         // m), so that the elevation is the only value spoilt.
         l.s.xtopo[1] = 10.0f;
         l.s.xtopo[2] = 26.0f;
         l.s.ztopo[2] = kNan;
       },
       "a stored topography elevation is not finite (3 of 3: nan)"},
      {"water layer resistivity",
       [](WennerLine& l) {
         l.s.wkflag = 1;
         l.s.rwater = kInf;
       },
       "a stored water resistivity is not finite (inf)"},
      {"water surface elevation",
       [](WennerLine& l) {
         l.s.wkflag = 2;
         // A finite water resistivity keeps the elevation the only broken value.
         l.s.rwater = 20.0f;
         l.s.welev = kNan;
       },
       "a stored water surface elevation is not finite (nan)"},
      {"water resistivity of a floating electrode",
       [](WennerLine& l) {
         l.s.wkflag = 3;
         l.s.tflag = 1;
         l.s.ntopo = 2;
         l.s.xtopo[1] = 26.0f;
         // The first of the two values is finite, so the description has to name the second.
         l.s.wdres[0] = 20.0f;
         l.s.wdres[1] = kNan;
         l.s.rwater = 20.0f;
       },
       "a stored water resistivity of a floating electrode is not finite (2 of 2: nan)"},
      {"borehole electrode position",
       [](WennerLine& l) {
         l.s.earray = l.s.earray2 = kCrossBorehole;
         l.s.nbore = 2;
         l.s.nbelectot = 4;
         // Index 3 is the last of the nbelectot = 4 borehole electrodes, hence 4 of 4.
         l.s.zbore[3] = -kInf;
       },
       "a stored borehole electrode z is not finite (4 of 4: -inf)"},
  };
  // Each case starts from a newly built line, so no change carries over to the next. The check
  // before breakit shows that the description comes from that change alone, and the whole text is
  // compared, numbers and their order included.
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.promise);
    WennerLine line;
    EXPECT_EQ(brokenreadpromise(line.s, line.g), "") << "the set before it is broken";
    c.breakit(line);
    EXPECT_EQ(brokenreadpromise(line.s, line.g), c.says);
  }
}

TEST(ReadPromise, SetsThatKeepEveryPromise) {
  WennerLine line;
  EXPECT_EQ(brokenreadpromise(line.s, line.g), "");
  // Values that stand beside the stored ones but are none: a later series
  // beyond ntime, IP values of a set without IP, the electrodes a
  // three-electrode general-array datum lacks, remote electrodes of a file
  // without them, the line's positions beyond iss.
  line.s.ntime = 1;
  // Index 30 is datum 7 of series 2 (30 - 24 = 6), out of use now that ntime is 1.
  line.s.ares[30] = kNan;
  line.s.ipdata[0] = kNan;
  line.s.xfarc2 = kInf;
  // One past the 14 positions in use, 0 to 13.
  line.s.xelec[14] = kNan;
  EXPECT_EQ(brokenreadpromise(line.s, line.g), "");
  line.asgeneral();
  // With three electrodes datum 6 has no C2, so its xc2 may hold anything. The values spoilt above
  // stay in place and must still be passed over for the general array.
  line.s.nelec[5] = 3;
  line.s.xc2[5] = kNan;
  EXPECT_EQ(brokenreadpromise(line.s, line.g), "");
  // Boreholes keep their own layout: no span or layer check.
  WennerLine boreholes;
  boreholes.s.earray = boreholes.s.earray2 = kCrossBorehole;
  boreholes.s.nbore = 2;
  // No layers at all would break the layer promise for a surface array, as a single layer does in
  // the table above.
  boreholes.g.nlayers = 0;
  EXPECT_EQ(brokenreadpromise(boreholes.s, boreholes.g), "");
}

TEST(ReadPromise, FirstModellingPromisesAResultAndFiniteValues) {
  std::vector<float> values(24, 35.0f);
  EXPECT_EQ(brokenmodelpromise(values.data(), 24, 0), "");
  // The values are all finite here, so the result code alone breaks the promise.
  EXPECT_EQ(brokenmodelpromise(values.data(), 24, 3), "the first forward modelling failed (result 3)");
  values[2] = kNan;
  EXPECT_EQ(brokenmodelpromise(values.data(), 24, 0),
            "a modelled apparent resistivity is not finite (datum 3 of 24: nan)");
  // Put back so that datum 24 is the only one spoilt; the last value must be looked at too.
  values[2] = 35.0f;
  values[23] = -kInf;
  EXPECT_EQ(brokenmodelpromise(values.data(), 24, 0),
            "a modelled apparent resistivity is not finite (datum 24 of 24: -inf)");
  // Large and negative values are implausible, but the modelling made numbers of them.
  values[23] = -3e38f;
  // Still within the range of a float, which ends near 3.4e38, and therefore finite.
  EXPECT_EQ(brokenmodelpromise(values.data(), 24, 0), "");
}

// EXPECT_DEATH runs its statement in a child process, so the test goes on after each stop. Its
// text is a regular expression searched for in the error output, which is why the parentheses are
// escaped. The calls outside it must return, as their promises are kept.
TEST(ReadPromiseDeathTest, ABrokenPromiseStopsTheProgramWithItsDescription) {
  WennerLine line;
  checkreadpromise(line.s, line.g);
  line.s.iss = 15;
  EXPECT_DEATH(checkreadpromise(line.s, line.g), "checkreadpromise: the line reaches beyond every datum \\(14, 15\\)");
  std::vector<float> values(24, 35.0f);
  checkmodelpromise(values.data(), 24, 0);
  values[0] = kInf;
  EXPECT_DEATH(checkmodelpromise(values.data(), 24, 0),
               "checkmodelpromise: a modelled apparent resistivity is not finite \\(datum 1 of 24: inf\\)");
}

}  // namespace
