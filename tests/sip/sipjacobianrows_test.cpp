// The spectral-IP Jacobian rows of cylinder data, built from the DC
// sensitivity of the real cylinder modelling, against the complex cylinder
// modelling and against the Cole-Cole derivatives of a homogeneous cylinder.
//
// Both cylinder modellings give their apparent values in steps of about
// 5e-6 of the value, scattered by up to about 5e-5: the float pair
// potentials are far larger than their four-electrode differences. One
// block's tau, c or m moves the normalised real part by only about 1e-4 per
// unit of ln v, so a finite difference of one block sits in that scatter.
// The rows are therefore checked on sets of blocks moved together, with a
// step of 0.2 in ln v.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "cyltestmesh.h"
#include "data/progress.h"
#include "data/survey.h"
#include "lsq/workfiles.h"
#include "platform/headless/headless.h"
#include "sip/colecole.h"
#include "sip/cylfem.h"
#include "sip/sipjacobian.h"

namespace {

using cyltest::Data;
using cyltest::Mesh;
using Cd = std::complex<double>;

constexpr float kRho0 = 100.0f, kCharge = 0.1f, kTau = 0.316228f, kC = 0.4f;
constexpr int kFreqs = 2;
constexpr float kFreq[kFreqs] = {0.3f, 3.0f};

// The Cole-Cole response, written out here as the test's own reference.
Cd colecoleref(double rho0, double m, double tau, double c, double f) {
  const Cd iwt(0, 2 * M_PI * f * tau);
  return rho0 * (1.0 - m * (1.0 - 1.0 / (1.0 + std::pow(iwt, c))));
}

// Wenner data (a = 1, 2) round 8 electrodes over 3 rings of blocks, a
// homogeneous Cole-Cole model, its DC response and the rows of all four
// groups.
class SipJacobianRows : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    plat::headless::usefakeclock();
    quitflag = 0;
    std::vector<int> x, a;
    std::vector<float> nf;
    for (int s = 1; s <= 2; ++s)
      for (int e = 1; e <= 8; e += s) x.push_back(e), a.push_back(s), nf.push_back(1.0f);
    data = std::make_unique<Data>(mesh, kWenner, x, a, nf);
    n = mesh.nblocks();
    m = data->f.mdata;
    width = 2 * kFreqs * static_cast<size_t>(m);
    const size_t nn = static_cast<size_t>(n);
    params.assign(4 * nn, 0.0f);
    std::fill_n(params.begin(), nn, kTau);
    std::fill_n(params.begin() + nn, nn, kC);
    std::fill_n(params.begin() + 2 * nn, nn, kCharge);
    std::fill_n(params.begin() + 3 * nn, nn, kRho0);

    const std::string jacpath = ::testing::TempDir() + "sipjacrows_" + std::to_string(getpid()) + ".dat";
    const std::vector<float> rho0(nn, kRho0);
    rhodc.assign(static_cast<size_t>(m), 0.0f);
    dcjac.assign(nn * static_cast<size_t>(m), 0.0f);
    data->f.jacpath = jacpath.c_str();
    data->f.jacreq = 1;
    ASSERT_EQ(calresfemcyl(data->f, rho0.data(), rhodc.data()), 0);
    data->f.jacreq = 0;
    ASSERT_EQ(loadjacob(jacpath.c_str(), dcjac.data(), m, n), 0);
    std::remove(jacpath.c_str());
    sipdcsensitivity(n, m, rho0.data(), rhodc.data(), 0, dcjac.data());
    rows.assign(4 * nn * width, 0.0f);
    sipjacobian(4, n, m, kFreqs, kFreq, params.data(), dcjac.data(), rhodc.data(), rows.data());
  }

  // The normalised complex response of the model p: real parts of every
  // frequency, then the imaginary parts.
  std::vector<float> response(const std::vector<float>& p) {
    const size_t nn = static_cast<size_t>(n), fm = kFreqs * static_cast<size_t>(m);
    std::vector<float> re(fm), im(fm), out(width), rre(nn), rim(nn);
    for (size_t k = 0; k < kFreqs; ++k) {
      for (size_t j = 0; j < nn; ++j) {
        const Cd r = colecoleref(p[3 * nn + j], p[2 * nn + j], p[j], p[nn + j], kFreq[k]);
        rre[j] = static_cast<float>(r.real());
        rim[j] = static_cast<float>(r.imag());
      }
      EXPECT_EQ(calresfemcylsip(data->f, rre.data(), rim.data(), re.data() + k * m, im.data() + k * m), 0);
    }
    chargesip(m, re.data(), im.data(), out.data(), out.data() + fm, rhodc.data(), kFreqs);
    return out;
  }

  const Mesh mesh{8, 3};
  std::unique_ptr<Data> data;
  int n = 0, m = 0;
  size_t width = 0;
  std::vector<float> params, rhodc, dcjac, rows;
};

