// The IP step of the cross-borehole inversion: chargeability recovered from
// data modelled by calresisbor, the IP Jacobian on hand values and against
// a finite difference, its streamed and in-memory forms, the IP normal
// equations by storage level, the damping and line-search rules, the
// failure roads, and the results file with its trailer read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "borehole/bore4end.h"
#include "borehole/bore4iter.h"
#include "borehole/deconbor4.h"
#include "bore4itertest.h"
#include "data/ipconvert.h"
#include "data/membudget.h"
#include "data/resultcodes.h"
#include "display/displaystate.h"
#include "display/readifilei.h"
#include "display/readifileitestutil.h"
#include "display/resultsreader.h"
#include "invert/driverrun.h"
#include "invert/iterstep.h"
#include "lsq/workfiles.h"
#include "platform/memory.h"
#include "settings/dialogs.h"
#include "data/servicestestutil.h"

namespace {

namespace hl = plat::headless;
using deconbortest::Bore4Iter;
using deconbortest::Bore4Run;
using deconbortest::body;

// The sections drawn, through the drawing seam.
std::vector<std::string> sectioncaptions, sectionunits, sectiontitles;
int recordsection(const BoreholeSection& b, int*) {
  sectioncaptions.emplace_back(b.section.caption);
  sectionunits.emplace_back(b.section.unittext);
  sectiontitles.emplace_back(b.section.title);
  return kSectionDrawn;
}

std::string textof(const std::string& path) {
  std::string text;
  for (unsigned char ch : deconbortest::bytesof(path)) text += static_cast<char>(ch);
  return text;
}

// The centre of block b in unit spacings.
void blockcentre(const BoreholeModel& m, int b, float& x, float& z) {
  x = z = 0;
  for (size_t k = 0; k < 4; ++k) {
    x += 0.25f * m.cornerx[4 * static_cast<size_t>(b) + k];
    z += 0.25f * m.cornerz[4 * static_cast<size_t>(b) + k];
  }
}

class Bore4Ip : public Bore4Iter {
 protected:
  void SetUp() override {
    Bore4Iter::SetUp();
    hl::usefakeclock(1000);
    invset.convlimit = -1000.0f;  // no convergence stop
    invset.niter = 3;
    invset.showsections = 1;
    mainframe.batchline = 0;
    messpdelay = 50;
    msgline1 = msgline2 = msgline3 = "";
    sectioncaptions.clear(), sectionunits.clear(), sectiontitles.clear();
    boresectiondrawer = &recordsection;
  }
  void TearDown() override {
    boresectiondrawer = &plotsectionsbor4;
    Bore4Iter::TearDown();
  }

