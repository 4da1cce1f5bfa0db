// deconsip on cylinder data: the ring mesh, the mean ratio q and the factors
// of the data, the sign of the modelling, the first Jacobian at q, the first
// misfit and right-hand side, and the data part of the results file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "invert/resultsscan.h"
#include "platform/system.h"
#include "sip/cylforward.h"
#include "sip/cylmodel.h"
#include "sip/cyltestmesh.h"
#include "sip/deconsiptestutil.h"

namespace {

namespace hl = plat::headless;

constexpr int kElectrodes = 12;
constexpr int kRings = 4;

// The modelling of a homogeneous cylinder of rho ohm.m by the test's own
// call: the values of every datum and their Jacobian (parameter-major).
struct Modelled {
  std::vector<float> values, jacobian;
};

class DeconsipCylinder : public deconsiptest::DeconsipTest {
 protected:
  void SetUp() override {
    DeconsipTest::SetUp();
    ASSERT_EQ(deconsiptest::cylinderline(line, kElectrodes, kRings), kRings);
    const ModelGeometry& g = line.g;
    blocksens.assign(2 * static_cast<size_t>(g.nblocks), 0.0f);
    invset.nodesper = 2;
    invset.invvariable = 0;
    invset.dataconstr = 0;
    invset.robustmodel = 0;
    readfiles = true;
    unit = model(1.0f);
  }

  Modelled model(float rho) {
    const cyltest::Mesh mesh(kElectrodes, kRings);
    EXPECT_EQ(mesh.nblocks(), line.g.nblocks);
    const SurveyData& s = line.s;
    const size_t m = static_cast<size_t>(s.mdata);
    cyltest::Data d(mesh, kWenner, std::vector<int>(s.firstelec.begin(), s.firstelec.begin() + s.mdata),
                    std::vector<int>(s.spacunits.begin(), s.spacunits.begin() + s.mdata),
                    std::vector<float>(s.nfac.begin(), s.nfac.begin() + s.mdata));
    const std::string path = work.file("reference.jac");
    d.f.jacpath = path.c_str();
    d.f.jacreq = 1;
    Modelled out;
    out.values.assign(m, 0.0f);
    std::vector<float> resist(static_cast<size_t>(mesh.nblocks()), rho);
    EXPECT_EQ(calresfemcyl(d.f, resist.data(), out.values.data()), 0);
    out.jacobian.assign(m * static_cast<size_t>(mesh.nblocks()), 0.0f);
    EXPECT_EQ(loadjacob(path.c_str(), out.jacobian.data(), s.mdata, mesh.nblocks()), 0);
    return out;
  }

  // Measured values sign x k x (modelled value of 1 ohm.m) x (1 + 0.05 sin i):
  // sign 1 gives resistances of the usual positive sign, -1 those of
  // reversed polarity.
  void measure(float sign, float k) {
    for (int i = 0; i < line.s.mdata; ++i) {
      const size_t at = static_cast<size_t>(i);
      line.s.ares[at] = sign * k * unit.values[at] * (1.0f + 0.05f * std::sin(static_cast<float>(i)));
    }
  }
  // q, the mean ratio of the measured to the modelled values, with the
  // modelling's sign turned so that q is positive.
  double expectedq() const {
    double sum = 0;
    for (int i = 0; i < line.s.mdata; ++i)
      sum += line.s.ares[static_cast<size_t>(i)] / static_cast<double>(unit.values[static_cast<size_t>(i)]);
    return std::fabs(sum / line.s.mdata);
  }

