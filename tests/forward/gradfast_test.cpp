// The finite-difference Jacobian: against a perturbation of the forward
// modelling, its scale invariance, the block sums of a closed-form field
// (far-block skip, side-block reduction, extra parameter, storage modes),
// and the failures of its work files and memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "data/membudget.h"
#include "data/progress.h"
#include "fdmodeltest.h"
#include "fdsurvey.h"
#include "forward/calresis.h"
#include "forward/fwdmesh.h"
#include "forward/gradfast.h"
#include "lsq/lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "state/inversionsettings.h"

namespace {

using fdsurvey::Datum;

using fdsurvey::readfloats;

class GradfastJacobian : public fdsurvey::ModellingTest {
 protected:
  // The converted Jacobian of the line's block model: nblocks rows of mdata.
  std::vector<float> jacobian(fdsurvey::Line& l) {
    l.applyblocks();
    l.jacpath = tmp_.file("gradarra.dat");
    firstelecnode = fdsurvey::kEnds;
    lastelecnode = l.eleccol(l.iss);
    FwdCall& c = l.prepare(1);
    EXPECT_EQ(calresis(c), 0);
    EXPECT_EQ(c.jacreq, 1);
    std::vector<float> j = readfloats(l.jacpath);
    EXPECT_EQ(j.size(), static_cast<size_t>(l.mdata()) * l.nblocks());
    return j;
  }

  std::vector<float> forward(fdsurvey::Line& l) {
    l.applyblocks();
    l.jacpath = tmp_.file("gradarra.dat");
    EXPECT_EQ(calresis(l.prepare(0)), 0);
    return l.appres;
  }
};

// ---- against the forward modelling ---------------------------------------------------------------

TEST_F(GradfastJacobian, MatchesAPerturbationOfNearSurfaceAndDeeperBlocks) {
  // d ln rho_a / d ln rho_block against a 1 % change of one block. The
  // Jacobian integrates its wavenumbers with the trapezoid weights, which
  // overestimate the transform of these decaying fields by about 14 % (the
  // potentials use the spline in ln k): the Jacobian is 1.145 times the
  // perturbation within 4.5 %, and within 2e-4 where the change is small.
  fdsurvey::Line l = fdsurvey::makeline(16, 1, fdsurvey::alllevels(1, 16, 4), 6);
  l.blockres.assign(l.blockres.size(), 100.0f);
  l.blockres[35] = 20.0f;  // a conductive block in layer 3
  const std::vector<float> base = forward(l);
  const std::vector<float> jac = jacobian(l);
  const int m = l.mdata();
  int compared = 0;
  double worstrel = 0, worstabs = 0;  // over the derivatives above 0.02 and the rest
  for (int j : {7, 20, 36, 52, 67, 88}) {  // layers 1, 2, 3, 4, 5, 6
    SCOPED_TRACE(j);
    fdsurvey::Line p = l;
    p.blockres[j] *= 1.01f;
    const std::vector<float> moved = forward(p);
    for (int i = 0; i < m; ++i) {
      const double numeric = (std::log(moved[i]) - std::log(base[i])) / std::log(1.01);
      const double value = jac[static_cast<size_t>(j) * m + i];
      const double diff = std::fabs(value - 1.145 * numeric);
      EXPECT_LE(diff, 0.045 * std::fabs(numeric) + 2e-4) << "datum " << i << ": " << value << " vs " << numeric;
      compared += std::fabs(numeric) > 2e-3;
      if (std::fabs(numeric) > 0.02)
        worstrel = std::max(worstrel, diff / std::fabs(numeric));
      else
        worstabs = std::max(worstabs, diff);
    }
  }
  EXPECT_GT(compared, 100);
  std::printf("Jacobian against 1.145 x a 1 %% perturbation: worst relative difference %.4f where it is above 0.02, "
              "worst absolute difference %.2g elsewhere\n", worstrel, worstabs);
}

TEST_F(GradfastJacobian, RowSumsShowScaleInvariance) {
  // Scaling every resistivity scales every apparent resistivity, so a row of
  // d ln rho_a / d ln rho sums to 1 up to the cells the blocks leave out (the
  // boundary terms), the far-block skip and the trapezoid weights (+14 %).
  for (int earray : {1, 5, 7}) {
    SCOPED_TRACE(earray);
    fdsurvey::Line l = fdsurvey::makeline(16, earray, fdsurvey::alllevels(earray, 16, 3, 4), 6);
    const std::vector<float> jac = jacobian(l);
    const int m = l.mdata();
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < m; ++i) {
      double sum = 0;
      for (int j = 0; j < l.nblocks(); ++j) sum += jac[static_cast<size_t>(j) * m + i];
      EXPECT_NEAR(sum, 1.14, 0.02) << "datum " << i;
      lo = std::min(lo, sum);
      hi = std::max(hi, sum);
    }
    std::printf("array %d: row sums of the Jacobian from %.4f to %.4f\n", earray, lo, hi);
  }
}

