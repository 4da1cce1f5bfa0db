// The layer-depth dialogs: the growth of the layer thickness with its depth table, and the depths typed layer by layer.
#include <cmath>

#include "data/survey.h"
#include "dialogtestutil.h"
#include "forward/layerdepths.h"
#include "forward/modelgeometry.h"
#include "settings/layerdialogs.h"

namespace {

using dlgtest::DialogFixture;

InversionSettings& s = invset;

// The program-wide model and unit spacing, put back after each test.
class LayerDialogs : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    // The large-memory capacity: 40 layers.
    ASSERT_EQ(allocmodelgeometry(modelgeom, 40, 150, 5000), 0);
  }
  void TearDown() override {
    modelgeom = savedgeom_;
    survey.unitspac = savedspac_;
    DialogFixture::TearDown();
  }

  // Opens DlyDiaBox under a procedure that notes where the focus is after
  // each Enter (command 1) and Esc (command 2).
  intptr_t opendepths() {
    focusafter().clear();
    return plat::dialogbox(kDlyDiaBox, main, &watchfocus);
  }
  static std::vector<int>& focusafter() {
    static std::vector<int> ids;
    return ids;
  }
  static intptr_t watchfocus(plat::Window dlg, unsigned msg, plat::WParam wp, plat::LParam lp) {
    intptr_t r = DlyDiaProc(dlg, msg, wp, lp);
    if (msg == plat::kMsgCommand && (plat::loword(wp) == 1 || plat::loword(wp) == 2)) {
      plat::Window f = plat::getfocus();
      focusafter().push_back(f ? plat::getdlgctrlid(f) : 0);
    }
    return r;
  }

 private:
  ModelGeometry savedgeom_ = modelgeom;
  float savedspac_ = survey.unitspac;
};

// ---- LthDiaBox ----------------------------------------------------------------------------------

TEST_F(LayerDialogs, ChoosingASeriesSetsItsFactorAtOnceAndCancelPutsItBack) {
  setdepths(0, 0, modelgeom.zd.data(), 40);
  s.incrm = 0;
  s.layerfactor = 1.2f;
  const std::vector<float> before = modelgeom.zd;

  answer(kLthDiaBox, {}, {kLthQuarter}, plat::kIdCancel);
  EXPECT_EQ(settingsdialogbox(kLthDiaBox, main), 0);
  EXPECT_EQ(s.incrm, 0);
  EXPECT_FLOAT_EQ(s.layerfactor, 1.2f);
  EXPECT_EQ(dlgresult, 2);

  // OK with a series reads neither number: the factor is the one the click set.
  answer(kLthDiaBox, {{kLthFactor, "1.4"}}, {kLthQuarter, kLthAllowYes}, plat::kIdOk);
  EXPECT_EQ(settingsdialogbox(kLthDiaBox, main), 1);
  EXPECT_EQ(s.incrm, 1);
  EXPECT_FLOAT_EQ(s.layerfactor, 1.25f);
  EXPECT_EQ(s.allowmore, 1);
  answer(kLthDiaBox, {}, {kLthTenPercent}, plat::kIdOk);
  EXPECT_EQ(settingsdialogbox(kLthDiaBox, main), 1);
  EXPECT_EQ(s.incrm, 0);
  EXPECT_FLOAT_EQ(s.layerfactor, 1.1f);
  EXPECT_EQ(modelgeom.zd, before);

  // Cancel after every kind of click puts the choices back.
  answer(kLthDiaBox, {{kLthDepthRange, "4"}}, {kLthUserDefined, kLthAllowYes}, plat::kIdCancel);
  settingsdialogbox(kLthDiaBox, main);
  EXPECT_EQ(s.incrm, 0);
  EXPECT_EQ(s.allowmore, 1);  // as the earlier OK left it
  EXPECT_FLOAT_EQ(s.depthfactor, 1.0f);
}

