// Data sets whose electrodes cannot be modelled where the file puts them:
// a remote electrode at an electrode of its datum (pole-pole, pole-dipole,
// a general-array pole-dipole line, with the exact and the approximate
// factor), the two remote electrodes of exact factors at one place, two
// electrodes of one reading at one place (general array, also once the
// positions are rounded; a dipole-dipole n so small that P1 falls on C1;
// round a cylinder, after the wrap), remote electrodes that turn a reading
// round (a standard and a general-array line), an equatorial dipole too
// short for its spacing, a cross-borehole datum at no electrode of the
// layout. Each is refused as it is read, on the batch road and from the
// menus, with its datum named; nothing is written
// and no file holds an infinity or a NaN. The legal files at the edge of
// each rule read and invert on both roads: a remote electrode merely close
// to the line or off it, remote positions that the approximate factor
// leaves unused, the smallest n, the shortest equatorial dipole, positions
// far from 0, a tank survey read as written, a surface electrode written
// beside a borehole, a cylinder reading written once round the ring.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "data/textscan.h"
#include "frame/batchfixture.h"
#include "frame/finitefiles.h"
#include "frame/supportfiles.h"
#include "invert/resultsscan.h"
#include "sip/cyltestmesh.h"

namespace frametest {
namespace {

const char* const kSamePlace = "Two electrodes of one measurement cannot be at the same place.";

std::string fmt(const char* f, double a, double b = 0, double c = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

// A remote-electrode block: C2, for pole-pole also P2, and the factor.
std::string remoteblock(const std::string& c2, const std::string& p2, bool exact) {
  std::string t = "Far electrodes specified\nC2 far electrode X and Y location\n" + c2 + "\n";
  if (!p2.empty()) t += "P2 far electrode X and Y location\n" + p2 + "\n";
  return t + (exact ? "Exact" : "Approximate") + " geometric factor used\n";
}

// Data lines and their count, after the header's datum count.
std::string withcount(const std::string& head, const std::vector<std::string>& lines, const std::string& mid) {
  std::string t = head + std::to_string(lines.size()) + "\n" + mid;
  for (const std::string& l : lines) t += l + "\n";
  return t + "0\n0\n0\n0\n0\n";
}

// A pole-pole line on electrodes 0 .. last (1 m apart): spacings 1 and 2
// from every electrode.
std::string polepole(const std::string& title, const std::string& block, int last = 20) {
  std::vector<std::string> lines;
  for (int a = 1; a <= 2; ++a)
    for (int x = 0; x + a <= last; ++x) lines.push_back(fmt("%.1f,%.1f,%.2f", x, a, 100 + 0.5 * x));
  return withcount(title + "\n1.0\n2\n" + block, lines, "0\n0\n");
}

// A pole-dipole line on electrodes 0 .. last: a = 1, n = 1 and 2 (-1 and -2
// for the reverse direction).
std::string poledipole(const std::string& title, const std::string& block, int sign = 1, int last = 20) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 2; ++n)
    for (int x = 0; x + n + 1 <= last; ++x)
      lines.push_back(fmt("%.1f,1.0,%.0f", x, sign * n) + fmt(",%.2f", 100 + 0.5 * x));
  return withcount(title + "\n1.0\n6\n" + block, lines, "0\n0\n");
}

// A dipole-dipole line (a = 1 and 2, n = 1 and 2) whose third datum of
// spacing a3 has the n factor nthird.
std::string dipoledipole(const char* nthird, int a3 = 1) {
  std::vector<std::string> lines;
  for (int a = 1; a <= 2; ++a)
    for (int n = 1; n <= 2; ++n)
      for (int x = 0; x + (n + 2) * a <= 20; ++x) {
        const bool third = a == a3 && n == 1 && x == 2;
        lines.push_back(fmt("%.1f,%.1f,", x, a) + (third ? nthird : std::to_string(n)) + fmt(",%.2f", 100 + 0.5 * x));
      }
  return withcount("Dipole-dipole with a small n\n1.0\n3\n", lines, "0\n0\n");
}

// A general-array line of arrangement code: pole-dipole readings (3
// electrodes, C1 P1 P2) or dipole-dipole ones (4 electrodes, C1 C2 P1 P2),
// with the remote block; datum k (from 1) gets its C1 at the x of its C2.
std::string generalline(const std::string& title, int arrangement, const std::string& block, int k = 0) {
  std::vector<std::string> lines;
  for (int x = 0; x + 3 <= 24; ++x) {
    const double v = 100 + 0.5 * x;
    if (arrangement == 6)
      lines.push_back(fmt("3 %.1f 0 %.1f 0 ", x, x + 1) + fmt("%.1f 0 %.2f", x + 2, v));
    else
      lines.push_back(fmt("4 %.1f 0 %.1f 0 ", lines.size() + 1 == static_cast<size_t>(k) ? x : x + 1, x) +
                      fmt("%.1f 0 %.1f 0 ", x + 2, x + 3) + fmt("%.2f", v));
  }
  return withcount(title + "\n1.0\n11\n" + std::to_string(arrangement) +
                       "\nType of measurement (0=app. resistivity,1=resistance)\n0\n" + block,
                   lines, "1\n0\n");
}

// A core of 4 declared electrodes with dipole-dipole resistances from 21
// positions round it: its n = 1 readings take all four electrodes wherever
// they start, the first n = 2 reading (datum 19) puts P2 on C2.
std::string cylinder() {
  std::vector<std::string> lines;
  for (int n = 1; n <= 2; ++n)
    for (int x = 0; x + n + 2 <= 20; ++x) lines.push_back(fmt("%.1f,1.0,%.0f", x, n) + ",0.5");
  return withcount("Core of four electrodes\n1.0\n3\n", lines,
                   "0\n0\nCylinder\n0.05\nNumber of electrodes\n4\nType\n1\n");
}

// An equatorial dipole-dipole line of the dipole length: a = 1 and 2 on
// electrodes 0 .. 15.
std::string equatorial(const char* length) {
  std::vector<std::string> lines;
  for (int a = 1; a <= 2; ++a)
    for (int x = 0; x + a <= 15; ++x) lines.push_back(fmt("%.1f,%.1f,", x, a) + fmt("%.3f", 100 + 0.5 * x + a));
  return withcount(std::string("Equatorial dipole-dipole\n1.0\n8\n") + length + "\n", lines, "0\n0\n");
}

// A general-array Wenner line (a = 1 and 2 steps) on 16 electrodes step
// apart from x0, at elevation z0.
std::string generalwenner(const std::string& title, double x0, double step, double z0) {
  std::vector<std::string> lines;
  for (int a = 1; a <= 2; ++a)
    for (int k = 0; k + 3 * a < 16; ++k) {
      auto at = [&](int e) { return fmt("%.2f %.2f ", x0 + step * e, z0); };
      lines.push_back("4 " + at(k) + at(k + 3 * a) + at(k + a) + at(k + 2 * a) + fmt("%.2f", 50 + k + 5.0 * a));
    }
  return withcount(
      title + "\n" + fmt("%.2f", step) + "\n11\n1\nType of measurement (0=app. resistivity,1=resistance)\n0\n", lines,
      "1\n0\n");
}

// A core of 8 electrodes and 100 ohm.m: dipole-dipole readings (a = 1, n =
// 1 to 3) from every electrode, their resistances from the disk series; the
// reading from electrode 1 written at position first (0, or 8: once round
// the ring).
std::string core(int first) {
  constexpr int ring = 8;
  auto wrap = [](int e) { return (e - 1) % ring + 1; };
  std::vector<std::array<int, 4>> readings;
  for (int n = 1; n <= 3; ++n)
    for (int x = 1; x <= ring; ++x) readings.push_back({wrap(x + 1), x, wrap(x + n + 1), wrap(x + n + 2)});
  const std::vector<double> ohm = cyltest::diskresistances(ring, readings, 100, 0.05);
  std::vector<std::string> lines;
  for (size_t i = 0; i < readings.size(); ++i) {
    const int x = readings[i][1] - 1, n = static_cast<int>(i) / ring + 1;
    lines.push_back(fmt("%.0f,1,%.0f,", i == 0 ? first : x, n) + fmt("%.9f", ohm[i]));
  }
  return withcount("Core of eight electrodes\n1.0\n3\n", lines,
                   "0\n0\nCylinder\n0.05\nNumber of electrodes\n8\nType\n1\n");
}

// The two-borehole survey of the fixtures (boreholes at x 2 and 8) with
// its surface electrode at x 2 written at surface, and two readings more
// that name it there.
std::string besideborehole(const std::string& title, const std::string& surface) {
  std::string t = slurp(std::string(KAL_FIXTURES_DIR) + "/borehole_two.dat");
  const std::string more =
      "4 " + surface + " 0.0 8.0 1.0 4.0 0.0 8.0 3.0 70.000\n4 5.0 0.0 8.0 2.0 " + surface + " 0.0 8.0 4.0 71.000\n";
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"Cross-borehole survey\n", title + "\n"},
                                 {"\n12\n24\n", "\n12\n26\n"},
                                 {"\n2.00  0.00\n", "\n" + surface + "  0.00\n"},
                                 {"0,0,0,0,0", more + "0,0,0,0,0"}}) {
    const size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) t.replace(at, from.size(), to);
  }
  return t;
}

