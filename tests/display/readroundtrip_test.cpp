// Round trips of the data part: survey data files read by the data-file
// reader, written back by the results-file writers, read by readifilei and
// compared with what the data-file reader made of the same data.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "data/ipconvert.h"
#include "data/readertestutil.h"
#include "display/readifileitestutil.h"
#include "forward/modelgeometry.h"
#include "invert/resultsfile.h"
#include "invert/resultstestutil.h"
#include "sip/resultssip.h"

namespace {

using readitest::ReaderFixture;
namespace hl = plat::headless;

// A pole-dipole line of 120 data, half of them with the pole on the right.
std::string reversepoledipole() {
  // The 120 in the head must equal the rows made below: 6 n factors times 20 positions.
  std::string text = "Reverse pole-dipole\n1.0\n6\n120\n0\n0\n";
  // A negative n marks a datum with the pole on the other side, so 3 of the 6 groups, 60 data, are
  // reverse ones. The test that uses this text expects that number.
  for (int n : {1, 2, 3, -1, -2, -3})
    for (int i = 0; i < 20; ++i) {
      char line[64];
      std::snprintf(line, sizeof line, "%d.0,1.0,%d,%.2f\n", 5 + i, n, 100.0 + 2.0 * i + n);
      text += line;
    }
  return text + "0\n0\n0\n0\n0\n";
}

// A dipole-dipole line of 30 data with chargeabilities.
std::string ipdipoledipole() {
  // The 1 after the x-location kind turns IP on, and the lines after it describe the IP data. The
  // count of 30 must match 3 n factors times 10 positions.
  std::string text = "Dipole-dipole with IP\n2.0\n3\n30\n0\n1\nChargeability\nmV/V\n0.12,1.0\n";
  for (int n = 1; n <= 3; ++n)
    for (int i = 0; i < 10; ++i) {
      char line[80];
      // Positions step by 2, the unit spacing, so they fall on whole electrodes. For n = 3 and i =
      // 2 the row is 4.0,2.0,3,77.00,9.00.
      std::snprintf(line, sizeof line, "%d.0,2.0,%d,%.2f,%.2f\n", 2 * i, n, 50.0 + 3.0 * i + 7 * n, 5.0 + 0.5 * i + n);
      text += line;
    }
  return text + "0\n0\n0\n0\n0\n";
}

// The data-file reader's SurveyData is the reference and w holds what came back from the results
// file. roundtrip ends by calling compare, which checks the shared settings and then hands over to
// the standard or the general comparison. An ASSERT in these helpers leaves just the helper, so
// the calling test still runs its own checks.
class RoundTrip : public ReaderFixture {
 protected:
  // Reads the data file with kalv5w, writes the data part and header of a
  // results file from it, and reads that with readifilei.
  void roundtrip(readertest::Reader& in) {
    // This reader reports success as 1, whereas readfile reports it as 0.
    ASSERT_EQ(in.result, 1) << in.ui.dump();
    SurveyData& s = in.s;
    ASSERT_GT(s.mdata, 0) << in.ui.dump();
    ModelGeometry g;
    ASSERT_EQ(allocmodelgeometry(g, 4, 40, 200), 0);
    // The writers need a model, but the comparison ignores it, so one layer with one block is
    // enough.
    g.nlayers = 1;
    g.nblocks = 1;
    readertest::TempDir dir;
    path = dir.file("run.inv");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const size_t m = static_cast<size_t>(s.mdata);
    // Placeholder calculated values, one per datum of the first series. They are declared outside
    // the branch because the call struct holds bare pointers to them until the writer has
    // returned.
    std::vector<float> calc(s.ares.begin(), s.ares.begin() + static_cast<long>(m)), calcip(m, 0.01f);
    if (s.ipflag == 1) {
      PrintResIpCall c;
      c.path = path.c_str();
      c.s = &s;
      c.g = &g;
      c.iptype = s.iptype;
      c.calc = calc.data();
      c.calcip = calcip.data();
      ASSERT_EQ(printresip(c), 0);
    } else {
      PrintResCall c;
      c.path = path.c_str();
      c.s = &s;
      c.g = &g;
      c.ntime = s.ntime;
      ASSERT_EQ(printres(c), 0);
    }
    resultstest::keepdatapart(path);
    rc = readfile(path);
    compare(s);
  }

