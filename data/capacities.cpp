// The start-up capacities: memory steps, the memory and disk limits on the
// datum capacity, and the electrode capacity from the support-file headers.
#include "data/capacities.h"

#include <cmath>
#include <cstdio>

#include "data/membudget.h"

Capacities capacities;

namespace {

constexpr int64_t kMB = 1048576;

// Square root of a count that may have gone negative on a tiny budget.
double rootof(double v) { return std::sqrt(v > 0 ? v : 0.0); }

// The second 16-bit little-endian integer of a support-file header (the
// largest number of electrodes it was computed for); -1 when the file cannot
// be opened, is shorter than the two integers or holds no positive count.
int headermaxelec(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return -1;
  unsigned char h[4];
  const size_t got = std::fread(h, 1, sizeof h, f);
  std::fclose(f);
  if (got != sizeof h) return -1;
  const int value = static_cast<int16_t>(static_cast<uint16_t>(h[2] | (h[3] << 8)));
  return value > 0 ? value : -1;
}

}  // namespace

int64_t fixedholding(int64_t limit) {
  if (limit > 56 * kMB) return 16 * kMB;
  if (limit > 26 * kMB) return 6 * kMB;
  if (limit > 12 * kMB) return 4 * kMB;
  return 0;
}

int supportmaxelec(const std::string& supportdir) {
  std::string dir = supportdir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  const int a = headermaxelec(dir + "gradwen.10");
  const int b = headermaxelec(dir + "gradpdi.25");
  int maxelec = 150;
  if (a < 0 || b < 0) return maxelec;
  if (a > 150 && b > 150) maxelec = a;
  if (b < a) maxelec = b;
  return maxelec;
}

Capacities computecapacities(int64_t limit, uint64_t bufferfree, const std::string& supportdir) {
  Capacities c;

  // Steps of the memory budget; every threshold is passed only when exceeded.
  struct Step {
    int64_t above_mb;
    int maxdatamem, maxregions;
  };
  static constexpr Step steps[] = {
      {26, 6500, 256}, {56, 8000, 256},    {90, 9000, 512},
      {110, 10000, 1024}, {170, 13300, 1536}, {210, 16000, 2048},
  };
  for (const Step& s : steps) {
    if (limit > s.above_mb * kMB) {
      c.maxdatamem = s.maxdatamem;
      c.maxregions = s.maxregions;
    }
  }
  if (limit > 56 * kMB) c.maxtimes = 12;
  if (limit > 480 * kMB) c.nlayersmax = 40;

  // What the memory itself can hold: two square roots of the budget left
  // after a fixed reserve, less a margin.
  const int64_t t = limit - 256000;
  const int64_t k1 = std::llround(2.0 * rootof(static_cast<double>(t / 4)));
  const int64_t t2 = t - 64 * k1;
  int64_t k2 = std::llround(2.0 * rootof(static_cast<double>(t2 / 4)));
  k2 -= k2 > 950 ? 150 : 100;
  if (2 * k2 < c.maxdatamem) c.maxdatamem = static_cast<int>(2 * k2 > 0 ? 2 * k2 : 0);

  // What the buffer folder can hold of the work files, which grow with the
  // square of the number of data.
  const int64_t d = static_cast<int64_t>(bufferfree / 3) - kMB;
  if (d > 0) {
    const int64_t k3 = std::llround(rootof(0.25 * static_cast<double>(d)));
    if (k3 < c.maxdatamem) c.maxdatamem = static_cast<int>(k3);
  }

  c.maxelec = supportmaxelec(supportdir);
  c.maxtopo = c.maxelec;
  c.xbmax = (c.maxelec + 2) * c.nlayersmax;
  c.maxblocks = c.maxdatamem;
  return c;
}

void setcapacities(uint64_t bufferfree, const std::string& supportdir) {
  setmemlimit();
  capacities = computecapacities(memlimit, bufferfree, supportdir);
  memused = membaseline();
}

int64_t membaseline() { return 48 * int64_t{capacities.maxdatamem} + fixedholding(memlimit); }
