// Batch jobs that depend on the jobs before them only by the items those
// set (which stay in force for later jobs): every kind of job
// (each array, the general array with and without an arrangement, IP and
// spectral-IP values, series, topography, a water layer, remote electrodes,
// boundaries, boreholes), run alone and run after a job of another kind,
// writes the same results file but for the seconds its iterations took.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/budgetguard.h"
#include "frame/batchfixture.h"

namespace frametest {
namespace {

// ---- small data sets --------------------------------------------------------------------------

std::string fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

// A line of 16 electrodes 1 m apart; the readings vary smoothly along it
// and with the spacing, as over a gently varying ground.
constexpr int kElectrodes = 16;
double reading(double x, double a, double n) { return 100.0 + 12.0 * std::sin(0.4 * x) + 6.0 * a + 2.0 * n; }

// A standard-array file (data-file code; extra lines after the code: the
// dipole length or the remote electrodes), every spacing a up to amax and n
// up to nmax that the line holds, reverse pole-dipole data with reverse;
// ip the IP block (its values follow the readings), tail the sections after
// the data lines; the readings times scale.
std::string standardfile(int code, int amax, int nmax, const std::string& extra = "", const std::string& ip = "",
                         bool reverse = false, const std::string& tail = "0\n0\n0\n0\n", double scale = 1.0) {
  // Electrode intervals a datum of spacing a and factor n spans.
  auto span = [code](int a, int n) {
    switch (code) {
      case 1: case 4: case 5: return 3 * a;
      case 2: case 8: return a;
      case 3: return (n + 2) * a;
      case 6: return (n + 1) * a;
      default: return (2 * n + 1) * a;  // Wenner-Schlumberger
    }
  };
  const bool hasn = code == 3 || code == 6 || code == 7;
  std::string lines;
  int count = 0;
  for (int a = 1; a <= amax; ++a)
    for (int n = 1; n <= (hasn ? nmax : 1); ++n)
      for (int sign : {1, -1}) {
        if (sign < 0 && !reverse) continue;
        for (int x = 0; x + span(a, n) < kElectrodes; ++x) {
          // A reverse pole-dipole datum is given by its potential dipole, on the left.
          lines += fmt("%.1f", x) + "," + fmt("%.1f", a);
          if (hasn) lines += "," + fmt("%.0f", sign * n);
          lines += "," + fmt(scale < 1.0 ? "%.5f" : "%.3f", scale * reading(x, a, sign * n));
          if (!ip.empty()) lines += "," + fmt("%.2f", 4.0 + 0.5 * a + 0.1 * x);
          lines += "\n";
          ++count;
        }
      }
  return "Line of array code " + std::to_string(code) + "\n1.0\n" + std::to_string(code) + "\n" + extra +
         std::to_string(count) + "\n0\n" + (ip.empty() ? "0\n" : ip) + lines + tail;
}

// A general-array file of four-electrode readings: dipole-dipole readings
// without a stated arrangement (arrangement 0), or Wenner readings of the
// Wenner arrangement (1).
std::string generalfile(int arrangement) {
  std::string lines;
  int count = 0;
  for (int a = 1; a <= 3; ++a)
    for (int x = 0; x + 3 * a < kElectrodes; x += 1 + (a > 1)) {
      // C1, C2, P1, P2 with their elevations.
      const double c1 = x, c2 = arrangement == 0 ? x + a : x + 3 * a, p1 = x + (arrangement == 0 ? 2 * a : a),
                   p2 = x + (arrangement == 0 ? 3 * a : 2 * a);
      lines += "4 " + fmt("%.1f", c1) + " 0 " + fmt("%.1f", c2) + " 0 " + fmt("%.1f", p1) + " 0 " + fmt("%.1f", p2) +
               " 0 " + fmt("%.3f\n", reading(x, a, 1));
      ++count;
    }
  return "General array line\n1.0\n11\n" + std::to_string(arrangement) +
         "\nType of measurement (0=app. resistivity,1=resistance)\n0\n" + std::to_string(count) + "\n0\n0\n" + lines +
         "0\n0\n0\n0\n";
}

// The topography of the line: a slope rising 0.6 m along it.
std::string topographytail() {
  std::string t = "1\n" + std::to_string(kElectrodes) + "\n";
  for (int k = 0; k < kElectrodes; ++k) t += fmt("%.1f", k) + "," + fmt("%.3f\n", 0.04 * k);
  return t + "1\n0\n0\n0\n";
}

// A kind of job: its data file (a small set written by the test, or a
// fixture), its answer to the topography question and its layer series
// ("10", whose support file the layout reads, or the user's series where
// no support file serves the array).
struct Kind {
  const char* name;
  std::function<std::string()> text;  // empty: the fixture of the name below
  const char* fixture;
  const char* topography;
  const char* layers;
};

const char* const kChargeability = "1\nChargeability\nmV/V\n0,1\n";
const char* const kRemote =
    "Remote electrodes\nC2 far electrode X and Y location\n-30.0,8.0,0.0\nP2 far electrode X and Y location\n"
    "45.0,-6.0,0.0\nExact geometric factor used\n";

const Kind kKinds[] = {
    {"Wenner", [] { return standardfile(1, 4, 1); }, nullptr, "No", "10"},
    {"Schlumberger", [] { return standardfile(7, 2, 4); }, nullptr, "No", "10"},
    {"DipoleDipole", [] { return standardfile(3, 2, 4); }, nullptr, "No", "5"},
    {"PoleDipole", [] { return standardfile(6, 2, 4, "", "", true); }, nullptr, "No", "10"},
    {"PolePole", [] { return standardfile(2, 6, 1); }, nullptr, "No", "5"},
    {"Equatorial", [] { return standardfile(8, 6, 1, "2.0\n"); }, nullptr, "No", "5"},
    {"WennerGamma", [] { return standardfile(5, 4, 1); }, nullptr, "No", "10"},
    {"PolePoleRemote", [] { return standardfile(2, 6, 1, kRemote); }, nullptr, "No", "5"},
    {"MidPoints", nullptr, "wenner_midpoint.dat", "No", "10"},
    {"General", [] { return generalfile(0); }, nullptr, "No", "5"},
    {"GeneralWenner", [] { return generalfile(1); }, nullptr, "No", "10"},
    {"GeneralMixed", nullptr, "general_mixed.dat", "No", "5"},
    {"Ip", [] { return standardfile(1, 4, 1, "", kChargeability); }, nullptr, "No", "10"},
    {"SpectralIp", nullptr, "sip_ascending.dat", "No", "10"},
    {"TimeLapse", nullptr, "timelapse_3.dat", "No", "10"},
    {"Topography", [] { return standardfile(1, 4, 1, "", "", false, topographytail()); }, nullptr, "Yes", "10"},
    {"FloatingElectrodes", nullptr, "water_floating.dat", "No", "10"},
    {"Boundaries", nullptr, "boundaries.dat", "No", "10"},
    {"Borehole", nullptr, "borehole_two.dat", "No", "10"},
    // A line over brine, every reading below 1 ohm.m: a robust data
    // constraint cuts off at 0.05 of the smallest one, below the setting.
    {"Brine", [] { return standardfile(1, 4, 1, "", "", false, "0\n0\n0\n0\n", 0.002); }, nullptr, "No", "10"},
};

const Kind& kind(const char* name) {
  for (const Kind& k : kKinds)
    if (std::strcmp(k.name, name) == 0) return k;
  ADD_FAILURE() << "no kind " << name;
  return kKinds[0];
}

// A job and the job of another kind that runs before it. Each kind follows
// a kind that leaves much behind: the general array after the standard
// arrays and back, IP values, series, topography, a water layer, remote
// electrodes, boreholes.
struct Pair {
  const char* job;
  const char* after;
};

const Pair kPairs[] = {
    {"Wenner", "Borehole"},
    {"Schlumberger", "Ip"},
    {"DipoleDipole", "Topography"},
    {"PoleDipole", "General"},
    {"PolePole", "TimeLapse"},
    {"Equatorial", "FloatingElectrodes"},
    {"WennerGamma", "PolePoleRemote"},
    {"PolePoleRemote", "FloatingElectrodes"},
    {"MidPoints", "GeneralMixed"},
    {"General", "Wenner"},
    {"GeneralWenner", "PoleDipole"},
    {"GeneralMixed", "Schlumberger"},
    {"Ip", "TimeLapse"},
    {"SpectralIp", "Topography"},
    {"TimeLapse", "Ip"},
    {"Topography", "General"},
    {"FloatingElectrodes", "Topography"},
    {"Boundaries", "Borehole"},
    {"Borehole", "Ip"},
    // The borehole job's robust data cut-off follows its own smallest
    // reading, not the brine line's before it.
    {"Borehole", "Brine"},
};

void PrintTo(const Pair& p, std::ostream* os) { *os << p.job << " after " << p.after; }

// ---- the comparison ----------------------------------------------------------------------------

// The results file without the seconds: in the table of iteration times
// each row keeps its iteration number and misfits and loses its two times.
std::string withouttimes(const std::string& text) {
  std::istringstream in(text);
  std::string out, line;
  bool table = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("Iteration  Time for this iteration", 0) == 0) {
      table = true;
    } else if (table) {
      std::istringstream row(line);
      std::vector<std::string> fields;
      for (std::string f; row >> f;) fields.push_back(f);
      if (fields.size() < 4) {
        table = false;
      } else {
        line = fields[0];
        for (size_t k = 3; k < fields.size(); ++k) line += " " + fields[k];
      }
    }
    out += line + "\n";
  }
  return out;
}

