// Shared fixture of the dialog, menu and message-box tests: a fresh headless layer, a main window and a recording dialog procedure.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <system_error>
#include <string>
#include <vector>

#include "platform/headless/backend.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace uitest {

// What a dialog procedure received, in order.
struct Seen {
  unsigned msg;
  int id;        // command id, scroll code, or 0
  unsigned code;  // command notification, scroll position
};

// The procedure of the dialog under test: records every message of
// interest and hands it to the test's handler (which may end the dialog).
struct Recorder {
  std::vector<Seen> seen;
  std::function<intptr_t(plat::Window, unsigned, plat::WParam, plat::LParam)> handler;
};
inline Recorder*& current() {
  static Recorder* r = nullptr;
  return r;
}
inline intptr_t recordingproc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  Recorder* r = current();
  if (!r) return 0;
  if (msg == plat::kMsgInitDialog || msg == plat::kMsgPaint)
    r->seen.push_back({msg, 0, 0});
  else if (msg == plat::kMsgCommand)
    r->seen.push_back({msg, static_cast<int>(plat::loword(wp)), plat::hiword(wp)});
  else if (msg == plat::kMsgVScroll)
    r->seen.push_back({msg, static_cast<int>(plat::loword(wp)), plat::hiword(wp)});
  return r->handler ? r->handler(dlg, msg, wp, lp) : 0;
}

inline plat::LResult mainproc(plat::Window w, unsigned msg, plat::WParam wp, plat::LParam lp) {
  return plat::defwindowproc(w, msg, wp, lp);
}

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    plat::WindowClass wc;
    wc.name = "UiTestMain";
    wc.proc = &mainproc;
    wc.background = plat::stockbrush(plat::StockBrush::white);
    ASSERT_TRUE(plat::registerclass(wc));
    main = plat::createwindow("UiTestMain", "main", plat::kStyleOverlappedWindow | plat::kStyleVisible, 0, 0, 800, 600);
    ASSERT_NE(main, nullptr);
    plat::headless::dispatchpending();
    current() = &rec;
  }
  void TearDown() override {
    current() = nullptr;
    plat::headless::reset();
    // Commands and file dialogs make other folders current, often scratch
    // folders that go with the test: the next test starts where this one did.
    std::error_code e;
    if (!startfolder.empty()) std::filesystem::current_path(startfolder, e);
  }

  // Script input delivered whenever the layer waits for input.
  static void script(const std::string& lines) {
    auto* b = static_cast<plat::headless::HeadlessBackend*>(plat::currentbackend());
    // One name per process: ctest runs test processes side by side.
    std::string path = ::testing::TempDir() + "uitest_script_" + std::to_string(getpid()) + ".txt";
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(lines.c_str(), f);
    std::fclose(f);
    std::string why;
    ASSERT_TRUE(b->loadscript(path, &why)) << why;
    std::remove(path.c_str());
  }

  std::vector<int> commands() const {
    std::vector<int> ids;
    for (const Seen& s : rec.seen)
      if (s.msg == plat::kMsgCommand) ids.push_back(s.id);
    return ids;
  }

  plat::Window main = nullptr;
  Recorder rec;

 private:
  std::filesystem::path startfolder = [] {
    std::error_code e;
    return std::filesystem::current_path(e);
  }();
};

}  // namespace uitest