  // The stand-in's apparent chargeabilities of chargeabilities chg: with
  // ln c = G ln rho, ma = 1 - c(rho) / c(rho / (1 - m)) = 1 - exp(G ln(1 - m)).
  std::vector<double> apparent(const float* chg) const {
    std::vector<double> ma(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
      double l = 0;
      for (int b = 0; b < n; ++b) l += G[static_cast<size_t>(i) * n + b] * std::log(1.0 - chg[b]);
      ma[static_cast<size_t>(i)] = 1.0 - std::exp(l);
    }
    return ma;
  }
  // IP data (chargeability in mV/V) of the chargeabilities truth(b).
  void ipdata(const std::function<float(int)>& truth) {
    std::vector<float> chg(static_cast<size_t>(n));
    for (int b = 0; b < n; ++b) chg[static_cast<size_t>(b)] = truth(b);
    const std::vector<double> ma = apparent(chg.data());
    markip();
    for (int i = 0; i < m; ++i) s.ipdata[static_cast<size_t>(i)] = static_cast<float>(ma[static_cast<size_t>(i)]);
  }
  void markip() {
    s.iptype = 1;
    s.ipscale = 1000.0f;
    std::snprintf(s.ipunit, sizeof s.ipunit, "%s", "mV/V");
    std::snprintf(s.title, sizeof s.title, "%s", "Chargeable");
  }
  // A run set up as deconbor4 sets up one with IP data, past its first
  // normal equations.
  std::unique_ptr<Bore4Run> ipstarted(int level = 2, bool keep = true) {
    auto t = prepare(level, keep);
    Bore4DriverRun& r = t->r;
    EXPECT_TRUE(boreipstart(r));
    r.ipdatacutoff = 10.0f * r.set.datacutoff;
    r.ipmodelcutoff = 10.0f * r.set.modelcutoff;
    EXPECT_EQ(bore4firstnormeq(r), kOk) << hl::transcripttext();
    return t;
  }
  // One iteration as the loop runs it: the resistivity step, the end of the
  // iteration with the IP step, and the next normal equations.
  static int iteration(Bore4DriverRun& r) {
    if (bore4step(r) != kOk || bore4enditeration(r) != kOk) return 1;
    if (bore4nextnormeq(r) != kOk) return 1;
    r.fmarq = borenextdamping(r.fmarq, r.set.dampmin);
    return kOk;
  }
  // The IP Jacobian file: n rows of m floats.
  std::vector<float> ipjacobianfile(const Bore4DriverRun& r) const {
    const std::vector<unsigned char> b = deconbortest::bytesof(swaptail(r.call.jacfile, "pp"));
    std::vector<float> v(b.size() / 4);
    std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
  }
};

// ---- chargeability from modelled data ----------------------------------------------------------------
// calresisbor models the data twice: rho_dc of a conductive block (10 ohm.m
// in 100) between the boreholes, and rho_ip with that block's chargeability
// at 0.1, so ma = 1 - rho_dc / rho_ip. Over 3 iterations the IP misfit falls
// and the block's chargeability rises from the start toward 0.1, while the
// blocks outside stay low. Data without chargeability keep every block near
// the start (0.0001).
TEST_F(Bore4Ip, ChargeableBlockBetweenTheBoreholes) {
  survey(10, 2.0f, 7.0f, 8);
  m = s.mdata, n = boreholemodel.nblocks;
  boremodellinghook = nullptr;
  std::vector<float> rho(static_cast<size_t>(n), 100.0f), chg(static_cast<size_t>(n), 0.0f);
  std::vector<bool> inside(static_cast<size_t>(n), false);
  markip();
  {
    auto t = prepare();
    Bore4DriverRun& r = t->r;
    for (int b = 0; b < n; ++b) {
      float x = 0, z = 0;
      blockcentre(r.m, b, x, z);
      if (x > 3.0f && x < 6.0f && z > 2.0f && z < 6.0f) {
        inside[static_cast<size_t>(b)] = true;
        chg[static_cast<size_t>(b)] = 0.1f;
      }
    }
    ASSERT_GT(std::count(inside.begin(), inside.end(), true), 0);
    std::vector<float> effective(static_cast<size_t>(n)), dc(static_cast<size_t>(m)), ip(static_cast<size_t>(m));
    for (int b = 0; b < n; ++b) effective[static_cast<size_t>(b)] = rho[static_cast<size_t>(b)] / (1.0f - chg[static_cast<size_t>(b)]);
    ASSERT_EQ(boreforward(r, rho.data(), dc.data()), kOk);
    ASSERT_EQ(boreforward(r, effective.data(), ip.data()), kOk);
    for (int i = 0; i < m; ++i) {
      s.ares[static_cast<size_t>(i)] = dc[static_cast<size_t>(i)];
      s.ipdata[static_cast<size_t>(i)] = 1.0f - dc[static_cast<size_t>(i)] / ip[static_cast<size_t>(i)];
    }
  }
  auto mean = [&](const Bore4DriverRun& r, bool in) {
    double sum = 0;
    int count = 0;
    for (int b = 0; b < n; ++b)
      if (inside[static_cast<size_t>(b)] == in) sum += r.ipmodel[static_cast<size_t>(b)], ++count;
    return sum / count;
  };

  auto t = ipstarted();
  Bore4DriverRun& r = t->r;
  const float start = r.ipmodel[0];
  std::vector<double> block;
  float misfit = r.ipmisfit;
  for (int k = 1; k <= 3; ++k) {
    ASSERT_EQ(iteration(r), kOk) << k << hl::transcripttext();
    EXPECT_LT(r.ipmisfit, misfit) << k;
    misfit = r.ipmisfit;
    block.push_back(mean(r, true));
  }
  // The uniform start is reshaped first; then the block's chargeability
  // climbs (0.0042, 0.0060, 0.0146 from 0.0051 here), well above the rest.
  EXPECT_GT(block[1], block[0]);
  EXPECT_GT(block[2], block[1]);
  EXPECT_GT(block[2], 2.0 * start);
  EXPECT_LT(block[2], 0.1);
  EXPECT_LT(mean(r, false), block[2] / 2);

  for (int i = 0; i < m; ++i) s.ipdata[static_cast<size_t>(i)] = 0.0f;
  auto h = ipstarted();
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(iteration(h->r), kOk) << k;
  for (int b = 0; b < n; ++b) EXPECT_LT(h->r.ipmodel[static_cast<size_t>(b)], 0.002f) << b;
}

// ---- the IP Jacobian -------------------------------------------------------------------------------
// Hand values on the stand-in Jacobian G: s = 2p, and J_ip = s G rho_dc^2 /
// rho_ip^2 for log apparent resistivities, s G rho_dc / rho_ip^2 for
// resistances (the borehole Jacobian carries no datum weight). The file of
// levels 3 and 5 (64 block rows at a time, a short last block) equals the
// one of level 2 (the whole matrix) byte for byte.
TEST_F(Bore4Ip, IpJacobianOnHandValuesWholeAndStreamed) {
  data(body, 12, 12);
  ASSERT_GT(n, 64);
  ASSERT_NE(n % 64, 0);
  markip();
  for (int invvariable : {0, 1}) {
    std::vector<float> level2;
    for (int level : {2, 3, 5}) {
      SCOPED_TRACE(testing::Message() << "invvariable " << invvariable << " level " << level);
      auto t = prepare(level, false);
      Bore4DriverRun& r = t->r;
      ASSERT_TRUE(boreipstart(r));
      r.set.invvariable = invvariable;
      std::vector<float> rhoip(static_cast<size_t>(m));
      for (int b = 0; b < n; ++b) {
        const float p = 0.05f + 0.003f * static_cast<float>(b);
        r.iproot[static_cast<size_t>(b)] = p;
        r.ipmodel[static_cast<size_t>(b)] = p * p;
      }
      for (int i = 0; i < m; ++i) {
        r.calc[static_cast<size_t>(i)] = 50.0f + static_cast<float>(i);
        rhoip[static_cast<size_t>(i)] = 56.0f + 1.5f * static_cast<float>(i);
      }
      ASSERT_EQ(boreipjacobian(r, rhoip.data()), kOk) << hl::transcripttext();
      const std::vector<float> jip = ipjacobianfile(r);
      ASSERT_EQ(jip.size(), static_cast<size_t>(m) * n);
      for (int b = 0; b < n; ++b)
        for (int i = 0; i < m; ++i) {
          const double sfac = 2.0 * (0.05 + 0.003 * b), dc = 50.0 + i, ip = 56.0 + 1.5 * i;
          const double g = static_cast<float>(G[static_cast<size_t>(i) * n + b]);
          const double want = invvariable == 0 ? sfac * g * dc * dc / (ip * ip) : sfac * g * dc / (ip * ip);
          ASSERT_NEAR(jip[static_cast<size_t>(b) * m + i], want, 2e-6 * std::fabs(want)) << b << " " << i;
        }
      if (level == 2) level2 = jip;
      else EXPECT_EQ(std::memcmp(jip.data(), level2.data(), jip.size() * 4), 0);
    }
  }
}

// The IP Jacobian against the change of ma when one block's p changes,
// with calresisbor modelling both (central difference, h = 0.01 on p =
// 0.2, m = 0.04 everywhere), each ratio divided by that of the file's
// resistivity Jacobian to its own difference, so that only the IP formula
// is measured. The formula takes the derivative of the IP-affected values
// as that of the resistivity model and leaves out the 1 / (1 - m) of
// d ln(rho / (1 - m)) / dm: it should come out low by about 2m, (1 - m)^2 =
// 0.92 here. Measured: 0.91 to 1.01 for the data that see the block at
// least a quarter as much as the most sensitive one (down to 0.65 for data
// that see it weakly, where contributions of opposite sign cancel).
TEST_F(Bore4Ip, IpJacobianAgainstAFiniteDifference) {
  survey(10, 2.0f, 7.0f, 8);
  m = s.mdata, n = boreholemodel.nblocks;
  boremodellinghook = nullptr;
  markip();
  for (int i = 0; i < m; ++i) s.ipdata[static_cast<size_t>(i)] = 0.04f;
  auto t = prepare();
  Bore4DriverRun& r = t->r;
  ASSERT_TRUE(boreipstart(r));
  const size_t nn = static_cast<size_t>(n), mm = static_cast<size_t>(m);
  for (size_t b = 0; b < nn; ++b) r.ipmodel[b] = 0.04f, r.iproot[b] = 0.2f;
  auto ma = [&](const std::vector<float>& chg) {
    std::vector<float> effective(nn), ip(mm), out(mm);
    for (size_t b = 0; b < nn; ++b) effective[b] = r.model[b] / (1.0f - chg[b]);
    EXPECT_EQ(boreforward(r, effective.data(), ip.data()), kOk);
    for (size_t i = 0; i < mm; ++i) out[i] = 1.0f - r.calc[i] / ip[i];
    return out;
  };
  std::vector<float> chg(nn, 0.04f), rhoip(mm);
  {
    std::vector<float> effective(nn);
    for (size_t b = 0; b < nn; ++b) effective[b] = r.model[b] / (1.0f - chg[b]);
    ASSERT_EQ(boreforward(r, effective.data(), rhoip.data()), kOk);
  }
  ASSERT_EQ(boreipjacobian(r, rhoip.data()), kOk);
  const std::vector<float> jip = ipjacobianfile(r);
  // A block between the boreholes.
  int block = -1;
  for (int b = 0; b < n && block < 0; ++b) {
    float x = 0, z = 0;
    blockcentre(r.m, b, x, z);
    if (x > 3.5f && x < 5.5f && z > 3.0f) block = b;
  }
  ASSERT_GE(block, 0);
  const double h = 0.01;
  std::vector<float> up = chg, down = chg;
  up[static_cast<size_t>(block)] = static_cast<float>((0.2 + h) * (0.2 + h));
  down[static_cast<size_t>(block)] = static_cast<float>((0.2 - h) * (0.2 - h));
  const std::vector<float> a = ma(up), b = ma(down);
  double largest = 0;
  for (size_t i = 0; i < mm; ++i) largest = std::max(largest, std::fabs((a[i] - b[i]) / (2 * h)));
  ASSERT_GT(largest, 0.0);
  // The resistivity Jacobian of the file against its own difference (ln rho
  // of the block changed by +-0.05), to take its accuracy out of the ratio.
  std::vector<float> jac(nn * mm);
  ASSERT_EQ(loadjacob(r.call.jacfile.c_str(), jac.data(), m, n), 0);
  std::vector<float> rhoup(r.model.data(), r.model.data() + n), rhodown = rhoup, cup(mm), cdown(mm);
  rhoup[static_cast<size_t>(block)] *= std::exp(0.05f);
  rhodown[static_cast<size_t>(block)] *= std::exp(-0.05f);
  ASSERT_EQ(boreforward(r, rhoup.data(), cup.data()), kOk);
  ASSERT_EQ(boreforward(r, rhodown.data(), cdown.data()), kOk);
  int compared = 0;
  for (size_t i = 0; i < mm; ++i) {
    const double fd = (static_cast<double>(a[i]) - b[i]) / (2 * h);
    if (std::fabs(fd) < 0.25 * largest) continue;  // data that see the block weakly
    const double fddc = (std::log(static_cast<double>(cup[i])) - std::log(static_cast<double>(cdown[i]))) / 0.1;
    const double ratio = (jip[static_cast<size_t>(block) * mm + i] / fd) / (jac[static_cast<size_t>(block) * mm + i] / fddc);
    EXPECT_GT(ratio, 0.88) << i;
    EXPECT_LT(ratio, 1.04) << i;
    ++compared;
  }
  EXPECT_GT(compared, 20);
}

// ---- the IP normal equations ---------------------------------------------------------------------
// At levels 1, 2 (in memory and streamed), 3 and 5 the right-hand side is
// J_ip^T e and the matrix J_ip^T J_ip, with J_ip formed here from G, and
// each level shows its status texts.
TEST_F(Bore4Ip, IpNormalEquationsAtEveryLevel) {
  struct Case {
    int level;
    bool keep;
    const char* text;
  };
  const Case cases[] = {{1, false, nullptr},
                        {2, true, nullptr},
                        {2, false, "Calculating normal equations.."},
                        {3, false, "Calculating normal equations..."},
                        {5, false, "Calculating normal equations....."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.keep);
    data(body);
    ipdata([](int b) { return b < 4 ? 0.08f : 0.02f; });
    auto t = prepare(c.level == 1 ? 2 : c.level, c.keep);
    Bore4DriverRun& r = t->r;
    if (c.level == 1) r.storage.level = 1;
    ASSERT_TRUE(boreipstart(r));
    r.ipdatacutoff = 10.0f * r.set.datacutoff;
    ASSERT_TRUE(takebuffer(r.ipresid, static_cast<size_t>(m), 0.0f));
    for (int i = 0; i < m; ++i) r.ipresid[static_cast<size_t>(i)] = s.ipdata[static_cast<size_t>(i)] - r.ipcalc[static_cast<size_t>(i)];
    std::vector<float> rhoip(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) rhoip[static_cast<size_t>(i)] = 1.1f * r.calc[static_cast<size_t>(i)];
    ASSERT_EQ(boreipjacobian(r, rhoip.data()), kOk);
    // J_ip(b, i) = 2 p_b G(i, b) / 1.1^2 in float, as the file holds it.
    auto jip = [&](int b, int i) {
      const float f = (r.calc[static_cast<size_t>(i)] / rhoip[static_cast<size_t>(i)]) *
                      (r.calc[static_cast<size_t>(i)] / rhoip[static_cast<size_t>(i)]);
      return static_cast<double>(2.0f * r.iproot[static_cast<size_t>(b)] *
                                 static_cast<float>(G[static_cast<size_t>(i) * n + b]) * f);
    };
    hl::cleartranscript();
    std::vector<double> rhs(static_cast<size_t>(n));
    std::vector<float> weights(static_cast<size_t>(m), 1.0f);
    ASSERT_EQ(boreipnormeq(r, rhs.data(), weights.data()), kOk) << hl::transcripttext();
    EXPECT_TRUE(shown("Calculating normal equations."));
    if (c.text) { EXPECT_TRUE(shown(c.text)); }
    for (int a = 0; a < n; ++a) {
      double want = 0;
      for (int i = 0; i < m; ++i) want += jip(a, i) * r.ipresid[static_cast<size_t>(i)];
      ASSERT_NEAR(rhs[static_cast<size_t>(a)], want, 1e-6 * (1 + std::fabs(want))) << a;
    }
    std::vector<double> packed(static_cast<size_t>(n) * (n + 1) / 2);
    if (c.level == 5) {
      ASSERT_EQ(loadhess(swaptail(r.call.hessfile, "pp").c_str(), packed.data(), n), 0);
    } else {
      ASSERT_TRUE(r.matrixready);
      std::copy(r.normeq.data(), r.normeq.data() + packed.size(), packed.begin());
    }
    size_t at = 0;
    for (int a = 0; a < n; ++a)
      for (int b = c.level == 5 ? 0 : a; b < (c.level == 5 ? a + 1 : n); ++b, ++at) {
        double want = 0;
        for (int i = 0; i < m; ++i) want += jip(a, i) * jip(b, i);
        ASSERT_NEAR(packed[at], want, 1e-9 + 1e-6 * std::fabs(want)) << a << " " << b;
      }
    // The resistivity HessianFile is not the IP one.
    EXPECT_TRUE(plat::fileexists(swaptail(r.call.hessfile, "pp").c_str()));
  }
}

// A level-3 IP matrix that cannot be written (a folder in the place of the
// IP Hessian file): "Error in calculating normal equations" on the status
// line for 3 s, and the run ends without trailer.
TEST_F(Bore4Ip, Level3FailureShowsItsStatusFor3Seconds) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  data(body);
  ipdata([](int b) { return b < 4 ? 0.08f : 0.02f; });
  auto t = prepare(3, false);
  Bore4DriverRun& r = t->r;
  ASSERT_TRUE(boreipstart(r));
  ASSERT_TRUE(takebuffer(r.ipresid, static_cast<size_t>(m), 0.01f));
  std::vector<float> rhoip(r.calc.data(), r.calc.data() + m);
  ASSERT_EQ(boreipjacobian(r, rhoip.data()), kOk);
  const std::string iphess = swaptail(r.call.hessfile, "pp");
  std::filesystem::remove(iphess);
  ASSERT_TRUE(std::filesystem::create_directory(iphess));
  hl::cleartranscript();
  const uint32_t before = plat::tickcount();
  std::vector<double> rhs(static_cast<size_t>(n));
  std::vector<float> weights(static_cast<size_t>(m), 1.0f);
  EXPECT_NE(boreipnormeq(r, rhs.data(), weights.data()), kOk);
  EXPECT_EQ(r.road, kRoadError);
  EXPECT_TRUE(shown("Error in calculating normal equations")) << hl::transcripttext();
  EXPECT_GE(plat::tickcount() - before, 3000u);
  EXPECT_TRUE(boxes().empty());
  std::filesystem::remove(iphess);
}

