// Sparse symmetric solver: the ordering, the symbolic structure against an
// independent elimination, the factor and the four solves against Eigen.
#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "data/progress.h"
#include "forward/fdtestmesh.h"
#include "forward/fwdmesh.h"
#include "forward/sparsesolve.h"
#include "platform/memory.h"

namespace {

using fdtest::Factor;
using fdtest::Mesh;

struct GridCase {
  int nx, nz;
};

// Nested-dissection order of an nx x nz grid (1-based perm).
std::vector<int> ndorder(int nx, int nz) {
  const int n = nx * nz;
  std::vector<int> xadj(n + 2), adjncy(4 * n + 1), mask(n + 2), xls(n + 2), ls(n + 2), perm(n + 1);
  gridgraph(nx, nz, xadj.data(), adjncy.data());
  gennd(n, xadj.data(), adjncy.data(), mask.data(), perm.data(), xls.data(), ls.data());
  return perm;
}

TEST(FdSparseOrder, NestedDissectionNumbersEveryNodeExactlyOnce) {
  for (GridCase g : {GridCase{1, 1}, {1, 9}, {9, 1}, {2, 2}, {5, 3}, {3, 17}, {30, 12}, {61, 19}}) {
    SCOPED_TRACE(std::to_string(g.nx) + "x" + std::to_string(g.nz));
    const int n = g.nx * g.nz;
    std::vector<int> perm = ndorder(g.nx, g.nz);
    std::vector<int> sorted(perm.begin() + 1, perm.end());
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(sorted[i], i + 1);
    std::vector<int> invp(n + 1);
    invperm(n, perm.data(), invp.data());
    for (int i = 1; i <= n; ++i) EXPECT_EQ(perm[invp[i]], i);
  }
}

// Hand-worked orderings. A chain 1-2-3 has three levels from node 1: the
// middle node 2 is the first separator; then {1} and {3} alone; reversed that
// gives 3, 1, 2. A pair 1-2 has two levels, so both form one separator: 2, 1.
// A 2 x 2 square rooted at 1 has levels {1}, {2, 3}, {4}: the separator is the
// middle level {2, 3}, then {1}, then {4}; reversed 4, 1, 3, 2.
TEST(FdSparseOrder, SmallGridsGiveTheHandWorkedOrder) {
  struct Case {
    int nx, nz;
    std::vector<int> perm;
  } cases[] = {{3, 1, {0, 3, 1, 2}}, {1, 3, {0, 3, 1, 2}}, {2, 1, {0, 2, 1}}, {2, 2, {0, 4, 1, 3, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nx) + "x" + std::to_string(c.nz));
    EXPECT_EQ(ndorder(c.nx, c.nz), c.perm);
  }
}

// The compressed structure must hold exactly the fill of the elimination in
// the chosen order; Eigen's symbolic analysis of the permuted grid matrix
// (natural order) is the independent route.
TEST(FdSparseSymbolic, StructureEqualsTheEliminationFill) {
  for (GridCase g : {GridCase{1, 6}, {6, 1}, {4, 4}, {13, 7}, {47, 20}, {100, 9}}) {
    SCOPED_TRACE(std::to_string(g.nx) + "x" + std::to_string(g.nz));
    Factor f;
    ASSERT_EQ(f.setup(g.nx, g.nz), 0);
    const int n = f.neqns;
    std::vector<Eigen::Triplet<double>> trip;
    for (int r = 1; r <= g.nz; ++r)
      for (int c = 1; c <= g.nx; ++c) {
        int a = c + g.nx * (r - 1);
        trip.emplace_back(f.invp[a] - 1, f.invp[a] - 1, 8.0);
        if (c < g.nx) {
          trip.emplace_back(f.invp[a] - 1, f.invp[a + 1] - 1, -1.0);
          trip.emplace_back(f.invp[a + 1] - 1, f.invp[a] - 1, -1.0);
        }
        if (r < g.nz) {
          trip.emplace_back(f.invp[a] - 1, f.invp[a + g.nx] - 1, -1.0);
          trip.emplace_back(f.invp[a + g.nx] - 1, f.invp[a] - 1, -1.0);
        }
      }
    Eigen::SparseMatrix<double> A(n, n);
    A.setFromTriplets(trip.begin(), trip.end());
    Eigen::SimplicialLLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::NaturalOrdering<int>> llt(A);
    ASSERT_EQ(llt.info(), Eigen::Success);
    Eigen::SparseMatrix<double> L = llt.matrixL();

    EXPECT_EQ(f.maxlnz + n, L.nonZeros());
    EXPECT_LE(f.nsub, f.maxlnz);
    for (int j = 1; j <= n; ++j) {
      std::vector<int> ours;
      for (int t = 0; t < f.xlnz[j + 1] - f.xlnz[j]; ++t) ours.push_back(f.nzsub[f.xnzsub[j] + t]);
      std::vector<int> ref;
      for (Eigen::SparseMatrix<double>::InnerIterator it(L, j - 1); it; ++it)
        if (it.row() != j - 1) ref.push_back(static_cast<int>(it.row()) + 1);
      ASSERT_EQ(ours, ref) << "column " << j;
    }
  }
}

TEST(FdSparseSymbolic, TooFewSubscriptsStopsWithItsMessage) {
  const int nx = 20, nz = 10, n = nx * nz;
  std::vector<int> perm(n + 1), invp(n + 1), xlnz(n + 2), xnzsub(n + 2), nzsub(n + 1), node(1), pos(1), row(1, 0);
  int maxlnz = 0, nsub = 0;
  EXPECT_EQ(fdsymbolic(nx, nz, row.data(), 1, 1, 1, n, perm.data(), invp.data(), xlnz.data(), xnzsub.data(),
                       nzsub.data(), &maxlnz, &nsub, node.data(), pos.data()),
            1);
  EXPECT_STREQ(currentstatustext(), "Insufficient memory for subscript array.");
}

TEST(FdSparseSymbolic, EveryWorkAllocationFailureGivesOneAndItsMessage) {
  Factor ok;
  ASSERT_EQ(ok.setup(9, 7), 0);
  for (long allowed = 0; allowed < 5; ++allowed) {
    SCOPED_TRACE(allowed);
    Factor f;
    plat::failallocsafter(allowed);
    int rc = f.setup(9, 7);
    plat::failallocsafter(-1);
    EXPECT_EQ(rc, 1);
    EXPECT_STREQ(currentstatustext(), "Error in memory allocation.");
  }
}

// Electrode j > 1 is solved down to the smallest position of electrodes
// 1..j-1; two electrodes on one node share their position.
TEST(FdSparseSymbolic, ElectrodeNodesAndFirstSolvePositions) {
  const int nx = 21, nz = 6, iss = 5;
  std::vector<int> rows = {0, 2, 0, 0, 5};
  const int firstcol = 3, step = 4;
  Factor f;
  f.neqns = nx * nz;
  f.perm.assign(f.neqns + 1, 0);
  f.invp.assign(f.neqns + 1, 0);
  f.xlnz.assign(f.neqns + 2, 0);
  f.xnzsub.assign(f.neqns + 2, 0);
  f.nzsub.assign(8 * f.neqns + 1, 0);
  std::vector<int> node(iss), pos(iss);
  ASSERT_EQ(fdsymbolic(nx, nz, rows.data(), firstcol, step, iss, 8 * f.neqns, f.perm.data(), f.invp.data(),
                       f.xlnz.data(), f.xnzsub.data(), f.nzsub.data(), &f.maxlnz, &f.nsub, node.data(), pos.data()),
            0);
  std::vector<int> expectnode = {3, 7 + 2 * nx, 11, 15, 19 + 5 * nx};
  EXPECT_EQ(node, expectnode);
  EXPECT_EQ(pos[0], f.invp[3]);
  for (int j = 1; j < iss; ++j) {
    int lowest = f.neqns + 1;
    for (int e = 0; e < j; ++e) lowest = std::min(lowest, f.invp[expectnode[e]]);
    EXPECT_EQ(pos[j], lowest) << "electrode " << j + 1;
  }

  // Two electrodes on the same node.
  std::vector<int> same = {0, 0};
  ASSERT_EQ(fdsymbolic(nx, nz, same.data(), 4, 0, 2, 8 * f.neqns, f.perm.data(), f.invp.data(), f.xlnz.data(),
                       f.xnzsub.data(), f.nzsub.data(), &f.maxlnz, &f.nsub, node.data(), pos.data()),
            0);
  EXPECT_EQ(node[0], node[1]);
  EXPECT_EQ(pos[0], pos[1]);
}

// ---- numeric factorisation and solves ------------------------------------------

// A layered, laterally varying mesh (contrast 1:20) with uneven spacings.
Mesh testmesh() {
  std::vector<float> dx = fdtest::linecolumns(8, 2, 6);
  std::vector<float> dz = fdtest::normalrows(5);
  return fdtest::makemesh(dx, dz, [](int c, int r) {
    float s = 0.01f * (1.0f + (r % 3)) * (c > 10 && c < 16 && r > 3 ? 20.0f : 1.0f);
    return s;
  });
}

// Dense matrix of the factor storage in position order: the symmetric matrix
// assembled into it, or (lower only) the factor after factorisation.
Eigen::MatrixXd fromstorage(const Factor& f, bool symmetric) {
  const int n = f.neqns;
  Eigen::MatrixXd A = Eigen::MatrixXd::Zero(n, n);
  for (int j = 1; j <= n; ++j) {
    A(j - 1, j - 1) = f.diag[j];
    for (int ii = f.xlnz[j], ks = f.xnzsub[j]; ii < f.xlnz[j + 1]; ++ii, ++ks) {
      A(f.nzsub[ks] - 1, j - 1) = f.lnz[ii];
      if (symmetric) A(j - 1, f.nzsub[ks] - 1) = f.lnz[ii];
    }
  }
  return A;
}

class FdSparseSolve : public ::testing::Test {
 protected:
  void SetUp() override {
    mesh = testmesh();
    ASSERT_EQ(f.setup(mesh.nx, mesh.nz), 0);
    ASSERT_EQ(f.assemble(mesh, 0.3), 0);
    A = fromstorage(f, true);
    ASSERT_EQ(f.factorise(), 0);
    L = fromstorage(f, false);
  }

