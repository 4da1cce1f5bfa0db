// Collation into TAMBRELO format: the 3-D data file against the coordinates worked out from the input lines, the grid lines, the array code, and the runs that stop without a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "data/capacities.h"
#include "data/progress.h"
#include "frame/collate.h"
#include "frame/commandfixture.h"

namespace frametest {
namespace {

std::string fmt(const char* format, double a, double b = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// One datum of an input file: positions along its line (file unit, from the
// first electrode) of C1, C2, P1, P2 and the electrode count.
struct Datum {
  float p[4];
  int n;
  float value;
};

// A survey data file of the program's own format, padded to the size the
// reader accepts.
void writepadded(const std::string& path, std::string text) {
  if (text.size() < 600) text.append(600 - text.size(), ' ');
  spit(path, text + "\n");
}

// Wenner, unit spacing 5 m, 14 electrodes from x = 0: levels a = 1, 2, 3 (24 data).
std::vector<Datum> wennerfile(const std::string& path) {
  std::vector<Datum> d;
  std::string rows;
  for (int a = 1; a <= 3; ++a)
    for (int k = 0; k + 3 * a <= 13; ++k) {
      const float x = 5.0f * static_cast<float>(k), s = 5.0f * static_cast<float>(a);
      const float v = 100.0f + static_cast<float>(d.size());
      d.push_back({{x, x + 3 * s, x + s, x + 2 * s}, 4, v});
      rows += fmt("%.1f,", x) + fmt("%.1f,", s) + fmt("%.2f\n", v);
    }
  writepadded(path, "Wenner line\n5.0\n1\n" + std::to_string(d.size()) + "\n0\n0\n" + rows + "0\n0\n0\n0\n");
  return d;
}

// Pole-dipole, unit spacing 5 m, a = 1 and n = 1 to 3 (30 data).
std::vector<Datum> poledipolefile(const std::string& path) {
  std::vector<Datum> d;
  std::string rows;
  for (int n = 1; n <= 3; ++n)
    for (int k = 0; k < 10; ++k) {
      const float x = 5.0f * static_cast<float>(k);
      const float v = 50.0f + static_cast<float>(d.size());
      d.push_back({{x, 0, x + 5.0f * static_cast<float>(n), x + 5.0f * static_cast<float>(n + 1)}, 3, v});
      rows += fmt("%.1f,5.0,", x) + std::to_string(n) + "," + fmt("%.2f\n", v);
    }
  writepadded(path, "Pole-dipole line\n5.0\n6\n" + std::to_string(d.size()) + "\n0\n0\n" + rows + "0\n0\n0\n0\n");
  return d;
}

// General array with Wenner arrangements of electrodes, unit spacing 5 m (21 data).
std::vector<Datum> generalfile(const std::string& path) {
  std::vector<Datum> d;
  std::string rows;
  for (int a = 1; a <= 3; ++a)
    for (int k = 0; k + 3 * a <= 13 && d.size() < 21; ++k) {
      const float x = 5.0f * static_cast<float>(k), s = 5.0f * static_cast<float>(a);
      const float v = 70.0f + static_cast<float>(d.size());
      d.push_back({{x, x + 3 * s, x + s, x + 2 * s}, 4, v});
      rows += "4 " + fmt("%.1f 0 ", x) + fmt("%.1f 0 ", x + 3 * s) + fmt("%.1f 0 ", x + s) +
              fmt("%.1f 0 ", x + 2 * s) + fmt("%.2f\n", v);
    }
  writepadded(path, "General line\n5.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n" +
                        std::to_string(d.size()) + "\n0\n0\n" + rows + "0\n0\n0\n0\n");
  return d;
}

struct Line {
  std::string file;
  float x, y;
  int direction, sense;
};

std::string listtext(const std::vector<Line>& lines, const std::string& output, int count = -1) {
  std::string t = "Three parallel lines\nNumber of files\n" + std::to_string(count < 0 ? lines.size() : count) + "\n";
  for (const Line& l : lines)
    t += "File\nName\n  " + l.file + "  \nPosition\n" + fmt("%.2f\n", l.x) + fmt("%.2f\n", l.y) +
         "Direction\n" + std::to_string(l.direction) + "\nSense\n" + std::to_string(l.sense) + "\n";
  return t + "Output\n" + output + "\n";
}

// The 3-D coordinates of a datum electrode laid along a line, as the list describes it.
void place(const Line& l, float p, float& x, float& y) {
  const float along = (l.sense == 1 ? -1.0f : 1.0f) * p;
  x = l.direction == 0 ? l.x + along : l.x;
  y = l.direction == 0 ? l.y : l.y + along;
}

// The expected file: grid lines from the distinct positions, every datum
// in list order.
std::string expected(const std::vector<Line>& lines, const std::vector<std::vector<Datum>>& data, int code,
                     bool uniform) {
  std::set<float> xs, ys;
  std::string rows;
  int count = 0;
  for (size_t f = 0; f < lines.size(); ++f)
    for (const Datum& d : data[f]) {
      ++count;
      if (code == 11) rows += std::to_string(d.n) + "  ";
      for (int j : {0, 1, 2, 3}) {
        if ((j == 1 && d.n < 4) || (j == 3 && d.n < 3)) continue;
        float x, y;
        place(lines[f], d.p[j], x, y);
        xs.insert(x);
        ys.insert(y);
        rows += fmt("%12.2f ", x) + fmt("%12.2f  ", y);
      }
      rows += fmt("%12.4f\n", d.value);
    }
  std::string t = "Three parallel lines\n" + std::to_string(xs.size()) + "," + std::to_string(ys.size()) + "\n";
  const std::vector<float> x(xs.begin(), xs.end()), y(ys.begin(), ys.end());
  if (uniform) {
    t += fmt("%.2f,", x[1] - x[0]) + fmt("%.2f\n", y[1] - y[0]);
  } else {
    t += "Nonuniform grid\nx-location of grid-lines\n";
    for (float v : x) t += fmt("%12.2f ", v);
    t += "\ny-location of grid-lines\n";
    for (float v : y) t += fmt("%12.2f ", v);
    t += "\n";
  }
  return t + std::to_string(code) + "\n" + std::to_string(count) + "\n" + rows + "0,0,0,0,0\n";
}

class Collation : public CommandFixture {
 protected:
  void TearDown() override {
    capacities = savedcap;
    CommandFixture::TearDown();
  }
  void run(const std::string& list) {
    const std::string path = home.file("collate.txt");
    spit(path, list);
    hl::cleartranscript();
    hl::answerfiledialog(path);
    command(2000);
  }
  std::string out() const { return home.file("grid3d.dat"); }
  std::string in(const char* name) const { return home.file(name); }
  Capacities savedcap = capacities;
};

TEST_F(Collation, ParallelLinesAlongXGiveAUniformGrid) {
  const auto d = wennerfile(in("w.dat"));
  const std::vector<Line> lines = {{in("w.dat"), 0, 0, 0, 0}, {in("w.dat"), 0, 10, 0, 0}, {in("w.dat"), 0, 20, 0, 0}};
  mainframe.dataok = 1;  // a data set read before
  mainframe.datacount = 30;
  run(listtext(lines, out()));
  const std::string text = slurp(out());
  EXPECT_EQ(text, expected(lines, {d, d, d}, 1, true)) << hl::transcripttext();
  EXPECT_NE(text.find("\n14,3\n5.00,10.00\n1\n72\n"), std::string::npos);
  const std::vector<std::string> boxes = boxtexts();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "Number of files read is 3.\nTotal number of data points is 72.\nOutput 3D file is " + out() +
                          ".\nThe program will now create the 3D data file.");
  EXPECT_EQ(boxes[1], "The data was saved into the file\n" + out() + ".");
  EXPECT_EQ(mainframe.datafile, out());
  // The last line read is not a prepared data set: it must be read again.
  hl::cleartranscript();
  command(501);
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"You must first read in a data file!"});
}

