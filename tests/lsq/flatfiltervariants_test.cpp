// Flatness filters of the general array (row format), of grouped blocks and
// with a reference model: against the dense product built from the layouts of
// setmodelgen, Setmodel and setgroups, the side factors worked by hand, the
// links across groups, the robust band of the row format and the capacities.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/progress.h"
#include "data/survey.h"
#include "flatfiltertest.h"
#include "forward/modeltestsets.h"
#include "forward/setmodel.h"
#include "lsq/flatfilter.h"
#include "lsqtestutil.h"
#include "state/inversionsettings.h"

namespace {

using flattest::DenseLayout;
using flattest::DenseRules;
using flattest::unpack;

enum class Variant { row, group, sip };

// What a build passes besides the layout.
struct Options {
  int robust = 0;
  float cutoff = 0.05f;
  float vhratio = 1.0f;
  int regioncount = 0;
  const std::vector<float>* region = nullptr;
  float refdamp = 0.0f, refvalue = 0.0f;
};

// A layout in the model table: the general array's float boundaries or the
// integer ones, with the group of each block.
struct Model {
  ModelGeometry g;
  std::vector<int> group;
  bool general = false;

  Model() { EXPECT_EQ(allocmodelgeometry(g, 28, 150, 5000), 0); }
  // Hand-made layers of (integer or fractional) boundaries.
  Model(const std::vector<std::vector<float>>& layers, bool generalarray) : Model() {
    general = generalarray;
    g.nlayers = static_cast<int>(layers.size());
    g.stride = 0;
    for (const auto& l : layers) g.stride = std::max(g.stride, static_cast<int>(l.size()) + 1);
    g.nblocks = 0;
    for (int l = 1; l <= g.nlayers; ++l) {
      const auto& b = layers[l - 1];
      g.nblay[l - 1] = static_cast<int>(b.size()) - 1;
      g.nblocks += g.nblay[l - 1];
      for (size_t e = 0; e < b.size(); ++e) {
        const int64_t at = cmidx(static_cast<int>(e) + 1, l, g.stride);
        g.xblockf[at] = b[e];
        g.xblock[at] = static_cast<int>(b[e]);
      }
    }
    for (int l = 0; l <= g.nlayers; ++l) g.zd[l] = 0.5f * l;
    group.assign(g.nblocks, 0);
  }
  int n() const { return g.nblocks; }
  DenseLayout dense() const { return DenseLayout::of(g, general); }
};

class LsqFlatFilterVariants : public ::testing::Test {
 protected:
  void SetUp() override {
    invset.dampdepth = 1.21f;
    invset.dampdepthauto = 1;  // the variants grow the layer weight by dampdepth alone
    savedpsdmin_ = survey.psdmin;
    survey.psdmin = 0.3f;
  }
  void TearDown() override { survey.psdmin = savedpsdmin_; }

  // The general array: 8 electrodes with half-interval blocks (boundaries
  // 2, 2.5, .., 7), four layers of 12 blocks.
  static Model generalmodel() {
    Model m;
    m.general = true;
    InversionSettings set;
    setinvdefaults(set);
    set.boremodel = 1;
    EXPECT_EQ(setmodelgen(m.g, set, 8, 2.0f), 0);
    m.group.assign(m.n(), 0);
    return m;
  }

  // A Wenner line of 24 electrodes laid out by Setmodel (blocks widen with
  // depth), grouped by the two sharp boundaries of the boundary fixture: a
  // layer boundary from (0, 1) over (10, 1.5) to (20, 1) and a fault from
  // (5, 0) to (6, 4).
  static Model surfacemodel() {
    Model m;
    modeltest::SupportFolder folder;
    InversionSettings set;
    setinvdefaults(set);
    char path[256] = {};
    SetmodelCall call;
    call.progdir = folder.dir().c_str();
    call.pdfilename = path;
    call.pdsize = sizeof path;
    const modeltest::DataSet s = modeltest::makeset(1, 24, modeltest::pairs({1, 2, 3, 4, 5, 6}, {1}));
    EXPECT_EQ(Setmodel(m.g, set, s.view(), call), 0);
    const int npts[] = {3, 2};
    const float bx[] = {0, 10, 20, 5, 6};
    const float bz[] = {1, 1.5f, 1, 0, 4};
    m.group.assign(m.n(), -1);
    setgroups(m.g, 24, 1, nullptr, 3, npts, bx, bz, m.group.data());
    return m;
  }

