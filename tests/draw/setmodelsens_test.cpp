// setmodelsens: hand-computed arrangements (equal cells, weak margins with their odd-length moves, a
// weak layer, a layer that ends the model, the smoothing between two layers), the layout invariants on
// random fields, the general array's float table, the capacity limit, and failures that change nothing.
#include "draw/plotblocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "blockplot_fixture.h"
#include "data/numeric.h"
#include "forward/modeltestsets.h"
#include "platform/memory.h"
#include "state/inversionsettings.h"

namespace {

// Cell sensitivities of one layer: cell i (1-based) of iss - 1.
using LayerFn = std::function<float(int)>;

class SetModelSens : public blocktest::BlockFixture {
 protected:
  void SetUp() override {
    BlockFixture::SetUp();
    canvas(600, 450);
  }
  // A model of nl layers on iss electrodes, as Setmodel could leave it.
  void model(int iss, int nl, int maxblocks = 5000) {
    ASSERT_EQ(allocmodelgeometry(g, 28, iss + 2, maxblocks), 0);
    g.nlayers = nl;
    g.stride = iss + 2;
    for (int k = 0; k <= nl; ++k) g.zd[static_cast<size_t>(k)] = 0.5f * k;
    for (int k = 1; k <= nl; ++k) {
      g.nblay[static_cast<size_t>(k - 1)] = 1;
      g.xblock[cmidx(1, k, g.stride)] = -29;
      g.xblock[cmidx(2, k, g.stride)] = iss + 30;
    }
    g.nblocks = nl;
    set = modeltest::makeset(1, iss, modeltest::pairs({1, 2}, {1}));
  }
  std::vector<float> field(int iss, const std::vector<LayerFn>& layers) const {
    std::vector<float> s;
    for (const LayerFn& f : layers)
      for (int i = 1; i < iss; ++i) s.push_back(f(i));
    return s;
  }
  int run(std::vector<float>& sens, const float* gendata = nullptr, int earray2 = -1) {
    ModelDataSet d = set.view();
    if (earray2 >= 0) {
      d.earray = 11;
      d.earray2 = earray2;
    }
    return setmodelsens(g, sens.data(), 0.25f, d, plot, nullptr, gendata, cwin, cdc, dispset.brushes, dispset.pens);
  }
  std::vector<int> inner(int k) const {
    std::vector<int> v;
    for (int j = 2; j <= g.nblay[static_cast<size_t>(k - 1)]; ++j) v.push_back(g.xblock[cmidx(j, k, g.stride)]);
    return v;
  }
  static std::vector<int> range(int from, int to, int step = 1) {
    std::vector<int> v;
    for (int b = from; b <= to; b += step) v.push_back(b);
    return v;
  }
  static std::vector<int> join(std::vector<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  }

  // The invariants of every arrangement: open edges, increasing entries,
  // block counts adding up, each layer's blocks summing to its cells.
  void checkinvariants(int iss, const std::vector<float>& cells, const std::vector<float>& blocks,
                       const std::string& id) {
    int total = 0;
    size_t at = 0;
    for (int k = 1; k <= g.nlayers; ++k) {
      const int nb = g.nblay[static_cast<size_t>(k - 1)];
      ASSERT_GE(nb, 2) << id << " layer " << k;
      EXPECT_EQ(g.xblock[cmidx(1, k, g.stride)], -29) << id;
      EXPECT_EQ(g.xblock[cmidx(nb + 1, k, g.stride)], iss + 30) << id;
      for (int j = 2; j <= nb + 1; ++j)
        EXPECT_LT(g.xblock[cmidx(j - 1, k, g.stride)], g.xblock[cmidx(j, k, g.stride)])
            << id << " layer " << k << " entry " << j;
      double cellsum = 0, blocksum = 0, scale = 0;
      for (int i = 0; i < iss - 1; ++i) {
        cellsum += cells[static_cast<size_t>((k - 1) * (iss - 1) + i)];
        scale += std::fabs(cells[static_cast<size_t>((k - 1) * (iss - 1) + i)]);
      }
      for (int b = 0; b < nb; ++b) blocksum += blocks[at++];
      EXPECT_NEAR(blocksum, cellsum, 1e-5 * (scale + 1)) << id << " layer " << k;
      total += nb;
    }
    EXPECT_EQ(total, g.nblocks) << id;
    EXPECT_EQ(g.stride, iss + 2) << id;
  }

