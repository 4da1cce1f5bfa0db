// The headless backend: scripted answers, the transcript, script files, the composed screen, menus and control values.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform_fixture.h"

namespace {

using namespace plat;
using plattest::PlatformFixture;

// Tests in this suite use the fixture's win and dc. The script tests further down are plain TESTs
// instead, because each makes its own backend while the environment variables are set.
class PlatHeadless : public PlatformFixture {};

TEST_F(PlatHeadless, MessageBoxesTakeScriptedAnswersInOrderThenTheirDefaults) {
  // Answers form a queue, one taken per box. The third is used up by the OK box although it does
  // not fit, which is why pendinganswers() is 0 afterwards and the default cases below start from
  // an empty queue.
  headless::answermessagebox(kIdNo);
  headless::answermessagebox(kIdCancel);
  headless::answermessagebox(kIdYes);  // not a button of an OK box: the default instead
  EXPECT_EQ(messagebox(win, "Go on?", "Message", kMbYesNo | kMbIconQuestion), kIdNo);
  EXPECT_EQ(messagebox(win, "Save?", "Message", kMbOkCancel), kIdCancel);
  EXPECT_EQ(messagebox(win, "Done", "Message", kMbOk), kIdOk);
  EXPECT_EQ(headless::pendinganswers(), 0);
  struct Case {
    unsigned flags;
    int answer;
  } defaults[] = {
      {kMbOk | kMbIconWarning, kIdOk}, {kMbOkCancel, kIdOk}, {kMbYesNo, kIdYes},
      {kMbYesNo | kMbDefButton2, kIdNo}, {kMbYesNoCancel, kIdYes},
  };
  // With nothing queued, the flags alone decide: the first button wins unless kMbDefButton2 moves
  // the default, so a Yes/No box gives kIdYes without it and kIdNo with it. A null owner window is
  // accepted.
  for (const Case& c : defaults) EXPECT_EQ(messagebox(nullptr, "text", "cap", c.flags), c.answer) << c.flags;
  auto boxes = headless::entries(EventKind::messagebox);
  // Three scripted boxes plus five defaulted ones: a box is recorded whether or not an answer was
  // waiting for it.
  ASSERT_EQ(boxes.size(), 8u);
  EXPECT_EQ(boxes[0].caption, "Message");
  EXPECT_EQ(boxes[0].text, "Go on?");
  EXPECT_EQ(boxes[0].flags, unsigned(kMbYesNo | kMbIconQuestion));
  EXPECT_EQ(boxes[0].answer, kIdNo);
  EXPECT_EQ(boxes[0].window, win);
}

TEST_F(PlatHeadless, FileDialogsTakeScriptedPathsAndMakeTheirFolderCurrent) {
  std::string here = currentfolder();
  std::string pattern = ::testing::TempDir() + "/platfdXXXXXX";
  // mkdtemp replaces the X's inside the string itself, so pattern holds the real folder name only
  // after this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  std::string folder = pattern + "/";
  // A bare name, to be completed from the dialog's own fields: initialdir goes in front and defext
  // behind, so "results" becomes folder + "results.inv". The "*.inv" first put in d.file is
  // overwritten by that result.
  headless::answerfiledialog("results");
  headless::cancelfiledialog();
  FileDialog d;
  d.title = "File Name for Inversion Results";
  d.file = "*.inv";
  d.filters = {{"Inversion files (*.inv)", "*.inv"}, {"All Files (*.*)", "*.*"}};
  d.defext = "inv";
  d.initialdir = folder;
  ASSERT_TRUE(getsavefilename(d));
  EXPECT_EQ(d.file, folder + "results.inv");
  EXPECT_EQ(d.filetitle, "results.inv");
  char real[4096];
  // The current folder comes back with links and doubled slashes resolved, while d.file keeps the
  // folder as it was given. The comparison therefore needs the resolved path, plus the closing
  // slash that realpath leaves off.
  ASSERT_NE(realpath(folder.c_str(), real), nullptr);
  EXPECT_EQ(currentfolder(), std::string(real) + "/");
  FileDialog o;
  o.title = "Input 2D resistivity data file";
  EXPECT_FALSE(getopenfilename(o));  // cancelled
  EXPECT_FALSE(getopenfilename(o));  // nothing scripted: cancelled too
  auto seen = headless::entries(EventKind::filedialog);
  // Cancelled dialogs are recorded as well, with answer 0, whether the cancel was scripted or came
  // from an empty queue.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].caption, "File Name for Inversion Results");
  EXPECT_EQ(seen[0].text, folder + "results.inv");
  EXPECT_EQ(seen[0].flags, 1u);
  EXPECT_EQ(seen[1].answer, 0);
  // Go back before removing the folder, so that the current folder is not left naming one that no
  // longer exists.
  setcurrentfolder(here.c_str());
  rmdir(folder.c_str());
}

TEST_F(PlatHeadless, TranscriptRecordsTextsDrawnBeepsStatusAndPrograms) {
  // Red sits in the lowest byte of a colour, so rgb(5, 0, 0) is the value 5 and the transcript
  // line checked below prints it as #000005, not #050000.
  settextcolor(dc, rgb(5, 0, 0));
  textout(dc, 8, 12, "Inverting data set demo...", -1);
  Surface s = createsurface(100, 100);
  textout(surfacedc(s), 0, 0, "off screen", -1);  // not on a window: not recorded
  deletesurface(s);
  messagebeep(kMbIconWarning);
  notestatus("Iteration 1 : RMS Error  12.34");
  startprogram({"vorandel.exe"});
  auto drawn = headless::entries(EventKind::text);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].window, win);
  EXPECT_EQ(drawn[0].x, 8);
  EXPECT_EQ(drawn[0].y, 12);
  EXPECT_EQ(drawn[0].colour, rgb(5, 0, 0));
  EXPECT_EQ(drawn[0].text, "Inverting data set demo...");
  // at(0) throws on an empty list, so a missing beep fails the test instead of reading past the
  // end.
  EXPECT_EQ(headless::entries(EventKind::beep).at(0).flags, unsigned(kMbIconWarning));
  EXPECT_EQ(headless::texts(EventKind::status), std::vector<std::string>{"Iteration 1 : RMS Error  12.34"});
  auto prog = headless::entries(EventKind::program);
  ASSERT_EQ(prog.size(), 1u);
  EXPECT_EQ(prog[0].argv, std::vector<std::string>{"vorandel.exe"});
  std::string all = headless::transcripttext();
  EXPECT_NE(all.find("text on PlatTestCanvas at (8,12) colour #000005: Inverting data set demo..."), std::string::npos) << all;
  headless::cleartranscript();
  EXPECT_TRUE(headless::transcript().empty());
}

