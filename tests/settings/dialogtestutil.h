// Shared fixture of the settings-dialog tests: a headless main window, the program-wide state put back after each test, and a procedure that looks at a dialog at its first paint.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "data/survey.h"
#include "data/tracelog.h"
#include "draw/draw.h"
#include "frame/mainframe.h"
#include "lsq/lsqtestutil.h"
#include "platform/dialogui.h"
#include "platform/system.h"
#include "platform/uitest_fixture.h"
#include "settings/dialogtable.h"
#include "state/inversionsettings.h"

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

// The procedure a keyboard run drives, and the screen image it saves at the first paint.
inline plat::DlgProc& keyedproc() {
  static plat::DlgProc p = nullptr;
  return p;
}
inline std::string& keyedimage() {
  static std::string n;
  return n;
}
inline bool& keyedshot() {
  static bool b = false;
  return b;
}
inline intptr_t snapshotproc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  intptr_t r = keyedproc()(dlg, msg, wp, lp);
  if (msg == plat::kMsgPaint && !keyedshot()) {
    keyedshot() = true;
    // The dialog's background and the controls as the first paint left them.
    plat::PaintInfo pi;
    plat::beginpaint(dlg, &pi);
    plat::endpaint(dlg, &pi);
    for (plat::Window c : plat::ui::controlsof(dlg)) plat::updatewindow(c);
    EXPECT_TRUE(plat::headless::savescreenbmp(keyedimage().c_str()));
    return 1;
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
    dispset.showohm = savedshowohm_;
    dispset.filltype = savedfilltype_;
    dispset.contlines = savedcontlines_;
    survey.earray = savedarray_;
    survey.xfirst = savedxfirst_;
    survey.mdata = savedmdata_;
    traceflag = savedtrace_;
    dlgvalue = dlgvalue2 = lastiter = lastseries = 0;
    nameopenerfield({});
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

  // Opens the row's dialog with its procedure as the main frame prepares
  // it, under script lines of keys, and saves a screen image at its first
  // paint (in the build folder's dialogimages/, named after the template, so
  // that a run leaves nothing in the system's temporary folder). The
  // dialog's result.
  intptr_t drivebykeys(const char* templatename, const std::string& keys) {
    const SettingsDialog* d = findsettingsdialog(templatename);
    EXPECT_NE(d, nullptr) << templatename;
    if (!d) return -1;
    preparepresent(*d);
    const std::string folder = KAL_BINARY_DIR "/dialogimages";
    EXPECT_TRUE(plat::createfolder(folder.c_str())) << folder;
    keyedimage() = folder + "/" + templatename + ".bmp";
    keyedshot() = false;
    keyedproc() = settingsdialogproc(templatename);
    script(std::string("dialog ") + templatename + "\npress -1\n" + keys);
    intptr_t r = plat::dialogbox(templatename, main, &snapshotproc);
    std::printf("screen image: %s\n", keyedimage().c_str());
    return r;
  }

  // Opens the row's dialog as the main frame does. With a text the main
  // frame refuses with it (one box, caption "Message", warning icon) and
  // opens no dialog; without one the dialog opens and is cancelled.
  void expectrefusal(const char* templatename, const char* text) {
    plat::headless::cleartranscript();
    if (!text) answer(templatename, {}, {}, plat::kIdCancel);
    intptr_t r = opensettingsdialog(main, templatename);
    std::vector<plat::TranscriptEntry> boxes = plat::headless::entries(plat::EventKind::messagebox);
    if (!text) {
      EXPECT_EQ(r, 0);
      EXPECT_TRUE(boxes.empty());
      return;
    }
    EXPECT_EQ(r, -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(boxes[0].caption, "Message");
    EXPECT_EQ(boxes[0].flags & plat::kMbIconMask, plat::kMbIconWarning);
    EXPECT_TRUE(plat::headless::entries(plat::EventKind::dialog).empty());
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
  int savedshowohm_ = dispset.showohm;
  int savedfilltype_ = dispset.filltype;
  int savedcontlines_ = dispset.contlines;
  int savedarray_ = survey.earray;
  float savedxfirst_ = survey.xfirst;
  int savedmdata_ = survey.mdata;
  int savedtrace_ = traceflag;
};

// The first paint showed the caption, these texts (control id and text),
// checked exactly these buttons (in id order) and, where focus is not 0,
// gave that control the focus.
inline void expectfirstpaint(const char* caption, const std::vector<std::pair<int, std::string>>& shown,
                             const std::vector<int>& checked, int focus) {
  const FirstPaint& f = firstpaint();
  ASSERT_TRUE(f.seen);
  EXPECT_EQ(f.caption, caption);
  for (const auto& [id, text] : shown) {
    ASSERT_TRUE(f.texts.count(id)) << "no control " << id;
    EXPECT_EQ(f.texts.at(id), text) << "control " << id;
  }
  EXPECT_EQ(f.checked, checked);
  if (focus) {
    EXPECT_EQ(f.focus, focus);
  }
}

}  // namespace dlgtest
