// The finite-element matrix of the mesh of linear triangles in the storage of
// the sparse solver: every entry where the band assembly puts it (found
// through the factor's own subscripts), nothing anywhere else, and the sparse
// factor's solutions against Eigen's in double.
#include <Eigen/Dense>
#include <Eigen/Sparse>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "forward/assemfem.h"
#include "forward/bandsolve.h"
#include "forward/femsparse.h"
#include "forward/sparsesolve.h"

namespace {

// An nx by nz mesh with uneven columns, rows that deepen to the right and
// cells of several conductivities; its band matrix at wavenumber k.
struct Mesh {
  int nx, nz;
  std::vector<float> x, depth, sigma;
  std::vector<double> band;
  Mesh(int cols, int rows, float k) : nx(cols), nz(rows) {
    for (int c = 0; c < nx; ++c) x.push_back(c == 0 ? 0.0f : x.back() + 0.5f + 0.25f * static_cast<float>(c % 3));
    for (int c = 0; c < nx; ++c)
      for (int r = 0; r < nz; ++r) depth.push_back(static_cast<float>(r) * (0.7f + 0.04f * static_cast<float>(c)));
    for (int r = 1; r < nz; ++r)
      for (int c = 1; c < nx; ++c) sigma.push_back(0.01f * static_cast<float>(1 + (7 * c + 3 * r) % 5));
    band.assign(static_cast<size_t>(nx) * nz * (nz + 1), 0.0);
    assemfem(nx, nz, x.data(), depth.data(), sigma.data(), double{k}, x[static_cast<size_t>(nx / 2)], 0.0f,
             band.data(), nullptr, false);
  }
  double at(int i, int j) const { return band[static_cast<size_t>(bandidx(i, j, nz + 1))]; }
};

// The lnz index of the entry (i, j) of two different nodes, looked up in the
// factor's compressed subscripts; 0 when the factor has no place for it.
int lnzslot(const FemPattern& p, int i, int j) {
  const int a = p.invp[i], b = p.invp[j];
  const int col = std::min(a, b), sub = std::max(a, b);
  for (int q = p.xlnz[col], s = p.xnzsub[col]; q < p.xlnz[col + 1]; ++q, ++s)
    if (p.nzsub[s] == sub) return q;
  return 0;
}

struct Size {
  int nx, nz;
};
const Size kSizes[] = {{2, 2}, {3, 2}, {2, 5}, {7, 4}, {12, 9}};

TEST(FemSparse, AssemblyPutsEveryEntryWhereTheFactorHasIt) {
  for (const Size& z : kSizes) {
    SCOPED_TRACE(std::to_string(z.nx) + "x" + std::to_string(z.nz));
    const Mesh m(z.nx, z.nz, 0.3f);
    FemPattern p;
    ASSERT_EQ(p.build(m.nx, m.nz), 0);
    const int n = m.nx * m.nz;
    ASSERT_EQ(p.neqns, n);
    std::vector<double> lnz(static_cast<size_t>(p.maxlnz) + 1, -1.0), diag(static_cast<size_t>(n) + 1, -1.0);
    assemfemsparse(p, m.x.data(), m.depth.data(), m.sigma.data(), double{0.3f}, m.x[static_cast<size_t>(m.nx / 2)],
                   0.0f, lnz.data(), diag.data());
    int coupled = 0;
    for (int i = 1; i <= n; ++i) {
      EXPECT_EQ(diag[static_cast<size_t>(p.invp[i])], m.at(i, i)) << i;
      for (int j = i + 1; j <= std::min(n, i + m.nz); ++j) {
        if (m.at(i, j) == 0.0) continue;
        ++coupled;
        const int q = lnzslot(p, i, j);
        ASSERT_GT(q, 0) << i << " " << j;
        EXPECT_EQ(lnz[static_cast<size_t>(q)], m.at(i, j)) << i << " " << j;
      }
    }
    // Every cell couples its four corners but one pair; no value elsewhere.
    EXPECT_EQ(coupled, (m.nx - 1) * m.nz + m.nx * (m.nz - 1) + (m.nx - 1) * (m.nz - 1));
    int written = 0;
    for (int q = 1; q <= p.maxlnz; ++q) written += lnz[static_cast<size_t>(q)] != 0.0;
    EXPECT_EQ(written, coupled);
  }
}

TEST(FemSparse, SolvesAgreeWithEigenInDouble) {
  for (const Size& z : kSizes) {
    SCOPED_TRACE(std::to_string(z.nx) + "x" + std::to_string(z.nz));
    const Mesh m(z.nx, z.nz, 0.8f);
    const int n = m.nx * m.nz;
    std::vector<Eigen::Triplet<double>> t;
    for (int i = 1; i <= n; ++i)
      for (int j = i; j <= std::min(n, i + m.nz); ++j) {
        if (m.at(i, j) == 0.0) continue;
        t.emplace_back(i - 1, j - 1, m.at(i, j));
        if (j != i) t.emplace_back(j - 1, i - 1, m.at(i, j));
      }
    Eigen::SparseMatrix<double> a(n, n);
    a.setFromTriplets(t.begin(), t.end());
    Eigen::SimplicialLLT<Eigen::SparseMatrix<double>> llt(a);
    ASSERT_EQ(llt.info(), Eigen::Success);

    FemPattern p;
    ASSERT_EQ(p.build(m.nx, m.nz), 0);
    std::vector<double> lnz(static_cast<size_t>(p.maxlnz) + 1), diag(static_cast<size_t>(n) + 1), temp(diag);
    std::vector<int> link(static_cast<size_t>(n) + 1), first(link);
    assemfemsparse(p, m.x.data(), m.depth.data(), m.sigma.data(), double{0.8f}, m.x[static_cast<size_t>(m.nx / 2)],
                   0.0f, lnz.data(), diag.data());
    ASSERT_EQ(gsfct(n, p.xlnz.data(), lnz.data(), p.xnzsub.data(), p.nzsub.data(), diag.data(), link.data(),
                    first.data(), temp.data()),
              0);
    for (int source : {1, n / 2 + 1, n}) {
      Eigen::VectorXd b = Eigen::VectorXd::Zero(n);
      b(source - 1) = 1.0;
      const Eigen::VectorXd want = llt.solve(b);
      std::vector<float> rhs(static_cast<size_t>(n) + 1, 0.0f);
      rhs[static_cast<size_t>(p.invp[source])] = 1.0f;
      ASSERT_EQ(gsslvd(p.invp[source], 1, n, p.xlnz.data(), lnz.data(), p.xnzsub.data(), p.nzsub.data(),
                       diag.data(), rhs.data()),
                0);
      for (int i = 1; i <= n; ++i)
        EXPECT_NEAR(rhs[static_cast<size_t>(p.invp[i])], want(i - 1), 2e-5 * want.cwiseAbs().maxCoeff())
            << "source " << source << " node " << i;
    }
  }
}

}  // namespace