// The two-borehole survey of the fixtures with C1 of datum 4 half a metre
// beside its borehole.
std::string misplacedborehole() {
  std::string t = slurp(std::string(KAL_FIXTURES_DIR) + "/borehole_two.dat");
  const std::string line = "4 2.0 1.0 8.0 4.0 2.0 2.0 8.0 6.0 63.000";
  const size_t at = t.find(line);
  EXPECT_NE(at, std::string::npos);
  t.replace(at, line.size(), "4 2.5 1.0 8.0 4.0 2.0 2.0 8.0 6.0 63.000");
  return t;
}

struct Refusal {
  const char* name;
  std::string text;
  std::string first;  // the first line of the message in a batch job
  std::string box;    // the box of the read from the menus
  const char* last = kSamePlace;
};

std::vector<Refusal> refusals() {
  return {
      {"pole-pole remote electrodes at one place",
       polepole("Pole-pole, remote electrodes at one place", remoteblock("50,0,0", "50,0,0", true)),
       "Error in datum point 1! The remote C2 and remote P2 electrodes are both located at 50.00,0.00.",
       "Error in datum point 1!\nThe remote C2 and remote P2 electrodes are both\nlocated at 50.00,0.00.\nTwo "
       "electrodes of one measurement\ncannot be at the same place."},
      {"pole-pole remote on the line",
       polepole("Pole-pole, remote C2 on the line", remoteblock("5,0,0", "300,0,0", true)),
       "Error in datum point 5! The P1 and remote C2 electrodes are both located at 5.00,0.00.",
       "Error in datum point 5!\nThe P1 and remote C2 electrodes are both\nlocated at 5.00,0.00.\nTwo electrodes of "
       "one measurement\ncannot be at the same place."},
      {"pole-dipole remote on the line, approximate factor",
       poledipole("Pole-dipole, remote C2 on the line", remoteblock("6,0,0", "", false)),
       "Error in datum point 5! The P2 and remote C2 electrodes are both located at 6.00,0.00.",
       "Error in datum point 5!\nThe P2 and remote C2 electrodes are both\nlocated at 6.00,0.00.\nTwo electrodes of "
       "one measurement\ncannot be at the same place."},
      {"general-array pole-dipole remote on the line",
       generalline("General pole-dipole, remote C2 on the line", 6, remoteblock("6,0,0", "", true)),
       "Error in data point 5! The P2 and remote C2 electrodes are both located at 6.00,0.00,0.00.",
       "Error in data point 5!\nThe P2 and remote C2 electrodes are both\nlocated at 6.00,0.00,0.00.\nTwo electrodes "
       "of one measurement\ncannot be at the same place."},
      {"pole-dipole remote C2 that turns readings round",
       poledipole("Pole-dipole, remote C2 between P1 and P2", remoteblock("6.5,0,0", "", false)),
       "Error in datum point 7! With the remote electrodes where the file puts them, its geometric factor is -7.54.",
       "Error in datum point 7!\nWith the remote electrodes where the file\nputs them, its geometric factor is "
       "-7.54.\nIts reading changes sign there, and the\ninversion models positive apparent\nresistivities only.",
       "Its reading changes sign there, and the inversion models positive apparent resistivities only."},
      // The same remote C2 for a general-array pole-dipole line: data point
      // 7 (C1 6, P1 7, P2 8) has 2 pi / (1 - 1/2 - 1/0.5 + 1/1.5) = -7.54;
      // its neighbours keep positive factors.
      {"general-array remote C2 that turns a reading round",
       generalline("General pole-dipole, remote C2 between C1 and P1", 6, remoteblock("6.5,0,0", "", false)),
       "Error in data point 7! With the remote electrodes where the file puts them, its geometric factor is -7.54.",
       "Error in data point 7!\nWith the remote electrodes where the file\nputs them, its geometric factor is "
       "-7.54.\nIts reading changes sign there, and the\ninversion models positive apparent\nresistivities only.",
       "Its reading changes sign there, and the inversion models positive apparent resistivities only."},
      {"general-array current electrodes at one place", generalline("General dipole-dipole, C1 on C2", 3, "", 3),
       "Error in data point 3! The C1 and C2 electrodes are both located at x = 2.00.",
       "Error in data point 3!\nThe C1 and C2 electrodes are both\nlocated at x = 2.00.\nTwo electrodes of one "
       "measurement\ncannot be at the same place."},
      {"dipole-dipole n that puts P1 on C1", dipoledipole("0.0005"),
       "Error in datum point 3! The C1 and P1 electrodes are both located at x = 3.00.",
       "Error in datum point 3!\nThe C1 and P1 electrodes are both\nlocated at x = 3.00.\nTwo electrodes of one "
       "measurement\ncannot be at the same place."},
      {"cylinder data whose electrodes meet", cylinder(),
       "Error in datum point 19! The C2 and P2 electrodes are both at electrode 1 of the cylinder.",
       "Error in datum point 19!\nThe C2 and P2 electrodes are both\nat electrode 1 of the cylinder.\nTwo electrodes "
       "of one measurement\ncannot be at the same place."},
      {"equatorial dipole too short for its spacing", equatorial("0.0019"),
       "Error in datum point 16! Its spacing is 2.00 and the dipole length 0.0019.",
       "Error in datum point 16!\nIts spacing is 2.00 and the dipole length 0.0019.\nAn equatorial dipole-dipole "
       "reading\nneeds a dipole length of at least 0.002,\n0.001 times its spacing, to be modelled.",
       "An equatorial dipole-dipole reading needs a dipole length of at least 0.002, 0.001 times its spacing, to be "
       "modelled."},
      {"tank electrodes rounded to one place", generalwenner("Tank", 0, 0.05, 0),
       "Error in data point 1! The P1 and P2 electrodes, written at x = 0.05 and x = 0.10, are both located at x = "
       "0.10 once the positions are rounded.",
       "Error in data point 1!\nThe P1 and P2 electrodes, written at x = 0.05\nand x = 0.10, are both located at x = "
       "0.10\nonce the positions are rounded. Choose\n\"Do not shift electrodes\" under File, \"Round up\nposition "
       "of electrodes\" to keep the positions\nas the file writes them.",
       "Choose \"Do not shift electrodes\" under File, \"Round up position of electrodes\" to keep the positions as "
       "the file writes them."},
      {"borehole datum at no electrode", misplacedborehole(),
       "Error in location of the C1 electrode for datum point 4.",
       "Error in location of the C1 electrode for datum point 4.\nX-loc. is 2.50. Z-loc. is 1.00.\nThere is no surface "
       "or borehole\nelectrode at this location.",
       "There is no surface or borehole electrode at X-loc. 2.50, Z-loc. 1.00."},
  };
}