// ---- block sums of a closed-form field --------------------------------------------------------
// With every potential record 1 everywhere, the bilinear form of a cell is its
// mass term alone, dx dz k^2, so a pole-pole datum of spacing a adds
// weight x 2a x k^2 x (area of the block's cells) to each parameter.
struct FlatFields {
  fdsurvey::Line l;
  std::vector<float> X, Z, rdx, rdz, fields;
  std::vector<float> jac;
  GradFastArgs g;

  explicit FlatFields(const std::vector<Datum>& data, int nlayers = 4) {
    l = fdsurvey::makeline(12, 4, data, nlayers);
    const int nx = l.mesh.nx, nz = l.mesh.nz;
    X = l.mesh.X;
    Z = l.mesh.Z;
    for (float d : l.mesh.dx) rdx.push_back(1.0f / d);
    for (float d : l.mesh.dz) rdz.push_back(1.0f / d);
    fields.assign(static_cast<size_t>(l.iss) * nx * nz, 1.0f);
    jac.assign(static_cast<size_t>(l.mdata()) * (l.nblocks() + 1), 0.0f);
    g.firstcol = fdsurvey::kEnds;
    g.colstep = fdsurvey::kNodesPer;
    g.X = X.data();
    g.Z = Z.data();
    g.earray = 4;
    g.firstelec = l.firstelec.data();
    g.spacing = l.spacing.data();
    g.nfac = l.nfac.data();
    g.weight = 0.25f;
    g.jac = jac.data();
    g.blockcol = l.blockcol.data();
    g.nblay = l.nblay.data();
    g.layertop = l.layertop.data();
    g.dx = l.mesh.dx.data();
    g.dz = l.mesh.dz.data();
    g.rdx = rdx.data();
    g.rdz = rdz.data();
    g.fields = fields.data();
    g.nx = nx;
    g.nz = nz;
    g.nlayers = l.nlayers;
    g.nnodes = nx * nz;
    g.mdata = l.mdata();
    g.nblocks = l.nblocks();
    g.kindex = 1;
    g.k = 0.5;
  }

  // Area of the cells in rows r0..r1 and columns c0..c1 (1-based).
  double area(int r0, int r1, int c0, int c1) const {
    double s = 0;
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) s += static_cast<double>(l.mesh.dx[c - 1]) * l.mesh.dz[r - 1];
    return s;
  }

  // The value the closed form gives for datum i and a block of that area.
  double expect(int i, double a) const { return 0.25 * 2.0 * l.spacing[i] * g.k * g.k * a; }
};

