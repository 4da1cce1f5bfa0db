// Every kind of data set the reader accepts, inverted through the real
// driver: one small synthetic line per row, its values from a closed form
// (layered earth, Seigel's rule, half-space), read and inverted by a batch
// job. Each row must reach its last iteration with finite misfits that
// fall, finite positive model values, and the layered earth back within the
// row's factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "data/budgetguard.h"
#include "display/readifileitestutil.h"
#include "frame/batchfixture.h"
#include "frame/homogeneouscore.h"
#include "frame/layeredearth.h"
#include "invert/resultsscan.h"
#include "settings/questions.h"
#include "sip/cyltestmesh.h"
#include "supportgen/gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace frametest {
namespace {

using layered::Earth;
using layered::Point;
using layered::Reading;

// ---- the data files ---------------------------------------------------------------------------

std::string fmt(const char* f, double a) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, a);
  return buf;
}

// A surface line of electrodes 1 m apart from x = 0.
constexpr int kElectrodes = 28;
constexpr double kSpacing = 1.0;

Point at(double x) { return Point{x * kSpacing, 0, 0}; }

// One datum of a standard array: the first electrode's position and spacing
// (in electrode intervals), n, and its reading.
struct Datum {
  int first = 0, a = 1;
  double n = 1;
  Reading r;
};

// The readings of a standard array (file code), every spacing and n factor
// the line holds, n up to nmax. Pole arrays take remote electrodes far off
// the line (c2, p2); reverse pole-dipole data (negative n) with reverse.
std::vector<Datum> standarddata(int code, int amax, int nmax, const Point& c2far = {}, const Point& p2far = {},
                                bool reverse = false) {
  std::vector<Datum> out;
  const bool hasn = code == 3 || code == 6 || code == 7;
  for (int a = 1; a <= amax; ++a)
    for (int n = 1; n <= (hasn ? nmax : 1); ++n)
      for (int sign : {1, -1}) {
        if (sign < 0 && !(reverse && code == 6)) continue;
        for (int e = 0; e < kElectrodes; ++e) {
          Datum d{e, a, static_cast<double>(sign * n), {}};
          int last = 0;
          switch (code) {
            case 1: d.r = {at(e), at(e + 3 * a), at(e + a), at(e + 2 * a)}, last = e + 3 * a; break;
            case 2: d.r = {at(e), c2far, at(e + a), p2far}, last = e + a; break;
            case 3: d.r = {at(e + a), at(e), at(e + (n + 1) * a), at(e + (n + 2) * a)}, last = e + (n + 2) * a; break;
            case 4: d.r = {at(e + a), at(e), at(e + 2 * a), at(e + 3 * a)}, last = e + 3 * a; break;
            case 5: d.r = {at(e), at(e + 2 * a), at(e + a), at(e + 3 * a)}, last = e + 3 * a; break;
            case 6:
              if (sign > 0) d.r = {at(e + 0), c2far, at(e + n * a), at(e + (n + 1) * a)};
              else d.r = {at(e + (n + 1) * a), c2far, at(e + a), at(e)};
              last = e + (n + 1) * a;
              break;
            case 7:
              d.r = {at(e), at(e + (2 * n + 1) * a), at(e + n * a), at(e + (n + 1) * a)}, last = e + (2 * n + 1) * a;
              break;
          }
          if (last >= kElectrodes) break;
          out.push_back(d);
        }
      }
  return out;
}

// The equatorial dipole-dipole readings: two parallel lines dipole apart.
std::vector<Datum> equatorialdata(int amax, double dipole) {
  std::vector<Datum> out;
  for (int a = 1; a <= amax; ++a)
    for (int e = 0; e + a < kElectrodes; ++e) {
      const Point c1 = at(e), p1 = at(e + a);
      out.push_back({e, a, 1, {c1, Point{c1.x, dipole, 0}, p1, Point{p1.x, dipole, 0}}});
    }
  return out;
}

// The head of a data file up to the IP flag.
struct Head {
  std::string title = "Synthetic line";
  int code = 1;
  std::string extra;  // after the array code: dipole length, remote block
  std::string ip = "0\n";
};

Head head(const char* title, int code, const std::string& extra = "", const std::string& ip = "0\n") {
  return Head{title, code, extra, ip};
}

