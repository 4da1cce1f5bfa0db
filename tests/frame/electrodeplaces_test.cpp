// Data sets whose electrodes cannot be modelled where the file puts them:
// a remote electrode at an electrode of its datum (pole-pole, pole-dipole,
// a general-array pole-dipole line, with the exact and the approximate
// factor), the two remote electrodes of exact factors at one place, two
// electrodes of one reading at one place (general array, a dipole-dipole n
// so small that P1 falls on C1), a cylinder whose data go beyond the
// electrodes it declares, a cross-borehole datum at no electrode of the
// layout. Each is refused as it is read, on the batch road and from the
// menus, with its datum named; nothing is written and no file holds an
// infinity or a NaN. A remote electrode merely close to the line, and
// remote positions that the approximate factor leaves unused, read and
// invert as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "frame/batchfixture.h"
#include "frame/finitefiles.h"
#include "frame/supportfiles.h"
#include "invert/resultsscan.h"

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

// A pole-pole line on electrodes 0 .. 20 (1 m apart): spacings 1 and 2 from
// every electrode.
std::string polepole(const std::string& title, const std::string& block) {
  std::vector<std::string> lines;
  for (int a = 1; a <= 2; ++a)
    for (int x = 0; x + a <= 20; ++x) lines.push_back(fmt("%.1f,%.1f,%.2f", x, a, 100 + 0.5 * x));
  return withcount(title + "\n1.0\n2\n" + block, lines, "0\n0\n");
}

// A pole-dipole line on electrodes 0 .. 20: a = 1, n = 1 and 2.
std::string poledipole(const std::string& title, const std::string& block) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 2; ++n)
    for (int x = 0; x + n + 1 <= 20; ++x) lines.push_back(fmt("%.1f,1.0,%.0f", x, n) + fmt(",%.2f", 100 + 0.5 * x));
  return withcount(title + "\n1.0\n6\n" + block, lines, "0\n0\n");
}

// A dipole-dipole line (a = 1, n = 1 and 2) whose third datum has the n factor nthird.
std::string dipoledipole(const char* nthird) {
  std::vector<std::string> lines;
  for (int n = 1; n <= 2; ++n)
    for (int x = 0; x + n + 2 <= 20; ++x)
      lines.push_back(fmt("%.1f,1.0,", x) + (lines.size() == 2 ? nthird : std::to_string(n)) +
                      fmt(",%.2f", 100 + 0.5 * x));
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
// positions round it.
std::string cylinder() {
  std::vector<std::string> lines;
  for (int n = 1; n <= 2; ++n)
    for (int x = 0; x + n + 2 <= 20; ++x) lines.push_back(fmt("%.1f,1.0,%.0f", x, n) + ",0.5");
  return withcount("Core of four electrodes\n1.0\n3\n", lines,
                   "0\n0\nCylinder\n0.05\nNumber of electrodes\n4\nType\n1\n");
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
      {"general-array current electrodes at one place",
       generalline("General dipole-dipole, C1 on C2", 3, "", 3),
       "Error in data point 3! The C1 and C2 electrodes are both located at x = 2.00.",
       "Error in data point 3!\nThe C1 and C2 electrodes are both\nlocated at x = 2.00.\nTwo electrodes of one "
       "measurement\ncannot be at the same place."},
      {"dipole-dipole n that puts P1 on C1", dipoledipole("0.0005"),
       "Error in datum point 3! The C1 and P1 electrodes are both located at x = 3.00.",
       "Error in datum point 3!\nThe C1 and P1 electrodes are both\nlocated at x = 3.00.\nTwo electrodes of one "
       "measurement\ncannot be at the same place."},
      {"cylinder data beyond its electrodes", cylinder(),
       "Error in datum point 5! Its first electrode is electrode 5, but the cylinder has only 4 electrodes.",
       "Error in datum point 5!\nIts first electrode is electrode 5, but\nthe cylinder has only 4 electrodes.", ""},
      {"borehole datum at no electrode", misplacedborehole(),
       "Error in location of the C1 electrode for datum point 4.",
       "Error in location of the C1 electrode for datum point 4.\nX-loc. is 2.50. Z-loc. is 1.00.\nThere is no surface "
       "or borehole\nelectrode at this location.",
       "There is no surface or borehole electrode at X-loc. 2.50, Z-loc. 1.00."},
  };
}

class ElectrodePlaces : public BatchFixture {
 protected:
  // The pole-pole layers too (a pole-pole arrangement of the general array
  // takes them), written once beside the other support files.
  static void SetUpTestSuite() {
    BatchFixture::SetUpTestSuite();
    const pdref::GaussTables tables;
    for (const PdgenFileSpec& spec : pdgenfiles)
      if (std::string(spec.name) == "gradtwo.10") {
        EXPECT_EQ(pdgenonefile(spec, support()->path(), 40, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);
      }
  }
  void SetUp() override {
    BatchFixture::SetUp();
    std::filesystem::copy_file(joinpath(support()->path(), "gradtwo.10"), home.file("gradtwo.10"));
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
