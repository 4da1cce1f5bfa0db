// calresis as a whole: reciprocity of the source fields, the wavenumbers, the
// storage modes and their thresholds, the stop request, failures of memory
// and of the factorisation, and results that must not depend on the path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "allocsweep.h"
#include "data/escatpump.h"
#include "data/membudget.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "fdmodeltest.h"
#include "fdsurvey.h"
#include "fdtestmesh.h"
#include "forward/calresis.h"
#include "forward/calresisfd.h"
#include "forward/calresissolve.h"
#include "forward/sparsesolve.h"
#include "lsq/lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "platform/workerthreads.h"
#include "state/inversionsettings.h"

namespace {

using fdsurvey::Datum;

class CalresisRun : public fdsurvey::ModellingTest {
 protected:
  // A 16-electrode Wenner line, every level, 6 layers, a conductive block.
  fdsurvey::Line smallline(int earray = 1) {
    fdsurvey::Line l = fdsurvey::makeline(16, earray, fdsurvey::alllevels(earray, 16, 4, 4), 6);
    l.setmodel([](float x, float z) { return x > 5 && x < 9 && z > 0.6f && z < 2.0f ? 10.0f : 100.0f; });
    l.jacpath = tmp_.file("gradarra.dat");
    return l;
  }
};

// ---- source fields -------------------------------------------------------------------------

TEST_F(CalresisRun, SourceFieldsAreReciprocal) {
  // The potential at electrode j of a source at i equals the potential at i
  // of a source at j, for the single-precision (index 1) and double-precision
  // (index 7) solves.
  fdsurvey::Line l = smallline();
  const int iss = l.iss;
  fdtest::Factor f;
  ASSERT_EQ(f.setup(l.mesh.nx, l.mesh.nz, iss, fdsurvey::kEnds, fdsurvey::kNodesPer), 0);
  for (int kindex : {1, 7}) {
    SCOPED_TRACE(kindex);
    ASSERT_EQ(f.assemble(l.mesh, kindex == 1 ? 0.002 : 1.5), 0);
    ASSERT_EQ(f.factorise(), 0);
    const int n = f.neqns;
    std::vector<float> rhsb((n + 1) * kSolveBatch), field(n);
    std::vector<double> workb((n + 1) * kSolveBatch);
    std::vector<int> elecat(iss), used(iss, 1);
    FdSourceWork w{rhsb.data(), workb.data(), nullptr, nullptr, field.data(), elecat.data()};
    const FdFactorView fv{n, f.perm.data(), f.invp.data(), f.xlnz.data(), f.xnzsub.data(), f.nzsub.data(),
                          f.lnz.data(), f.diag.data()};
    std::vector<std::vector<float>> at(iss + 1, std::vector<float>(iss + 1));  // at[source][electrode]
    int calls = 0;
    ASSERT_EQ(fdsolvesources(fv, iss, f.elecnode.data(), f.firstpos.data(), used.data(), kindex, 10, true, false, w,
                             [&](int j, float* fld, const int* ea) {
                               EXPECT_EQ(j, ++calls);
                               for (int i = 1; i <= iss; ++i) at[j][i] = fld[ea[i - 1]];
                               return 0;
                             }),
              0);
    ASSERT_EQ(calls, iss);
    double worst = 0;
    for (int i = 1; i <= iss; ++i)
      for (int j = i + 1; j <= iss; ++j) {
        const double rel = std::fabs(at[i][j] - at[j][i]) / std::fabs(at[i][j]);
        worst = std::max(worst, rel);
      }
    std::printf("reciprocity kindex %d: worst relative difference %.3g\n", kindex, worst);
    EXPECT_LT(worst, 2e-6);
  }
}

TEST_F(CalresisRun, ShortSolvesDeliverTheFullSolvesValuesAtTheElectrodes) {
  // Without the fields each source is solved only down to its first solve
  // position, electrode 1 not at all, and unused electrodes get the filler.
  fdsurvey::Line l = smallline();
  const int iss = l.iss;
  fdtest::Factor f;
  ASSERT_EQ(f.setup(l.mesh.nx, l.mesh.nz, iss, fdsurvey::kEnds, fdsurvey::kNodesPer), 0);
  ASSERT_EQ(f.assemble(l.mesh, 0.3), 0);
  ASSERT_EQ(f.factorise(), 0);
  const int n = f.neqns;
  std::vector<float> rhsb((n + 1) * kSolveBatch), field(n);
  std::vector<double> workb((n + 1) * kSolveBatch);
  std::vector<int> elecat(iss), used(iss, 1);
  used[4] = 0;  // electrode 5
  FdSourceWork w{rhsb.data(), workb.data(), nullptr, nullptr, field.data(), elecat.data()};
  const FdFactorView fv{n, f.perm.data(), f.invp.data(), f.xlnz.data(), f.xnzsub.data(), f.nzsub.data(),
                        f.lnz.data(), f.diag.data()};
  std::vector<std::vector<float>> full(iss + 1, std::vector<float>(iss + 1)), part = full;
  auto collect = [&](std::vector<std::vector<float>>& into) {
    return [&into, iss](int j, float* fld, const int* ea) {
      for (int i = 1; i < j; ++i) into[j][i] = fld[ea[i - 1]];
      (void)iss;
      return 0;
    };
  };
  ASSERT_EQ(fdsolvesources(fv, iss, f.elecnode.data(), f.firstpos.data(), used.data(), 2, 10, true, false, w,
                           collect(full)),
            0);
  ASSERT_EQ(fdsolvesources(fv, iss, f.elecnode.data(), f.firstpos.data(), used.data(), 2, 10, false, false, w,
                           collect(part)),
            0);
  for (int j = 2; j <= iss; ++j)
    for (int i = 1; i < j; ++i) {
      if (j == 5) {
        EXPECT_EQ(part[j][i], 0.001f * 9) << "filler of an unused electrode";
      } else {
        EXPECT_EQ(part[j][i], full[j][i]) << j << " " << i;
      }
    }
}

// ---- wavenumbers and storage modes ---------------------------------------------------------------

TEST(CalresisWavenumbers, EvenInLogKAndLoweredBeyondSeparation45) {
  for (int sepmax : {10, 45, 46, 90}) {
    double k[10];
    float w[10];
    fdwavenumbers(0.002f, 8.0f, 10, sepmax, k, w);
    const double k1 = sepmax > 45 ? 0.002f * 30.0 / sepmax : static_cast<double>(0.002f);
    EXPECT_NEAR(k[0], k1, 1e-12 * k1) << sepmax;
    EXPECT_NEAR(k[9], 8.0, 1e-12);
    const double ratio = std::pow(8.0 / k1, 1.0 / 9);
    double sum = 0;
    for (int i = 1; i < 10; ++i) EXPECT_NEAR(k[i] / k[i - 1], ratio, 1e-9);
    for (float x : w) sum += x;
    EXPECT_NEAR(sum, 8.0, 1e-5);  // trapezoid weights over [0, kmax]
    EXPECT_NEAR(w[0], k[0] + (k[1] - k[0]) / 2, 1e-7);
  }
}

TEST_F(CalresisRun, SeparationAbove45IsTracedWithTheNewFirstWavenumber) {
  // A 48-electrode pole-pole line reaching 47 steps: calresis itself lowers
  // the first wavenumber (and says so in the trace).
  fdsurvey::Line l = fdsurvey::makeline(48, 4, fdsurvey::alllevels(4, 48), 6, 4);
  l.setmodel([](float, float) { return 50.0f; });
  l.jacpath = tmp_.file("gradarra.dat");
  tracefile = tmp_.file("trace.txt");
  traceflag = 1;
  FwdCall& c = l.prepare(0);
  ASSERT_EQ(c.sepmax, 47);
  ASSERT_EQ(calresis(c), 0);
  traceflag = 0;
  const std::vector<unsigned char> bytes = lsqtest::filebytes(tracefile);
  const std::string text(bytes.begin(), bytes.end());
  char expect[128];
  std::snprintf(expect, sizeof expect, "Wavenumber changed sepmax 47 old %.6f new %.6f\n", 0.002f,
                0.002f * 30.0 / 47);
  EXPECT_NE(text.find(expect), std::string::npos) << text.substr(0, 300);
}

TEST(CalresisStorageMode, ThresholdsTakeTheMoreDiskBoundModeAndNeverGoNegative) {
  const int nx = 20, nz = 10, iss = 5, sepmax = 4, mdata = 100, nblocks = 50;
  const int64_t nsub = 1000, maxlnz = 2000;
  const int64_t nn = nx * nz;
  const int64_t P = 4 * iss * nn, F = 8 * maxlnz, V = 8 * (nn + 1), J = 4 * mdata * nblocks;  // a double factor
  const int64_t fixed = 4 * nsub + 20 * (nn + 1) + 2 * iss * sepmax;  // besides the available memory
  const int64_t used = 777;
  auto mode = [&](int64_t available) {
    return fdstoragemode(available + fixed + used, used, nsub, maxlnz, nx, nz, iss, sepmax, mdata, nblocks);
  };
  ASSERT_GT(J, F + V);  // every mode is reachable
  EXPECT_EQ(mode(P + F + V + J + 1).fdf, 0);
  EXPECT_EQ(mode(P + F + V + J).fdf, 1);
  EXPECT_EQ(mode(P + J + 1).fdf, 1);
  FdStorage s2 = mode(P + J);
  EXPECT_EQ(s2.fdf, 2);
  EXPECT_EQ(s2.bufbytes, J);
  EXPECT_EQ(mode(P + F + V + 1).fdf, 2);
  EXPECT_EQ(mode(P + F + V + 1).bufbytes, F + V + 1);
  FdStorage s3 = mode(P + F + V);
  EXPECT_EQ(s3.fdf, 3);
  EXPECT_FALSE(s3.yfileonly);
  EXPECT_EQ(s3.bufbytes, F + V);
  EXPECT_EQ(fdstoragemode(P + 10 + fixed + used, used, nsub, maxlnz, nx, nz, iss, sepmax, 100000, 1).bufbytes,
            64 * 100000);  // at least 64 bytes per datum
  FdStorage tight = mode(P + 64 * mdata);
  EXPECT_EQ(tight.fdf, 3);
  EXPECT_TRUE(tight.yfileonly);
  EXPECT_EQ(tight.bufbytes, 64 * mdata);
  // A budget already spent is nothing available, not a huge unsigned amount.
  FdStorage spent = fdstoragemode(1000, 5000, nsub, maxlnz, nx, nz, iss, sepmax, mdata, nblocks);
  EXPECT_EQ(spent.fdf, 3);
  EXPECT_TRUE(spent.yfileonly);
  EXPECT_GE(spent.bufbytes, 64 * mdata);
}

TEST(CalresisStorageMode, WorkFileNamesReplaceTheSecondLastCharacter) {
  char out[64];
  fdworkname("/tmp/buf/gradarra.dat", 'Z', out, sizeof out);
  EXPECT_STREQ(out, "/tmp/buf/gradarra.dZt");
  fdworkname("x", 'Y', out, sizeof out);
  EXPECT_STREQ(out, "x");
}

// ---- results that must not depend on the path ---------------------------------------------------

TEST_F(CalresisRun, ApparentResistivitiesDoNotDependOnJacobianSolvesOrUnusedElectrodes) {
  fdsurvey::Line l = smallline(5);
  ASSERT_EQ(calresis(l.prepare(0)), 0);
  const std::vector<float> plain = l.appres;
  ASSERT_EQ(calresis(l.prepare(1)), 0);
  EXPECT_EQ(l.appres, plain) << "with the Jacobian";
  invset.useasm = 1;
  ASSERT_EQ(calresis(l.prepare(1)), 0);
  EXPECT_EQ(l.appres, plain) << "with the hand-written kernels";
  invset.useasm = 0;

  // The data of the second half of the line alone: electrodes 1..7 unused.
  fdsurvey::Line half = l;
  half.data.clear();
  half.firstelec.clear();
  half.spacing.clear();
  half.nfac.clear();
  std::vector<float> expect;
  for (int i = 0; i < l.mdata(); ++i)
    if (l.data[i].e >= 8) {
      half.data.push_back(l.data[i]);
      half.firstelec.push_back(l.data[i].e);
      half.spacing.push_back(l.data[i].a);
      half.nfac.push_back(l.data[i].n);
      expect.push_back(plain[i]);
    }
  half.appres.assign(half.data.size(), 0.0f);
  half.jacfactor.assign(half.data.size(), 1.0f);
  FwdCall& hc = half.prepare(0);
  hc.sepmax = l.call.sepmax;
  ASSERT_EQ(calresis(hc), 0);
  EXPECT_EQ(half.appres, expect);
}

TEST_F(CalresisRun, StorageModesForcedByTheBudgetGiveTheSameResults) {
  // Enough data and blocks that the raw Jacobian outweighs the factor.
  fdsurvey::Line l = fdsurvey::makeline(24, 5, fdsurvey::alllevels(5, 24, 4, 6), 8);
  l.setmodel([](float x, float z) { return x > 8 && x < 12 && z > 0.6f && z < 2.0f ? 10.0f : 100.0f; });
  l.jacpath = tmp_.file("gradarra.dat");
  ASSERT_EQ(calresis(l.prepare(1)), 0);
  const std::vector<float> refres = l.appres;
  const std::vector<unsigned char> refjac = lsqtest::filebytes(l.jacpath);
  ASSERT_EQ(refjac.size(), 4u * l.mdata() * l.nblocks());

  // The sizes the mode rule compares.
  fdtest::Factor f;
  ASSERT_EQ(f.setup(l.mesh.nx, l.mesh.nz, l.iss, fdsurvey::kEnds, fdsurvey::kNodesPer), 0);
  const int64_t nn = int64_t{l.mesh.nx} * l.mesh.nz;
  const int64_t P = 4 * l.iss * nn, F = 8 * int64_t{f.maxlnz}, V = 8 * (nn + 1);
  const int64_t J = 4 * int64_t{l.mdata()} * l.nblocks();
  const int64_t fixed = 4 * int64_t{f.nsub} + 20 * (nn + 1) + 2 * int64_t{l.iss} * l.call.sepmax;
  ASSERT_GT(J, F + V) << "the fixture must reach every mode";
  const struct {
    const char* name;
    int64_t available;
  } budgets[] = {{"mode 1", P + J + 1}, {"mode 2", P + J}, {"mode 3", P + F + V}, {"mode 3 through Y", P}};
  for (const auto& b : budgets) {
    SCOPED_TRACE(b.name);
    memlimit = b.available + fixed;
    std::fill(l.appres.begin(), l.appres.end(), 0.0f);
    FwdCall& c = l.prepare(1);
    ASSERT_EQ(calresis(c), 0);
    EXPECT_EQ(c.jacreq, 1);
    EXPECT_EQ(l.appres, refres);
    EXPECT_TRUE(lsqtest::filebytes(l.jacpath) == refjac);
    for (char tag : {'Y', 'Z'}) {
      char name[512];
      fdworkname(l.jacpath.c_str(), tag, name, sizeof name);
      EXPECT_FALSE(std::filesystem::exists(name)) << name;
    }
  }
}

// ---- stop request and failures --------------------------------------------------------------------

TEST_F(CalresisRun, StopRequestReturns113AndLeavesNoWorkFiles) {
  fdsurvey::Line l = smallline();
  quitflag = 1;
  FwdCall& c = l.prepare(1);
  EXPECT_EQ(calresis(c), 113);
  quitflag = 0;
  for (char tag : {'Y', 'Z'}) {
    char name[512];
    fdworkname(l.jacpath.c_str(), tag, name, sizeof name);
    EXPECT_FALSE(std::filesystem::exists(name));
  }
}

TEST_F(CalresisRun, EveryFailedAllocationEndsWithACodeOrTheSameResults) {
  // Each allocation of a modelling call with the Jacobian fails in turn: the
  // call either reports a non-zero code, or falls back (another storage mode,
  // no Jacobian) and still gives the reference values. One thread: the
  // threads' own buffers are swept in the threaded tests.
  servicestest::WorkerThreads one(1);
  fdsurvey::Line l = smallline(1);
  ASSERT_EQ(calresis(l.prepare(1)), 0);
  const std::vector<float> refres = l.appres;
  const std::vector<unsigned char> refjac = lsqtest::filebytes(l.jacpath);
  const int failures = fdsurvey::sweepallocations(l, refres, refjac, 400);
  EXPECT_GT(failures, 5);
}

TEST_F(CalresisRun, FirstAllocationFailureShowsItsMessage) {
  fdsurvey::Line l = smallline();
  plat::failallocsafter(0);
  const int rc = calresis(l.prepare(0));
  plat::failallocsafter(-1);
  EXPECT_EQ(rc, 1);
  EXPECT_STREQ(currentstatustext(), "Error in allocating memory.");
}

TEST_F(CalresisRun, NonPositivePivotReturnsItsPosition) {
  // One interior node whose four cells conduct nothing has a zero diagonal.
  fdsurvey::Line l = smallline();
  const int c = 30, r = 5;
  for (int dc : {-1, 0})
    for (int dr : {-1, 0}) l.mesh.cell(c + dc, r + dr) = 0.0f;
  fdtest::Factor f;
  ASSERT_EQ(f.setup(l.mesh.nx, l.mesh.nz, l.iss, fdsurvey::kEnds, fdsurvey::kNodesPer), 0);
  const int node = c + l.mesh.nx * (r - 1);
  const int rc = calresis(l.prepare(0));
  EXPECT_EQ(rc, f.invp[node]);
  char expect[128];
  std::snprintf(expect, sizeof expect, "GS Calculation error at point %5d %5d with value %7.2f.", f.invp[node], node,
                0.0);
  EXPECT_STREQ(currentstatustext(), expect);
}

}  // namespace

