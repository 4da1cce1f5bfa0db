// The fixture of the cross-borehole iterations: a log-linear stand-in
// modelling (ln c = G ln rho, rows of G summing to 1, so that G is also the
// Jacobian) through the modelling seam, and a batch run set up as deconbor4
// sets it up, at a storage level of choice.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "borehole/bore4iter.h"
#include "borehole/deconbor.h"
#include "data/resultcodes.h"
#include "data/membudget.h"
#include "deconbortest.h"
#include "platform/memory.h"

namespace deconbortest {

// A conductive body (10 ohm.m) in the blocks 8 .. 11 of a 100 ohm.m model.
inline float body(int b) { return b >= 8 && b < 12 ? 10.0f : 100.0f; }

class Bore4Iter : public deconbortest::Deconbor {
 protected:
  int64_t savedlimit = 0;
  int m = 0, n = 0;
  std::vector<double> G;  // m x n by datum
  // Called after each modelling with the call's number (from 1): may
  // change the values or the result.
  std::function<int(BoreholeForward&, int)> tweak;
  std::vector<std::string> jacpaths;  // of the calls that asked for a Jacobian
  float jacmark = 1.0f;               // the Jacobian written is G times this

  void SetUp() override {
    Deconbor::SetUp();
    savedlimit = memlimit;
    memlimit = int64_t{1} << 34;
    invset.dataconstr = 0;
    invset.robustmodel = 0;
    invset.linesearch = 0;
    invset.optdamp = 0;
    invset.niter = 5;
  }
  void TearDown() override {
    plat::failonealloc(-1);
    memlimit = savedlimit;
    Deconbor::TearDown();
  }

  // The survey (surface electrodes, electrodes per borehole), G, and
  // observed data of the model truth(b) (start 100).
  void data(const std::function<float(int)>& truth, int surface = 10, int perhole = 8) {
    resists.clear(), jacreqs.clear(), jacpaths.clear();
    calls = 0;
    survey(surface, 2.0f, 7.0f, perhole);
    m = s.mdata, n = boreholemodel.nblocks;
    G.assign(static_cast<size_t>(m) * n, 0.0);
    for (int i = 0; i < m; ++i) {
      double sum = 0;
      for (int b = 0; b < n; ++b) sum += G[static_cast<size_t>(i) * n + b] = 1 + (3 * i + 5 * b) % 7;
      for (int b = 0; b < n; ++b) G[static_cast<size_t>(i) * n + b] /= sum;
    }
    std::vector<float> model(static_cast<size_t>(n));
    for (int b = 0; b < n; ++b) model[static_cast<size_t>(b)] = truth(b);
    std::vector<float> d = modelled(model.data());
    for (int i = 0; i < m; ++i) s.ares[static_cast<size_t>(i)] = d[static_cast<size_t>(i)];
    s.ares[static_cast<size_t>(m)] = 100.0f;
    boremodellinghook = [this](BoreholeForward& f) {
      ++calls;
      resists.emplace_back(f.resist, f.resist + f.nblocks);
      jacreqs.push_back(f.jacreq);
      const std::vector<float> c = modelled(f.resist);
      std::copy(c.begin(), c.end(), f.appres);
      if (f.jacreq) {
        jacpaths.push_back(f.jacpath);
        writejacobian(f.jacpath, jacmark);
      }
      return tweak ? tweak(f, calls) : 0;
    };
  }
  std::vector<float> modelled(const float* rho) const {
    std::vector<float> c(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
      double l = 0;
      for (int b = 0; b < n; ++b) l += G[static_cast<size_t>(i) * n + b] * std::log(static_cast<double>(rho[b]));
      c[static_cast<size_t>(i)] = static_cast<float>(std::exp(l));
    }
    return c;
  }
  // The JacobianFile of G x scale: block rows of mdata float32.
  void writejacobian(const std::string& path, float scale) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    for (int b = 0; b < n; ++b)
      for (int i = 0; i < m; ++i) {
        const float v = static_cast<float>(G[static_cast<size_t>(i) * n + b]) * scale;
        std::fwrite(&v, 4, 1, f);
      }
    std::fclose(f);
  }
  // Element (a, b) of (G s)^T (G s) with the float32 Jacobian, in double.
  double gtg(int a, int b, float scale) const {
    double sum = 0;
    for (int i = 0; i < m; ++i)
      sum += static_cast<double>(static_cast<float>(G[static_cast<size_t>(i) * n + a]) * scale) *
             static_cast<double>(static_cast<float>(G[static_cast<size_t>(i) * n + b]) * scale);
    return sum;
  }
  double gtr(int a, const float* r, float scale) const {
    double sum = 0;
    for (int i = 0; i < m; ++i)
      sum += static_cast<double>(static_cast<float>(G[static_cast<size_t>(i) * n + a]) * scale) * r[i];
    return sum;
  }