// A standard-array file with one column of values per earth (time series)
// and, with ip, the chargeabilities of the first earth (mV/V) or its metal
// factors.
std::string standardfile(const Head& h, const std::vector<Datum>& data, const std::vector<Earth>& earths,
                         int ipkind = 0, const std::string& tail = "0\n0\n0\n0\n") {
  std::string t = h.title + "\n" + fmt("%.2f", kSpacing) + "\n" + std::to_string(h.code) + "\n" + h.extra +
                  std::to_string(data.size()) + "\n0\n" + h.ip;
  if (earths.size() > 1) {
    t += "Time sequence data\nNumber of time sections\n" + std::to_string(earths.size()) + "\nTime unit\nDays\n";
    for (size_t k = 1; k < earths.size(); ++k) t += "Next time section interval\n" + std::to_string(k) + ".0\n";
  }
  const bool hasn = h.code == 3 || h.code == 6 || h.code == 7;
  for (const Datum& d : data) {
    t += fmt("%.2f", d.first * kSpacing) + "," + fmt("%.2f", d.a * kSpacing);
    if (hasn) t += "," + fmt("%.0f", d.n);
    double rho = 0;
    for (const Earth& e : earths) {
      const double v = layered::twolayer(e, d.r);
      if (rho == 0) rho = v;
      t += "," + fmt("%.4f", v);
    }
    if (ipkind == 1) t += "," + fmt("%.4f", 1000.0 * layered::chargeability(earths[0], d.r));
    if (ipkind == 2) t += "," + fmt("%.4f", 1e5 * layered::chargeability(earths[0], d.r) / rho);
    t += "\n";
  }
  return t + tail;
}

// A general-array file: Wenner (4 electrodes), pole-dipole (3) and
// pole-pole (2) records, as apparent resistivities or, with resistances,
// as the potential differences of a unit current.
std::string generalfile(const Earth& e, bool resistances) {
  std::vector<Reading> readings;
  for (int a = 1; a <= 4; ++a)
    for (int x = 0; x + 3 * a < kElectrodes; x += 2) readings.push_back({at(x), at(x + 3 * a), at(x + a), at(x + 2 * a)});
  for (int n = 1; n <= 4; ++n)
    for (int x = 0; x + n + 1 < kElectrodes; x += 2) readings.push_back({at(x), {}, at(x + n), at(x + n + 1)});
  for (int a = 1; a <= 6; ++a)
    for (int x = 1; x + a < kElectrodes; x += 3) readings.push_back({at(x), {}, at(x + a), {}});
  std::string t = "General array line\n" + fmt("%.2f", kSpacing) + "\n11\n0\nType of measurement (0=app. resistivity,1=resistance)\n" +
                  (resistances ? "1\n" : "0\n") + std::to_string(readings.size()) + "\n0\n0\n";
  auto pt = [](const Point& p) { return fmt(" %.2f", p.x) + " 0"; };
  for (const Reading& r : readings) {
    const int nelec = r.c2 ? 4 : r.p2 ? 3 : 2;
    t += std::to_string(nelec) + pt(r.c1) + (r.c2 ? pt(*r.c2) : "") + pt(r.p1) + (r.p2 ? pt(*r.p2) : "");
    t += fmt(" %.6f\n", resistances ? layered::resistance(e, r) : layered::twolayer(e, r));
  }
  return t + "0\n0\n0\n0\n";
}

// A spectral-IP Wenner line, in-phase and quadrature components at four
// frequencies: the amplitude falls from the apparent resistivity to
// rho_a (1 - m_a) at the last frequency, m_a by Seigel's rule, so that the
// IP value of every datum is m_a.
std::string spectralfile(const Earth& e) {
  const std::vector<Datum> data = standarddata(1, 8, 1);
  std::string t = "Spectral IP line\n" + fmt("%.2f", kSpacing) + "\n1\n" + std::to_string(data.size()) +
                  "\n0\n2\nInphase and quadrature components\nmV/V\n4\n1\n2\n4\n8\n";
  for (const Datum& d : data) {
    const double rho = layered::twolayer(e, d.r), m = layered::chargeability(e, d.r);
    t += fmt("%.2f", d.first * kSpacing) + "," + fmt("%.2f", d.a * kSpacing) + "," + fmt("%.4f", rho);
    for (int k = 1; k <= 4; ++k) {
      const double amplitude = rho * (1.0 - m * k / 4.0), phase = 0.002 * (5 - k);
      t += "," + fmt("%.5f", amplitude * std::cos(phase)) + "," + fmt("%.5f", -amplitude * std::sin(phase));
    }
    t += "\n";
  }
  return t + "0\n0\n0\n0\n";
}

