// The SURFER data, outline and level files against texts written out by hand, and the files that cannot be written.
#include "display/surferfiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "data/servicestestutil.h"
#include "platform/system.h"
#include "platform/uitest_fixture.h"

namespace {

namespace hl = plat::headless;

std::string slurp(const std::string& path) {
  const std::vector<unsigned char> b = servicestest::filebytes(path);
  return std::string(b.begin(), b.end());
}

// A section of rows given point by point.
struct Rows {
  std::vector<int> counts;
  std::vector<float> x, z, v;
  void row(std::initializer_list<float> xs, float depth, std::initializer_list<float> vs) {
    counts.push_back(static_cast<int>(xs.size()));
    x.insert(x.end(), xs);
    v.insert(v.end(), vs);
    z.insert(z.end(), xs.size(), depth);
  }
  SurferSection section(int kind) const {
    SurferSection s;
    s.kind = kind;
    s.npoints = static_cast<int>(x.size());
    s.nrows = static_cast<int>(counts.size());
    s.counts = counts.data();
    s.x = x.data();
    s.z = z.data();
    s.value = v.data();
    return s;
  }
};

class SurferFiles : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    for (int i = 0; i < 33; ++i) colours[i] = plat::rgb(i, 2 * i, 3 * i);
  }
  std::vector<std::string> boxes() const { return hl::texts(plat::EventKind::messagebox); }
  readertest::TempDir dir;
  uint32_t colours[33] = {};
};

TEST_F(SurferFiles, OutlinesWalkRoundTheSection) {
  Rows pseudo;  // two data levels of 5 and 3 points
  pseudo.row({1, 2, 3, 4, 5}, -1, {1, 1, 1, 1, 1});
  pseudo.row({2, 3, 4}, -2, {1, 1, 1});
  EXPECT_EQ(surferblank(pseudo.section(kSurferDataKind)),
            "9,0\n"
            "        1.000,       -1.000\n"
            "        2.000,       -1.000\n"
            "        3.000,       -1.000\n"
            "        4.000,       -1.000\n"
            "        5.000,       -1.000\n"
            "        4.000,       -2.000\n"
            "        3.000,       -2.000\n"
            "        2.000,       -2.000\n"
            "        1.000,       -1.000\n");
  // The base map polygon of the same section: the frame (no ground clamp
  // for the data kind) with the section cut out, 15 vertices.
  const std::string mask = surfermask(pseudo.section(kSurferDataKind));
  EXPECT_EQ(mask.substr(0, 5), "15,0\n");
  EXPECT_EQ(mask.substr(mask.size() - 5 * 28),
            "        1.000,       -1.000\n"
            "        1.000,       -2.000\n"
            "        5.000,       -2.000\n"
            "        5.000,       -1.000\n"
            "        1.000,       -1.000\n");

  Rows three;  // the way back up passes the first point of the middle row
  three.row({0, 1, 2}, -1, {1, 1, 1});
  three.row({0, 1}, -2, {1, 1});
  three.row({0, 1}, -3, {1, 1});
  EXPECT_EQ(surferblank(three.section(kSurferDataKind)),
            "8,0\n"
            "        0.000,       -1.000\n"
            "        1.000,       -1.000\n"
            "        2.000,       -1.000\n"
            "        1.000,       -2.000\n"
            "        1.000,       -3.000\n"
            "        0.000,       -3.000\n"
            "        0.000,       -2.000\n"
            "        0.000,       -1.000\n");

  // Counts that claim more points than the section holds end at its last point.
  SurferSection cut = pseudo.section(kSurferDataKind);
  const int counts[2] = {5, 9};
  cut.counts = counts;
  EXPECT_EQ(surferblank(cut), surferblank(pseudo.section(kSurferDataKind)));
  EXPECT_EQ(surfergrid(kSurferBlank, cut, dir.file("cut.dat"), dir.file("cut.bln"), "h\n", main), 0);

  Rows one;  // out along a single row and back, 2 c - 1 vertices
  one.row({0, 1, 2}, -1, {1, 1, 1});
  EXPECT_EQ(surferblank(one.section(kSurferDataKind)),
            "5,0\n"
            "        0.000,       -1.000\n"
            "        1.000,       -1.000\n"
            "        2.000,       -1.000\n"
            "        1.000,       -1.000\n"
            "        0.000,       -1.000\n");
}

