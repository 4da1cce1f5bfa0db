// The display-option dialogs: the button of the present value, the present-choice line, clicks that take effect at once, Cancel that puts the field back, and the halftone command.
#include <functional>

#include "settings/dialogtestutil.h"

namespace {

using dlgtest::DialogFixture;
using dlgtest::firstpaint;

class DisplayOptions : public DialogFixture {
 protected:
  void TearDown() override {
    dispset = DisplaySettings();
    DialogFixture::TearDown();
  }
};

int& fieldof(const char* templatename) {
  const std::string n = templatename;
  if (n == "DisplayModelBox") return dispset.modeldisplay;
  if (n == "IPChoiceBox") return dispset.ipdisplay;
  if (n == "DispNegDiaBox") return dispset.pdreverse;
  return dispset.colourmode;
}

TEST_F(DisplayOptions, PresentValueIsCheckedAndCancelPutsItBack) {
  struct Case {
    const char* templatename;
    const char* caption;
    int value;                   // the field before opening
    int line;                    // the present-choice line
    const char* sentence;        // what it shows
    std::vector<int> checked;    // the buttons checked at the first paint
    int click, clickedvalue;     // a click and the value it stores at once
  };
  const Case cases[] = {
      {"DisplayModelBox", "Type of model display", 0, 1031, "The model section is contoured.", {1032}, 1033, 1},
      {"DisplayModelBox", "Type of model display", 1, 1031, "The model section is show in block form.", {1033}, 1032,
       0},
      // 1032 + 2 is no button.
      {"DisplayModelBox", "Type of model display", 2, 1031, "The model section is contoured.", {}, 1033, 1},
      {"IPChoiceBox", "Type of data to display", 0, 978, "Resistivity data is displayed", {979}, 981, 2},
      {"IPChoiceBox", "Type of data to display", 1, 978, "IP data is displayed", {980}, 979, 0},
      {"IPChoiceBox", "Type of data to display", 5, 978, "Resistivity and IP models are displayed", {981}, 980, 1},
      {"DispNegDiaBox", "Type of pole-dipole display", 0, 996, "Measurements in forward direction is displayed",
       {997}, 998, 1},
      {"DispNegDiaBox", "Type of pole-dipole display", 3, 996, "Measurements in reverse direction is displayed",
       {998}, 997, 0},
      {"BWChoiceBox", "Colour or Black-White display", 1, 1011, "Sections are drawn in Colour", {1012}, 1015, 4},
      {"BWChoiceBox", "Colour or Black-White display", 2, 1011, "Sections drawn in Black and White", {1013}, 1012,
       1},
      // Halftone has no button.
      {"BWChoiceBox", "Colour or Black-White display", 3, 1011, "Sections drawn halftones Black/White", {}, 1013, 2},
      {"BWChoiceBox", "Colour or Black-White display", 4, 1011, "Sections are drawn Grey Scale", {1015}, 1013, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.templatename) + " " + std::to_string(c.value));
    int& field = fieldof(c.templatename);
    field = c.value;
    msgline1.clear();
    // Cancel after the click: the old value.
    dlgresult = 0;
    answer(c.templatename, {}, {c.click}, plat::kIdCancel);
    EXPECT_EQ(openobserved(c.templatename), 0);
    EXPECT_EQ(firstpaint().caption, c.caption);
    EXPECT_EQ(firstpaint().texts[c.line], c.sentence);
    EXPECT_EQ(firstpaint().checked, c.checked);
    EXPECT_EQ(field, c.value);
    EXPECT_EQ(dlgresult, 2);
    // OK after the click: the new one.
    answer(c.templatename, {}, {c.click}, plat::kIdOk);
    EXPECT_EQ(settingsdialogbox(c.templatename, main), 1);
    EXPECT_EQ(field, c.clickedvalue);
    EXPECT_EQ(dlgresult, 1);
  }
}

TEST_F(DisplayOptions, HalftoneCommandSetsModeThreeAndCancelUndoesIt) {
  dispset.colourmode = 1;
  // The command first (the template has no button for it), then OK.
  answer("BWChoiceBox", {}, {}, 1014);
  answer("BWChoiceBox", {}, {}, plat::kIdOk);
  EXPECT_EQ(settingsdialogbox("BWChoiceBox", main), 1);
  EXPECT_EQ(dispset.colourmode, 3);

  dispset.colourmode = 4;
  answer("BWChoiceBox", {}, {}, 1014);
  answer("BWChoiceBox", {}, {}, plat::kIdCancel);
  EXPECT_EQ(settingsdialogbox("BWChoiceBox", main), 0);
  EXPECT_EQ(dispset.colourmode, 4);
}

}  // namespace