  // Budgets (memlimit) that make the storage plan choose each level.
  int64_t budgetfor(int level, bool keep) const {
    const int64_t mm = m, nn = n, P = nn * (nn + 1) / 2 + 1;
    const int64_t A = 8 * P + 64 * mm + 4 * mm * nn + 4 * mm, J = 64 * mm + 4 * mm * nn + 4 * mm, N = 8 * P + 68 * mm;
    const int64_t B = level == 2 ? (keep ? A + 1 : A) : level == 3 ? J : N - 1;
    return B + 524288;
  }

  // A batch inversion's run, set up as deconbor4 sets it up, with the
  // storage level that the budget of that level gives the plan, the
  // iteration arrays and its results file.
  std::unique_ptr<Bore4Run> prepare(int level = 2, bool keep = true) {
    InversionRun c = call(0);
    c.sensonly = 0;
    c.batchjobs = 1;
    c.settings = invset;
    auto t = std::make_unique<Bore4Run>(c);
    Bore4DriverRun& r = t->r;
    EXPECT_TRUE(allocate(r));
    EXPECT_EQ(boreelectrodes(r), 0);
    r.m = boreholemodel;
    setmeshbor(r.e, invset.nodesper, invset.boremodel, BoreholeMeshKind::general, 0, nullptr, r.m);
    EXPECT_TRUE(geofactors(r));
    r.fmarq = r.set.dampinit;
    r.rhscutoff = 10.0f * r.set.datacutoff;
    startmodel(r);
    EXPECT_TRUE(firstmodelling(r, r.jacobian, true));
    // Only the plan sees the budget: the modelling keeps its Jacobian in memory.
    memlimit = budgetfor(level, keep);
    EXPECT_TRUE(storageandfilter(r));
    memlimit = int64_t{1} << 34;
    EXPECT_EQ(r.storage.level, level);
    EXPECT_EQ(r.storage.keepmatrix, level == 2 && keep);
    EXPECT_TRUE(bore4arrays(r));
    r.resultpath = work.file("job.inv");
    std::fclose(std::fopen(r.resultpath.c_str(), "w"));
    return t;
  }
  // A run of the body's data at level 2 past its first normal equations,
  // with a fresh transcript.
  std::unique_ptr<Bore4Run> started() {
    hl::cleartranscript();
    data(body);
    auto t = prepare();
    EXPECT_EQ(bore4firstnormeq(t->r), kOk);
    return t;
  }
  static std::vector<std::string> statuses() { return hl::texts(plat::EventKind::status); }
  static bool shown(const std::string& text) {
    const std::vector<std::string> st = statuses();
    return std::find(st.begin(), st.end(), text) != st.end();
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> t;
    for (const auto& b : hl::entries(plat::EventKind::messagebox)) t.push_back(b.text);
    return t;
  }
  double misfitof(const float* rho) const {
    const std::vector<float> c = modelled(rho);
    double sum = 0;
    for (int i = 0; i < m; ++i) {
      const double r = std::log(static_cast<double>(s.ares[static_cast<size_t>(i)]) / c[static_cast<size_t>(i)]);
      sum += r * r;
    }
    return std::sqrt(sum / m);
  }
};

}  // namespace deconbortest
