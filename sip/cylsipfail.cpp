// The diagnostic file of a failed complex cylinder modelling.
#include "sip/cylsipfail.h"

#include <cstdio>

int writecylsipfail(const std::string& path, int label, int le, int ne, float freq, const float* params, int n) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return 1;
  bool ok = label == 1 ? std::fprintf(f, "1 le %d  ne %d\nfreq %.5f\n", le, ne, static_cast<double>(freq)) > 0
                       : std::fprintf(f, "%d le %d  ne %d\n", label, le, ne) > 0;
  // The full step's line keeps more decimals of m and c.
  const char* line = label == 1 ? "%3d  %12.5f  %12.6f  %12.5f  %12.6f\n" : "%3d  %12.5f  %12.5f  %12.5f  %12.5f\n";
  for (int j = 0; j < n && ok; ++j)
    ok = std::fprintf(f, line, j + 1, static_cast<double>(params[3 * n + j]), static_cast<double>(params[2 * n + j]),
                      static_cast<double>(params[j]), static_cast<double>(params[n + j])) > 0;
  return std::fclose(f) == 0 && ok ? 0 : 1;
}