// Reads in binary so that the BMP bytes checked later arrive unchanged. A file that cannot be
// opened gives an empty string, which then fails the caller's checks.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A run of a program under a script file: answers and input come from the
// file, and the transcript goes to another.
TEST(PlatHeadlessScript, ScriptFileDrivesAnswersAndInputAndWritesTheTranscript) {
  std::string base = ::testing::TempDir() + "/platscript";
  std::string script = base + ".txt", out = base + ".log";
  // The indented lines belong to the dialog line above them: together they make one DialogAnswer
  // with a text for item 755, a click on 993 and the closing button 1.
  std::ofstream(script) << "# answers\nmsgbox no\nfile /tmp/x.dat\ndialog DampDiaBox\n  text 755 0.2\n  click 993\n"
                        << "  press 1\nkey q\ntype ab\n";
  std::remove(out.c_str());
  setenv("KALVORIN_SCRIPT", script.c_str(), 1);
  setenv("KALVORIN_TRANSCRIPT", out.c_str(), 1);
  std::string why;
  Backend* b = createheadlessbackend(&why);
  // Both variables can go already, before any answer is used or the log is read: the backend takes
  // the two paths when it is created. Clearing them here also keeps them from backends made later
  // in this process.
  unsetenv("KALVORIN_SCRIPT");
  unsetenv("KALVORIN_TRANSCRIPT");
  ASSERT_NE(b, nullptr) << why;
  headless::reset();
  installbackend(b);
  WindowClass wc;
  wc.name = "PlatScriptMain";
  wc.proc = &plattest::plainproc;
  registerclass(wc);
  Window w = createwindow("PlatScriptMain", "main", kStyleVisible, 0, 0, 100, 100);
  EXPECT_EQ(messagebox(w, "Quit?", "Message", kMbYesNo), kIdNo);
  FileDialog d;
  EXPECT_TRUE(getopenfilename(d));
  EXPECT_EQ(d.file, "/tmp/x.dat");
  DialogAnswer a;
  // The backend is asked directly, so no dialog template is needed. The name matches without
  // regard to case: the script says DampDiaBox.
  ASSERT_TRUE(b->answerdialog("dampdiabox", &a));
  EXPECT_EQ(a.press, 1);
  ASSERT_EQ(a.texts.size(), 1u);
  EXPECT_EQ(a.texts[0].first, 755);
  EXPECT_EQ(a.texts[0].second, "0.2");
  EXPECT_EQ(a.clicks, std::vector<int>{993});
  // Input arrives when the program would wait: key q, then 'a' and 'b'.
  std::string typed;
  Msg m;
  // Characters are collected from kMsgChar only, so the q of the key line must pass through
  // translatemessage to be counted. The limit of 50 rounds ends the loop even if getmessage never
  // returns false.
  for (int i = 0; i < 50 && getmessage(&m); ++i) {
    translatemessage(&m);
    if (m.message == kMsgChar) typed += static_cast<char>(m.wparam);
    dispatchmessage(&m);
  }
  EXPECT_EQ(typed, "qab");
  // The log is read while the backend is still installed, so its entries must reach the file as
  // they happen and not at shutdown.
  std::string log = slurp(out);
  EXPECT_NE(log.find("messagebox [Message] Quit? (flags 0x3) -> 7"), std::string::npos) << log;
  EXPECT_NE(log.find("end of input"), std::string::npos) << log;
  headless::reset();
}

