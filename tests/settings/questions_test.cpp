// The questions of a running inversion, scripted: more iterations, the convergence question with a new limit, and a new RMS limit.
#include "dialogtestutil.h"
#include "settings/questions.h"

namespace {

using dlgtest::DialogFixture;

// Scripts the user's side of the inversion questions and checks what the run gets back: whether to
// go on, and the limit to go on with. Each test queues the typed text and the button first, then
// opens the dialog through its ask function or directly, because the dialog runs to its end inside
// that call. Results come back by reference or return value and through the shared dlgvalue,
// dlgresult, msgline1, presentrms and invset.
class InversionQuestions : public DialogFixture {
 protected:
  static std::vector<plat::TranscriptEntry> dialogs() { return plat::headless::entries(plat::EventKind::dialog); }
  static std::vector<plat::TranscriptEntry> boxes() { return plat::headless::entries(plat::EventKind::messagebox); }
};

// The run goes on only when OK is pressed on a positive whole number, which is added to the limit:
// 5 with "3" gives 8. From 5, "19" gives 24, while "20", "40" and "4000000000" all stop at 25, so
// a huge number must not wrap round.
TEST_F(InversionQuestions, MoreIterations) {
  const struct {
    const char* typed;
    int press;
    int limit;  // before
    bool goeson;
    int after;
  } cases[] = {
      {"0", plat::kIdOk, 5, false, 5},     {"", plat::kIdOk, 5, false, 5},      {"7", plat::kIdCancel, 5, false, 5},
      {"-3", plat::kIdOk, 5, false, 5},    {"x", plat::kIdOk, 5, false, 5},     {"3", plat::kIdOk, 5, true, 8},
      {"40", plat::kIdOk, 5, true, 25},    {"20", plat::kIdOk, 5, true, 25},    {"19", plat::kIdOk, 5, true, 24},
      {"4000000000", plat::kIdOk, 5, true, 25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.typed + "\" press " + std::to_string(c.press));
    // A refusal has to replace this 99 with 0, so a number left by another window can't be taken
    // for an iteration count.
    dlgvalue = 99;  // whatever a window left there
    answer(kIterDiaBox, {{kIterNumber, c.typed}}, {}, c.press);
    int limit = c.limit;
    EXPECT_EQ(askmoreiterations(main, limit), c.goeson);
    EXPECT_EQ(limit, c.after);
    if (!c.goeson) {
      EXPECT_EQ(dlgvalue, 0);
    }
    // dlgresult follows the button, not the decision: OK on "0" leaves 1 although the run stops.
    EXPECT_EQ(dlgresult, c.press == plat::kIdOk ? 1 : 2);
  }
}

TEST_F(InversionQuestions, IterationDialogOpensEmptyWithTheFocusOnItsField) {
  // A nonzero start value shows that the field does not offer the old number, and that dlgvalue is
  // back at 0 after Cancel.
  dlgvalue = 12;
  answer(kIterDiaBox, {}, {}, plat::kIdCancel);
  openobserved(kIterDiaBox);
  const dlgtest::FirstPaint& f = dlgtest::firstpaint();
  EXPECT_EQ(f.caption, "Enter Additional Iterations");
  EXPECT_EQ(f.texts.at(kIterNumber), "");
  EXPECT_EQ(f.focus, kIterNumber);
  EXPECT_EQ(dlgvalue, 0);
}

// The question, its text, and the new limit typed in RmsDiaBox.
TEST_F(InversionQuestions, ConvergenceQuestionAndNewLimit) {
  // The new limit is held within 0.1 to 20 percent. Empty or unreadable text counts as the lower
  // end and still continues the run, while No, Cancel and quiet mode leave the 5.0 alone.
  const struct {
    const char* name;
    bool quiet;
    int reply;              // answer to the question
    const char* typed;      // RmsDiaBox text; nullptr: not expected to open
    int press;
    bool goeson;
    float limit;            // the run's limit afterwards
  } cases[] = {
      {"batch", true, plat::kIdYes, nullptr, 0, false, 5.0f},
      {"No", false, plat::kIdNo, nullptr, 0, false, 5.0f},
      {"Cancel", false, plat::kIdYes, "2", plat::kIdCancel, false, 5.0f},
      {"0.01", false, plat::kIdYes, "0.01", plat::kIdOk, true, 0.1f},
      {"50", false, plat::kIdYes, "50", plat::kIdOk, true, 20.0f},
      {"7.5", false, plat::kIdYes, " 7.5", plat::kIdOk, true, 7.5f},
      {"empty", false, plat::kIdYes, "", plat::kIdOk, true, 0.1f},
      {"no number", false, plat::kIdYes, "abc", plat::kIdOk, true, 0.1f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The box and dialog counts below are per case, so entries from the case before must go.
    plat::headless::cleartranscript();
    if (!c.quiet) plat::headless::answermessagebox(c.reply);
    if (c.typed) answer(kRmsDiaBox, {{kRmsNewLimit, c.typed}}, {}, c.press);
    float limit = 5.0f;
    EXPECT_EQ(askconvergence(main, 2.34f, limit, c.quiet), c.goeson);
    EXPECT_FLOAT_EQ(limit, c.limit);
    const auto b = boxes();
    // Nothing may be left in the queue: an unused reply would answer the next case's question.
    EXPECT_EQ(plat::headless::pendinganswers(), 0);
    // A quiet run must decide without opening a window. The checks after this block read b[0],
    // which does not exist here.
    if (c.quiet) {
      EXPECT_TRUE(b.empty());
      EXPECT_TRUE(dialogs().empty());
      continue;
    }
    // Stops the test if the box is missing, before b[0] is read. The text rounds to one decimal,
    // so 2.34 reads 2.3.
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].caption, "Convergence Warning");
    EXPECT_EQ(b[0].text,
              "Relative change in RMS error on last\n2 iterations was 2.3 percent.\n"
              "This is less than the minimum relative\nchange that was set at 5.0 percent.\n"
              "Do you want to continue with the inversion?");
    EXPECT_EQ(b[0].flags, unsigned(plat::kMbYesNo | plat::kMbIconQuestion));
    const auto d = dialogs();
    ASSERT_EQ(d.size(), c.typed ? 1u : 0u);
    if (c.typed) {
      EXPECT_EQ(d[0].caption, kRmsDiaBox);
      EXPECT_EQ(msgline2, "Present convergence limit is 5.00 percent.");
    }
  }
}

