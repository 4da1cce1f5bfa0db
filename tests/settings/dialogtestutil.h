// Shared fixture of the settings-dialog tests: a headless main window, the program-wide state put back after each test, and a procedure that looks at a dialog at its first paint.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/survey.h"
#include "draw/draw.h"
#include "frame/mainframe.h"
#include "lsq/lsqtestutil.h"
#include "platform/uitest_fixture.h"
#include "settings/dialogtable.h"
#include "settings/settings.h"

namespace dlgtest {

// What a dialog showed when its first paint was done.
struct FirstPaint {
  bool seen = false;
  std::string caption;
  std::map<int, std::string> texts;  // every control with an id
  std::vector<int> checked;          // ids of the checked buttons, in creation order
  int focus = 0;                     // id of the control with the focus
};

inline plat::DlgProc& observed() {
  static plat::DlgProc p = nullptr;
  return p;
}
inline FirstPaint& firstpaint() {
  static FirstPaint f;
  return f;
}

// Runs the dialog's own procedure and records the controls once its first paint is done.
inline intptr_t observer(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  intptr_t r = observed()(dlg, msg, wp, lp);
  FirstPaint& f = firstpaint();
  if (msg == plat::kMsgPaint && !f.seen) {
    f.seen = true;
    f.caption = plat::windowtext(dlg);
    for (int id = 1; id < 12000; ++id) {
      plat::Window c = plat::getdlgitem(dlg, id);
      if (!c) continue;
      f.texts[id] = plat::windowtext(c);
      if (plat::isdlgbuttonchecked(dlg, id) == plat::kChecked) f.checked.push_back(id);
    }
    plat::Window focus = plat::getfocus();
    f.focus = focus ? plat::getdlgctrlid(focus) : 0;
  }
  return r;
}

class DialogFixture : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    setinvdefaults(invset);
    registersettingstemplates();
    firstpaint() = FirstPaint{};
  }
  void TearDown() override {
    msgline1.clear();
    msgline2.clear();
    msgline3.clear();
    dlgresult = 0;
    dispset.fontchoice = savedfont_;
    dispset.fontbold = savedbold_;
    survey.earray = savedarray_;
    survey.xfirst = savedxfirst_;
    mainframe.modeactive = 0;
    UiFixture::TearDown();
  }

  // Prepares the present-setting lines as the main frame does and opens the
  // dialog under the observer; the dialog's result.
  intptr_t openobserved(const char* templatename) {
    const SettingsDialog* d = findsettingsdialog(templatename);
    EXPECT_NE(d, nullptr) << templatename;
    if (!d) return -1;
    preparepresent(*d);
    observed() = settingsdialogproc(templatename);
    firstpaint() = FirstPaint{};
    return plat::dialogbox(templatename, main, &observer);
  }

  static void answer(const char* templatename, std::vector<std::pair<int, std::string>> texts,
                     std::vector<int> clicks, int press) {
    plat::DialogAnswer a;
    a.texts = std::move(texts);
    a.clicks = std::move(clicks);
    a.press = press;
    plat::headless::answerdialog(templatename, a);
  }

 private:
  lsqtest::SettingsGuard guard_;
  int savedfont_ = dispset.fontchoice;
  int savedbold_ = dispset.fontbold;
  int savedarray_ = survey.earray;
  float savedxfirst_ = survey.xfirst;
};

}  // namespace dlgtest