// Floating electrodes on water of rho1 and depth h (the upper layer of the
// earth) over a bed of rho2: the closed form of the two layers holds for
// electrodes on the water surface.
std::string waterfile(const Earth& e) {
  std::string tail = "0\n0\n3\n10\n";
  for (int k = 0; k < 10; ++k) tail += fmt("%.1f", 3.0 * k) + "," + fmt("%.2f", -e.h) + "," + fmt("%.2f\n", e.rho1);
  tail += "1\n0\n0\n";
  return standardfile(head("Floating electrodes", 1), standarddata(1, 9, 1), {e}, 0, tail);
}

// A line with a gentle slope (rising 0.3 m along it): the flat two-layer
// values stand for it within a fraction of a percent, which the factor of
// the row leaves room for.
std::string topographyfile(const Earth& e) {
  std::string tail = "1\n" + std::to_string(kElectrodes) + "\n";
  for (int k = 0; k < kElectrodes; ++k)
    tail += fmt("%.2f", k * kSpacing) + "," + fmt("%.3f\n", 0.3 * k / (kElectrodes - 1));
  tail += "1\n0\n0\n0\n";
  return standardfile(head("Sloping line", 1), standarddata(1, 9, 1), {e}, 0, tail);
}

// ---- the runs -----------------------------------------------------------------------------------

// The median model of the blocks wholly above depth metres (above true),
// or of the blocks of the deepest layers (depth of them).
double medianby(const resultsscan::Block& b, const std::vector<float>& model, double depth, bool above) {
  std::vector<float> out;
  size_t at = 0;
  const size_t layers = b.nblay.size();
  for (size_t l = 0; l < layers; ++l) {
    const double bottom = l < b.depth.size() ? b.depth[l] : INFINITY;
    const bool take = above ? bottom <= depth : l + static_cast<size_t>(depth) >= layers;
    for (int k = 0; k < b.nblay[l] && at < model.size(); ++k, ++at)
      if (take) out.push_back(model[at]);
  }
  if (out.empty()) return NAN;
  std::sort(out.begin(), out.end());
  return out[out.size() / 2];
}

// Within factor of the truth (either way).
void within(double value, double truth, double factor, const char* what) {
  EXPECT_TRUE(value <= truth * factor && value >= truth / factor) << what << ": " << value << " for " << truth;
}

// The layered earth of a model: the blocks above upper metres near rho1,
// those of the deepest `deep` layers near rho2 (0: not checked).
struct Layers {
  double upper = 0;
  int deep = 0;
  double rho1 = 0, rho2 = 0, factor = 1.25;
  void check(const resultsscan::Block& b, const std::vector<float>& model) const {
    if (upper > 0) within(medianby(b, model, upper, true), rho1, factor, "upper layer");
    if (deep > 0) within(medianby(b, model, deep, false), rho2, factor, "lower layer");
  }
};

struct Row {
  const char* name;
  std::function<std::string()> data;
  const char* support;  // the support file the layout reads, nullptr for none
  int niter;
  Layers layers;        // the earth of the first series
  std::function<void(const resultsscan::Scan&)> more;  // the row's own checks (may be empty)
  std::string blocks = "";          // optional blocks of the job
  const char* topography = "No";
};

const Earth kEarth{50, 200, 1.5};
const Earth kIpEarth{50, 200, 1.5, 0.005, 0.04};
const Layers kLayers{1.0, 2, 50, 200, 1.25};

// Three series of a Wenner line whose lower layer falls from 200 to 100 ohm.m.
std::string timelapsefile() {
  return standardfile(head("Time-lapse line", 1), standarddata(1, 9, 1),
                      {kEarth, Earth{50, 150, 2}, Earth{50, 100, 2}});
}

// The optional blocks of a time-lapse job up to the time-lapse method (0
// simultaneous, 1 sequential), smoothness constraint between the series.
std::string timelapseblocks(int method) {
  return "Increase of damping factor with depth\n1.05\nType of topographic modelling\n0\n"
         "Robust data constraint\nno\n0.05\nRobust model constraint\nno\n0.01\nAllow more blocks\nno\n"
         "Extended model\nno\nReduce side blocks\nno\nType of mesh\n0\nOptimise damping factor\nno\n"
         "Thickness of first layer\n0.5\nFactor to increase thickness\n1.1\nTime-lapse constraint\n2\n"
         "Time-lapse method\n" +
         std::to_string(method) + "\n";
}

