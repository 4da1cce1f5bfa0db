// The headless echo: drawn lines, message boxes and the status line written to a terminal or a log.
#include <cstdio>
#include <iterator>
#include <string>

#include "platform_fixture.h"

namespace {

using namespace plat;
using headless::EchoMode;

TEST(PlatEchoMode, SettingWinsOverTheTerminalAndATerminalRewritesInPlace) {
  struct Case {
    const char* setting;
    bool terminal;
    EchoMode mode;
  } cases[] = {
      {nullptr, true, EchoMode::terminal}, {nullptr, false, EchoMode::off}, {"", true, EchoMode::terminal},
      {"1", false, EchoMode::log},         {"1", true, EchoMode::terminal}, {"0", true, EchoMode::off},
      {"0", false, EchoMode::off},         {"yes", false, EchoMode::off},
  };
  for (const Case& c : cases)
    EXPECT_EQ(headless::echomodefor(c.setting, c.terminal), c.mode)
        << (c.setting ? c.setting : "(unset)") << " terminal " << c.terminal;
}

// The echo goes to a temporary file, read back whole; the clock stands still
// until the test moves it.
class PlatEcho : public plattest::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    headless::usefakeclock(1000);
  }
  void TearDown() override {
    headless::echoto(-1, EchoMode::off);
    std::fclose(out);
    PlatformFixture::TearDown();
  }
  void echo(EchoMode mode, int columns = 80) { headless::echoto(fileno(out), mode, columns); }
  std::string written() {
    std::string s;
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) s += static_cast<char>(c);
    return s;
  }
  // Draws at the left margin of the next row, or at x, y.
  void draw(Window w, Colour colour, const char* text) { draw(w, colour, text, 8, row += 16); }
  void draw(Window w, Colour colour, const char* text, int x, int y) {
    Dc d = getdc(w);
    settextcolor(d, colour);
    textout(d, x, y, text, -1);
  }

  FILE* out = nullptr;
  int row = 0;
};

TEST_F(PlatEcho, TerminalRewritesTheStatusLineInPlaceAndKeepsItBelowTheOtherLines) {
  echo(EchoMode::terminal);
  notestatus("Reading data 10");
  headless::advanceclock(50);
  notestatus("Reading data 20");  // within 100 ms of the last rewrite: not shown
  headless::advanceclock(60);
  notestatus("Reading data 30 completed");
  headless::advanceclock(100);
  notestatus("Reading 40");  // shorter than the line shown: blanks cover the rest
  draw(win, rgb(0, 0, 0), "Iteration 1 : RMS Error 12.3  ");
  draw(win, rgb(255, 0, 0), "The slope of the ground is more than 60 degrees.");
  headless::advanceclock(100);
  notestatus("Solving 1");  // the status line comes back below the lines drawn
  headless::advanceclock(10);
  notestatus("Solving 2");  // kept back, and shown when the computation ends
  headless::echofinish();
  headless::echofinish();  // nothing more: the line is already finished
  EXPECT_EQ(written(), "\rReading data 10"
                       "\rReading data 30 completed"
                       "\rReading 40" + std::string(15, ' ') +
                       "\r" + std::string(10, ' ') + "\r"  // cleared for the drawn lines
                       "Iteration 1 : RMS Error 12.3\n"
                       "! The slope of the ground is more than 60 degrees.\n"
                       "\rSolving 1"
                       "\rSolving 2\n");
}

TEST_F(PlatEcho, TerminalShowsAtMostTenStatusTextsASecondAndTheLastOneAtTheEnd) {
  echo(EchoMode::terminal, 32);
  // Two seconds of updates every 3 ms.
  std::string text;
  for (int i = 0; i < 667; ++i) {
    text = "Forward modelling of block " + std::to_string(i) + " of 667";
    notestatus(text.c_str());
    headless::advanceclock(3);
  }
  headless::echofinish();
  std::string s = written();
  size_t rewrites = 0;
  for (char c : s) rewrites += c == '\r';
  EXPECT_GE(rewrites, 15u) << s;
  EXPECT_LE(rewrites, 21u) << s;
  EXPECT_EQ(s.find('\n'), s.size() - 1) << "one line, finished at the end: " << s;
  // Cut to the width of the terminal less one column; the last text ends it.
  const std::string last = text.substr(0, 31);
  EXPECT_EQ(s.substr(s.size() - last.size() - 2), "\r" + last + "\n") << s;
}

TEST_F(PlatEcho, LogWritesAStatusTextOnlyWhenItsWordsBeforeTheNumbersChange) {
  echo(EchoMode::log);
  for (const char* t : {"Calculation of Jacobian ... 10.0 completed", "Calculation of Jacobian ... 20.0 completed",
                        "Calculation of Jacobian ... 30.0 completed", "Iteration 1: line search",
                        "Iteration 2: line search", "Calculation of Jacobian ... 10.0 completed", "Saving results"})
    notestatus(t);
  draw(win, rgb(0, 0, 0), "Batch file job 1 completed.");
  notestatus("Saving results");
  headless::echofinish();
  EXPECT_EQ(written(),
            "Calculation of Jacobian ... 10.0 completed\n"
            "Iteration 1: line search\n"
            "Calculation of Jacobian ... 10.0 completed\n"
            "Saving results\n"
            "Batch file job 1 completed.\n");
}