TEST_F(GradfastJacobian, BlockSumsWithAndWithoutSideReduction) {
  FlatFields f({{3, 2, 1}, {5, 4, 1}});
  firstelecnode = fdsurvey::kEnds;
  lastelecnode = f.l.eleccol(f.l.iss);
  const int nx = f.l.mesh.nx;
  for (int reduce : {0, 1, 2}) {
    SCOPED_TRACE(reduce);
    invset.reduceside = reduce;
    std::fill(f.jac.begin(), f.jac.end(), 0.0f);
    ASSERT_EQ(gradfastmem(f.g), 0);
    int j = 0;
    for (int k = 0; k < f.l.nlayers; ++k) {
      const int nb = f.l.nblay[k];
      for (int b = 0; b < nb; ++b, ++j) {
        int c0 = f.l.blockcol[j], c1 = b == nb - 1 ? nx - 1 : f.l.blockcol[j + 1] - 1;
        int r0 = f.l.layertop[k], r1 = f.l.layertop[k + 1] - 1;
        if (reduce == 1) {
          if (b == 0) c0 = std::max(c0, firstelecnode - 2);
          if (b == nb - 1) c1 = std::min(c1, lastelecnode + 1);
        } else if (reduce == 2) {
          if (b == 0) c0 = std::max(c0, firstelecnode);
          if (b == nb - 1) c1 = std::min(c1, lastelecnode - 1);
          r1 = std::min(r1, f.l.layertop[f.l.nlayers - 1]);
        }
        for (int i = 0; i < f.l.mdata(); ++i)
          EXPECT_NEAR(f.jac[static_cast<size_t>(j) * f.l.mdata() + i], f.expect(i, f.area(r0, r1, c0, c1)),
                      1e-5 * f.expect(i, f.area(r0, r1, c0, c1)))
              << "block " << j << " datum " << i;
      }
    }
  }
  // Side reduction 2 keeps only the first row of cells of the bottom layer.
  const int bottomrow = f.l.layertop[f.l.nlayers - 1];
  const int lastblock = f.l.nblocks() - 2;  // an inner block of the bottom layer
  EXPECT_NEAR(f.jac[static_cast<size_t>(lastblock) * f.l.mdata()],
              f.expect(0, f.area(bottomrow, bottomrow, f.l.blockcol[lastblock], f.l.blockcol[lastblock + 1] - 1)),
              1e-6);
}

TEST_F(GradfastJacobian, FarBlocksAreSkippedFromTheSixthWavenumberOn) {
  FlatFields f({{6, 1, 1}});
  const float xc1 = f.X[f.l.eleccol(6) - 1], xp1 = f.X[f.l.eleccol(7) - 1];
  for (int kindex : {5, 6}) {
    SCOPED_TRACE(kindex);
    std::fill(f.jac.begin(), f.jac.end(), 0.0f);
    f.g.kindex = kindex;
    f.g.k = 3.0;
    ASSERT_EQ(gradfastmem(f.g), 0);
    int j = 0, skipped = 0;
    for (int k = 0; k < f.l.nlayers; ++k) {
      const int nb = f.l.nblay[k];
      for (int b = 0; b < nb; ++b, ++j) {
        const int c0 = f.l.blockcol[j], c1 = b == nb - 1 ? f.l.mesh.nx - 1 : f.l.blockcol[j + 1] - 1;
        const int r0 = f.l.layertop[k];
        // The nearest upper corner of the block to either electrode.
        double r = 1e30;
        for (float xe : {xc1, xp1})
          for (int c : {c0, c1 + 1}) r = std::min(r, std::hypot(double{f.X[c - 1]} - xe, double{f.Z[r0 - 1]}));
        r = std::max(r, 0.0625);
        const bool far = kindex > 5 && 12.0 / r <= 3.0;
        const double expect = far ? 0.0 : f.expect(0, f.area(r0, f.l.layertop[k + 1] - 1, c0, c1));
        EXPECT_NEAR(f.jac[j], expect, 1e-5 * f.expect(0, 1.0) + 1e-5 * expect) << "block " << j;
        skipped += far;
      }
    }
    EXPECT_EQ(skipped > 0, kindex == 6);
  }
}