  using Solver = std::function<void(int start, int stop, float* rhs)>;
  std::vector<std::pair<const char*, Solver>> variants() {
    return {
        {"single", [this](int a, int b, float* x) { gsslv(a, b, f.neqns, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), x); }},
        {"double", [this](int a, int b, float* x) { ASSERT_EQ(gsslvd(a, b, f.neqns, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), x), 0); }},
        {"kernel float", [this](int a, int b, float* x) { spsolveasmf(a, b, f.neqns, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), x); }},
        {"kernel double", [this](int a, int b, float* x) { ASSERT_EQ(spsolveasm(a, b, f.neqns, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), x), 0); }},
    };
  }

  // Unit right-hand side at position p (1-based storage).
  std::vector<float> unit(int p) const {
    std::vector<float> b(f.neqns + 1, 0.0f);
    b[p] = 1.0f;
    return b;
  }

  Mesh mesh;
  Factor f;
  Eigen::MatrixXd A, L;
};

TEST_F(FdSparseSolve, FactorReproducesTheAssembledMatrix) {
  Eigen::MatrixXd LLt = L * L.transpose();
  double scale = A.cwiseAbs().maxCoeff();
  EXPECT_LT((LLt - A).cwiseAbs().maxCoeff(), 1e-13 * scale);  // a double factor
}

