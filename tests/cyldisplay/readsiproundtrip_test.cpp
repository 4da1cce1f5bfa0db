// readifilesip against a second reader and the writers: survey data files
// read by the data-file reader and written by the results writer, and
// cylinder and spectral-IP data parts written by the spectral-IP writer,
// read back datum by datum (matched by position).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "cyldisplay/cylreadtestutil.h"
#include "cyldisplay/sipreader.h"
#include "data/ipconvert.h"
#include "forward/modelgeometry.h"
#include "invert/resultsfile.h"
#include "invert/resultstestutil.h"
#include "sip/resultssip.h"

namespace {

using cylreadtest::CylReaderFixture;
namespace hl = plat::headless;

using PlaceKey = std::tuple<int, int, int>;
// The factor n is kept in whole thousandths, so 1.5 becomes 1500 and two floats that differ only
// by the rounding of the text file still give the same map key.
PlaceKey placeof(int first, int a, float n) { return {first, a, static_cast<int>(std::lround(n * 1000))}; }

// The tolerance has a fixed part for the decimals of the file and a part that grows with the
// value: for 100 it is 0.0006 + 0.0005 = 0.0011. A miss is recorded without ending the test, so
// the remaining data are still compared.
void near(float got, float want, const std::string& what) {
  EXPECT_NEAR(got, want, 0.0006 + 5e-6 * std::fabs(want)) << what;
}

// Holds the comparisons the tests share. A test writes a file, has readfile load it into w, and
// compares w with what was written. Data are matched by place and not by index, so the two sides
// may hold them in different orders.
class SipRoundTrip : public CylReaderFixture {
 protected:
  // The reader under test gets the same capacity as the data-file readers these tests create, and
  // it must be set before readfile is called.
  SipRoundTrip() { cap = readertest::testcapacity(); }

  // kalv5w's data set written by printres (printresip with IP), read back.
  void roundtrip(readertest::Reader& in) {
    ASSERT_EQ(in.result, 1) << in.ui.dump();
    SurveyData& s = in.s;
    ASSERT_GT(s.mdata, 0);
    // The writers need a model to write, so the smallest one will do: one layer with one block. It
    // plays no part in the comparison.
    ModelGeometry g;
    ASSERT_EQ(allocmodelgeometry(g, 4, 40, 200), 0);
    g.nlayers = 1;
    g.nblocks = 1;
    resultstest::EmptyFile file;
    const size_t m = static_cast<size_t>(s.mdata);
    // The calculated values only have to exist for the writer: the measured ones are copied, and
    // every IP value is 0.01. Neither is compared after reading.
    std::vector<float> calc(s.ares.begin(), s.ares.begin() + static_cast<long>(m)), calcip(m, 0.01f);
    if (s.ipflag == 1) {
      PrintResIpCall c;
      c.path = file.path.c_str();
      c.s = &s;
      c.g = &g;
      c.iptype = s.iptype;
      c.calc = calc.data();
      c.calcip = calcip.data();
      ASSERT_EQ(printresip(c), 0);
    } else {
      PrintResCall c;
      c.path = file.path.c_str();
      c.s = &s;
      c.g = &g;
      c.ntime = s.ntime;
      ASSERT_EQ(printres(c), 0);
    }
    resultstest::keepdatapart(file.path);
    ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
    // This must hold before the comparisons, which run over s.mdata entries and index the arrays
    // of w with the same count.
    ASSERT_EQ(w.mdata, s.mdata) << hl::transcripttext();
    EXPECT_EQ(w.earray, s.earray);
    EXPECT_EQ(w.earray2, s.earray2);
    EXPECT_EQ(w.iss, s.iss);
    EXPECT_EQ(w.nlevels, s.nlevels);
    // General arrays have no spacing and n to identify a datum by, so they are matched by
    // electrode positions instead.
    if (s.earray == kGeneralArray) comparegeneral(s);
    else comparestandard(s);
  }