// Without the 64-row buffer of the streamed IP Jacobian: the box
// interactively, the message dialog in a batch run; the run ends.
TEST_F(Bore4Ip, NoRowBufferForTheIpJacobian) {
  data(body);
  ipdata([](int b) { return b < 4 ? 0.08f : 0.02f; });
  for (int batch : {0, 1}) {
    SCOPED_TRACE(batch);
    auto t = prepare(3, false);
    Bore4DriverRun& r = t->r;
    r.call.batchjobs = batch;
    ASSERT_TRUE(boreipstart(r));
    msgline2 = msgline3 = "";
    hl::cleartranscript();
    std::vector<float> rhoip(r.calc.data(), r.calc.data() + m);
    plat::failonealloc(0);
    EXPECT_NE(boreipjacobian(r, rhoip.data()), kOk);
    plat::failonealloc(-1);
    EXPECT_EQ(r.road, kRoadError);
    const auto shownboxes = hl::entries(plat::EventKind::messagebox);
    if (batch == 0) {
      ASSERT_EQ(shownboxes.size(), 1u);
      EXPECT_EQ(shownboxes[0].text,
                "Insufficient free memory for\nIP calculations. If you have other\nactive programs in memory, "
                "please\nexit from them.");
      EXPECT_EQ(shownboxes[0].caption, "Error Message");
    } else {
      EXPECT_TRUE(shownboxes.empty());
      EXPECT_EQ(msgline2, "Insufficient free memory");
      EXPECT_EQ(msgline3, "for IP calculations.");
    }
  }
}

