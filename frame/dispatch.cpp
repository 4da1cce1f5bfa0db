// The main window's command dispatch: the command table, the handlers by id, the rules every command follows, the busy state and the deferred close.
//
// Sections: 1 the command table, 2 handlers by id, 3 the busy state and the
// close, 4 the dispatch.
#include <algorithm>
#include <map>
#include <utility>

#include "data/progress.h"
#include "frame/commands.h"
#include "frame/mainframe.h"
#include "settings/dialogtable.h"

// ---- 1. the command table ---------------------------------------------------------------

namespace {

using M = ModeRule;

MainMenuCommand row(int id) { return MainMenuCommand{id}; }
// Leaves lastcmd as it was.
MainMenuCommand keeps(int id) { return MainMenuCommand{id, M::refuse, true, kStoreNone}; }
// Ignored without a word while a pop-up owns the main window.
MainMenuCommand silent(int id, bool clear, int store) { return MainMenuCommand{id, M::silent, clear, store}; }
// Refused like the others, but the window is left as it is.
MainMenuCommand unclearing(int id, int store = kStoreOwnId) { return MainMenuCommand{id, M::refuse, false, store}; }

// A row per command id with the rules the command follows. A
// family built later changes only the rows of its own commands, where their
// rules differ from the usual ones.
std::vector<MainMenuCommand> buildtable() {
  return {
      // File
      row(201), row(305), row(306),
      row(kCmdImportAgi), row(kCmdImportImager), {712, M::refuse, true, 201},
      unclearing(kCmdImportLund), unclearing(kCmdImportSas), unclearing(kCmdImportBgs),
      unclearing(kCmdImportMcOhm), row(kCmdImportResistar), unclearing(kCmdImportPasi),
      unclearing(kCmdImportSgd), keeps(kCmdImportOther), row(2000), keeps(kCmdVorandel),
      keeps(kCmdBufferDrive),
      // The priority command clears the window itself, and only where it applies.
      unclearing(kCmdPriority, kStoreNone),
      {kCmdExit, M::silent, false, kStoreNone, true},
      // Edit
      row(301), row(302), keeps(303), row(304), keeps(307), silent(700, true, kStoreOwnId), row(kCmdFont), row(308),
      // Change Settings
      row(402), row(1050), row(510), row(418), keeps(408), row(410), row(506), row(507), row(404), row(405),
      keeps(406), keeps(1910), keeps(407), keeps(411), keeps(1280), keeps(413), row(1029),
      silent(416, true, kStoreOwnId), silent(417, true, kStoreOwnId),
      // Inversion
      row(501), keeps(412), row(511), row(1430), row(1580), row(504), row(1920), row(503), row(502), row(505),
      row(1320), row(512), row(1462), row(513), row(514), keeps(415),
      {509, M::refusestored}, row(1460), row(1670), row(1461), row(1330), row(1470), row(508), row(1300),
      row(1240),
      // Display, Topography Options, Print, Help and Quit
      row(519), row(523), row(541), row(543),
      // The screen images are taken of the window as it stands; the
      // handlers clear it afterwards.
      silent(kCmdSaveBmp, false, kStoreNone), silent(kCmdSavePcx, false, kStoreNone),
      silent(kCmdPaint, false, kStoreOwnId), row(kCmdAbout), row(kCmdHelp), row(kCmdSupport),
      {kCmdQuit, M::silent, false, kStoreNone, true},
      // Ids without a menu item (206, 403 and 542 do nothing, as ids outside the table)
      {409, M::refuse, true, 502}, row(414), {544, M::run}, keeps(1053), row(1340),
      {1350, M::refuse, true, 509}, row(1441), row(1900), row(2519),
  };
}

}  // namespace

const std::vector<MainMenuCommand>& MainMenuCommands() {
  static const std::vector<MainMenuCommand> table = buildtable();
  return table;
}

const MainMenuCommand* findmaincommand(int id) {
  for (const MainMenuCommand& c : MainMenuCommands())
    if (c.id == id) return &c;
  return nullptr;
}

// ---- 2. handlers by id -------------------------------------------------------------------

namespace {

std::map<int, CommandHandler>& handlers() {
  static std::map<int, CommandHandler> h;
  return h;
}

}  // namespace