  void compare(const SurveyData& s) {
    // These are ASSERTs because the comparisons below index both sets with the same count.
    ASSERT_EQ(rc, 0) << hl::transcripttext();
    ASSERT_EQ(w.mdata, s.mdata) << hl::transcripttext();
    EXPECT_FLOAT_EQ(w.unitspac, s.unitspac);
    EXPECT_EQ(w.earray, s.earray);
    EXPECT_EQ(w.array2, s.earray2);
    EXPECT_EQ(w.remote, s.farflag);
    // The far electrodes have a position only when the flag is set, and the second potential one
    // only for pole-pole. Rounding to two decimals moves a value by at most 0.005.
    if (s.farflag) {
      EXPECT_NEAR(w.c2x, s.farcopy[0], 0.005);
      EXPECT_NEAR(w.c2y, s.farcopy[1], 0.005);
      if (s.earray2 == kPolePole) {
        EXPECT_NEAR(w.p2x, s.farcopy[2], 0.005);
      }
    }
    EXPECT_EQ(w.ntimes, s.ntime);
    // Starts at 1: the first series is not compared for its time.
    for (int k = 1; k < s.ntime; ++k) EXPECT_NEAR(w.timeval[k], s.tsec[k], 0.005);
    EXPECT_EQ(w.ipflag, s.ipflag);
    EXPECT_EQ(w.iptype, s.iptype);
    if (s.ipflag) {
      EXPECT_STREQ(w.ipunit, s.ipunit);
    }
    EXPECT_EQ(w.nelec, s.iss);
    EXPECT_EQ(w.nlev, s.nlevels);
    if (s.earray == kGeneralArray) comparegeneral(s);
    else comparestandard(s);
  }

  // The value the writer wrote for datum d of series t (the data file's value).
  static float written(const SurveyData& s, size_t d, int t) {
    // Series lie one after the other, so with 120 data, datum 5 of series 1 is at index 125.
    // Dividing by the file ratio turns the stored value back into the one in the file.
    return s.ares[static_cast<size_t>(t) * static_cast<size_t>(s.mdata) + d] / fileratio(s, static_cast<int>(d));
  }
  static void near(float got, float want, const std::string& what) {
    // A fixed part for rounded decimals plus a relative part for float precision: at 100 the
    // tolerance is 0.0011, at 1000 it is 0.0056.
    EXPECT_NEAR(got, want, 0.0006 + 5e-6 * std::fabs(want)) << what;
  }

  void comparestandard(const SurveyData& s) {
    // Data by place: first electrode, spacing and n factor.
    std::map<std::tuple<int, int, int>, size_t> at;
    const size_t m = static_cast<size_t>(s.mdata);
    // n is rounded to thousandths so that tiny float differences still give the same key: 1.5
    // becomes 1500.
    auto keyof = [](int e, int a, float n) { return std::make_tuple(e, a, static_cast<int>(std::lround(n * 1000))); };
    // A second datum at the same place would overwrite the first, so this relies on places being
    // unique.
    for (size_t d = 0; d < m; ++d) at[keyof(s.firstelec[d], s.spacunits[d], s.nfac[d])] = d;
    for (size_t i = 0; i < m; ++i) {
      const auto it = at.find(keyof(w.ielec1[i], w.ispac[i], w.nfactor[i]));
      ASSERT_NE(it, at.end()) << "datum " << i << " at " << w.ielec1[i] << " a " << w.ispac[i] << " n " << w.nfactor[i];
      // d is the datum's index in s and i its index in w. Looking it up by place checks the values
      // apart from the order, which is tested separately below.
      const size_t d = it->second;
      for (int t = 0; t < s.ntime; ++t) near(w.obsres[t * m + i], written(s, d, t), "value of datum " + std::to_string(i));
      if (s.ipflag == 1) {
        EXPECT_NEAR(w.obsip[i], chgtoipof(s, d), 0.00006) << i;
      }
      // The same order as the data-file reader's levels.
      EXPECT_EQ(w.ielec1[i], s.firstelec[i]) << "order at " << i;
      EXPECT_EQ(w.ispac[i], s.spacunits[i]) << "order at " << i;
    }
    for (int l = 0; l < s.nlevels; ++l) EXPECT_EQ(w.nperlev[l], s.levcount[l]) << "level " << l;
    EXPECT_EQ(w.ndatarev, s.nreverse);
    // Without reverse data every level counts as a forward one.
    EXPECT_EQ(w.nlevfwd, s.nreverse > 0 ? s.nfwdlev : s.nlevels);
  }

  static float chgtoipof(const SurveyData& s, size_t d) {
    // Uses the stored resistivity of the first series, not the value written to the file.
    return chgtoip(s.ipdata[d], s.ares[d], s.iptype, s.ipparam1, s.ipparam2, s.ipscale);
  }

