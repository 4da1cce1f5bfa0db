// Fixture of the whole runs of kalvrn7 through the inversion command: the
// program's main window, the Wenner support files of 32 electrodes (written
// once for the suite) and a synthetic line of 32 electrodes read by the read
// command, with 5 iterations of a recalculated Jacobian and no model check.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "data/budgetguard.h"
#include "data/paths.h"
#include "data/servicestestutil.h"
#include "frame/commandfixture.h"
#include "invert/wennersupport.h"
#include "frame/invertcommand.h"
#include "frame/readdata.h"
#include "invert/resultsscan.h"
#include "lsq/lsqtestutil.h"
#include "supportgen/gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace frametest {

inline constexpr int kElectrodes = 32;

// Observed chargeability (V/V) of the Wenner datum with first electrode at x
// and spacing a (metres): a smooth anomaly over a chargeable body near
// x = 20 m that grows with the depth of investigation, over a background of
// 2 mV/V.
inline double chargeableblock(double x, double a) {
  const double mid = x + 1.5 * a;
  return 0.002 + 0.035 * std::exp(-std::pow((mid - 20.0) / 7.0, 2)) * (1.0 - std::exp(-a / 4.0));
}

// A Wenner line of 32 electrodes 2 m apart, a = 1 .. 8 spacings, over a
// conductive body in a 100 ohm.m ground: smooth apparent resistivities that
// no homogeneous model fits; with ip also the chargeabilities of
// chargeableblock in mV/V.
inline std::string syntheticline(bool ip = false) {
  std::string text = "Synthetic line of 32 electrodes\n2.0\n1\n";
  std::string rows;
  int count = 0;
  for (int a = 1; a <= 8; ++a)
    for (int first = 1; first + 3 * a <= kElectrodes; ++first) {
      const double x = 2.0 * (first - 1);
      const double mid = x + 3.0 * a;
      const double dip = 0.45 * std::exp(-std::pow((mid - 31.0) / 9.0, 2)) * (1.0 - std::exp(-a / 2.5));
      char row[96];
      std::snprintf(row, sizeof row, "%.1f,%.1f,%.2f", x, 2.0 * a, 100.0 * (1.0 - dip) * (1.0 + 0.02 * a));
      rows += row;
      if (ip) {
        std::snprintf(row, sizeof row, ",%.3f", 1000.0 * chargeableblock(x, 2.0 * a));
        rows += row;
      }
      rows += "\n";
      ++count;
    }
  const std::string iphead = ip ? "1\nChargeability\nmV/V\n0,1\n" : "0\n";
  return text + std::to_string(count) + "\n0\n" + iphead + rows + "0\n0\n0\n0\n";
}

class Kalvrn7Run : public WennerSupportFixture<kElectrodes> {
 protected:
  void SetUp() override {
    WennerSupportFixture::SetUp();
    readline(false);
  }
  void TearDown() override {
    dataset = DataSetState{};
    CommandFixture::TearDown();
  }

  // Reads the line (with chargeabilities when ip) through the read command,
  // with 5 iterations of a recalculated Jacobian and no model check.
  void readline(bool ip) {
    spit(home.file("line32.dat"), syntheticline(ip));
    hl::answerfiledialog(home.file("line32.dat"));
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    invset.niter = 5;
    invset.jactype = 1;
    invset.checkres = 0;
    hl::cleartranscript();
  }


  servicestest::BudgetGuard budget;

 private:
  lsqtest::SettingsGuard settings_;  // made before the frame's set-up clears the settings
};

}  // namespace frametest