namespace {

// ---- the raw Jacobian of the disk-bound modes ---------------------------------------------------

using CalresisResort = fdsurvey::ModellingTest;

TEST_F(CalresisResort, DatumRowsBecomeConvertedBlockRowsInMemoryAndInPasses) {
  // 21 data and 19 blocks: neither the runs of 8 rows nor the passes of 8
  // blocks divide them.
  const int mdata = 21, nblocks = 19;
  const std::vector<float> raw = lsqtest::randomfloats(static_cast<size_t>(mdata) * nblocks, 7, -2.0f, 2.0f);
  const std::vector<float> res = lsqtest::randomfloats(nblocks, 8, 10.0f, 500.0f);
  std::vector<float> appres = lsqtest::randomfloats(mdata, 9, 10.0f, 500.0f);
  const std::vector<float> factor = lsqtest::randomfloats(mdata, 10, 0.5f, 2.0f);
  const std::string zpath = tmp_.file("gradarra.dZt"), jpath = tmp_.file("gradarra.dat");
  FwdCall c;
  c.mdata = mdata;
  c.nblocks = nblocks;
  c.blockres = res.data();
  c.appres = appres.data();
  c.jacfactor = factor.data();
  c.jacpath = jpath.c_str();
  for (int meastype : {0, 2}) {
    c.meastype = meastype;
    std::vector<float> expect(raw.size());
    for (int b = 0; b < nblocks; ++b)
      for (int d = 0; d < mdata; ++d) {
        const float v = raw[static_cast<size_t>(d) * nblocks + b];
        expect[static_cast<size_t>(b) * mdata + d] = meastype == 2 ? v * factor[d] / res[b] : v / (res[b] * appres[d]);
      }
    for (int64_t budget : {int64_t{1} << 30, int64_t{64}, int64_t{4} * 12 * (mdata + nblocks)}) {
      SCOPED_TRACE(budget);
      memlimit = budget;
      lsqtest::writebytes(zpath, raw.data(), raw.size() * 4);
      ASSERT_EQ(fdresortz(c, zpath.c_str()), 0);
      std::vector<unsigned char> bytes = lsqtest::filebytes(jpath);
      ASSERT_EQ(bytes.size(), raw.size() * 4);
      EXPECT_EQ(std::memcmp(bytes.data(), expect.data(), bytes.size()), 0);
      EXPECT_FALSE(std::filesystem::exists(zpath));
    }
  }
}

TEST_F(CalresisResort, MissingOrShortWorkFileReturnsTwo) {
  const int mdata = 10, nblocks = 5;
  const std::vector<float> ones(mdata * nblocks, 1.0f), res(nblocks, 1.0f);
  std::vector<float> appres(mdata, 1.0f);
  const std::string zpath = tmp_.file("gradarra.dZt"), jpath = tmp_.file("gradarra.dat");
  FwdCall c;
  c.mdata = mdata;
  c.nblocks = nblocks;
  c.blockres = res.data();
  c.appres = appres.data();
  c.jacpath = jpath.c_str();
  for (int64_t budget : {int64_t{1} << 30, int64_t{16}}) {
    memlimit = budget;
    EXPECT_EQ(fdresortz(c, zpath.c_str()), 2);
    EXPECT_STREQ(currentstatustext(), "Memory read error 2");
    lsqtest::writebytes(zpath, ones.data(), ones.size() * 4 - 4);
    EXPECT_EQ(fdresortz(c, zpath.c_str()), 2);
    EXPECT_FALSE(std::filesystem::exists(zpath));
  }
  // A JacobianFile that cannot be created.
  const std::string bad = tmp_.file("no/gradarra.dat");
  c.jacpath = bad.c_str();
  memlimit = int64_t{1} << 30;
  lsqtest::writebytes(zpath, ones.data(), ones.size() * 4);
  EXPECT_EQ(fdresortz(c, zpath.c_str()), 2);
  EXPECT_STREQ(currentstatustext(), "Save error");
}

}  // namespace

