// Spectral-IP test data: the Cole-Cole response written out in the tests'
// own form, the components of a homogeneous Cole-Cole model at two
// frequencies in the scale of each datum's measured value, and the entry of
// the spectral-IP stage with that model's resistivity and chargeability,
// and the fixture of the stage's tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>

#include <gtest/gtest.h>

#include "data/survey.h"
#include "invert/driverrun.h"
#include "sip/colecolework.h"
#include "sip/deconsiptestutil.h"

namespace colecoletest {

constexpr float kRho0 = 100.0f, kCharge = 0.1f, kTau = 0.316228f, kC = 0.4f;
constexpr float kFreq[2] = {0.3f, 3.0f};

inline std::complex<double> colecoleref(double rho0, double m, double tau, double c, double f) {
  const std::complex<double> iwt(0, 2 * M_PI * f * tau);
  return rho0 * (1.0 - m * (1.0 - 1.0 / (1.0 + std::pow(iwt, c))));
}

// The model (kRho0, kCharge, tau, c) at kFreq: every datum's components are
// its measured value times rho(w) / kRho0.
inline void homogeneous(SurveyData& s, float tau, float c) {
  s.sipform = 1;
  s.nfreq = 2;
  const size_t m = static_cast<size_t>(s.mdata);
  s.freq.resize(std::max<size_t>(s.freq.size(), 2));
  s.sipre.resize(std::max(s.sipre.size(), 2 * m));
  s.sipim.resize(std::max(s.sipim.size(), 2 * m));
  for (size_t k = 0; k < 2; ++k) {
    s.freq[k] = kFreq[k];
    const std::complex<double> rho = colecoleref(kRho0, kCharge, tau, c, kFreq[k]);
    for (size_t i = 0; i < m; ++i) {
      s.sipre[k * m + i] = static_cast<float>(s.ares[i] * rho.real() / kRho0);
      s.sipim[k * m + i] = static_cast<float>(s.ares[i] * rho.imag() / kRho0);
    }
  }
}

// The stages of a run replaced by body, entered with the homogeneous model
// of kRho0 and the chargeabilities kCharge of every block in place.
inline std::function<void(DriverRun&)> atentry(std::function<void(DriverRun&)> body) {
  return [body](DriverRun& r) {
    for (int j = 0; j < r.nblocks; ++j) r.a.model[static_cast<size_t>(j)] = kRho0;
    ASSERT_TRUE(commit(r, r.ip.ipchg, static_cast<size_t>(r.nblocks)));
    for (int j = 0; j < r.nblocks; ++j) r.ip.ipchg[static_cast<size_t>(j)] = kCharge;
    body(r);
  };
}

// A run of deconsip on ln rho_a without robust weights, whose stages a test
// replaces; the stage's seams are put back after each test.
class StageTest : public deconsiptest::DeconsipTest {
 protected:
  void SetUp() override {
    DeconsipTest::SetUp();
    invset.invvariable = 0;
    invset.dataconstr = 0;
    invset.robustmodel = 0;
  }
  void TearDown() override {
    sipmisfithook = nullptr;
    sipmodelhook = nullptr;
    DeconsipTest::TearDown();
  }
  // Runs deconsip with body in place of its stages, entered with the
  // homogeneous model of kRho0 and kCharge.
  void run(const std::function<void(DriverRun&)>& body) {
    sipstages.stages = atentry(body);
    resultfile.clear();
    ASSERT_EQ(deconsip(batchcall()), 1);
  }
};

}  // namespace colecoletest
