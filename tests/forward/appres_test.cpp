// Datum electrodes and factors, apparent resistivity from pair potentials,
// and the PairPotentials layout.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "forward/appres.h"
#include "forward/pairpotentials.h"

namespace {

// PairPotentials of a homogeneous half-space of resistivity rho for a line
// of iss electrodes: V(i, j) = rho / (2 pi |i - j|), written through pairpos.
struct HalfSpacePairs {
  int iss, sepmax;
  std::vector<int> offset;
  std::vector<float> pot;
  HalfSpacePairs(int iss_, int sepmax_, double rho) : iss(iss_), sepmax(sepmax_), offset(iss_ + 1) {
    const int np = pairoffsets(iss, sepmax, offset.data());
    pot.assign(np + 1, -1.0f);
    for (int i = 1; i <= iss; ++i)
      for (int j = i + 1; j <= std::min(iss, i + sepmax); ++j)
        pot[pairpos(offset.data(), j, i)] = static_cast<float>(rho / (2.0 * M_PI * (j - i)));
  }
};

TEST(AppresPairs, OffsetsNumberEveryPairOnceInLeftElectrodeOrder) {
  for (int iss : {2, 5, 12})
    for (int sepmax : {1, 3, 11, 40}) {
      std::vector<int> off(iss + 1);
      const int np = pairoffsets(iss, sepmax, off.data());
      int expect = 1;  // pairs by left electrode, then right: positions 1, 2, ...
      for (int i = 1; i <= iss; ++i)
        for (int j = i + 1; j <= std::min(iss, i + sepmax); ++j) {
          EXPECT_EQ(pairpos(off.data(), i, j), expect) << iss << " " << sepmax << " " << i << " " << j;
          EXPECT_EQ(pairpos(off.data(), j, i), expect);
          ++expect;
        }
      EXPECT_EQ(np, expect - 1);
    }
}

TEST(AppresPairs, StorePairsFillsProductionOrderOfTheTransform) {
  // Sources j = 2..iss in turn, each giving the electrodes to its left within
  // sepmax: the rows must come out in that order, column of the wavenumber.
  const int iss = 7, sepmax = 3, nw = 2;
  std::vector<int> off(iss + 1);
  const int np = pairoffsets(iss, sepmax, off.data());
  std::vector<float> table(static_cast<size_t>(np) * nw, 0.0f);
  std::vector<int> at(iss);
  for (int i = 0; i < iss; ++i) at[i] = 10 * i;  // values spread out in a field
  std::vector<float> field(10 * iss);
  int counter = 1;
  for (int j = 2; j <= iss; ++j) {
    for (int i = 1; i <= iss; ++i) field[at[i - 1]] = static_cast<float>(100 * j + i);
    storepairs(sepmax, 0, iss, np, field.data(), 2, j, at.data(), table.data(), counter);
  }
  EXPECT_EQ(counter, np + 1);
  int row = 0;
  for (int j = 2; j <= iss; ++j)
    for (int i = std::max(1, j - sepmax); i < j; ++i, ++row) {
      EXPECT_EQ(table[np + row], 100 * j + i);
      EXPECT_EQ(table[row], 0.0f);  // the other wavenumber's column is untouched
    }
  // Direction 1 takes the electrodes to the right.
  counter = 1;
  for (int i = 1; i <= iss; ++i) field[at[i - 1]] = static_cast<float>(i);
  storepairs(sepmax, 1, iss, np, field.data(), 1, 5, at.data(), table.data(), counter);
  EXPECT_EQ(counter, 3);
  EXPECT_EQ(table[0], 6.0f);
  EXPECT_EQ(table[1], 7.0f);
}

struct ElecCase {
  const char* name;
  int earray;
  int e, a;
  float n;
  int c1, p1, c2, p2;  // 0: not written
  double f;
  int count;
};

TEST(AppresDatumElec, ElectrodesAndFactorsOfEveryArray) {
  const double L = std::sqrt(2.0 * 2.0 + 3.0 * 3.0);  // a = 3, line offset 2
  const ElecCase cases[] = {
      {"Wenner", 1, 4, 2, 1, 4, 6, 10, 8, -4.0, 4},
      {"Wenner Beta", 2, 4, 2, 1, 6, 8, 4, 10, -12.0, 4},
      {"Wenner Gamma", 3, 4, 2, 1, 4, 6, 8, 10, -6.0, 4},
      {"pole-pole", 4, 4, 2, 1, 4, 6, 0, 0, -4.0, 2},
      {"pole-dipole", 6, 4, 2, 3, 4, 10, 0, 12, -2.0 * 3 * 4 * 2, 3},
      {"pole-dipole reversed", 6, 4, 1, -1, 6, 5, 0, 4, -4.0, 3},
      {"pole-dipole half-way rounds up", 6, 4, 1, 2.5f, 4, 7, 0, 8, -2.0 * 2.5 * 3.5, 3},
      {"Wenner-Schlumberger", 7, 4, 2, 2, 4, 8, 14, 10, -2.0 * 3 * 2, 4},
      {"equatorial dipole-dipole", 8, 4, 3, 1, 4, 7, 0, 0, -2.0 * 3 * L / (L - 3), 2},
      {"dipole-dipole", 5, 4, 2, 3, 6, 12, 4, 14, -3.0 * 4 * 5 * 2, 4},
      {"unknown code as dipole-dipole", 9, 4, 1, 1, 5, 6, 4, 7, -6.0, 4},
  };
  for (const ElecCase& k : cases) {
    SCOPED_TRACE(k.name);
    int c1 = 0, p1 = 0, c2 = 0, p2 = 0;
    float f = 0;
    const int count = datumelec(1.0f, 0, k.earray, 1, &k.e, &k.a, &k.n, &c1, &p1, &c2, &p2, &f, 2.0f);
    EXPECT_EQ(count, k.count);
    EXPECT_EQ(c1, k.c1);
    EXPECT_EQ(p1, k.p1);
    EXPECT_EQ(c2, k.c2);
    EXPECT_EQ(p2, k.p2);
    EXPECT_FLOAT_EQ(f, static_cast<float>(k.f));
  }
}

TEST(AppresDatumElec, TransferResistanceGivesOneFactorForEveryDatum) {
  const int e[] = {1, 3, 2}, a[] = {1, 2, 3};
  const float n[] = {1, 2, 4};
  int c1[3], p1[3], c2[3], p2[3];
  float f[3];
  for (int earray : {1, 5, 7}) {
    datumelec(2.5f, 1, earray, 3, e, a, n, c1, p1, c2, p2, f, 0.0f);
    for (float v : f) EXPECT_FLOAT_EQ(v, static_cast<float>(-2.5 / 3.14159));
  }
}

struct AppresCase {
  const char* name;
  int earray;
  int e, a;
  float n;
};

TEST(AppresCalappmodfd, HalfSpaceGivesItsResistivityForEveryArray) {
  // The geometric factors of the table are the half-space's: every array of
  // a 100 ohm.m half-space reads 100 ohm.m, to float precision.
  const AppresCase cases[] = {
      {"Wenner", 1, 2, 3, 1},          {"Wenner Beta", 2, 1, 2, 1}, {"Wenner Gamma", 3, 1, 2, 1},
      {"pole-pole", 4, 3, 5, 1},       {"pole-dipole", 6, 1, 2, 3}, {"pole-dipole reversed", 6, 2, 1, -2},
      {"Wenner-Schlumberger", 7, 1, 1, 4}, {"dipole-dipole", 5, 2, 2, 2},
  };
  const HalfSpacePairs hs(24, 23, 100.0);
  for (const AppresCase& k : cases) {
    SCOPED_TRACE(k.name);
    float out = 0.0f;
    calappmodfd(1.0f, 0, hs.offset.data(), hs.pot.data(), &out, 1, &k.e, &k.a, &k.n, k.earray, 0.0f, nullptr,
                nullptr, nullptr, hs.iss, hs.sepmax);
    EXPECT_NEAR(out, 100.0f, 1e-3f);
  }
}

TEST(AppresCalappmodfd, TransferResistanceAndGeneralArray) {
  const HalfSpacePairs hs(10, 9, 2.0 * M_PI);  // V(i, j) = 1 / |i - j|
  // Wenner a = 1 from electrode 1 as a transfer resistance with factor 3:
  // dV = 1 - 1/2 - 1/2 + 1 = 1.
  const int e = 1, a = 1;
  const float n = 1;
  float out = 0;
  calappmodfd(3.0f, 1, hs.offset.data(), hs.pot.data(), &out, 1, &e, &a, &n, 1, 0.0f, nullptr, nullptr, nullptr,
              hs.iss, hs.sepmax);
  EXPECT_NEAR(out, 3.0f, 1e-5f);

  // General array: 2 electrodes use V(C1, P1) only, 3 add -V(C1, P2), 4 all.
  const int nelec[] = {2, 3, 4};
  const float geo[] = {10.0f, 20.0f, 30.0f};
  const int el[] = {2, 9, 5, 7,    // C1 2, (C2 9 ignored), P1 5
                    1, 9, 3, 5,    // C1 1, P1 3, P2 5
                    1, 10, 4, 6};  // C1 1, C2 10, P1 4, P2 6
  float vals[3];
  calappmodfd(1.0f, 0, hs.offset.data(), hs.pot.data(), vals, 3, nullptr, nullptr, nullptr, 11, 0.0f, geo, nelec,
              el, hs.iss, hs.sepmax);
  EXPECT_NEAR(vals[0], 10.0 / 3.0, 1e-5);
  EXPECT_NEAR(vals[1], 20.0 * (0.5 - 0.25), 1e-5);
  EXPECT_NEAR(vals[2], 30.0 * (1.0 / 3 - 1.0 / 5 - 1.0 / 6 + 1.0 / 4), 1e-5);
}

TEST(AppresCalappmodfd, PairOutsideTheTableReadsAsZero) {
  // sepmax 2: the pairs 3 apart are not in the table, nor is an electrode
  // beyond the line; the sentinel values around must never be read.
  HalfSpacePairs hs(6, 2, 2.0 * M_PI);
  const int e[] = {4, 1}, a[] = {1, 1};
  const float n[] = {1, 1};
  float out[2];
  calappmodfd(1.0f, 1, hs.offset.data(), hs.pot.data(), out, 2, e, a, n, 1, 0.0f, nullptr, nullptr, nullptr, hs.iss,
              hs.sepmax);
  // Datum 1 reaches electrode 7 of 6: V(4,5) - V(4,6) - V(7,5) + V(7,6) = 1 - 1/2.
  EXPECT_NEAR(out[0], 0.5f, 1e-6f);
  // Datum 2: C1 1, P1 2, P2 3, C2 4: V(1,2) - V(1,3) - V(4,2) + V(4,3) = 1 - 1/2 - 1/2 + 1.
  EXPECT_NEAR(out[1], 1.0f, 1e-6f);
  // A pole-pole datum three apart has no pair within sepmax 2.
  const int e3 = 1, a3 = 3;
  calappmodfd(1.0f, 1, hs.offset.data(), hs.pot.data(), out, 1, &e3, &a3, n, 4, 0.0f, nullptr, nullptr, nullptr,
              hs.iss, hs.sepmax);
  EXPECT_EQ(out[0], 0.0f);
}

}  // namespace