TEST(PlatHeadlessScript, AScriptErrorNamesItsLine) {
  std::string script = ::testing::TempDir() + "/platscript_bad.txt";
  std::ofstream(script) << "msgbox yes\n\nmsgbox perhaps\n";
  setenv("KALVORIN_SCRIPT", script.c_str(), 1);
  std::string why;
  Backend* b = createheadlessbackend(&why);
  unsetenv("KALVORIN_SCRIPT");
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(why.find("line 3"), std::string::npos) << why;
}

// Script lines name windows by class; a class name with blanks is quoted.
std::vector<std::string> g_scriptlog;
// Shared by both window classes below. The caption at the front of each entry tells which window
// got the message, and everything still goes on to defwindowproc.
LResult scriptlogproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgCommand) g_scriptlog.push_back(windowtext(w) + " command " + std::to_string(loword(wp)));
  if (msg == kMsgLButtonDown)
    g_scriptlog.push_back(windowtext(w) + " click " + std::to_string(lparamx(lp)) + "," + std::to_string(lparamy(lp)));
  return defwindowproc(w, msg, wp, lp);
}

TEST(PlatHeadlessScript, MenuAndMouseLinesNameQuotedClassesWithBlanks) {
  std::string script = ::testing::TempDir() + "/platscript_classes.txt";
  // The lines alternate between the two classes, so sending everything to one window cannot give
  // the expected log. The two blanks before 7 check that extra spacing after a quoted name is
  // skipped.
  std::ofstream(script) << "menu \"Plat Script Win\" 712\nmenu PlatScriptOther 601\n"
                        << "mouse \"Plat Script Win\"  7 8\nmouse PlatScriptOther 3 4\n";
  // The variable stays set until the end of the test, because the malformed scripts below are
  // written to the same path and read by new backends.
  setenv("KALVORIN_SCRIPT", script.c_str(), 1);
  std::string why;
  Backend* b = createheadlessbackend(&why);
  ASSERT_NE(b, nullptr) << why;
  headless::reset();
  installbackend(b);
  static const MenuItemTemplate items[] = {{"&Read", 712}, {"&Help", 601}};
  static const MenuTemplate menu = {"PlatScriptMenu", items, 2};
  registermenutemplate(&menu);
  for (const char* cls : {"PlatScriptOther", "Plat Script Win"}) {
    WindowClass wc;
    wc.name = cls;
    wc.proc = &scriptlogproc;
    ASSERT_TRUE(registerclass(wc));
  }
  // The first window is the main one, where a misread class would land.
  Window other = createwindow("PlatScriptOther", "other", kStyleOverlappedWindow | kStyleVisible, 0, 0, 200, 150,
                              nullptr, 0, loadmenu("PlatScriptMenu"));
  // Both windows carry the same menu, so a command id alone would not show which of them it
  // reached. This one stands at x = 300, yet its click must arrive as 7,8: mouse lines count from
  // the window, not from the screen.
  Window spaced = createwindow("Plat Script Win", "spaced", kStyleOverlappedWindow | kStyleVisible, 300, 0, 200,
                               150, nullptr, 0, loadmenu("PlatScriptMenu"));
  ASSERT_NE(other, nullptr);
  ASSERT_NE(spaced, nullptr);
  g_scriptlog.clear();
  Msg m;
  for (int i = 0; i < 50 && getmessage(&m); ++i) {
    translatemessage(&m);
    dispatchmessage(&m);
  }
  std::vector<std::string> want = {"spaced command 712", "other command 601", "spaced click 7,8", "other click 3,4"};
  EXPECT_EQ(g_scriptlog, want);
  headless::reset();

  struct Bad { const char* line; } bad[] = {{"menu \"Plat Script Win 712"}, {"menu \"\" 712"}, {"mouse \"Plat Script Win\" 7"}, {"menu 712"}};
  for (const Bad& c : bad) {
    // The temporary stream closes at the end of this statement, so the whole script is on disk
    // before the next backend reads it.
    std::ofstream(script) << "msgbox ok\n" << c.line << "\n";
    EXPECT_EQ(createheadlessbackend(&why), nullptr) << c.line;
    EXPECT_NE(why.find("line 2"), std::string::npos) << c.line << ": " << why;
  }
  unsetenv("KALVORIN_SCRIPT");
}

