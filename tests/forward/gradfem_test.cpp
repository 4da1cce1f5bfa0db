// The finite-element Jacobian: against a perturbation of the forward
// modelling and against the finite-difference Jacobian, its row sums, the
// storage modes of the plan, the block term of one cell, the disk check, and
// failures of memory and work files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/chunkio.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "fdmodeltest.h"
#include "fdsurvey.h"
#include "femjactest.h"
#include "femsurvey.h"
#include "forward/calresis.h"
#include "forward/calresisfem.h"
#include "forward/fwdmesh.h"
#include "forward/gradfem.h"
#include "forward/pairpotentials.h"
#include "lsq/lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "state/inversionsettings.h"

namespace {

using femsurvey::FemLine;

using femjactest::FemJacobian;
using femjactest::readfloats;

// ---- against the forward modelling and the finite differences -------------------------------

TEST_F(FemJacobian, MatchesAScaledPerturbationOfNearSurfaceAndDeeperBlocks) {
  // d ln rho_a / d ln rho_block against a 1 % change of one block. As for the
  // finite differences, the trapezoid weights in linear k make the Jacobian a
  // uniform multiple of the perturbation (the forward values use the ln-k
  // spline): measured 1.145.
  FemLine l = blockline();
  const std::vector<float> base = forward(l);
  const std::vector<float> jac = jacobian(l);
  const int m = l.mdata();
  double num = 0, den = 0;  // least-squares scale over the derivatives above 0.02
  std::vector<std::pair<double, double>> pairs;
  for (int j : {7, 20, 36, 52, 67, 88}) {  // layers 1 to 6
    FemLine p = l;
    p.blockres[j] *= 1.01f;
    const std::vector<float> moved = forward(p);
    for (int i = 0; i < m; ++i) {
      const double numeric = (std::log(moved[i]) - std::log(base[i])) / std::log(1.01);
      const double value = jac[static_cast<size_t>(j) * m + i];
      pairs.emplace_back(numeric, value);
      if (std::fabs(numeric) > 0.02) num += numeric * value, den += numeric * numeric;
    }
  }
  const double scale = num / den;
  std::printf("finite-element Jacobian against a 1 %% perturbation: scale %.4f\n", scale);
  EXPECT_NEAR(scale, 1.145, 0.01);
  double worstrel = 0, worstabs = 0;
  int compared = 0;
  for (auto [numeric, value] : pairs) {
    const double diff = std::fabs(value - 1.145 * numeric);
    EXPECT_LE(diff, 0.045 * std::fabs(numeric) + 3e-4) << value << " vs " << numeric;
    compared += std::fabs(numeric) > 2e-3;
    if (std::fabs(numeric) > 0.02) worstrel = std::max(worstrel, diff / std::fabs(numeric));
    else worstabs = std::max(worstabs, diff);
  }
  EXPECT_GT(compared, 100);
  std::printf("against 1.145 x the perturbation: worst relative difference %.4f above 0.02, worst absolute %.2g "
              "elsewhere\n", worstrel, worstabs);
}

TEST_F(FemJacobian, AgreesWithTheFiniteDifferenceJacobianAndSumsRowsNearTheScale) {
  for (int earray : {1, 5}) {
    SCOPED_TRACE(earray);
    FemLine l = blockline(earray, 3, 4);
    const std::vector<float> fe = jacobian(l);
    FwdCall& c = l.Line::prepare(1);
    ASSERT_EQ(calresis(c), 0);
    const std::vector<float> fd = readfloats(l.jacpath);
    ASSERT_EQ(fd.size(), fe.size());
    const int m = l.mdata();
    double worst = 0, lo = 1e9, hi = -1e9;
    for (int i = 0; i < m; ++i) {
      double sum = 0;
      for (int j = 0; j < l.nblocks(); ++j) {
        const size_t q = static_cast<size_t>(j) * m + i;
        worst = std::max(worst, static_cast<double>(std::fabs(fe[q] - fd[q])));
        EXPECT_NEAR(fe[q], fd[q], 0.05 * std::fabs(fd[q]) + 0.01) << "datum " << i << " block " << j;
        sum += fe[q];
      }
      lo = std::min(lo, sum);
      hi = std::max(hi, sum);
      EXPECT_NEAR(sum, 1.14, 0.03) << "datum " << i;
    }
    std::printf("array %d: finite elements against differences, worst difference %.4f; row sums %.4f to %.4f\n",
                earray, worst, lo, hi);
  }
}

// ---- storage modes -----------------------------------------------------------------------------------

TEST_F(FemJacobian, StorageModesGiveTheSameJacobianFile) {
  // 320 data and 150 blocks: the raw Jacobian outweighs the band matrix of
  // doubles, so that the potentials and the raw Jacobian need more than the
  // potentials and the solver.
  FemLine l = blockline(5, 5, 6, 26);
  const std::vector<float> refres = forward(l);
  const std::vector<unsigned char> refjac = (jacobian(l), lsqtest::filebytes(l.jacpath));
  const int64_t nn = int64_t{l.mesh.nx} * l.mesh.nz;
  const int64_t full = 4 * nn * l.iss + 8 * nn * (l.mesh.nz + 1) + 4 * nn, pot = 4 * nn * l.iss;
  const int64_t jacb = 4 * int64_t{l.mdata()} * l.nblocks();
  ASSERT_GT(pot + jacb, full) << "the fixture must reach mode 2";
  const struct {
    const char* name;
    int64_t avail;
  } budgets[] = {{"mode 1", full + jacb}, {"mode 2", pot + jacb}, {"mode 2, chunks of rows", full + 1}};
  for (const auto& b : budgets) {
    SCOPED_TRACE(b.name);
    memlimit = limitfor(l, b.avail);
    std::fill(l.appres.begin(), l.appres.end(), 0.0f);
    FwdCall& c = l.prepare(1);
    ASSERT_EQ(calresisfem(c), 0);
    EXPECT_EQ(c.jacreq, 1);
    EXPECT_EQ(l.appres, refres);
    EXPECT_TRUE(lsqtest::filebytes(l.jacpath) == refjac);
    EXPECT_FALSE(femsurvey::workfilesleft(l.jacpath));
  }
}

TEST_F(FemJacobian, DiskCheckOfThePlanWithdrawsTheRequest) {
  FemLine l = blockline();
  const std::vector<float> refres = forward(l);
  const int64_t nn = int64_t{l.mesh.nx} * l.mesh.nz;
  const int64_t need = 4 * (int64_t{l.mdata()} * l.nblocks() + l.iss * nn + 24 * int64_t{l.mdata()});
  plat::headless::setdiskfree(need - 1);
  memlimit = limitfor(l, 4 * nn * l.iss);  // mode 3, nothing left for the buffer
  char avail[64], needed[64];
  std::snprintf(avail, sizeof avail, "%.3f", static_cast<double>(need - 1) / 1048576);
  std::snprintf(needed, sizeof needed, "%.3f", static_cast<double>(need) / 1048576);
  for (int batch : {0, 1}) {
    for (int request : {1, 0}) {
      SCOPED_TRACE("batch " + std::to_string(batch) + " request " + std::to_string(request));
      plat::headless::cleartranscript();
      FwdCall& c = l.prepare(request);
      c.batch = batch;
      ASSERT_EQ(calresisfem(c), 0);
      EXPECT_EQ(c.jacreq, 0);
      EXPECT_EQ(l.appres, refres);
      if (batch) {
        const std::vector<std::string> lines = plat::headless::texts(plat::EventKind::status);
        EXPECT_NE(std::find(lines.begin(), lines.end(),
                            std::string("Insuff. disk space for Jacobian.  ") + avail + " " + needed),
                  lines.end());
      } else {
        const auto boxes = plat::headless::entries(plat::EventKind::messagebox);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Error Message");
        EXPECT_EQ(boxes[0].text, std::string("Insufficient memory and disk space\nfor Jacobian matrix calculation.\n"
                                             "Disk space available is ") +
                                     avail + ".\nDisk space needed is " + needed);
      }
    }
  }
}

// ---- the block term of one cell ---------------------------------------------------------------------
TEST_F(FemJacobian, OneCellBlockHasNoCouplingOfCorners1And4) {
  // A mesh of 3 x 3 nodes, two layers of one cell row, two blocks each; a
  // pole-pole datum between electrodes at nodes 1 and 7 whose current and
  // potential fields are 0 at corners 2 and 3 of cell (1, 1).
  const int nx = 3, nz = 3, nn = 9;
  const std::vector<float> coef = lsqtest::randomfloats(9 * 4, 5, -1.0f, 1.0f);
  const std::string coefpath = tmp_.file("tempcoef.xxx"), xpath = tmp_.file("xnodebin.xxx");
  lsqtest::writebytes(coefpath, coef.data(), coef.size() * 4);
  const std::vector<float> xnode = {0, 0, 0, 1, 1, 1, 2, 2, 2}, znode = {0, 1, 2, 0, 1, 2, 0, 1, 2};
  const std::vector<float> xcol = {0, 1, 2};
  lsqtest::writebytes(xpath, xnode.data(), xnode.size() * 4);
  std::vector<float> fields = lsqtest::randomfloats(2 * nn, 6, 0.5f, 2.0f);
  for (int rec : {0, 1})
    for (int node : {4, 2}) fields[rec * nn + node - 1] = 0.0f;  // corners 2 (node 4) and 3 (node 2)
  const int elecnode[2] = {1, 7}, firstelec = 1, spacing = 1;
  const float nfac = 1;
  const int blockcol[4] = {1, 2, 1, 2}, nblay[2] = {2, 2}, layertop[3] = {1, 2, 3};
  std::vector<float> jac(4, 0.0f);
  GradFemArgs g;
  g.elecnode = elecnode;
  g.coefpath = coefpath.c_str();
  g.xnodepath = xpath.c_str();
  g.jac = jac.data();
  g.earray = 4;
  g.firstelec = &firstelec;
  g.spacing = &spacing;
  g.nfac = &nfac;
  g.weight = 0.37f;
  g.fdf = 0;
  g.blockcol = blockcol;
  g.nblay = nblay;
  g.layertop = layertop;
  g.xcol = xcol.data();
  g.znode = znode.data();
  g.fields = fields.data();
  g.nx = nx;
  g.nz = nz;
  g.k = 0.5f;
  g.kindex = 1;
  g.nlayers = 2;
  g.nnodes = nn;
  g.mdata = 1;
  g.nblocks = 4;
  invset.reduceside = 0;
  ASSERT_EQ(gradfemfast(g), 0);
  const float scale = 0.37f * -2.0f;  // weight x the pole-pole factor -2a
  const double c1 = fields[0], c4 = fields[4], p1 = fields[nn], p4 = fields[nn + 4];
  const double expect = -scale * (p1 * coef[0] * c1 + p4 * coef[8] * c4);
  EXPECT_NEAR(jac[0], expect, 1e-6 * std::fabs(expect) + 1e-7);
}

// ---- failures -------------------------------------------------------------------------------------------
TEST_F(FemJacobian, FailedAllocationsAndTransfersEndWithACodeOrTheSameResults) {
  invset.nwavenum = 6;  // the sixth is the first with far-block skips and double solves
  FemLine l = blockline(1, 2, 1, 8);
  const std::vector<float> refres = forward(l);
  const std::vector<unsigned char> refjac = (jacobian(l), lsqtest::filebytes(l.jacpath));
  const int64_t nn = int64_t{l.mesh.nx} * l.mesh.nz;
  for (int64_t avail : {int64_t{1} << 24, 4 * nn * l.iss + 4 * int64_t{l.mdata()} * l.nblocks()}) {  // modes 0, 2
    SCOPED_TRACE(avail);
    memlimit = limitfor(l, avail);
    int failures = 0;
    for (int kind : {0, 1}) {  // allocations, then file transfers
      for (long n = 0;; ++n) {
        FwdCall& c = l.prepare(1);
        const auto [rc, allfit] = femjactest::withfailures(kind, n, [&] { return calresisfem(c); });
        if (rc != 0) {
          ++failures;
        } else {
          EXPECT_EQ(l.appres, refres) << kind << " " << n;
          if (c.jacreq == 1) {
            EXPECT_TRUE(lsqtest::filebytes(l.jacpath) == refjac) << kind << " " << n;
          }
        }
        EXPECT_FALSE(femsurvey::workfilesleft(l.jacpath)) << kind << " " << n;
        if (allfit) break;
        ASSERT_LT(n, 400) << "no end";
      }
    }
    EXPECT_GT(failures, 10);
  }
}

TEST_F(FemJacobian, EquatorialDipoleDipoleWithoutOffsetSensesNothing) {
  std::vector<fdsurvey::Datum> data;
  for (int a = 1; a <= 3; ++a)
    for (int e = 1; e + a <= 16; ++e) data.push_back({e, a, 1.0f});
  FemLine l = femsurvey::femline(16, 8, data, 6);
  l.jacpath = tmp_.file("gradarra.dat");
  l.applyblocks();
  FwdCall& c = l.prepare(1);
  c.lineoffset = 0.0f;
  c.meastype = 1;  // transfer resistances: the values are finite without an offset
  ASSERT_EQ(calresisfem(c), 0);
  for (float v : readfloats(l.jacpath)) ASSERT_EQ(v, 0.0f);
}

}  // namespace