  // The value expected in the file: the one held in memory divided by the datum's fileratio.
  // Comparing with s.ares directly would fail wherever that ratio is not 1.
  static float written(const SurveyData& s, size_t d) { return s.ares[d] / fileratio(s, static_cast<int>(d)); }

  // For each datum read, the one of data written at its place (data.size()
  // when none was).
  std::vector<size_t> writtenat(const std::vector<resultstest::StdDatum>& data) const {
    // Maps each place to the index of the datum written there. If two data share a place the later
    // one replaces the earlier, so callers should pass data with distinct places.
    std::map<PlaceKey, size_t> at;
    for (size_t d = 0; d < data.size(); ++d) at[placeof(data[d].first, data[d].spacing, data[d].n)] = d;
    std::vector<size_t> from;
    // Indexes w by the number of data written, so the caller must first have asserted that w.mdata
    // equals data.size().
    for (size_t i = 0; i < data.size(); ++i) {
      const auto it = at.find(placeof(w.datpos[i], w.datspac[i], w.nfac[i]));
      // An index of data.size() is out of range on purpose: callers check it with ASSERT_LT before
      // they use it.
      from.push_back(it == at.end() ? data.size() : it->second);
    }
    return from;
  }

  void comparestandard(const SurveyData& s) {
    std::map<PlaceKey, size_t> at;
    const size_t m = static_cast<size_t>(s.mdata);
    for (size_t d = 0; d < m; ++d) at[placeof(s.firstelec[d], s.spacunits[d], s.nfac[d])] = d;
    // A smaller map would mean that two data share a place and one has hidden the other, which
    // would make the matching below ambiguous.
    EXPECT_EQ(at.size(), m);
    for (size_t i = 0; i < m; ++i) {
      const auto it = at.find(placeof(w.datpos[i], w.datspac[i], w.nfac[i]));
      // Fatal, because the iterator is dereferenced just below.
      ASSERT_NE(it, at.end()) << "datum " << i << " at " << w.datpos[i] << " a " << w.datspac[i] << " n "
                              << w.nfac[i];
      const size_t d = it->second;
      near(w.measval[i], written(s, d), "value of datum " + std::to_string(i));
      if (s.ipflag == 1) {
        // The IP values read back are 1000 times those in s, so 0.0125 is expected as 12.5.
        EXPECT_NEAR(w.measip[i], 1000.0f * s.ipdata[d], 0.00006) << i;
      }
    }
    for (int l = 0; l < s.nlevels; ++l) EXPECT_EQ(w.levcount[l], s.levcount[l]) << "level " << l;
    EXPECT_EQ(w.ndatrev, s.nreverse);
    // Without reverse data all levels count as forward ones; with them only the first reader's
    // forward levels do.
    EXPECT_EQ(w.nlevfwd, s.nreverse > 0 ? s.nfwdlev : s.nlevels);
  }

