// Layout of the settings, message and advice dialogs as drawn: every text fits its control, controls stay inside the dialog and apart; and a few dialogs tried from the keyboard, with screen images.
#include "dialogtestutil.h"
#include "platform/dialogui.h"
#include "settings/layerdialogs.h"

namespace {

using dlgtest::DialogFixture;

InversionSettings& s = invset;

// What is wrong with the layout of a dialog, one line per fault.
std::string& faults() {
  static std::string f;
  return f;
}
plat::DlgProc& inspected() {
  static plat::DlgProc p = nullptr;
  return p;
}
bool& checkedonce() {
  static bool b = false;
  return b;
}

plat::Rect inparent(plat::Window w, plat::Window dlg) {
  plat::Rect r;
  plat::getwindowrect(w, &r);
  plat::Point tl = plat::screentoclient(dlg, plat::Point{r.left, r.top});
  return plat::Rect{tl.x, tl.y, tl.x + r.width(), tl.y + r.height()};
}

// Checks every control once the dialog's first paint has filled them.
void checklayout(plat::Window dlg) {
  plat::Rect client;
  plat::getclientrect(dlg, &client);
  plat::Surface surface = plat::createsurface(8, 8);
  plat::Dc dc = plat::surfacedc(surface);
  const int lineheight = plat::ui::dialogmetrics().height;
  std::vector<std::pair<plat::Window, plat::Rect>> placed;
  for (plat::Window c : plat::ui::controlsof(dlg)) {
    if (!plat::iswindowvisible(c)) continue;
    plat::Rect r = inparent(c, dlg);
    std::string text = plat::windowtext(c);
    std::string name = std::to_string(plat::getdlgctrlid(c)) + " \"" + text + "\"";
    if (r.left < 0 || r.top < 0 || r.right > client.right || r.bottom > client.bottom)
      faults() += "outside the dialog: " + name + "\n";
    int width = plat::ui::labelwidth(dc, text);
    switch (plat::ui::controlkind(c)) {
      case plat::ControlKind::statictext: {
        int lines = static_cast<int>(plat::ui::wraptext(dc, text, r.width()).size());
        if (!text.empty() && lines * lineheight > r.height()) faults() += "text cut: " + name + "\n";
        break;
      }
      case plat::ControlKind::radiobutton:
      case plat::ControlKind::checkbox:
        if (17 + width > r.width()) faults() += "label cut: " + name + "\n";
        break;
      case plat::ControlKind::pushbutton:
      case plat::ControlKind::defpushbutton:
        if (width + 8 > r.width()) faults() += "button label cut: " + name + "\n";
        break;
      case plat::ControlKind::groupbox:
        if (width + 16 > r.width()) faults() += "group title cut: " + name + "\n";
        continue;  // a group box encloses others
      default:
        break;
    }
    for (const auto& [other, o] : placed)
      if (r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom)
        faults() += "overlap: " + name + " and " + std::to_string(plat::getdlgctrlid(other)) + "\n";
    placed.emplace_back(c, r);
  }
  plat::deletesurface(surface);
}

intptr_t layoutproc(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  intptr_t r = inspected()(dlg, msg, wp, lp);
  if (msg == plat::kMsgPaint && !checkedonce()) {
    checkedonce() = true;
    checklayout(dlg);
  }
  return r;
}

class DialogLayout : public DialogFixture {};

TEST_F(DialogLayout, TextsFitAndControlsStayApart) {
  // Long present-setting sentences and wide numbers.
  s.optdamp = 0;
  s.linesearch = 1;
  s.contouropt = 4;
  s.meshtype = 2;
  s.showsections = 0;
  s.vhratio = 0.25f;
  s.dampdepth = 1.95f;
  survey.xfirst = -123456.5f;
  s.jactype = 2;
  s.jaciter = 25;
  float xscale = 150.25f;  // the scale a display window would name
  nameopenerfield(&xscale);
  registermessagetemplates();
  std::vector<std::pair<const char*, plat::DlgProc>> dialogs;
  for (const SettingsDialog& d : settingsdialogs()) dialogs.emplace_back(d.templatename, settingsdialogproc(d.templatename));
  dialogs.emplace_back(kRprogDiaBox, &RprogDiaProc);
  dialogs.emplace_back(kAboutDiaBox, &AboutDiaProc);
  dialogs.emplace_back(kTSupportDiaBox, &TSupportDiaProc);
  dialogs.emplace_back(kSpliceHelpDiaBox, &SpliceHelpDiaProc);
  // The contour dialogs, with wide range values.
  registercontourtemplates();
  const DisplaySettings keptdisplay = dispset;
  dispset.contmin = 0.001234f;
  dispset.contmax = 123456.7f;
  msgline1 = "-123456.78";
  msgline2 = "0.00012";
  for (const auto& [name, proc] :
       {std::pair{kContourChoiceBox, &ContourChoiceProc}, {kContourNegBox, &ContourNegProc},
        {kContourLogBox, &ContourLogProc}, {kContourLinearBox, &ContourLinearProc}, {kUdfDiaBox, &UdfDiaProc},
        {kUdfBWDiaBox, &UdfDiaProc}})
    dialogs.emplace_back(name, proc);
  dialogs.emplace_back(kDlyDiaBox, &DlyDiaProc);
  for (const auto& [name, proc] : dialogs) {
    SCOPED_TRACE(name);
    if (const SettingsDialog* d = findsettingsdialog(name)) preparepresent(*d);
    faults().clear();
    checkedonce() = false;
    inspected() = proc;
    plat::DialogAnswer a;
    a.press = plat::kIdOk;
    plat::headless::answerdialog(name, a);
    plat::dialogbox(name, main, &layoutproc);
    EXPECT_TRUE(checkedonce());
    EXPECT_EQ(faults(), "");
  }
  dispset = keptdisplay;
  // The message dialog with three long lines.
  msgline1 = "Inversion of the data set finished after 25 iterations.";
  msgline2 = "The results are in the file /home/user/surveys/line-12.inv";
  msgline3 = "Next job: /home/user/surveys/line-13.dat";
  plat::headless::usefakeclock();
  faults().clear();
  checkedonce() = false;
  inspected() = &MesspDiaProc;
  plat::dialogbox(kMesspDiaBox, main, &layoutproc);
  EXPECT_EQ(faults(), "");
}

// A few dialogs used from the keyboard alone; each is saved as a screen
// image at its first paint.
TEST_F(DialogLayout, KeyboardDrivesTheDialogs) {
  struct Case {
    const char* templatename;
    const char* keys;  // script lines
    std::function<void()> check;
  };
  const Case cases[] = {
      // Typing replaces the number shown; Tab moves to the next field; Enter is OK.
      {"DampDiaBox", "type 0.5\nkey Tab\ntype 0.02\nkey Enter\n",
       [] {
         EXPECT_FLOAT_EQ(s.dampinit, 0.5f);
         EXPECT_FLOAT_EQ(s.dampmin, 0.02f);
       }},
      // The focus starts on the checked radio button; Down checks the next.
      {"LinescDiaBox", "key Down\nkey Enter\n", [] { EXPECT_EQ(s.linesearch, 1); }},
      // Esc is Cancel: the click made with the arrows is undone.
      {"OciDiaBox", "key Up\nkey Esc\n", [] { EXPECT_EQ(s.contouropt, 2); }},
      {"TopoDiaBox", "type 4\nkey Tab\nkey Down\nkey Enter\n",
       [] {
         EXPECT_FLOAT_EQ(s.topodamp, 4.0f);
         EXPECT_EQ(s.tcal, 2);
       }},
      {"NitDiaBox", "type 12\nkey Enter\n", [] { EXPECT_EQ(s.niter, 12); }},
      {"BufferDiaBox", "key Esc\n", [] {}},
      // Tab goes on to the next radio group.
      {"FontChoiceBox", "key Down\nkey Tab\nkey Down\nkey Enter\n",
       [] {
         EXPECT_EQ(dispset.fontchoice, 1);
         EXPECT_EQ(dispset.fontbold, 1);
       }},
  };
  dispset.fontchoice = 0;
  dispset.fontbold = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templatename);
    setinvdefaults(invset);
    drivebykeys(c.templatename, c.keys);
    c.check();
  }
}

}  // namespace
