// Cores inverted as a user inverts them: a cylinder data file read with the
// read command and inverted with the inversion command. The resistances come
// from routes of the test's own (the disk series for homogeneous cores,
// polar finite volumes for a core with a resistive sector), never from the
// program's modelling, so the models must come back at the true
// resistivity, and an anomaly where it was put.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "data/budgetguard.h"
#include "frame/batchfixture.h"
#include "invert/resultsscan.h"
#include "settings/questions.h"
#include "sip/cylpolarfd.h"
#include "sip/cyltestmesh.h"

namespace frametest {
namespace {

using cyltest::Four;

constexpr double kRadius = 0.05;  // m

// One reading of a data file: first electrode, spacing, n factor (1-based
// electrodes, a in electrode intervals) and the electrodes it names.
struct Reading {
  int x, a, n;
  Four e;  // C1, C2, P1, P2, wrapped round the ring
};

int wrap(int e, int ring) { return (e - 1) % ring + 1; }

// Dipole-dipole readings (a = 1) of n = 1 to nmax from every electrode.
std::vector<Reading> dipoles(int ring, int nmax) {
  std::vector<Reading> out;
  for (int n = 1; n <= nmax; ++n)
    for (int x = 1; x <= ring; ++x)
      out.push_back({x, 1, n, {wrap(x + 1, ring), x, wrap(x + n + 1, ring), wrap(x + n + 2, ring)}});
  return out;
}

std::vector<Four> electrodes(const std::vector<Reading>& readings) {
  std::vector<Four> out;
  for (const Reading& r : readings) out.push_back(r.e);
  return out;
}

// The dipole-dipole data file of the readings (electrode 1 at position 0,
// unit spacing 1) with their resistances.
std::string corefile(int ring, const std::vector<Reading>& readings, const std::vector<double>& ohm) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "Core sample\n1.0\n3\n%zu\n0\n0\nCylinder\n%.3f\nNumber of electrodes\n%d\nType\n1\n",
                readings.size(), kRadius, ring);
  std::string t = buf;
  for (size_t i = 0; i < readings.size(); ++i) {
    const Reading& r = readings[i];
    std::snprintf(buf, sizeof buf, "%d.00,%d.00,%d,%.7g\n", r.x - 1, r.a, r.n, ohm[i]);
    t += buf;
  }
  return t + "0\n0\n0\n0\n0\n";
}

double median(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : 0.5 * (double{v[h - 1]} + v[h]);
}

class CylinderCores : public BatchFixtureOf<CommandFixture> {
 protected:
  // Writes and reads the data file, sets the iterations and the convergence
  // limits through their commands, inverts with the inversion command (its
  // results file named in the dialog, no more iterations at the limit) and
  // reads the results file back.
  resultsscan::Scan invert(const std::string& name, const std::string& text, int niter) {
    const std::string data = home.file(name + ".dat"), results = home.file(name + ".inv");
    spit(data, text);
    readandset(data, niter);
    return invertfrommenus(results);
  }
  servicestest::BudgetGuard budget;
};

// A homogeneous core of 100 ohm.m with dipole-dipole readings round 12
// electrodes (the Wenner readings of a smaller ring are the inversion
// kinds' cylinder row), the resistances of the disk series: every model
// block after the first iteration within 25 % of 100 and their median
// within 5 % (measured 97.6). A modelled value that is not the transfer
// resistance itself (the factor -1/pi on it) puts the whole model pi times
// off (measured median 306).
TEST_F(CylinderCores, AHomogeneousCoreComesBackAtItsResistivity) {
  const int ring = 12;
  const double rho = 100;
  const std::vector<Reading> readings = dipoles(ring, 4);
  const std::vector<double> ohm = cyltest::diskresistances(ring, electrodes(readings), rho, kRadius);
  const resultsscan::Scan scan = invert("core", corefile(ring, readings, ohm), 1);
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
  ASSERT_EQ(scan.cylflag, 1);
  ASSERT_FALSE(scan.iterations.empty()) << hl::transcripttext();
  const std::vector<float>& model = scan.iterations.back().model[0];
  ASSERT_EQ(model.size(), static_cast<size_t>(scan.nblocks));
  const auto [lo, hi] = std::minmax_element(model.begin(), model.end());
  EXPECT_GT(*lo, rho / 1.25);
  EXPECT_LT(*hi, rho * 1.25);
  EXPECT_NEAR(median(model), rho, 0.05 * rho);
}