// RmsDiaBox shows the caller's line, starts empty and returns at most 14 characters.
TEST_F(InversionQuestions, ConvergenceDialogShowsTheLineAndReturnsTheText) {
  msgline2 = "Present convergence limit is 5.00 percent.";
  // The text set here must not appear in the edit field; msgline1 only carries the result out.
  msgline1 = "5.00";
  answer(kRmsDiaBox, {{kRmsNewLimit, "12.345678901234567"}}, {}, plat::kIdOk);
  EXPECT_EQ(openobserved(kRmsDiaBox), 1);
  const dlgtest::FirstPaint& f = dlgtest::firstpaint();
  EXPECT_EQ(f.caption, "New convergence limit for change in RMS error");
  EXPECT_EQ(f.texts.at(kRmsPresentLine), "Present convergence limit is 5.00 percent.");
  EXPECT_EQ(f.texts.at(kRmsNewLimit), "");
  EXPECT_EQ(f.focus, kRmsNewLimit);
  // The 18 characters typed are cut after the fourteenth, the decimal point included.
  EXPECT_EQ(msgline1, "12.34567890123");
  EXPECT_EQ(dlgresult, 1);
}

// The answer depends on comparing the error 0.8 with the limit left afterwards, not on the button:
// the run goes on unless the error is below that limit. Limits are held within 0.1 to 30.
TEST_F(InversionQuestions, NewRmsLimit) {
  const struct {
    const char* typed;
    int press;
    float rmslimit;  // afterwards
    bool goeson;
  } cases[] = {
      {"0.05", plat::kIdOk, 0.1f, true},   // clamped up; the error is no longer below it
      {"50", plat::kIdOk, 30.0f, false},   // clamped down; still below
      {"0.5", plat::kIdOk, 0.5f, true},    // a limit below the present error: the run goes on
      {"0.8", plat::kIdOk, 0.8f, true},    // equal is not below
      {"3", plat::kIdOk, 3.0f, false},
      {"0.5", plat::kIdCancel, 1.0f, false},  // Cancel restores 1.0, still above the error
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " press " + std::to_string(c.press));
    // Set again for each case, since the dialog writes to this shared setting and Cancel is
    // expected to return to 1.0.
    invset.rmslimit = 1.0f;
    answer(kNewRmsDiaBox, {{kNewRmsLimit, c.typed}}, {}, c.press);
    EXPECT_EQ(asknewrmslimit(main, 0.8f), c.goeson);
    EXPECT_FLOAT_EQ(invset.rmslimit, c.rmslimit);
    // The call itself has to store the error it was given, on Cancel too; the test never sets
    // presentrms.
    EXPECT_FLOAT_EQ(presentrms, 0.8f);
  }
}

TEST_F(InversionQuestions, NewRmsDialogShowsTheErrorAndTheLimit) {
  // Set by hand because the dialog is opened here without asknewrmslimit. Two decimals are shown,
  // so 0.8349 reads 0.83.
  presentrms = 0.8349f;
  invset.rmslimit = 1.5f;
  answer(kNewRmsDiaBox, {}, {}, plat::kIdCancel);
  openobserved(kNewRmsDiaBox);
  const dlgtest::FirstPaint& f = dlgtest::firstpaint();
  EXPECT_EQ(f.caption, "New RMS error convergence limit");
  EXPECT_EQ(f.texts.at(kNewRmsPresent), "The present RMS error is 0.83%");
  EXPECT_EQ(f.texts.at(kNewRmsLimit), "1.50");
  EXPECT_EQ(f.focus, kNewRmsLimit);
}

}  // namespace