class ElectrodePlaces : public BatchFixture {
 protected:
  // The pole-pole and dipole-dipole layers too (a pole-pole arrangement of
  // the general array takes them), written once beside the other support
  // files.
  static void SetUpTestSuite() {
    BatchFixture::SetUpTestSuite();
    addsupportfiles({"gradtwo.10", "graddip.10"});
  }
  void SetUp() override {
    BatchFixture::SetUp();
    copysupportfiles({"gradtwo.10", "graddip.10"});
  }
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = home.file(name);
    spit(path, text);
    return path;
  }
};

TEST_F(ElectrodePlaces, EachIsRefusedAsItIsReadInABatchJob) {
  const std::vector<Refusal> cases = refusals();
  std::string text = std::to_string(cases.size()) + "\n";
  for (size_t k = 0; k < cases.size(); ++k) {
    const std::string n = std::to_string(k + 1);
    text += job(cases[k].name, write("set" + n + ".dat", cases[k].text), home.file("set" + n + ".inv"), "No", "", 1);
  }
  EXPECT_EQ(commandline(text), 1);
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    EXPECT_TRUE(drew(cases[k].first)) << hl::transcripttext();
    if (*cases[k].last) {
      EXPECT_TRUE(drew(cases[k].last));
    }
    EXPECT_TRUE(drew("Batch file job " + std::to_string(k + 1) + " ended by an error."));
    EXPECT_FALSE(std::filesystem::exists(home.file("set" + std::to_string(k + 1) + ".inv")));
  }
  EXPECT_GE(expectfinitefiles(home.path()), static_cast<int>(cases.size()) + 1);
}

