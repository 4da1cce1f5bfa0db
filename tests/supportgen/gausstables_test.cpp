// Gauss-Legendre node and weight tables and the weight products of the block rules.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace {

using Tables = pdref::GaussTables;

}  // namespace

TEST(SupportgenGauss, RuleOfOrderNIntegratesPolynomialsOfDegree2NMinus1Exactly) {
  const Tables t;
  for (int n = 2; n <= 10; ++n)
    for (int m = 0; m <= 2 * n - 1; ++m) {
      SCOPED_TRACE(testing::Message() << "order " << n << " degree " << m);
      double sum = 0;
      for (int i = 1; i <= n; ++i) sum += t.weights[gaussindex(n, i)] * std::pow(t.nodes[gaussindex(n, i)], m);
      EXPECT_NEAR(sum, m % 2 ? 0.0 : 2.0 / (m + 1), 1e-14);
    }
}

TEST(SupportgenGauss, TablesFollowTheStoredLayout) {
  // Positions in the 0-based tables worked out by hand from the layout
  // "order n, node i at n + 15 (i - 1) - 1" and "rule m, point (a, b) at
  // m + 15 (15 (b - 1) + a - 1) - 1".
  const Tables t;
  EXPECT_NEAR(t.nodes[1], -1 / std::sqrt(3.0), 1e-15);   // order 2, node 1
  EXPECT_NEAR(t.nodes[16], 1 / std::sqrt(3.0), 1e-15);   // order 2, node 2
  EXPECT_NEAR(t.nodes[17], 0.0, 1e-15);                  // order 3, node 2
  EXPECT_NEAR(t.weights[17], 8.0 / 9, 1e-15);
  EXPECT_NEAR(t.nodes[32], std::sqrt(0.6), 1e-15);       // order 3, node 3
  EXPECT_NEAR(t.pairs[2], 25.0 / 81, 1e-15);             // rule 3, (1, 1)
  EXPECT_NEAR(t.pairs[242], 64.0 / 81, 1e-15);           // rule 3, (2, 2)
  EXPECT_NEAR(t.pairs[17], 40.0 / 81, 1e-15);            // rule 3, (2, 1)
  EXPECT_NEAR(t.pairs[1455], t.weights[gaussindex(8, 8)] * t.weights[gaussindex(7, 7)], 1e-17);  // rule 1, (8, 7)
  EXPECT_EQ(t.nodes[gaussindex(11, 1)], 0.0);            // orders above 10 stay empty
  // Every rule's products add up to the area of [-1, 1]^2.
  for (int rule = 1; rule <= 3; ++rule) {
    double sum = 0;
    for (int a = 1; a <= gaussrulenx(rule); ++a)
      for (int b = 1; b <= gaussrulenz(rule); ++b) sum += t.pairs[gausspairindex(rule, a, b)];
    EXPECT_NEAR(sum, 4.0, 1e-14) << "rule " << rule;
  }
}