  static std::vector<float> modelvalues(int n, unsigned seed) { return lsqtest::randomfloats(n, seed, 1.0f, 6.0f); }

  // Builds with the variant's own routine into arrays of fcap positions
  // (6 per parameter unless given).
  FlatFilter build(Variant v, Model& m, const Options& o, int method, const std::vector<float>& model,
                   int fcap = 0) {
    FlatFilter f;
    f.allot(m.n());
    if (fcap > 0) {  // fresh arrays of exactly fcap positions: a write beyond them is caught
      f.fcap = fcap;
      f.fval = std::vector<float>(fcap);
      f.fcol = std::vector<int>(fcap);
    }
    invset.refdamp = o.refdamp;
    const float* region = o.region ? o.region->data() : nullptr;
    ModelGeometry& g = m.g;
    switch (v) {
      case Variant::row:
        result_ = flatfilrow(o.regioncount, region, model.data(), o.cutoff, o.robust, method, g.xblockf.data(),
                             g.nblay.data(), f.fval.data(), f.frow.data(), f.fcol.data(), m.n(), g.zd.data(),
                             g.nlayers, o.vhratio, g.stride, &f.fcap);
        break;
      case Variant::group:
        result_ = flatfilgroup(m.group.data(), o.regioncount, region, model.data(), o.cutoff, o.robust, method,
                               g.xblock.data(), g.nblay.data(), f.fval.data(), f.frow.data(), f.fcol.data(), m.n(),
                               g.zd.data(), g.nlayers, o.vhratio, g.stride, &f.fcap);
        break;
      case Variant::sip:
        result_ = flatfilsip(o.regioncount, region, o.refvalue, model.data(), o.cutoff, o.robust, method,
                             g.xblock.data(), g.nblay.data(), f.fval.data(), f.frow.data(), f.fcol.data(), m.n(),
                             g.zd.data(), g.nlayers, o.vhratio, g.stride, &f.fcap);
        break;
    }
    return f;
  }

  // The dense reference of a variant: its side factors, groups, reference
  // term; per-block weights only where the variant reads them.
  static DenseRules rules(Variant v, const Model& m, const Options& o, const std::vector<float>& model) {
    DenseRules r;
    r.vhratio = o.vhratio;
    r.dampdepth = invset.dampdepth;
    r.robust = o.robust != 0 ? 1 : 0;
    r.cutoff = o.cutoff;
    r.model = &model;
    if (v != Variant::row && o.regioncount == 1) r.region = o.region;
    if (v == Variant::group) r.group = &m.group;
    r.sides = v == Variant::row ? FlatFilterSides::row
              : v == Variant::group ? FlatFilterSides::group : FlatFilterSides::surface;
    if (v == Variant::sip) {
      r.refdamp = o.refdamp;
      r.refvalue = o.refvalue;
    }
    return r;
  }