// ---- the rules -------------------------------------------------------------------------------------
TEST(Bore4IpRules, DampingOfTheStepAndCarriedDamping) {
  // ipdamp x fmarq, or the carried damping with optdamp 1.
  EXPECT_FLOAT_EQ(boreipdamping(0, 0.5f, 0.2f, 7.0f), 0.1f);
  EXPECT_FLOAT_EQ(boreipdamping(1, 0.5f, 0.2f, 7.0f), 7.0f);
  struct Case {
    float carried;
    int filtertype, iter;
    float want;
  };
  // ipdamp 0.5, dampmin 0.02: the floor is 0.01.
  const Case cases[] = {
      {0.1f, 0, 3, 0.055f},                          // 0.55 x itself
      {0.1f, 1, 3, 0.055f},                          // above the floor the filter type does not count
      {0.015f, 0, 3, 0.01f},                         // 0.00825 is below the floor
      {0.015f, 1, 3, 0.01f * 0.975f * 0.975f * 0.975f},  // at the floor with filtertype 1: x 0.975^k
      {0.01f / 0.55f, 1, 2, 0.01f * 0.975f * 0.975f},    // reaching the floor exactly counts
  };
  for (const Case& c : cases)
    EXPECT_NEAR(boreipcarried(c.carried, 0.5f, 0.02f, c.filtertype, c.iter), c.want, 1e-7f)
        << c.carried << " " << c.filtertype;
}

