// The reversed pseudosection: refusals, a Wenner line whose electrodes and values are turned end for end, pole-dipole with remote electrodes, the general array, the part of a longer line with its sorted work file, the mirrored topography with the water layer; every result read back from the file saved, and reversing twice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "data/electroderoles.h"
#include "data/readertestutil.h"
#include "frame/commandfixture.h"
#include "frame/readdata.h"
#include "platform/headless/headless.h"

namespace frametest {
namespace {

constexpr int kE = 20;  // electrodes of the test lines
constexpr float kSpacing = 2.0f;

// The value of Wenner datum (first electrode k, spacing a): distinct for every datum.
float wennervalue(int k, int a) { return 100.0f + static_cast<float>(k) + 20.0f * static_cast<float>(a); }

// A Wenner line of kE electrodes 2 m apart with the first at x0: spacings 1
// to 3, every first electrode, then the tail (topography and the rest).
std::string wennerline(float x0, const std::string& tail = "0\n0\n0\n0\n0\n0\n") {
  std::string data;
  int n = 0;
  char line[96];
  for (int a = 1; a <= 3; ++a)
    for (int k = 1; k + 3 * a <= kE; ++k, ++n) {
      std::snprintf(line, sizeof line, "%.1f,%.1f,%.2f\n", static_cast<double>(x0 + kSpacing * (k - 1)),
                    static_cast<double>(kSpacing * a), static_cast<double>(wennervalue(k, a)));
      data += line;
    }
  return "Reversal test: Wenner\n2.0\n1\n" + std::to_string(n) + "\n0\n0\n" + data + tail;
}

class ReverseCommand : public CommandFixture {
 protected:
  void SetUp() override {
    CommandFixture::SetUp();
    cap = survey.cap;
    tcal = invset.tcal;
    toptrend = invset.toptrend;
  }
  void TearDown() override {
    survey.cap = cap;
    invset.tcal = tcal;
    invset.toptrend = toptrend;
    dataset = DataSetState{};
    CommandFixture::TearDown();
  }
  // Reads the data file at path with the read command.
  void read(const std::string& path) {
    hl::answerfiledialog(path);
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    hl::cleartranscript();
  }
  void readtext(const std::string& name, const std::string& text) {
    spit(home.file(name), text);
    read(home.file(name));
  }
  // Runs 303, saving to name in the home folder; returns the path.
  std::string reverse(const std::string& name) {
    const std::string path = home.file(name);
    hl::answerfiledialog(path);
    command(303);
    EXPECT_EQ(mainframe.recentfile, path) << hl::transcripttext();
    return path;
  }
  Capacities cap;
  int tcal = 0, toptrend = 0;
};

// Checks a read-back Wenner line whose electrode k' (1-based, of the file
// read back) is electrode k' + shift of the reversed line of kE electrodes:
// the datum (k', a) carries the value of the original datum
// (kE + 1 - (k' + shift + 3a), a).
void expectreversedwenner(const SurveyData& b, int shift, int count) {
  ASSERT_EQ(b.mdata, count);
  for (int i = 0; i < b.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const int a = b.spacunits[d];
    const int k = kE + 1 - (b.firstelec[d] + shift + 3 * a);
    ASSERT_GE(k, 1) << i;
    EXPECT_NEAR(b.ares[d], wennervalue(k, a), 1e-3f) << i;
  }
}

TEST_F(ReverseCommand, RefusesTimeLapseBoreholeAndMissingDataAndChangesNothing) {
  const int earray = survey.earray, mdata = survey.mdata, ntime = survey.ntime;
  struct Case {
    int earray, mdata, ntime;
    const char* text;
  };
  const Case cases[] = {
      {kWenner, 100, 2, "Sorry, this option has not yet been\nimplemented for time-lapse data sets!"},
      {kCrossBorehole, 100, 1, "Hello, this option is not relevant\nfor cross-borehole data."},
      {kWenner, 0, 1, "You need to first read a data file !\nPlease use the Read option to read\na data file."},
  };
  mainframe.lastcmd = 42;
  for (const Case& k : cases) {
    survey.earray = k.earray;
    survey.mdata = k.mdata;
    survey.ntime = k.ntime;
    hl::cleartranscript();
    command(303);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{k.text});
    EXPECT_EQ(survey.mdata, k.mdata);
    EXPECT_EQ(mainframe.lastcmd, 42);  // 303 leaves it
  }
  survey.earray = earray;
  survey.mdata = mdata;
  survey.ntime = ntime;
}

TEST_F(ReverseCommand, AWennerLineIsTurnedEndForEndSavedAndDropped) {
  readtext("line.dat", wennerline(0.0f));
  const std::string saved = reverse("reversed.dat");

  // The first level held first electrodes 1 to 17 with a = 1: electrode k
  // is now 18 - k and the level's values run the other way.
  ASSERT_EQ(survey.levcount[0], 17);
  for (int i = 0; i < 17; ++i) {
    EXPECT_EQ(survey.firstelec[static_cast<size_t>(i)], i + 1);
    EXPECT_EQ(survey.spacunits[static_cast<size_t>(i)], 1);
    EXPECT_FLOAT_EQ(survey.ares[static_cast<size_t>(i)], wennervalue(18 - (i + 1), 1)) << i;
  }
  // Saved, then dropped with the closing message.
  const std::vector<std::string> boxes = boxtexts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(),
            "To invert the reversed data set, you need\nto read in the new file where you have saved\nthe reversed "
            "data using the 'File' option.");
  EXPECT_EQ(survey.mdata, 0);
  EXPECT_EQ(mainframe.dataok, 0);
  EXPECT_EQ(mainframe.datacount, 0);

