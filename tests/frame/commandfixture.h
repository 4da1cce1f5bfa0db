// Fixture of the command tests: the program's main window after its first paint, with recording handlers that can stand in for any command.
#pragma once

#include <string>
#include <vector>

#include "frame/commands.h"
#include "frame/paintfixture.h"
#include "invert/resultsscan.h"
#include "settings/questions.h"
#include "state/inversionsettings.h"

namespace frametest {

// Ids the recording handler saw, in order, with lastcmd as it found it.
struct HandlerRecord {
  std::vector<int> ids;
  std::vector<int> lastcmd;
};
inline HandlerRecord& handlerrecord() {
  static HandlerRecord r;
  return r;
}
inline void recordcommand(plat::Window) {
  handlerrecord().ids.push_back(runningcommand());
  handlerrecord().lastcmd.push_back(mainframe.lastcmd);
}

class CommandFixture : public PaintFixture {
 protected:
  void SetUp() override {
    PaintFixture::SetUp();
    handlerrecord() = HandlerRecord{};
    w = showmain();
    hl::dispatchpending();
    hl::cleartranscript();
  }
  void TearDown() override {
    framestartprogram = &plat::startprogram;
    frameimporter = nullptr;
    installframecommands();
    PaintFixture::TearDown();
  }

  // Every command of the table recorded instead of run.
  static void recordall() {
    for (const MainMenuCommand& c : MainMenuCommands()) setcommandhandler(c.id, &recordcommand);
  }
  void command(int id, unsigned code = 0) {
    plat::sendmessage(w, plat::kMsgCommand, plat::makewparam(static_cast<unsigned>(id), code), 0);
  }
  // The answer to a dialog that types text into the edit field id and presses a button.
  static plat::DialogAnswer typed(int id, const std::string& text, int press = plat::kIdOk) {
    plat::DialogAnswer a;
    a.texts = {{id, text}};
    a.press = press;
    return a;
  }
  // Reads the data file with the read command and sets the iterations and the
  // convergence limits (0.1 %) through their commands, as a user would before
  // inverting.
  void readandset(const std::string& data, int niter) {
    hl::answerfiledialog(data);
    command(201);
    ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
    hl::answerdialog("NitDiaBox", typed(770, std::to_string(niter)));
    command(407);
    hl::answerdialog("ClmDiaBox", typed(767, "0.1"));
    command(406);
    hl::answerdialog("ConvRMSDiaBox", typed(1911, "0.1"));
    command(1910);
    ASSERT_EQ(invset.niter, niter);
  }
  // The inversion command from the menus: the results file named in its
  // dialog and each of `stages` questions at an iteration limit answered
  // with no more iterations; the results file read back.
  resultsscan::Scan invertfrommenus(const std::string& results, int stages = 1) {
    hl::cleartranscript();
    hl::answerfiledialog(results);
    for (int k = 0; k < stages; ++k) hl::answerdialog(kIterDiaBox, typed(kIterNumber, "0"));
    command(501);
    return resultsscan::scanfile(results);
  }
  static std::vector<std::string> boxtexts() { return hl::texts(plat::EventKind::messagebox); }
  static std::vector<std::vector<std::string>> started() {
    std::vector<std::vector<std::string>> argvs;
    for (const plat::TranscriptEntry& e : hl::entries(plat::EventKind::program)) argvs.push_back(e.argv);
    return argvs;
  }

  // Non-white pixels of the main window on a grid of every third pixel.
  int drawnpixels() const {
    plat::Rect r;
    plat::getclientrect(w, &r);
    int n = 0;
    for (int y = 0; y < r.height(); y += 3)
      for (int x = 0; x < r.width(); x += 3)
        if (hl::pixel(w, x, y) != plat::rgb(255, 255, 255)) ++n;
    return n;
  }

  plat::Window w = nullptr;
};

}  // namespace frametest
