// Alt with a letter in the settings dialogs, driven by the script's keys as
// a user types them: the focus goes to the field the label names, whether
// the template lists the field before its label or after it, and no letter
// is typed into a field.
#include <functional>
#include <string>

#include "dialogtestutil.h"

namespace {

using dlgtest::DialogFixture;

class DialogMnemonics : public DialogFixture {};

// The damping factors list their fields before their labels, the robust
// constraints their labels before their fields. A letter is typed only where
// a field has the focus; each case then reads back both fields of its
// dialog after OK (Enter).
TEST_F(DialogMnemonics, AltWithALetterMovesToTheFieldItsLabelNames) {
  struct Case {
    const char* templatename;
    const char* keys;  // script lines
    float* first;
    float* second;
    float firstafter, secondafter;  // -1: as before
  };
  InversionSettings& s = invset;
  const Case cases[] = {
      {"DampDiaBox", "key alt+m\ntype 0.02\n", &s.dampinit, &s.dampmin, -1, 0.02f},
      {"DampDiaBox", "key alt+m\nkey alt+i\ntype 0.2\n", &s.dampinit, &s.dampmin, 0.2f, -1},
      {"DampDiaBox", "key alt+f\n", &s.dampinit, &s.dampmin, -1, -1},
      {"DampDiaBox", "key alt+i\nkey alt+shift+m\n", &s.dampinit, &s.dampmin, -1, -1},
      {"DataConstrainDiaBox", "key alt+m\ntype 0.5\n", &s.datacutoff, &s.modelcutoff, -1, 0.5f},
      {"DataConstrainDiaBox", "key alt+m\nkey alt+d\ntype 0.05\n", &s.datacutoff, &s.modelcutoff, 0.05f, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.templatename) + ": " + c.keys);
    setinvdefaults(invset);
    const float first = *c.first, second = *c.second;
    script(std::string("dialog ") + c.templatename + "\npress -1\n" + c.keys + "key Enter\n");
    EXPECT_EQ(opensettingsdialog(main, c.templatename), 1) << plat::headless::transcripttext();
    EXPECT_FLOAT_EQ(*c.first, c.firstafter < 0 ? first : c.firstafter);
    EXPECT_FLOAT_EQ(*c.second, c.secondafter < 0 ? second : c.secondafter);
  }
}

}  // namespace