// A user-defined model clamps its two numbers and rebuilds the depth table:
// with thickness t0 = firstlayer and growth f, d[k] = t0 (f^k - 1) / (f - 1).
TEST_F(LayerDialogs, UserDefinedModelRebuildsTheDepthTable) {
  const struct {
    const char* first;
    const char* factor;
    const char* range;
    float t0, f, depthfactor;
  } cases[] = {
      {"0.1", "2.0", "7", 0.25f, 1.5f, 5.0f},
      {"0.8", "1.2", "2.5", 0.8f, 1.2f, 2.5f},
      {"3", "0.5", "0", 1.5f, 1.0f, 1.0f},  // growth 1: equal layers, d[k] = k t0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " " + c.factor);
    s.incrm = 0;
    modelgeom.zd.assign(modelgeom.zd.size(), -1.0f);
    answer(kLthDiaBox, {{kLthFirstLayer, c.first}, {kLthFactor, c.factor}, {kLthDepthRange, c.range}},
           {kLthUserDefined}, plat::kIdOk);
    EXPECT_EQ(settingsdialogbox(kLthDiaBox, main), 1);
    EXPECT_EQ(s.incrm, 2);
    EXPECT_FLOAT_EQ(s.firstlayer, c.t0);
    EXPECT_FLOAT_EQ(s.layerfactor, c.f);
    EXPECT_FLOAT_EQ(s.depthfactor, c.depthfactor);
    for (int k = 0; k <= 40; ++k) {
      const double f = c.f, t0 = c.t0;
      const double d = f == 1.0 ? k * t0 : t0 * (std::pow(f, k) - 1) / (f - 1);
      EXPECT_NEAR(modelgeom.zd[k], d, 1e-5 * d) << k;
    }
    EXPECT_FLOAT_EQ(modelgeom.zd[41], -1.0f);  // beyond the largest layer count: untouched
  }
}

TEST_F(LayerDialogs, ThicknessDialogStartsFromTheDepthTable) {
  float* zd = modelgeom.zd.data();
  zd[0] = 0.0f;
  zd[1] = 0.6f;
  zd[2] = 1.3f;
  zd[3] = 2.2f;
  const struct {
    float layerfactor;
    const char* shown;
    float kept;  // after Cancel
  } cases[] = {
      {1.4f, "1.286", 0.9f / 0.7f},  // outside 1..1.3: (2.2 - 1.3) / (1.3 - 0.6)
      {0.9f, "1.286", 0.9f / 0.7f},
      {1.2f, "1.200", 1.2f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layerfactor);
    s.layerfactor = c.layerfactor;
    s.firstlayer = 0.5f;
    s.incrm = 1;
    s.allowmore = 1;
    s.depthfactor = 2.5f;
    answer(kLthDiaBox, {}, {}, plat::kIdCancel);
    openobserved(kLthDiaBox);
    const dlgtest::FirstPaint& f = dlgtest::firstpaint();
    EXPECT_EQ(f.caption, "Choose increase in layer thickness");
    EXPECT_EQ(f.texts.at(kLthFirstLayer), "0.600");
    EXPECT_EQ(f.texts.at(kLthFactor), c.shown);
    EXPECT_EQ(f.texts.at(kLthDepthRange), "2.500");
    EXPECT_EQ(f.checked, (std::vector<int>{kLthQuarter, kLthAllowYes}));
    EXPECT_EQ(f.focus, kLthFirstLayer);
    EXPECT_NEAR(s.layerfactor, c.kept, 1e-6);
    EXPECT_FLOAT_EQ(s.firstlayer, 0.6f);
  }
}

// ---- DlyDiaBox ----------------------------------------------------------------------------------

// 30 layers 1 unit spacing apart, a unit spacing of 2 m.
class DepthDialog : public LayerDialogs {
 protected:
  void SetUp() override {
    LayerDialogs::SetUp();
    modelgeom.nlayers = 30;
    for (int k = 0; k <= 40; ++k) modelgeom.zd[k] = static_cast<float>(k);
    survey.unitspac = 2.0f;
  }
};

TEST_F(DepthDialog, ShowsEveryLayerInMetres) {
  s.depthscale = 1.0f;
  answer(kDlyDiaBox, {}, {}, kDlyCancel);
  dlgtest::observed() = &DlyDiaProc;
  dlgtest::firstpaint() = {};
  EXPECT_EQ(plat::dialogbox(kDlyDiaBox, main, &dlgtest::observer), 0);
  const dlgtest::FirstPaint& f = dlgtest::firstpaint();
  EXPECT_EQ(f.caption, "Modify depth of layers");
  EXPECT_EQ(f.texts.at(1800), "2.0");
  EXPECT_EQ(f.texts.at(1829), "60.0");
  EXPECT_EQ(f.texts.at(1830), "None");
  EXPECT_EQ(f.texts.at(1839), "None");
  EXPECT_EQ(f.texts.at(kDlyDepthScale), "1.0");
  EXPECT_EQ(f.texts.at(800), "");
  EXPECT_EQ(f.texts.at(840), "");
  EXPECT_EQ(f.texts.count(828), 0u);
  EXPECT_EQ(f.focus, 800);
  EXPECT_EQ(dlgresult, 2);
}