TEST_F(SurferFiles, ModelSectionGetsEdgeRowsAndAFrameToTheGround) {
  Rows model;
  model.row({10, 30, 50, 70, 90}, -5, {100, 1, -1, 0.5f, 2});
  model.row({20, 50, 80}, -15, {30, 40, 50});
  const std::string data = dir.file("m.dat"), outline = dir.file("m.bln");
  ASSERT_EQ(surfergrid(kSurferBaseMap, model.section(kSurferModelKind), data, outline,
                       surferheader("X-location", "Z-location", "Resistivity"), main),
            0);
  EXPECT_EQ(slurp(data),
            "\"X-location\",\"Z-location\",\"Resistivity\"\n"
            "       10.000         0.000     100.0000\n"
            "       30.000         0.000    1.0000000\n"
            "       50.000         0.000   -1.0000000\n"
            "       70.000         0.000    0.5000000\n"
            "       90.000         0.000       2.0000\n"
            "       10.000        -2.500     100.0000\n"
            "       30.000        -2.500    1.0000000\n"
            "       50.000        -2.500   -1.0000000\n"
            "       70.000        -2.500    0.5000000\n"
            "       90.000        -2.500       2.0000\n"
            "       10.000        -5.000     100.0000\n"
            "       30.000        -5.000    1.0000000\n"
            "       50.000        -5.000   -1.0000000\n"
            "       70.000        -5.000    0.5000000\n"
            "       90.000        -5.000       2.0000\n"
            "       10.000       -15.000      30.0000\n"
            "       15.000       -15.000      30.0000\n"
            "       20.000       -15.000      30.0000\n"
            "       50.000       -15.000      40.0000\n"
            "       80.000       -15.000      50.0000\n"
            "       85.000       -15.000      50.0000\n"
            "       90.000       -15.000      50.0000\n");
  EXPECT_EQ(slurp(outline),
            "15,0\n"
            "       10.000,        0.000\n"
            "       10.000,       -5.000\n"
            "       30.000,       -5.000\n"
            "       50.000,       -5.000\n"
            "       70.000,       -5.000\n"
            "       90.000,       -5.000\n"
            "       80.000,      -15.000\n"
            "       50.000,      -15.000\n"
            "       20.000,      -15.000\n"
            "       10.000,       -5.000\n"
            "       10.000,        0.000\n"
            "       10.000,      -15.000\n"
            "       90.000,      -15.000\n"
            "       90.000,        0.000\n"
            "       10.000,        0.000\n");
  EXPECT_TRUE(boxes().empty());
}

TEST_F(SurferFiles, FilesThatCannotBeWrittenAreReportedAndKeepOlderOnes) {
  Rows pseudo;
  pseudo.row({1, 2}, -1, {1, 1});
  const SurferSection s = pseudo.section(kSurferDataKind);
  const std::string missing = dir.file("nofolder/a.dat");
  EXPECT_EQ(surfergrid(kSurferBlank, s, missing, dir.file("a.bln"), "h\n", main), 1);
  EXPECT_FALSE(plat::fileexists(dir.file("a.bln").c_str()));
  const std::string badoutline = dir.file("nofolder/b.bln");
  EXPECT_EQ(surfergrid(kSurferBlank, s, dir.file("b.dat"), badoutline, "h\n", main), 1);
  const std::string text = "Either you have used an invalid\nfile name, or the disk drive is not available.\n";
  EXPECT_EQ(boxes(), (std::vector<std::string>{"Cannot create the file " + missing + ".\n" + text,
                                               "Cannot create the file " + badoutline + ".\n" + text}));
  EXPECT_EQ(hl::entries(plat::EventKind::messagebox).back().caption, "File error");
  // It asks nothing, so it offers nothing but OK.
  EXPECT_EQ(hl::entries(plat::EventKind::messagebox).back().flags, plat::kMbOk | plat::kMbIconWarning);

  const float levels[2] = {1, 2};
  EXPECT_EQ(surferlevels(0, levels, 2, colours, 0, 3, dir.file("nofolder/c.lvl"), main), 1);
  EXPECT_EQ(boxes().size(), 3u);
}