TEST_F(Collation, LinesAlongYAndBackwardsFollowTheirDirectionAndSense) {
  const auto d = wennerfile(in("w.dat"));
  // On the multiples of 5 m the grid stays uniform; 2 m off them it is not.
  for (float x3 : {100.0f, 102.0f}) {
    SCOPED_TRACE(x3);
    const std::vector<Line> lines = {
        {in("w.dat"), 0, 0, 0, 0}, {in("w.dat"), 0, 5, 0, 0}, {in("w.dat"), x3, 80, 1, 1}};
    run(listtext(lines, out()));
    EXPECT_EQ(slurp(out()), expected(lines, {d, d, d}, 1, x3 == 100.0f)) << hl::transcripttext();
  }
}

TEST_F(Collation, CloseOrSinglePositionsMakeOneGridLine) {
  const auto d = wennerfile(in("w.dat"));
  // 0.04 m is within 0.01 unit spacings (0.05 m) of 0: one y grid line.
  const std::vector<Line> close = {{in("w.dat"), 0, 0, 0, 0}, {in("w.dat"), 0, 0.04f, 0, 0}, {in("w.dat"), 0, 10, 0, 0}};
  run(listtext(close, out()));
  EXPECT_NE(slurp(out()).find("\n14,2\n"), std::string::npos);

  // One y position only: no 3-D data set.
  std::remove(out().c_str());
  const std::vector<Line> flat = {{in("w.dat"), 0, 0, 0, 0}, {in("w.dat"), 0, 0, 0, 0}, {in("w.dat"), 0, 0.01f, 0, 0}};
  run(listtext(flat, out()));
  EXPECT_FALSE(plat::fileexists(out().c_str()));
  ASSERT_FALSE(boxtexts().empty());
  EXPECT_EQ(boxtexts().back(),
            "Number of x-positions is 14.\nNumber of y-positions is 1.\nInsuuficient for a 3D survey data set.");
}