// The screen shows top-level windows with caption and menu bar, and children
// on top of their parents; a BMP of a window holds its pixels.
TEST_F(PlatHeadless, ScreenComposesWindowsAndBmpHoldsTheirPixels) {
  static const MenuItemTemplate file[] = {{"&Read data file", 712}, {"E&xit", 205, kMenuGrayed}};
  static const MenuItemTemplate bar[] = {{"&File", 0, 0, file, 2}, {"&Help", 601}};
  static const MenuTemplate menu = {"PlatTestMenu", bar, 2};
  registermenutemplate(&menu);
  // Menu templates are found by name without regard to case: this one was registered as
  // PlatTestMenu.
  Menu m = loadmenu("plattestmenu");
  ASSERT_NE(m, nullptr);
  Window top = createwindow("PlatTestCanvas", "Main", kStyleOverlappedWindow, 100, 50, 300, 200, nullptr, 0, m);
  // The window was created without kStyleVisible, so it must be shown before the composed screen
  // can hold it.
  showwindow(top, kShowNormal);
  Rect cr;
  getclientrect(top, &cr);
  EXPECT_EQ(cr.bottom, 200 - 20 - 20);  // caption and menu bar
  // The border takes one pixel on each side, leaving a 28 by 18 client area. With top's client
  // origin at (100, 90) on the screen, the child's first client pixel is at (100 + 10 + 1, 90 + 10
  // + 1) = (111, 101).
  Window child = createwindow("PlatTestCanvas", "", kStyleChild | kStyleBorder | kStyleVisible, 10, 10, 30, 20, top, 3);
  setpixel(getdc(top), 0, 0, rgb(9, 9, 9));
  fillrect(getdc(child), Rect{0, 0, 28, 18}, stockbrush(StockBrush::black));
  EXPECT_EQ(headless::screenpixel(100, 50 + 40), rgb(9, 9, 9));    // client origin of top
  EXPECT_EQ(headless::screenpixel(100 + 11, 90 + 11), kBlack);     // inside the child
  EXPECT_EQ(headless::pixel(top, 11, 11), kWhite);                 // the parent's own pixels are its own
  EXPECT_EQ(headless::screenpixel(5, 5), rgb(0, 128, 128));        // desktop

  std::string path = ::testing::TempDir() + "/plat_window.bmp";
  ASSERT_TRUE(headless::savebmp(top, path.c_str()));
  std::string b = slurp(path);
  ASSERT_GE(b.size(), 54u);
  // Assembles a little-endian number. Each char goes through uint8_t first, since a signed char
  // above 127 would otherwise fill the upper bytes with ones.
  auto u32 = [&](size_t o) { return uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 | uint32_t(uint8_t(b[o + 2])) << 16 | uint32_t(uint8_t(b[o + 3])) << 24; };
  EXPECT_EQ(b.substr(0, 2), "BM");
  // A BMP header keeps the width at offset 18 and the height at 22. The height is 160, so only the
  // client area is saved, without caption and menu bar.
  EXPECT_EQ(u32(18), 300u);
  EXPECT_EQ(u32(22), 160u);
  // BMP rows are padded to a multiple of four bytes; 300 * 3 = 900 already is one, so no padding
  // enters the size. A width such as 301 would need it.
  size_t stride = 300 * 3;
  EXPECT_EQ(b.size(), 54 + stride * 160);
  // Top-left pixel: the last row of the file, blue-green-red.
  size_t at = 54 + stride * 159;
  EXPECT_EQ(uint8_t(b[at]), 9);
  // Three bytes on is the blue of the next pixel, still white: only the one pixel set above
  // changed.
  EXPECT_EQ(uint8_t(b[at + 3]), 255);
  std::remove(path.c_str());

  // Menu states and commands.
  EXPECT_EQ(checkmenuitem(m, 712, true), 0);
  EXPECT_EQ(checkmenuitem(m, 712, false), int(kMenuChecked));
  EXPECT_EQ(enablemenuitem(m, 205, true), 0);
  EXPECT_EQ(checkmenuitem(m, 9999, true), -1);
  // Item 205 was grayed in its template and can be chosen only because it has been enabled by now;
  // 601, just disabled, is refused. The command is queued and not sent directly, so peekmessage
  // can fetch it.
  EXPECT_TRUE(choosemenuitem(top, 205));
  enablemenuitem(m, 601, false);
  EXPECT_FALSE(choosemenuitem(top, 601));
  Msg msg;
  ASSERT_TRUE(peekmessage(&msg, true));
  EXPECT_EQ(msg.message, unsigned(kMsgCommand));
  EXPECT_EQ(loword(msg.wparam), 205u);
  EXPECT_EQ(hiword(msg.wparam), 0u);
}