bool setcommandhandler(int id, CommandHandler h) {
  if (!findmaincommand(id)) return false;
  if (h)
    handlers()[id] = h;
  else
    handlers().erase(id);
  return true;
}

CommandHandler commandhandler(int id) {
  auto it = handlers().find(id);
  return it != handlers().end() ? it->second : nullptr;
}

void installframecommands() {
  handlers().clear();
  installprogramcommands();
  installimportcommands();
  installfilecommands();
  installreadcommands();
  installinvertcommands();
  installbatchcommands();
  installsettingscommands();
  installparametercommands();
  installcollatecommand();
  installtopographycommands();
  installdisplaycommands();
  installeditcommands();
  installblockcommands();
  installsensitivitycommands();
  installtopotestcommand();
  installdiscretisationcommands();
}

// ---- 3. the busy state and the close ---------------------------------------------------------

namespace {

int g_current = 0;            // id of the innermost running command
int g_depth = 0;              // commands (and start-up work) running, nested
bool g_closedeferred = false;  // a close waits for the end of the running work
plat::Window g_closewnd = nullptr;

}  // namespace

bool commandrunning() { return g_depth > 0; }
int runningcommand() { return g_current; }
bool closedeferred() { return g_closedeferred; }

void forgetclosewindow(plat::Window w) {
  if (g_closewnd == w) g_closewnd = nullptr;
}

CommandScope::CommandScope() { ++g_depth; }

CommandScope::~CommandScope() {
  if (--g_depth > 0 || !g_closedeferred) return;
  g_closedeferred = false;
  // Posted, not sent: the work that ended may still be on the stack of the
  // window's procedure, which must return before the window goes.
  if (plat::iswindow(g_closewnd)) plat::postmessage(g_closewnd, plat::kMsgClose, 0, 0);
  g_closewnd = nullptr;
}

plat::LResult mainclose(plat::Window w, plat::WParam wp, plat::LParam lp) {
  if (!commandrunning()) return plat::defwindowproc(w, plat::kMsgClose, wp, lp);
  // Destroying the window now would free everything under the running
  // command: it is asked to stop as by Q, and the close follows its end.
  g_closedeferred = true;
  g_closewnd = w;
  quitflag = 1;
  return 0;
}

// ---- 4. the dispatch ------------------------------------------------------------------------------

namespace {

void runrow(plat::Window w, const MainMenuCommand& c) {
  MainFrame& mf = mainframe;
  if (mf.modeactive && c.mode != M::run) {
    if (c.mode == M::refusestored) mf.lastcmd = c.id;
    if (c.mode != M::silent)
      plat::messagebox(w, kModeActiveText, "Message", plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  const int outercmd = std::exchange(g_current, c.id);
  if (c.whilebusy) {
    // The exit commands only ask for the close, which waits by itself for
    // a command that runs; they are no work of their own to wait for.
    if (CommandHandler h = commandhandler(c.id)) h(w);
    g_current = outercmd;
    return;
  }
  // The end line an inversion left in view (with Quit and Next) belongs to
  // that run: the user's next command starts without it.
  if (!commandrunning()) dropkeptprogresswindows();
  CommandScope busy;
  const plat::Dc outer = mf.maindc;
  mf.maindc = plat::getdc(w);
  if (c.clear) clearpaint(w);
  if (c.store == kStoreOwnId)
    mf.lastcmd = c.id;
  else if (c.store != kStoreNone)
    mf.lastcmd = c.store;
  if (CommandHandler h = commandhandler(c.id)) h(w);
  plat::releasedc(w, mf.maindc);
  mf.maindc = outer;
  g_current = outercmd;
}

}  // namespace

void runcommand(plat::Window w, int id) {
  if (const MainMenuCommand* c = findmaincommand(id)) runrow(w, *c);
}

void maincommand(plat::Window w, plat::WParam wp) {
  const MainMenuCommand* c = findmaincommand(static_cast<int>(plat::loword(wp)));
  if (!c) return;
  // One command at a time: a choice made while another command pumps
  // messages is refused, not queued, so it cannot start after the user has
  // forgotten it (or under a batch run that ends the program).
  if (commandrunning() && !c->whilebusy) {
    msgbeep();
    return;
  }
  runrow(w, *c);
}
