// Texts of small results files for the reader tests: a data part head, rows
// of the standard arrays and of the general array.
#pragma once

#include <cstdio>
#include <string>

namespace readitest {

// Title, unit spacing and the array line(s) (with whatever follows the code),
// then the datum count, the x-location kind and the IP block.
inline std::string head(const std::string& arrayblock, int count, float unitspac = 1.0f, int xloc = 0,
                        const std::string& ipblock = "0\n", const std::string& title = "Reader test") {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f\n", unitspac);
  return title + "\n" + buf + arrayblock + std::to_string(count) + "\n" + std::to_string(xloc) + "\n" + ipblock;
}

// count rows "x,a[,n],value[,ip]" with x = x0 + i step and value 100 + i.
inline std::string rows(int count, float x0, float step, float a, float n = 0, bool withn = false,
                        bool withip = false) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    char line[96];
    int k = std::snprintf(line, sizeof line, "%.3f,%.3f", x0 + step * static_cast<float>(i), a);
    if (withn) k += std::snprintf(line + k, sizeof line - static_cast<size_t>(k), ",%.4f", n);
    k += std::snprintf(line + k, sizeof line - static_cast<size_t>(k), ",%.2f", 100.0 + i);
    if (withip) std::snprintf(line + k, sizeof line - static_cast<size_t>(k), ",%.2f", 5.0 + i);
    out += std::string(line) + "\n";
  }
  return out;
}

// A general-array row of 2 electrodes: C1 and P1 on the surface at x and x + d.
inline std::string pairrow(float x, float d, float z = 0, float value = 100) {
  char line[96];
  std::snprintf(line, sizeof line, "2 %.4f %.4f %.4f %.4f %.3f\n", x, z, x + d, z, value);
  return line;
}

// The general-array block: code 11, arrangement, label and measurement type.
inline std::string generalblock(int arrangement) {
  return "11\n" + std::to_string(arrangement) + "\nType of measurement (0=app. resistivity,1=resistance)\n0\n";
}

}  // namespace readitest