  readertest::Reader back;
  ASSERT_EQ(back.file(saved), 1);
  EXPECT_FLOAT_EQ(back.s.xfirst, 0.0f);
  expectreversedwenner(back.s, 0, 42);

  // Turned once more, the line is the one first read.
  read(saved);
  const std::string again = reverse("twice.dat");
  readertest::Reader twice;
  ASSERT_EQ(twice.file(again), 1);
  ASSERT_EQ(twice.s.mdata, 42);
  for (int i = 0; i < 42; ++i) {
    const size_t d = static_cast<size_t>(i);
    EXPECT_NEAR(twice.s.ares[d], wennervalue(twice.s.firstelec[d], twice.s.spacunits[d]), 1e-3f) << i;
  }
}

TEST_F(ReverseCommand, PoleDipoleDataBecomeTheirMirrorImagesWithTheRemoteElectrode) {
  // Forward pole-dipole, n 1 to 3, a 1; the remote C2 far to the left, the
  // line from x = 10 to 29; exact geometric factors.
  std::string data;
  std::map<std::vector<int>, float> original;  // electrodes C1, P1, P2 -> value in the file
  int n = 0;
  char line[96];
  for (int nf = 1; nf <= 3; ++nf)
    for (int k = 1; k + nf + 1 <= kE; ++k, ++n) {
      const float v = 50.0f + static_cast<float>(k) + 30.0f * static_cast<float>(nf);
      std::snprintf(line, sizeof line, "%d.0,1.0,%d,%.2f\n", 9 + k, nf, static_cast<double>(v));
      data += line;
      original[{k, k + nf, k + nf + 1}] = v;
    }
  readtext("pd.dat", "Reversal test: pole-dipole\n1.0\n6\nRemote electrodes\nC2 far electrode X and Y location\n"
                     "-190.0,5.0,0.0\nExact geometric factor used\n" +
                         std::to_string(n) + "\n0\n0\n" + data + "0\n0\n0\n0\n0\n0\n");
  const std::string saved = reverse("pd_reversed.dat");

  readertest::Reader back;
  ASSERT_EQ(back.file(saved), 1);
  const SurveyData& b = back.s;
  EXPECT_FLOAT_EQ(b.xfirst, 10.0f);
  // Mirrored about the middle of the line (x 19.5): -190 becomes 229.
  EXPECT_NEAR(b.farcopy[0], 229.0f, 1e-3f);
  EXPECT_NEAR(b.farcopy[1], 5.0f, 1e-3f);
  ASSERT_EQ(b.mdata, n);
  EXPECT_EQ(b.nreverse, n);  // every forward datum is now a reverse one
  for (int i = 0; i < b.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    const DatumElectrodes e = standardelectrodes(kPoleDipole, b.firstelec[d], b.spacunits[d], b.nfac[d]);
    const std::vector<int> mirrored = {kE + 1 - e.c1, kE + 1 - e.p1, kE + 1 - e.p2};
    const auto it = original.find(mirrored);
    ASSERT_NE(it, original.end()) << i;
    EXPECT_NEAR(b.ares[d] / fileratio(b, i), it->second, 1e-3f) << i;
  }

  // Turned back, every datum is where it was.
  read(saved);
  readertest::Reader twice;
  ASSERT_EQ(twice.file(reverse("pd_twice.dat")), 1);
  EXPECT_NEAR(twice.s.farcopy[0], -190.0f, 1e-3f);
  ASSERT_EQ(twice.s.mdata, n);
  for (int i = 0; i < n; ++i) {
    const size_t d = static_cast<size_t>(i);
    const DatumElectrodes e = standardelectrodes(kPoleDipole, twice.s.firstelec[d], twice.s.spacunits[d], twice.s.nfac[d]);
    const auto it = original.find({e.c1, e.p1, e.p2});
    ASSERT_NE(it, original.end()) << i;
    EXPECT_NEAR(twice.s.ares[d] / fileratio(twice.s, i), it->second, 1e-3f) << i;
  }
}

