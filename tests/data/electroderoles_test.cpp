// Electrode roles: the electrodes each array uses and the closeness of
// current and potential electrodes.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "data/electroderoles.h"

namespace {

std::set<int> usedset(const std::vector<int>& used) {
  std::set<int> s;
  for (size_t e = 0; e < used.size(); ++e)
    if (used[e]) s.insert(static_cast<int>(e) + 1);
  return s;
}

struct RoleCase {
  const char* id;
  int earray, f, a;
  float n;
  std::set<int> electrodes;
  int result;
};

TEST(ElectrodeRoles, ElectrodesOfOneDatum) {
  const RoleCase cases[] = {
      {"Wenner a=2", 1, 2, 2, 1, {2, 4, 6, 8}, 1},
      {"Wenner a=1 touches", 1, 1, 1, 1, {1, 2, 3, 4}, 0},
      {"Wenner Beta a=2", 2, 1, 2, 1, {1, 3, 5, 7}, 1},
      {"Wenner Beta a=1 touches", 2, 1, 1, 1, {1, 2, 3, 4}, 0},
      {"Wenner Gamma a=2", 3, 1, 2, 1, {1, 3, 5, 7}, 1},
      {"pole-pole", 4, 4, 3, 1, {4, 7}, 1},
      {"dipole-dipole n=1.5", 5, 3, 2, 1.5f, {3, 5, 8, 10}, 1},
      {"dipole-dipole n=1 a=1", 5, 1, 1, 1, {1, 2, 3, 4}, 0},
      {"pole-dipole n=2", 6, 1, 1, 2, {1, 3, 4}, 1},
      {"reverse pole-dipole n=-2", 6, 1, 1, -2, {1, 2, 4}, 1},
      {"Wenner-Schlumberger n=1.5 a=2", 7, 1, 2, 1.5f, {1, 4, 6, 9}, 1},
      {"equatorial", 8, 2, 1, 1, {2, 3}, 0},
  };
  for (const RoleCase& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<int> used(12, 7);  // stale flags must be cleared
    EXPECT_EQ(markelec(12, used.data(), nullptr, 1, &c.f, &c.a, &c.n, c.earray, nullptr), c.result);
    EXPECT_EQ(usedset(used), c.electrodes);
  }
}

TEST(ElectrodeRoles, WennerSetsCloseOnlyWithUnitSpacing) {
  const int first[] = {1, 2, 3, 1, 2}, near[] = {1, 1, 1, 2, 2}, far[] = {2, 2, 2, 3, 3};
  const float n[] = {1, 1, 1, 1, 1};
  std::vector<int> used(10);
  EXPECT_EQ(markelec(10, used.data(), nullptr, 5, first, near, n, 1, nullptr), 0);
  EXPECT_EQ(markelec(10, used.data(), nullptr, 5, first, far, n, 1, nullptr), 1);
  // The last datum (2, 5, 8, 11) reaches beyond electrode 10.
  EXPECT_EQ(usedset(used), (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(ElectrodeRoles, GeneralArrayUsesItsOwnElectrodes) {
  // Datum 0: 3 electrodes C1 1, P1 4, P2 6; datum 1: 2 electrodes C1 9, P1 8.
  const int genidx[] = {1, 0, 4, 6, 9, 0, 8, 0};
  const int nelec[] = {3, 2};
  std::vector<int> used(10);
  EXPECT_EQ(markelec(10, used.data(), genidx, 2, nullptr, nullptr, nullptr, 11, nelec), 0);
  EXPECT_EQ(usedset(used), (std::set<int>{1, 4, 6, 8, 9}));
}

TEST(ElectrodeRoles, ElectrodesBeyondTheLineAreNotWrittenOutside) {
  const int f = 8, a = 2;
  const float n = 1;
  std::vector<int> used(10 + 2, -5);  // two guard entries after the 10 positions
  markelec(10, used.data(), nullptr, 1, &f, &a, &n, 1, nullptr);  // Wenner 8, 10, 12, 14
  EXPECT_EQ(usedset(std::vector<int>(used.begin(), used.begin() + 10)), (std::set<int>{8, 10}));
  EXPECT_EQ(used[10], -5);
  EXPECT_EQ(used[11], -5);
}

TEST(ElectrodeRoles, PairCheckCountsOnlyTheElectrodesADatumHas) {
  int result = 1;
  markpairs(result, 2, 5, 6, 1, 4);  // C2 and P2 absent: only (C1, P1) = (5, 1)
  EXPECT_EQ(result, 1);
  markpairs(result, 3, 5, 6, 1, 4);  // now (C1, P2) = (5, 4) is too close
  EXPECT_EQ(result, 0);
  result = 1;
  markpairs(result, 4, 1, 9, 3, 10);  // (C2, P2) adjacent
  EXPECT_EQ(result, 0);
}

}  // namespace