// The later series' models: the lower layer falls from series to series,
// each within the row's factor of its truth. A sequential run has its
// series in the sections after the iterations.
std::function<void(const resultsscan::Scan&)> lowerfalls(bool sequential) {
  return [sequential](const resultsscan::Scan& s) {
    ASSERT_EQ(s.ntimes, 3);
    std::vector<double> lower;
    const resultsscan::Block& first = s.iterations.back();
    lower.push_back(medianby(first, first.model[0], 2, false));
    const resultsscan::Block& b = sequential ? s.sequential.at(s.sequential.size() - 1) : first;
    const size_t from = sequential ? 0 : 1;
    ASSERT_GE(b.model.size(), from + 2);
    for (size_t k = from; k < from + 2; ++k) lower.push_back(medianby(first, b.model[k], 2, false));
    within(lower[1], 150, 1.25, "lower layer, series 2");
    within(lower[2], 100, 1.25, "lower layer, series 3");
    EXPECT_GT(lower[0], lower[1]);
    EXPECT_GT(lower[1], lower[2]);
  };
}

std::string surface(int code, int amax, int nmax, const std::string& extra = "") {
  return standardfile(head("Two layers", code, extra), standarddata(code, amax, nmax), {kEarth});
}

const Point kC2far{-150, 40, 0}, kP2far{180, -60, 0};
const char* const kRemoteC2 = "Remote electrodes\nC2 far electrode X and Y location\n-150.0,40.0,0.0\n";
const char* const kRemoteP2 = "P2 far electrode X and Y location\n180.0,-60.0,0.0\n";