// Every variant solves A x = e_p; the reference is Eigen's dense solve of the
// assembled matrix (float accuracy), and for the float64 variants also the
// double-precision triangular solves with the same float factor.
TEST_F(FdSparseSolve, EveryVariantMatchesEigenOnUnitSources) {
  Eigen::LDLT<Eigen::MatrixXd> dense(A);
  const int n = f.neqns;
  for (int p : {1, n / 3, n / 2, n - 7, n}) {
    Eigen::VectorXd e = Eigen::VectorXd::Zero(n);
    e(p - 1) = 1.0;
    Eigen::VectorXd exact = dense.solve(e);
    Eigen::VectorXd y = L.triangularView<Eigen::Lower>().solve(e);
    Eigen::VectorXd samefactor = L.transpose().triangularView<Eigen::Upper>().solve(y);
    const double norm = exact.cwiseAbs().maxCoeff();
    for (auto& [name, solve] : variants()) {
      SCOPED_TRACE(std::string(name) + " at position " + std::to_string(p));
      std::vector<float> x = unit(p);
      solve(p, 1, x.data());
      double err = 0.0, errsame = 0.0;
      for (int i = 1; i <= n; ++i) {
        err = std::max(err, std::fabs(x[i] - exact(i - 1)));
        errsame = std::max(errsame, std::fabs(x[i] - samefactor(i - 1)));
      }
      EXPECT_LT(err, 1e-4 * norm);
      if (std::strstr(name, "double")) {
        EXPECT_LT(errsame, 1e-6 * norm);  // float result of a double solve
      }
    }
  }
}

