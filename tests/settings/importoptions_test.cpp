// The import-option dialogs: Imager model and relays, RESISTAR array and spacing, BGS array, McOhm array, form and spacing, with what Cancel leaves.
#include <functional>
#include <map>

#include "dialogtestutil.h"

namespace {

using dlgtest::DialogFixture;
using dlgtest::firstpaint;

class ImportOptions : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    imagermodel = 0;
    imagerarray = 1;
    relayfirst = 0;
    relaylast = 24;
    rstararray = 1;
    rstarspacing = 2;
    bgsarray = 6;
  }
};

// The texts of the relay lines and edits when OK arrives.
std::map<int, std::string>& atok() {
  static std::map<int, std::string> texts;
  return texts;
}
intptr_t imagerwatcher(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
  if (msg == plat::kMsgCommand && plat::loword(wp) == plat::kIdOk)
    for (int id : {1384, 1385, 1386, 1387}) atok()[id] = plat::windowtext(plat::getdlgitem(dlg, id));
  return settingsdialogproc("ImagerDiaProc")(dlg, msg, wp, lp);
}

TEST_F(ImportOptions, ImagerModelClickRenamesTheRelaysButKeepsThePositions) {
  struct Case {
    int model;         // shown at opening
    int click;         // the model clicked
    const char* first;  // relay names after the click
    const char* last;
    const char* firstpos;  // positions of the model shown at opening
    const char* lastpos;
  };
  const Case cases[] = {
      {0, 1382, "Relay number 25", "Relay number 50", "0", "24"},
      {1, 1383, "Relay number 32", "Relay number 64", "0", "31"},
      {2, 1380, "Relay number 1", "Relay number 25", "0", "49"},
      {3, 1381, "Relay number 1", "Relay number 32", "0", "63"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    imagermodel = c.model;
    imagerarray = 3;
    atok().clear();
    answer("ImagerDiaBox", {}, {c.click}, plat::kIdOk);
    EXPECT_EQ(plat::dialogbox("ImagerDiaBox", main, &imagerwatcher), 1);
    EXPECT_EQ(atok()[1384], c.first);
    EXPECT_EQ(atok()[1386], c.last);
    EXPECT_EQ(atok()[1385], c.firstpos);
    EXPECT_EQ(atok()[1387], c.lastpos);
    EXPECT_EQ(imagermodel, c.click - 1380);
    EXPECT_FLOAT_EQ(relayfirst, 0);
    EXPECT_FLOAT_EQ(relaylast, std::stof(c.lastpos));
  }
  // The names of the model shown at opening, and typed positions taken as they are.
  imagermodel = 2;
  answer("ImagerDiaBox", {{1385, "-3.5"}, {1387, "120"}}, {1396}, plat::kIdOk);
  EXPECT_EQ(openobserved("ImagerDiaBox"), 1);
  EXPECT_EQ(firstpaint().texts[1384], "Relay number 25");
  EXPECT_EQ(firstpaint().texts[1386], "Relay number 50");
  EXPECT_EQ(firstpaint().checked, (std::vector<int>{1382, 1392}));
  EXPECT_FLOAT_EQ(relayfirst, -3.5f);
  EXPECT_FLOAT_EQ(relaylast, 120);
  EXPECT_EQ(imagerarray, 7);
  EXPECT_EQ(dlgresult, 1);
}

TEST_F(ImportOptions, ImagerCancelLeavesNoModelAndTheLastArray) {
  answer("ImagerDiaBox", {{1387, "99"}}, {1381, 1393}, plat::kIdCancel);
  EXPECT_EQ(settingsdialogbox("ImagerDiaBox", main), 0);
  EXPECT_EQ(imagermodel, -1);
  EXPECT_EQ(imagerarray, 4);
  EXPECT_FLOAT_EQ(relaylast, 24);
  EXPECT_EQ(dlgresult, 2);
  // The next opening checks no model; OK without one leaves -1.
  answer("ImagerDiaBox", {}, {}, plat::kIdOk);
  EXPECT_EQ(openobserved("ImagerDiaBox"), 1);
  EXPECT_EQ(firstpaint().checked, std::vector<int>{1393});
  EXPECT_EQ(imagermodel, -1);
}

TEST_F(ImportOptions, ResistarSpacingAndArray) {
  const std::pair<const char*, float> spacings[] = {{"-3", 1.0f}, {"0", 0.0f}, {"2.5", 2.5f}, {"", 0.0f}};
  for (const auto& [typed, stored] : spacings) {
    SCOPED_TRACE(typed);
    rstarspacing = 5;
    msgline1 = "line7.rst";
    answer("RstarDiaBox", {{1406, typed}}, {1404}, plat::kIdOk);
    EXPECT_EQ(openobserved("RstarDiaBox"), 1);
    EXPECT_FLOAT_EQ(rstarspacing, stored);
    EXPECT_EQ(rstararray, 4);
    EXPECT_EQ(firstpaint().texts[1400], "line7.rst");
    EXPECT_EQ(firstpaint().texts[1406], "5.00");
    EXPECT_EQ(firstpaint().focus, 1406);
    rstararray = 1;
  }
  rstararray = 2;
  rstarspacing = 5;
  answer("RstarDiaBox", {{1406, "9"}}, {1405}, plat::kIdCancel);
  EXPECT_EQ(openobserved("RstarDiaBox"), 0);
  EXPECT_EQ(firstpaint().checked, std::vector<int>{1402});
  EXPECT_EQ(rstararray, 2);
  EXPECT_FLOAT_EQ(rstarspacing, 5);
  EXPECT_EQ(dlgresult, 2);
}

TEST_F(ImportOptions, BgsArrayStartsAndEndsAtPoleDipole) {
  const std::tuple<int, int, int> cases[] = {
      // button clicked, button pressed, array afterwards
      {1060, plat::kIdCancel, 6}, {1060, plat::kIdOk, 1}, {1062, plat::kIdOk, 3},
      {1064, plat::kIdOk, 7},     {1065, plat::kIdOk, 8}, {1061, plat::kIdOk, 2}};
  for (const auto& [click, press, array] : cases) {
    SCOPED_TRACE(click);
    bgsarray = 3;  // whatever an earlier file left: the dialog opens on pole-dipole
    answer("BGSArrayBox", {}, {click}, press);
    openobserved("BGSArrayBox");
    EXPECT_EQ(firstpaint().checked, std::vector<int>{1063});
    EXPECT_EQ(bgsarray, array);
  }
}

TEST_F(ImportOptions, McOhmArrayFormAndSpacing) {
  // Each array button stores its data-file code; the form buttons 0 and 1.
  const std::pair<int, int> arrays[] = {{1410, 1}, {1411, 4}, {1412, 5}, {1413, 2},
                                        {1414, 3}, {1415, 6}, {1416, 7}, {1417, 9}};
  for (const auto& [click, array] : arrays) {
    SCOPED_TRACE(click);
    oyoarray = 7;
    oyogeneral = 1;
    oyospacing = 2.5f;
    answer("OYOArrayBox", {{1420, "4.25"}}, {click, 1418}, plat::kIdOk);
    EXPECT_EQ(openobserved("OYOArrayBox"), 1);
    EXPECT_EQ(firstpaint().checked, (std::vector<int>{1416, 1419}));
    EXPECT_EQ(firstpaint().texts[1420], "2.50");
    EXPECT_EQ(oyoarray, array);
    EXPECT_EQ(oyogeneral, 0);
    EXPECT_FLOAT_EQ(oyospacing, 4.25f);
    EXPECT_EQ(dlgresult, 1);
  }
  // The spacing is read from its first 19 characters.
  answer("OYOArrayBox", {{1420, "0000000000000000002.5"}}, {}, plat::kIdOk);
  EXPECT_EQ(openobserved("OYOArrayBox"), 1);
  EXPECT_FLOAT_EQ(oyospacing, 2.0f);
  // Cancel puts back all three.
  oyoarray = 6;
  oyogeneral = 0;
  oyospacing = 2.5f;
  answer("OYOArrayBox", {{1420, "9"}}, {1413, 1419}, plat::kIdCancel);
  EXPECT_EQ(openobserved("OYOArrayBox"), 0);
  EXPECT_EQ(oyoarray, 6);
  EXPECT_EQ(oyogeneral, 0);
  EXPECT_FLOAT_EQ(oyospacing, 2.5f);
  EXPECT_EQ(dlgresult, 2);
}

}  // namespace
