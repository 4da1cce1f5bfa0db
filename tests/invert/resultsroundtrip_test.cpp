// The data part of a results file, closed with a data file's empty trailing
// sections, reads back with the survey data file reader into the data set it
// was written from, to the precision it was printed with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "invert/resultsfile.h"
#include "invert/resultstestutil.h"

namespace {

// Writes the data part of r's set and reads it back into back.
void roundtrip(const SurveyData& s, readertest::Reader& back) {
  resultstest::Scratch dir;
  const std::string path = dir.file("run.inv");
  resultstest::createempty(path);
  ModelGeometry g;  // no layout yet: only the header's counts need it
  PrintResCall c;
  c.path = path.c_str();
  c.s = &s;
  c.g = &g;
  c.ntime = s.ntime;
  ASSERT_EQ(printres(c), 0);
  std::string text = resultstest::waitingdatapart(path);
  const size_t header = text.find("INVERSION RESULTS");
  ASSERT_NE(header, std::string::npos);
  text = text.substr(0, header) + "0\r\n0\r\n0\r\n0\r\n0\r\n";
  ASSERT_EQ(back.text(text), 1) << back.ui.dump();
}

// The value of datum i as the data file gives it, and the tolerance of its printing.
float filevalue(const SurveyData& s, int i) { return s.ares[static_cast<size_t>(i)] / fileratio(s, i); }
float printed(float v) { return std::fabs(v) > 0.01f ? 0.0005f : 0.000005f; }

void expectsameheader(const SurveyData& a, const SurveyData& b) {
  EXPECT_STREQ(a.title, b.title);
  EXPECT_FLOAT_EQ(a.unitspac, b.unitspac);
  EXPECT_EQ(a.earray, b.earray);
  EXPECT_EQ(a.earray2, b.earray2);
  EXPECT_EQ(a.mdata, b.mdata);
  EXPECT_EQ(a.iss, b.iss);
  EXPECT_FLOAT_EQ(a.xfirst, b.xfirst);
  EXPECT_EQ(a.farflag, b.farflag);
  EXPECT_EQ(a.farexact, b.farexact);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(a.farcopy[k], b.farcopy[k]);
}

TEST(ResultsRoundTrip, StandardArrayWithRemoteElectrodesAndReverseLevels) {
  // Pole-dipole with a remote C2 and exact factors: the file carries the
  // values without the factor ratio and the reader applies it again.
  std::string t = "Pole-dipole round trip\n2.0\n6\nRemote electrodes\nC2 far electrode X and Y location\n"
                  "-500.0,20.0,0.0\nExact geometric factor used\n24\n0\n0\n";
  int i = 0;
  auto row = [&](float x, float n, float v) {
    char line[96];
    std::snprintf(line, sizeof line, "%.1f,2.0,%.0f,%.4f\n", x, n, v);
    t += line;
    ++i;
  };
  for (int k = 0; k < 8; ++k) row(2.0f * k, 1, 100.0f + 3.7f * static_cast<float>(k));
  for (int k = 0; k < 6; ++k) row(2.0f * k, 2, k == 3 ? 0.004f : 80.125f + static_cast<float>(k));
  for (int k = 0; k < 7; ++k) row(6.0f + 2.0f * k, -1, 55.5f - static_cast<float>(k));
  for (int k = 0; k < 3; ++k) row(8.0f + 2.0f * k, -2, k == 1 ? 0.0123f : 40.25f);
  t += "0\n0\n0\n0\n0\n";
  readertest::Reader first;
  ASSERT_EQ(first.text(t), 1) << first.ui.dump();
  const SurveyData& a = first.s;
  ASSERT_EQ(a.mdata, 24);
  ASSERT_EQ(a.farexact, 1);

  readertest::Reader back;
  roundtrip(a, back);
  const SurveyData& b = back.s;
  expectsameheader(a, b);
  for (int d = 0; d < a.mdata; ++d) {
    SCOPED_TRACE(d);
    const size_t k = static_cast<size_t>(d);
    EXPECT_EQ(a.firstelec[k], b.firstelec[k]);
    EXPECT_EQ(a.spacunits[k], b.spacunits[k]);
    EXPECT_FLOAT_EQ(a.nfac[k], b.nfac[k]);
    EXPECT_NEAR(filevalue(a, d), filevalue(b, d), printed(filevalue(a, d)));
    EXPECT_FLOAT_EQ(a.gfactor[k], b.gfactor[k]);
  }
}

TEST(ResultsRoundTrip, GeneralArrayWithTwoThreeAndFourElectrodes) {
  std::string t = "General array round trip\n1.5\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n"
                  "24\n1\n0\n";
  char line[160];
  for (int k = 0; k < 8; ++k) {
    const float x = 10.0f + 1.5f * static_cast<float>(k);
    std::snprintf(line, sizeof line, "2 %.3f 0.000 %.3f 0.000 %.3f\n", x, x + 1.5f, 120.0f + 0.125f * k);
    t += line;
    std::snprintf(line, sizeof line, "3 %.3f 0.000 %.3f 0.000 %.3f 0.750 %.3f\n", x, x + 4.5f, x + 1.5f,
                  k == 2 ? 0.005f : 60.0f - 0.5f * k);
    t += line;
    std::snprintf(line, sizeof line, "4 %.3f 0.000 %.3f 0.000 %.3f 0.000 %.3f 0.000 %.3f\n", x, x + 4.5f,
                  x + 1.5f, x + 3.0f, 75.25f + k);
    t += line;
  }
  t += "0\n0\n0\n0\n0\n";
  readertest::Reader first;
  ASSERT_EQ(first.text(t), 1) << first.ui.dump();
  const SurveyData& a = first.s;
  ASSERT_EQ(a.mdata, 24);

  readertest::Reader back;
  roundtrip(a, back);
  const SurveyData& b = back.s;
  expectsameheader(a, b);
  EXPECT_EQ(a.xloctype, b.xloctype);
  // The reader's level sort need not keep equal keys in their order, so
  // each datum is looked for among those read back.
  const float tol = 0.0005f / a.unitspac;  // "%.3f" in file units, stored in unit spacings
  const auto coords = {&SurveyData::xc1, &SurveyData::zc1, &SurveyData::xc2, &SurveyData::zc2,
                       &SurveyData::xp1, &SurveyData::zp1, &SurveyData::xp2, &SurveyData::zp2};
  std::vector<bool> taken(static_cast<size_t>(b.mdata), false);
  for (int d = 0; d < a.mdata; ++d) {
    SCOPED_TRACE(d);
    const size_t k = static_cast<size_t>(d);
    int found = -1;
    for (int e = 0; e < b.mdata && found < 0; ++e) {
      const size_t j = static_cast<size_t>(e);
      if (taken[j] || a.nelec[k] != b.nelec[j]) continue;
      bool same = std::fabs(filevalue(a, d) - filevalue(b, e)) <= 0.0005f;
      for (auto v : coords) same = same && std::fabs((a.*v)[k] - (b.*v)[j]) <= tol;
      if (same) found = e;
    }
    ASSERT_GE(found, 0) << "datum " << d << " of " << a.nelec[k] << " electrodes at x " << a.xc1[k];
    taken[static_cast<size_t>(found)] = true;
  }
}

}  // namespace