// Entries at or after stop are those of the full solve, bit for bit; entries
// before it are not touched by the back substitution.
TEST_F(FdSparseSolve, ShortenedBackSubstitutionKeepsTheEntriesItComputes) {
  const int n = f.neqns;
  const int start = n / 4;
  for (int stop : {1, start, n / 2, n}) {
    for (auto& [name, solve] : variants()) {
      SCOPED_TRACE(std::string(name) + " stop " + std::to_string(stop));
      std::vector<float> full = unit(start), part = unit(start);
      solve(start, 1, full.data());
      solve(start, stop, part.data());
      for (int i = stop; i <= n; ++i) ASSERT_EQ(part[i], full[i]) << "position " << i;
      for (int i = 1; i < std::min(stop, start); ++i) ASSERT_EQ(part[i], 0.0f) << "position " << i;
    }
  }
}

TEST_F(FdSparseSolve, LastPositionAloneComputesOneValuePerPass) {
  const int n = f.neqns;
  for (auto& [name, solve] : variants()) {
    SCOPED_TRACE(name);
    std::vector<float> x = unit(n);
    solve(n, n, x.data());
    EXPECT_NEAR(x[n], 1.0 / (static_cast<double>(f.diag[n]) * f.diag[n]), 1e-6 * x[n]);
    for (int i = 1; i < n; ++i) ASSERT_EQ(x[i], 0.0f);
  }
}

TEST_F(FdSparseSolve, DoubleSolvesWithoutWorkMemoryLeaveTheRightHandSide) {
  for (int which = 0; which < 2; ++which) {
    std::vector<float> x = unit(5);
    plat::failallocsafter(0);
    int rc = which == 0 ? gsslvd(5, 1, f.neqns, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), x.data())
                        : spsolveasm(5, 1, f.neqns, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), x.data());
    plat::failallocsafter(-1);
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(x, unit(5));
  }
}

// A batch of sources solved side by side gives every source, bit for bit, what
// its own solve gives (from its own stop on), in float and in float64.
TEST_F(FdSparseSolve, BatchedSourcesMatchTheirOwnSolvesExactly) {
  const int n = f.neqns, W = kSolveBatch;
  const std::vector<int> starts = {n / 5, 3, n / 2, n - 2, 40, n / 3, n};  // one lane left empty
  for (int stop : {1, n / 4}) {
    for (int precision = 0; precision < 2; ++precision) {
      SCOPED_TRACE(std::string(precision ? "double" : "float") + " stop " + std::to_string(stop));
      std::vector<float> batch((n + 1) * static_cast<size_t>(W), 0.0f);
      int first = n;
      for (size_t b = 0; b < starts.size(); ++b) {
        batch[starts[b] * W + b] = 1.0f;
        first = std::min(first, starts[b]);
      }
      if (precision == 0) {
        gsslvb(first, stop, n, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), batch.data());
      } else {
        ASSERT_EQ(gsslvdb(first, stop, n, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), batch.data()), 0);
      }
      for (size_t b = 0; b < starts.size(); ++b) {
        std::vector<float> x = unit(starts[b]);
        int ownstop = std::max(stop, std::min(starts[b], n / 2));
        if (precision == 0) {
          gsslv(starts[b], ownstop, n, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), x.data());
        } else {
          ASSERT_EQ(gsslvd(starts[b], ownstop, n, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), x.data()), 0);
        }
        for (int i = ownstop; i <= n; ++i) ASSERT_EQ(batch[i * W + b], x[i]) << "source " << b << " position " << i;
      }
      for (int i = 1; i <= n; ++i) ASSERT_EQ(batch[i * W + W - 1], 0.0f);
    }
  }
  std::vector<float> batch((n + 1) * static_cast<size_t>(W), 0.0f);
  batch[5 * W] = 1.0f;
  const std::vector<float> before = batch;
  plat::failallocsafter(0);
  int rc = gsslvdb(5, 1, n, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), batch.data());
  plat::failallocsafter(-1);
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(batch, before);
}

