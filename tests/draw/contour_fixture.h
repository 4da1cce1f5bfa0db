// Shared fixture of the contour-level tests: a headless main window, fresh display settings, the exchange values put back, and a look at a dialog at its first paint.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "draw/draw.h"
#include "frame/mainframe.h"
#include "platform/uitest_fixture.h"
#include "settings/dialogs.h"

namespace contourtest {

class ContourFixture : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    dispset = DisplaySettings();
    mainframe.clientheight = 700;
    registercontourtemplates();
  }
  void TearDown() override {
    dispset = DisplaySettings();
    mainframe.clientheight = savedheight_;
    msgline1.clear();
    msgline2.clear();
    dlgresult = 0;
    UiFixture::TearDown();
  }

  static void answer(const char* templatename, std::vector<std::pair<int, std::string>> texts,
                     std::vector<int> clicks, int press) {
    plat::DialogAnswer a;
    a.texts = std::move(texts);
    a.clicks = std::move(clicks);
    a.press = press;
    plat::headless::answerdialog(templatename, a);
  }

  // Templates of the dialogs opened so far, in order.
  static std::vector<std::string> dialogsopened() {
    std::vector<std::string> names;
    for (const plat::TranscriptEntry& e : plat::headless::entries(plat::EventKind::dialog)) names.push_back(e.caption);
    return names;
  }
  static std::vector<plat::TranscriptEntry> boxes() { return plat::headless::entries(plat::EventKind::messagebox); }
  static size_t beeps() { return plat::headless::entries(plat::EventKind::beep).size(); }

 private:
  int savedheight_ = mainframe.clientheight;
};

}  // namespace contourtest
