// Survey data sets whose values no inversion can model (a series without a
// reading, an IP value beside an apparent resistivity of 0, water of no
// resistivity, no depth or a chargeability out of range, floating electrodes
// over water of no resistivity or with no water under any electrode) are
// refused at the read on the menu road and on the batch road, with the
// reader's message naming the datum, the series or the water: the menus forget the set and write nothing (no sorted copy, no
// results file), the batch job ends by an error and the command line's run
// with status 1, and no file left holds an infinity or a NaN. A later series
// with a single reading still inverts; so does a general-array line whose
// electrodes stand one unit under a water surface at elevation 0, to the
// model of the same line given one unit higher under a surface at 1.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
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

// A Wenner line of 22 data on 16 electrodes (13 of a = 1, 9 of a = 2) after
// the IP block ip and, with more than one series, the series block; datum i
// (from 0) carries values(i) (its value of every series, then its IP
// values), and the trailing sections tail follow.
std::string wennerline(const std::string& title, const std::string& ip, int series,
                       const std::function<std::string(int)>& values, const std::string& tail) {
  std::string t = title + "\n1.0\n1\n22\n0\n" + ip;
  if (series > 1) {
    t += "Time sequence data\nNumber of time sections\n" + std::to_string(series) + "\nTime unit\nDays\n";
    for (int k = 1; k < series; ++k) t += "Interval\n" + std::to_string(k) + ".0\n";
  }
  for (int i = 0; i < 22; ++i) t += strf("%d.0,%d.0,", i < 13 ? i : i - 13, i < 13 ? 1 : 2) + values(i) + "\n";
  return padded(t + tail);
}

// A general-array line of 23 Wenner readings on 16 electrodes at elevation
// z under a water layer whose surface is at elevation surface.
std::string generalline(float z, float surface) {
  std::string t = "General array under water\n1.0\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n0\n"
                  "23\n1\n0\n";
  int i = 0;
  for (int a = 1; a <= 2; ++a)
    for (int x = 0; x + 3 * a <= 15; ++x, ++i)
      t += strf("4 %d %.1f %d %.1f %d %.1f %d %.1f %.1f\n", x, z, x + 3 * a, z, x + a, z, x + 2 * a, z, 40.0 + 3 * i);
  return padded(t + strf("0\n0\n1\n20,4,6,%.1f,1\n0\n", surface));
}

const char* const kCharge = "1\nChargeability\nmV/V\n0,1\n";
const char* const kDry = "0\n0\n0\n0\n0\n";

struct Refusal {
  const char* name;     // the file's name, without its extension
  std::string text;     // the data file
  std::string line;     // the batch job's red line
  std::string box;      // the menus' box
};

std::vector<Refusal> refusals() {
  auto value = [](int i) { return std::to_string(100 + i); };
  return {
      {"emptyseries", wennerline("Empty second series", "0\n", 2, [&](int i) { return value(i) + ",0"; }, kDry),
       "Time series 2 has no readings! All its values are 0.", "Time series 2 has no readings!\nAll its values are 0."},
      {"emptyipseries",
       wennerline("Empty third series with IP", kCharge, 3,
                  [&](int i) { return value(i) + "," + value(i + 5) + ",0,20,22,24"; }, kDry),
       "Time series 3 has no readings! All its values are 0.", "Time series 3 has no readings!\nAll its values are 0."},
      {"noreadings", wennerline("No readings", "0\n", 1, [](int) { return std::string("0"); }, kDry),
       "The data set has no readings! All its values are 0.", "The data set has no readings!\nAll its values are 0."},
      {"zerowithip",
       wennerline("Zero beside IP", kCharge, 1, [&](int i) { return (i % 4 == 3 ? "0" : value(i)) + ",20"; }, kDry),
       "Datum point 4 has an IP value with an apparent resistivity value of 0!",
       "Datum point 4 has an IP value with an\napparent resistivity value of 0!\nAn IP value needs a non-zero\n"
       "apparent resistivity."},
      {"waterzero", wennerline("Water of no resistivity", "0\n", 1, value, "0\n0\n1\n0,4,6,3,1\n0\n"),
       "The water layer has a resistivity of 0.00! It must be above 0.",
       "The water layer has a resistivity of 0.00!\nThe resistivity of the water must be above 0."},
      {"waterlevel", wennerline("Water of no depth", "0\n", 1, value, "0\n0\n1\n20,4,6,0,1\n0\n"),
       "The water layer has no depth! The water surface at elevation 0.00 is not above the lowest ground at "
       "elevation 0.00.",
       "The water layer has no depth!\nThe water surface at elevation 0.00 is not above\nthe lowest ground at "
       "elevation 0.00."},
      {"waterip",
       wennerline("Water chargeability", kCharge, 1, [&](int i) { return value(i) + ",20"; },
                  "0\n0\n1\n20,1500,4,6,3,1\n0\n"),
       "There appears to be an error in the IP value of the water layer!",
       "There appears to be an error in the\nIP value of the water layer!\nThe entered IP value is 1500.00 while\n"
       "the equivalent chargeability is 1.5000."},
      {"floatzero",
       wennerline("Floating over water of no resistivity", "0\n", 1, value,
                  "0\n0\n3\n3\n0,-1,20\n7.5,-2,0\n15,-1,20\n1\n0\n"),
       "Water depth point 2 has a water resistivity of 0.00!",
       "Water depth point 2 has a water resistivity of 0.00!\nThe resistivity of the water must be above 0."},
      {"floatdry",
       wennerline("Floating over no water", "0\n", 1, value, "0\n0\n3\n3\n0,0,20\n7.5,0,20\n15,0,20\n1\n0\n"),
       "No electrode has water under it! The water bottom lies at or above the water surface at elevation 0 under "
       "every electrode.",
       "No electrode has water under it!\nThe water bottom lies at or above the water\nsurface at elevation 0 under "
       "every electrode."},
  };
}

