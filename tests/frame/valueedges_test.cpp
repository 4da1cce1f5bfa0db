// The values a survey data set may carry, from both sides of each rule, on
// the batch road and the menu road. Read and inverted (results written, no
// infinity or NaN in any file): a time-lapse set with IP values whose first
// series misses a reading (the missing reading's IP value takes no part in
// the IP stage, whatever it is), a one-series set with IP
// values whose reading of 0 is measured again, a general-array time-lapse
// set whose repeat has a later reading missing, a spectral-IP reading just
// above 0 (from the menus read, as the spectral-IP driver's stages take
// long), and readings at the edges of the range a set fitted as logarithms
// takes (all alike, in a later series with IP values, as resistances), with
// no run ended by the inversion's check of its calculated values; a set
// fitted directly (it has a reading of 0) keeps readings far beyond that
// range but not beyond its own edges; a cross-borehole layout with its
// neighbouring electrodes as far apart as the modelling takes, and
// cross-borehole readings at the edges of their range (from the menus read).
// Refused at the read with the datum named (exit 1, nothing written):
// repeats whose readings average to 0 beside an IP value, a 0 beside an IP
// value that is not measured again in a set with other repeats (before the
// menus ask about them), a negative spectral-IP reading, readings beyond
// what the modelling takes or just outside the range of a set fitted as
// logarithms or directly, cross-borehole readings just outside theirs, and
// cross-borehole electrodes just farther from their neighbours than the
// modelling takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "data/reader.h"
#include "data/textscan.h"
#include "frame/batchfixture.h"
#include "frame/finitefiles.h"
#include "invert/resultsscan.h"

