// Every road that saves a data set as a survey data file (the set trimmed in the error statistics window,
// edited sets of every layout, sorted and trimmed copies of a read, modified sets): a positive value too small
// for the fixed format, 0.00001, is saved so that the reader takes it back as the same number, and every other
// value reads back as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "data/textscan.h"
#include "dataedit/savemoddata.h"

namespace {

using readertest::Reader;
using readertest::TempDir;

constexpr float kTiny = 0.00001f;

// A Wenner line of 24 data with chargeability values; datum 6 has the value
// 0.00001 ohm.m, datum 9 the IP value 0.00004 mV/V.
std::string wennerline() {
  std::string t = readertest::stdhead(1, 24, 1.0f, "", 0, "1\nChargeability\nmV/V\n0,1\n");
  for (int i = 0; i < 24; ++i)
    t += strf("%d.0,%d.0,%s,%s\n", i % 12, 1 + i / 12, i == 5 ? "0.00001" : strf("%d.5", 100 + i).c_str(),
              i == 8 ? "0.00004" : strf("%d.25", 5 + i % 7).c_str());
  return t + "0\n0\n0\n0\n0\n";
}

// A general array of n two-electrode data on n + 1 electrodes; datum 4 has the value 0.00001.
std::string generalline(int n = 24) {
  std::string t =
      strf("General\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n%d\n1\n0\n", n);
  for (int i = 0; i < n; ++i)
    t += strf("2 %d.0 0.0 %d.0 0.0 %s\n", i, i + 1, i == 3 ? "0.00001" : strf("%d.5", 40 + i).c_str());
  return t + "0\n0\n0\n0\n0\n";
}

// A spectral-IP line of 21 data at two frequencies; datum 2 has the value
// 0.00001 beside components of its own size, datum 7 a quadrature of 0.0000004.
std::string spectralline() {
  std::string t = readertest::stdhead(1, 21, 1.0f, "", 0, "2\nInphase and outphase components used\nmV/V\n2\n1\n4\n");
  for (int i = 0; i < 21; ++i) {
    if (i == 1) t += "1.0,1.0,0.00001,0.000009,-0.000001,0.000008,-0.000002\n";
    else t += strf("%d.0,%d.0,%d.0,99.5,%s,98.25,-1.5\n", i % 12, 1 + i / 12, 100 + i, i == 6 ? "0.0000004" : "-0.5");
  }
  return t + "0\n0\n0\n0\n0\n";
}

// The sorted values of the data kept (all when keep is empty).
std::vector<float> sortedkept(const std::vector<float>& v, int n, const std::vector<int>& keep) {
  std::vector<float> out;
  for (int i = 0; i < n; ++i)
    if (keep.empty() || keep[static_cast<size_t>(i)] == 1) out.push_back(v[static_cast<size_t>(i)]);
  std::sort(out.begin(), out.end());
  return out;
}

// A value that the fixed form writes with all its digits reads back to
// that precision (two decimals at the least); one below it exactly, from its
// exponent form.
void expectsame(const std::vector<float>& back, const std::vector<float>& want) {
  ASSERT_EQ(back.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) {
    if (std::fabs(want[k]) < 0.001f) EXPECT_EQ(back[k], want[k]) << k;
    else EXPECT_NEAR(back[k], want[k], 0.005f) << k;
  }
}

struct Road {
  const char* id;
  std::string text;  // the data file read, or the name of a fixture
  // Saves the set read into a as a file in dir; returns its path and the
  // keep flags of the data it holds (empty: all of them). None: the read
  // itself saves its sorted copy, after its question.
  std::function<std::string(Reader& a, const TempDir& dir, std::vector<int>& keep)> save;
};

TEST(SavedDataValues, TinyValuesReadBackThroughEveryRoadThatSavesADataSet) {
  const Road roads[] = {
      {"set trimmed in the error statistics window (writeeditdat)", wennerline(),
       [](Reader& a, const TempDir& dir, std::vector<int>& keep) {
         keep.assign(static_cast<size_t>(a.s.mdata), 1);
         keep[1] = keep[17] = 0;  // the datum points right of the selection line
         const std::vector<float> ip = readertest::filevalues(a.s);
         const std::string path = dir.file("trimmed.dat");
         EXPECT_EQ(writeeditdat(path.c_str(), readertest::editdataset(a.s, keep, ip), nullptr, &a.ui), 0);
         return path;
       }},
      {"edited general array (writeeditdat)", generalline(),
       [](Reader& a, const TempDir& dir, std::vector<int>& keep) {
         keep.assign(static_cast<size_t>(a.s.mdata), 1);
         keep[20] = 0;
         const std::vector<float> ip = readertest::filevalues(a.s);
         const std::string path = dir.file("general.dat");
         EXPECT_EQ(writeeditdat(path.c_str(), readertest::editdataset(a.s, keep, ip), nullptr, &a.ui), 0);
         return path;
       }},
      {"edited cross-borehole set (writeeditdat)", "borehole_dummy.dat",
       [](Reader& a, const TempDir& dir, std::vector<int>& keep) {
         keep.assign(static_cast<size_t>(a.s.mdata), 1);
         keep[0] = 0;
         a.s.ares[2] = 0.4f * kTiny;  // "%9.5f" would write 0.00000
         const std::string path = dir.file("bore.dat");
         const std::vector<float> ip = readertest::filevalues(a.s);
         EditDataSet d = readertest::editdataset(a.s, keep, ip);
         d.earray = kCrossBorehole;
         EXPECT_EQ(writeeditdat(path.c_str(), d, nullptr, &a.ui), 0);
         return path;
       }},
      {"edited, spliced or reversed set (writedat of savemoddata)", wennerline(),
       [](Reader& a, const TempDir& dir, std::vector<int>&) {
         const std::string path = dir.file("modified.dat");
         EXPECT_EQ(writedat(path, a.s), 0);
         return path;
       }},
      {"sorted copy of a read (writedatfile)", wennerline(), nullptr},
      {"sorted copy of a spectral-IP read (writedatsip)", spectralline(), nullptr},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.id);
    TempDir dir;
    Reader a;
    const std::string copy = dir.file("sorted.dat");
    if (!road.save) {
      a.ui.answers = {plat::kIdYes};
      a.ui.savepaths = {copy};
    }
    const bool fixture = road.text.ends_with(".dat");
    ASSERT_EQ(fixture ? a.fixture(road.text) : a.text(road.text), 1) << a.ui.dump();
    std::vector<int> keep;
    const std::string path = road.save ? road.save(a, dir, keep) : copy;
    Reader b;
    ASSERT_EQ(b.file(path), 1) << b.ui.dump();
    const std::vector<float> want = sortedkept(a.s.ares, a.s.mdata, keep);
    ASSERT_LT(want.front(), 0.001f);
    ASSERT_GT(want.front(), 0.0f);
    expectsame(sortedkept(b.s.ares, b.s.mdata, {}), want);
    if (a.s.ipflag == 1) {
      // Chargeabilities back from the file's mV/V (four decimals, or the
      // exponent form), the smallest one not zero.
      const std::vector<float> ipwant = sortedkept(a.s.ipdata, a.s.mdata, keep);
      const std::vector<float> ipback = sortedkept(b.s.ipdata, b.s.mdata, {});
      ASSERT_EQ(ipback.size(), ipwant.size());
      for (size_t k = 0; k < ipwant.size(); ++k) EXPECT_NEAR(ipback[k], ipwant[k], 1e-6f * ipwant[k]) << k;
      EXPECT_GT(ipback[0], 0.0f);
    }
    if (a.s.ipflag == 2) {
      for (const std::vector<float> SurveyData::*part : {&SurveyData::sipre, &SurveyData::sipim}) {
        const int n = a.s.nfreq * a.s.mdata;
        expectsame(sortedkept(b.s.*part, n, {}), sortedkept(a.s.*part, n, {}));
      }
    }
  }
}

// The general-array set over the electrode capacity, trimmed through the trim
// dialog into the file the user reads next.
TEST(SavedDataValues, TheTrimmedGeneralArrayFileKeepsATinyValue) {
  Capacities cap = readertest::testcapacity();
  cap.maxelec = 22;
  TempDir dir;
  Reader r(cap);
  r.ui.dialogs[kTrimdataDiaBox] = [](plat::LParam) { return 1; };  // electrodes 1 to 22
  r.ui.savepaths = {dir.file("trimmed.dat")};
  ASSERT_EQ(r.text(generalline(30)), 1) << r.ui.dump();
  Reader back;
  ASSERT_EQ(back.file(dir.file("trimmed.dat")), 1) << back.ui.dump();
  // Datum k joins electrodes k + 1 and k + 2: the first 21 lie within 1..22.
  std::vector<float> want = {kTiny};
  for (int i = 0; i < 21; ++i)
    if (i != 3) want.push_back(40.5f + static_cast<float>(i));
  std::sort(want.begin(), want.end());
  expectsame(sortedkept(back.s.ares, back.s.mdata, {}), want);
}

}  // namespace