  void comparegeneral(const SurveyData& s) {
    const size_t m = static_cast<size_t>(s.mdata);
    EXPECT_NEAR(w.xfirst, s.xfirst, 0.0005);
    // The key is the x and z of the first current and first potential electrode in whole
    // thousandths. The second electrodes are left out because a datum may not have them.
    auto keyof = [](float c1x, float c1z, float p1x, float p1z) {
      auto r = [](float v) { return static_cast<int>(std::lround(v * 1000)); };
      return std::make_tuple(r(c1x), r(c1z), r(p1x), r(p1z));
    };
    // A multimap, since several data can share these two electrodes and differ only in the others;
    // a plain map would keep just one of them.
    std::multimap<std::tuple<int, int, int, int>, size_t> at;
    for (size_t d = 0; d < m; ++d) at.insert({keyof(s.xc1[d], s.zc1[d], s.xp1[d], s.zp1[d]), d});
    for (size_t i = 0; i < m; ++i) {
      auto range = at.equal_range(keyof(w.datc1x[i], w.datc1z[i], w.datp1x[i], w.datp1z[i]));
      bool found = false;
      for (auto it = range.first; it != range.second && !found; ++it) {
        const size_t d = it->second;
        // Candidates are narrowed by the number of electrodes first, which tells whether the
        // second ones may be compared: P2 from three electrodes on, C2 only with four. With two
        // electrodes the key alone decides.
        if (s.nelec[d] != w.nelecdat[i]) continue;
        if (w.nelecdat[i] >= 3 && std::fabs(s.xp2[d] - w.datp2x[i]) > 0.001f) continue;
        if (w.nelecdat[i] == 4 && std::fabs(s.xc2[d] - w.datc2x[i]) > 0.001f) continue;
        // Ends the search at the first candidate that fits, so each datum read has its value
        // compared once.
        found = true;
        near(w.measval[i], written(s, d), "general datum " + std::to_string(i));
      }
      EXPECT_TRUE(found) << "general datum " << i;
    }
  }
};

// Takes the name of a data file as its parameter, so each file runs and fails as a test of its
// own.
class FixtureRoundTrip : public SipRoundTrip, public ::testing::WithParamInterface<const char*> {};

TEST_P(FixtureRoundTrip, ReadsBackAsTheDataReaderHoldsIt) {
  readertest::Reader in(readertest::testcapacity());
  in.fixture(GetParam());
  roundtrip(in);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixtureRoundTrip,
                         ::testing::Values("model_wenner.dat", "model_dipoledipole.dat", "model_poledipole.dat",
                                           "model_general.dat"));

TEST_F(SipRoundTrip, PoleDipoleWithReverseData) {
  // The 60 announced in the header must equal the lines added below: six values of n at ten
  // positions each.
  std::string text = "Reverse pole-dipole\n1.0\n6\n60\n0\n0\n";
  // The negative n are the reverse data, at the same positions and spacing as the forward ones;
  // only the sign keeps their places apart.
  for (int n : {1, 2, 3, -1, -2, -3})
    for (int i = 0; i < 10; ++i) {
      char line[64];
      // For i = 3 and n = -2 this gives the line "8.0,1.0,-2,104.00".
      std::snprintf(line, sizeof line, "%d.0,1.0,%d,%.2f\n", 5 + i, n, 100.0 + 2.0 * i + n);
      text += line;
    }
  readertest::Reader in(readertest::testcapacity());
  in.text(text + "0\n0\n0\n0\n0\n");
  roundtrip(in);
  // Three negative values of n at ten positions make 30 reverse data, which leaves three forward
  // levels.
  EXPECT_EQ(w.ndatrev, 30);
  EXPECT_EQ(w.nlevfwd, 3);
}

// ---- the spectral-IP and cylinder writer ---------------------------------------------------

struct SipWrite : resultstest::SmallRun {
  ColeColeModel model;
  // One divisor per datum between the value held and the value written. Left empty, the writer
  // gets a null pointer instead.
  std::vector<float> datfac;
  // The flag handed to the writer, set apart from s.ipflag: the spectral tests use 1 here while
  // s.ipflag is 2.
  int ipflag = 0;
  // Writes the file up to its first block. The header and data must have been filled in before,
  // and it has to run before writeblock, which relies on the one-block geometry set here.
  int write(const std::string& path) {
    model.nblocks = 1;
    model.rho0 = {100};
    model.m = {0.01f};
    model.tau = {1};
    model.c = {0.5f};
    g.nlayers = 1;
    g.nblocks = 1;
    g.nblay[0] = 1;
    PrintResSipCall c = call(path);
    c.rms = 0.05f;
    return printressip(c);
  }
  // The call holds pointers to path, s, g, model and datfac and not copies, so it must be used
  // while they live and before datfac grows.
  PrintResSipCall call(const std::string& path) {
    PrintResSipCall c;
    c.path = path.c_str();
    c.s = &s;
    c.g = &g;
    c.model = &model;
    c.ipflag = ipflag;
    c.datfac = datfac.empty() ? nullptr : datfac.data();
    return c;
  }