// Measured at h 0.2: real halves within 7.5 % and imaginary halves within
// 4 % of the half's largest entry; the rho0 rows show the same 3.5 %, the
// DC Jacobian's own difference from its modelling. Bounds 10 % and 6 %.
TEST_F(SipJacobianRows, RowsOfBlockSetsMatchTheComplexModelling) {
  const struct {
    const char* id;
    int first, count;  // blocks, in block order
  } sets[] = {{"half the outer ring", 0, 8}, {"the middle ring", 16, 16}};
  const char* names[4] = {"tau", "c", "m", "rho0"};
  const double h = 0.2;
  const size_t half = width / 2;
  for (const auto& set : sets)
    for (int g = 0; g < 4; ++g) {
      SCOPED_TRACE(testing::Message() << set.id << ", " << names[g]);
      std::vector<float> up = params, down = params;
      std::vector<double> row(width, 0.0);
      for (int j = set.first; j < set.first + set.count; ++j) {
        const size_t at = static_cast<size_t>(g * n + j);
        up[at] = static_cast<float>(params[at] * std::exp(h));
        down[at] = static_cast<float>(params[at] * std::exp(-h));
        for (size_t d = 0; d < width; ++d) row[d] += rows[at * width + d];
      }
      const std::vector<float> ru = response(up), rd = response(down);
      for (const size_t start : {size_t{0}, half}) {
        double scale = 0, worst = 0;
        for (size_t d = start; d < start + half; ++d) scale = std::max(scale, std::fabs(row[d]));
        ASSERT_GT(scale, 0.0);
        for (size_t d = start; d < start + half; ++d)
          worst = std::max(worst, std::fabs(row[d] - (double(ru[d]) - rd[d]) / (2 * h)) / scale);
        EXPECT_LT(worst, start == 0 ? 0.10 : 0.06) << (start == 0 ? "real" : "imaginary") << " half";
      }
    }
}

// A homogeneous cylinder's complex response is rho*(w) / rho0 times its DC
// response, so the rows of a group summed over all blocks are -d rho* /
// d ln v / rho0 at each frequency, times the DC Jacobian's sum over the
// blocks over the value (1 within the 5 % of the real modelling).
TEST_F(SipJacobianRows, RowSumsOfAHomogeneousCylinderAreTheColeColeDerivatives) {
  const double h = 1e-5;
  const double v[4] = {kTau, kC, kCharge, kRho0};
  const size_t fm = width / 2;
  for (int g = 0; g < 4; ++g)
    for (size_t k = 0; k < kFreqs; ++k) {
      SCOPED_TRACE(testing::Message() << "group " << g << " frequency " << kFreq[k]);
      double up[4], down[4];
      for (int q = 0; q < 4; ++q) up[q] = down[q] = v[q];
      up[g] *= std::exp(h);
      down[g] *= std::exp(-h);
      const Cd deriv = (colecoleref(up[3], up[2], up[0], up[1], kFreq[k]) -
                        colecoleref(down[3], down[2], down[0], down[1], kFreq[k])) /
                       (2 * h);
      const Cd want = -deriv / static_cast<double>(kRho0);
      for (int i = 0; i < m; ++i) {
        double re = 0, im = 0;
        for (int j = 0; j < n; ++j) {
          const float* row = rows.data() + static_cast<size_t>(g * n + j) * width;
          re += row[k * m + i];
          im += row[fm + k * m + i];
        }
        EXPECT_NEAR(re, want.real(), 0.05 * std::abs(want)) << "datum " << i;
        EXPECT_NEAR(im, want.imag(), 0.05 * std::abs(want)) << "datum " << i;
      }
    }
}

}  // namespace