  lsqtest::SettingsGuard settings_;
  int result_ = -1;
  float savedpsdmin_ = 0;
};

bool sameoutput(const FlatFilter& a, const FlatFilter& b) {
  if (a.fcap != b.fcap || a.frow != b.frow) return false;
  const int stored = a.klnz() - 1;
  return std::memcmp(a.fval.data(), b.fval.data(), stored * sizeof(float)) == 0 &&
         std::memcmp(a.fcol.data(), b.fcol.data(), stored * sizeof(int)) == 0;
}

// Row format: the right ends of a wide upper block's layer and a lower layer
// of ten blocks; block 1 lies over all ten, so its link to block 13 spans
// j - i = 12, more than the largest layer (10).
Model widemodel() {
  return Model({{-40, 10, 10.5f, 40}, {-40, 1, 2, 3, 4, 5, 6, 7, 8, 9, 40}}, true);
}

TEST_F(LsqFlatFilterVariants, MatchTheDenseProductInBothForms) {
  Model general = generalmodel(), wide = widemodel(), surface = surfacemodel();
  ASSERT_EQ(general.g.nlayers, 4);
  ASSERT_GT(surface.g.nlayers, 3);
  std::vector<float> region(surface.n());
  for (int i = 0; i < surface.n(); ++i) region[i] = 0.5f + 0.25f * (i % 4);
  const int groups = *std::max_element(surface.group.begin(), surface.group.end()) + 1;
  ASSERT_EQ(groups, 3) << "the fault and the layer boundary split the blocks";

  struct Case {
    const char* id;
    Variant v;
    Model* m;
    Options o;
  };
  const Case cases[] = {
      {"row", Variant::row, &general, {}},
      {"row robust, region weights not read", Variant::row, &general, {1, 0.05f, 2.0f, 1, &region}},
      {"row robust 2 as 1, wide block", Variant::row, &wide, {2, 0.02f, 0.5f}},
      {"row, wide block", Variant::row, &wide, {}},
      {"group with region weights", Variant::group, &surface, {0, 0, 1.0f, 1, &region}},
      {"group robust", Variant::group, &surface, {1, 0.05f, 1.5f}},
      {"reference", Variant::sip, &surface, {0, 0, 1.0f, 0, nullptr, 0.01f, 0}},
      {"reference robust, region weights", Variant::sip, &surface, {1, 0.05f, 1.0f, 1, &region, 0.02f, 3.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::vector<float> model = modelvalues(c.m->n(), 7);
    for (int method : {1, 5}) {
      SCOPED_TRACE(method);
      const FlatFilter f = build(c.v, *c.m, c.o, method, model);
      ASSERT_EQ(result_, 0);
      const flattest::DenseFilter parts = flattest::densefilter(c.m->dense(), rules(c.v, *c.m, c.o, model));
      Eigen::MatrixXd vertical = parts.vertical;
      if (c.v == Variant::row && c.o.robust != 0 && method != 5) {
        // The upper form with robust weights evaluates the vertical term only
        // within the largest layer's block count.
        const int widest = *std::max_element(c.m->g.nblay.begin(), c.m->g.nblay.begin() + c.m->g.nlayers);
        for (int i = 0; i < c.m->n(); ++i)
          for (int j = 0; j < c.m->n(); ++j)
            if (std::abs(i - j) > widest) vertical(i, j) = 0;
      }
      const Eigen::MatrixXd expect = vertical + parts.horizontal + parts.reference;
      const Eigen::MatrixXd got = unpack(f, c.m->n(), method == 5);
      EXPECT_LT((got - expect).cwiseAbs().maxCoeff(), 1e-5 * expect.cwiseAbs().maxCoeff());
      for (int i = 0; i < c.m->n(); ++i)
        for (int j = 0; j < c.m->n(); ++j)
          if (std::fabs(expect(i, j)) > 1e-9) {
            EXPECT_NE(got(i, j), 0.0) << i << "," << j;
          }
    }
  }
}

TEST_F(LsqFlatFilterVariants, RowFormatSetsOneRightEndForAllLayers) {
  Model m = generalmodel();
  ModelGeometry& g = m.g;
  const float before = g.xblockf[cmidx(g.nblay[0] + 1, 1, g.stride)];
  EXPECT_EQ(before, 47.0f) << "setmodelgen closes the layers at the last boundary plus 40";
  const std::vector<float> model = modelvalues(m.n(), 3);
  build(Variant::row, m, {}, 1, model);
  ASSERT_EQ(result_, 0);
  const float want = g.xblockf[cmidx(g.nblay[0], 1, g.stride)] + 31.0f;
  EXPECT_EQ(want, 38.0f);
  for (int l = 1; l <= g.nlayers; ++l) EXPECT_EQ(g.xblockf[cmidx(g.nblay[l - 1] + 1, l, g.stride)], want) << l;
  const std::vector<float> table(g.xblockf.begin(), g.xblockf.end());
  build(Variant::row, m, {}, 5, model);
  EXPECT_TRUE(table == g.xblockf) << "a second call leaves the table as the first left it";
}

TEST_F(LsqFlatFilterVariants, HandWorkedSideFactorsAndLinksAcrossGroups) {
  // Two layers of three equal blocks, h = 1 (a_v^2 = a_h^2 = 1/2). The
  // vertical rows of layer 1 reach the bottom layer (factors 1.5, 1.25, 1.5);
  // the bottom layer's pairs get 1.5 and 2.5; layer 1's pairs 1.15.
  const std::vector<std::vector<float>> equal = {{-29, 3, 6, 40}, {-29, 3, 6, 40}};
  // Two layers of two blocks, the lower layer in another group: no vertical
  // term at all, and the bottom pair (1, 2) gets 2.5.
  const std::vector<std::vector<float>> split = {{-29, 5, 40}, {-29, 5, 40}};
  struct Case {
    const char* id;
    Variant v;
    const std::vector<std::vector<float>>* layers;
    std::vector<int> group;
    int i, j;  // 1-based entry
    double want;
  };
  const std::vector<Case> cases = {
      {"row: vertical k = 1", Variant::row, &equal, {}, 1, 4, -1.5 * 1.5 / 2},
      {"row: vertical k = 2", Variant::row, &equal, {}, 2, 5, -1.25 * 1.25 / 2},
      {"row: vertical k = 3", Variant::row, &equal, {}, 3, 6, -1.5 * 1.5 / 2},
      {"row: bottom pair (1, 2)", Variant::row, &equal, {}, 4, 5, -1.5 * 1.5 / 2},
      {"row: bottom pair (2, 3)", Variant::row, &equal, {}, 5, 6, -2.5 * 2.5 / 2},
      {"row: upper pair (1, 2)", Variant::row, &equal, {}, 1, 2, -1.15 * 1.15 / 2},
      {"group: vertical k = 1", Variant::group, &equal, {0, 0, 0, 0, 0, 0}, 1, 4, -1.5 * 1.5 / 2},
      {"group: vertical k = 2", Variant::group, &equal, {0, 0, 0, 0, 0, 0}, 2, 5, -1.25 * 1.25 / 2},
      {"group: bottom pair (2, 3)", Variant::group, &equal, {0, 0, 0, 0, 0, 0}, 5, 6, -2.5 * 2.5 / 2},
      {"group: pair across groups", Variant::group, &equal, {0, 0, 0, 0, 1, 1}, 4, 5, 0.0},
      {"group: block over another group", Variant::group, &split, {0, 0, 1, 1}, 1, 3, 0.0},
      {"group: its diagonal horizontal only", Variant::group, &split, {0, 0, 1, 1}, 1, 1, 1.15 * 1.15 / 2},
      {"group: lower diagonal horizontal only", Variant::group, &split, {0, 0, 1, 1}, 3, 3, 2.5 * 2.5 / 2},
  };
  invset.dampdepth = 1.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Model m(*c.layers, c.v == Variant::row);
    if (!c.group.empty()) m.group = c.group;
    const std::vector<float> model(m.n(), 1.0f);
    for (int method : {1, 5}) {
      const FlatFilter f = build(c.v, m, {}, method, model);
      ASSERT_EQ(result_, 0);
      const Eigen::MatrixXd got = unpack(f, m.n(), method == 5);
      EXPECT_NEAR(got(c.i - 1, c.j - 1), c.want, 1e-6) << method;
    }
  }
}

TEST_F(LsqFlatFilterVariants, VariantsThatReduceToAnother) {
  Model general = generalmodel(), surface = surfacemodel();
  const std::vector<float> gm = modelvalues(general.n(), 11), sm = modelvalues(surface.n(), 12);
  std::vector<float> region(general.n(), 3.0f);
  Model onegroup = surfacemodel();
  onegroup.group.assign(onegroup.n(), 4);

  // flatfilbuild with the group's side factors and no group table.
  auto ungrouped = [&](int robust, int method) {
    FlatFilterModel g;
    g.n = surface.n();
    g.nlayers = surface.g.nlayers;
    g.nblay = surface.g.nblay.data();
    g.xblock = surface.g.xblock.data();
    g.xbstride = surface.g.stride;
    g.vhratio = 1.0f;
    g.dampdepth = invset.dampdepth;
    g.sides = FlatFilterSides::group;
    FlatFilterWeights wt;
    wt.model = sm.data();
    wt.cutoff = 0.05f;
    wt.robusttype = robust;
    FlatFilter f;
    f.allot(g.n);
    EXPECT_EQ(flatfilbuild(g, wt, method, f.fval.data(), f.frow.data(), f.fcol.data(), &f.fcap), 0);
    return f;
  };
  // flatfil with dampdepthauto 0.
  auto plain = [&](int robust, int method) {
    invset.dampdepthauto = 0;
    FlatFilter f;
    f.allot(surface.n());
    ModelGeometry& g = surface.g;
    EXPECT_EQ(flatfil(0, nullptr, sm.data(), 0.05f, robust, method, g.xblock.data(), g.nblay.data(), f.fval.data(),
                      f.frow.data(), f.fcol.data(), surface.n(), g.zd.data(), g.nlayers, 1.0f, g.stride, &f.fcap),
              0);
    invset.dampdepthauto = 1;
    return f;
  };
  const Options robust1{1}, robust2{2};
  const Options regions{0, 0.05f, 1.0f, 1, &region};
  for (int method : {1, 5}) {
    SCOPED_TRACE(method);
    EXPECT_TRUE(sameoutput(build(Variant::row, general, robust2, method, gm),
                           build(Variant::row, general, robust1, method, gm)))
        << "row: robust type 2 is type 1";
    EXPECT_TRUE(sameoutput(build(Variant::group, surface, robust2, method, sm),
                           build(Variant::group, surface, robust1, method, sm)))
        << "group: robust type 2 is type 1";
    EXPECT_TRUE(sameoutput(build(Variant::sip, surface, robust2, method, sm),
                           build(Variant::sip, surface, robust1, method, sm)))
        << "reference: robust type 2 is type 1";
    EXPECT_TRUE(sameoutput(build(Variant::row, general, regions, method, gm),
                           build(Variant::row, general, {}, method, gm)))
        << "row: region count 1 changes nothing";
    for (int robust : {0, 1}) {
      SCOPED_TRACE(robust);
      EXPECT_TRUE(sameoutput(build(Variant::group, onegroup, Options{robust}, method, sm), ungrouped(robust, method)))
          << "all blocks in one group";
      EXPECT_TRUE(sameoutput(build(Variant::sip, surface, Options{robust}, method, sm), plain(robust, method)))
          << "reference with refdamp 0";
    }
  }
}

TEST_F(LsqFlatFilterVariants, ReferenceTermOnTheDiagonal) {
  Model surface = surfacemodel();
  std::vector<float> model = modelvalues(surface.n(), 5);
  const int atref = 7;  // a block at the reference value
  model[atref] = 2.5f;
  // Robust type 0: every diagonal gains refdamp, the rest stays.
  const Eigen::MatrixXd base = unpack(build(Variant::sip, surface, {}, 1, model), surface.n(), false);
  const Eigen::MatrixXd ref =
      unpack(build(Variant::sip, surface, {0, 0.005f, 1, 0, nullptr, 0.01f, 2.5f}, 1, model), surface.n(), false);
  for (int i = 0; i < surface.n(); ++i)
    for (int j = 0; j < surface.n(); ++j)
      if (i == j) {
        EXPECT_EQ(ref(i, i), static_cast<float>(base(i, i)) + 0.01f) << i;
      } else {
        EXPECT_EQ(ref(i, j), base(i, j)) << i << "," << j;
      }
  // Robust type 1, cutoff 0.005: the block at the reference value gains
  // 200 refdamp, another block refdamp / sqrt(c^2 + d^2).
  const Options robust{1, 0.005f, 1.0f, 0, nullptr, 0.01f, 2.5f};
  const Eigen::MatrixXd rbase = unpack(build(Variant::sip, surface, {1, 0.005f}, 5, model), surface.n(), true);
  const Eigen::MatrixXd rref = unpack(build(Variant::sip, surface, robust, 5, model), surface.n(), true);
  // The sums are single precision: a rounding of the diagonal's size.
  auto tolerance = [&](int i) { return 1e-6 * std::fabs(rref(i, i)) + 1e-6; };
  EXPECT_NEAR(rref(atref, atref) - rbase(atref, atref), 200 * 0.01, tolerance(atref));
  const double d = model[0] - 2.5;
  EXPECT_NEAR(rref(0, 0) - rbase(0, 0), 0.01 / std::sqrt(0.005 * 0.005 + d * d), tolerance(0));

  // Cutoff 0 at the reference value would divide by 0: that block keeps the
  // weight 1, as a robust row with no residual does.
  const Eigen::MatrixXd zbase = unpack(build(Variant::sip, surface, {1, 0.0f}, 1, model), surface.n(), false);
  const Eigen::MatrixXd zref =
      unpack(build(Variant::sip, surface, {1, 0.0f, 1, 0, nullptr, 0.01f, 2.5f}, 1, model), surface.n(), false);
  EXPECT_EQ(zref(atref, atref), static_cast<float>(zbase(atref, atref)) + 0.01f);
}

TEST_F(LsqFlatFilterVariants, RowUpperFormWithRobustWeightsKeepsToTheWidestLayer) {
  Model m = widemodel();
  const std::vector<float> model = modelvalues(m.n(), 9);
  struct Case { const char* id; int robust, method; bool stored; };
  const Case cases[] = {
      {"upper, robust", 1, 1, false},
      {"lower, robust", 1, 5, true},
      {"upper, no robust weights", 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const FlatFilter f = build(Variant::row, m, {c.robust, 0.05f}, c.method, model);
    ASSERT_EQ(result_, 0);
    const Eigen::MatrixXd got = unpack(f, m.n(), c.method == 5);
    EXPECT_EQ(got(0, 12) != 0.0, c.stored);
    EXPECT_NE(got(0, 10), 0.0) << "a link within the band";
  }
  EXPECT_EQ(std::string(currentstatustext()), "Flatness filter in row format");
}

TEST_F(LsqFlatFilterVariants, CapacityOneShort) {
  Model general = generalmodel(), surface = surfacemodel();
  const std::vector<float> gm = modelvalues(general.n(), 1), sm = modelvalues(surface.n(), 2);
  struct Case { const char* id; Variant v; Model* m; const std::vector<float>* model; Options o; };
  const Case cases[] = {
      {"row", Variant::row, &general, &gm, {1, 0.05f}},
      {"group", Variant::group, &surface, &sm, {}},
      {"reference", Variant::sip, &surface, &sm, {0, 0, 1.0f, 0, nullptr, 0.01f, 3.0f}},
  };
  for (const Case& c : cases) {
    for (int method : {1, 5}) {
      SCOPED_TRACE(std::string(c.id) + " " + std::to_string(method));
      const int entries = build(c.v, *c.m, c.o, method, *c.model).klnz() - 1;
      ASSERT_EQ(result_, 0);
      const FlatFilter ample = build(c.v, *c.m, c.o, method, *c.model, entries + 2);
      EXPECT_EQ(result_, 0);
      EXPECT_EQ(ample.klnz() - 1, entries);
      const FlatFilter shortf = build(c.v, *c.m, c.o, method, *c.model, entries + 1);
      EXPECT_EQ(result_, 1);
      EXPECT_EQ(std::string(currentstatustext()), "Insufficient space for flatness filter.");
      const int stored = shortf.klnz() - 1;
      EXPECT_LE(stored, entries + 1);
      EXPECT_EQ(shortf.fcap, stored + 2);
    }
  }
}

TEST_F(LsqFlatFilterVariants, DifferenceCapacities) {
  // Eight layers of a block ending at 5, 39 blocks of no width at 5 and a block
  // from 5: every block of no width lies over the two outer blocks below, the
  // outer blocks over those of no width, so the vertical rows hold more than
  // 4(n + 1) entries (the row format allows 8(n + 1)). With the blocks of no
  // width of layer 1 in a group of their own, their rows keep only a diagonal
  // of value 0.
  const int layers = 8, zero = 39, per = zero + 2;
  std::vector<float> bounds{-29};
  for (int z = 0; z <= zero; ++z) bounds.push_back(5);
  bounds.push_back(40);
  const std::vector<std::vector<float>> table(layers, bounds);
  std::vector<int> split(layers * per, 0);
  for (int k = 2; k <= per - 1; ++k) split[k - 1] = 1;

  // The entries of the vertical rows of layers 1 to 7, counted from the
  // overlaps above, with and without that group.
  int entries = 0, groupentries = 0, zerorows = 0;
  for (int l = 0; l + 1 < layers; ++l)
    for (int k = 1; k <= per; ++k) {
      const bool inner = k > 1 && k < per;
      const int linked = inner ? 2 : zero + 1;
      entries += 1 + linked;
      groupentries += 1 + (l == 0 && inner ? 0 : linked);
      zerorows += l == 0 && inner;
    }
  const int n = layers * per, cap = 4 * (n + 1);
  ASSERT_GE(groupentries + 1, cap) << "the zero entries take the grouped rows past the capacity";
  ASSERT_LT(groupentries - zerorows + 1, cap) << "without them the rows would fit";
  ASSERT_LT(entries + 1, 2 * cap) << "the row format's capacity holds them all";

  struct Case { const char* id; Variant v; const std::vector<int>* group; int result; };
  const Case cases[] = {
      {"grouped blocks", Variant::group, &split, 1},
      {"reference model", Variant::sip, nullptr, 1},
      {"row format", Variant::row, nullptr, 0},
  };
  const std::vector<float> model(n, 1.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Model m(table, c.v == Variant::row);
    if (c.group) m.group = *c.group;
    const FlatFilter f = build(c.v, m, {}, 1, model, 60 * n);
    EXPECT_EQ(result_, c.result);
    if (c.result == 1) {
      EXPECT_EQ(std::string(currentstatustext()), "Insufficient space for vertical filter!");
      EXPECT_EQ(f.klnz(), 1);
      EXPECT_EQ(f.fcap, 2);
    }
  }
}

}  // namespace