// (B / 4) / mdata - 4 rows, nblocks / 2 when that exceeds nblocks, and at
// least one row however little memory or few data there are.
TEST(Bore4IpRules, LineSearchRowBlocks) {
  struct Case {
    int64_t budget;
    int mdata, nblocks;
    int64_t want;
  };
  const Case cases[] = {
      {4 * 100 * 30, 100, 40, 26},  // 30 - 4
      {4 * 100 * 5, 100, 40, 1},    // 5 - 4
      {4 * 100 * 4, 100, 40, 1},    // 0 rows
      {100, 100, 40, 1},            // less than one row: negative
      {0, 0, 40, 1},
      {4 * 100 * 100, 100, 40, 20},  // 96 rows exceed 40 blocks: 40 / 2
      {4 * 100 * 44, 100, 40, 40},   // exactly the blocks
  };
  for (const Case& c : cases) EXPECT_EQ(boreiplinerows(c.budget, c.mdata, c.nblocks), c.want) << c.budget;
}

// ---- the step on the stand-in ------------------------------------------------------------------------
// The damping of the step: without optdamp the carried damping stays as the
// start set it (ipdamp x dampinit); with optdamp it becomes 0.55 x itself
// or 0.55 x the trial's (x 0.45 after a fall, x 1.9 otherwise), at least the
// floor.
TEST_F(Bore4Ip, CarriedDampingOfTheStep) {
  for (int optdamp : {0, 1}) {
    SCOPED_TRACE(optdamp);
    invset.optdamp = optdamp;
    data(body);
    ipdata([](int b) { return b < 4 ? 0.08f : 0.02f; });
    auto t = ipstarted();
    Bore4DriverRun& r = t->r;
    const float start = r.set.ipdamp * r.set.dampinit;
    EXPECT_FLOAT_EQ(r.ipdamping, start);
    ASSERT_EQ(bore4step(r), kOk);
    const float before = r.ipmisfit;
    ASSERT_EQ(bore4ipstep(r), kOk) << hl::transcripttext();
    if (optdamp == 0) {
      EXPECT_FLOAT_EQ(r.ipdamping, start);
      continue;
    }
    const float kept = boreipcarried(start, r.set.ipdamp, r.set.dampmin, r.filtertype, 1);
    const float fell = boreipcarried(start * 0.45f, r.set.ipdamp, r.set.dampmin, r.filtertype, 1);
    const float rose = boreipcarried(start * 1.9f, r.set.ipdamp, r.set.dampmin, r.filtertype, 1);
    EXPECT_TRUE(r.ipdamping == kept || r.ipdamping == fell || r.ipdamping == rose) << r.ipdamping;
    EXPECT_LT(r.ipmisfit, before);
  }
  invset.optdamp = 0;
}

