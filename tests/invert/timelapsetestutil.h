// Fixture of the time-lapse runs: a Wenner line of 24 electrodes whose three
// series are forward-modelled by the run's own modelling from one model
// with blocks of the top layer changed, read through the read command and
// inverted through the inversion command.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/budgetguard.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/servicestestutil.h"
#include "data/tracelog.h"
#include "frame/commandfixture.h"
#include "invert/wennersupport.h"
#include "frame/invertcommand.h"
#include "frame/readdata.h"
#include "invert/driverrun.h"
#include "invert/resultsscan.h"
#include "invert/resultstestutil.h"
#include "invert/runmodelling.h"
#include "invert/stages.h"
#include "invert/startmodel.h"
#include "settings/questions.h"
#include "supportgen/gausstables_helper.h"

namespace timelapsetest {

using namespace frametest;

constexpr int kElectrodes = 24;
constexpr int kSeries = 3;

// The datum points of the line in file order: first electrode (from 1) and
// spacing in unit spacings of 2 m.
inline std::vector<std::pair<int, int>> linepoints() {
  std::vector<std::pair<int, int>> points;
  for (int a = 1; a <= 7; ++a)
    for (int first = 1; first + 3 * a <= kElectrodes; ++first) points.push_back({first, a});
  return points;
}

// The data file of the line with the values of each series (mdata values
// each); three series of 100 ohm.m when values is empty. With ip (one row of
// mdata chargeabilities in mV/V per series) the file carries IP values.
inline std::string linefile(const std::vector<std::vector<float>>& values,
                            const std::vector<std::vector<float>>& ip = {}) {
  const std::vector<std::pair<int, int>> points = linepoints();
  const size_t series = values.empty() ? kSeries : values.size();
  std::string text = "Time-lapse line of 24 electrodes\n2.0\n1\n" + std::to_string(points.size()) + "\n0\n";
  text += ip.empty() ? "0\n" : "1\nChargeability\nmV/V\n0,1\n";
  if (series > 1) {
    text += "Time sequence data\nNumber of time sections\n" + std::to_string(series) + "\nTime unit\nDays\n";
    const char* names[] = {"Second", "Third", "Fourth"};
    for (size_t k = 1; k < series; ++k)
      text += std::string(names[k - 1]) + " time section interval\n" + std::to_string(2 * k) + ".0\n";
  }
  for (size_t i = 0; i < points.size(); ++i) {
    char row[120];
    std::snprintf(row, sizeof row, "%.1f,%.1f", 2.0 * (points[i].first - 1), 2.0 * points[i].second);
    text += row;
    for (size_t k = 0; k < series; ++k) {
      std::snprintf(row, sizeof row, ",%.4f", values.empty() ? 100.0 : static_cast<double>(values[k][i]));
      text += row;
    }
    for (const std::vector<float>& chargeability : ip) {
      std::snprintf(row, sizeof row, ",%.3f", static_cast<double>(chargeability[i]));
      text += row;
    }
    text += "\n";
  }
  return text + "0\n0\n0\n0\n";
}

// Plotting x and depth of every block, unit spacings.
struct BlockPlace {
  float x = 0, z = 0;
};

class TimeLapseRun : public WennerSupportFixture<kElectrodes> {
 protected:
  void SetUp() override {
    WennerSupportFixture::SetUp();
    invset.checkres = 0;
    traceflag = 0;
  }
  void TearDown() override {
    forwardhook = nullptr;
    inversiondrivers.kalvrn7 = &::kalvrn7;
    traceflag = 0;
    dataset = DataSetState{};
    CommandFixture::TearDown();
  }

  // Reads the line with the given series values (and IP values, mV/V).
  void readline(const std::vector<std::vector<float>>& values, const std::vector<std::vector<float>>& ip = {}) {
    spit(home.file("lapse.dat"), linefile(values, ip));
    hl::answerfiledialog(home.file("lapse.dat"));
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    ASSERT_EQ(survey.ntime, values.empty() ? kSeries : static_cast<int>(values.size()));
  }

