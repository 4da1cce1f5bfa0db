// The display-settings commands of the Cylindrical Sections Window: the
// option commands with this window's ranges and refusals, reversing the
// colour scheme and changing the colour mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cyldisplay/cylwindowstate.h"
#include "data/colourtable.h"
#include "settings/dialogs.h"
#include "frame/cylwindowfixture.h"
#include "settings/displaysettings.h"

namespace frametest {
namespace {

// Compared whole with the message box text, so the wording has to match the program's string
// character for character.
const std::string kNotRelevant = "Hello, there is option is not relevant to this data set!";

// The helpers follow one pattern: open a window on a written file, queue the answer, then send the
// command. The answer must come first, because the dialog opens while the command is being handled
// and takes what is queued.
class CylOptions : public CylWindowFixture {
 protected:
  // The file written here gives a model of 2 layers and 24 data points, which the first test
  // asserts before it relies on them.
  plat::Window openwenner() {
    const std::string path = home.file("line.inv");
    WennerResults r;
    r.write(path, 2);
    return openon(path);
  }
  static void windowcommand(plat::Window d, int id) {
    plat::sendmessage(d, plat::kMsgCommand, plat::makewparam(static_cast<unsigned>(id), 0), 0);
  }
  // Clicks are control ids, texts pair an edit field's id with what is typed there, and the button
  // ends the dialog. It is static, like fittedscale, so that the captureless lambdas of the case
  // tables can call it.
  static void answer(const char* dialog, int button, std::vector<int> clicks = {},
                     std::vector<std::pair<int, std::string>> texts = {}) {
    plat::DialogAnswer a;
    a.clicks = std::move(clicks);
    for (auto& t : texts) a.texts.push_back({t.first, t.second});
    a.press = button;
    hl::answerdialog(dialog, a);
  }
  // The scale the window's layout rule gives for the present window and a reserve of pixels.
  static float fittedscale(int reserve) {
    // The depth is the larger of the last datum's and the last block's, so both tables must hold
    // at least one entry and the client height must exceed the reserve. With depth 3, spacing 12,
    // height 600 and reserve 248 the result is 3 * 3 * 12 / 352, about 0.307; a larger reserve
    // gives a larger value.
    const CylWindowState& w = cylwin;
    float depth = w.daty[static_cast<size_t>(w.res.mdata - 1)];
    depth = std::max(depth, w.blkz[static_cast<size_t>(w.res.nblocks - 1)]);
    return 3.0f * depth * w.pxspac / static_cast<float>(w.clienth - reserve);
  }
};

// The cases share one window and run in order, so a case's setup writes the state its check
// depends on instead of trusting what the previous case left.
TEST_F(CylOptions, OptionCommandsTable) {
  const plat::Window d = openwenner();
  ASSERT_EQ(cylwin.res.nlayers, 2);
  ASSERT_EQ(cylwin.res.mdata, 24);
  // Taken once as a local so that the checks of command 527 can capture it by value.
  const int lineh = cylwin.lineh;
  struct Case {
    const char* name;
    int id;
    std::function<void()> setup;  // the state before and the answers queued
    std::function<void()> check;
    std::vector<std::string> boxes;  // the message boxes expected
  };
  // The first part of the box states the setting before the answer, so the case that ends with the
  // dots hidden still expects the "are displayed" text.
  const std::string dotsyes = "The present setting is :-\nLocation of the datum points are displayed.\n";
  const std::string dotsno = "The present setting is :-\nLocation of the datum points are not displayed.\n";
  const std::string dotsrest =
      "The location of the datum points in the\npseudosections are usually indicated by dots.\nIn the model section, "
      "the centre of the model\nblocks are similarly marked.\n\nClick Yes to display the dots.\nClick No not to "
      "display the dots.\n";
  const Case cases[] = {
      {"528 factor 2", 528,
       [] {
         // The factor applies to the default scale, not to the present one: 2 * 0.25 = 0.5, where
         // 2 * 0.8 would give 1.6.
         cylwin.vscale = 0.8f, cylwin.vscaledef = 0.25f;
         answer("VtsfDiaBox", plat::kIdOk, {}, {{2846, "2"}});
       },
       [] { EXPECT_FLOAT_EQ(cylwin.vscale, 0.5f); }, {}},
      {"528 factor 0.15 restores the default", 528,
       [] {
         // 0.15 is not used as a factor, which would give 0.0375; the present 0.8 is replaced by
         // the default 0.25 itself.
         cylwin.vscale = 0.8f, cylwin.vscaledef = 0.25f;
         answer("VtsfDiaBox", plat::kIdOk, {}, {{2846, "0.15"}});
       },
       [] { EXPECT_FLOAT_EQ(cylwin.vscale, 0.25f); }, {}},
      {"528 factor 0.1 ignored", 528,
       [] {
         // At 0.1 neither the factor nor the default is applied, so 0.8 stays.
         cylwin.vscale = 0.8f, cylwin.vscaledef = 0.25f;
         answer("VtsfDiaBox", plat::kIdOk, {}, {{2846, "0.1"}});
       },
       [] { EXPECT_FLOAT_EQ(cylwin.vscale, 0.8f); }, {}},
      {"531 0.2 becomes 0.5", 531,
       [] {
         // Values typed for the spacing are held to the range 0.5 to 100; this case tests the
         // lower end and the next one the upper.
         cylwin.pxspac = 12;
         answer("HrpsDiaBox", plat::kIdOk, {}, {{853, "0.2"}});
       },
       [] { EXPECT_FLOAT_EQ(cylwin.pxspac, 0.5f); }, {}},
      {"531 250 becomes 100", 531,
       [] {
         cylwin.pxspac = 12;
         answer("HrpsDiaBox", plat::kIdOk, {}, {{853, "250"}});
       },
       [] { EXPECT_FLOAT_EQ(cylwin.pxspac, 100.0f); }, {}},
      {"531 cancelled", 531,
       [] {
         cylwin.pxspac = 12;
         answer("HrpsDiaBox", plat::kIdCancel, {}, {{853, "40"}});
       },
       [] { EXPECT_FLOAT_EQ(cylwin.pxspac, 12.0f); }, {}},
      {"526 one section gives two", 526,
       [] {
         // Starts with three sections on. The one-section choice still leaves two, measured and
         // model, and switches off the calculated one.
         cylwin.ndisp = 3, cylwin.secflags = {1, 1, 1};
         answer("NsdlDiaBox", plat::kIdOk, {2837});
       },
       [] {
         EXPECT_EQ(cylwin.ndisp, 2);
         EXPECT_EQ(cylwin.secflags.measured, 1);
         EXPECT_EQ(cylwin.secflags.calculated, 0);
         EXPECT_EQ(cylwin.secflags.model, 1);
       },
       {}},
      {"526 three sections", 526,
       [] {
         cylwin.ndisp = 2, cylwin.secflags = {1, 0, 1};
         answer("NsdlDiaBox", plat::kIdOk, {2839});
       },
       [] {
         EXPECT_EQ(cylwin.ndisp, 3);
         EXPECT_EQ(cylwin.secflags.calculated, 1);
       },
       {}},
      {"527 cancelled still rescales", 527,
       [] {
         // 99 is a marker no fitted scale should equal, so the check can tell that both scales
         // were recomputed although Cancel left the difference type at 0.
         cylwin.difftype = 0, cylwin.vscale = cylwin.vscaledef = 99.0f;
         answer("ApdfDiaBox", plat::kIdCancel, {2843});
       },
       [lineh] {
         EXPECT_EQ(cylwin.difftype, 0);
         EXPECT_NEAR(cylwin.vscale, fittedscale(14 * lineh + 24), 1e-5f);
         EXPECT_EQ(cylwin.vscaledef, cylwin.vscale);
       },
       {}},
      {"527 difference pseudosection", 527,
       [] {
         // Showing the difference pseudosection reserves two more line heights and 24 more pixels:
         // with a line height of 16 the reserve grows from 248 to 304.
         cylwin.difftype = 0, cylwin.vscale = cylwin.vscaledef = 99.0f;
         answer("ApdfDiaBox", plat::kIdOk, {2843});
       },
       [lineh] {
         EXPECT_EQ(cylwin.difftype, 1);
         EXPECT_NEAR(cylwin.vscale, fittedscale(16 * lineh + 48), 1e-5f);
       },
       {}},
      {"529 shown, answered No", 529,
       [] {
         cylwin.showdatum = 1;
         hl::answermessagebox(plat::kIdNo);
       },
       [] { EXPECT_EQ(cylwin.showdatum, 0); }, {dotsyes + dotsrest}},
      {"529 hidden, answered Yes", 529,
       [] {
         cylwin.showdatum = 0;
         hl::answermessagebox(plat::kIdYes);
       },
       [] { EXPECT_EQ(cylwin.showdatum, 1); }, {dotsno + dotsrest}},
      {"530 conductivity", 530,
       [] {
         cylwin.condflag = 0;
         answer("RscdDiaBox", plat::kIdOk, {2850});
       },
       [] { EXPECT_EQ(cylwin.condflag, 1); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setup runs before the transcript is cleared, so the boxes compared below come from the
    // command alone. No answer left pending shows that the expected dialog or box really opened.
    c.setup();
    hl::cleartranscript();
    windowcommand(d, c.id);
    EXPECT_EQ(cylwin.curcmd, c.id);
    EXPECT_EQ(hl::pendinganswers(), 0);
    c.check();
    EXPECT_EQ(boxtexts(), c.boxes);
  }
  // The shared menu's contour-line item does nothing here.
  cylwin.curcmd = 0;
  // The option commands above store their id in curcmd, cancelled or not, so a value still 0 shows
  // that this id was not taken up.
  windowcommand(d, 1590);
  EXPECT_EQ(cylwin.curcmd, 0);

  // A cross-borehole file: four of the options refuse, without a dialog.
  const std::string bore = home.file("bore.inv");
  writeborehole(bore);
  // Command 520 takes this answer for its file dialog. Pending messages are then dispatched before
  // the borehole flag is read, and the assertion guards the refusals below against a file that did
  // not load.
  hl::answerfiledialog(bore);
  windowcommand(d, 520);
  hl::dispatchpending();
  ASSERT_EQ(cylwin.res.boreflag, 1);
  for (int id : {526, 527, 529, 532}) {
    SCOPED_TRACE(id);
    hl::cleartranscript();
    windowcommand(d, id);
    EXPECT_EQ(boxtexts(), std::vector<std::string>{kNotRelevant});
    EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty());
  }
}

// The resistivity-or-IP and pole-dipole-direction choices: their refusals, the
// present choice handed to the dialog, and no side-by-side models with one layer.
TEST_F(CylOptions, IpAndPoleDipoleChoicesTable) {
  const plat::Window d = openwenner();
  const std::string noip = "Hello, there is no IP data to display!";
  constexpr int kNone = -1;  // no dialog expected
  struct Case {
    const char* name;
    int id;
    int iptype, nlayers, earray, ndatfwd, ndatrev, boreflag;
    // For ipdisplay 0 is resistivity, 1 is IP and 2 is both; for pdreverse 0 is forward and 1 is
    // reverse.
    int ipbefore, pdbefore;
    int click, press;  // radio clicked and button pressed in the dialog
    std::string box;      // the refusal expected, empty for none
    std::string present;  // msgline1 while the dialog is open
    int ipafter, pdafter;
  };
  const std::string res = "Resistivity data is displayed", ip = "IP data is displayed",
                    both = "Resistivity and IP models are displayed",
                    fwd = "Measurements in forward direction is displayed",
                    rev = "Measurements in reverse direction is displayed";
  // Refusals also reset the choice: without IP data ipdisplay goes from 2 to 0, and a refused 1524
  // puts pdreverse back to 0. The one-layer rule holds for both commands and after a refusal too,
  // turning 2 into 0. Command 1524 opens its dialog for array 6 with data in both directions and
  // no borehole flag.
  const Case cases[] = {
      {"1523 no IP", 1523, 0, 2, 1, 24, 0, 0, 2, 0, kNone, 0, noip, "", 0, 0},
      {"1523 resistivity to IP", 1523, 1, 2, 1, 24, 0, 0, 0, 0, 980, plat::kIdOk, "", res, 1, 0},
      {"1523 IP to both", 1523, 1, 2, 1, 24, 0, 0, 1, 0, 981, plat::kIdOk, "", ip, 2, 0},
      {"1523 both with one layer", 1523, 1, 1, 1, 24, 0, 0, 2, 0, 981, plat::kIdOk, "", both, 0, 0},
      {"1523 cancelled", 1523, 1, 2, 1, 24, 0, 0, 1, 0, 979, plat::kIdCancel, "", ip, 1, 0},
      {"1524 not pole-dipole", 1524, 1, 1, 1, 24, 0, 0, 2, 1, kNone, 0, kNotRelevant, "", 0, 0},
      {"1524 forward only", 1524, 0, 2, 6, 24, 0, 0, 1, 1, kNone, 0, kNotRelevant, "", 1, 0},
      {"1524 reverse only", 1524, 0, 2, 6, 0, 24, 0, 0, 1, kNone, 0, kNotRelevant, "", 0, 0},
      {"1524 cross-borehole", 1524, 0, 2, 6, 12, 12, 1, 0, 1, kNone, 0, kNotRelevant, "", 0, 0},
      {"1524 forward to reverse", 1524, 0, 2, 6, 12, 12, 0, 0, 0, 998, plat::kIdOk, "", fwd, 0, 1},
      {"1524 reverse to forward, one layer", 1524, 1, 1, 6, 12, 12, 0, 2, 1, 997, plat::kIdOk, "", rev, 0, 0},
  };
  CylDisplayState& r = cylwin.res;
  // The cases overwrite fields of the loaded results instead of loading a file for each
  // combination. The order here must match the indices used to restore them at the end; ndatfwd
  // comes last because it belongs to the window state, not to the results.
  const int saved[] = {r.iptype, r.nlayers, r.earray, r.ndatrev, r.boreflag, cylwin.ndatfwd};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    r.iptype = c.iptype, r.nlayers = c.nlayers, r.earray = c.earray, r.ndatrev = c.ndatrev, r.boreflag = c.boreflag;
    cylwin.ndatfwd = c.ndatfwd;
    dispset.ipdisplay = c.ipbefore, dispset.pdreverse = c.pdbefore;
    // Cleared so that text left by an earlier case cannot satisfy the check of the present choice.
    msgline1.clear();
    // Nothing is queued for a refusal, since an unused answer would stay pending and fail the
    // count below.
    if (c.click != kNone) answer(c.id == 1523 ? "IPChoiceBox" : "DispNegDiaBox", c.press, {c.click});
    hl::cleartranscript();
    windowcommand(d, c.id);
    EXPECT_EQ(cylwin.curcmd, c.id);
    EXPECT_EQ(hl::pendinganswers(), 0);
    EXPECT_EQ(boxtexts(), c.box.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.box});
    EXPECT_EQ(hl::entries(plat::EventKind::dialog).size(), c.click == kNone ? 0u : 1u);
    if (c.click != kNone) { EXPECT_EQ(msgline1, c.present); }
    EXPECT_EQ(dispset.ipdisplay, c.ipafter);
    EXPECT_EQ(dispset.pdreverse, c.pdafter);
  }
  r.iptype = saved[0], r.nlayers = saved[1], r.earray = saved[2], r.ndatrev = saved[3], r.boreflag = saved[4];
  cylwin.ndatfwd = saved[5];
}

TEST_F(CylOptions, ReversingTwiceRestoresTheColourTable) {
  const plat::Window d = openwenner();
  // The whole table is copied, so the later comparisons also cover the entries beyond the 17 that
  // the reversal swaps.
  uint32_t before[kColourTableSize];
  std::copy(dispset.colourtable, dispset.colourtable + kColourTableSize, before);
  hl::answermessagebox(plat::kIdYes);
  windowcommand(d, 524);
  EXPECT_EQ(cylwin.nclass, 16);
  // With 16 classes the entries 0 to 16 are mirrored: 0 takes the old 16, 3 the old 13, and 8
  // stays where it is.
  for (int i = 0; i <= 16; ++i) EXPECT_EQ(dispset.colourtable[i], before[16 - i]) << i;
  // The palette must follow the table at once. It holds the colour without the top byte, hence the
  // mask.
  EXPECT_EQ(cylwin.logpal[3], before[13] & 0x00FFFFFF);
  hl::answermessagebox(plat::kIdYes);
  windowcommand(d, 524);
  EXPECT_TRUE(std::equal(before, before + kColourTableSize, dispset.colourtable));
  // No keeps the table.
  hl::answermessagebox(plat::kIdNo);
  windowcommand(d, 524);
  EXPECT_TRUE(std::equal(before, before + kColourTableSize, dispset.colourtable));
}

TEST_F(CylOptions, ColourModeSwitchesBetweenDefaultsAndGreyRamp) {
  const plat::Window d = openwenner();
  uint32_t colours[kColourTableSize], greys[kColourTableSize];
  setcoltab(colours);
  setgreytab(greys);
  // Entry 5 stands for the palette in the checks below, which would prove nothing if both tables
  // agreed there.
  ASSERT_NE(colours[5], greys[5]);
  answer("BWChoiceBox", plat::kIdOk, {1015});
  windowcommand(d, 1010);
  EXPECT_EQ(dispset.colourmode, kGreyMode);
  EXPECT_TRUE(std::equal(greys, greys + kToolCount, dispset.colourtable));
  EXPECT_EQ(cylwin.logpal[5], greys[5] & 0x00FFFFFF);
  // A changed grey table is replaced by the defaults on the way back.
  dispset.colourtable[5] = 0x00123456;
  answer("BWChoiceBox", plat::kIdOk, {1012});
  windowcommand(d, 1010);
  EXPECT_EQ(dispset.colourmode, kColourMode);
  EXPECT_TRUE(std::equal(colours, colours + kToolCount, dispset.colourtable));
  EXPECT_EQ(cylwin.logpal[5], colours[5] & 0x00FFFFFF);
}

TEST_F(CylOptions, FontsFollowTheWindowsClientHeight) {
  const plat::Window d = openwenner();
  struct Case {
    int height, want;
  };
  for (const Case& c : {Case{800, 18}, Case{600, 16}, Case{450, 14}}) {
    SCOPED_TRACE(c.height);
    clientsize(d, 900, c.height);
    // Reset in each pass so that a choice stored by the previous one cannot decide the height. The
    // dialog is accepted without a click, and the width stays 900, so the client height is what
    // varies.
    dispset.fontchoice = 0;
    answer("FontChoiceBox", plat::kIdOk);
    windowcommand(d, 1035);
    EXPECT_EQ(dispset.charheight, c.want);
  }
}

}  // namespace
}  // namespace frametest
