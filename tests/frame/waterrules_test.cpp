// Water at the edge of what the modelling takes, on the batch road and from
// the menus. For each rule a legal file at its edge reads and inverts (a
// results file with iterations, no infinity or NaN in any file left) and
// the refused file of the same rule gets its message, the batch run exit
// status 1, and nothing is written: a water layer's resistivity and
// chargeability, its surface over the lowest electrode of a line with
// topography, the thinnest layer over a flat line; floating electrodes near
// a shore, on a beach, over a sand bar between or exactly under
// electrodes, with water under one electrode only, and over the thinnest
// water column. A shore or beach point changes nothing that is modelled: the
// set inverts to the misfit of the same profile without it. Thin water more
// conductive than the readings, and sea water at a water-depth point beyond
// the last electrode, read and invert: the modelling takes them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "data/textscan.h"
#include "frame/batchfixture.h"
#include "frame/finitefiles.h"
#include "invert/resultsscan.h"

namespace frametest {
namespace {

const char* const kCharge = "1\nChargeability\nmV/V\n0,1\n";

// A Wenner line of 22 data on 13 electrodes 1 m apart (spacings 1 to 4)
// with the IP block ip (20 mV/V at every datum when it has IP values), then
// the trailing sections tail, padded to the reader's smallest file.
std::string wennerline(const std::string& title, const std::string& tail, const std::string& ip = "0\n") {
  std::string t = title + "\n1.0\n1\n22\n0\n" + ip;
  int i = 0;
  for (int a = 1; a <= 4; ++a)
    for (int x = 0; x + 3 * a <= 12; ++x, ++i)
      t += strf("%d.0,%d.0,%d", x, a, 100 + i) + (ip == "0\n" ? "\n" : ",20\n");
  t += tail;
  if (t.size() < 600) t.append(600 - t.size(), ' ');
  return t;
}

// A water layer over a flat line: resistivity (with its IP value when the
// set has IP) and the surface's elevation.
std::string layer(const char* water, const char* surface) { return strf("0\n0\n1\n%s,4,6,%s,1\n0\n", water, surface); }

// A water layer over the topography z = 1 + 0.1 |x - 6| of the 13
// electrodes, the lowest of them (electrode 7) at elevation 1.
std::string overtopography(const char* surface) {
  std::string t = "1\n13\n";
  for (int x = 0; x < 13; ++x) t += strf("%d,%.1f\n", x, 1.0 + 0.1 * std::abs(x - 6));
  return t + "1\n0\n" + strf("1\n60,4,6,%s,1\n0\n", surface);
}

// Floating electrodes over a water-bottom profile of (x, z) points with
// water of 60 ohm.m (or water), the first electrode on point ref.
std::string floating(const std::vector<std::pair<float, float>>& points, int ref, const char* water = "60") {
  std::string t = strf("0\n0\n3\n%zu\n", points.size());
  for (const auto& [x, z] : points) t += strf("%g,%g,%s\n", x, z, water);
  return t + strf("%d\n0\n", ref);
}

struct Legal {
  const char* name;  // the file's name, without its extension
  std::string text;
};

// Legal files at the edges of the water layer's rules.
std::vector<Legal> layeredges() {
  return {
      {"resistivity", wennerline("Water of 0.1 ohm.m", layer("0.1", "3"))},
      {"chargeability", wennerline("Water of chargeability -0.999", layer("20,-999", "3"), kCharge)},
      {"surface", wennerline("Water 0.03 over the lowest electrode", overtopography("1.03"))},
      {"thinnest", wennerline("Water layer 0.0001 deep", layer("60", "0.0001"))},
      // Water of 20 ohm.m, a fifth of the readings (mean 110.5 ohm.m), 0.24
      // deep.
      {"conductive", wennerline("Conductive water layer 0.24 deep", layer("20", "0.24"))},
  };
}

// The deep profile the shore and the beach extend.
const std::vector<std::pair<float, float>> kDeep = {{0, -1}, {12, -2}};

// Legal files of floating electrodes at the edges of theirs; base is the
// profile without a shore.
std::vector<Legal> floatingedges() {
  return {
      {"base", wennerline("Floating", floating(kDeep, 1))},
      {"shorebefore", wennerline("Shore 5 m before the first electrode", floating({{-5, 0}, {0, -1}, {12, -2}}, 2))},
      {"shoreafter", wennerline("Shore 5 m after the last electrode", floating({{0, -1}, {12, -2}, {17, 0}}, 1))},
      {"beach", wennerline("Beach at +1 and 0 before the spread", floating({{-10, 1}, {-5, 0}, {0, -1}, {12, -2}}, 3))},
      {"barbetween", wennerline("Sand bar between two electrodes", floating({{0, -2}, {6.5f, 0}, {12, -2}}, 1))},
      // Along the bottom (3-4-5 slopes) the bar lies 5 m from the first electrode, under electrode 6.
      {"barunder", wennerline("Sand bar under electrode 6", floating({{0, -3}, {4, 0}, {8, -3}, {12, -3}}, 1))},
      // At the edges of three rules: water under one electrode only, at the
      // others' the water's edge, and 0.0001 deep, the thinnest water column.
      {"onewet", wennerline("Water 0.0001 deep under the first electrode only",
                            floating({{0, -0.0001f}, {1, 0}, {12, 0}}, 1))},
      {"conductive", wennerline("Conductive water 0.24 deep", floating({{0, -0.24f}, {12, -0.24f}}, 1, "20"))},
      // Fresh water under the line, sea water 5 m beyond its last electrode.
      {"seabeyond", wennerline("Sea water beyond the last electrode",
                               "0\n0\n3\n3\n0,-0.1,60\n12,-0.1,60\n17,-0.1,0.2\n1\n0\n")},
  };
}

struct Refusal {
  const char* name;
  std::string text;
  std::string line;  // the batch job's red line
  std::string box;   // the menus' box
};

std::vector<Refusal> refusals() {
  return {
      {"resistivity", wennerline("Water of 0 ohm.m", layer("0", "3")),
       "The water layer has a resistivity of 0.00! It must be above 0.",
       "The water layer has a resistivity of 0.00!\nThe resistivity of the water must be above 0."},
      {"chargeability", wennerline("Water of chargeability 1.5", layer("20,1500", "3"), kCharge),
       "There appears to be an error in the IP value of the water layer!",
       "There appears to be an error in the\nIP value of the water layer!\nThe entered IP value is 1500.00 while\n"
       "the equivalent chargeability is 1.5000."},
      {"surface", wennerline("Water at the lowest electrode", overtopography("1.0")),
       "The water layer has no depth! The water surface at elevation 1.00 is not above the lowest ground at "
       "elevation 1.00.",
       "The water layer has no depth!\nThe water surface at elevation 1.00 is not above\nthe lowest ground at "
       "elevation 1.00."},
      {"thinnest", wennerline("Water layer 0.000099 deep", layer("60", "0.000099")),
       "The water layer is too thin to model! It is 9.9e-05 deep, and the modelling needs at least 0.0001 (0.0001 "
       "unit spacings).",
       "The water layer is too thin to model!\nIt is 9.9e-05 deep,\nand the modelling needs at least 0.0001 (0.0001 "
       "unit spacings)."},
      {"nowater", wennerline("No water under the electrodes", floating({{0, 0}, {12, 0}}, 1)),
       "No electrode has water under it! The water bottom lies at or above the water surface at elevation 0 under "
       "every electrode.",
       "No electrode has water under it!\nThe water bottom lies at or above the water\nsurface at elevation 0 "
       "under every electrode."},
      // Along the bottom electrode 13 stands 2 up a 3-4-5 slope from x = 10:
      // at x = 10 + 2 x 3/5.
      {"onland", wennerline("Shore under the spread", floating({{0, -1}, {10, -1}, {13, 3}}, 1)),
       "Electrode 13 stands on land at x = 11.2! The water bottom under it lies at elevation 0.6, above the water "
       "surface at elevation 0.",
       "Electrode 13 stands on land at x = 11.2!\nThe water bottom under it lies at elevation 0.6,\nabove the water "
       "surface at elevation 0."},
      {"shallow", wennerline("Floating over water 0.000099 deep", floating({{0, -0.000099f}, {12, -0.000099f}}, 1)),
       "The water is too shallow to model! It is 9.9e-05 deep under electrode 1, the deepest, and the modelling "
       "needs at least 0.0001 (0.0001 unit spacings).",
       "The water is too shallow to model!\nIt is 9.9e-05 deep under electrode 1, the deepest,\nand the modelling "
       "needs at least 0.0001 (0.0001 unit spacings)."},
  };
}

class WaterRules : public BatchFixture {
 protected:
  // The legal files as one batch file of one-iteration jobs, run from the
  // command line: each completes, and its results file is returned by name.
  std::map<std::string, resultsscan::Scan> inbatch(const std::vector<Legal>& sets) {
    std::string jobs = std::to_string(sets.size()) + "\n";
    for (const Legal& l : sets) {
      const std::string name = home.file(l.name);
      spit(name + ".dat", l.text);
      jobs += job(l.name, name + ".dat", name + ".inv", "No", "", 1);
    }
    EXPECT_EQ(commandline(jobs), 0) << hl::transcripttext();
    std::map<std::string, resultsscan::Scan> scans;
    for (size_t k = 0; k < sets.size(); ++k) {
      SCOPED_TRACE(sets[k].name);
      EXPECT_TRUE(drew(strf("Batch file job %zu completed.", k + 1))) << hl::transcripttext();
      scans[sets[k].name] = expectinverted(home.file(std::string(sets[k].name) + ".inv"));
    }
    return scans;
  }
  // Each legal file read from the menus and inverted for one iteration.
  void inmenus(const std::vector<Legal>& sets) {
    for (const Legal& l : sets) {
      SCOPED_TRACE(l.name);
      const std::string data = home.file(std::string(l.name) + ".dat");
      spit(data, l.text);
      readfrommenus(data);
      ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
      invset.niter = 1;
      const std::string results = home.file(std::string(l.name) + " menus.inv");
      invertfrommenus(results);
      expectinverted(results);
    }
  }
  static resultsscan::Scan expectinverted(const std::string& results) {
    const resultsscan::Scan scan = resultsscan::scanfile(results);
    EXPECT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
    EXPECT_FALSE(scan.iterations.empty()) << hl::transcripttext();
    for (const resultsscan::Block& b : scan.iterations)
      for (float v : b.model[0]) EXPECT_TRUE(std::isfinite(v) && v > 0) << v;
    return scan;
  }
};

TEST_F(WaterRules, RefusedFilesNameTheirFaultOnBothRoadsAndWriteNothing) {
  const std::vector<Refusal> cases = refusals();
  for (const Refusal& c : cases) spit(home.file(std::string(c.name) + ".dat"), c.text);
  ASSERT_FALSE(sorteddatapath.empty());
  const auto files = homeentries();
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    readfrommenus(home.file(std::string(c.name) + ".dat"));
    EXPECT_EQ(mainframe.dataok, 0);
    EXPECT_EQ(boxtexts(), (std::vector<std::string>{c.box, "There was an error in reading this file!"}))
        << hl::transcripttext();
  }
  EXPECT_FALSE(std::filesystem::exists(sorteddatapath));
  EXPECT_EQ(homeentries(), files);