TEST_F(DepthDialog, ADepthTypedChangesExactlyItsLayer) {
  const struct {
    int layer, id;
    const char* typed;
  } cases[] = {{29, 829, "57"}, {30, 830, "61"}, {28, 827, "55.5"}, {1, 800, "1.5"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layer);
    modelgeom.zdnew.assign(modelgeom.zdnew.size(), -1.0f);
    answer(kDlyDiaBox, {{c.id, c.typed}}, {}, kDlyOk);
    EXPECT_EQ(opendepths(), 1);
    EXPECT_EQ(dlgresult, 1);
    for (int k = 0; k <= 30; ++k) {
      const float expected = k == c.layer ? static_cast<float>(std::atof(c.typed) / 2.0) : static_cast<float>(k);
      EXPECT_FLOAT_EQ(modelgeom.zdnew[k], expected) << k;
    }
    for (int k = 0; k <= 40; ++k) EXPECT_FLOAT_EQ(modelgeom.zd[k], static_cast<float>(k));  // the main frame moves it
    EXPECT_FLOAT_EQ(s.depthscale, 1.0f);
  }
}

TEST_F(DepthDialog, EnterAndEscMoveTheFocusAndNeverClose) {
  script(
      "dialog DlyDiaBox\npress -1\n"
      "key Esc\nkey Enter\nkey Enter\nkey Esc\nkey Esc\n"
      "type 12\nkey Enter\nkey Esc\nkey Esc\n");
  EXPECT_EQ(opendepths(), plat::kIdCancel);  // closed by the layer once the script ran out
  // From layer 1: Esc wraps to layer 30, Enter back to 1, on to 2, Esc to 1
  // and 30; typing in layer 30's box keeps it current.
  EXPECT_EQ(focusafter(), (std::vector<int>{830, 800, 801, 800, 830, 800, 830, 829}));

  // Typing into a box makes its layer the one Enter moves on from.
  script("dialog DlyDiaBox\ntext 804 12\npress -1\nkey Enter\nkey Esc\nkey Esc\n");
  opendepths();
  EXPECT_EQ(focusafter(), (std::vector<int>{805, 804, 803}));
}

TEST_F(DepthDialog, ScalingFactor) {
  const struct {
    const char* factor;
    float scalebefore;
    const char* layer2;  // typed for layer 2, metres
    float multiplied;    // factor applied to the work depths
    float depthfactor;
  } cases[] = {
      {"1.5", 1.0f, "", 1.5f, 1.5f},
      {"3.0", 1.0f, "", 1.0f, 3.0f},    // out of 0.7..2: the previous depthscale
      {"3.0", 1.2f, "", 1.2f, 3.0f},
      {"0.5", 1.0f, "10", 1.0f, 0.5f},
      {"2", 1.0f, "10", 2.0f, 2.0f},
      {"", 1.3f, "", 1.0f, 2.5f},       // no factor: nothing scaled, depthscale kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.factor) + " after " + std::to_string(c.scalebefore));
    s.depthscale = c.scalebefore;
    s.depthfactor = 2.5f;
    answer(kDlyDiaBox, {{801, c.layer2}, {kDlyDepthScale, c.factor}}, {}, kDlyOk);
    EXPECT_EQ(opendepths(), 1);
    for (int k = 1; k <= 30; ++k) {
      const float typed = k == 2 && *c.layer2 ? static_cast<float>(std::atof(c.layer2) / 2.0) : static_cast<float>(k);
      EXPECT_FLOAT_EQ(modelgeom.zdnew[k], typed * c.multiplied) << k;
    }
    EXPECT_FLOAT_EQ(modelgeom.zdnew[0], 0.0f);
    EXPECT_FLOAT_EQ(s.depthscale, *c.factor ? 1.0f : c.scalebefore);
    EXPECT_FLOAT_EQ(s.depthfactor, c.depthfactor);
  }
}

TEST_F(DepthDialog, CancelChangesNothing) {
  s.depthscale = 1.0f;
  s.depthfactor = 2.5f;
  answer(kDlyDiaBox, {{801, "99"}, {kDlyDepthScale, "1.5"}}, {}, kDlyCancel);
  EXPECT_EQ(opendepths(), 0);
  EXPECT_EQ(dlgresult, 2);
  for (int k = 0; k <= 40; ++k) EXPECT_FLOAT_EQ(modelgeom.zd[k], static_cast<float>(k));
  EXPECT_FLOAT_EQ(s.depthscale, 1.0f);
  EXPECT_FLOAT_EQ(s.depthfactor, 2.5f);
}

}  // namespace