TEST_F(ElectrodePlaces, EachIsRefusedAsItIsReadFromTheMenus) {
  for (const Refusal& c : refusals()) {
    SCOPED_TRACE(c.name);
    hl::cleartranscript();
    hl::answerfiledialog(write("set.dat", c.text));
    command(201);
    EXPECT_EQ(mainframe.dataok, 0);
    std::vector<std::string> boxes = boxtexts();
    ASSERT_GE(boxes.size(), 2u) << hl::transcripttext();
    EXPECT_EQ(boxes[boxes.size() - 2], c.box);
    EXPECT_EQ(boxes.back(), "There was an error in reading this file!");
    command(501);
    EXPECT_EQ(boxtexts().back(), "You must first read in a data file!");
    EXPECT_EQ(hl::pendinganswers(), 0);
  }
  EXPECT_GE(expectfinitefiles(home.path()), 1);
}

// Legal files at the edge of each rule, each beside the refused file of
// the same rule above; cylinders are inverted from the menus only. A
// surface electrode written 0.02 unit spacings beside a borehole inverts as
// the same set written at the borehole does, and a cylinder reading written
// once round the ring (8 on 8 electrodes) to the RMS of the same set
// written from electrode 1.
enum Roads { kMenus = 1, kBatch = 2, kBoth = 3 };
struct Legal {
  const char* name;
  std::string text;
  int roads = kBoth;
  int twin = -1;  // the row whose inversion this one's must equal
};