// A settings command that lays the blocks out again (the limit on the
// number of blocks, answered OK) lays a cylinder's rings out again, not a
// surface line: the display shows them and the core still inverts to the
// rings it had after its read, at its resistivity.
TEST_F(CylinderCores, BlocksLaidOutAgainAreTheRingsOfTheCylinder) {
  const int ring = 12;
  const std::vector<Reading> readings = dipoles(ring, 4);
  const std::vector<double> ohm = cyltest::diskresistances(ring, electrodes(readings), 100, kRadius);
  const std::string data = home.file("again.dat"), results = home.file("again.inv");
  spit(data, corefile(ring, readings, ohm));
  readandset(data, 1);
  const int blocks = modelgeom.nblocks;
  ASSERT_EQ(blocks % (2 * ring), 0);
  hl::cleartranscript();
  hl::answerdialog("MUNDiaBox", plat::DialogAnswer{});
  command(512);
  EXPECT_TRUE(boxtexts().empty()) << hl::transcripttext();
  EXPECT_EQ(modelgeom.nblocks, blocks);
  EXPECT_TRUE(drew(strf("Number of model blocks %d", blocks))) << hl::transcripttext();
  const resultsscan::Scan scan = invertfrommenus(results);
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
  ASSERT_FALSE(scan.iterations.empty()) << hl::transcripttext();
  EXPECT_EQ(scan.nblocks, blocks);
  EXPECT_NEAR(median(scan.iterations.back().model[0]), 100.0, 5.0);
}

// A core of 100 ohm.m with a sector of 1000 ohm.m from the rim to 0.55 of
// the radius over electrodes 3 to 5 of 12 (30 degrees either side of
// electrode 4, which the display draws on the right of the ring, electrode 1
// at the top and the numbers going clockwise). Dipole-dipole resistances
// from the polar finite volumes. In the outer three rings the blocks over
// the sector (block 2e - 1 centred on electrode e, 2e between e and e + 1)
// stand well above those over electrodes 9 to 11 opposite, and the most
// resistive block of the outer ring lies over the sector. The rest of the
// core stays at its 100 ohm.m: the median of all blocks within 10 %
// (measured 99.9).
TEST_F(CylinderCores, AResistiveSectorComesBackWhereItIs) {
  const int ring = 12, sectors = 2 * ring;
  const double centre = 2 * M_PI * (4 - 1) / ring, halfwidth = M_PI / 6 + 0.01;
  auto rho = [&](double r, double theta) {
    return r > 0.55 && std::fabs(theta - centre) < halfwidth ? 1000.0 : 100.0;
  };
  const std::vector<Reading> readings = dipoles(ring, 4);
  const cyltest::PolarGrid grid(ring, 8, 24, rho);
  const std::vector<double> ohm = cyltest::polarresistances(grid, electrodes(readings), kRadius);
  const resultsscan::Scan scan = invert("sector", corefile(ring, readings, ohm), 2);
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
  ASSERT_FALSE(scan.iterations.empty()) << hl::transcripttext();
  const std::vector<float>& model = scan.iterations.back().model[0];
  ASSERT_GE(model.size(), 3u * sectors);
  // Blocks 6 to 8 of a ring are centred inside the sector (15 degrees a
  // block), 18 to 20 opposite.
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(testing::Message() << "ring " << r + 1);
    double over = 0, opposite = 0;
    for (int b = 6; b <= 8; ++b) {
      over += std::log(model[static_cast<size_t>(r * sectors + b - 1)]);
      opposite += std::log(model[static_cast<size_t>(r * sectors + b + ring - 1)]);
    }
    EXPECT_GT(over / 3, opposite / 3 + std::log(1.5)) << std::exp(over / 3) << " " << std::exp(opposite / 3);
  }
  const auto top = std::max_element(model.begin(), model.begin() + sectors) - model.begin() + 1;
  EXPECT_TRUE(top >= 5 && top <= 9) << "block " << top;
  EXPECT_NEAR(median(model), 100.0, 10.0);
}

}  // namespace
}  // namespace frametest