// The first line where the two texts differ, with its number; empty when
// they are the same.
std::string firstdifference(const std::string& after, const std::string& alone) {
  std::istringstream ia(after), ib(alone);
  std::string la, lb;
  for (int n = 1;; ++n) {
    const bool ga = static_cast<bool>(std::getline(ia, la)), gb = static_cast<bool>(std::getline(ib, lb));
    if (!ga && !gb) return "";
    if (!ga || !gb || la != lb)
      return "line " + std::to_string(n) + ":\n  after another job: " + (ga ? la : "(end)") +
             "\n  alone:             " + (gb ? lb : "(end)");
  }
}

class JobIsolation : public BatchFixture, public ::testing::WithParamInterface<Pair> {
 protected:
  // The items of a job of kind k writing results (its data file written
  // into the home folder unless it is a fixture); a second iteration
  // updates the first one's Jacobian where the kind allows it.
  std::string jobof(const Kind& k, const std::string& results, int niter = 2) {
    std::string data = k.fixture ? fixture(k.fixture) : home.file(std::string(k.name) + ".dat");
    if (!k.fixture) spit(data, k.text());
    return "Job " + std::string(k.name) + "\n" + data + "\n" + results + "\n0.16\n0.01\nSometimes\n5\n0.5\n" +
           std::to_string(niter) + "\n1.0\n" +
           k.layers + "\n2\nYes\nNo\n" + k.topography + "\nLinear\nQuasi-Newton\n";
  }
  servicestest::BudgetGuard budget;
};