std::vector<Legal> legalfiles() {
  return {
      {"remote C2 just beyond one place", poledipole("Pole-dipole, remote C2 0.0015 beyond the last electrode",
                                                     remoteblock("12.0015,0,0", "", true), 1, 12)},
      {"reverse pole-dipole, remote C2 off the line",
       poledipole("Reverse pole-dipole, remote C2 off the line", remoteblock("6,40,0", "", true), -1, 12)},
      {"pole-pole, remote electrodes off the line",
       polepole("Pole-pole, remote electrodes off the line", remoteblock("3,30,0", "9,30,0", true), 11)},
      {"dipole-dipole n just large enough", dipoledipole("0.5", 2)},
      {"equatorial dipole at its shortest", equatorial("0.002")},
      {"general line far from 0", generalwenner("General line at 512000 m, 1500 m high", 512000, 1, 1500)},
      {"tank read as written", generalwenner("Tank", 0, 0.05, 0)},
      {"surface electrode at the borehole", besideborehole("Surface electrode", "2.00"), kBatch},
      {"surface electrode beside the borehole", besideborehole("Surface electrode", "2.02"), kBoth, 7},
      {"core from electrode 1", core(0), kMenus},
      {"core once round", core(8), kMenus, 9},
  };
}

// The text of a results file from its first iteration to the table of
// iterations (the title and the times left out).
std::string iterations(const std::string& path) {
  const std::string t = slurp(path);
  const size_t from = t.find("ITERATION 1"), to = t.find("Iteration  Time for this iteration");
  return from == std::string::npos || to == std::string::npos || to < from ? "" : t.substr(from, to - from);
}

