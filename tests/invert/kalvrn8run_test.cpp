// Whole runs of kalvrn8 through the inversion command: a synthetic line of
// 32 electrodes with chargeabilities over a conductive, chargeable body,
// inverted with the IP step in every iteration and with the IP stage after
// the resistivity iterations, each leaving a results file that the
// results-file scanner reads and no IP work file behind.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/budgetguard.h"
#include "data/paths.h"
#include "data/servicestestutil.h"
#include "frame/commandfixture.h"
#include "invert/wennersupport.h"
#include "frame/invertcommand.h"
#include "frame/readdata.h"
#include "forward/calresis.h"
#include "invert/driverrun.h"
#include "invert/runmodelling.h"
#include "invert/resultsscan.h"
#include "invert/resultstestutil.h"
#include "platform/memory.h"
#include "settings/questions.h"
#include "supportgen/gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace frametest {
namespace {

constexpr int kElectrodes = 32;

// A Wenner line of 32 electrodes 2 m apart, a = 1 .. 8 spacings, over a
// body that lowers the resistivity of a 100 ohm.m ground and raises its
// chargeability from 20 to about 50 mV/V: apparent values in both that no
// homogeneous model fits.
std::string iplines() {
  std::string text = "Synthetic IP line of 32 electrodes\n2.0\n1\n";
  std::string rows;
  int count = 0;
  for (int a = 1; a <= 8; ++a)
    for (int first = 1; first + 3 * a <= kElectrodes; ++first) {
      const double x = 2.0 * (first - 1);
      const double mid = x + 3.0 * a;
      const double body = std::exp(-std::pow((mid - 31.0) / 9.0, 2)) * (1.0 - std::exp(-a / 2.5));
      char row[96];
      std::snprintf(row, sizeof row, "%.1f,%.1f,%.2f,%.2f\n", x, 2.0 * a, 100.0 * (1.0 - 0.45 * body) * (1.0 + 0.02 * a),
                    20.0 + 30.0 * body);
      rows += row;
      ++count;
    }
  return text + std::to_string(count) + "\n0\n1\nChargeability\nmV/V\n0,1\n" + rows + "0\n0\n0\n0\n";
}

class Kalvrn8Run : public WennerSupportFixture<kElectrodes> {
 protected:
  void SetUp() override {
    WennerSupportFixture::SetUp();
    spit(home.file("ipline.dat"), iplines());
    hl::answerfiledialog(home.file("ipline.dat"));
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    ASSERT_GT(survey.iptype, 0);
    invset.niter = 4;
    invset.checkres = 0;
    hl::cleartranscript();
  }
  void TearDown() override {
    forwardhook = nullptr;
    plat::failallocsafter(-1);
    dataset = DataSetState{};
    CommandFixture::TearDown();
  }

  // The IP work files are gone after every end of a run.
  void expectnoipworkfiles() {
    for (const std::string& f : {mainframe.workfiles.jacfile, mainframe.workfiles.hessfile}) {
      const std::string ip = f.substr(0, f.size() - 2) + "pp";
      EXPECT_FALSE(std::filesystem::exists(ip)) << ip;
    }
  }
  static float headervalue(const std::string& text, const char* key) {
    const size_t at = text.find(key);
    return at == std::string::npos ? -1.0f : std::strtof(text.c_str() + at + std::strlen(key), nullptr);
  }