TEST_P(JobIsolation, AJobWritesWhatItWritesAlone) {
  const Kind& mine = kind(GetParam().job);
  const Kind& before = kind(GetParam().after);
  const std::string alone = home.file("alone.inv"), first = home.file("first.inv"), second = home.file("second.inv");

  // Both runs start from the settings of a program that ran no batch file
  // yet: a run leaves the program the settings of its last job.
  const InversionSettings start = invset;
  // A job's items stay in force for the jobs after it, the finite elements
  // that a topography job's answer turns on among them: alone, the job
  // starts from what the items of the job before leave.
  if (std::strcmp(before.topography, "Yes") == 0) invset.usefem = 1;
  runmenu("1\n" + jobof(mine, alone));
  const std::string written = slurp(alone);
  ASSERT_NE(written.find("Error Distribution"), std::string::npos) << hl::transcripttext();

  invset = start;
  runmenu("2\n" + jobof(before, first, 1) + jobof(mine, second));
  // The job before ran whole, leaving what its data set and inversion set.
  ASSERT_NE(slurp(first).find("Error Distribution"), std::string::npos) << hl::transcripttext();
  const std::string after = slurp(second);
  ASSERT_FALSE(after.empty()) << hl::transcripttext();
  EXPECT_EQ(firstdifference(withouttimes(after), withouttimes(written)), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, JobIsolation, ::testing::ValuesIn(kPairs),
                         [](const ::testing::TestParamInfo<Pair>& info) {
                           return std::string(info.param.job) + "After" + info.param.after;
                         });

}  // namespace
}  // namespace frametest