// Each legal file reads from the menus and inverts one iteration: its
// results written (finite, as every file left).
TEST_F(ElectrodePlaces, LegalFilesAtTheEdgeInvertFromTheMenus) {
  const std::vector<Legal> legal = legalfiles();
  // The tank's electrodes are 0.05 m apart: read as the file writes them.
  invset.roundpos = 0;
  invset.nodesper = 2;
  auto results = [&](size_t k) { return home.file(strf("menu%zu.inv", k + 1)); };
  for (size_t k = 0; k < legal.size(); ++k) {
    if (!(legal[k].roads & kMenus)) continue;
    SCOPED_TRACE(legal[k].name);
    hl::cleartranscript();
    // A cylinder's read asks for six iterations at least: one is set after it.
    readandset(write(strf("menu%zu.dat", k + 1), legal[k].text), 1);
    invertfrommenus(results(k));
    EXPECT_FALSE(iterations(results(k)).empty()) << hl::transcripttext();
    const int t = legal[k].twin;
    if (t < 0 || !(legal[static_cast<size_t>(t)].roads & kMenus)) continue;
    // Round a cylinder the level sort puts the reading written at 8 last:
    // the same readings in another order.
    const resultsscan::Scan scan = resultsscan::scanfile(results(k));
    const resultsscan::Scan twin = resultsscan::scanfile(results(static_cast<size_t>(t)));
    ASSERT_TRUE(scan.ok && twin.ok) << scan.error << twin.error;
    ASSERT_FALSE(scan.iterations.empty() || twin.iterations.empty());
    const float rms = scan.iterations.back().misfit[0], same = twin.iterations.back().misfit[0];
    EXPECT_TRUE(std::isfinite(rms) && rms > 0) << rms;
    EXPECT_NEAR(rms, same, 1e-3f * same);
  }
  EXPECT_GE(expectfinitefiles(home.path()), 2 * static_cast<int>(legal.size()) - 2);
}

// Each legal file of the batch road inverts one iteration in one batch run
// from the command line, which ends with status 0.
TEST_F(ElectrodePlaces, LegalFilesAtTheEdgeInvertInABatchJob) {
  const std::vector<Legal> legal = legalfiles();
  invset.roundpos = 0;
  auto results = [&](size_t k) { return home.file(strf("job%zu.inv", k + 1)); };
  std::vector<size_t> jobs;
  std::string text;
  for (size_t k = 0; k < legal.size(); ++k) {
    if (!(legal[k].roads & kBatch)) continue;
    jobs.push_back(k);
    // One iteration with two nodes between electrodes: a small mesh.
    std::string one = job(legal[k].name, write(strf("job%zu.dat", k + 1), legal[k].text), results(k), "No", "", 1);
    one.replace(one.find("\n10\n4\n"), 6, "\n10\n2\n");
    text += one;
  }
  EXPECT_EQ(commandline(std::to_string(jobs.size()) + "\n" + text), 0) << hl::transcripttext();
  for (size_t j = 0; j < jobs.size(); ++j) {
    const size_t k = jobs[j];
    SCOPED_TRACE(legal[k].name);
    EXPECT_TRUE(drew(strf("Batch file job %zu completed.", j + 1))) << hl::transcripttext();
    const std::string inverted = iterations(results(k));
    EXPECT_FALSE(inverted.empty());
    const int t = legal[k].twin;
    if (t >= 0 && (legal[static_cast<size_t>(t)].roads & kBatch)) {
      EXPECT_EQ(inverted, iterations(results(static_cast<size_t>(t))));
    }
  }
  EXPECT_GE(expectfinitefiles(home.path()), 2 * static_cast<int>(jobs.size()));
}

