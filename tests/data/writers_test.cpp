// Round trips through the writers: every array, IP type, spectral IP, time series, topography, water layer, general array and cross-borehole set written and read back is the same set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>

#include "data/reader.h"
#include "readertestutil.h"

using namespace readertest;

namespace {

// The tolerance is relative to b, plus a small absolute part that keeps it above zero when b is a
// missing reading of 0. For b = 100 and rel = 2e-6 it is 2e-4 + 6e-5 = 2.6e-4.
#define NEAR_REL(a, b, rel) EXPECT_NEAR((a), (b), (rel) * std::fabs(double(b)) + 6e-5)

// The data set read back equals the one written, to the printed precision.
void expectsame(const SurveyData& a, const SurveyData& b) {
  // Here a is the set that was written and b the one read back. The loops take their bounds from a
  // and index both sets, which is why the counts of data and regions are asserted. A failed
  // assertion leaves only this function, and the caller goes on.
  EXPECT_STREQ(a.title, b.title);
  EXPECT_FLOAT_EQ(a.unitspac, b.unitspac);
  EXPECT_EQ(a.earray, b.earray);
  EXPECT_EQ(a.earray2, b.earray2);
  ASSERT_EQ(a.mdata, b.mdata);
  EXPECT_EQ(a.iss, b.iss);
  EXPECT_EQ(a.nlevels, b.nlevels);
  EXPECT_NEAR(a.xfirst, b.xfirst, 1e-4);
  EXPECT_EQ(a.ntime, b.ntime);
  // Starts at the second series: a file gives intervals only from there on, as the twelve-series
  // test shows with its 11 interval lines.
  for (int k = 1; k < a.ntime; ++k) EXPECT_NEAR(a.tsec[static_cast<size_t>(k)], b.tsec[static_cast<size_t>(k)], 0.005);
  EXPECT_STREQ(a.tunit, b.tunit);
  EXPECT_EQ(a.ipflag, b.ipflag);
  EXPECT_EQ(a.iptype, b.iptype);
  EXPECT_FLOAT_EQ(a.ipscale, b.ipscale);
  EXPECT_NEAR(a.ipparam1, b.ipparam1, 5e-4);
  EXPECT_NEAR(a.ipparam2, b.ipparam2, 5e-4);
  EXPECT_EQ(a.nfreq, b.nfreq);
  for (int k = 0; k < a.nfreq; ++k) EXPECT_NEAR(a.freq[static_cast<size_t>(k)], b.freq[static_cast<size_t>(k)], 5e-5);
  EXPECT_EQ(a.farflag, b.farflag);
  if (a.farflag) {
    EXPECT_EQ(a.farexact, b.farexact);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(a.farcopy[k], b.farcopy[k], 0.005);
  }
  EXPECT_EQ(a.tflag, b.tflag);
  EXPECT_EQ(a.ntopo, b.ntopo);
  EXPECT_EQ(a.gcoord, b.gcoord);
  EXPECT_EQ(a.xtelec1, b.xtelec1);
  for (int k = 0; k < a.ntopo; ++k) {
    const size_t p = static_cast<size_t>(k);
    EXPECT_NEAR(a.xtopo[p], b.xtopo[p], 1e-4);
    EXPECT_NEAR(a.ztopo[p], b.ztopo[p], 1e-4);
    if (a.gcoord) {
      // Global coordinates are large, so their tolerance grows with them: at 5000 it is 0.5001,
      // still well below the 1.5 between neighbouring points of the topography test.
      EXPECT_NEAR(a.xglobal[p], b.xglobal[p], 1e-4 * std::fabs(a.xglobal[p]) + 1e-4);
    }
  }
  ASSERT_EQ(a.nregions, b.nregions);
  // Four corner slots are compared for each region whatever its shape, so a triangle is checked in
  // its fourth slot too.
  for (int k = 0; k < 4 * a.nregions; ++k) {
    EXPECT_NEAR(a.regx[static_cast<size_t>(k)], b.regx[static_cast<size_t>(k)], 0.005);
    EXPECT_NEAR(a.regz[static_cast<size_t>(k)], b.regz[static_cast<size_t>(k)], 0.005);
  }
  EXPECT_EQ(a.wkflag, b.wkflag);
  EXPECT_NEAR(a.rwater, b.rwater, 0.005);
  EXPECT_NEAR(a.wposa, b.wposa, 0.005);
  EXPECT_NEAR(a.welev, b.welev, 0.005);
  EXPECT_NEAR(a.ipwater, b.ipwater, 1e-4);
  EXPECT_EQ(a.wabove, b.wabove);
  for (int l = 0; l < a.nlevels; ++l) EXPECT_EQ(a.levcount[static_cast<size_t>(l)], b.levcount[static_cast<size_t>(l)]);
  const size_t n = static_cast<size_t>(a.mdata);
  if (a.earray == kGeneralArray) {
    // Datum points with equal sort keys may come back in another order: compare them as sorted records.
    auto records = [n](const SurveyData& s) {
      std::vector<std::vector<double>> out;
      for (size_t i = 0; i < n; ++i) {
        std::vector<double> r = {double(s.nelec[i]), s.xc1[i], s.zc1[i], s.xc2[i], s.zc2[i], s.xp1[i], s.zp1[i],
                                 s.xp2[i], s.zp2[i], s.psdepth[i]};
        // Values are stored series by series: reading i of series k is at k * n + i, so with 24
        // data the third reading of the second series is at 26.
        for (int k = 0; k < s.ntime; ++k) r.push_back(s.ares[k * n + i]);
        if (s.ipflag)
          for (int k = 0; k < s.ntime; ++k) r.push_back(s.ipdata[k * n + i]);
        // Rounded to three decimals before sorting, so that differences from printing rarely
        // change the order of the records: 0.9996 and 1.0004 both become 1.
        for (auto& v : r) v = std::round(v * 1000) / 1000;
        out.push_back(r);
      }
      std::sort(out.begin(), out.end());
      return out;
    };
    const auto ra = records(a), rb = records(b);
    for (size_t i = 0; i < n; ++i) {
      // The lengths differ when one set has more time series or IP values than the other; stopping
      // here keeps the loop below within both records.
      ASSERT_EQ(ra[i].size(), rb[i].size());
      // Two nearly equal values can be rounded to neighbouring steps 0.001 apart, so the tolerance
      // has to be wider than one step.
      for (size_t k = 0; k < ra[i].size(); ++k) EXPECT_NEAR(ra[i][k], rb[i][k], 2e-3 + 1e-5 * std::fabs(ra[i][k])) << i << " " << k;
    }
    // Electrode numbers, spacing units and n factors are compared only for the other arrays, where
    // the data must also come back in their order.
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(a.firstelec[i], b.firstelec[i]) << i;
    EXPECT_EQ(a.spacunits[i], b.spacunits[i]) << i;
    EXPECT_NEAR(a.nfac[i], b.nfac[i], 1e-5) << i;
    EXPECT_NEAR(a.psdepth[i], b.psdepth[i], 1e-5);
    for (int k = 0; k < a.ntime; ++k) NEAR_REL(b.ares[k * n + i], a.ares[k * n + i], 2e-6);
    if (a.ipflag) {
      for (int k = 0; k < a.ntime; ++k) EXPECT_NEAR(b.ipdata[k * n + i], a.ipdata[k * n + i], 1e-5) << i;
    }
    for (int k = 0; k < a.nfreq; ++k) {
      EXPECT_NEAR(b.sipre[k * n + i], a.sipre[k * n + i], 1e-5);
      EXPECT_NEAR(b.sipim[k * n + i], a.sipim[k * n + i], 1e-5);
    }
  }
}

// Reads text, writes the set, reads the file again and compares the two
// sets; returns the file written.
std::string roundtrip(const std::string& text, bool sip = false, const Capacities& cap = testcapacity(),
                      const std::function<void(Reader&)>& setup = {}) {
  Reader a(cap, 1);
  if (setup) setup(a);
  // Expectations only, because the assertion macros return without a value and cannot be used in a
  // function that returns a string.
  EXPECT_EQ(a.text(text), 1) << a.ui.dump();
  TempDir dir;
  const std::string path = dir.file("written.dat");
  std::FILE* f = std::fopen(path.c_str(), "w");
  EXPECT_NE(f, nullptr);
  if (sip) writedatsip(f, a.s);
  else writedatfile(f, a.s);
  // Closing flushes the buffered output; reading the path before that could give a cut-off file.
  std::fclose(f);
  std::ifstream in(path);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Reader b(cap, 1);
  if (setup) setup(b);
  EXPECT_EQ(b.text(written), 1) << b.ui.dump() << written;
  expectsame(a.s, b.s);
  return written;
}

std::string fixturetext(const std::string& name) {
  // A fixture that cannot be opened gives an empty string and no error here; it shows up when the
  // text is read.
  std::ifstream in(std::string(KAL_FIXTURES_DIR) + "/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// 30 datum points of an array on electrodes from x = 3, spacing 1.5.
std::string arrayfile(int code, const std::string& afterarray = "", const std::string& ip = "0\n",
                      const std::string& ipvalue = "", const std::string& tail = "0\n0\n0\n0\n0\n") {
  // These array codes have an n column between the spacing and the value.
  const bool withn = code == 3 || code == 6 || code == 7;
  std::string body;
  for (int i = 0; i < 30; ++i) {
    // Three groups of ten: x runs from 3 to 16.5 in each, and the spacing is 1.5, 3 and 1.5 again.
    // Point 25 has x = 10.5 and a = 1.5.
    const double x = 3 + 1.5 * (i % 10), a = 1.5 * (1 + (i / 10) % 2);
    // The last group repeats the positions and spacing of the first and differs by n = 2, or by a
    // negative n for code 6, which brings the sign through the round trip as well.
    const double n = code == 6 && i >= 20 ? -1.0 : (i >= 20 ? 2.0 : 1.0);
    char line[160];
    // The temporary strings behind c_str live until the end of the whole call, so the pointers are
    // valid while snprintf runs.
    std::snprintf(line, sizeof line, "%g,%g,%s%g%s\n", x, a, withn ? (std::to_string(n) + ",").c_str() : "",
                  20.0 + 3.7 * i, ipvalue.empty() ? "" : ("," + ipvalue).c_str());
    body += line;
  }
  return stdhead(code, 30, 1.5f, afterarray, 0, ip) + body + tail;
}

TEST(ReaderWriters, EveryStandardArray) {
  struct Case {
    int code;
    const char* afterarray;
  };
  const Case cases[] = {{1, ""}, {3, ""}, {5, ""}, {7, ""}, {8, "2.5\n"},
                        {2, "Far electrodes specified\nC2\n-50.25,10,0\nP2\n120,-15.5,0\nExact\n"},
                        {6, "Far electrodes specified\nC2\n-60,5.5,0\nExact geometric factor used\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    roundtrip(arrayfile(c.code, c.afterarray));
  }
}

// The round trip also compares the array type, so the first read must already hold the type that
// the written code 3 gives when read again.
TEST(ReaderWriters, WennerBetaIsWrittenAsDipoleDipole) {
  const std::string written = roundtrip(arrayfile(4));
  std::vector<std::string> lines;
  size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    // Cuts off the first three lines: title, unit spacing and array code.
    const size_t nl = written.find('\n', at);
    lines.push_back(written.substr(at, nl - at));
    at = nl + 1;
  }
  EXPECT_EQ(lines[2], "3");
}

TEST(ReaderWriters, EveryIpType) {
  struct Case {
    const char* block;
    const char* value;
  };
  const Case cases[] = {{"1\nChargeability\nmV/V\n0,1\n", "12.5"},
                        {"1\nChargeability\nmsec ASP\n0.1,1\n", "40"},
                        {"1\nMetal factor\nnone\n0,1\n", "33"},
                        {"1\nPFE\npercent\n0.25,4\n", "4.5"},
                        {"1\nPhase angle\nmrad\n0,1\n", "9"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    roundtrip(arrayfile(3, "", c.block, c.value));
  }
}

TEST(ReaderWriters, SpectralIp) { roundtrip(fixturetext("sip_ascending.dat"), true); }

TEST(ReaderWriters, TimeLapseUpToTwelveSeries) {
  std::string tl = "Time sequence data\nNumber of time sections\n12\nTime unit\nWeeks\n";
  // Gives series 2 to 12 the times 1.5 to 16.5. The caption is a plain "Interval", so the ordinal
  // looked for below can only come from the writer.
  for (int k = 1; k < 12; ++k) tl += "Interval\n" + std::to_string(1.5 * k) + "\n";
  std::string body;
  for (int i = 0; i < 24; ++i) {
    body += std::to_string(i) + ",1";
    for (int k = 0; k < 12; ++k) body += "," + std::to_string(50 + i + 2.5 * k);
    body += "\n";
  }
  Capacities cap = testcapacity();
  // Both readers of the round trip get this capacity, since the written file has twelve series as
  // well.
  cap.maxtimes = 12;
  const std::string written = roundtrip(stdhead(1, 24) + tl + body + "0\n0\n0\n0\n0\n", false, cap);
  EXPECT_NE(written.find("Twelfth time section interval"), std::string::npos);
}

// A missing reading (0) of a time-lapse set, in its first series or a later
// one, is read in every IP form, counted, and written again as a missing
// reading: no NaN or infinity in the file (a metal factor, per ohm.m of the
// value, would have none), and the set read back is the same with the same
// readings missing.
TEST(ReaderWriters, AMissingReadingInEveryIpForm) {
  const char* const blocks[] = {"1\nChargeability\nmV/V\n0,1\n", "1\nMetal factor\nnone\n0,1\n",
                                "1\nPFE\npercent\n0.25,4\n", "1\nPhase angle\nmrad\n0,1\n"};
  const std::string tl = "Time sequence data\nNumber of time sections\n2\nTime unit\nDays\nSecond\n1.0\n";
  std::string body;
  for (int i = 0; i < 24; ++i)
    body += std::to_string(i) + ".0,1.0," + (i == 2 ? "0" : std::to_string(100 + i)) + (i == 4 ? ",0" : ",110") +
            ",20,25\n";
  for (const char* block : blocks) {
    SCOPED_TRACE(block);
    const std::string written = roundtrip(stdhead(1, 24, 1.0f, "", 0, block) + tl + body + "0\n0\n0\n0\n0\n");
    // Lower case first, so that spellings such as "NaN" or "-INF" are found too.
    std::string lower = written;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("nan"), std::string::npos) << written;
    EXPECT_EQ(lower.find("inf"), std::string::npos) << written;
    // The round trip returns only the text, so the file is read once more to look at the counts
    // themselves.
    Reader again(testcapacity(), 1);
    ASSERT_EQ(again.text(written), 1) << again.ui.dump();
    // Datum 2 lacks its first reading and datum 4 its second, which leaves 23 of 24 in each
    // series.
    EXPECT_EQ(again.s.nvalid[0], 23);
    EXPECT_EQ(again.s.nvalid[1], 23);
    EXPECT_EQ(again.s.ares[2], 0.0f);
  }
}

TEST(ReaderWriters, TopographyWithGlobalCoordinatesAndRegions) {
  std::string topo = "2\n31\nGlobal coordinates present\n";
  for (int k = 0; k <= 30; ++k)
    topo += std::to_string(3 + 1.5 * k) + "," + std::to_string(0.2 * k) + "," + std::to_string(5000 + 1.5 * k) + ",7000\n";
  topo += "1\n2\nR\n4,1,9,3,150,2\nT\n5,0,8,0,6.5,2.25,75,3\n0\n0\n0\n";
  roundtrip(arrayfile(1, "", "0\n", "", topo));
}

TEST(ReaderWriters, WaterLayers) {
  roundtrip(arrayfile(1, "", "0\n", "", "0\n0\n1\n25,3,6,1.5,1\n0\n"));
  // With IP data the water line has six values, one more than above: an IP value of the water
  // follows its resistivity.
  roundtrip(arrayfile(3, "", "1\nChargeability\nmV/V\n0,1\n", "20", "1\n3\n3,1\n18,2.5\n30,1\n1\n0\n2\n25,12,3,6,1.5,0\n0\n"));
  roundtrip(fixturetext("water_floating.dat"));
}

TEST(ReaderWriters, GeneralArrays) {
  roundtrip(fixturetext("general_mixed.dat"));
  // Electrode elevations below a water level come back as the file gave them.
  std::string g = "General with water\n1.0\n11\n0\nType\n0\n24\n1\n0\n";
  for (int i = 0; i < 24; ++i)
    g += "2 " + std::to_string(i) + " " + std::to_string(-0.5 - 0.01 * i) + " " + std::to_string(i + 1 + i % 3) + " " +
         std::to_string(-0.5 - 0.01 * (i + 1 + i % 3)) + " " + std::to_string(30 + i) + "\n";
  const std::string written = roundtrip(g + "0\n0\n2\n2,0,0,1.0,0\n0\n");
  // The first electrode was given at -0.5; the written file must show that same elevation, to
  // three decimals.
  EXPECT_NE(written.find("    -0.500"), std::string::npos);
  // A pole-pole arrangement keeps both remote electrodes and the exact factor.
  std::string pp = "General pole-pole\n1.0\n11\n2\nType\n0\nFar electrodes specified\nC2\n-40,12,0\nP2\n90,-8,0\nExact\n24\n1\n0\n";
  for (int i = 0; i < 24; ++i) pp += "2 " + std::to_string(10 + i) + " 0 " + std::to_string(11 + i + i % 2) + " 0 " + std::to_string(45 + i) + "\n";
  roundtrip(pp + "0\n0\n0\n0\n0\n");
}

TEST(ReaderWriters, CrossBoreholeThroughWriteeditdat) {
  Reader a(testcapacity(), 1);
  ASSERT_EQ(a.fixture("borehole_dummy.dat"), 1);
  const SurveyData& s = a.s;
  std::vector<int> keep(static_cast<size_t>(s.mdata), 1);
  const std::vector<float> ip = readertest::filevalues(s);
  EditDataSet d = readertest::editdataset(s, keep, ip);
  // The array type is set by hand here, so that the writer chooses the cross-borehole layout.
  d.earray = kCrossBorehole;
  TempDir dir;
  ASSERT_EQ(writeeditdat(dir.file("bore.dat").c_str(), d, nullptr, &a.ui), 0);
  Reader b(testcapacity(), 1);
  ASSERT_EQ(b.file(dir.file("bore.dat")), 1) << b.ui.dump();
  EXPECT_EQ(b.s.nsurfelec, s.nsurfelec);  // the dummy electrode is now a surface electrode
  EXPECT_EQ(b.s.nbore, 2);
  EXPECT_EQ(b.s.borepos[0], s.borepos[0]);
  EXPECT_FLOAT_EQ(b.s.xfirst, s.xfirst);
  ASSERT_EQ(b.s.mdata, s.mdata);
  for (int i = 0; i < s.mdata; ++i) {
    const size_t k = static_cast<size_t>(i);
    EXPECT_NEAR(b.s.ares[k], s.ares[k], 0.005);
    EXPECT_NEAR(b.s.xc1[k], s.xc1[k], 1e-4);
    EXPECT_NEAR(b.s.zp2[k], s.zp2[k], 1e-4);
  }
  // The first read meets a dummy electrode; in the written file it is an ordinary surface
  // electrode, so the second read has nothing to report.
  EXPECT_TRUE(b.ui.findbox("dummy surface electrode") == nullptr);
}

TEST(ReaderWriters, EditedSetLeavesOutTheRemovedPoints) {
  Reader a(testcapacity(), 1);
  ASSERT_EQ(a.text(arrayfile(3, "", "1\nMetal factor\nnone\n0,1\n", "25")), 1);
  const SurveyData& s = a.s;
  const size_t n = static_cast<size_t>(s.mdata);
  std::vector<int> keep(n, 1);
  keep[3] = keep[17] = 0;
  const std::vector<float> ip = readertest::filevalues(s);
  EditDataSet d = readertest::editdataset(s, keep, ip);
  TempDir dir;
  ASSERT_EQ(writeeditdat(dir.file("edit.dat").c_str(), d, nullptr, &a.ui), 0);
  Reader b(testcapacity(), 1);
  ASSERT_EQ(b.file(dir.file("edit.dat")), 1) << b.ui.dump();
  EXPECT_EQ(b.s.mdata, s.mdata - 2);
  EXPECT_EQ(b.s.iptype, 2);
  // j runs over the points read back and moves on only for kept ones: after point 3 is left out, i
  // = 4 is compared with j = 3, and after point 17, i = 18 with j = 16.
  size_t j = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!keep[i]) continue;
    EXPECT_NEAR(b.s.ares[j], s.ares[i], 6e-5 + 1e-6 * s.ares[i]);
    EXPECT_NEAR(b.s.ipdata[j], s.ipdata[i], 1e-5);
    ++j;
  }

  // Nothing kept gives a file the reader refuses (it is also below the
  // smallest size); a file that cannot be made gives the box.
  std::vector<int> none(n, 0);
  // Only the mask is exchanged. The data set holds a plain pointer to it, so none has to stay
  // alive until the file is written.
  d.keep = none.data();
  ASSERT_EQ(writeeditdat(dir.file("empty.dat").c_str(), d, nullptr, &a.ui), 0);
  Reader c;
  EXPECT_EQ(c.file(dir.file("empty.dat")), 0);
  EXPECT_EQ(c.s.mdata, 0);
  // A recorder of its own, so the box found below must come from this failed call and not from an
  // earlier one.
  RecordingUi ui;
  EXPECT_EQ(writeeditdat("/nonexistent/folder/x.dat", d, nullptr, &ui), 1);
  const UiEvent* box = ui.findbox("There has been an error in creating the file\n/nonexistent/folder/x.dat.");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->caption, "Error Message");
}

}  // namespace
