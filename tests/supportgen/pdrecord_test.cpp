// Records of the support file: Gauss rule choice, block values and whole-layer totals.
#include <vector>

#include <gtest/gtest.h>

#include "pointsens_reference.h"
#include "gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace {

using Tables = pdref::GaussTables;

// Layer boundaries of the 10 % Wenner series with its extension, d0..d24.
std::vector<float> wennerlayers() {
  float list[kPdgenLayers + 1] = {};
  pdgendepths(0, 1, list);
  std::vector<float> layers(kPdgenLayers + 1);
  pdgenlayerdepths(list, kPdgenLayers, 0, layers.data());
  return layers;
}

}  // namespace

TEST(SupportgenRecord, RuleChoiceByLayerAndDistanceToTheElectrodes) {
  struct RuleCase {
    int layer, j;
    std::vector<int> rules;  // rules of blocks k = 1, 2, ...
  };
  const RuleCase cases[] = {
      // touching an electrode: 1, 3, 4; within 2 of one: 2, 5, 6; beyond: 3
      {1, 3, {1, 2, 1, 1, 2, 2, 3, 3, 3}},
      // deeper layers: within one spacing of an electrode 2, else 3
      {2, 5, {2, 2, 3, 2, 2, 2, 2, 3, 3}},
      {7, 1, {2, 2, 2, 3, 3}},
  };
  for (const RuleCase& c : cases)
    for (size_t k = 1; k <= c.rules.size(); ++k)
      EXPECT_EQ(pdgenrule(c.layer, c.j, static_cast<int>(k)), c.rules[k - 1])
          << "layer " << c.layer << " j " << c.j << " k " << k;
  // Wide pairs take the middle rule even for blocks touching an electrode.
  for (int k : {1, 100, 101}) EXPECT_EQ(pdgenrule(1, 100, k), 2) << k;
  for (int k : {1, 72, 73}) EXPECT_EQ(pdgenrule(1, 72, k), 1) << k;
}

TEST(SupportgenRecord, BlockValuesMatchADirectIntegration) {
  const Tables t;
  const std::vector<float> z = wennerlayers();
  struct BlockCase {
    const char* id;
    int layer, j, k;
    double tolerance;  // relative
  };
  // Blocks clear of the electrodes agree to float precision; a block with an
  // electrode at its corner carries the error of the Gauss rule on the
  // singularity there (a few parts in 1e4 for rule 2).
  const BlockCase cases[] = {
      {"far block, rule 3", 1, 3, 7, 5e-6},        {"near block, rule 2", 1, 3, 6, 5e-6},
      {"between the electrodes", 1, 3, 2, 5e-6},    {"layer 2, rule 3", 2, 5, 3, 5e-6},
      {"layer 4", 4, 9, 15, 5e-6},                  {"layer 10, wide pair", 10, 30, 20, 5e-6},
      {"layer 21 (extended depths)", 21, 7, 40, 5e-6}, {"layer 24 (extended depths)", 24, 1, 100, 5e-6},
      {"electrode at the corner", 2, 5, 1, 1e-3},
  };
  std::vector<float> record(200);
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(c.id);
    pdgenrecord(z[c.layer - 1], z[c.layer], c.layer, c.j, 180, t.nodes.data(), t.pairs.data(), record.data());
    const long double reference = pdref::blocksens(c.k - 1, c.k, z[c.layer - 1], z[c.layer], c.j, 4, 1000);
    EXPECT_NEAR(record[c.k - 1] / reference, 1.0, c.tolerance);
  }
}

TEST(SupportgenRecord, RecordIsSymmetricAboutTheMiddleOfThePair) {
  // Blocks k and j + 1 - k lie mirrored about x = j / 2.
  const Tables t;
  std::vector<float> record(60);
  for (int j : {1, 4, 9})
    for (int layer : {1, 3}) {
      pdgenrecord(layer - 1.0, layer, layer, j, 60, t.nodes.data(), t.pairs.data(), record.data());
      for (int k = 1; k <= j; ++k)
        EXPECT_NEAR(record[k - 1] / record[j - k], 1.0, 1e-6) << "j " << j << " layer " << layer << " k " << k;
    }
}

TEST(SupportgenRecord, WholeLayerSumsToTheAnalyticTotal) {
  // Summing a record over the whole line (blocks left of the current
  // electrode are the mirror images of blocks right of the potential
  // electrode, values j + 1 onwards) gives the sensitivity of the whole layer,
  // known in closed form. A long record keeps the far tail small; its
  // leading term is added analytically.
  const Tables t;
  const std::vector<float> z = wennerlayers();
  const int reclen = 2030;
  std::vector<float> record(reclen);
  // Bounds: the first layer carries the Gauss error on the electrode corners
  // (largest for j = 1, whose block lies between the two singularities), the
  // second a little of it, deeper layers only rounding.
  struct TotalCase {
    int j, layer;
    double tolerance;
  };
  const TotalCase cases[] = {
      {1, 1, 1.5e-2}, {3, 1, 1e-3},  {30, 1, 1e-3}, {130, 1, 3e-3}, {1, 2, 1e-4},  {7, 2, 1e-4},
      {2, 3, 2e-5},   {65, 3, 2e-5}, {3, 10, 2e-5}, {30, 20, 2e-5}, {7, 21, 2e-5}, {1, 24, 2e-5},
  };
  for (const TotalCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "j " << c.j << " layer " << c.layer);
    pdgenrecord(z[c.layer - 1], z[c.layer], c.layer, c.j, reclen, t.nodes.data(), t.pairs.data(), record.data());
    long double sum = 0;
    for (int k = 0; k < reclen; ++k) sum += record[k];
    for (int k = c.j; k < reclen; ++k) sum += record[k];
    sum += pdref::layertail(reclen - c.j / 2.0L, z[c.layer - 1], z[c.layer]);
    EXPECT_NEAR(sum / pdref::layertotal(c.j, z[c.layer - 1], z[c.layer]), 1.0, c.tolerance);
  }
}