  std::string jobs = std::to_string(cases.size()) + "\n";
  for (const Refusal& c : cases)
    jobs += job(c.name, home.file(std::string(c.name) + ".dat"), home.file(std::string(c.name) + ".inv"), "No", "", 1);
  EXPECT_EQ(commandline(jobs), 1);
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    EXPECT_TRUE(drew(cases[k].line)) << hl::transcripttext();
    EXPECT_TRUE(drew(strf("Batch file job %zu ended by an error.", k + 1)));
    EXPECT_FALSE(std::filesystem::exists(home.file(std::string(cases[k].name) + ".inv")));
  }
  EXPECT_GE(expectfinitefiles(home.path()), static_cast<int>(cases.size()));
}

TEST_F(WaterRules, TheWaterLayerAtItsEdgesInvertsInABatchJob) {
  inbatch(layeredges());
  EXPECT_GE(expectfinitefiles(home.path()), 9);
}

TEST_F(WaterRules, TheWaterLayerAtItsEdgesInvertsFromTheMenus) {
  inmenus(layeredges());
  EXPECT_GE(expectfinitefiles(home.path()), 8);
}

TEST_F(WaterRules, FloatingElectrodesNearAShoreInvertInABatchJob) {
  std::map<std::string, resultsscan::Scan> scans = inbatch(floatingedges());
  // A shore or a beach beyond the spread leaves the model as it is.
  const std::vector<float>& base = scans["base"].iterations.back().misfit;
  ASSERT_FALSE(base.empty());
  for (const char* name : {"shorebefore", "shoreafter", "beach"}) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(scans[name].iterations.empty());
    const std::vector<float>& misfit = scans[name].iterations.back().misfit;
    ASSERT_EQ(misfit.size(), base.size());
    EXPECT_NEAR(misfit[0], base[0], 1e-3f * base[0]);
  }
  EXPECT_GE(expectfinitefiles(home.path()), 15);
}

TEST_F(WaterRules, FloatingElectrodesNearAShoreInvertFromTheMenus) {
  std::vector<Legal> sets = floatingedges();
  sets.erase(sets.begin());  // the profile without a shore is there for the misfits of the batch jobs
  inmenus(sets);
  EXPECT_GE(expectfinitefiles(home.path()), 12);
}

}  // namespace
}  // namespace frametest