TEST_F(ReverseCommand, AGeneralArrayIsMirroredAboutItsLargestElectrodePosition) {
  read(std::string(KAL_FIXTURES_DIR) + "/model_general.dat");
  const SurveyData& s = survey;
  const float us = s.unitspac, x0 = s.xfirst;
  // Absolute electrode x of each datum (C1, C2, P1, P2) with its value.
  using Datum = std::tuple<long, long, long, long>;
  auto key = [](float c1, float c2, float p1, float p2) {
    return Datum{std::lround(c1 * 100), std::lround(c2 * 100), std::lround(p1 * 100), std::lround(p2 * 100)};
  };
  float top = -1e30f, bottom = 1e30f;
  for (int i = 0; i < s.mdata; ++i)
    for (float x : {s.xc1[static_cast<size_t>(i)], s.xc2[static_cast<size_t>(i)], s.xp1[static_cast<size_t>(i)],
                    s.xp2[static_cast<size_t>(i)]}) {
      top = std::max(top, x0 + us * x);
      bottom = std::min(bottom, x0 + us * x);
    }
  std::map<Datum, float> mirrored;
  for (int i = 0; i < s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    auto m = [&](float x) { return top + bottom - (x0 + us * x); };
    mirrored[key(m(s.xc1[d]), m(s.xc2[d]), m(s.xp1[d]), m(s.xp2[d]))] = s.ares[d];
  }
  const int n = s.mdata;
  const std::string saved = reverse("general_reversed.dat");

  readertest::Reader back;
  ASSERT_EQ(back.file(saved), 1);
  const SurveyData& b = back.s;
  ASSERT_EQ(b.mdata, n);
  for (int i = 0; i < n; ++i) {
    const size_t d = static_cast<size_t>(i);
    auto abs = [&](float x) { return b.xfirst + b.unitspac * x; };
    const auto it = mirrored.find(key(abs(b.xc1[d]), abs(b.xc2[d]), abs(b.xp1[d]), abs(b.xp2[d])));
    ASSERT_NE(it, mirrored.end()) << i;
    EXPECT_NEAR(b.ares[d], it->second, 1e-3f) << i;
  }
}

// The sorted work file as the reader writes it for a standard array
// without IP: first electrodes, spacings, n factors, levels and line
// electrodes, level counts, values.
struct SortedFile {
  std::vector<int> first, spac, counts;
  std::vector<float> nfac, values;
  int nlevels = 0, nelec = 0;
};
SortedFile readsorted(const std::string& path, int n) {
  const std::string bytes = slurp(path);
  SortedFile f;
  size_t at = 0;
  auto take = [&](auto& v, size_t count) {
    v.resize(count);
    EXPECT_LE(at + count * 4, bytes.size());
    if (at + count * 4 <= bytes.size()) std::memcpy(v.data(), bytes.data() + at, count * 4);
    at += count * 4;
  };
  const size_t un = static_cast<size_t>(n);
  take(f.first, un);
  take(f.spac, un);
  take(f.nfac, un);
  std::vector<int> head;
  take(head, 2);
  f.nlevels = head[0];
  f.nelec = head[1];
  take(f.counts, static_cast<size_t>(std::max(f.nlevels, 0)));
  take(f.values, un);
  EXPECT_EQ(at, bytes.size());
  return f;
}

TEST_F(ReverseCommand, APartOfALongerLineMovesToItsMirroredPlaceWithTheWholeLine) {
  // 14 electrodes at most: the reader keeps electrodes 1 to 14 of the 20.
  survey.cap.maxelec = 14;
  const std::string text = wennerline(0.0f);
  readtext("long.dat", text);
  ASSERT_EQ(survey.iss, 14);
  ASSERT_EQ(survey.mdata, 24);
  const std::string saved = reverse("part.dat");

  // The whole line's work file: every level reversed with 20 electrodes.
  const SortedFile f = readsorted(sorteddatapath, 42);
  EXPECT_EQ(f.nelec, kE);
  EXPECT_EQ(f.counts, (std::vector<int>{17, 14, 11}));
  for (size_t i = 0, start = 0; i < f.counts.size(); start += static_cast<size_t>(f.counts[i]), ++i)
    for (size_t q = 0; q < static_cast<size_t>(f.counts[i]); ++q) {
      const size_t d = start + q;
      const int a = f.spac[d];
      EXPECT_EQ(a, static_cast<int>(i) + 1);
      EXPECT_EQ(f.first[d], static_cast<int>(q) + 1);  // still from the left
      EXPECT_FLOAT_EQ(f.values[d], wennervalue(kE + 1 - (f.first[d] + 3 * a), a)) << d;
    }

  // The part held electrodes 1 to 14 of the line: now 7 to 20 (offset
  // 20 - 14 - 1 + 2), its first electrode 6 spacings along.
  readertest::Reader back;
  ASSERT_EQ(back.file(saved), 1);
  EXPECT_NEAR(back.s.xfirst, 12.0f, 1e-4f);
  expectreversedwenner(back.s, 6, 24);
}