class UnmodelledValues : public BatchFixture {};

TEST_F(UnmodelledValues, AreRefusedAtTheReadOnBothRoads) {
  const std::vector<Refusal> cases = refusals();
  for (const Refusal& c : cases) spit(home.file(std::string(c.name) + ".dat"), c.text);
  ASSERT_FALSE(sorteddatapath.empty());
  const auto files = homeentries();

  // The menus: Read data file, then the inversion command.
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    readfrommenus(home.file(std::string(c.name) + ".dat"));
    EXPECT_EQ(mainframe.dataok, 0);
    const std::vector<std::string> boxes = boxtexts();
    ASSERT_EQ(boxes.size(), 2u) << hl::transcripttext();
    EXPECT_EQ(boxes[0], c.box);
    EXPECT_EQ(boxes[1], "There was an error in reading this file!");
    command(501);
    EXPECT_EQ(boxtexts().back(), "You must first read in a data file!");
  }
  // Neither a sorted work file nor any file beside the data.
  EXPECT_FALSE(std::filesystem::exists(sorteddatapath));
  EXPECT_EQ(homeentries(), files);

  // The batch road, from the command line; the last jobs read and invert: a
  // second series with one reading, and the general-array line under water
  // at elevation 0 beside the same line one unit higher.
  spit(home.file("onereading.dat"),
       wennerline("One reading in the second series", "0\n", 2,
                  [](int i) { return std::to_string(100 + i) + "," + (i == 7 ? "130" : "0"); }, kDry));
  spit(home.file("under.dat"), generalline(-1.0f, 0.0f));
  spit(home.file("higher.dat"), generalline(0.0f, 1.0f));
  std::string jobs = std::to_string(cases.size() + 3) + "\n";
  auto onejob = [&](const std::string& name) {
    // One iteration with two nodes between electrodes: a small mesh.
    std::string one = job(name, home.file(name + ".dat"), home.file(name + ".inv"), "No", "", 1);
    one.replace(one.find("\n10\n4\n"), 6, "\n10\n2\n");
    jobs += one;
  };
  for (const Refusal& c : cases) onejob(c.name);
  for (const char* name : {"onereading", "under", "higher"}) onejob(name);
  EXPECT_EQ(commandline(jobs), 1);
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    EXPECT_TRUE(drew(cases[k].line)) << hl::transcripttext();
    EXPECT_TRUE(drew(strf("Batch file job %zu ended by an error.", k + 1)));
    EXPECT_FALSE(std::filesystem::exists(home.file(std::string(cases[k].name) + ".inv")));
  }
  for (size_t k = cases.size() + 1; k <= cases.size() + 3; ++k)
    EXPECT_TRUE(drew(strf("Batch file job %zu completed.", k))) << hl::transcripttext();
  EXPECT_TRUE(drew("One reading in the second series - Time lapse data set 2 (21 missing readings left out)"));
  const resultsscan::Scan under = resultsscan::scanfile(home.file("under.inv"));
  const resultsscan::Scan higher = resultsscan::scanfile(home.file("higher.inv"));
  ASSERT_TRUE(under.ok && higher.ok) << under.error << higher.error;
  ASSERT_FALSE(under.iterations.empty());
  ASSERT_EQ(under.iterations.size(), higher.iterations.size());
  const std::vector<float>& model = under.iterations.back().model[0];
  const std::vector<float>& same = higher.iterations.back().model[0];
  ASSERT_EQ(model.size(), same.size());
  for (size_t j = 0; j < model.size(); ++j) {
    EXPECT_TRUE(std::isfinite(model[j]) && model[j] > 0) << j;
    EXPECT_NEAR(model[j], same[j], 1e-4 * same[j]) << j;
  }

  // A sorted copy of the line under water, saved from the menus.
  reopen();
  const std::string copy = home.file("under_sorted.dat");
  hl::answerfiledialog(home.file("under.dat"));
  hl::answerfiledialog(copy);
  command(201);
  EXPECT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  EXPECT_TRUE(std::filesystem::exists(copy)) << hl::transcripttext();

  EXPECT_GE(expectfinitefiles(home.path()), 15);
}

}  // namespace
}  // namespace frametest