namespace frametest {
namespace {

// The reader's smallest file: the texts below are padded with blanks to it.
std::string padded(std::string t) {
  if (t.size() < static_cast<size_t>(kMinDataFileSize)) t.append(kMinDataFileSize - t.size(), ' ');
  return t;
}

const char* const kDry = "0\n0\n0\n0\n0\n";

// A Wenner line of count data on 16 electrodes (13 of a = 1, then a = 2;
// from the 23rd on, the lines of extra) after the IP block ip and, with two
// series, the series block; datum i (from 0) carries values(i).
std::string wennerline(const std::string& title, const std::string& ip, int series,
                       const std::function<std::string(int)>& values, const std::vector<std::string>& extra = {}) {
  std::string t = title + "\n1.0\n1\n" + std::to_string(22 + extra.size()) + "\n0\n" + ip;
  if (series > 1) t += "Time sequence data\nNumber of time sections\n2\nTime unit\nDays\nInterval\n1.0\n";
  for (int i = 0; i < 22; ++i) t += strf("%d.0,%d.0,", i < 13 ? i : i - 13, i < 13 ? 1 : 2) + values(i) + "\n";
  for (const std::string& l : extra) t += l + "\n";
  return padded(t + kDry);
}

// A two-series Wenner line with IP values of the form block (ip, the IP
// values of both series) whose datum 6 misses its first-series reading and
// has the IP value missingip beside it.
std::string missingfirst(const std::string& block, const std::string& ip, const std::string& missingip) {
  return wennerline("Missing first reading", block, 2, [&](int i) {
    return i == 5 ? "0,115," + missingip + "," + ip.substr(ip.find(',') + 1)
                  : strf("%d,%d,", 100 + i, 110 + i) + ip;
  });
}

// A general-array line of 23 Wenner readings in two series on 16 electrodes;
// the reading of x = 4 is repeated at the end with its second series missing.
std::string generalrepeat() {
  std::string t = "General repeat\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n24\n1\n0\n"
                  "Time sequence data\nNumber of time sections\n2\nTime unit\nDays\nInterval\n1.0\n";
  auto line = [](int x, int a, const char* values) {
    return strf("4 %d 0 %d 0 %d 0 %d 0 %s\n", x, x + 3 * a, x + a, x + 2 * a, values);
  };
  int i = 0;
  for (int a = 1; a <= 2; ++a)
    for (int x = 0; x + 3 * a <= 15; ++x, ++i)
      t += line(x, a, x == 4 && a == 1 ? "101.5,103.99" : strf("%d,%d", 40 + 3 * i, 44 + 3 * i).c_str());
  return padded(t + line(4, 1, "102.5,0") + kDry);
}

// A general-array Wenner line of 23 readings on 16 electrodes given as
// resistances whose apparent resistivities (resistance x 2 pi a) are all
// apparent.
std::string generalresistances(const std::string& title, double apparent) {
  std::string t = title + "\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n1\n23\n1\n0\n";
  for (int a = 1; a <= 2; ++a)
    for (int x = 0; x + 3 * a <= 15; ++x)
      t += strf("4 %d 0 %d 0 %d 0 %d 0 %.9g\n", x, x + 3 * a, x + a, x + 2 * a, apparent / (6.28318531 * a));
  return padded(t + kDry);
}

// A cross-borehole layout: surface electrodes at x 0 to 9 and one more at
// lastsurface, boreholes at x 2 and 8 with electrodes at depths 1 to 5 and
// one more in borehole 2 at lastdepth; 24 readings of value (ohm.m)
// between the boreholes name neither extra electrode.
std::string crossborehole(double lastsurface, double lastdepth, const char* value = "50") {
  std::string t = "Cross-borehole gaps\n1.0\n12\n24\n2\n0\nSurface Electrodes\n11\n";
  for (int j = 0; j < 10; ++j) t += strf("%d 0\n", j);
  t += strf("%.9g 0\nBorehole 1 electrodes\n6\n", lastsurface);
  for (int k = 1; k <= 6; ++k) t += strf("2 %d\n", k);
  t += "Borehole 2 electrodes\n6\n";
  for (int k = 1; k <= 5; ++k) t += strf("8 %d\n", k);
  t += strf("8 %.9g\nMeasured Data\n", lastdepth);
  for (int i = 0; i < 24; ++i) t += strf("2 2 %d 8 %d %s\n", 1 + i % 6, 1 + i / 6 % 5, value);
  return t + "0,0,0,0,0\n";
}

// The spectral-IP fixture with datum 3 written as given.
std::string spectral(const std::string& datum3) {
  std::string t = slurp(std::string(KAL_FIXTURES_DIR) + "/sip_ascending.dat");
  const std::string line = "2.0,1.0,102.000,99.0000,-0.5000,98.0000,-1.0000,97.0000,-1.5000,96.0000,-2.0000";
  const size_t at = t.find(line);
  EXPECT_NE(at, std::string::npos);
  return t.replace(at, line.size(), datum3);
}

const char* const kCharge = "1\nChargeability\nmV/V\n0,1\n";

struct Legal {
  const char* name;
  std::string text;
  bool repeats = false;   // the read from the menus asks about repeated points
  bool inverted = true;   // inverted from the menus too (the spectral-IP driver's stages are read only)
  bool borehole = false;  // its results are those of the cross-borehole driver
};

std::vector<Legal> legal() {
  auto value = [](int i) { return std::to_string(100 + i); };
  return {
      // Every IP form reads such a set (the reader's and the writers' tests);
      // the IP stage works on chargeabilities whatever the form.
      {"missingcharge", missingfirst(kCharge, "20,25", "20")},
      {"remeasured",
       wennerline("Measured again", kCharge, 1, [&](int i) { return i == 5 ? std::string("0,0") : value(i) + ",20"; },
                  {"5.0,1.0,105,21"}),
       true},
      {"generalrepeat", generalrepeat(), true},
      // The edges of the range of a set fitted as logarithms.
      {"fittedlargest", wennerline("Largest fitted readings", "0\n", 1, [](int) { return std::string("5e7"); })},
      {"fittedsmallest", wennerline("Smallest fitted readings", "0\n", 1, [](int) { return std::string("2e-6"); })},
      {"fittedlater",
       wennerline("Later series at the edge", kCharge, 2,
                  [&](int i) { return i == 5 ? std::string("105,5e7,20,25") : strf("%d,%d,20,25", 100 + i, 110 + i); })},
      {"fittedresistances", generalresistances("Resistances at the edge", 5e7)},
      // A reading of 0 makes the inversion fit the values directly.
      {"directlarge",
       wennerline("Fitted directly", "0\n", 1, [&](int i) { return i == 3 ? "0" : i == 7 ? "1e9" : value(i); })},
      // The edges of the range of a set fitted directly, every reading there.
      {"directlargest", wennerline("Largest direct readings", "0\n", 1, [](int i) { return i == 3 ? "0" : "1e18"; })},
      {"directsmallest",
       wennerline("Smallest direct readings", "0\n", 1, [](int i) { return i == 3 ? "0" : "1e-30"; })},
      {"spectralsmall",
       spectral("2.0,1.0,0.001,0.00099,-0.000005,0.00098,-0.00001,0.00097,-0.000015,0.00096,-0.00002"), false,
       false},
      // Neighbours 1e12 unit spacings apart on the surface, 1e5 down a
      // borehole (the single-precision modelling failed from 3500 there).
      {"widestgaps", crossborehole(9 + 1e12, 5 + 1e5), false, false, true},
      // The edges of the readings of a cross-borehole set.
      {"boreholelargest", crossborehole(10, 6, "1e9"), false, false, true},
      {"boreholesmallest", crossborehole(10, 6, "1e-20"), false, false, true},
  };
}

struct Refusal {
  const char* name;
  std::string text;
  std::vector<std::string> lines;  // the batch job's red lines (none: the box is shown on both roads)
  std::string box;                 // the menus' box
  bool repeats = false;            // the read from the menus asks about repeated points
};

std::vector<Refusal> refusals() {
  auto value = [](int i) { return std::to_string(100 + i); };
  return {
      {"cancelling",
       wennerline("Repeats that cancel", kCharge, 1,
                  [&](int i) { return i == 5 ? std::string("5,20") : value(i) + ",20"; }, {"5.0,1.0,-5,20"}),
       {"Datum point 6 has an IP value with an apparent resistivity value of 0!",
        "Its repeated readings average to 0."},
       "Datum point 6 has an IP value with an\napparent resistivity value of 0!\nIts repeated readings average to 0.\n"
       "An IP value needs a non-zero\napparent resistivity.",
       true},
      {"spectralnegative", spectral("2.0,1.0,-5,99.0,-0.5,98.0,-1.0,97.0,-1.5,96.0,-2.0"),
       {"Datum point 3 has a negative apparent resistivity value of -5.00! No IP value can be formed from a negative "
        "reading."},
       "Datum point 3 has a negative apparent\nresistivity value of -5.00!\nNo IP value can be formed from a\nnegative "
       "reading."},
      {"beyondlargest", wennerline("Values beyond the modelling", "0\n", 1, [](int) { return std::string("3.3e38"); }),
       {"Datum point 1 has an apparent resistivity value of 3.3e+38! The modelling can take values of either sign "
        "from 1e-30 to 1e+18, and 0."},
       "Datum point 1 has an apparent resistivity\nvalue of 3.3e+38! The modelling can take\nvalues of either "
       "sign\nfrom 1e-30 to 1e+18, and 0."},
      // Just beyond the range of a set fitted directly.
      {"beyonddirect",
       wennerline("Beyond the direct range", "0\n", 1,
                  [&](int i) { return i == 3 ? "0" : i == 7 ? "1.1e18" : value(i); }),
       {"Datum point 8 has an apparent resistivity value of 1.1e+18! The modelling can take values of either sign "
        "from 1e-30 to 1e+18, and 0."},
       "Datum point 8 has an apparent resistivity\nvalue of 1.1e+18! The modelling can take\nvalues of either "
       "sign\nfrom 1e-30 to 1e+18, and 0."},
      {"belowdirect",
       wennerline("Below the direct range", "0\n", 1,
                  [&](int i) { return i == 3 ? "0" : i == 7 ? "-9e-31" : value(i); }),
       {"Datum point 8 has an apparent resistivity value of -9e-31! The modelling can take values of either sign "
        "from 1e-30 to 1e+18, and 0."},
       "Datum point 8 has an apparent resistivity\nvalue of -9e-31! The modelling can take\nvalues of either "
       "sign\nfrom 1e-30 to 1e+18, and 0."},
      // A 0 beside its IP value that is not measured again, in a set whose
      // datum 6 is: refused before the level sort, so the read from the
      // menus never asks about the repeats (whose dialog would keep them by
      // default, and a set with kept repeats is written sorted and not
      // taken, with no word of the 0).
      {"zeroamongrepeats",
       wennerline("Zero beside IP among repeats", kCharge, 1,
                  [&](int i) { return i == 3 ? std::string("0,20") : value(i) + ",20"; }, {"5.0,1.0,105,21"}),
       {"Datum point 4 has an IP value with an apparent resistivity value of 0!"},
       "Datum point 4 has an IP value with an\napparent resistivity value of 0!\nAn IP value needs a non-zero\n"
       "apparent resistivity."},
      {"beyondfitted", wennerline("Beyond the fitted range", "0\n", 1, [](int) { return std::string("5.1e7"); }),
       {"Datum point 1 has an apparent resistivity value of 5.1e+07! The modelling can take values from 2e-06 to "
        "5e+07."},
       "Datum point 1 has an apparent resistivity\nvalue of 5.1e+07! The modelling can take\nvalues from 2e-06 to "
       "5e+07."},
      {"belowfitted",
       wennerline("Below the fitted range", "0\n", 1, [&](int i) { return i == 7 ? std::string("1.9e-6") : value(i); }),
       {"Datum point 8 has an apparent resistivity value of 1.9e-06! The modelling can take values from 2e-06 to "
        "5e+07."},
       "Datum point 8 has an apparent resistivity\nvalue of 1.9e-06! The modelling can take\nvalues from 2e-06 to "
       "5e+07."},
      {"beyondlater",
       wennerline("Later series beyond the fitted range", kCharge, 2,
                  [&](int i) { return i == 5 ? std::string("105,5.1e7,20,25") : strf("%d,%d,20,25", 100 + i, 110 + i); }),
       {"Datum point 6 of time series 2 has an apparent resistivity value of 5.1e+07! The modelling can take values "
        "from 2e-06 to 5e+07."},
       "Datum point 6 of time series 2 has an apparent resistivity\nvalue of 5.1e+07! The modelling can take\nvalues "
       "from 2e-06 to 5e+07."},
      {"beyondresistances", generalresistances("Resistances beyond the fitted range", 5.1e7),
       {"Data point 1 has an apparent resistivity value of 5.1e+07! The modelling can take values from 2e-06 to "
        "5e+07."},
       "Data point 1 has an apparent resistivity\nvalue of 5.1e+07! The modelling can take\nvalues from 2e-06 to "
       "5e+07."},
      {"widesurfacegap", crossborehole(1.0001e12, 6), {},
       "Surface electrode 11 lies at (1.0001e+12, 0),\nfarther from surface electrode 10 than the modelling can "
       "take:\nneighbouring surface electrodes must lie within 1e+12\n(1e+12 unit spacings) of each other."},
      {"wideboreholegap", crossborehole(10, 100010), {},
       "Borehole 2 electrode 6 lies at (8, 100010),\nfarther from electrode 5 than the modelling can take:\n"
       "neighbouring borehole electrodes must lie within 100000\n(100000 unit spacings) of each other."},
      // Cross-borehole readings just beyond their range.
      {"beyondborehole", crossborehole(10, 6, "1.1e9"),
       {"Datum point 1 has an apparent resistivity value of 1.1e+09! The modelling can take values of either sign "
        "from 1e-20 to 1e+09, and 0."},
       "Datum point 1 has an apparent resistivity\nvalue of 1.1e+09! The modelling can take\nvalues of either "
       "sign\nfrom 1e-20 to 1e+09, and 0."},
      {"belowborehole", crossborehole(10, 6, "9e-21"),
       {"Datum point 1 has an apparent resistivity value of 9e-21! The modelling can take values of either sign "
        "from 1e-20 to 1e+09, and 0."},
       "Datum point 1 has an apparent resistivity\nvalue of 9e-21! The modelling can take\nvalues of either "
       "sign\nfrom 1e-20 to 1e+09, and 0."},
  };
}

// The run of a fitted set that the inversion's check of calculated values
// ended: its message, as a status line (batch) or a box (menus).
bool checkended() {
  for (const auto kind : {plat::EventKind::status, plat::EventKind::messagebox})
    for (const std::string& t : hl::texts(kind))
      if (t.find("Calculated apparent resistivity number") != std::string::npos) return true;
  return false;
}

// The repeat dialog of a read from the menus answered with "Remove repeated
// data points now".
void removerepeats() {
  plat::DialogAnswer a;
  a.clicks = {1494};
  a.press = plat::kIdOk;
  hl::answerdialog("RepeatDataDiaBox", a);
}

class ValueEdges : public BatchFixture {
 protected:
  // One iteration with two nodes between electrodes: a small mesh.
  std::string onejob(const std::string& name) {
    std::string one = job(name, home.file(name + ".dat"), home.file(name + ".inv"), "No", "", 1);
    one.replace(one.find("\n10\n4\n"), 6, "\n10\n2\n");
    return one;
  }
  // The IP blocks of a results file, from the first IP block to the trailer.
  static std::string ipblocks(const std::string& path) {
    const std::string t = slurp(path);
    const size_t from = t.find("MODEL I.P."), to = t.find("INITIAL DAMPING FACTOR");
    return from == std::string::npos || to == std::string::npos ? std::string() : t.substr(from, to - from);
  }
};

TEST_F(ValueEdges, LegalSetsAtTheEdgeReadAndInvertOnBothRoads) {
  std::vector<Legal> cases = legal();
  // The missing reading's IP value takes no part: another one changes nothing of the IP stage.
  cases.push_back({"missingother", missingfirst(kCharge, "20,25", "900")});
  for (const Legal& c : cases) spit(home.file(std::string(c.name) + ".dat"), c.text);

  std::string jobs = std::to_string(cases.size()) + "\n";
  for (const Legal& c : cases) jobs += onejob(c.name);
  EXPECT_EQ(commandline(jobs), 0) << hl::transcripttext();
  EXPECT_FALSE(checkended()) << hl::transcripttext();
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    EXPECT_TRUE(drew(strf("Batch file job %zu completed.", k + 1))) << hl::transcripttext();
    if (cases[k].borehole) {
      EXPECT_TRUE(std::filesystem::exists(home.file(std::string(cases[k].name) + ".inv")));
      continue;
    }
    const resultsscan::Scan scan = resultsscan::scanfile(home.file(std::string(cases[k].name) + ".inv"));
    ASSERT_TRUE(scan.ok) << scan.error;
    EXPECT_FALSE(scan.iterations.empty());
  }
  // The IP stage's sections say what they leave out.
  EXPECT_TRUE(drew("Missing first reading - Initial data set (1 missing readings left out)")) << hl::transcripttext();
  const std::string charged = ipblocks(home.file("missingcharge.inv"));
  EXPECT_NE(charged, "");
  EXPECT_EQ(charged, ipblocks(home.file("missingother.inv")));
  // The general array's merged datum keeps its second reading whole.
  const std::string general = slurp(home.file("generalrepeat.inv"));
  EXPECT_NE(general.find("103.990"), std::string::npos);
  EXPECT_EQ(general.find("51.995"), std::string::npos);