TEST_F(GradfastJacobian, ExtraParameterCoversTheCellsAboveTheFirstLayer) {
  FlatFields f({{4, 2, 1}});
  // The first layer starts at row 3: rows 1 and 2 belong to the extra parameter.
  for (int k = 0; k < f.l.nlayers; ++k) f.l.layertop[k] += 2;
  f.g.extraparam = 1;
  f.g.nblocks = f.l.nblocks() + 1;
  ASSERT_EQ(gradfastmem(f.g), 0);
  const double expect = f.expect(0, f.area(1, 2, 1, f.l.mesh.nx - 1));
  EXPECT_NEAR(f.jac[f.l.nblocks()], expect, 1e-5 * expect);
}

TEST_F(GradfastJacobian, EquatorialLineFactorAndZeroOffset) {
  FlatFields f({{4, 2, 1}});
  f.g.earray = 8;
  for (float offset : {0.0f, 1.5f}) {
    std::fill(f.jac.begin(), f.jac.end(), 0.0f);
    f.g.lineoffset = offset;
    ASSERT_EQ(gradfastmem(f.g), 0);
    const double a = 2.0, l = std::sqrt(offset * offset + a * a);
    const double factor = offset == 0 ? 0.0 : (2.0 * a * l / (l - a)) * (1.0 - std::cos(0.5 * offset));
    const double expect = 0.25 * factor * 0.25 * f.area(1, f.l.layertop[1] - 1, 1, f.l.blockcol[1] - 1);
    EXPECT_NEAR(f.jac[0], expect, 1e-5 * std::fabs(expect) + 1e-12) << offset;
  }
}

TEST_F(GradfastJacobian, StorageModesAccumulateTheSameValues) {
  // Two wavenumbers into the caller's array (mode 0), the parameter-major file
  // (mode 1) and the datum-major file in chunks that do not divide the data
  // (mode 2, gradfast and gradfastmem, records from memory or the file).
  std::vector<Datum> data;
  for (int e = 1; e <= 11; ++e) data.push_back({e, 1, 1});
  FlatFields f(data);
  // Fields that differ by electrode so every datum sees its own records.
  const size_t nn = static_cast<size_t>(f.g.nnodes);
  for (int e = 0; e < f.l.iss; ++e)
    for (size_t q = 0; q < nn; ++q) f.fields[e * nn + q] = 1.0f + 0.01f * e + 1e-4f * static_cast<float>(q % 97);
  const std::string potpath = tmp_.file("fields.dY");
  lsqtest::writebytes(potpath, f.fields.data(), f.fields.size() * 4);
  const int m = f.l.mdata(), nb = f.l.nblocks();

  auto run = [&](int fdf, bool file, bool fromfile, int64_t buf) {
    GradFastArgs g = f.g;
    g.fdf = fdf;
    g.bufbytes = buf;
    const std::string path = tmp_.file(fdf == 1 ? "gradarra.dat" : "gradarra.dZt");
    g.jacpath = fdf >= 1 ? path.c_str() : nullptr;
    std::fill(f.jac.begin(), f.jac.end(), 0.0f);
    g.usefile = fromfile;
    g.potpath = potpath.c_str();
    for (int v = 1; v <= 2; ++v) {
      g.kindex = v;
      g.k = v == 1 ? 0.1 : 0.7;
      EXPECT_EQ(file ? gradfast(g) : gradfastmem(g), 0);
    }
    std::vector<float> out(static_cast<size_t>(m) * nb);
    if (fdf == 0) {
      std::copy(f.jac.begin(), f.jac.begin() + out.size(), out.begin());
    } else if (fdf == 1) {
      out = readfloats(path);
    } else {  // datum-major: turn into parameter-major
      std::vector<float> rows = readfloats(path);
      EXPECT_EQ(rows.size(), out.size());
      for (int i = 0; i < m && rows.size() == out.size(); ++i)
        for (int j = 0; j < nb; ++j) out[static_cast<size_t>(j) * m + i] = rows[static_cast<size_t>(i) * nb + j];
    }
    return out;
  };
  const std::vector<float> ref = run(0, false, false, 0);
  EXPECT_EQ(run(1, false, false, 0), ref);
  EXPECT_EQ(run(1, true, true, 0), ref);
  EXPECT_EQ(run(2, false, false, 0), ref);              // 8 rows a chunk (memory is small)
  EXPECT_EQ(run(2, true, true, 4 * 3 * nb), ref);       // still 8 rows: below 32 x nblocks
  EXPECT_EQ(run(2, true, false, 4 * 100 * nb), ref);    // at most half the data
  EXPECT_EQ(run(2, false, false, 4 * 100 * nb), ref);   // at most a third
}

