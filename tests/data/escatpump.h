// A window that counts the pumps of the progress routine and presses Esc in
// the pump it is told to, so that a test can stop a long computation at any
// of its progress points; or counts only the pumps that show a given status
// line, so that the press falls in a chosen phase of the computation.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "data/progress.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace servicestest {

class EscAtPump {
 public:
  // Esc in pump `at` (counted from 1 from now on) among those whose status
  // text begins with `status` (every pump when it is empty); 0: never.
  explicit EscAtPump(int at, std::string status = "") {
    state() = State{at, 0, "", std::move(status)};
    static const bool registered = [] {
      plat::WindowClass wc;
      wc.name = "EscAtPumpTest";
      wc.proc = &proc;
      return plat::registerclass(wc);
    }();
    EXPECT_TRUE(registered);
    w_ = plat::createwindow("EscAtPumpTest", "main", plat::kStyleOverlappedWindow, plat::kUseDefault,
                            plat::kUseDefault, plat::kUseDefault, plat::kUseDefault);
    EXPECT_NE(w_, nullptr);
    plat::showwindow(w_, plat::kShowNormal);  // hidden windows take no keys
    plat::setfocus(w_);
    plat::headless::dispatchpending();
    plat::postmessage(w_, plat::kMsgUser, 0, 0);
  }
  ~EscAtPump() {
    state().at = 0;
    if (w_) plat::destroywindow(w_);
    plat::headless::dispatchpending();
  }
  EscAtPump(const EscAtPump&) = delete;
  EscAtPump& operator=(const EscAtPump&) = delete;

  bool ok() const { return w_ != nullptr; }
  // The pumps counted so far.
  int pumps() const { return state().pumps; }
  // The status text shown by the pump that got Esc.
  const std::string& textatesc() const { return state().text; }

 private:
  struct State {
    int at = 0;
    int pumps = 0;
    std::string text;
    std::string status;
  };
  static State& state() {
    static State s;
    return s;
  }
  static plat::LResult proc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
    if (msg != plat::kMsgUser) return plat::defwindowproc(w, msg, wp, lp);
    State& s = state();
    const bool counted = std::string(currentstatustext()).rfind(s.status, 0) == 0;
    if (counted) ++s.pumps;
    if (counted && s.pumps == s.at) {
      s.text = currentstatustext();
      plat::headless::presskey(plat::kKeyEscape);
    } else {
      // A timer message ends this pump; the next pump sees this message again.
      plat::postmessage(w, plat::kMsgTimer, 0, 0);
      plat::postmessage(w, plat::kMsgUser, 0, 0);
    }
    return 0;
  }
  plat::Window w_ = nullptr;
};

}  // namespace servicestest