  // The menus: Read data file, then the inversion command.
  reopen();
  for (const Legal& c : legal()) {
    SCOPED_TRACE(c.name);
    if (c.repeats) removerepeats();
    readandset(home.file(std::string(c.name) + ".dat"), 1);
    if (!c.inverted) continue;
    const resultsscan::Scan scan = invertfrommenus(home.file(std::string(c.name) + " menus.inv"));
    ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
    EXPECT_FALSE(scan.iterations.empty());
    EXPECT_FALSE(checkended()) << hl::transcripttext();
  }
  EXPECT_GE(expectfinitefiles(home.path()), 2 * static_cast<int>(cases.size()));
}

TEST_F(ValueEdges, SetsBeyondTheEdgeAreRefusedAtTheReadOnBothRoads) {
  const std::vector<Refusal> cases = refusals();
  for (const Refusal& c : cases) spit(home.file(std::string(c.name) + ".dat"), c.text);
  const auto files = homeentries();

  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.repeats) removerepeats();
    readfrommenus(home.file(std::string(c.name) + ".dat"));
    EXPECT_EQ(mainframe.dataok, 0);
    EXPECT_EQ(hl::pendinganswers(), 0);
    EXPECT_EQ(hl::entries(plat::EventKind::dialog).size(), c.repeats ? 1u : 0u) << hl::transcripttext();
    const std::vector<std::string> boxes = boxtexts();
    ASSERT_EQ(boxes.size(), 2u) << hl::transcripttext();
    EXPECT_EQ(boxes[0], c.box);
    EXPECT_EQ(boxes[1], "There was an error in reading this file!");
  }
  EXPECT_EQ(homeentries(), files);

  std::string jobs = std::to_string(cases.size()) + "\n";
  for (const Refusal& c : cases) jobs += onejob(c.name);
  EXPECT_EQ(commandline(jobs), 1);
  const std::vector<std::string> boxes = boxtexts();
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    for (const std::string& line : cases[k].lines) EXPECT_TRUE(drew(line)) << line << "\n" << hl::transcripttext();
    if (cases[k].lines.empty()) {
      EXPECT_NE(std::find(boxes.begin(), boxes.end(), cases[k].box), boxes.end()) << hl::transcripttext();
    }
    EXPECT_TRUE(drew(strf("Batch file job %zu ended by an error.", k + 1)));
    EXPECT_FALSE(std::filesystem::exists(home.file(std::string(cases[k].name) + ".inv")));
  }
  EXPECT_GE(expectfinitefiles(home.path()), static_cast<int>(cases.size()) + 1);
}

}  // namespace
}  // namespace frametest
