// The file side of the water sweep (sweep.py runs the program on each
// file): writes the exact two-layer data file of one water case, and reads
// back what an inversion of it found.
//
//   watersweep write <layout> <array> <electrodes> <spacing> <levels> <rhowater> <rhoground> <depth> <file>
//     layout: bottomsurface, bottomexact or floating; array: wenner or dipoledipole;
//     spacing and depth in metres.
//   watersweep scan <results file> <x of the middle>
//     prints "rms <last misfit %> top <ground of the first layer under the middle>
//     median <median of the column under the middle> low <least> high <largest>",
//     or "noresults <why>".
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frame/waterdata.h"
#include "invert/resultsscan.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: watersweep write <layout> <array> <electrodes> <spacing> <levels> <rhowater> <rhoground> "
               "<depth> <file>\n       watersweep scan <results file> <x of the middle>\n");
  return 2;
}

int write(char** a) {
  const std::string l = a[0], arr = a[1];
  waterdata::Layout layout;
  if (l == "bottomsurface")
    layout = waterdata::Layout::bottomsurface;
  else if (l == "bottomexact")
    layout = waterdata::Layout::bottomexact;
  else if (l == "floating")
    layout = waterdata::Layout::floating;
  else
    return usage();
  if (arr != "wenner" && arr != "dipoledipole") return usage();
  const waterdata::Array array = arr == "wenner" ? waterdata::Array::wenner : waterdata::Array::dipoledipole;
  const std::string text = waterdata::file(layout, array, std::atoi(a[2]), std::atof(a[3]), std::atoi(a[4]),
                                           std::atof(a[5]), std::atof(a[6]), std::atof(a[7]));
  std::FILE* f = std::fopen(a[8], "wb");
  if (!f) return 1;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok ? 0 : 1;
}

// The model of the last iteration under x in every layer: the block of each
// layer whose span holds x.
int scan(const char* path, double x) {
  const resultsscan::Scan s = resultsscan::scanfile(path);
  if (!s.ok || s.iterations.empty() || s.iterations.back().misfit.empty() || s.iterations.back().model.empty()) {
    std::printf("noresults %s\n", s.ok ? "no iterations" : s.error.c_str());
    return 0;
  }
  const resultsscan::Block& b = s.iterations.back();
  std::vector<float> column;
  size_t block = 0, boundary = 0;
  for (int n : b.nblay) {
    size_t k = 0;
    while (k + 1 < static_cast<size_t>(n) && b.boundary[boundary + k] < x) ++k;
    column.push_back(b.model[0][block + k]);
    block += static_cast<size_t>(n);
    boundary += static_cast<size_t>(n) - 1;
  }
  std::vector<float> sorted = column;
  std::sort(sorted.begin(), sorted.end());
  std::printf("rms %.4g top %.5g median %.5g low %.5g high %.5g\n", static_cast<double>(b.misfit[0]),
              static_cast<double>(column.front()), static_cast<double>(sorted[sorted.size() / 2]),
              static_cast<double>(sorted.front()), static_cast<double>(sorted.back()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 11 && std::strcmp(argv[1], "write") == 0) return write(argv + 2);
  if (argc == 4 && std::strcmp(argv[1], "scan") == 0) return scan(argv[2], std::atof(argv[3]));
  return usage();
}