TEST_F(Collation, MixedArrangementsAndPoleDipoleData) {
  const auto w = wennerfile(in("w.dat"));
  const auto g = generalfile(in("g.dat"));
  const auto p = poledipolefile(in("p.dat"));
  const std::vector<Line> mixed = {{in("w.dat"), 0, 0, 0, 0}, {in("g.dat"), 0, 10, 0, 0}, {in("w.dat"), 0, 20, 0, 0}};
  run(listtext(mixed, out()));
  EXPECT_EQ(slurp(out()), expected(mixed, {w, g, w}, 11, true)) << hl::transcripttext();

  const std::vector<Line> wp = {{in("w.dat"), 0, 0, 0, 0}, {in("p.dat"), 0, 10, 0, 0}, {in("w.dat"), 0, 20, 0, 0}};
  run(listtext(wp, out()));
  EXPECT_EQ(slurp(out()), expected(wp, {w, p, w}, 11, true));

  // Pole-dipole alone keeps its code and writes no C2.
  const std::vector<Line> pd = {{in("p.dat"), 0, 0, 0, 0}, {in("p.dat"), 0, 10, 0, 0}, {in("p.dat"), 0, 20, 0, 0}};
  run(listtext(pd, out()));
  EXPECT_EQ(slurp(out()), expected(pd, {p, p, p}, 6, true));
}

TEST_F(Collation, AtMost150FilesAndUnreadableFilesAreLeftOut) {
  const auto d = wennerfile(in("w.dat"));
  std::vector<Line> many;
  for (int i = 0; i < 200; ++i) many.push_back({in("w.dat"), 0, 10.0f * static_cast<float>(i), 0, 0});
  run(listtext(many, out()));
  const std::vector<Line> first(many.begin(), many.begin() + 150);
  EXPECT_EQ(slurp(out()), expected(first, std::vector<std::vector<Datum>>(150, d), 1, true));
  ASSERT_FALSE(boxtexts().empty());
  EXPECT_EQ(boxtexts().front().substr(0, 35), "Number of files read is 150.\nTotal ");

  // A missing file, and one whose name is longer than a list line keeps.
  const std::string longname = in(std::string(140, 'w').c_str());
  spit(longname, slurp(in("w.dat")));
  const std::vector<Line> gaps = {{in("w.dat"), 0, 0, 0, 0},     {in("none.dat"), 0, 5, 0, 0},
                                  {longname, 0, 7, 0, 0},       {in("w.dat"), 0, 10, 0, 0},
                                  {in("w.dat"), 0, 20, 0, 0}};
  run(listtext(gaps, out()));
  const std::vector<Line> kept = {gaps[0], gaps[3], gaps[4]};
  EXPECT_EQ(slurp(out()), expected(kept, {d, d, d}, 1, true));
  const std::vector<std::string> boxes = boxtexts();
  ASSERT_GE(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], "There was an error in reading this file!");
  EXPECT_EQ(boxes[1], "There was an error in reading this file!");
  EXPECT_EQ(boxes[2].substr(0, 28), "Number of files read is 3.\nT");
}

TEST_F(Collation, RunsThatEndWithoutAFile) {
  wennerfile(in("w.dat"));
  const std::vector<Line> two = {{in("w.dat"), 0, 0, 0, 0}, {in("w.dat"), 0, 10, 0, 0}};
  run(listtext(two, out()));
  EXPECT_EQ(boxtexts(), std::vector<std::string>{"Number of 2D data files is 2.\nYou must have at least 3 files to collate."});
  EXPECT_FALSE(plat::fileexists(out().c_str()));

  // Q during the notice stops before any file is read.
  const std::vector<Line> three = {{in("w.dat"), 0, 0, 0, 0}, {in("w.dat"), 0, 10, 0, 0}, {in("w.dat"), 0, 20, 0, 0}};
  hl::setforeground(w);
  plat::postmessage(w, plat::kMsgChar, 'Q', 0);
  run(listtext(three, out()));
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_FALSE(plat::fileexists(out().c_str()));
  EXPECT_EQ(quitflag, 0);
  const std::vector<std::string> lines = hl::texts(plat::EventKind::text);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], "The program will now collate 3 data files.");

  // Past 32 x (maxdatamem + 1) datum points (here 32): the run stops before
  // the second file and writes nothing.
  capacities.maxdatamem = 0;
  run(listtext(three, out()));
  EXPECT_FALSE(plat::fileexists(out().c_str()));
  ASSERT_EQ(boxtexts().size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxtexts()[0], "The data files hold more than 32 datum points,\nthe most that can be collated.\n"
                           "No 3D data file is written.");

  // An output name longer than a list line keeps is not cut into another name.
  capacities = savedcap;
  const std::string longout = in(std::string(140, 'o').c_str());
  run(listtext(three, longout));
  EXPECT_FALSE(plat::fileexists(longout.c_str()));
  ASSERT_FALSE(boxtexts().empty());
  EXPECT_EQ(boxtexts().back().substr(0, 33), "Error!\nUnable to create the file\n");
}

}  // namespace
}  // namespace frametest