// An export makes its files with 0666 less the umask, as other programs do.
TEST_F(SurferFiles, NewFilesTakeTheUmasksMode) {
  Rows pseudo;
  pseudo.row({1, 2}, -1, {1, 1});
  const mode_t saved = umask(027);
  const int r = surfergrid(kSurferBlank, pseudo.section(kSurferDataKind), dir.file("m.dat"), dir.file("m.bln"), "h\n", main);
  umask(saved);
  ASSERT_EQ(r, 0) << hl::transcripttext();
  for (const char* name : {"m.dat", "m.bln"}) {
    struct stat st;
    ASSERT_EQ(stat(dir.file(name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0640u) << name;
  }
}

struct LevelCase {
  const char* name;
  int logflag;
  std::vector<float> v;
  float vmin, vmax;
  const char* first;  // value text of the first level line
  const char* last;   // value text of the white line above the top level
};

// The value texts of the lines below the lowest and above the highest
// level, each worked out by hand from the levels and the section's range.
TEST_F(SurferFiles, LinesBelowAndAboveTheLevels) {
  const LevelCase cases[] = {
      {"linear from 0", 0, {10, 20}, 12, 15, "   0.0000000", "     30.0000"},
      {"log 2v0-v1", 1, {1.0f, 1.5f, 2.0f}, 1.2f, 1.8f, "   0.5000000", "      2.5000"},
      {"log below the minimum", 1, {1.0f, 1.5f, 2.0f}, 0.3f, 1.8f, "   0.2000000", "      2.5000"},
      {"max beyond the top", 0, {1.0f, 1.5f, 2.0f}, 1.5f, 2.7f, "   0.0000000", "      2.8000"},
      {"max exactly 0", 0, {-1, 0}, -1.5f, 0, "     -1.6000", "   1.0000000"},
      {"max below 0 rounds up", 0, {-5, -4, -3}, -6, -1.7f, "     -6.1000", "  -1.0000000"},
      {"max below 0 half away", 0, {-5, -4, -3}, -6, -0.5f, "     -6.1000", "   0.0000000"},
      {"max below 0 exact", 0, {-5, -4, -3}, -6, -2.4f, "     -6.1000", "     -2.0000"},
      {"equal top levels", 0, {-3, -2, -2}, -6, -1, "     -6.1000", "     -2.0000"},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("l.lvl");
    ASSERT_EQ(surferlevels(c.logflag, c.v.data(), static_cast<int>(c.v.size()), colours, c.vmin, c.vmax, path, main),
              0);
    const std::string text = slurp(path);
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
      lines.push_back(text.substr(at, nl - at));
    ASSERT_EQ(lines.size(), c.v.size() + 4);
    EXPECT_EQ(lines[2].substr(0, 12), c.first);
    EXPECT_EQ(lines.back(),
              std::string(c.last) + " 0 \"Black\" \"Solid\" 0 \"R255 G255 B255\" \"White\" \"Solid\" 2");
  }
}

TEST_F(SurferFiles, LevelFileLayout) {
  // Ten levels give twelve level lines; a level of exactly 1 has four
  // decimals in the loop.
  const float v[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::string path = dir.file("ten.lvl");
  ASSERT_EQ(surferlevels(0, v, 10, colours, 0.5f, 9.5f, path, main), 0);
  std::string want = "LVL2\n'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode\n";
  want += "   0.0000000 0 \"Black\" \"Solid\" 0 \"R0 G0 B0\" \"White\" \"Solid\" 2\n";
  const char* values[10] = {"      1.0000", "      2.0000", "      3.0000", "      4.0000", "      5.0000",
                            "      6.0000", "      7.0000", "      8.0000", "      9.0000", "     10.0000"};
  for (int i = 1; i <= 10; ++i)
    want += std::string(values[i - 1]) + " 0 \"Black\" \"Solid\" 0 \"R" + std::to_string(i) + " G" +
            std::to_string(2 * i) + " B" + std::to_string(3 * i) + "\" \"White\" \"Solid\" 2\n";
  want += "     11.0000 0 \"Black\" \"Solid\" 0 \"R255 G255 B255\" \"White\" \"Solid\" 2\n";
  EXPECT_EQ(slurp(path), want);

  // One level has no spacing: nothing is written and the user is told.
  const std::string single = dir.file("one.lvl");
  EXPECT_EQ(surferlevels(0, v, 1, colours, 0, 2, single, main), 1);
  EXPECT_FALSE(plat::fileexists(single.c_str()));
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].find(single), std::string::npos);
}

}  // namespace