  // The apparent resistivities of each model (ohm.m per block) by the
  // modelling of a run on the line read last, and the places of its blocks.
  std::vector<std::vector<float>> modelled(const std::vector<std::vector<float>>& models) {
    std::vector<std::vector<float>> out;
    inversiondrivers.kalvrn7 = [&](InversionRun call) {
      DriverRun run(DriverKind::resistivity, call);
      EXPECT_EQ(allocatearrays(run), kOk);
      EXPECT_EQ(setupmesh(run), kOk);
      EXPECT_EQ(plotpositions(run), kOk);
      findsepmax(run);
      places.resize(static_cast<size_t>(run.nblocks));
      for (int b = 0; b < run.nblocks; ++b)
        places[static_cast<size_t>(b)] = {run.a.blockpos[static_cast<size_t>(b)],
                                          run.a.blockpos[static_cast<size_t>(run.nblocks + b)]};
      for (const std::vector<float>& m : models) {
        std::vector<float> v(static_cast<size_t>(run.mdata));
        int jacreq = 0;
        EXPECT_EQ(modelblocks(run, m.data(), jacreq, v.data()), 0);
        for (float x : v) EXPECT_TRUE(x > 10.0f && x < 1000.0f) << x;
        out.push_back(v);
      }
      memused -= run.committed;
      return 0;
    };
    command(501);
    inversiondrivers.kalvrn7 = &::kalvrn7;
    return out;
  }

  // The top-layer block nearest to x (unit spacings).
  int topblock(float x) const {
    int best = 0;
    for (size_t b = 0; b < places.size(); ++b)
      if (places[b].z <= places[0].z + 1e-4f && std::fabs(places[b].x - x) < std::fabs(places[best].x - x))
        best = static_cast<int>(b);
    return best;
  }
  float distance(int a, int b) const {
    const BlockPlace &p = places[static_cast<size_t>(a)], &q = places[static_cast<size_t>(b)];
    return std::hypot(p.x - q.x, p.z - q.z);
  }

  // The ground of the changed series, 60 ohm.m at the surface rising to 240
  // ohm.m at depth (falling: 240 ohm.m at the surface falling to 60), per
  // block of the line's layout (read first with three series of 100 ohm.m);
  // sets the block places and the top-layer blocks A (a third along the
  // line) and B (nearly three quarters along).
  std::vector<float> layeredground(bool falling = false) {
    readline({});
    std::vector<float> base(static_cast<size_t>(modelgeom.nblocks), 100.0f);
    modelled({base});  // the block places
    const float deepest = places.back().z;
    for (size_t b = 0; b < base.size(); ++b)
      base[b] = falling ? 240.0f * std::pow(0.25f, places[b].z / deepest) : 60.0f * std::pow(4.0f, places[b].z / deepest);
    blocka = topblock(0.33f * (kElectrodes - 1));
    blockb = topblock(0.72f * (kElectrodes - 1));
    return base;
  }

  // Reads a line whose series come from a ground of 60 ohm.m at the
  // surface rising to 240 ohm.m at depth (falling: the other way round):
  // series 2 with top-layer block A at a quarter of its value, series 3 with
  // blocks A and B at a quarter (same: three identical series).
  void readchanged(bool same = false, bool falling = false) {
    const std::vector<float> base = layeredground(falling);
    std::vector<float> two = base, three = base;
    if (!same) {
      two[static_cast<size_t>(blocka)] *= 0.25f;
      three[static_cast<size_t>(blocka)] *= 0.25f;
      three[static_cast<size_t>(blockb)] *= 0.25f;
    }
    readline(modelled({base, two, three}));
    // The read command sets the iteration limit of the data set.
    invset.niter = 3;
    hl::cleartranscript();
  }

  // The trace lines of the series steps.
  struct StepLine {
    int k = 0, iter = 0, timetype = 0, dataswitch = 0, robust = 0, reference = 0;
    float damping = 0, fmarq = 0;
  };
  static std::vector<StepLine> steplines() {
    std::vector<StepLine> lines;
    std::FILE* f = std::fopen(tracefile.c_str(), "r");
    if (!f) return lines;
    char buf[400];
    while (std::fgets(buf, sizeof buf, f)) {
      StepLine l;
      if (std::sscanf(buf,
                      "time series %d iteration %d damping %g of %g time constraint %d data constraint %d robust %d "
                      "reference %d",
                      &l.k, &l.iter, &l.damping, &l.fmarq, &l.timetype, &l.dataswitch, &l.robust, &l.reference) == 8)
        lines.push_back(l);
    }
    std::fclose(f);
    return lines;
  }

  servicestest::BudgetGuard budget;
  std::vector<BlockPlace> places;
  int blocka = 0, blockb = 0;
};

// |ln(model_k / model_0)| of every block of a block of the results file.
inline std::vector<float> logratio(const resultsscan::Block& b, size_t k, size_t base = 0) {
  std::vector<float> r(b.model.at(k).size());
  for (size_t i = 0; i < r.size(); ++i) r[i] = std::fabs(std::log(b.model.at(k)[i] / b.model.at(base)[i]));
  return r;
}

}  // namespace timelapsetest