TEST_F(PlatEcho, MessageBoxesShowCaptionTextAndTheAnswerTaken) {
  echo(EchoMode::terminal);
  notestatus("Reading");
  headless::answermessagebox(kIdNo);
  EXPECT_EQ(messagebox(win, "Data Error?\nThe slope is steep.", "Warning", kMbYesNo | kMbIconWarning), kIdNo);
  EXPECT_EQ(messagebox(win, "Finished.", "Message", kMbOk | kMbIconInformation), kIdOk);  // default answer
  EXPECT_EQ(written(),
            "\rReading\r" + std::string(7, ' ') + "\r"
            "! Message box [Warning]\n"
            "  Data Error?\n"
            "  The slope is steep.\n"
            "  -> No\n"
            "Message box [Message]\n"
            "  Finished.\n"
            "  -> OK\n");
}

// Only what the program draws on its own top-level windows is its report:
// not its child windows (the Status window among them), not off-screen
// surfaces, and no control characters reach the terminal.
TEST_F(PlatEcho, DrawnLinesComeFromTopLevelWindowsOnlyAndCarryNoControlCharacters) {
  echo(EchoMode::log);
  Window child = createwindow("PlatTestCanvas", "status", kStyleChild | kStyleVisible, 0, 130, 200, 20, win, 5);
  Window popup = createwindow("PlatTestCanvas", "display", kStylePopup | kStyleVisible, 0, 0, 300, 200, win);
  ASSERT_NE(child, nullptr);
  ASSERT_NE(popup, nullptr);
  draw(child, rgb(0, 0, 0), "Inversion status window");
  Surface s = createsurface(50, 50);
  textout(surfacedc(s), 0, 0, "off screen", -1);
  deletesurface(s);
  draw(popup, rgb(211, 0, 0), "Model resistivity section");
  draw(win, rgb(0, 0, 0), "   ");
  draw(win, rgb(0, 0, 255), "Data file /tmp/a\x1b]0;x\x07.dat");
  headless::echofinish();
  EXPECT_EQ(written(), "! Model resistivity section\nData file /tmp/a?]0;x?.dat\n");
}

// A line drawn in pieces along one row is one line; a new row, or a piece
// left of the last one, starts another. Lines without a word are labels of
// a drawing and stay out.
TEST_F(PlatEcho, PiecesAlongARowMakeOneLineAndLinesWithoutAWordAreLeftOut) {
  echo(EchoMode::log);
  draw(win, rgb(0, 0, 0), "Calculating ", 10, 218);
  draw(win, rgb(255, 0, 255), "Wenner array (10%)", 102, 218);
  draw(win, rgb(0, 0, 0), " partial derivative file.", 248, 218);
  draw(win, rgb(0, 0, 0), "      ", 10, 218);  // a blank erasing the row: nothing
  draw(win, rgb(0, 0, 0), "Calculating ", 10, 218);
  draw(win, rgb(0, 0, 0), "dipole-dipole", 102, 218);
  for (int x : {56, 220, 380}) draw(win, rgb(0, 0, 0), "8.0", x, 17);  // axis values
  draw(win, rgb(0, 0, 0), "m.", 1256, 16);
  draw(win, rgb(0, 0, 0), "1 0.0  2.0   118.2   ", 8, 88);  // the reader's running values
  draw(win, rgb(0, 0, 0), "2 2.0  2.0   114.9   ", 8, 88);
  draw(win, rgb(0, 0, 0), "n", 33, 8);
  draw(win, rgb(0, 0, 0), "Iteration 1 RMS error = ", 68, 431);
  draw(win, rgb(0, 0, 0), "17.8 %", 300, 431);
  draw(win, rgb(0, 0, 0), "81.0", 46, 636);  // a number first, then the words of the line
  draw(win, rgb(0, 0, 0), "Resistivity in ohm.m", 273, 636);
  draw(win, rgb(255, 0, 0), "The slope of the ground is more than 60 degrees.", 8, 200);
  headless::echofinish();
  EXPECT_EQ(written(),
            "Calculating Wenner array (10%) partial derivative file.\n"
            "Calculating dipole-dipole\n"
            "Iteration 1 RMS error = 17.8 %\n"
            "81.0 Resistivity in ohm.m\n"
            "! The slope of the ground is more than 60 degrees.\n");
}

// The program's message dialogs: their static texts are the message.
intptr_t closeonok(Window dlg, unsigned msg, WParam wp, LParam) {
  if (msg == kMsgCommand && loword(wp) == kIdOk) enddialog(dlg, kIdOk);
  return msg == kMsgInitDialog ? 1 : 0;
}

TEST_F(PlatEcho, ADialogShowsItsStaticTextsAndTheButtonThatClosedIt) {
  static const ControlTemplate kControls[] = {
      {ControlKind::statictext, 10, "Batch File Error Message!", 8, 8, 150, 10},
      {ControlKind::statictext, 11, "The following file could not be located!", 8, 20, 150, 10},
      {ControlKind::edit, 12, "typed", 8, 32, 80, 12, kCtlTabStop},
      {ControlKind::defpushbutton, kIdOk, "OK", 8, 48, 50, 14, kCtlTabStop},
  };
  static const DialogTemplate kMessage = {"ECHOMESSAGEBOX", "Message", 10, 10, 170, 70, kControls,
                                          static_cast<int>(std::size(kControls))};
  registerdialogtemplate(&kMessage);
  echo(EchoMode::log);
  EXPECT_EQ(dialogbox("EchoMessageBox", win, &closeonok, 0), kIdOk);
  EXPECT_EQ(written(),
            "Dialog [Message]\n"
            "  Batch File Error Message!\n"
            "  The following file could not be located!\n"
            "  -> OK\n");
}

}  // namespace
