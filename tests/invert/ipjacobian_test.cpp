// The IP Jacobian: against a finite difference of the apparent chargeability
// for every inverted variable and transform, the same bytes whole and in
// blocks of 64 rows, and its failures.
#include "invert/ipjacobian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "forward/calresis.h"
#include "forward/fdmodeltest.h"
#include "forward/fdsurvey.h"
#include "forward/fwdmesh.h"
#include "invert/ipparam.h"
#include "lsq/lsqtestutil.h"
#include "lsq/workfiles.h"
#include "platform/memory.h"

namespace {

using fdsurvey::readfloats;

class IpJacobian : public fdsurvey::ModellingTest {
 protected:
  // Calculated values of the line's blocks at the resistivities res in the
  // variable meastype; with jac the Jacobian goes to the JacobianFile.
  std::vector<float> model(fdsurvey::Line& l, const std::vector<float>& res, int meastype, bool jac) {
    l.blockres = res;
    l.applyblocks();
    l.jacpath = tmp_.file("gradarra.dat");
    firstelecnode = fdsurvey::kEnds;
    lastelecnode = l.eleccol(l.iss);
    FwdCall& c = l.prepare(jac ? 1 : 0);
    c.meastype = meastype;
    EXPECT_EQ(calresis(c), 0);
    return l.appres;
  }
};

TEST_F(IpJacobian, MatchesAFiniteDifferenceOfTheApparentChargeability) {
  // The chain formulas are first-order forms: they take the Jacobian of the
  // resistivity model for that of the IP-affected one and drop 1 / (1 - m).
  // With chargeabilities of 3-5 % the IP Jacobian is, like the resistivity
  // Jacobian it comes from, 1.145 times the perturbation derivative (the
  // trapezoid weights of its wavenumber integral), within 4.5 % for the
  // Jacobian itself plus 3 m_max = 15 % for the first-order chain, and within
  // 2e-4 of the largest element where the derivative is small.
  fdsurvey::Line l = fdsurvey::makeline(16, 1, fdsurvey::alllevels(1, 16, 4), 6);
  const int n = l.nblocks(), m = l.mdata();
  std::vector<float> rho(static_cast<size_t>(n), 100.0f), chg(static_cast<size_t>(n), 0.03f);
  rho[35] = 20.0f;
  chg[20] = 0.05f;
  chg[36] = 0.04f;
  const float mmax = 0.05f;
  auto affected = [&](const std::vector<float>& c) {
    std::vector<float> r(rho.size());
    for (size_t j = 0; j < r.size(); ++j) r[j] = rho[j] / (1.0f - c[j]);
    return r;
  };
  for (int inv : {0, 1, 2}) {
    const std::vector<float> dc = model(l, rho, inv, true);  // the JacobianFile of rho
    std::vector<float> weight(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) weight[static_cast<size_t>(i)] = 1.0f / std::fabs(dc[static_cast<size_t>(i)]);
    if (inv != 0) {  // the weighted Jacobian of resistances and apparent resistivities
      l.jacfactor = weight;
      model(l, rho, inv, true);
    }
    const std::vector<float> ip = model(l, affected(chg), inv, false);
    std::vector<float> factor(static_cast<size_t>(m));
    ipdatafactors(inv, m, dc.data(), ip.data(), weight.data(), factor.data());
    for (int t : {kIpLinear, kIpSqrt, kIpLog}) {
      SCOPED_TRACE(testing::Message() << "invvariable " << inv << " transform " << t);
      std::vector<float> c0 = chg, p0(static_cast<size_t>(n)), chain(static_cast<size_t>(n));
      ipparam(t, n, c0.data(), p0.data());
      ipchainfactors(t, n, c0.data(), p0.data(), chain.data());
      IpJacobianCall call;
      const std::string ipfile = tmp_.file("gradarra.dpp");
      call.jacfile = l.jacpath.c_str();
      call.ipjacfile = ipfile.c_str();
      call.n = n;
      call.m = m;
      call.chain = chain.data();
      call.factor = factor.data();
      ASSERT_EQ(ipjacobian(call), kIpJacOk);
      const std::vector<float> jip = readfloats(ipfile);
      double largest = 0;
      for (float v : jip) largest = std::fmax(largest, std::fabs(v));
      for (int j : {20, 35, 36, 52}) {
        // Central difference in the parameter p of the transform.
        const double h = 0.1 * std::fabs(p0[static_cast<size_t>(j)]);
        std::vector<double> ma[2];
        for (int side = 0; side < 2; ++side) {
          std::vector<float> c = c0, p = p0;
          const float change = static_cast<float>(side == 0 ? -h : h);
          ipupdatep(t, 1, &c[static_cast<size_t>(j)], &p[static_cast<size_t>(j)], &change);
          const std::vector<float> moved = model(l, affected(c), inv, false);
          for (int i = 0; i < m; ++i)
            ma[side].push_back(1.0 - static_cast<double>(dc[static_cast<size_t>(i)]) / moved[static_cast<size_t>(i)]);
        }
        for (int i = 0; i < m; ++i) {
          const double numeric = 1.145 * (ma[1][static_cast<size_t>(i)] - ma[0][static_cast<size_t>(i)]) / (2 * h);
          const double value = jip[static_cast<size_t>(j) * m + i];
          EXPECT_LE(std::fabs(value - numeric), (0.045 + 3 * mmax) * std::fabs(numeric) + 2e-4 * largest)
              << "block " << j << " datum " << i << ": " << value << " vs " << numeric;
        }
      }
    }
  }
}

TEST_F(IpJacobian, RowsInBlocksGiveTheWholeMatrixBitForBit) {
  // 150 parameter rows: two full blocks of 64 and a short one.
  const int n = 150, m = 37;
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> jac(static_cast<size_t>(n) * m), chain(n), factor(m);
  for (float& v : jac) v = u(rng);
  for (float& v : chain) v = 0.1f + std::fabs(u(rng));
  for (float& v : factor) v = 0.5f + std::fabs(u(rng));
  const std::string jacfile = tmp_.file("gradarra.dat");
  ASSERT_EQ(savejacob(jacfile.c_str(), jac.data(), m, n), 0);

  std::vector<float> got[2];
  double sums[2][2];
  for (int whole : {0, 1}) {
    const std::string out = tmp_.file(whole ? "whole.dpp" : "rows.dpp");
    IpJacobianCall c;
    c.jacfile = jacfile.c_str();
    c.ipjacfile = out.c_str();
    c.n = n;
    c.m = m;
    c.chain = chain.data();
    c.factor = factor.data();
    c.whole = whole == 1;
    plat::resetworkpeak();
    const uint64_t before = plat::workbyteslive();
    ASSERT_EQ(ipjacobian(c), kIpJacOk);
    const uint64_t held = plat::workbytespeak() - before;
    // In blocks only one buffer of 64 rows is held at a time.
    if (!whole) EXPECT_LE(held, uint64_t{kIpJacobianRows} * m * sizeof(float));
    else EXPECT_GE(held, uint64_t{n} * m * sizeof(float));
    got[whole] = readfloats(out);
    sums[whole][0] = c.sumres;
    sums[whole][1] = c.sumip;
  }
  ASSERT_EQ(got[0].size(), jac.size());
  EXPECT_EQ(std::memcmp(got[0].data(), got[1].data(), jac.size() * sizeof(float)), 0);
  EXPECT_EQ(sums[0][0], sums[1][0]);
  EXPECT_EQ(sums[0][1], sums[1][1]);
  // Each element is chain x J x factor, the sums those of |J| and |J_ip|.
  double sumres = 0, sumip = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < m; ++i) {
      const double v = jac[static_cast<size_t>(j) * m + i];
      const double want = static_cast<double>(chain[j]) * v * factor[i];
      EXPECT_NEAR(got[0][static_cast<size_t>(j) * m + i], want, 1e-6 * std::fabs(want));
      sumres += std::fabs(v);
      sumip += std::fabs(want);
    }
  EXPECT_NEAR(sums[0][0], sumres, 1e-9 * sumres);
  EXPECT_NEAR(sums[0][1], sumip, 1e-6 * sumip);
}

TEST_F(IpJacobian, FailuresAreReported) {
  const int n = 4, m = 3;
  std::vector<float> jac(n * m, 1.0f), chain(n, 1.0f), factor(m, 1.0f);
  const std::string jacfile = tmp_.file("gradarra.dat"), out = tmp_.file("gradarra.dpp");
  IpJacobianCall c;
  c.jacfile = jacfile.c_str();
  c.ipjacfile = out.c_str();
  c.n = n;
  c.m = m;
  c.chain = chain.data();
  c.factor = factor.data();
  EXPECT_EQ(ipjacobian(c), kIpJacFile);  // no JacobianFile
  ASSERT_EQ(savejacob(jacfile.c_str(), jac.data(), m, n - 1), 0);
  EXPECT_EQ(ipjacobian(c), kIpJacFile);  // one row short
  ASSERT_EQ(savejacob(jacfile.c_str(), jac.data(), m, n), 0);
  plat::failonealloc(0);
  EXPECT_EQ(ipjacobian(c), kIpJacMemory);
  plat::failonealloc(-1);
  EXPECT_EQ(ipjacobian(c), kIpJacOk);
}

}  // namespace