TEST_F(GradfastJacobian, FailuresReturnOneAfterTheirMessage) {
  FlatFields f({{4, 2, 1}});
  const std::string missing = tmp_.file("nofolder/gradarra.dat");
  // A Jacobian file that cannot be created.
  GradFastArgs g = f.g;
  g.fdf = 1;
  g.jacpath = missing.c_str();
  EXPECT_EQ(gradfastmem(g), 1);
  // A later wavenumber without the file of the earlier ones.
  const std::string absent = tmp_.file("absent.dat");
  g.jacpath = absent.c_str();
  g.kindex = 2;
  EXPECT_EQ(gradfastmem(g), 1);
  g.fdf = 2;
  EXPECT_EQ(gradfast(g), 1);
  // A potentials file that is missing or too short.
  g = f.g;
  g.usefile = 1;
  g.potpath = missing.c_str();
  EXPECT_EQ(gradfast(g), 1);
  const std::string shortfile = tmp_.file("short.dY");
  lsqtest::writebytes(shortfile, f.fields.data(), 64);
  g.potpath = shortfile.c_str();
  EXPECT_EQ(gradfast(g), 1);
  // Every allocation in turn.
  g = f.g;
  g.fdf = 1;
  const std::string jp = tmp_.file("gradarra.dat");
  g.jacpath = jp.c_str();
  for (long n = 0; n < 12; ++n) {
    plat::failallocsafter(n);
    const int rc = gradfastmem(g);
    plat::failallocsafter(-1);
    if (rc == 0) break;
    EXPECT_EQ(rc, 1);
  }
  const auto boxes = plat::headless::texts(plat::EventKind::messagebox);
  EXPECT_GE(boxes.size(), 6u);
  char sizes[32];
  std::snprintf(sizes, sizeof sizes, "%d %d", f.l.mdata(), f.l.nblocks());
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), std::string(sizes)), boxes.end());
}

TEST(GradfastDistance, SurfaceDistanceHasItsFloorAndBlockInverseDistance) {
  EXPECT_FLOAT_EQ(surfdist(1.0f, 4.0f, 4.0f), 5.0f);
  EXPECT_FLOAT_EQ(surfdist(1.0f, 1.0f, 0.0f), 0.0625f);
  EXPECT_FLOAT_EQ(surfdist(1.0f, 1.03f, 0.0f), 0.0625f);
  const float X[] = {0.0f, 1.0f, 2.0f, 3.0f}, Z[] = {0.0f, 0.5f};
  float r = 0;
  // A block whose upper corner coincides with an electrode: 12 / 0.0625 = 192.
  EXPECT_FLOAT_EQ(blockinvdist(2, 2, 1, 3, X, Z, 1.0f, 0.0f, 3.0f, 0.0f, &r), 192.0f);
  // P2 and C2 count only with 3 and 4 electrodes.
  EXPECT_FLOAT_EQ(blockinvdist(2, 4, 2, 4, X, Z, 0.0f, 3.0f, 0.0f, 3.0f, &r), 12.0f / std::hypot(3.0f, 0.5f));
  EXPECT_FLOAT_EQ(blockinvdist(4, 4, 2, 4, X, Z, 0.0f, 3.0f, 0.0f, 3.0f, &r), 24.0f);
  EXPECT_FLOAT_EQ(r, 0.5f);
}

}  // namespace