  // What block k holds: the one block's model after k iterations, and the
  // calculated values: the measured ones (and their components) scaled by
  // factor(k, d).
  static float rho(int k) { return 100.0f + 5.0f * static_cast<float>(k); }
  static float tauof(int k) { return 0.5f * static_cast<float>(k); }
  // Differs with both block and datum, so a value read from the wrong block or row shows up:
  // factor(2, 3) is 1.023 and factor(1, 3) is 1.013.
  static float factor(int k, size_t d) { return 1.0f + 0.01f * static_cast<float>(k) + 0.001f * static_cast<float>(d); }
  std::vector<float> calc, calcip, calcre, calcim;
  // Changes the model to the values for block k and passes them on with the calculated data. Tests
  // call it with k = 1, 2 in order after write.
  int writeblock(const std::string& path, int k) {
    // At least one frequency is assumed, so the component arrays are never empty even when nfreq
    // is 0.
    const size_t m = static_cast<size_t>(s.mdata), nf = static_cast<size_t>(std::max(model.nfreq, 1));
    model.rho0 = {rho(k)};
    model.m = {0.02f * static_cast<float>(k)};
    model.tau = {tauof(k)};
    model.c = {0.25f + 0.1f * static_cast<float>(k)};
    calc.assign(m, 0);
    calcip.assign(m, 0);
    calcre.assign(nf * m, 0);
    calcim.assign(nf * m, 0);
    for (size_t d = 0; d < m; ++d) {
      calc[d] = s.ares[d] * factor(k, d);
      calcip[d] = s.ipdata[d] * factor(k, d);
      // Components are stored frequency by frequency, with datum d of frequency f at f * m + d.
      // With a single frequency the loop is skipped and they stay zero.
      for (size_t f = 0; f < nf && model.nfreq > 1; ++f) {
        calcre[f * m + d] = s.sipre[f * m + d] * factor(k, d);
        calcim[f * m + d] = s.sipim[f * m + d] * factor(k, d);
      }
    }
    PrintResSipCall c = call(path);
    c.iteration = k;
    c.calc = calc.data();
    c.calcip = calcip.data();
    c.calcre = calcre.data();
    c.calcim = calcim.data();
    c.rms = 0.04f;
    c.sipmisfit = 0.002f;
    return printressip(c);
  }
};

TEST_F(SipRoundTrip, CylinderDataPartReadsBackToTheValuesWritten) {
  SipWrite r;
  r.head("Core sample", kWenner, 0.5f, 0.0f);
  std::vector<resultstest::StdDatum> data;
  for (int a = 1; a <= 3; ++a)
    for (int e = 1; e <= 8; ++e) data.push_back({e, a, 1, {10.0f * static_cast<float>(a) + 0.37f * static_cast<float>(e)}});
  r.standard(data);
  const size_t m = data.size();
  r.s.cylflag = 1;
  r.s.cylradius = 2.5f;
  r.s.iss = 12;
  r.s.ipflag = 1;
  r.ipflag = 1;
  std::snprintf(r.s.ipunit, sizeof r.s.ipunit, "mV/V");
  r.s.ipparam1 = 0.1f;
  r.s.ipparam2 = 1.0f;
  // IP values run from 0.001 to 0.024 and are expected back as 1 to 24. The divisors cycle through
  // 1, 1.25, 1.5 and 1.75, so neighbouring data cannot be swapped unnoticed.
  for (size_t d = 0; d < m; ++d) {
    r.s.ipdata[d] = 0.001f * static_cast<float>(d + 1);
    r.datfac.push_back(1.0f + 0.25f * static_cast<float>(d % 4));
  }
  resultstest::EmptyFile file;
  ASSERT_EQ(r.write(file.path), 0);
  resultstest::keepdatapart(file.path);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  ASSERT_EQ(w.mdata, static_cast<int>(m));
  EXPECT_EQ(w.cylflag, 1);
  EXPECT_FLOAT_EQ(w.cylradius, 2.5f);
  EXPECT_EQ(w.iss, 12);  // 8 + 3 x 3 capped by the cylinder's 12
  EXPECT_EQ(w.iptype, 1);
  EXPECT_EQ(w.nlevels, 3);
  EXPECT_TRUE(hasline("Measurements given as resistance values."));
  const std::vector<size_t> from = writtenat(data);
  for (size_t i = 0; i < m; ++i) {
    const size_t d = from[i];
    ASSERT_LT(d, m) << i;
    // The file holds resistances, so the divisor is not undone on reading: 10.74 with a divisor of
    // 1.25 is expected as 8.592.
    near(w.measval[i], r.s.ares[d] / r.datfac[d], "resistance " + std::to_string(i));
    EXPECT_NEAR(w.measip[i], 1000.0f * r.s.ipdata[d], 0.00006) << i;
  }
}

TEST_F(SipRoundTrip, SpectralDataPartReadsBackToTheValuesWritten) {
  SipWrite r;
  r.head("Spectral line", kDipoleDipole, 2.0f, 5.0f);
  std::vector<resultstest::StdDatum> data;
  for (int n = 1; n <= 3; ++n)
    for (int e = 1; e <= 8; ++e) data.push_back({e, 1, static_cast<float>(n), {50.0f + static_cast<float>(3 * e + n)}});
  r.standard(data);
  const size_t m = data.size();
  r.s.ipflag = 2;
  r.ipflag = 1;
  r.model.nfreq = 3;
  r.model.freq = {0.125f, 1.0f, 8.0f};
  r.model.componentmode = 1;
  // Both components change with frequency and datum, and the out-of-phase one is always negative,
  // so a lost sign or swapped columns would fail the comparison.
  for (size_t f = 0; f < 3; ++f)
    for (size_t d = 0; d < m; ++d) {
      r.s.sipre[f * m + d] = 40.0f + static_cast<float>(d) + 0.5f * static_cast<float>(f);
      r.s.sipim[f * m + d] = -1.0f - 0.25f * static_cast<float>(f) - 0.125f * static_cast<float>(d);
    }
  resultstest::EmptyFile file;
  ASSERT_EQ(r.write(file.path), 0);
  resultstest::keepdatapart(file.path);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  ASSERT_EQ(w.mdata, static_cast<int>(m));
  EXPECT_EQ(w.sipform, 1);
  ASSERT_EQ(w.nfreq, 3);
  EXPECT_NEAR(w.freqs[2], 8.0f, 1e-4);
  EXPECT_NEAR(w.xfirst, 5.0f, 1e-4);
  const std::vector<size_t> from = writtenat(data);
  for (size_t i = 0; i < m; ++i) {
    const size_t d = from[i];
    ASSERT_LT(d, m) << i;
    near(w.measval[i], r.s.ares[d], "resistivity " + std::to_string(i));
    // Starts above any magnitude used here, so the first frequency always replaces it.
    double smallest = 1e30;
    for (size_t f = 0; f < 3; ++f) {
      near(w.sipmeas1[f * m + i], r.s.sipre[f * m + d], "in-phase " + std::to_string(i));
      near(w.sipmeas2[f * m + i], r.s.sipim[f * m + d], "out-of-phase " + std::to_string(i));
      smallest = std::min(smallest, std::hypot(double{r.s.sipre[f * m + d]}, double{r.s.sipim[f * m + d]}));
    }
    // The reader derives the IP value itself, from the resistivity and the smallest magnitude over
    // the frequencies. For the first datum that is 54 against hypot(40, 1) = 40.0125, which gives
    // about 0.3496, with no factor of 1000.
    EXPECT_NEAR(w.measip[i], (r.s.ares[d] - smallest) / smallest, 1e-4) << i;
  }
}

// A general-array spectral-IP file without a title: its data part names the
// electrodes of every datum, and its blocks read back with the Cole-Cole
// values of the model and the components of the calculated data.
TEST_F(SipRoundTrip, GeneralArraySpectralFileReadsBackWhole) {
  SipWrite r;
  r.head("", kGeneralArray, 1.0f, 0.0f);
  std::vector<resultstest::GenDatum> data;
  // Twelve positions with two spacings give 24 data with electrodes at x, x + a, x + 2a and x +
  // 3a; x = 2 and a = 2 gives 2, 4, 6 and 8.
  for (int x = 0; x < 12; ++x)
    for (int a = 1; a <= 2; ++a) {
      const float c1 = static_cast<float>(x), c2 = c1 + static_cast<float>(a);
      data.push_back({4, {c1, 0, c2, 0, c2 + static_cast<float>(a), 0, c2 + 2.0f * static_cast<float>(a), 0},
                      {60.0f + static_cast<float>(3 * x + a)}});
    }
  r.general(data);
  r.s.earray2 = 0;
  r.s.xloctype = 1;
  const size_t m = data.size();
  r.s.ipflag = 2;
  r.ipflag = 1;
  r.model.nfreq = 2;
  r.model.freq = {0.5f, 4.0f};
  r.model.componentmode = 1;
  for (size_t f = 0; f < 2; ++f)
    for (size_t d = 0; d < m; ++d) {
      r.s.sipre[f * m + d] = r.s.ares[d] * (0.99f - 0.01f * static_cast<float>(f));
      r.s.sipim[f * m + d] = -0.5f - 0.25f * static_cast<float>(f) - 0.01f * static_cast<float>(d);
    }
  resultstest::EmptyFile file;
  ASSERT_EQ(r.write(file.path), 0);
  // The blocks follow the data part in the same file, which is read whole here, without
  // keepdatapart.
  ASSERT_EQ(r.writeblock(file.path, 1), 0);
  ASSERT_EQ(r.writeblock(file.path, 2), 0);
  ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
  EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
  EXPECT_STREQ(w.filetitle, "");
  ASSERT_EQ(w.mdata, static_cast<int>(m));
  EXPECT_EQ(w.earray, kGeneralArray);
  EXPECT_EQ(w.nfreq, 2);
  ASSERT_EQ(w.nitfile, 2);
  // Entries and blocks count from 1 in iterentry, so this is the only model block after iteration
  // 2, with a resistivity of 110. The next two lines expect 1.0 and 0.45.
  EXPECT_NEAR(w.modelall[iterentry(w, 1, 2, 0)], SipWrite::rho(2), 0.01);
  EXPECT_NEAR(w.ccmodel1[iterentry(w, 1, 2, 0)], SipWrite::tauof(2), 0.001);
  EXPECT_NEAR(w.ccmodel2[iterentry(w, 1, 2, 0)], 0.45f, 0.001);
  // Each datum by its electrodes against the datum written there.
  const size_t sipld = static_cast<size_t>(w.cap.maxfreq) * static_cast<size_t>(w.maxdata);
  for (size_t i = 0; i < m; ++i) {
    // The search leaves d at m when nothing fits, which the assertion below catches. The two
    // electrodes compared fix both x and a, so only one datum can match.
    size_t d = m;
    for (size_t k = 0; k < m; ++k)
      if (std::fabs(w.datc1x[i] - r.s.xc1[k]) < 0.001f && std::fabs(w.datp2x[i] - r.s.xp2[k]) < 0.001f)
        d = k;
    ASSERT_LT(d, m) << "datum " << i;
    EXPECT_EQ(w.nelecdat[i], 4);
    near(w.measval[i], r.s.ares[d], "value of datum " + std::to_string(i));
    // The offset m selects the second frequency on both sides.
    near(w.sipmeas2[m + i], r.s.sipim[m + d], "out-of-phase of datum " + std::to_string(i));
    near(w.calcall[iterentry(w, static_cast<int>(i) + 1, 2, 0)], r.s.ares[d] * SipWrite::factor(2, d),
         "calculated value of datum " + std::to_string(i));
    // Calculated components have a further stride of sipld, the full capacity for one block: m
    // picks the second frequency and sipld the second block.
    near(w.sipcalc1[m + i + sipld], r.s.sipre[m + d] * SipWrite::factor(2, d), "calculated in-phase " + std::to_string(i));
  }
}

// One frequency with every component mode, with and without IP values: the
// Cole-Cole columns a component mode adds to the model rows are read as
// such, not as the next row's values.
TEST_F(SipRoundTrip, OneFrequencyFilesWithEveryComponentModeReadBack) {
  // All six combinations run in one test; the trace names the one that failed.
  for (const int ipflag : {0, 1})
    for (const int mode : {0, 1, 2}) {
      SCOPED_TRACE("IP " + std::to_string(ipflag) + " component mode " + std::to_string(mode));
      SipWrite r;
      r.head("One frequency", kWenner, 1.0f, 0.0f);
      std::vector<resultstest::StdDatum> data;
      // The four electrodes of a datum span 3a, so the condition keeps the last one at 14 or
      // below: 11, 8 and 5 data for the three spacings.
      for (int a = 1; a <= 3; ++a)
        for (int e = 1; e + 3 * a <= 14; ++e) data.push_back({e, a, 1, {20.0f + static_cast<float>(e + 4 * a)}});
      r.standard(data);
      const size_t m = data.size();
      r.s.ipflag = ipflag;
      r.s.iptype = ipflag;
      r.ipflag = ipflag;
      std::snprintf(r.s.ipunit, sizeof r.s.ipunit, "mV/V");
      for (size_t d = 0; d < m; ++d) r.s.ipdata[d] = 0.002f * static_cast<float>(d % 5 + 1);
      r.model.nfreq = 1;
      r.model.componentmode = mode;
      resultstest::EmptyFile file;
      ASSERT_EQ(r.write(file.path), 0);
      for (int k = 1; k <= 2; ++k) ASSERT_EQ(r.writeblock(file.path, k), 0);
      ASSERT_EQ(readfile(file.path), 0) << hl::transcripttext();
      EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
      ASSERT_EQ(w.mdata, static_cast<int>(m));
      ASSERT_EQ(w.nitfile, 2);
      for (int k = 1; k <= 2; ++k) {
        EXPECT_NEAR(w.modelall[iterentry(w, 1, k, 0)], SipWrite::rho(k), 0.01) << k;
        // The model's m is 0.02k and is read back 1000 times larger, as 20 for the first block and
        // 40 for the second.
        if (ipflag) { EXPECT_NEAR(w.modelip[iterentry(w, 1, k, 0)], 20.0f * static_cast<float>(k), 0.01) << k; }
        // Mode 0 is left out, as the Cole-Cole values are expected only from the other modes.
        if (mode > 0) { EXPECT_NEAR(w.ccmodel1[iterentry(w, 1, k, 0)], SipWrite::tauof(k), 0.001) << k; }
        const std::vector<size_t> from = writtenat(data);
        for (size_t i = 0; i < m; ++i) {
          const size_t d = from[i];
          ASSERT_LT(d, m) << i;
          near(w.calcall[iterentry(w, static_cast<int>(i) + 1, k, 0)], r.s.ares[d] * SipWrite::factor(k, d),
               "calculated value " + std::to_string(i));
          if (ipflag) {
            // Calculated IP values are scaled like the measured ones: for d = 1 in block 2, 1000 x
            // 0.004 x 1.021 = 4.084.
            EXPECT_NEAR(w.calcip[iterentry(w, static_cast<int>(i) + 1, k, 0)],
                        1000.0f * r.s.ipdata[d] * SipWrite::factor(k, d), 0.0001)
                << i;
          }
        }
      }
    }
}

}  // namespace