// A line search whose model does worse (its modelling spoiled here) shows
// "Line search failed!" and puts back the IP model with its calculated
// values, residuals and misfit, so the block of the iteration describes
// the model kept.
TEST_F(Bore4Ip, FailedLineSearchPutsBackTheModelWithItsValues) {
  data(body);
  ipdata([](int b) { return b < 4 ? 0.08f : 0.02f; });
  auto t = ipstarted();
  Bore4DriverRun& r = t->r;
  ASSERT_EQ(bore4step(r), kOk);
  // The IP step models the start, the step and (iteration 1) the line search.
  const int first = calls;
  tweak = [first](BoreholeForward& f, int call) {
    if (call > first + 2)
      for (int i = 0; i < f.mdata; ++i) f.appres[i] *= 3.0f;
    return 0;
  };
  hl::cleartranscript();
  ASSERT_EQ(bore4ipstep(r), kOk) << hl::transcripttext();
  tweak = nullptr;
  EXPECT_EQ(calls, first + 3);  // no golden step
  EXPECT_TRUE(shown("Line search failed!"));
  const std::vector<double> ma = apparent(r.ipmodel.data());
  double sum = 0;
  for (int i = 0; i < m; ++i) {
    const size_t k = static_cast<size_t>(i);
    EXPECT_NEAR(r.ipcalc[k], ma[k], 1e-5) << i;
    EXPECT_NEAR(r.ipresid[k], s.ipdata[k] - ma[k], 1e-5) << i;
    sum += (s.ipdata[k] - ma[k]) * (s.ipdata[k] - ma[k]);
  }
  EXPECT_NEAR(r.ipmisfit, std::sqrt(sum / m), 1e-6);
  // The block written: the misfit of the model kept, in mV/V.
  EXPECT_NEAR(r.itermisfitip[1], 1000.0 * std::sqrt(sum / m), 1e-3);
}