TEST_F(ReverseCommand, AMissingOrUnwritableWorkFileIsReportedAndTheSetStillSaved) {
  survey.cap.maxelec = 14;
  const std::string text = wennerline(0.0f);
  const std::string path = sorteddatapath;

  // Missing: reported; the part is still reversed and saved.
  readtext("long.dat", text);
  plat::deletefile(path.c_str());
  const std::string saved = reverse("part.dat");
  const std::vector<std::string> boxes = boxtexts();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes[0], "Cannot find temporary data file\n" + path +
                          "!\nThis problem could be caused by starting\nthe program from a floppy drive. Make sure\nyou "
                          "start the program from the hard-disk.");
  readertest::Reader back;
  ASSERT_EQ(back.file(saved), 1);
  expectreversedwenner(back.s, 6, 24);

  // Cannot be written (the file beside it cannot be made): reported, and
  // the work file stays as the read wrote it.
  survey.cap.maxelec = 14;
  readtext("long.dat", text);
  const std::string before = slurp(path);
  std::filesystem::create_directory(path + ".kaltmp");
  reverse("part2.dat");
  std::filesystem::remove(path + ".kaltmp");
  ASSERT_FALSE(boxtexts().empty());
  EXPECT_EQ(boxtexts()[0], "Cannot save temporary data file\n" + path +
                               "!This problem could be caused by bad sectors\nin your hard-disk. Use SCANDISK or "
                               "another\ndisk utility to check for unmarked bad sectors.");
  EXPECT_EQ(hl::entries(plat::EventKind::messagebox)[0].caption, "Error Message");
  EXPECT_EQ(slurp(path), before);
}

TEST_F(ReverseCommand, TopographyIsMirroredWithItsWaterLayerAndSetUpAgain) {
  // The last electrode (x 38) lies between the points at 37 and 45: the
  // point at 45 moves onto it (z 10 + (14 - 10) / 8); the points are then
  // mirrored about the middle of the line (x 19) and run the other way.
  const std::string topo = "1\n8\n-4,10\n0,11\n5,13\n13,12\n21,9\n29,8\n37,10\n45,14\n2\n0\n";
  const std::vector<float> xback = {0, 1, 9, 17, 25, 33, 38, 42};
  const std::vector<float> zback = {10.5f, 10, 8, 9, 12, 13, 11, 10};
  struct Case {
    const char* water;
    int tcal, toptrend;
  };
  const Case cases[] = {{"0\n", 2, 1}, {"1\n20,2,4,9.5,1\n", 3, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tcal);
    readtext("topo.dat", wennerline(0.0f, topo + k.water + "0\n0\n0\n0\n"));
    ASSERT_EQ(survey.ntopo, 8);
    invset.tcal = 0;
    invset.toptrend = 7;
    const std::string saved = reverse("topo_reversed" + std::to_string(k.tcal) + ".dat");
    EXPECT_EQ(invset.tcal, k.tcal);
    EXPECT_EQ(invset.toptrend, k.toptrend);
    // The electrodes stand on the mirrored topography again: the first on
    // the moved point.
    ASSERT_EQ(topostate.ntopo0, 8);
    const float zfirst = topostate.zelec0.front(), zlast = topostate.zelec0[kE - 1];
    EXPECT_TRUE(std::fabs(zfirst - 10.5f) < 1e-4f || std::fabs(zlast - 10.5f) < 1e-4f) << zfirst << " " << zlast;

    readertest::Reader back;
    ASSERT_EQ(back.file(saved), 1);
    const SurveyData& b = back.s;
    expectreversedwenner(b, 0, 42);
    EXPECT_FLOAT_EQ(b.xfirst, 0.0f);
    ASSERT_EQ(b.ntopo, 8);
    EXPECT_EQ(b.xtelec1, 1);
    for (size_t p = 0; p < 8; ++p) {
      EXPECT_NEAR(b.xtopo[p], xback[p], 1e-3f) << p;
      EXPECT_NEAR(b.ztopo[p], zback[p], 1e-3f) << p;
    }
    EXPECT_EQ(b.wkflag, k.tcal == 3 ? 1 : 0);
    if (b.wkflag) {
      EXPECT_NEAR(b.rwater, 20.0f, 1e-3f);
      EXPECT_NEAR(b.wposa * b.unitspac, 2.0f, 1e-3f);
      EXPECT_NEAR(b.wposb * b.unitspac, 4.0f, 1e-3f);
      EXPECT_NEAR(b.welev * b.unitspac, 9.5f, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace frametest