  servicestest::BudgetGuard budget;
};

TEST_F(Kalvrn8Run, SimultaneousRunWritesBothModelsInEveryIteration) {
  answernomoreiterations();
  // The model of every Jacobian modelled, and the file it went to.
  std::vector<std::vector<float>> jacmodels;
  std::vector<std::string> jacpaths;
  forwardhook = [&](FwdCall& c) {
    if (c.jacreq == 1) {
      jacmodels.emplace_back(c.blockres, c.blockres + c.nblocks);
      jacpaths.emplace_back(c.jacpath);
    }
    return calresis(c);
  };
  const std::string results = home.file("ipline.inv");
  const resultsscan::Scan s = invert(results);
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  ASSERT_EQ(s.iterations.size(), 4u) << hl::transcripttext();
  for (size_t k = 0; k < 4; ++k) {
    const resultsscan::Block& b = s.iterations[k];
    EXPECT_EQ(b.number, static_cast<int>(k) + 1);
    ASSERT_EQ(b.modelip.size(), 1u);
    EXPECT_EQ(b.modelip[0].size(), b.model[0].size());
    ASSERT_EQ(b.ipmisfit.size(), 1u);
  }
  const std::string text = resultstest::filetext(results);
  EXPECT_NE(text.find("MODEL RESISTIVITY AND IP"), std::string::npos);
  // Both misfits fall: the resistivity misfit below the homogeneous start,
  // the IP misfit (mV/V) from the first iteration to the last.
  const float start = headervalue(text, "INITIAL RMS ERROR");
  EXPECT_GT(start, 1.0f);
  EXPECT_LT(s.iterations.back().misfit.at(0), start);
  EXPECT_LT(s.iterations.back().ipmisfit.at(0), s.iterations.front().ipmisfit.at(0));
  EXPECT_LT(s.iterations.back().ipmisfit.at(0), 5.0f);
  // The body's chargeability shows in the model: its blocks above the
  // 20 mV/V background.
  float highest = 0;
  for (float v : s.iterations.back().modelip[0]) highest = std::fmax(highest, v);
  EXPECT_GT(highest, 30.0f);
  EXPECT_NE(text.find("Simultaneous inversion of IP data"), std::string::npos);
  // After the first (of the starting model) every iteration modelled the
  // Jacobian of the model it accepted into the new-Jacobian file, which took
  // the JacobianFile's place: the last one is that of the final model.
  ASSERT_EQ(jacmodels.size(), 5u);
  EXPECT_EQ(jacpaths[0], mainframe.workfiles.jacfile);
  for (size_t k = 1; k < jacpaths.size(); ++k) EXPECT_EQ(jacpaths[k], mainframe.workfiles.jacnewfile);
  const std::vector<float>& final = s.iterations.back().model[0];
  ASSERT_EQ(jacmodels.back().size(), final.size());
  for (size_t j = 0; j < final.size(); ++j) EXPECT_NEAR(jacmodels.back()[j], final[j], 0.01f * final[j] + 0.01f);
  EXPECT_FALSE(std::filesystem::exists(mainframe.workfiles.jacnewfile));
  EXPECT_EQ(std::filesystem::file_size(mainframe.workfiles.jacfile),
            sizeof(float) * final.size() * static_cast<size_t>(s.mdata));
  EXPECT_NE(hl::transcripttext().find("Iteration 4 RMS error : Res."), std::string::npos) << hl::transcripttext();
  expectnoipworkfiles();
}

TEST_F(Kalvrn8Run, SequentialRunWritesOnlyIpBlocksWithTheFinalResistivityModel) {
  // The answer ends the resistivity iterations; unasked, the IP stage ends
  // at its limit of 7 with the program's default answer.
  invset.ipmethod = 1;
  invset.niter = 3;
  invset.convlimit = 0.1f;
  answernomoreiterations();
  const std::string results = home.file("ipseq.inv");
  const resultsscan::Scan s = invert(results);
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  // No block of the three resistivity iterations; IP blocks numbered from 1,
  // seven of them unless the IP misfit stopped changing.
  ASSERT_GE(s.iterations.size(), 2u) << hl::transcripttext();
  ASSERT_LE(s.iterations.size(), 7u);
  for (size_t k = 0; k < s.iterations.size(); ++k) {
    EXPECT_EQ(s.iterations[k].number, static_cast<int>(k) + 1);
    EXPECT_EQ(s.iterations[k].model, s.iterations[0].model) << "block " << k + 1;
  }
  if (s.iterations.size() < 7) {
    const size_t k = s.iterations.size() - 1;
    const float before = s.iterations[k - 1].ipmisfit.at(0), after = s.iterations[k].ipmisfit.at(0);
    EXPECT_LT((before - after) * 100.0f / before, 0.1f + 0.05f);
  }
  EXPECT_LT(s.iterations.back().ipmisfit.at(0), s.iterations.front().ipmisfit.at(0));
  const std::string text = resultstest::filetext(results);
  EXPECT_NE(text.find("Sequential inversion of IP data"), std::string::npos);
  expectnoipworkfiles();
}

// The IP iterations of the sequential method count in the time table from
// 1 again; a stop in them still reports the time from the start of the
// inversion, its set-up and resistivity iterations included. The clock
// stands still but in each modelling up to the one where Q is pressed: 18 s
// in the first (the set-up's Jacobian), 1 s in each later one.
TEST_F(Kalvrn8Run, AStopInTheSequentialIpStageCountsFromTheStartOfTheInversion) {
  invset.ipmethod = 1;
  invset.niter = 2;
  answernomoreiterations();
  int calls = 0, jacobians = 0, atstop = 0;
  hl::usefakeclock(0);
  forwardhook = [&](FwdCall& c) {
    ++calls;
    if (atstop == 0) hl::advanceclock(calls == 1 ? 18000 : 1000);
    if (c.jacreq == 1 && std::string(c.jacpath) == mainframe.workfiles.jacnewfile) {
      ++jacobians;
    } else if (jacobians == 2 && atstop == 0) {
      atstop = calls;  // the IP stage's first modelling
      hl::typechar('Q');
    }
    return calresis(c);
  };
  invert(home.file("iptime.inv"));
  forwardhook = nullptr;
  hl::userealclock();
  ASSERT_GT(atstop, 0) << hl::transcripttext();
  char expected[96];
  std::snprintf(expected, sizeof expected, "Inversion terminated by user! Time taken was %.1f s.",
                18.0 + (atstop - 1));
  std::vector<std::string> timed;
  for (const std::string& t : hl::texts(plat::EventKind::status))
    if (t.find("Time taken") != std::string::npos) timed.push_back(t);
  EXPECT_EQ(timed, std::vector<std::string>{expected}) << hl::transcripttext();
}

TEST_F(Kalvrn8Run, FailedBlockInTheIpStageEndsWithDiskError) {
  // Once the IP stage has started (the first modelling after the Jacobian of
  // the last resistivity iteration), a folder takes the results name, where
  // nothing stands yet (the data part waits beside it for the first block),
  // so that the stage's first block cannot take the file to its name: the
  // run ends by the error exit, without trailer, and leaves no IP work file
  // and no data part beside the name.
  invset.ipmethod = 1;
  invset.niter = 2;
  answernomoreiterations();
  const std::string results = home.file("ipdisk.inv");
  int jacobians = 0;
  bool swapped = false;
  forwardhook = [&](FwdCall& c) {
    const int rc = calresis(c);
    if (c.jacreq == 1 && std::string(c.jacpath) == mainframe.workfiles.jacnewfile) {
      ++jacobians;
    } else if (jacobians == 2 && !swapped) {
      EXPECT_FALSE(std::filesystem::exists(results));
      EXPECT_NE(resultstest::waitingfile(results), "");
      std::filesystem::create_directory(results);
      swapped = true;
    }
    return rc;
  };
  invert(results);
  forwardhook = nullptr;
  ASSERT_TRUE(swapped);
  bool diskerror = false;
  for (const std::string& t : hl::texts(plat::EventKind::status)) diskerror = diskerror || t == "Disk error 8";
  EXPECT_TRUE(diskerror) << hl::transcripttext();
  EXPECT_TRUE(std::filesystem::is_directory(results));
  EXPECT_EQ(resultstest::waitingfile(results), "");
  std::filesystem::remove(results);
  expectnoipworkfiles();
}

TEST_F(Kalvrn8Run, AutomaticIpStageAsksOnlyAtItsOwnLimit) {
  // ipauto: the resistivity iterations end at their limit without the
  // IterDiaBox; the one answer goes to the IP stage at its limit of 7.
  invset.ipmethod = 1;
  invset.ipauto = 1;
  invset.niter = 2;
  invset.convlimit = 0.1f;
  answernomoreiterations();
  const std::string results = home.file("ipauto.inv");
  const resultsscan::Scan s = invert(results);
  ASSERT_TRUE(s.ok) << s.error << "\n" << hl::transcripttext();
  EXPECT_GE(s.iterations.size(), 2u);
  EXPECT_LE(s.iterations.size(), 7u);
  // Asked once, at the IP limit, unless the IP misfit converged before it.
  size_t asked = 0;
  for (const auto& d : hl::entries(plat::EventKind::dialog))
    asked += d.caption == kIterDiaBox || d.text == kIterDiaBox;
  EXPECT_EQ(asked, s.iterations.size() == 7u ? 1u : 0u) << hl::transcripttext();
  expectnoipworkfiles();
}

TEST_F(Kalvrn8Run, NoMemoryForTheIpJacobianEndsWithoutTrailer) {
  // Every allocation fails from the first IP-affected forward model on (the
  // first modelling after the Jacobian of iteration 1 went to the
  // new-Jacobian file): neither the whole IP Jacobian nor a buffer of 64
  // rows can be had.
  bool jacobianseen = false;
  forwardhook = [&](FwdCall& c) {
    const int rc = calresis(c);
    if (c.jacreq == 1 && std::string(c.jacpath) == mainframe.workfiles.jacnewfile) jacobianseen = true;
    else if (jacobianseen) plat::failallocsafter(0);
    return rc;
  };
  const std::string results = home.file("ipmem.inv");
  hl::answerfiledialog(results);
  command(501);
  plat::failallocsafter(-1);
  forwardhook = nullptr;
  bool shown = false;
  for (const auto& b : hl::entries(plat::EventKind::messagebox))
    shown = shown || b.text.find("Insufficient free memory for\nIP calculations.") == 0;
  EXPECT_TRUE(shown) << hl::transcripttext();
  const std::string text = resultstest::filetext(results);
  EXPECT_EQ(text.find("inversion of IP data"), std::string::npos);
  expectnoipworkfiles();
}

}  // namespace
}  // namespace frametest