// ---- the results file -----------------------------------------------------------------------------
// Three iterations: each appends one block with the IP model and values,
// the IP section is drawn after each, the trailer carries the IP statistics
// and the IP misfit of each iteration (worked out here from the final
// values), and the display window's reader takes the file back whole.
TEST_F(Bore4Ip, ResultsFileWithIpReadsBackWhole) {
  data(body);
  ipdata([](int b) { return b < 4 ? 0.08f : 0.02f; });
  auto t = prepare();
  Bore4DriverRun& r = t->r;
  ASSERT_TRUE(boreipstart(r));
  r.ipdatacutoff = 10.0f * r.set.datacutoff;
  r.ipmodelcutoff = 10.0f * r.set.modelcutoff;
  bore4iterate(r);
  ASSERT_EQ(r.iter, 3) << hl::transcripttext();
  ASSERT_NE(r.road, kRoadError);
  EXPECT_FALSE(bore4endinversion(r));

  // The IP section after each iteration, between the resistivity ones.
  ASSERT_EQ(std::count(sectioncaptions.begin(), sectioncaptions.end(), "Model I.P. section"), 3);
  for (size_t k = 0; k < sectioncaptions.size(); ++k) {
    const bool ip = sectioncaptions[k] == "Model I.P. section";
    EXPECT_EQ(sectionunits[k], ip ? "I.P. in mV/V" : "Resistivity in ohm.m");
    EXPECT_EQ(sectiontitles[k], ip ? "Chargeable - I.P. Model" : "Chargeable - Resistivity Model");
  }

  const std::string text = textof(r.resultpath);
  auto count = [&](const std::string& part) {
    size_t c = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++c;
    return c;
  };
  EXPECT_EQ(count("MODEL IP"), 3u);
  EXPECT_EQ(count("CALCULATED APPARENT RESISTIVITY AND IP"), 3u);

  // The statistics by hand: residuals as calrms left them, IP errors in mV/V.
  double sum = 0, abssum = 0, squares = 0, ipsum = 0, ipabs = 0, ipsquares = 0;
  for (int i = 0; i < m; ++i) {
    const size_t k = static_cast<size_t>(i);
    const double e = r.resid[k];
    const double d = static_cast<double>(static_cast<float>(1000.0 * s.ipdata[k])) -
                     static_cast<double>(static_cast<float>(1000.0 * r.ipcalc[k]));
    sum += e, abssum += std::fabs(e), squares += e * e;
    ipsum += d, ipabs += std::fabs(d), ipsquares += d * d;
  }
  char line[160];
  std::snprintf(line, sizeof line, "Mean Error %.2f  %.4f\r\n", sum / m, ipsum / m);
  EXPECT_NE(text.find(line), std::string::npos) << line;
  std::snprintf(line, sizeof line, "Average absolute error %.2f  %.4f\r\n", abssum / m, ipabs / m);
  EXPECT_NE(text.find(line), std::string::npos) << line;
  std::snprintf(line, sizeof line, "Standard deviation of error distribution %.2f  %.4f\r\n", std::sqrt(squares / m),
                std::sqrt(ipsquares / m));
  EXPECT_NE(text.find(line), std::string::npos) << line;
  // The last time row ends with the final IP misfit (RMS in mV/V).
  const size_t times = text.find("Iteration  Time for this iteration  Total Time   % RMS Error");
  ASSERT_NE(times, std::string::npos);
  const size_t row3 = text.find("\n     3 ", times);
  ASSERT_NE(row3, std::string::npos);
  const std::string row = text.substr(row3 + 1, text.find("\r\n", row3 + 1) - row3 - 1);
  EXPECT_NEAR(std::atof(row.substr(row.rfind(' ')).c_str()), std::sqrt(ipsquares / m), 0.006) << row;

  hl::cleartranscript();
  readitest::ReadBack back(r.resultpath, main, plat::getdc(main));
  EXPECT_EQ(back.result, 0) << hl::transcripttext();
  const DisplayWindowState& w = back.w;
  EXPECT_EQ(w.niter, 3);
  EXPECT_EQ(w.iptype, 1);
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(w.rmsipiter[static_cast<size_t>(k - 1)], r.itermisfitip[static_cast<size_t>(k)], 0.01) << k;
  EXPECT_LT(r.itermisfitip[3], r.itermisfitip[1]);
  // The model and calculated IP of the last iteration, in mV/V.
  for (int b = 0; b < n; ++b)
    EXPECT_NEAR(w.modelipiter[iterstore(w, b + 1, 3, 0)], 1000.0f * r.ipmodel[static_cast<size_t>(b)], 0.01f) << b;
  for (int i = 0; i < m; ++i)
    EXPECT_NEAR(w.calipiter[iterstore(w, i + 1, 3, 0)], 1000.0f * r.ipcalc[static_cast<size_t>(i)], 0.01f) << i;

  // Without showsections no IP section is drawn.
  sectioncaptions.clear();
  invset.showsections = 0;
  data(body);
  ipdata([](int b) { return b < 4 ? 0.08f : 0.02f; });
  auto h = ipstarted();
  ASSERT_EQ(iteration(h->r), kOk);
  EXPECT_EQ(std::count(sectioncaptions.begin(), sectioncaptions.end(), "Model I.P. section"), 0);
  EXPECT_EQ(sectioncaptions.size(), 1u);
}

// A whole IP inversion removes both "pp" work files; one without IP leaves
// files of those names alone.
TEST_F(Bore4Ip, IpWorkFilesGoWithTheIpRun) {
  data(body);
  ipdata([](int b) { return b < 4 ? 0.08f : 0.02f; });
  const std::string ipjac = work.file("gradarra.dpp"), iphess = work.file("hessarra.dpp");
  invset.niter = 2;
  EXPECT_EQ(deconbor4(inversion()), 0);
  EXPECT_EQ(textof(results).find("MODEL IP") != std::string::npos, true);
  EXPECT_FALSE(plat::fileexists(ipjac.c_str()));
  EXPECT_FALSE(plat::fileexists(iphess.c_str()));

  s.iptype = 0;
  for (const std::string& f : {ipjac, iphess}) std::fclose(std::fopen(f.c_str(), "w"));
  EXPECT_EQ(deconbor4(inversion()), 0);
  EXPECT_TRUE(plat::fileexists(ipjac.c_str()));
  EXPECT_TRUE(plat::fileexists(iphess.c_str()));
}

}  // namespace