const Row kRows[] = {
    {"Wenner", [] { return surface(1, 9, 1); }, "gradwen.10", 3, kLayers, {}},
    {"Schlumberger", [] { return surface(7, 3, 6); }, "gradwen.10", 3, kLayers, {}},
    {"DipoleDipole", [] { return surface(3, 3, 6); }, "graddip.10", 3, kLayers, {}},
    {"PolePoleRemote",
     [] {
       return standardfile(head("Pole-pole", 2, std::string(kRemoteC2) + kRemoteP2 + "Exact geometric factor used\n"),
                           standarddata(2, 9, 1, kC2far, kP2far), {kEarth});
     },
     "gradtwo.10", 3, kLayers, {}},
    {"PoleDipoleForwardAndReverse",
     [] {
       return standardfile(head("Pole-dipole", 6, std::string(kRemoteC2) + "Exact geometric factor used\n"),
                           standarddata(6, 2, 4, kC2far, {}, true), {kEarth});
     },
     "gradpdi.10", 3, kLayers, {}},
    {"Equatorial",
     [] { return standardfile(head("Equatorial", 8, "2.0\n"), equatorialdata(8, 2.0), {kEarth}); }, nullptr, 3,
     kLayers, {}},
    // Wenner Beta data are modelled as the dipole-dipole readings they are.
    {"WennerBeta", [] { return surface(4, 8, 1); }, "graddip.10", 3, kLayers, {}},
    {"WennerGamma", [] { return surface(5, 8, 1); }, "gradwen.10", 3, kLayers, {}},
    {"GeneralApparentResistivity", [] { return generalfile(kEarth, false); }, nullptr, 3, kLayers, {}},
    {"GeneralResistance", [] { return generalfile(kEarth, true); }, nullptr, 3, kLayers, {}},
    {"IpChargeability",
     [] {
       return standardfile(head("Chargeability", 1, "", "1\nChargeability\nmV/V\n0,1\n"), standarddata(1, 9, 1),
                           {kIpEarth}, 1);
     },
     "gradwen.10", 4, kLayers,
     [](const resultsscan::Scan& s) {
       const resultsscan::Block& b = s.iterations.back();
       ASSERT_EQ(b.modelip.size(), 1u);
       Layers{1.0, 2, 1000 * kIpEarth.m1, 1000 * kIpEarth.m2, 1.5}.check(b, b.modelip[0]);
     }},
    {"IpMetalFactor",
     [] {
       return standardfile(head("Metal factor", 1, "", "1\nMetal factor\nmho/m\n0,1\n"), standarddata(1, 9, 1),
                           {kIpEarth}, 2);
     },
     "gradwen.10", 4, kLayers,
     [](const resultsscan::Scan& s) {
       // The model's metal factors back into chargeabilities by each block's resistivity.
       const resultsscan::Block& b = s.iterations.back();
       ASSERT_EQ(b.modelip.size(), 1u);
       std::vector<float> m(b.modelip[0].size());
       for (size_t i = 0; i < m.size(); ++i) m[i] = b.modelip[0][i] * b.model[0][i] / 1e5f;
       Layers{1.0, 2, kIpEarth.m1, kIpEarth.m2, 1.5}.check(b, m);
     }},
    {"TimeLapseSimultaneous", [] { return timelapsefile(); }, "gradwen.10", 2, kLayers, lowerfalls(false),
     timelapseblocks(0)},
    {"TimeLapseSequential", [] { return timelapsefile(); }, "gradwen.10", 2, kLayers, lowerfalls(true),
     timelapseblocks(1)},
    // The water is a known layer of the model: only the bed below it is recovered.
    {"FloatingElectrodes", [] { return waterfile(Earth{20, 100, 1.0}); }, "gradwen.10", 3,
     Layers{0, 2, 20, 100, 1.25}, {}},
    {"Topography", [] { return topographyfile(kEarth); }, "gradwen.10", 3, kLayers, {}, "", "Yes"},
    // The batch routine inverts a spectral-IP line with the IP driver, from
    // its apparent resistivities and the IP values the reader derives; it
    // never runs the spectral-IP driver, whose spectral and cylinder
    // inversions come only from the inversion command (CommandKinds below,
    // on a shorter line and a small core).
    {"SpectralIpInBatch", [] { return spectralfile(kIpEarth); }, "gradwen.10", 4, kLayers,
     [](const resultsscan::Scan& s) {
       const resultsscan::Block& b = s.iterations.back();
       ASSERT_EQ(b.modelip.size(), 1u);
       Layers{1.0, 2, 1000 * kIpEarth.m1, 1000 * kIpEarth.m2, 1.5}.check(b, b.modelip[0]);
     }},
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

class KindsFixture : public BatchFixtureOf<CommandFixture> {
 protected:
  // Writes the support file of the row's layout into the data folder.
  void supportfile(const char* name) {
    const pdref::GaussTables tables;
    for (const PdgenFileSpec& spec : pdgenfiles)
      if (std::string(spec.name) == name) {
        ASSERT_EQ(pdgenonefile(spec, home.path(), 40, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);
      }
  }
  servicestest::BudgetGuard budget;
};

class InversionKinds : public KindsFixture, public ::testing::WithParamInterface<Row> {};

TEST_P(InversionKinds, RunsEveryIterationAndRecoversTheEarth) {
  const Row& row = GetParam();
  if (row.support) supportfile(row.support);
  const std::string data = home.file("line.dat"), results = home.file("line.inv");
  spit(data, row.data());
  runmenu("1\n" + job(row.name, data, results, row.topography, row.blocks, row.niter, "0.1"));
  const resultsscan::Scan scan = resultsscan::scanfile(results);
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
  ASSERT_EQ(scan.iterations.size(), static_cast<size_t>(row.niter)) << hl::transcripttext();
  for (const resultsscan::Block& b : scan.iterations) {
    SCOPED_TRACE(b.number);
    for (const std::vector<float>& series : b.model)
      for (float v : series) ASSERT_TRUE(std::isfinite(v) && v > 0) << v;
    for (float r : b.misfit) EXPECT_TRUE(std::isfinite(r)) << r;
  }
  const resultsscan::Block& first = scan.iterations.front();
  const resultsscan::Block& last = scan.iterations.back();
  EXPECT_LT(last.misfit[0], first.misfit[0]);
  row.layers.check(last, last.model[0]);
  if (row.more) row.more(scan);
}

INSTANTIATE_TEST_SUITE_P(Rows, InversionKinds, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The IP line of the row IpChargeability with one reading of 1e-5 ohm.m among
// readings of 50 to 200, inverted with its topography (the finite-element
// road). The inversion pulls the blocks under that reading to contrasts
// whose pivots the single-precision factorisation lost in the fourth
// iteration, which ended the run with "Error in calculating potential
// values!"; now every iteration completes with finite values.
class OutlierReading : public KindsFixture {};

TEST_F(OutlierReading, IpLineRunsEveryIteration) {
  supportfile("gradwen.10");
  std::string text = standardfile(head("Chargeability with an outlier", 1, "", "1\nChargeability\nmV/V\n0,1\n"),
                                  standarddata(1, 9, 1), {kIpEarth}, 1);
  // The reading of the 10th datum (a = 1, electrodes 10 to 13).
  size_t line = text.find("0,1\n") + 4;
  for (int k = 1; k < 10; ++k) line = text.find('\n', line) + 1;
  const size_t value = text.find(',', text.find(',', line) + 1) + 1;
  text.replace(value, text.find(',', value) - value, "0.00001");
  const std::string data = home.file("outlier.dat"), results = home.file("outlier.inv");
  spit(data, text);
  runmenu("1\n" + job("Outlier", data, results, "Yes", "", 5, "0.1"));
  const resultsscan::Scan scan = resultsscan::scanfile(results);
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
  EXPECT_EQ(hl::transcripttext().find("Error in calculating potential values!"), std::string::npos);
  ASSERT_EQ(scan.iterations.size(), 5u) << hl::transcripttext();
  for (const resultsscan::Block& b : scan.iterations) {
    SCOPED_TRACE(b.number);
    ASSERT_EQ(b.modelip.size(), 1u);
    for (const std::vector<float>* m : {&b.model[0], &b.modelip[0]})
      for (float v : *m) ASSERT_TRUE(std::isfinite(v)) << v;
  }
}

// ---- cross-borehole data -------------------------------------------------------------------------

// Two boreholes (x 2 and 8 m, electrodes at 1 to 6 m depth) and eleven
// surface electrodes over a half-space of 100 ohm.m (chargeability m when
// ip): cross-hole dipole pairs and surface-to-borehole readings, their
// values from the buried half-space closed form.
std::string boreholefile(double m) {
  const double rho = 100;
  std::vector<Reading> readings;
  auto bore = [](double x, int k) { return Point{x, 0, static_cast<double>(k)}; };
  for (int i = 1; i < 6; ++i)
    for (int j = 1; j < 6; ++j) readings.push_back({bore(2, i), bore(2, i + 1), bore(8, j), bore(8, j + 1)});
  for (int k = 0; k < 10; k += 2)
    for (double x : {2.0, 8.0})
      for (int j = 1; j < 6; ++j) readings.push_back({at(k), at(k + 1), bore(x, j), bore(x, j + 1)});
  std::string t = "Two boreholes\n1.0\n12\n" + std::to_string(readings.size()) + "\n2\n" +
                  (m > 0 ? "1\nChargeability\nmV/V\n0,1\n" : "0\n") + "Surface Electrodes\n11\n";
  for (int k = 0; k <= 10; ++k) t += fmt("%.2f", k) + "  0.00\n";
  t += "Number of boreholes\n2\n";
  for (int b = 0; b < 2; ++b) {
    t += "Borehole " + std::to_string(b + 1) + " electrodes\n6\n";
    for (int k = 1; k <= 6; ++k) t += fmt("%.2f", b == 0 ? 2.0 : 8.0) + fmt("  %.2f\n", k);
  }
  t += "Measured Data\n";
  auto pt = [](const Point& p) { return fmt(" %.2f", p.x) + fmt(" %.2f", p.z); };
  for (const Reading& r : readings) {
    t += "4" + pt(r.c1) + pt(*r.c2) + pt(r.p1) + pt(*r.p2) + fmt(" %.4f", layered::halfspace(rho, r));
    if (m > 0) t += fmt(" %.4f", 1000 * m);
    t += "\n";
  }
  return t + "0,0,0,0,0\n";
}

struct BoreholeRow {
  const char* name;
  double m;  // chargeability of the half-space, 0 without IP values
};

class BoreholeKinds : public BatchFixtureOf<CommandFixture>, public ::testing::WithParamInterface<BoreholeRow> {
 protected:
  servicestest::BudgetGuard budget;
};

// The start model of the half-space is the truth: the misfit starts at the
// modelling's own error and may only hold or fall; the model stays near
// the half-space. That error is below 0.01 % in double precision, so the
// run may end by convergence after its second iteration.
TEST_P(BoreholeKinds, RunsEveryIterationAndKeepsTheHalfSpace) {
  const BoreholeRow& row = GetParam();
  const std::string data = home.file("bore.dat"), results = home.file("bore.inv");
  spit(data, boreholefile(row.m));
  runmenu("1\n" + job(row.name, data, results, "No", "", 3, "0.1"));
  readitest::ReadBack back(results, w, plat::getdc(w));
  ASSERT_EQ(back.result, 0) << hl::transcripttext();
  const int iters = back.w.niter;
  ASSERT_GE(iters, 2);
  ASSERT_LE(iters, 3);
  const int n = back.w.geom.nblocks;
  std::vector<float> last;
  for (int k = 1; k <= iters; ++k) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(std::isfinite(back.w.rmsiter[static_cast<size_t>(k - 1)]));
    for (int b = 1; b <= n; ++b) ASSERT_TRUE(std::isfinite(back.model(b, k)) && back.model(b, k) > 0);
  }
  EXPECT_LE(back.w.rmsiter[static_cast<size_t>(iters - 1)], back.w.rmsiter[0] + 0.01f);
  for (int b = 1; b <= n; ++b) last.push_back(back.model(b, iters));
  std::sort(last.begin(), last.end());
  within(last[last.size() / 2], 100, 1.1, "median block");
  within(last[last.size() / 10], 100, 1.25, "tenth percentile");
  within(last[last.size() * 9 / 10], 100, 1.25, "ninetieth percentile");
  if (row.m > 0) {
    // The chargeabilities of the last model, in the data's mV/V.
    std::vector<float> ip;
    for (int b = 1; b <= n; ++b)
      ip.push_back(back.w.modelipiter[static_cast<size_t>((b - 1) + back.w.maxdata * (iters - 1))]);
    std::sort(ip.begin(), ip.end());
    within(ip[ip.size() / 2], 1000 * row.m, 1.25, "median chargeability");
  }
}

const BoreholeRow kBoreholeRows[] = {{"Resistivity", 0}, {"Chargeability", 0.02}};

INSTANTIATE_TEST_SUITE_P(Rows, BoreholeKinds, ::testing::ValuesIn(kBoreholeRows),
                         [](const ::testing::TestParamInfo<BoreholeRow>& info) { return std::string(info.param.name); });


// ---- spectral-IP and cylinder data through the inversion command -------------------------------

// Pelton's Cole-Cole resistivity at f Hz.
std::complex<double> colecole(double rho0, double m, double tau, double c, double f) {
  const std::complex<double> iwt(0, 2 * M_PI * f * tau);
  return rho0 * (1.0 - m * (1.0 - 1.0 / (1.0 + std::pow(iwt, c))));
}

struct ColeColeLayer {
  double rho0, m, tau, c;
  std::complex<double> at(double f) const { return colecole(rho0, m, tau, c, f); }
};

// Two Cole-Cole layers, alike in tau and c (off the driver's grid of trial
// models), under 13 electrodes (22 Wenner readings).
const ColeColeLayer kSipUpper{50, 0.05, 0.5, 0.45}, kSipLower{200, 0.15, 0.5, 0.45};
constexpr double kSipDepth = 1.0;
constexpr int kSipElectrodes = 13;
const double kSipFreqs[] = {0.3, 3.0};

// A spectral-IP Wenner line over the two Cole-Cole layers: the apparent
// resistivity of the layers' DC values, then the in-phase and quadrature
// components of the complex apparent resistivity at every frequency.
std::string sipline() {
  std::vector<Datum> data;
  for (const Datum& d : standarddata(1, 4, 1))
    if (d.first + 3 * d.a < kSipElectrodes) data.push_back(d);
  std::string t = "Two Cole-Cole layers\n" + fmt("%.2f", kSpacing) + "\n1\n" + std::to_string(data.size()) +
                  "\n0\n2\nInphase and quadrature components\nmV/V\n" + std::to_string(std::size(kSipFreqs)) + "\n";
  for (double f : kSipFreqs) t += fmt("%.3f\n", f);
  for (const Datum& d : data) {
    t += fmt("%.2f", d.first * kSpacing) + "," + fmt("%.2f", d.a * kSpacing) + "," +
         fmt("%.5f", layered::twolayer(Earth{kSipUpper.rho0, kSipLower.rho0, kSipDepth}, d.r));
    for (double f : kSipFreqs) {
      const std::complex<double> z = layered::twolayer(kSipUpper.at(f), kSipLower.at(f), kSipDepth, d.r);
      t += "," + fmt("%.6f", z.real()) + "," + fmt("%.6f", z.imag());
    }
    t += "\n";
  }
  return t + "0\n0\n0\n0\n";
}

class CommandKinds : public KindsFixture {};

// Spectral-IP data through the inversion command and the spectral-IP
// driver: its resistivity, IP and spectral-IP stages each run to their
// limits; the last Cole-Cole model has the layers' resistivities and
// chargeabilities back, and time constants and exponents of the truth's order.
TEST_F(CommandKinds, SpectralIpLineRecoversTheColeColeLayers) {
  supportfile("gradwen.10");
  const std::string data = home.file("sip.dat"), results = home.file("sip.inv");
  spit(data, sipline());
  readandset(data, 2);
  // The first time the spectral misfit stands still, no more iterations.
  hl::answermessagebox(plat::kIdNo);
  const resultsscan::Scan scan = invertfrommenus(results, 3);
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
  ASSERT_EQ(scan.sipform, 1);
  ASSERT_GE(scan.iterations.size(), 2u) << hl::transcripttext();
  const resultsscan::Block& last = scan.iterations.back();
  ASSERT_EQ(last.modelip.size(), 1u);
  const size_t n = last.model[0].size();
  ASSERT_EQ(last.tau.size(), n);
  ASSERT_EQ(last.cexp.size(), n);
  for (size_t b = 0; b < n; ++b) {
    SCOPED_TRACE(b);
    for (float v : {last.model[0][b], last.modelip[0][b], last.tau[b], last.cexp[b]})
      ASSERT_TRUE(std::isfinite(v) && v > 0) << v;
  }
  for (const resultsscan::Block& b : scan.iterations)
    for (float r : b.misfit) EXPECT_TRUE(std::isfinite(r)) << r;
  // The spectral misfit of the last iteration (a fraction) against that of the best trial model.
  EXPECT_LE(scan.iterations.back().misfit.back(), scan.iterations.front().misfit.back() + 1e-6f);
  // A line of 13 electrodes resolves the layers loosely: factors 1.5 and 2.
  const Layers rho{1.0, 2, kSipUpper.rho0, kSipLower.rho0, 1.5};
  rho.check(last, last.model[0]);
  Layers{1.0, 2, 1000 * kSipUpper.m, 1000 * kSipLower.m, 2.0}.check(last, last.modelip[0]);
  within(medianby(last, last.tau, 2, false), kSipLower.tau, 3.0, "lower layer time constant");
  EXPECT_NEAR(medianby(last, last.cexp, 2, false), kSipLower.c, 0.2) << "lower layer exponent";
}

// A homogeneous core of kCylRho ohm.m: its resistances from the disk series
// through the inversion command and the cylinder road of the driver. The
// recovered rings are uniform and at kCylRho: the modelled value of a datum
// is its transfer resistance, so the start model (the mean ratio of the
// measured resistances to those of 1 ohm.m) is the core's resistivity up to
// the modelling's error on so small a ring (measured median 108 ohm.m).
TEST_F(CommandKinds, CylinderRecoversTheHomogeneousCore) {
  const std::string data = home.file("core.dat"), results = home.file("core.inv");
  spit(data, homogeneouscore());
  readandset(data, 2);
  const resultsscan::Scan scan = invertfrommenus(results, 1);
  ASSERT_TRUE(scan.ok) << scan.error << "\n" << hl::transcripttext();
  ASSERT_EQ(scan.cylflag, 1);
  ASSERT_EQ(scan.iterations.size(), 2u) << hl::transcripttext();
  for (const resultsscan::Block& b : scan.iterations) {
    SCOPED_TRACE(b.number);
    ASSERT_EQ(b.model[0].size(), static_cast<size_t>(scan.nblocks));
    for (float v : b.model[0]) ASSERT_TRUE(std::isfinite(v) && v > 0) << v;
    for (float r : b.misfit) EXPECT_TRUE(std::isfinite(r)) << r;
  }
  EXPECT_LT(scan.iterations.back().misfit[0], scan.iterations.front().misfit[0]);
  const std::vector<float>& model = scan.iterations.back().model[0];
  for (float v : model) within(v, kCylRho, 1.2, "ring block");
}

}  // namespace
}  // namespace frametest
