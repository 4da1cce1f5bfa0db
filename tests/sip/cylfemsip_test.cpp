// The complex cylinder modelling against the real one: a homogeneous complex
// resistivity scales the real values, a real model gives the real modelling's
// values and imaginary values of 0, and blocks sharing one complex factor
// give that factor times the real values of the model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "cyltestmesh.h"
#include "data/progress.h"
#include "data/survey.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/workers.h"
#include "sip/cylfem.h"

namespace {

using cyltest::Data;
using cyltest::Mesh;

class SipCylinderComplex : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    plat::headless::usefakeclock();
    quitflag = 0;
  }
  void TearDown() override {
    plat::failallocsafter(-1);
    plat::setworkerthreads(0);
  }
};

// Wenner and dipole-dipole data round 8 electrodes, with data that wrap
// past electrode 8.
Data wenner(const Mesh& m) { return Data(m, kWenner, {1, 3, 7, 8}, {1, 2, 1, 2}, {1, 1, 1, 1}); }
Data dipole(const Mesh& m) { return Data(m, kDipoleDipole, {1, 7, 4}, {1, 1, 2}, {1, 2, 1}); }

std::vector<float> realmodel(const Mesh& m) {
  std::vector<float> r(static_cast<size_t>(m.nblocks()));
  for (int b = 0; b < m.nblocks(); ++b) r[static_cast<size_t>(b)] = 3.0f + std::cos(0.37f * b) + (b % 7) * 0.25f;
  return r;
}

TEST_F(SipCylinderComplex, RealModelGivesTheRealValuesAndZeroImaginaryParts) {
  plat::setworkerthreads(1);  // every progress line on the calling thread
  const Mesh mesh(8);
  for (Data d : {wenner(mesh), dipole(mesh)}) {
    const std::vector<float> re = realmodel(mesh), im(re.size(), 0.0f);
    std::vector<float> ref(static_cast<size_t>(d.f.mdata)), are(ref.size(), -1), aim(ref.size(), -1);
    ASSERT_EQ(calresfemcyl(d.f, re.data(), ref.data()), 0);
    ASSERT_EQ(calresfemcylsip(d.f, re.data(), im.data(), are.data(), aim.data()), 0);
    for (size_t i = 0; i < ref.size(); ++i) {
      EXPECT_EQ(are[i], ref[i]) << i;  // the complex kernels follow the real operations
      EXPECT_EQ(aim[i], 0.0f) << i;
    }
  }
  std::vector<std::string> lines = plat::headless::texts(plat::EventKind::status);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Finite-Element SIP Calculations -  93.3% completed"), lines.end());
}

// rho* = c rho, c complex: c times the real values, both parts. The float
// solves of the complex system round apart from the real ones: measured
// within 1.6e-4 of |c value|; bound 3e-4.
TEST_F(SipCylinderComplex, CommonComplexFactorScalesTheRealValues) {
  const Mesh mesh(8);
  const std::complex<double> factors[] = {{1.0, -0.3}, {0.4, 0.9}};
  {
    Data d = dipole(mesh);
    for (bool homogeneous : {true, false}) {
      const std::vector<float> base =
          homogeneous ? std::vector<float>(static_cast<size_t>(mesh.nblocks()), 1.0f) : realmodel(mesh);
      std::vector<float> ref(static_cast<size_t>(d.f.mdata));
      ASSERT_EQ(calresfemcyl(d.f, base.data(), ref.data()), 0);
      for (std::complex<double> c : factors) {
        std::vector<float> re(base.size()), im(base.size());
        for (size_t b = 0; b < base.size(); ++b)
          re[b] = static_cast<float>(c.real() * base[b]), im[b] = static_cast<float>(c.imag() * base[b]);
        std::vector<float> are(ref.size()), aim(ref.size());
        ASSERT_EQ(calresfemcylsip(d.f, re.data(), im.data(), are.data(), aim.data()), 0);
        for (size_t i = 0; i < ref.size(); ++i) {
          const std::complex<double> want = c * static_cast<double>(ref[i]);
          const double size = std::abs(want);
          EXPECT_NEAR(are[i], want.real(), 3e-4 * size) << c << " datum " << i;
          EXPECT_NEAR(aim[i], want.imag(), 3e-4 * size) << c << " datum " << i;
        }
      }
    }
  }
}

TEST_F(SipCylinderComplex, FailuresShowTheirMessages) {
  const Mesh mesh(8, 3);
  Data d = wenner(mesh);
  std::vector<float> re(static_cast<size_t>(mesh.nblocks()), 2.0f), im(re.size(), -0.1f);
  std::vector<float> are(4), aim(4);
  plat::setworkerthreads(1);  // further threads would only fall back on fewer
  int failures = 0;
  for (long n = 0;; ++n) {
    plat::headless::cleartranscript();
    const long before = plat::workalloccount();
    plat::failallocsafter(n);
    const int rc = calresfemcylsip(d.f, re.data(), im.data(), are.data(), aim.data());
    plat::failallocsafter(-1);
    if (plat::workalloccount() - before <= n) {
      EXPECT_EQ(rc, 0);
      break;
    }
    ++failures;
    EXPECT_EQ(rc, kCylNoMemory) << n;
    EXPECT_EQ(plat::headless::texts(plat::EventKind::messagebox), std::vector<std::string>{"Insufficient memory!."})
        << n;
    ASSERT_LT(n, 100);
  }
  EXPECT_GT(failures, 10);
  // A negative real resistivity everywhere fails the first pivot.
  plat::headless::cleartranscript();
  for (size_t b = 0; b < re.size(); ++b) re[b] = -1.0f, im[b] = 0;
  EXPECT_EQ(calresfemcylsip(d.f, re.data(), im.data(), are.data(), aim.data()), 1);
  EXPECT_EQ(plat::headless::texts(plat::EventKind::messagebox), std::vector<std::string>{"Error in envfac sip"});
}

// The wavenumbers side by side give the same bytes as one after another,
// for the real modelling without the Jacobian and for the complex one.
TEST_F(SipCylinderComplex, ThreadsGiveTheSameBytes) {
  const Mesh mesh(8);
  Data d = dipole(mesh);
  const std::vector<float> re = realmodel(mesh);
  std::vector<float> im(re.size());
  for (size_t b = 0; b < im.size(); ++b) im[b] = -0.05f * re[b] * static_cast<float>(b % 3);
  std::vector<float> app[2], are[2], aim[2];
  const int threads[2] = {1, 8};
  for (int t = 0; t < 2; ++t) {
    plat::setworkerthreads(threads[t]);
    app[t].assign(static_cast<size_t>(d.f.mdata), -1), are[t] = app[t], aim[t] = app[t];
    ASSERT_EQ(calresfemcyl(d.f, re.data(), app[t].data()), 0);
    ASSERT_EQ(calresfemcylsip(d.f, re.data(), im.data(), are[t].data(), aim[t].data()), 0);
  }
  EXPECT_EQ(app[0], app[1]);
  EXPECT_EQ(are[0], are[1]);
  EXPECT_EQ(aim[0], aim[1]);
  EXPECT_NE(aim[0][0], 0.0f);
}

}  // namespace
