// The base of the modelling and Jacobian test fixtures: default inversion
// settings, an ample memory budget, no stop request, the electrode node
// columns and the allocation hook, all put back after the test, and a
// temporary folder for the work files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "data/membudget.h"
#include "data/progress.h"
#include "data/tracelog.h"
#include "forward/fwdmesh.h"
#include "lsq/lsqtestutil.h"
#include "platform/headless/headless.h"
#include "platform/memory.h"
#include "platform/platform.h"
#include "settings/settings.h"
#include "data/budgetguard.h"

namespace fdsurvey {

class ModellingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    setinvdefaults(invset);
    memlimit = int64_t{1} << 32;
    memused = 0;
    quitflag = 0;
  }
  void TearDown() override {
    traceflag = 0;
    firstelecnode = first_;
    lastelecnode = last_;
    plat::failallocsafter(-1);
  }

  lsqtest::TempFolder tmp_;

 private:
  lsqtest::SettingsGuard settings_;    // the settings and the stop flag
  servicestest::BudgetGuard budget_;  // the budget, and the headless platform reset
  int first_ = firstelecnode, last_ = lastelecnode;
};

// A shown window with the focus that receives one message per pump of the
// progress routine and presses Esc in the pump it is told to; the text the
// Status window showed in that pump is kept. One at a time.
class EscAtPump {
 public:
  explicit EscAtPump(int pump) {
    state() = State{pump, 0, ""};
    static const bool registered = [] {
      plat::WindowClass wc;
      wc.name = "ModellingEscAtPump";
      wc.proc = &proc;
      return plat::registerclass(wc);
    }();
    (void)registered;
    wnd_ = plat::createwindow("ModellingEscAtPump", "main", plat::kStyleOverlappedWindow, plat::kUseDefault,
                              plat::kUseDefault, plat::kUseDefault, plat::kUseDefault);
    plat::showwindow(wnd_, plat::kShowNormal);  // hidden windows take no keys
    plat::setfocus(wnd_);
    plat::headless::dispatchpending();
    plat::postmessage(wnd_, plat::kMsgUser, 0, 0);
  }
  bool ok() const { return wnd_ != nullptr; }
  int pumps() const { return state().pumps; }
  const std::string& textatesc() const { return state().text; }

 private:
  struct State {
    int escat = 0;
    int pumps = 0;
    std::string text;
  };
  static State& state() {
    static State s;
    return s;
  }
  static plat::LResult proc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
    if (msg != plat::kMsgUser) return plat::defwindowproc(w, msg, wp, lp);
    State& s = state();
    if (++s.pumps == s.escat) {
      s.text = currentstatustext();
      plat::headless::presskey(plat::kKeyEscape);
    } else {
      // A timer message ends this pump; the next pump sees this message again.
      plat::postmessage(w, plat::kMsgTimer, 0, 0);
      plat::postmessage(w, plat::kMsgUser, 0, 0);
    }
    return 0;
  }
  plat::Window wnd_ = nullptr;
};

}  // namespace fdsurvey