namespace {

// ---- Esc during the run ---------------------------------------------------------------------------
TEST_F(CalresisRun, EscDuringTheRunReturns113) {
  servicestest::WorkerThreads one(1);  // the pumps of one thread, counted
  fdsurvey::Line l = smallline();
  std::fill(l.appres.begin(), l.appres.end(), -1.0f);
  // With the Jacobian a wavenumber pumps before its assembly, before its
  // solves, before its Jacobian step and inside that step: Esc in the fifth
  // pump comes before the second assembly, and the run stops right there.
  fdsurvey::EscAtPump esc(5);
  ASSERT_TRUE(esc.ok());
  EXPECT_EQ(calresis(l.prepare(1)), 113);
  EXPECT_EQ(esc.pumps(), 5);
  EXPECT_EQ(quitflag, 1);
  EXPECT_EQ(l.appres, std::vector<float>(l.mdata(), -1.0f)) << "no values after a stop";
  EXPECT_EQ(esc.textatesc(), "Finite-difference modelling - 10.0 completed F");
  EXPECT_EQ(esc.textatesc(), currentstatustext()) << "nothing shown after the stop";
  for (char tag : {'Y', 'Z'}) {
    char name[512];
    fdworkname(l.jacpath.c_str(), tag, name, sizeof name);
    EXPECT_FALSE(std::filesystem::exists(name));
  }
}

}  // namespace
