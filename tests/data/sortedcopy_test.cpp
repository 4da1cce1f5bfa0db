// The last stage of a read: the sorted work file, saving sorted copies, trimming standard sets automatically and general-array sets through the trim dialog.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include "data/reader.h"
#include "readertestutil.h"

using namespace readertest;

namespace {

std::string readall(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes count values of T from the front of the bytes.
template <class T>
std::vector<T> take(const std::string& bytes, size_t& at, size_t count) {
  std::vector<T> v(count);
  EXPECT_LE(at + count * sizeof(T), bytes.size());
  if (at + count * sizeof(T) <= bytes.size()) std::memcpy(v.data(), bytes.data() + at, count * sizeof(T));
  at += count * sizeof(T);
  return v;
}

template <class T>
std::vector<T> head(const std::vector<T>& v, size_t n, size_t from = 0) {
  return std::vector<T>(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + n));
}

std::string ddip(int count) {
  std::string t = stdhead(3, count, 1.0f, "", 0, "1\nChargeability\nmV/V\n0,1\n");
  for (int i = 0; i < count; ++i)
    t += std::to_string(i % 20) + ",1," + std::to_string(1 + i / 20) + "," + std::to_string(30 + i) + "," +
         std::to_string(5 + i % 7) + "\n";
  return t;
}

TEST(ReaderSortedFile, StandardSetLayout) {
  TempDir dir;
  for (int batch : {0, 1}) {
    Reader r(testcapacity(), batch);
    r.ctx.sortedpath = dir.file("datasav1.xxx");
    ASSERT_EQ(r.text(ddip(60)), 1) << r.ui.dump();
    const SurveyData& s = r.s;
    const size_t n = static_cast<size_t>(s.mdata);
    EXPECT_EQ(s.sortsaved, 1);
    EXPECT_EQ(s.nsorted, s.mdata);
    const std::string bytes = readall(dir.file("datasav1.xxx"));
    size_t at = 0;
    EXPECT_EQ(take<int32_t>(bytes, at, n), head(s.firstelec, n));
    EXPECT_EQ(take<int32_t>(bytes, at, n), head(s.spacunits, n));
    EXPECT_EQ(take<float>(bytes, at, n), head(s.nfac, n));
    EXPECT_EQ(take<int32_t>(bytes, at, 2), (std::vector<int32_t>{s.nlevels, s.iss}));
    EXPECT_EQ(take<int32_t>(bytes, at, static_cast<size_t>(s.nlevels)), head(s.levcount, static_cast<size_t>(s.nlevels)));
    EXPECT_EQ(take<float>(bytes, at, n), head(s.ares, n));
    EXPECT_EQ(take<float>(bytes, at, n), head(s.ipdata, n));
    EXPECT_EQ(at, bytes.size());
  }
}

TEST(ReaderSortedFile, GeneralSetLayoutWithSpectralComponents) {
  std::string t = "General\n1.0\n11\n0\nType\n0\n24\n1\n2\nIn-phase\nmV/V\n2\n1\n10\n";
  for (int i = 0; i < 24; ++i)
    t += "3 " + std::to_string(i % 8) + " 0 " + std::to_string(i % 8 + 1 + i / 8) + " 0 " +
         std::to_string(i % 8 + 2 + i / 8) + " 0 50 40 -1 30 -2\n";
  TempDir dir;
  Reader r;
  r.ctx.sortedpath = dir.file("datasav1.xxx");
  ASSERT_EQ(r.text(t + "0\n0\n0\n0\n"), 1) << r.ui.dump();
  const SurveyData& s = r.s;
  const size_t n = static_cast<size_t>(s.mdata);
  const std::string bytes = readall(dir.file("datasav1.xxx"));
  size_t at = 0;
  for (const std::vector<float>* v : {&s.psdepth, &s.xc1, &s.xp1, &s.xc2, &s.xp2, &s.zc1, &s.zp1, &s.zc2, &s.zp2})
    EXPECT_EQ(take<float>(bytes, at, n), head(*v, n));
  EXPECT_EQ(take<int32_t>(bytes, at, 2), (std::vector<int32_t>{s.nlevels, s.iss}));
  EXPECT_EQ(take<float>(bytes, at, n), head(s.ares, n));
  EXPECT_EQ(take<float>(bytes, at, n), head(s.ipdata, n));
  EXPECT_EQ(take<float>(bytes, at, 2 * n), head(s.sipre, 2 * n));
  EXPECT_EQ(take<float>(bytes, at, 2 * n), head(s.sipim, 2 * n));
  EXPECT_EQ(take<float>(bytes, at, n), head(s.gfactor, n));
  EXPECT_EQ(take<int32_t>(bytes, at, n), head(s.nelec, n));
  EXPECT_EQ(take<int32_t>(bytes, at, 4 * n), head(s.elecidx, 4 * n));
  EXPECT_EQ(at, bytes.size());
}

TEST(ReaderSortedFile, UnwritableWorkFileLeavesTheReadGoing) {
  Reader r;
  r.ctx.sortedpath = "/nonexistent/folder/datasav1.xxx";
  EXPECT_EQ(r.text(ddip(30)), 1);
  EXPECT_EQ(r.s.mdata, 30);
  EXPECT_EQ(r.s.sortsaved, 0);
}

TEST(ReaderSavedCopy, SortedCopyIsWrittenAndReadsBack) {
  TempDir dir;
  Reader r;
  r.ui.answers = {plat::kIdYes, plat::kIdNo};
  r.ui.savepaths = {"/nonexistent/folder/a.dat", dir.file("sorted.dat")};
  ASSERT_EQ(r.text(ddip(30)), 1);
  // The first name cannot be created: the question comes back, and the
  // next Yes is taken from the default answers (No stops here), so ask again.
  EXPECT_NE(r.ui.findbox("Cannot create this file. Either you\nhave used an invalid file name"), nullptr) << r.ui.dump();

  Reader again;
  again.ui.answers = {plat::kIdYes};
  again.ui.savepaths = {dir.file("sorted.dat")};
  ASSERT_EQ(again.text(ddip(30)), 1);
  EXPECT_NE(again.ui.findbox("Data has been save in the file\n" + dir.file("sorted.dat") + "."), nullptr)
      << again.ui.dump();
  Reader back;
  ASSERT_EQ(back.file(dir.file("sorted.dat")), 1) << back.ui.dump();
  EXPECT_EQ(back.s.mdata, 30);
  for (int i = 0; i < 30; ++i) {
    const size_t d = static_cast<size_t>(i);
    EXPECT_EQ(back.s.firstelec[d], again.s.firstelec[d]);
    EXPECT_FLOAT_EQ(back.s.ares[d], again.s.ares[d]);
    EXPECT_NEAR(back.s.ipdata[d], again.s.ipdata[d], 1e-6);
  }
}

TEST(ReaderTrim, TrimDialogClampsItsValues) {
  struct Case {
    int first, last, ffirst, flast;
  };
  const Case cases[] = {{0, 60, 1, 60}, {70, 60, 70, 169}, {10, 150, 10, 109}, {5, 104, 5, 104}, {-3, -9, 1, 100}};
  for (const Case& c : cases) {
    int first = c.first, last = c.last;
    trimrange(first, last, 100);
    EXPECT_EQ(first, c.ffirst) << c.first << " " << c.last;
    EXPECT_EQ(last, c.flast) << c.first << " " << c.last;
  }
}

// Last electrode of a Wenner datum (f, a) is f + 3a.
TEST(ReaderTrim, StandardSetsAreTrimmedToTheCapacities) {
  std::string body;
  std::vector<std::pair<int, int>> data;
  for (int a = 1; a <= 2; ++a)
    for (int f = 1; f + 3 * a <= 110; ++f) {
      body += std::to_string(f - 1) + "," + std::to_string(a) + ",77\n";
      data.push_back({f, a});
    }
  Capacities cap = testcapacity();
  cap.maxelec = 100;
  cap.maxtopo = 100;
  Reader r(cap);
  ASSERT_EQ(r.text(stdhead(1, static_cast<int>(data.size())) + body), 1) << r.ui.dump();
  const UiEvent* box = r.ui.findbox("Your data set has 110 electrode positions.\nThe maximum number allowed is 100.");
  ASSERT_NE(box, nullptr) << r.ui.dump();
  EXPECT_EQ(box->caption, "Error Message");
  int kept = 0;
  for (auto [f, a] : data) kept += f + 3 * a <= 100;
  EXPECT_EQ(r.s.iss, 100);
  EXPECT_EQ(r.s.mdata, kept);
  EXPECT_TRUE(r.ui.hasline("Your data set now has 100 electrodes and " + std::to_string(kept) + " datum points."));
  EXPECT_NE(r.ui.findbox("The original data set has been trimmed."), nullptr);

  // With room for 150 datum points, the points ending at electrode 100, 99, ... go until it fits.
  cap.maxdatamem = 150;
  Reader small(cap, 1);
  ASSERT_EQ(small.text(stdhead(1, static_cast<int>(data.size())) + body), 1) << small.ui.dump();
  int last = 100;
  auto within = [&](int e) {
    int k = 0;
    for (auto [f, a] : data) k += f + 3 * a <= e;
    return k;
  };
  while (within(last) > 150) --last;
  EXPECT_EQ(small.s.iss, last);
  EXPECT_EQ(small.s.mdata, within(last));
  EXPECT_EQ(small.s.nlevels, 2);
  EXPECT_EQ(small.s.levcount[0] + small.s.levcount[1], small.s.mdata);
  for (int i = 0; i < small.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    EXPECT_LE(small.s.firstelec[d] + 3 * small.s.spacunits[d], last);
  }
}

// A dense Wenner line on electrodes 1 to 41 (x 0 to 40) and one datum typed
// 3000 m to the right: the trim keeps the line and models its 41 electrodes,
// not electrodes up to the maximum.
TEST(ReaderTrim, TheTrimmedLineEndsAtTheLastElectrodeItsDataUse) {
  std::string body;
  int n = 0;
  for (int a = 1; a <= 3; ++a)
    for (int x = 0; x + 3 * a <= 40; ++x, ++n) body += std::to_string(x) + "," + std::to_string(a) + ",90\n";
  body += "3000,1,77\n";
  Capacities cap = testcapacity();
  cap.maxelec = 100;
  cap.maxtopo = 100;
  for (int batch : {0, 1}) {
    Reader r(cap, batch);
    ASSERT_EQ(r.text(stdhead(1, n + 1) + body), 1) << r.ui.dump();
    EXPECT_EQ(r.s.mdata, n) << batch;
    EXPECT_EQ(r.s.iss, 41) << batch;
    EXPECT_TRUE(r.ui.hasline("Your data set now has 41 electrodes and " + std::to_string(n) + " datum points."))
        << r.ui.dump();
  }
}

// Thirty data of a short line, one typed 3000 m to its left: the trim keeps
// the electrodes of that datum alone, and the set of one datum is refused as
// a file of fewer than 20 data is, for every standard array, interactively
// and in batch mode, without a trimmed copy offered. The trim's own lines
// give the kept datum's last electrode as the line's end.
TEST(ReaderTrim, ATrimThatLeavesTooFewDataRefusesTheSet) {
  struct Row {
    const char* id;
    int code;
    const char* after;  // lines after the array code
    const char* n;      // the n factor column
    int last;           // last electrode of a datum of spacing 1 at electrode 1
  };
  const Row rows[] = {
      {"Wenner", 1, "", "", 4},           {"pole-pole", 2, "", "", 2},
      {"dipole-dipole", 3, "", "1,", 4},  {"Wenner Beta", 4, "", "", 4},
      {"Wenner Gamma", 5, "", "", 4},     {"pole-dipole", 6, "", "1,", 3},
      {"reverse pole-dipole", 6, "", "-1,", 3}, {"Wenner-Schlumberger", 7, "", "1,", 4},
      {"equatorial dipole-dipole", 8, "1.0\n", "", 2},
  };
  for (const Row& row : rows) {
    std::string t = std::string("Stray datum\n1.0\n") + std::to_string(row.code) + "\n" + row.after + "30\n0\n0\n";
    for (int x = 0; x < 29; ++x) t += std::to_string(x) + ",1," + row.n + std::to_string(60 + x) + "\n";
    t += std::string("-3000,1,") + row.n + "55\n0\n0\n0\n0\n0\n";
    for (int batch : {0, 1}) {
      SCOPED_TRACE(std::string(row.id) + (batch ? " batch" : ""));
      Reader r(testcapacity(), batch);
      EXPECT_EQ(r.text(t), 0) << r.ui.dump();
      EXPECT_EQ(r.s.mdata, 0);
      EXPECT_TRUE(r.ui.hasline("Your data set now has " + std::to_string(row.last) + " electrodes and 1 datum points."))
          << r.ui.dump();
      if (batch) {
        EXPECT_EQ(r.ui.redlines().back(), "Minimum number of data points is 20!") << r.ui.dump();
      } else {
        ASSERT_FALSE(r.ui.boxes().empty());
        EXPECT_EQ(r.ui.boxes().back(), "Minimum number of datum points is 20!") << r.ui.dump();
        EXPECT_EQ(r.ui.findbox("The original data set has been trimmed."), nullptr);
      }
    }
  }
}

TEST(ReaderTrim, GeneralSetsGoThroughTheTrimDialog) {
  // Two- and three-electrode data 0.25 apart; 60 electrode positions.
  std::string t = "General\n0.25\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n48\n1\n0\n";
  struct D {
    int ne, k;
    float v;
  };
  std::vector<D> data;
  for (int i = 0; i < 48; ++i) {
    const int k = i + (i % 2) * 8, ne = 2 + i % 2;
    data.push_back({ne, k % 57, 10.0f + i});
  }
  for (const D& d : data) {
    char line[160];
    if (d.ne == 2)
      std::snprintf(line, sizeof line, "2 %.2f 0.05 %.2f 0.05 %.2f\n", 0.25 * d.k, 0.25 * (d.k + 1), d.v);
    else
      std::snprintf(line, sizeof line, "3 %.2f 0.05 %.2f 0.05 %.2f 0.05 %.2f\n", 0.25 * d.k, 0.25 * (d.k + 1),
                    0.25 * (d.k + 3), d.v);
    t += line;
  }
  t += "0\n0\n0\n0\n0\n";
  Capacities cap = testcapacity();
  cap.maxelec = 40;
  TempDir dir;
  Reader r(cap);
  r.set.roundpos = 0;
  r.ui.dialogs[kTrimdataDiaBox] = [](plat::LParam p) {
    auto* st = reinterpret_cast<TrimDialogState*>(p);
    EXPECT_EQ(*st->first, 1);
    EXPECT_EQ(*st->last, 40);
    EXPECT_GT(st->ntotelec, 40);
    *st->first = 3;
    *st->last = 42;
    return 1;
  };
  r.ui.savepaths = {dir.file("trimmed.dat")};
  ASSERT_EQ(r.text(t), 1) << r.ui.dump();
  EXPECT_EQ(r.s.mdata, 0);  // the trimmed file is what gets read next
  EXPECT_EQ(r.ui.texts(UiEvent::kSave), (std::vector<std::string>{"File Name for Trimmed Data Set"}));

  // Electrode k is number k + 1: a datum is kept when all its electrodes lie in 3..42.
  std::vector<D> inside;
  for (const D& d : data) {
    const int lastk = d.ne == 2 ? d.k + 1 : d.k + 3;
    if (d.k + 1 >= 3 && lastk + 1 <= 42) inside.push_back(d);
  }
  Reader back(cap);
  back.set.roundpos = 0;
  ASSERT_EQ(back.file(dir.file("trimmed.dat")), 1) << back.ui.dump();
  EXPECT_STREQ(back.s.title, "General - electrodes 3 to 42");
  ASSERT_EQ(back.s.mdata, static_cast<int>(inside.size()));
  // The coordinates keep their quarter and hundredth parts.
  const float xf = back.s.xfirst, us = back.s.unitspac;
  EXPECT_FLOAT_EQ(us, 0.25f);
  for (int i = 0; i < back.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const float c1 = xf + us * back.s.xc1[d];
    bool found = false;
    for (const D& e : inside)
      if (std::fabs(0.25f * e.k - c1) < 1e-4f && e.ne == back.s.nelec[d]) {
        found = true;
        EXPECT_NEAR(back.s.ares[d], e.v, 1e-4);
        EXPECT_NEAR(us * back.s.zc1[d], 0.05, 1e-5);
      }
    EXPECT_TRUE(found) << i;
  }
}

TEST(ReaderTrim, SetsThatCannotBeTrimmedAreRefused) {
  Capacities cap = testcapacity();
  cap.maxdatamem = 20;
  // A time-lapse set over the capacity.
  std::string tl = stdhead(1, 24) + "Time sequence data\nNumber\n2\nTime unit\nDays\nSecond\n1.0\n";
  for (int f = 0; f < 24; ++f) tl += std::to_string(f) + ",1,50,60\n";
  Reader timelapse(cap);
  EXPECT_EQ(timelapse.text(tl), 1);
  EXPECT_EQ(timelapse.s.mdata, 0);
  EXPECT_NE(timelapse.ui.findbox("Data set too large.\nNumber of data points is 24.\nNumber of electrodes is 27."), nullptr)
      << timelapse.ui.dump();
  // A spectral-IP general set over the capacity is not offered for trimming.
  std::string g = "General\n1.0\n11\n0\nType\n0\n24\n1\n2\nIn-phase\nmV/V\n1\n1\n";
  for (int i = 0; i < 24; ++i) g += "2 " + std::to_string(i) + " 0 " + std::to_string(i + 1) + " 0 50 40 -1\n";
  Reader sip(cap);
  EXPECT_EQ(sip.text(g + "0\n0\n0\n0\n"), 1);
  EXPECT_EQ(sip.s.mdata, 0);
  EXPECT_NE(sip.ui.findbox("Your data set has 24 data points and 25 electrodes.\nToo many data points or electrodes."),
            nullptr)
      << sip.ui.dump();
  EXPECT_TRUE(sip.ui.texts(UiEvent::kDialog).empty());
}

}  // namespace