  Modelled unit;  // the modelling of 1 ohm.m
};

TEST_F(DeconsipCylinder, DataOfEitherSignGiveTheSameScaledStartAndFirstJacobian) {
  const float k = 50.0f;
  for (const float sign : {-1.0f, 1.0f}) {
    SCOPED_TRACE(sign);
    measure(sign, k);
    const double q = expectedq();
    seam = deconsiptest::SeamRecord{};
    ASSERT_EQ(deconsip(batchcall()), 1);
    ASSERT_EQ(seam.reached, 1);
    // Negative resistances turn the modelling round for the whole run.
    EXPECT_EQ(seam.cylsign, sign < 0 ? -1 : 1);
    EXPECT_EQ(seam.layerstride, 2 * kElectrodes + 1);
    const size_t m = static_cast<size_t>(line.s.mdata), n = static_cast<size_t>(line.g.nblocks);
    for (size_t b = 0; b < n; ++b) EXPECT_NEAR(seam.model[b], q, 1e-5 * q) << b;
    EXPECT_NEAR(seam.refres, std::log(q), 1e-5);
    // datfac: 1 / the modelled value of 1 ohm.m, with the run's sign; the
    // measured values become apparent resistivities, the modelled ones q.
    std::vector<double> r(m);
    double sumsq = 0;
    for (size_t i = 0; i < m; ++i) {
      SCOPED_TRACE(i);
      const double datfac = sign / static_cast<double>(unit.values[i]);
      EXPECT_NEAR(seam.datfac[i], datfac, 1e-5 * std::fabs(datfac));
      const double apparent = k * (1.0 + 0.05 * std::sin(static_cast<double>(i)));
      EXPECT_NEAR(seam.obs[i], apparent, 1e-4 * apparent);
      EXPECT_NEAR(seam.calc[i], q, 1e-4 * q);
      r[i] = std::log(apparent / q);
      sumsq += r[i] * r[i];
    }
    // Apparent resistivities well above 0.01: fitted as their logarithm.
    EXPECT_EQ(seam.invvariable, 0);
    EXPECT_NEAR(seam.rmslog, std::sqrt(sumsq / static_cast<double>(m)), 1e-4);
    // The first Jacobian is the modelling's at the model q, as
    // d ln(value) / d ln(rho): the same for both signs and any q.
    const Modelled atq = model(static_cast<float>(q));
    ASSERT_EQ(seam.jacobian.size(), m * n);
    double jmax = 0;
    for (const float v : atq.jacobian) jmax = std::max(jmax, std::fabs(static_cast<double>(v)));
    for (size_t b = 0; b < n; ++b)
      for (size_t i = 0; i < m; ++i) {
        const double expected = atq.jacobian[b * m + i] / static_cast<double>(atq.values[i]);
        ASSERT_NEAR(seam.jacobian[b * m + i], expected, 1e-4 * jmax / std::fabs(atq.values[i]) + 1e-7)
            << b << " " << i;
      }
    // The right-hand side J^T r of these residuals.
    for (size_t b = 0; b < n; ++b) {
      double g = 0;
      for (size_t i = 0; i < m; ++i) g += static_cast<double>(seam.jacobian[b * m + i]) * r[i];
      EXPECT_NEAR(seam.rhs[b], g, 1e-4 * (std::fabs(g) + 1e-3)) << b;
    }
  }
}

TEST_F(DeconsipCylinder, SmallApparentValuesAreFittedDirectly) {
  measure(1.0f, 50.0f);
  // One apparent resistivity of 0.005.
  line.s.ares[0] = 0.005f * unit.values[0];
  ASSERT_EQ(deconsip(batchcall()), 1);
  ASSERT_EQ(seam.reached, 1);
  EXPECT_EQ(seam.invvariable, 2);
  EXPECT_NEAR(seam.obs[0], 0.005f, 1e-6);
  const size_t m = static_cast<size_t>(line.s.mdata);
  double sumsq = 0;
  for (size_t i = 0; i < m; ++i) sumsq += std::pow(static_cast<double>(seam.obs[i]) - seam.calc[i], 2);
  EXPECT_NEAR(seam.rmslog, std::sqrt(sumsq / static_cast<double>(m)), 1e-3 * seam.rmslog);
  // Not divided by the modelled values: d value / d ln(rho) in the data's
  // scale, q times that of the value 1.
  const double q = expectedq();
  const size_t n = static_cast<size_t>(line.g.nblocks);
  for (size_t b = 0; b < n; b += 7)
    for (size_t i = 0; i < m; i += 5) {
      const double expected = q * unit.jacobian[b * m + i] / unit.values[i];
      EXPECT_NEAR(seam.jacobian[b * m + i], expected, 1e-4 * (std::fabs(expected) + q * 1e-3)) << b << " " << i;
    }
}

TEST_F(DeconsipCylinder, ARatioOfZeroOrNotFiniteEndsTheRunWithTheModellingMessage) {
  struct Case {
    const char* what;
    float measured;   // every measured value
    float modelled;   // every modelled value; the hook's result
    int result;
    const char* message;
  };
  const Case cases[] = {
      {"q of 0", 0.0f, -0.5f, 0, "There has been an error in calculating the apparent resistivity values"},
      {"q not finite", 10.0f, 0.0f, 0, "There has been an error in calculating the apparent resistivity values"},
      {"a failed modelling", 10.0f, -0.5f, 3, "Insufficient memory to use this option."},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    for (int i = 0; i < line.s.mdata; ++i) line.s.ares[static_cast<size_t>(i)] = tc.measured;
    cylforwardhook = [&](const CylForward& c, const float*, float* appres) {
      for (int i = 0; i < c.mdata; ++i) appres[i] = tc.modelled;
      return tc.result;
    };
    hl::cleartranscript();
    seam = deconsiptest::SeamRecord{};
    EXPECT_EQ(deconsip(batchcall()), 1);
    cylforwardhook = nullptr;
    EXPECT_EQ(seam.reached, 0);
    std::vector<std::string> shown = hl::texts(plat::EventKind::status);
    for (const auto& b : boxes()) shown.push_back(b.text);
    EXPECT_NE(std::find(shown.begin(), shown.end(), tc.message), shown.end());
  }
}

TEST_F(DeconsipCylinder, TheDataPartShowsTheResistancesAsMeasured) {
  for (const float sign : {-1.0f, 1.0f}) {
    SCOPED_TRACE(sign);
    measure(sign, 50.0f);
    std::filesystem::remove(out.file("job.inv"));
    seam = deconsiptest::SeamRecord{};
    ASSERT_EQ(deconsip(batchcall()), 1);
    ASSERT_EQ(seam.reached, 1);
    const std::string& text = seam.datapart;
    const resultsscan::Scan s = resultsscan::scan(std::vector<unsigned char>(text.begin(), text.end()));
    EXPECT_EQ(s.cylflag, 1) << s.error;
    EXPECT_FLOAT_EQ(s.cylradius, 1.0f);
    EXPECT_EQ(s.ncylelec, kElectrodes);
    EXPECT_EQ(s.cyltype, 1);
    ASSERT_EQ(s.obs.size(), static_cast<size_t>(line.s.mdata));
    for (size_t i = 0; i < s.obs.size(); ++i) {
      const float given = line.s.ares[i];
      EXPECT_NEAR(s.obs[i], given, 1e-4f * std::fabs(given) + 1e-7f) << i;
    }
    EXPECT_TRUE(s.results);
    EXPECT_EQ(s.nlayers, kRings);
    EXPECT_EQ(s.nblocks, line.g.nblocks);
  }
}

TEST_F(DeconsipCylinder, SpectralDataKeepTheirScaleAndWaitForTheirOwnDataPart) {
  measure(1.0f, 50.0f);
  line.s.sipform = 1;
  ASSERT_EQ(deconsip(batchcall()), 1);
  ASSERT_EQ(seam.reached, 1);
  for (size_t i = 0; i < seam.datfac.size(); ++i) {
    EXPECT_EQ(seam.datfac[i], 1.0f) << i;
    EXPECT_EQ(seam.obs[i], line.s.ares[i]) << i;
  }
  // No data part yet: nothing under the results file's name.
  EXPECT_FALSE(plat::fileexists(out.file("job.inv").c_str()));
}

TEST_F(DeconsipCylinder, EveryModellingOfTheRunTakesItsSign) {
  // The later stages model through the same call: its values and Jacobian
  // come with the run's sign.
  const Modelled at20 = model(20.0f);
  const size_t m = static_cast<size_t>(line.s.mdata), n = static_cast<size_t>(line.g.nblocks);
  const std::vector<float> resist(n, 20.0f);
  for (const int sign : {1, -1}) {
    SCOPED_TRACE(sign);
    DriverRun run(DriverKind::sip, batchcall());
    driverentry(run);
    ASSERT_EQ(sipsetup(run), kOk);
    run.cylsign = sign;
    std::vector<float> values(m), jacobian(m * n);
    const std::string path = work.file("stage.jac");
    ASSERT_EQ(cylmodelblocks(run, resist.data(), 1, values.data(), path.c_str()), 0);
    ASSERT_EQ(loadjacob(path.c_str(), jacobian.data(), line.s.mdata, line.g.nblocks), 0);
    auto same = [](float got, float want) { EXPECT_NEAR(got, want, 1e-5f * std::fabs(want) + 1e-12f); };
    for (size_t i = 0; i < m; ++i) same(values[i], static_cast<float>(sign) * at20.values[i]);
    for (size_t k = 0; k < m * n; ++k) same(jacobian[k], static_cast<float>(sign) * at20.jacobian[k]);
    // Without the Jacobian only the values are turned.
    std::fill(values.begin(), values.end(), 0.0f);
    ASSERT_EQ(cylmodelblocks(run, resist.data(), 0, values.data()), 0);
    for (size_t i = 0; i < m; ++i) same(values[i], static_cast<float>(sign) * at20.values[i]);
    driverexit(run);
  }
}

TEST_F(DeconsipCylinder, EveryFailingAllocationIsReportedAndLeavesNothingBehind) {
  measure(1.0f, 50.0f);
  readfiles = false;
  failingallocations();
}

}  // namespace