TEST(FdSparseFactor, NonPositivePivotReturnsItsPosition) {
  Factor f;
  ASSERT_EQ(f.setup(4, 4), 0);
  const int n = f.neqns;
  // Diagonally dominant except one node whose diagonal is negative.
  std::fill(f.lnz.begin(), f.lnz.end(), 0.0f);
  for (int i = 1; i <= n; ++i) f.diag[i] = 4.0f;
  const int badnode = 6;
  f.diag[f.invp[badnode]] = -1.0f;
  EXPECT_EQ(f.factorise(), f.invp[badnode]);
}

// Sea water (0.2 ohm.m) 0.03 unit spacings deep over ground 4000 times as
// resistive, with the water rows the modelling lays (the bottom ones 0.25 h^2
// thick) under the columns of a survey line: beside the wide outer columns
// the water couples its bottom row to the ground 1e6 to 1e7 times as strongly
// as the ground couples within itself, beyond a float's 1 / eps = 1.7e7. A
// float factorisation of the matrix (its values as float, as the modelling
// once stored them) meets a pivot that is not positive; the double one keeps
// every pivot and solves unit sources at the water bottom as Eigen's dense
// double solve of the same matrix does.
TEST(FdSparseFactor, ThinConductiveWaterKeepsItsPivotsInDouble) {
  const float h = 0.03f;
  float depth[kMaxWaterRows];
  const int nwater = waternodes(h, depth);
  std::vector<float> dz;
  for (int i = 0; i + 1 < nwater; ++i) dz.push_back(depth[i + 1] - depth[i]);
  dz.push_back(h - depth[nwater - 1]);
  for (float s : fdtest::normalrows(5)) dz.push_back(s);
  const Mesh m = fdtest::makemesh(fdtest::linecolumns(6, 2, 12), dz,
                                  [&](int, int r) { return r <= nwater ? 5.0f : 1.0f / 800.0f; });
  Factor f;
  ASSERT_EQ(f.setup(m.nx, m.nz), 0);
  ASSERT_EQ(f.assemble(m, 0.05), 0);
  const Eigen::MatrixXd A = fromstorage(f, true);

  // Eigen's float factorisation in the same (position) order.
  const Eigen::SparseMatrix<float> single = A.cast<float>().sparseView();
  const Eigen::SimplicialLLT<Eigen::SparseMatrix<float>, Eigen::Lower, Eigen::NaturalOrdering<int>> floatfactor(single);
  EXPECT_NE(floatfactor.info(), Eigen::Success);

  ASSERT_EQ(f.factorise(), 0);
  Eigen::LDLT<Eigen::MatrixXd> dense(A);
  ASSERT_EQ(dense.info(), Eigen::Success);
  const int n = f.neqns;
  std::vector<double> work(n + 1);
  for (int c : {12, 17, m.nx / 2}) {
    const int p = f.invp[m.node(c, nwater + 1)];
    SCOPED_TRACE("source at water-bottom node column " + std::to_string(c));
    Eigen::VectorXd e = Eigen::VectorXd::Zero(n);
    e(p - 1) = 1.0;
    const Eigen::VectorXd exact = dense.solve(e);
    std::vector<float> x = std::vector<float>(n + 1, 0.0f);
    x[p] = 1.0f;
    ASSERT_EQ(gsslvd(p, 1, n, f.xlnz.data(), f.lnz.data(), f.xnzsub.data(), f.nzsub.data(), f.diag.data(), x.data(),
                     work.data()),
              0);
    const double norm = exact.cwiseAbs().maxCoeff();
    for (int i = 1; i <= n; ++i) ASSERT_NEAR(x[i], exact(i - 1), 1e-6 * norm) << "position " << i;
  }
}

}  // namespace