  ModelGeometry g;
  modeltest::DataSet set;
  SetmodelPlot plot;
};

TEST_F(SetModelSens, EqualCellsGiveOneBlockPerCell) {
  const int iss = 12, nl = 4;
  model(iss, nl);
  std::vector<float> sens = field(iss, std::vector<LayerFn>(nl, [](int) { return 2.0f; }));
  const std::vector<float> cells = sens;
  const int incrm = invset.incrm = 2;
  ASSERT_EQ(run(sens), 0);
  EXPECT_EQ(invset.incrm, incrm);
  EXPECT_EQ(g.nlayers, nl);
  EXPECT_EQ(g.nblocks, nl * (iss - 1));
  for (int k = 1; k <= nl; ++k) EXPECT_EQ(inner(k), range(2, iss - 1)) << "layer " << k;
  for (int b = 0; b < g.nblocks; ++b) EXPECT_EQ(sens[static_cast<size_t>(b)], 2.0f) << b;
  checkinvariants(iss, cells, sens, "equal");
  EXPECT_EQ(g.zd[static_cast<size_t>(nl)], 0.5f * nl) << "depths stay";
  // The drawing: a relative-sensitivity display of the new blocks.
  EXPECT_TRUE(drew("Relative sensitivity of model blocks"));
  EXPECT_TRUE(drew("Number of model blocks 44"));
  EXPECT_EQ(dispset.contmin, 2.0f);
  EXPECT_EQ(dispset.contmax, 2.0f);
}

TEST_F(SetModelSens, MarginZonesOfASingleLayer) {
  // 21 electrodes, 20 cells: strong cells 10, weak ones w (at least an
  // eighth and below a quarter of the average), very weak ones 0. With 7
  // strong and 8 weak cells the average is (70 + 8 w) / 20, and w = 0.7 lies
  // between 0.4725 and 0.945; with 13 strong and 5 weak it is (130 + 5 w) / 20,
  // and w = 1.2 lies between 0.85 and 1.7.
  struct Case {
    const char* id;
    std::vector<int> zeros, weak;
    float w;
    std::vector<int> boundaries;
  };
  const Case cases[] = {
      // L1 = 7, L2 = 4 (odd length 3: moved to 5); R1 = 14, R2 = 19 (odd
      // length 5: moved to 18); the left zone ends in a two-cell block, so
      // the right zone starts at R1 + 2.
      {"both zones, odd lengths", {1, 2, 3, 19, 20}, {4, 5, 6, 14, 15, 16, 17, 18}, 0.7f,
       join({{5}, range(7, 14), {16, 18}})},
      // No left zone: the right zone starts at R1 + 1.
      {"right zone only", {19, 20}, {14, 15, 16, 17, 18}, 1.2f, join({range(2, 14), {15, 17}})},
      // L1 = 7, L2 = 6: the left zone's only block is one cell wide, so the
      // right zone starts at R1 + 1; R2 = 20 (no very weak cell on the right).
      {"one-cell left zone", {1, 2, 3, 4, 5}, {6, 14, 15, 16, 17, 18, 19, 20}, 0.7f,
       join({{6}, range(7, 14), {15, 17, 19}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    model(21, 1);
    auto has = [](const std::vector<int>& v, int i) { return std::find(v.begin(), v.end(), i) != v.end(); };
    std::vector<float> sens = field(21, {[&](int i) { return has(c.zeros, i) ? 0.0f : has(c.weak, i) ? c.w : 10.0f; }});
    const std::vector<float> cells = sens;
    ASSERT_EQ(run(sens), 0);
    EXPECT_EQ(inner(1), c.boundaries);
    checkinvariants(21, cells, sens, c.id);
  }
}

TEST_F(SetModelSens, BlockSumsOfTheMarginZones) {
  model(21, 1);
  auto cell = [](int i) { return i <= 3 || i >= 19 ? 0.0f : (i <= 6 || i >= 14) ? 0.7f : 10.0f; };
  std::vector<float> sens = field(21, {cell});
  ASSERT_EQ(run(sens), 0);
  // Blocks -29..5, 5..7, one per cell 7..14, 14..16, 16..18, 18..edge.
  const std::vector<float> want = {0.7f, 1.4f, 10, 10, 10, 10, 10, 10, 10, 1.4f, 1.4f, 0.7f};
  ASSERT_EQ(g.nblocks, static_cast<int>(want.size()));
  for (size_t b = 0; b < want.size(); ++b) EXPECT_NEAR(sens[b], want[b], 1e-5f) << "block " << b + 1;
}

TEST_F(SetModelSens, WeakLayerGetsTwoCellBlocksAndSmoothing) {
  // Layer 1 all 10, layer 2 all 0.6: the average is 5.3, so layer 2 lies
  // below an eighth of it (0.6625) but above 0.375 x 0.25 of it (0.497).
  // Its runs cover both halves, so it is a weak layer: two-cell blocks from
  // 2 to 20, 9 pairs (odd, above 2) end at 19: 2, 4, ..., 18. The smoothing
  // then moves its last boundary right by (20 - 18) / 2 = 1.
  model(21, 2);
  std::vector<float> sens = field(21, {[](int) { return 10.0f; }, [](int) { return 0.6f; }});
  const std::vector<float> cells = sens;
  ASSERT_EQ(run(sens), 0);
  EXPECT_EQ(inner(1), range(2, 20));
  EXPECT_EQ(inner(2), join({range(2, 16, 2), {19}}));
  checkinvariants(21, cells, sens, "weak layer");
}

TEST_F(SetModelSens, LayerOfFewerThanTwoBlocksEndsTheModel) {
  // Layer 2 is zero everywhere: even the lowest threshold leaves it one block.
  model(21, 3);
  std::vector<float> sens =
      field(21, {[](int) { return 10.0f; }, [](int) { return 0.0f; }, [](int) { return 10.0f; }});
  ASSERT_EQ(run(sens), 0);
  EXPECT_EQ(g.nlayers, 1);
  EXPECT_EQ(g.nblocks, 20);
  EXPECT_EQ(g.nblay[0], 20);
}

TEST_F(SetModelSens, SmoothingBetweenTwoLayers) {
  // One layer of 20 one-cell blocks (boundaries 2..20) and one whose cells
  // 1..6 and 16..20 are 0 (boundaries 7..16). The first boundaries differ by
  // d = 5 and the last by f = 4: the narrower layer's first boundary moves
  // by 5 / 2 = 2, its second by 5 / 4 = 1, its last by 4 / 2 = 2 and the one
  // before by 4 / 4 = 1. Below the full layer the narrow one moves; above
  // it, the narrow one moves towards the full one.
  auto full = [](int) { return 10.0f; };
  auto narrow = [](int i) { return i <= 6 || i >= 16 ? 0.0f : 10.0f; };
  const std::vector<int> moved = join({{5, 7}, range(9, 14), {16, 18}});
  struct Case {
    const char* id;
    std::vector<LayerFn> layers;
    int narrowlayer;
  };
  const Case cases[] = {{"narrow below", {full, narrow}, 2}, {"narrow above", {narrow, full}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    model(21, 2);
    std::vector<float> sens = field(21, c.layers);
    const std::vector<float> cells = sens;
    ASSERT_EQ(run(sens), 0);
    EXPECT_EQ(inner(3 - c.narrowlayer), range(2, 20));
    EXPECT_EQ(inner(c.narrowlayer), moved);
    checkinvariants(21, cells, sens, c.id);
    // The narrow layer's blocks hold its 9 strong cells: 0, 0, 20, 10 x 5, 20, 0, 0.
    const size_t first = c.narrowlayer == 1 ? 0 : 20;
    const std::vector<float> want = {0, 0, 20, 10, 10, 10, 10, 10, 20, 0, 0};
    for (size_t b = 0; b < want.size(); ++b) EXPECT_NEAR(sens[first + b], want[b], 1e-4f) << "block " << b + 1;
  }
}

TEST_F(SetModelSens, RandomFieldsKeepTheInvariants) {
  std::mt19937 rng(20261215);
  std::uniform_int_distribution<int> issd(6, 60), nld(1, 8), margind(0, 12), kindd(0, 3);
  std::uniform_real_distribution<float> vald(0.0f, 1.0f);
  for (int trial = 0; trial < 60; ++trial) {
    const int iss = issd(rng), nl = nld(rng);
    model(iss, nl);
    // Layers whose strength falls with depth, with weak margins of random width
    // and, now and then, signed values.
    std::vector<float> sens;
    for (int k = 1; k <= nl; ++k) {
      const int left = margind(rng), right = margind(rng), kind = kindd(rng);
      const float strength = 10.0f / static_cast<float>(k * k);
      for (int i = 1; i < iss; ++i) {
        float v = strength * (0.5f + vald(rng));
        if (i <= left || i >= iss - right) v *= kind == 0 ? 0.0f : 0.05f * vald(rng);
        if (kind == 3 && vald(rng) < 0.3f) v = -v;
        sens.push_back(v);
      }
    }
    const std::vector<float> cells = sens;
    const std::string id = "trial " + std::to_string(trial) + " iss " + std::to_string(iss);
    const int rc = run(sens);
    ASSERT_TRUE(rc == 0 || rc == 2) << id;
    if (rc == 2) continue;
    checkinvariants(iss, cells, sens, id);
    if (HasFailure()) break;
  }
}

TEST_F(SetModelSens, GeneralArrayFloatTableAndPositions) {
  // A general array without a stated arrangement: the float table is
  // refilled from the new boundaries, with the first layer's last boundary
  // + 31 after each layer's last block.
  model(21, 2);
  std::vector<float> gendata;
  const int mdata = set.mdata();
  for (int i = 0; i < mdata; ++i) gendata.push_back(0.3f + 0.01f * i);
  for (int i = 0; i < mdata; ++i) gendata.push_back(1.0f + 0.1f * i);
  auto narrow = [](int i) { return i <= 6 || i >= 16 ? 0.0f : 10.0f; };
  std::vector<float> sens = field(21, {[](int) { return 10.0f; }, narrow});
  ASSERT_EQ(run(sens, gendata.data(), 0), 0);
  for (int k = 1; k <= g.nlayers; ++k) {
    const int nb = g.nblay[static_cast<size_t>(k - 1)];
    for (int j = 1; j <= nb; ++j)
      EXPECT_EQ(g.xblockf[cmidx(j, k, g.stride)], static_cast<float>(g.xblock[cmidx(j, k, g.stride)])) << k << " " << j;
    EXPECT_EQ(g.xblockf[cmidx(nb + 1, k, g.stride)], 20.0f + 31.0f) << "layer " << k;
  }
  // The drawing takes the given pseudodepths: the last is 0.3 + 0.01 (mdata - 1).
  char footer[96];
  std::snprintf(footer, sizeof footer, "Minimum pseudodepth is 0.30.  Maximum pseudodepth is %.1f.",
                0.3 + 0.01 * (mdata - 1));
  EXPECT_TRUE(drew(footer));
  EXPECT_TRUE(drew("Number of datum points " + std::to_string(mdata)));
}

TEST_F(SetModelSens, LayersBeyondTheBlockCapacityAreLeftOut) {
  model(21, 3, 45);
  std::vector<float> sens = field(21, std::vector<LayerFn>(3, [](int) { return 1.0f; }));
  ASSERT_EQ(run(sens), 0);
  EXPECT_EQ(g.nlayers, 2);
  EXPECT_EQ(g.nblocks, 40);
}

TEST_F(SetModelSens, FailuresChangeNothingAndDrawNothing) {
  // Every allocation failing in turn, and a first layer that cannot have two
  // blocks: the model tables and the sensitivities stay, the window stays white.
  auto untouched = [&](const ModelGeometry& before, const std::vector<float>& sensbefore,
                       const std::vector<float>& sens, const std::string& id) {
    EXPECT_EQ(g.nlayers, before.nlayers) << id;
    EXPECT_EQ(g.nblocks, before.nblocks) << id;
    EXPECT_EQ(g.stride, before.stride) << id;
    EXPECT_EQ(g.xblock, before.xblock) << id;
    EXPECT_EQ(g.xblockf, before.xblockf) << id;
    EXPECT_EQ(g.nblay, before.nblay) << id;
    EXPECT_EQ(sens, sensbefore) << id;
    int marked = 0;
    for (int y = 0; y < 450; y += 3)
      for (int x = 0; x < 600; x += 3) marked += at(x, y) != white();
    EXPECT_EQ(marked, 0) << id;
    EXPECT_TRUE(plat::headless::entries(plat::EventKind::messagebox).empty()) << id;
    EXPECT_TRUE(plat::headless::entries(plat::EventKind::dialog).empty()) << id;
  };

  model(21, 3);
  g.stride = 7;  // an earlier layout's stride, to see that it stays
  const std::vector<float> cells = field(21, std::vector<LayerFn>(3, [](int i) { return 1.0f + 0.1f * i; }));
  const ModelGeometry before = g;
  int failures = 0;
  for (long n = 0; n < 20; ++n) {
    std::vector<float> sens = cells;
    plat::failallocsafter(n);
    const int rc = run(sens);
    plat::failallocsafter(-1);
    if (rc == 0) break;
    ++failures;
    EXPECT_EQ(rc, 1) << "allocation " << n;
    untouched(before, cells, sens, "allocation " + std::to_string(n));
  }
  EXPECT_GE(failures, 4);
  EXPECT_EQ(g.nlayers, 3) << "then it succeeds";

  model(21, 2);
  const ModelGeometry before2 = g;
  const std::vector<float> dead = field(21, {[](int) { return 0.0f; }, [](int) { return 10.0f; }});
  plat::headless::cleartranscript();
  plat::Brush white = plat::createsolidbrush(plat::kWhite);
  plat::fillrect(cdc, plat::Rect{0, 0, 600, 450}, white);
  plat::deleteobject(white);
  std::vector<float> sens = dead;
  EXPECT_EQ(run(sens), 2);
  untouched(before2, dead, sens, "empty first layer");
}

}  // namespace
