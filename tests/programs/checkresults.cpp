// Checks an inversion results file left by a whole run of the executable, for
// the end-to-end scripts: it reads the file with the tests' results-file
// scanner and says what it found on standard output, one fact a line:
//   title <title of the data part>
//   data <datum points>
//   iterations <blocks read>
//   rms <misfit of the first block> <misfit of the last block>
//   trailer <keys of the closing sections found>
// It fails (exit code 1, the reason on standard error) when the data part,
// the header, the iteration blocks or the trailer cannot be read, when the
// blocks are not numbered 1, 2, ... or the table of iterations at the end
// disagrees with them, or when the last block's misfit is not below the
// first's.
//
// With --topography it also checks the model's place under the ground as a
// display window draws a distorted-grid model: the trailer's electrodes
// (with the trend put back) stand on the ground of the line's topography
// list, every block corner of the last iteration lies below the electrode it
// hangs from, the top corners on the ground, and the deepest corners given
// follow the relief instead of a level line.
//
// Usage: checkresults <results file> [--topography]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "invert/resultsscan.h"
#include "invert/trailerscan.h"

namespace {

int fail(const std::string& why) {
  std::fprintf(stderr, "checkresults: %s\n", why.c_str());
  return 1;
}

std::vector<unsigned char> readbytes(const char* path) {
  std::vector<unsigned char> bytes;
  if (std::FILE* f = std::fopen(path, "rb")) {
    int ch;
    while ((ch = std::fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(ch));
    std::fclose(f);
  }
  return bytes;
}

// The misfits of the table of iterations at the end of the file, in its order.
std::vector<double> tablemisfits(const std::string& text, std::string& why) {
  std::vector<double> rms;
  const size_t at = text.rfind("Iteration  Time for this iteration");
  if (at == std::string::npos) {
    why = "no table of iterations at the end";
    return rms;
  }
  const char* p = text.c_str() + text.find('\n', at);
  for (int expect = 1;; ++expect) {
    int number = 0;
    double step = 0, total = 0, misfit = 0;
    int used = 0;
    if (std::sscanf(p, " %d %lf %lf %lf%n", &number, &step, &total, &misfit, &used) != 4) break;
    if (number != expect) {
      why = "the table of iterations lists iteration " + std::to_string(number) + " in row " + std::to_string(expect);
      return {};
    }
    rms.push_back(misfit);
    p += used;
  }
  return rms;
}

// Linear interpolation in a list of (position, value) sorted by position.
double interpolate(const std::vector<std::vector<float>>& points, double p) {
  if (p <= points.front()[0]) return points.front()[1];
  for (size_t k = 1; k < points.size(); ++k)
    if (p <= points[k][0]) {
      const double x0 = points[k - 1][0], x1 = points[k][0];
      const double t = x1 > x0 ? (p - x0) / (x1 - x0) : 0.0;
      return points[k - 1][1] + t * (points[k][1] - points[k - 1][1]);
    }
  return points.back()[1];
}

// Positions of the electrodes along the line from the data part of a
// Wenner line (the x of a datum is its first electrode, or with the
// midpoint convention the middle of its 3a spread); empty for other arrays.
std::vector<double> electrodepositions(const resultsscan::Scan& s) {
  std::vector<double> out;
  if (s.earray != kWenner) return out;
  std::set<long long> seen;  // in thousandths
  for (size_t i = 0; i < s.x.size(); ++i) {
    const double first = s.xloc == 1 ? s.x[i] - 1.5 * s.a[i] : s.x[i];
    for (int k = 0; k <= 3; ++k) seen.insert(std::llround((first + k * s.a[i]) * 1000.0));
  }
  for (long long v : seen) out.push_back(static_cast<double>(v) / 1000.0);
  return out;
}

int checktopography(const resultsscan::Scan& s, const trailerscan::Trailer& t, const std::vector<double>& line) {
  const auto has = [&](const char* key) { return std::find(t.sections.begin(), t.sections.end(), key) != t.sections.end(); };
  if (!has("TOPO")) return fail("the trailer holds no topography");
  if (!has("FINI") && !has("DAMP") && !has("SCHW"))
    return fail("the trailer names no distorted-grid modelling of the topography");
  if (t.points.size() < 2 || t.trend.size() != 3) return fail("the topography list or its trend is missing");
  if (line.empty()) return fail("the topography is checked on Wenner lines only");
  if (t.electrodes.size() != line.size())
    return fail("the trailer lists " + std::to_string(t.electrodes.size()) + " electrodes, the data use " +
                std::to_string(line.size()));
  // The electrodes put back into the line's frame: rotated by the trend's
  // angle, then moved by its x and z.
  const double angle = t.trend[2], c = std::cos(angle), sn = std::sin(angle);
  const auto truez = [&](double x, double z) { return x * sn + z * c + t.trend[1]; };
  std::vector<double> ground(line.size());
  double lowest = 1e30, highest = -1e30;
  for (size_t k = 0; k < line.size(); ++k) {
    ground[k] = interpolate(t.points, line[k]);
    lowest = std::min(lowest, ground[k]);
    highest = std::max(highest, ground[k]);
    const double z = truez(t.electrodes[k][0], t.electrodes[k][1]);
    if (std::fabs(z - ground[k]) > 0.05)
      return fail("electrode " + std::to_string(k + 1) + " stands at " + std::to_string(z) + ", its ground at " +
                  std::to_string(ground[k]));
  }
  const auto electrodeat = [&](double x) {
    for (size_t k = 0; k < line.size(); ++k)
      if (std::fabs(line[k] - x) < 0.051) return static_cast<int>(k);
    return -1;
  };

  // Corners of the last iteration's blocks: at the electrodes of the block
  // boundaries, at the depths of the layers' tops and bottoms.
  const resultsscan::Block& b = s.iterations.back();
  double deepest = 0, deeplow = 1e30, deephigh = -1e30;
  size_t next = 0;
  for (int l = 0; l < s.nlayers; ++l) {
    const double top = l == 0 ? 0.0 : b.depth[static_cast<size_t>(l - 1)];
    std::vector<double> depths{top};
    if (l + 1 < s.nlayers) depths.push_back(b.depth[static_cast<size_t>(l)]);
    std::vector<int> columns{0};
    for (int k = 1; k < b.nblay[static_cast<size_t>(l)]; ++k) {
      const int e = electrodeat(b.boundary[next++]);
      if (e < 0) return fail("a block boundary of layer " + std::to_string(l + 1) + " lies between electrodes");
      columns.push_back(e);
    }
    columns.push_back(static_cast<int>(line.size()) - 1);
    for (double y : depths)
      for (int e : columns) {
        const size_t k = static_cast<size_t>(e);
        const double z = truez(t.electrodes[k][0], t.electrodes[k][1] - y);
        if (y == 0 ? std::fabs(z - ground[k]) > 0.05 : !(z < ground[k]))
          return fail("a corner of layer " + std::to_string(l + 1) + " at depth " + std::to_string(y) +
                      " under electrode " + std::to_string(e + 1) + " lies at " + std::to_string(z) +
                      ", the ground at " + std::to_string(ground[k]));
        if (y > deepest) deepest = y, deeplow = 1e30, deephigh = -1e30;
        if (y == deepest) deeplow = std::min(deeplow, z), deephigh = std::max(deephigh, z);
      }
  }
  if (deephigh - deeplow < 0.5 * (highest - lowest))
    return fail("the corners at depth " + std::to_string(deepest) + " span " + std::to_string(deephigh - deeplow) +
                " m of the ground's " + std::to_string(highest - lowest) + " m");
  std::printf("relief %.2f %.2f\n", highest - lowest, deephigh - deeplow);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool topography = argc == 3 && std::strcmp(argv[2], "--topography") == 0;
  if (argc != 2 && !topography) {
    std::fprintf(stderr, "usage: checkresults <results file> [--topography]\n");
    return 2;
  }
  const std::vector<unsigned char> bytes = readbytes(argv[1]);
  if (bytes.empty()) return fail(std::string("cannot read ") + argv[1]);
  const resultsscan::Scan s = resultsscan::scan(bytes);
  if (!s.ok) return fail("the file does not read: " + s.error);
  std::printf("title %s\ndata %d\niterations %zu\n", s.title.c_str(), s.mdata, s.iterations.size());
  if (s.iterations.empty()) return fail("no iteration blocks");
  for (size_t k = 0; k < s.iterations.size(); ++k)
    if (s.iterations[k].number != static_cast<int>(k) + 1 || s.iterations[k].misfit.empty())
      return fail("block " + std::to_string(k + 1) + " is iteration " + std::to_string(s.iterations[k].number));
  const double first = s.iterations.front().misfit[0], last = s.iterations.back().misfit[0];
  std::printf("rms %.2f %.2f\n", first, last);

  // The trailer's electrode tables have one row per electrode of the line.
  const std::vector<double> line = electrodepositions(s);
  const trailerscan::Trailer t = trailerscan::scan(
      bytes, s.restat, {.iss = static_cast<int>(line.size()), .nlayers = s.nlayers, .nblocks = s.nblocks, .ipflag = s.ipflag});
  std::string keys;
  for (const std::string& k : t.sections) keys += " " + k;
  std::printf("trailer%s\n", keys.c_str());
  if (t.sens.size() != static_cast<size_t>(s.nblocks) || t.sens.empty())
    return fail("the trailer holds " + std::to_string(t.sens.size()) + " block sensitivities for " +
                std::to_string(s.nblocks) + " blocks");
  std::string why;
  const std::vector<double> table = tablemisfits(std::string(bytes.begin(), bytes.end()), why);
  if (!why.empty()) return fail(why);
  if (table.size() != s.iterations.size())
    return fail("the table of iterations has " + std::to_string(table.size()) + " rows");
  for (size_t k = 0; k < table.size(); ++k)
    if (std::fabs(table[k] - s.iterations[k].misfit[0]) > 0.0051)
      return fail("iteration " + std::to_string(k + 1) + " has the misfit " + std::to_string(s.iterations[k].misfit[0]) +
                  " in its block and " + std::to_string(table[k]) + " in the table");
  if (!(last < first)) return fail("the misfit did not fall: " + std::to_string(first) + " to " + std::to_string(last));
  return topography ? checktopography(s, t, line) : 0;
}
