// The cylinder data file of a homogeneous core, for the tests that invert a
// cylinder through the inversion command.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "sip/cyltestmesh.h"

namespace frametest {

// A cylinder of radius kCylRadius and kCylRho ohm.m with kCylElectrodes ring
// electrodes: Wenner readings of spacings 1 to 3 from every electrode (the
// later electrodes wrapping round), their resistances from the series of
// the disk integrated over the wavenumber.
constexpr int kCylElectrodes = 8;
constexpr double kCylRadius = 0.05, kCylRho = 100;

inline std::string homogeneouscore() {
  std::vector<std::array<int, 2>> first;  // x, a
  std::vector<std::array<int, 4>> readings;
  auto ring = [](int e) { return (e - 1) % kCylElectrodes + 1; };
  for (int a = 1; a <= 3; ++a)
    for (int x = 1; x <= kCylElectrodes; ++x) {
      first.push_back({x, a});
      readings.push_back({x, ring(x + 3 * a), ring(x + a), ring(x + 2 * a)});
    }
  const std::vector<double> ohm = cyltest::diskresistances(kCylElectrodes, readings, kCylRho, kCylRadius);
  char buf[96];
  std::snprintf(buf, sizeof buf, "Core sample\n1.0\n1\n%zu\n0\n0\nCylinder\n%.3f\nNumber of electrodes\n%d\nType\n1\n",
                readings.size(), kCylRadius, kCylElectrodes);
  std::string t = buf;
  for (size_t i = 0; i < readings.size(); ++i) {
    std::snprintf(buf, sizeof buf, "%.2f,%.2f,%.6f\n", first[i][0] - 1.0, static_cast<double>(first[i][1]), ohm[i]);
    t += buf;
  }
  return t + "0\n0\n0\n0\n0\n";
}

}  // namespace frametest
