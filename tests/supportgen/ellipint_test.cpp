// Complete elliptic integrals by Bulirsch's cel against the standard library.
#include <cmath>

#include <gtest/gtest.h>

#include "supportgen/supportgen.h"

TEST(SupportgenEllip, KAndEMatchTheStandardLibrary) {
  // Bulirsch's stopping test promises about seven digits; after the last
  // quadratic step the error is far smaller, so hold it to 1e-8.
  for (double k : {0.0, 1e-4, 0.1, 0.5, 0.8, 0.9, 0.99, 0.9999, 0.999999}) {
    SCOPED_TRACE(k);
    double bigk = 0;
    const double bige = ellipke(k, &bigk);
    EXPECT_NEAR(bigk / std::comp_ellint_1(k), 1.0, 1e-8);
    EXPECT_NEAR(bige / std::comp_ellint_2(k), 1.0, 1e-8);
  }
}

TEST(SupportgenEllip, CelWithPositiveParameterIsTheThirdKind) {
  // cel(kc, p, 1, 1) is the complete integral of the third kind with
  // characteristic 1 - p and modulus sqrt(1 - kc^2).
  for (double kc : {0.2, 0.6, 0.95})
    for (double p : {0.3, 1.0, 2.5}) {
      SCOPED_TRACE(testing::Message() << "kc " << kc << " p " << p);
      int error = -1;
      const double value = cel(kc, p, 1.0, 1.0, &error);
      EXPECT_EQ(error, 0);
      EXPECT_NEAR(value / std::comp_ellint_3(std::sqrt(1 - kc * kc), 1 - p), 1.0, 1e-8);
    }
}

TEST(SupportgenEllip, CelOfZeroComplementaryModulusIsAnError) {
  int error = 0;
  EXPECT_EQ(cel(0.0, 1.0, 1.0, 1.0, &error), 0.0);
  EXPECT_EQ(error, 1);
  double bigk = -1;
  EXPECT_EQ(ellipke(1.0, &bigk), 0.0);
  EXPECT_EQ(bigk, 0.0);
}