// A remote electrode 2 m beyond the first electrode (closer than 2.4 times
// the spacing of one reading, so warned about), and remote positions that
// the readings leave unused: the placeholders of an approximate pole-pole
// factor, both far off at one place; the P2 of a pole-dipole block, which
// stands at the first electrode; the placeholders of a general-array
// pole-pole arrangement, at the first electrode, whose readings all have
// four electrodes. Each job reads and inverts.
TEST_F(ElectrodePlaces, CloseAndUnusedRemoteElectrodesInvert) {
  const std::string sets[] = {
      poledipole("Pole-dipole, remote C2 close", remoteblock("-2,0,0", "", true)),
      polepole("Pole-pole, placeholders", remoteblock("-999999,0,0", "-999999,0,0", false)),
      poledipole("Pole-dipole, remote C2 far", remoteblock("-100,0,0", "", true)),
      generalline("General pole-pole, four electrodes", 2, remoteblock("0,0,0", "0,0,0", false)),
  };
  std::string text = std::to_string(std::size(sets)) + "\n";
  for (size_t k = 0; k < std::size(sets); ++k) {
    const std::string n = std::to_string(k + 1);
    text += job("Job " + n, write("set" + n + ".dat", sets[k]), home.file("set" + n + ".inv"), "No", "", 1);
  }
  EXPECT_EQ(commandline(text), 0) << hl::transcripttext();
  EXPECT_TRUE(drew("There are 1 data points where at least one")) << hl::transcripttext();
  for (size_t k = 0; k < std::size(sets); ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_TRUE(drew("Batch file job " + std::to_string(k + 1) + " completed.")) << hl::transcripttext();
    const resultsscan::Scan scan = resultsscan::scanfile(home.file("set" + std::to_string(k + 1) + ".inv"));
    ASSERT_TRUE(scan.ok) << scan.error;
    EXPECT_FALSE(scan.iterations.empty());
  }
  EXPECT_GE(expectfinitefiles(home.path()), 9);
}

// The close remote electrode from the menus: the warning box, the sorted
// copy saved, the inversion to its end.
TEST_F(ElectrodePlaces, ACloseRemoteElectrodeReadsAndInvertsFromTheMenus) {
  const std::string data =
      write("close.dat", poledipole("Pole-dipole, remote C2 close", remoteblock("-2,0,0", "", true)));
  const std::string sorted = home.file("close sorted.dat");
  hl::answerfiledialog(data);
  hl::answerfiledialog(sorted);
  hl::answermessagebox(plat::kIdOk);
  hl::answermessagebox(plat::kIdYes);
  command(201);
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  const std::vector<std::string> boxes = boxtexts();
  ASSERT_GE(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "There are 1 data points where at least\none of the far electrodes is less than 2.5 times\nthe "
                      "spacing between the C1 and P1 electrodes.\nThis could cause problems in the inversion!");
  ASSERT_TRUE(std::filesystem::exists(sorted)) << hl::transcripttext();
  invset.niter = 1;
  const resultsscan::Scan scan = invertfrommenus(home.file("close.inv"));
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
  EXPECT_FALSE(scan.iterations.empty());
  EXPECT_GE(expectfinitefiles(home.path()), 3);
}

}  // namespace
}  // namespace frametest