TEST_F(PlatHeadless, ControlValuesOfDialogItems) {
  Window items[4];
  for (int i = 0; i < 4; ++i)
    items[i] = createwindow("PlatTestCanvas", "", kStyleChild | kStyleVisible, 0, 20 * i, 50, 18, win, 100 + i);
  // The whole text must be a number, apart from blanks around it: "12abc" gives 0, not 12.
  // 4294967295 is the largest unsigned value and one more is refused instead of wrapping to 0. A
  // signed -5 comes back as its unsigned bit pattern, 4294967291.
  struct Case {
    const char* text;
    bool issigned;
    bool ok;
    unsigned value;
  } cases[] = {
      {"42", false, true, 42},           {"  17 ", false, true, 17},         {"", false, false, 0},
      {"12abc", false, false, 0},        {"-5", false, false, 0},            {"-5", true, true, unsigned(-5)},
      {"4294967295", false, true, 4294967295u}, {"4294967296", false, false, 0}, {"0.25", false, false, 0},
  };
  for (const Case& c : cases) {
    setdlgitemtext(win, 100, c.text);
    // Starts as true so that a failing conversion has to write false; the returned 0 alone could
    // also be a valid number.
    bool ok = true;
    EXPECT_EQ(getdlgitemint(win, 100, &ok, c.issigned), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
  setdlgitemint(win, 101, 2100);
  char buf[8];
  EXPECT_EQ(getdlgitemtext(win, 101, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "2100");
  // The size counts the closing zero and the result does not: 3 bytes hold "21" and its
  // terminator, so 2 is returned.
  EXPECT_EQ(getdlgitemtext(win, 101, buf, 3), 2);  // cut to the buffer
  EXPECT_STREQ(buf, "21");
  checkdlgbutton(win, 103, kChecked);
  checkradiobutton(win, 100, 102, 101);
  EXPECT_EQ(isdlgbuttonchecked(win, 100), kUnchecked);
  EXPECT_EQ(isdlgbuttonchecked(win, 101), kChecked);
  EXPECT_EQ(isdlgbuttonchecked(win, 103), kChecked);  // outside the range: untouched
  setscrollrange(items[2], kBarControl, 0, 30);
  // Returns the previous position, 0, and not the one just set.
  EXPECT_EQ(setscrollpos(items[2], kBarControl, 45), 0);
  EXPECT_EQ(getscrollpos(items[2], kBarControl), 30);  // kept inside the range
  // An unknown template gives -1 without opening anything, so the null dialog procedure is never
  // called.
  EXPECT_EQ(dialogbox("NoSuchTemplateKal", win, nullptr), -1);
}

}  // namespace
