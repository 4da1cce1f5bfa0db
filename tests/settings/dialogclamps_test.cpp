// Range rules of the settings dialogs' edit fields, typed through the dialogs as the main frame opens them.
#include <cmath>
#include <functional>

#include "dialogtestutil.h"

namespace {

using dlgtest::DialogFixture;

InversionSettings& s = invset;

class DialogClamps : public DialogFixture {};

TEST_F(DialogClamps, TypedValuesMeetTheirRanges) {
  struct Case {
    const char* templatename;
    int id;
    const char* typed;
    std::function<double()> field;
    double expected;  // value after OK (the default where the old value stays)
  };
  auto dampinit = [] { return double(s.dampinit); };
  auto dampmin = [] { return double(s.dampmin); };
  auto dampdepth = [] { return double(s.dampdepth); };
  auto upper = [] { return double(s.upperlimit); };
  auto lower = [] { return double(s.lowerlimit); };
  auto rmslimit = [] { return double(s.rmslimit); };
  auto borecut = [] { return double(s.borecutoff); };
  auto topodamp = [] { return double(s.topodamp); };
  auto niter = [] { return double(s.niter); };
  auto convlimit = [] { return double(s.convlimit); };
  auto vhratio = [] { return double(s.vhratio); };
  auto lsrms = [] { return double(s.lsrmschange); };
  // Defaults: dampinit 0.16, dampmin 0.015, dampdepth 1.05, upperlimit 20,
  // lowerlimit 0.05, rmslimit 1, borecutoff 0.00075, topodamp 0.75, niter 5,
  // convlimit 5, vhratio 1, lsrmschange 0.4.
  const Case cases[] = {
      {"DampDiaBox", 755, "", dampinit, 0.01},
      {"DampDiaBox", 755, "0.005", dampinit, 0.01},
      {"DampDiaBox", 755, "0.5", dampinit, 0.5},
      {"DampDiaBox", 755, "2", dampinit, 1},
      {"DampDiaBox", 755, "damp", dampinit, 0.01},
      {"DampDiaBox", 756, "0.0001", dampmin, 0.001},
      {"DampDiaBox", 756, "0.3", dampmin, 0.25},
      {"DampVertDiaBox", 1052, "0", dampdepth, 1.05},
      {"DampVertDiaBox", 1052, "", dampdepth, 1.05},
      {"DampVertDiaBox", 1052, "x", dampdepth, 1.05},
      {"DampVertDiaBox", 1052, "0.5", dampdepth, 1},
      {"DampVertDiaBox", 1052, "1.5", dampdepth, 1.5},
      {"DampVertDiaBox", 1052, "3", dampdepth, 2},
      {"RangeDiaBox", 1543, "2", upper, 3},
      {"RangeDiaBox", 1543, "50", upper, 50},
      {"RangeDiaBox", 1544, "0.5", lower, 0.3333},
      {"RangeDiaBox", 1544, "0.3333", lower, 0.3333},
      {"RangeDiaBox", 1544, "0.1", lower, 0.1},
      {"ConvRMSDiaBox", 1911, "50", rmslimit, 30},
      {"ConvRMSDiaBox", 1911, "0.05", rmslimit, 0.1},
      {"ConvRMSDiaBox", 1911, " 5", rmslimit, 5},
      {"BcutDiaBox", 1281, "0.0001", borecut, 0.0005},
      {"BcutDiaBox", 1281, "0.5", borecut, 0.02},
      {"BcutDiaBox", 1281, "1e-2", borecut, 0.01},
      {"BcutDiaBox", 1281, "1e400", borecut, 0.02},
      {"TopoDiaBox", 1506, "0.1", topodamp, 0.5},
      {"TopoDiaBox", 1506, "20", topodamp, 10},
      {"TopoDiaBox", 1506, "2.5", topodamp, 2.5},
      // Whole numbers are read unsigned; 0 or less becomes 1, the main frame
      // lowers more than 25 to 25.
      {"NitDiaBox", 770, "30", niter, 25},
      {"NitDiaBox", 770, "12", niter, 12},
      {"NitDiaBox", 770, "0", niter, 1},
      {"NitDiaBox", 770, "-3", niter, 1},
      {"NitDiaBox", 770, "", niter, 1},
      {"NitDiaBox", 770, "9 iterations", niter, 1},
      {"NitDiaBox", 770, "3000000000", niter, 25},
      {"NitDiaBox", 770, "99999999999", niter, 1},
      // Texts the main frame converts: 0 or less keeps the setting.
      {"ClmDiaBox", 767, "-2", convlimit, 5},
      {"ClmDiaBox", 767, "0", convlimit, 5},
      {"ClmDiaBox", 767, "none", convlimit, 5},
      {"ClmDiaBox", 767, "50", convlimit, 20},
      {"ClmDiaBox", 767, "0.05", convlimit, 0.1},
      {"ClmDiaBox", 767, "2.5", convlimit, 2.5},
      {"VhfDiaBox", 773, "5", vhratio, 4},
      {"VhfDiaBox", 773, "0.1", vhratio, 0.25},
      {"VhfDiaBox", 773, "-1", vhratio, 1},
      {"VhfDiaBox", 773, "2", vhratio, 2},
      {"LinespDiaBox", 764, "0.3", lsrms, 0.5},
      {"LinespDiaBox", 764, "150", lsrms, 100},
      {"LinespDiaBox", 764, "text", lsrms, 0.5},
      {"LinespDiaBox", 764, "20", lsrms, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.templatename) + " " + std::to_string(c.id) + " \"" + c.typed + "\"");
    setinvdefaults(invset);
    answer(c.templatename, {{c.id, c.typed}}, {}, plat::kIdOk);
    EXPECT_EQ(opensettingsdialog(main, c.templatename), 1);
    EXPECT_FLOAT_EQ(static_cast<float>(c.field()), static_cast<float>(c.expected));
  }
}

// The text of the first-electrode dialog is the command's to convert: an
// empty text changes nothing, anything else is the number it holds.
TEST_F(DialogClamps, FirstElectrodeTextGivesTheNumberUnlessEmpty) {
  const SettingsDialog* d = findsettingsdialog("NeweDiaBox");
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* typed;
    bool taken;
    double value;
  } cases[] = {{"", false, 0}, {"   ", false, 0}, {"-7.5", true, -7.5}, {"120", true, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    answer("NeweDiaBox", {{2835, c.typed}}, {}, plat::kIdOk);
    ASSERT_EQ(opensettingsdialog(main, "NeweDiaBox"), 1);
    EXPECT_EQ(msgline1, c.typed);
    double v = 0;
    EXPECT_EQ(returnedvalue(*d, &v), c.taken);
    if (c.taken) {
      EXPECT_DOUBLE_EQ(v, c.value);
    }
  }
}

// A returned text is converted only after OK.
TEST_F(DialogClamps, CancelledTextIsNotConverted) {
  answer("ClmDiaBox", {{767, "12"}}, {}, plat::kIdCancel);
  EXPECT_EQ(opensettingsdialog(main, "ClmDiaBox"), 0);
  EXPECT_FLOAT_EQ(s.convlimit, 5.0f);
  EXPECT_EQ(dlgresult, 2);
}

}  // namespace
