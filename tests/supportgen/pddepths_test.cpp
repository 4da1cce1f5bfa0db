// Depth series of the support files and their extension past the listed depths.
#include <cmath>

#include <gtest/gtest.h>

#include "supportgen/supportgen.h"

namespace {

// Closed form of the series: d1 = 0.5, d2 = d2start, then thicknesses that
// start at step0 and grow by the factor f per layer (a geometric sum).
double seriesdepth(int i, double d2start, double step0, double f) {
  if (i == 0) return 0;
  if (i == 1) return 0.5;
  return d2start + step0 * (std::pow(f, i - 2) - 1) / (f - 1);
}

struct SeriesCase {
  int series;
  double d2, step0, f;
};
const SeriesCase kSeries[] = {{0, 1.0, 0.55, 1.1}, {1, 1.05, 0.6875, 1.25}};

}  // namespace

TEST(SupportgenDepths, WennerSeriesHoldTheirKnownValues) {
  float d10[kPdgenDepths], d25[kPdgenDepths];
  pdgendepths(0, 1, d10);
  pdgendepths(1, 1, d25);
  const double first10[] = {0, 0.5, 1.0, 1.55, 2.155, 2.8205};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(d10[i], first10[i], 1e-6) << i;
  const double first25[] = {0, 0.5, 1.05, 1.7375};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(d25[i], first25[i], 1e-6) << i;
  EXPECT_NEAR(d25[4], 2.5969, 5e-5);
  EXPECT_NEAR(d10[20], 26.08, 0.005);
  EXPECT_NEAR(d25[20], 150.96, 0.005);
}

TEST(SupportgenDepths, SeriesAreGeometricSumsScaledByArrayType) {
  struct Scale {
    int arraytype;
    double factor;
  };
  const Scale scales[] = {{1, 1.0}, {4, 0.86 / 0.512}, {6, 0.42 / 0.512}, {5, 0.35 / 0.512}, {11, 1.0}};
  for (const SeriesCase& s : kSeries)
    for (const Scale& sc : scales) {
      float d[kPdgenDepths];
      pdgendepths(s.series, sc.arraytype, d);
      for (int i = 0; i < kPdgenDepths; ++i) {
        SCOPED_TRACE(testing::Message() << "series " << s.series << " type " << sc.arraytype << " d" << i);
        // Twenty single-precision additions and products: a few ulps each.
        EXPECT_NEAR(d[i], sc.factor * seriesdepth(i, s.d2, s.step0, s.f), 2e-6 * (1 + d[i]));
      }
    }
}

TEST(SupportgenDepths, ExtensionContinuesTheSeriesPastTheListedDepths) {
  for (const SeriesCase& s : kSeries) {
    // The list as the file header holds it: d0..d20, then zeros.
    float list[kPdgenLayers + 1] = {};
    pdgendepths(s.series, 1, list);
    float layers[kPdgenLayers + 1];
    pdgenlayerdepths(list, kPdgenLayers, s.series, layers);
    for (int i = 0; i <= kPdgenLayers; ++i) {
      SCOPED_TRACE(testing::Message() << "series " << s.series << " d" << i);
      if (i < kPdgenDepths) {
        EXPECT_EQ(layers[i], list[i]);
      }
      EXPECT_NEAR(layers[i], seriesdepth(i, s.d2, s.step0, s.f), 3e-6 * (1 + layers[i]));
    }
  }
  // A shorter list is extended from its own last positive depth.
  float shortlist[8] = {0, 0.5f, 1.0f, 1.55f, 0, 0, 0, 0};
  float layers[8];
  pdgenlayerdepths(shortlist, 7, 0, layers);
  for (int i = 0; i <= 7; ++i) EXPECT_NEAR(layers[i], seriesdepth(i, 1.0, 0.55, 1.1), 1e-5) << i;
}
