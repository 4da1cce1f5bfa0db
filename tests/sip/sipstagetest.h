// Fixture of the tests of deconsip's stages: the driver fixture with the
// real stages behind a look at the run where they begin and where they
// reach the final sections, the cylinder of 12 electrodes and the surface
// line of 16 electrodes, and readers of what a run showed and wrote.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "invert/runmodelling.h"
#include "platform/system.h"
#include "sip/cylforward.h"
#include "sip/cylmodel.h"
#include "sip/cyltestmesh.h"
#include "sip/deconsiptestutil.h"
#include "sip/sipresstage.h"

namespace sipstagetest {

namespace hl = plat::headless;

constexpr int kElectrodes = 12;
constexpr int kRings = 4;

// What a run held when it reached its final sections.
struct EndState {
  int reached = 0, iter = 0, road = -1, niter = 0;
  float rmslog = 0, fmarq = 0, convlimit = 0;
  std::vector<float> model, iterrms;
};

class SipStage : public deconsiptest::DeconsipTest {
 protected:
  void SetUp() override {
    DeconsipTest::SetUp();
    // The stages themselves, with a look at the run where they begin and end.
    sipstages.stages = [this](DriverRun& run) {
      start = std::vector<float>(run.a.model.data(), run.a.model.data() + run.nblocks);
      startrms = run.rmslog;
      live = &run;
      sipstagesequence(run);
      live = nullptr;
    };
    sipstages.finalsections = [this](DriverRun& run) {
      end.reached++;
      end.iter = run.iter;
      end.road = run.road;
      end.rmslog = run.rmslog;
      end.fmarq = run.fmarq;
      end.niter = run.set.niter;
      end.convlimit = run.set.convlimit;
      end.model.assign(run.a.model.data(), run.a.model.data() + run.nblocks);
      end.iterrms.assign(run.iterrms.begin() + 1, run.iterrms.begin() + 1 + run.iter);
      if (beforefinal) beforefinal(run);
      sipfinalsections(run);
      if (afterfinal) afterfinal(run);
    };
    invset.nodesper = 2;
    invset.dataconstr = 0;
    invset.robustmodel = 0;
    invset.invvariable = 0;
    invset.checkres = 0;
    // Exact data: no convergence rule ends a run before its iterations.
    invset.rmslimit = 0.1f;
    invset.convlimit = 0.1f;
  }
  void TearDown() override {
    cylforwardhook = nullptr;
    forwardhook = nullptr;
    plat::failwritesafter(-1);
    DeconsipTest::TearDown();
  }

  // The cylinder of 12 electrodes with 4 rings of blocks.
  void cylinderline() {
    ASSERT_EQ(deconsiptest::cylinderline(line, kElectrodes, kRings), kRings);
    blocksens.assign(2 * static_cast<size_t>(line.g.nblocks), 0.0f);
  }
  // The driver fixture's Wenner line stretched to 16 electrodes (spacings 1
  // to 3) over a model of 6 layers and 19 blocks.
  void sixteenelectrodes() {
    line.head("Sixteen electrodes", kWenner, 2.0f, 0.0f);
    std::vector<resultstest::StdDatum> data;
    for (int a = 1; a <= 3; ++a)
      for (int first = 1; first + 3 * a <= 16; ++first)
        data.push_back({first, a, 1, {40.0f + 5.0f * static_cast<float>(first + a)}});
    line.standard(data);
    line.s.iss = 16;
    line.layers({0.5f, 1.05f, 1.66f, 2.33f, 3.06f, 3.87f},
                {{4, 7, 10, 13}, {5, 9, 13}, {5, 9, 13}, {8}, {8}, {8}});
    elecx.clear();
    elecz.clear();
    for (int i = 0; i < 16; ++i) {
      elecx.push_back(2.0f * static_cast<float>(15 - i));
      elecz.push_back(0.0f);
    }
  }
  // An interactive run: its results file is chosen in the file dialog.
  InversionRun interactivecall() {
    resultfile = out.file("asked" + std::to_string(++asked) + ".inv");
    hl::answerfiledialog(resultfile);
    return call();
  }

  // The modelling of the block resistivities rho on the cylinder by the
  // test's own call.
  std::vector<float> cylvalues(const std::vector<float>& rho) {
    const cyltest::Mesh mesh(kElectrodes, kRings);
    const SurveyData& s = line.s;
    cyltest::Data d(mesh, kWenner, std::vector<int>(s.firstelec.begin(), s.firstelec.begin() + s.mdata),
                    std::vector<int>(s.spacunits.begin(), s.spacunits.begin() + s.mdata),
                    std::vector<float>(s.nfac.begin(), s.nfac.begin() + s.mdata));
    d.f.jacreq = 0;
    std::vector<float> out(static_cast<size_t>(s.mdata));
    EXPECT_EQ(calresfemcyl(d.f, rho.data(), out.data()), 0);
    return out;
  }
  // A cylinder of 100 ohm.m with its outer ring conductive (10 ohm.m) over
  // a quarter of the circumference.
  std::vector<float> sectortruth() const {
    std::vector<float> rho(static_cast<size_t>(line.g.nblocks), 100.0f);
    for (int b = 0; b < 2 * kElectrodes / 4; ++b) rho[static_cast<size_t>(b)] = 10.0f;
    return rho;
  }
  void measure(const std::vector<float>& values, float sign) {
    for (int i = 0; i < line.s.mdata; ++i) line.s.ares[static_cast<size_t>(i)] = sign * values[static_cast<size_t>(i)];
  }

  // RMS of ln(model / truth) over the first count blocks (0: all).
  static double logdistance(const std::vector<float>& model, const std::vector<float>& truth, size_t count = 0) {
    if (count == 0) count = truth.size();
    double sum = 0;
    for (size_t i = 0; i < count; ++i) sum += std::pow(std::log(model[i] / truth[i]), 2.0);
    return std::sqrt(sum / static_cast<double>(count));
  }

  std::string results() const { return resultstest::filetext(resultfile); }
  static int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  static bool hasbox(const std::string& text) {
    for (const auto& e : boxes())
      if (e.text.find(text) != std::string::npos) return true;
    return false;
  }
  static bool hasstatus(const std::string& text) {
    for (const auto& t : hl::texts(plat::EventKind::status))
      if (t == text) return true;
    return false;
  }

  std::vector<float> start;
  float startrms = 0;
  DriverRun* live = nullptr;  // the run while its stages run
  int asked = 0;              // interactive runs so far
  EndState end;
  std::function<void(DriverRun&)> beforefinal, afterfinal;
};

}  // namespace sipstagetest