  void comparegeneral(const SurveyData& s) {
    const size_t m = static_cast<size_t>(s.mdata);
    EXPECT_NEAR(w.xfirst, s.xfirst, 0.0005);
    auto keyof = [](float c1x, float c1z, float p1x, float p1z) {
      auto r = [](float v) { return static_cast<int>(std::lround(v * 1000)); };
      return std::make_tuple(r(c1x), r(c1z), r(p1x), r(p1z));
    };
    // A multimap, because the key holds just C1 and P1, and several data can share these while
    // their other electrodes differ.
    std::multimap<std::tuple<int, int, int, int>, size_t> at;
    for (size_t d = 0; d < m; ++d) at.insert({keyof(s.xc1[d], s.zc1[d], s.xp1[d], s.zp1[d]), d});
    for (size_t i = 0; i < m; ++i) {
      auto range = at.equal_range(keyof(w.dc1x[i], w.dc1z[i], w.dp1x[i], w.dp1z[i]));
      ASSERT_NE(range.first, range.second) << "datum " << i;
      bool found = false;
      for (auto it = range.first; it != range.second && !found; ++it) {
        const size_t d = it->second;
        // Narrows the candidates by electrode count, then by P2 from three electrodes on and by C2
        // with four. The order of the data is not checked here, unlike for the standard arrays.
        if (s.nelec[d] != w.nelecd[i]) continue;
        if (w.nelecd[i] >= 3 && std::fabs(s.xp2[d] - w.dp2x[i]) > 0.001f) continue;
        if (w.nelecd[i] == 4 && std::fabs(s.xc2[d] - w.dc2x[i]) > 0.001f) continue;
        // Ends the search, so the values are compared with the first candidate that fits.
        found = true;
        for (int t = 0; t < s.ntime; ++t) near(w.obsres[t * m + i], written(s, d, t), "general datum " + std::to_string(i));
      }
      EXPECT_TRUE(found) << "general datum " << i;
    }
  }

  std::string path;
  // Neither reader result, so compare fails if no read took place.
  int rc = -1;
};

class ReadRoundTrip : public RoundTrip, public ::testing::WithParamInterface<const char*> {};

TEST_P(ReadRoundTrip, FixtureReadsBackAsTheDataReaderMadeIt) {
  readertest::Reader in(readitest::capacity());
  in.fixture(GetParam());
  roundtrip(in);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReadRoundTrip,
                         ::testing::Values("model_dipoledipole.dat", "model_equatorial.dat", "model_general.dat",
                                           "model_generalwenner.dat", "model_poledipole.dat", "model_polepole.dat",
                                           "model_schlumberger.dat", "model_wenner.dat", "model_wennergamma.dat",
                                           "polepole_remote.dat", "general_mixed.dat", "timelapse_3.dat",
                                           "field-rb2.dat"));

TEST_F(RoundTrip, PoleDipoleWithReverseData) {
  readertest::Reader in(readitest::capacity());
  in.text(reversepoledipole());
  roundtrip(in);
  EXPECT_EQ(w.ndatarev, 60);
}

TEST_F(RoundTrip, DipoleDipoleWithChargeabilities) {
  readertest::Reader in(readitest::capacity());
  in.text(ipdipoledipole());
  roundtrip(in);
  EXPECT_EQ(w.iptype, 1);
}

// A data set without a title: its results file starts with the empty title
// line, which is the title and not a blank line before it.
TEST_F(RoundTrip, EmptyTitle) {
  readertest::Reader in(readitest::capacity());
  in.fixture("model_schlumberger.dat");
  // Cleared after the data file has been read, so the empty title reaches just the results file.
  in.s.title[0] = '\0';
  roundtrip(in);
  EXPECT_STREQ(w.datatitle, "");
}

// A spectral-IP results file holds the components of every frequency in its
// rows: this window refuses it and names the window that reads it.
TEST_F(RoundTrip, SpectralIpFileIsLeftToTheCylindricalWindow) {
  resultstest::SmallRun r;
  r.head("Spectral line", kWenner, 1.0f, 0.0f);
  std::vector<resultstest::StdDatum> data;
  // Gives 11 + 8 + 5 = 24 data, above the minimum of 15, so the refusal cannot come from too few
  // data.
  for (int a = 1; a <= 3; ++a)
    for (int e = 1; e + 3 * a <= 14; ++e) data.push_back({e, a, 1, {20.0f + static_cast<float>(e)}});
  r.standard(data);
  r.s.ipflag = 2;
  r.g.nlayers = 1;
  r.g.nblocks = 1;
  r.g.nblay[0] = 1;
  ColeColeModel model;
  // The sizes must agree: one value per block in rho0, m, tau and c, and one entry per frequency
  // in freq.
  model.nblocks = 1;
  model.rho0 = {100};
  model.m = {0.01f};
  model.tau = {1};
  model.c = {0.5f};
  model.nfreq = 2;
  model.freq = {1, 10};
  model.componentmode = 2;
  resultstest::EmptyFile file;
  PrintResSipCall c;
  c.path = file.path.c_str();
  c.s = &r.s;
  c.g = &r.g;
  c.model = &model;
  c.ipflag = 1;
  ASSERT_EQ(printressip(c), 0);
  resultstest::keepdatapart(file.path);
  // The refusal also returns 0, so the zero datum count and the box are what show it.
  EXPECT_EQ(readfile(file.path), 0);
  EXPECT_EQ(w.mdata, 0);
  ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
  EXPECT_NE(boxes()[0].text.find("Display Cylindrical Sections Window"), std::string::npos) << boxes()[0].text;
}

}  // namespace
