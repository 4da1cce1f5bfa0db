// The message dialog: a beep, the three lines, and closing by itself after messpdelay of the replaced clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/uitest_fixture.h"
#include "settings/dialogs.h"
#include "data/servicestestutil.h"

namespace {

using plat::EventKind;

class MessageDialogTest : public uitest::UiFixture {
 protected:
  void TearDown() override {
    msgline1.clear();
    msgline2.clear();
    msgline3.clear();
    messpdelay = kMessageDelayMs;
    UiFixture::TearDown();
  }
};

bool drawn(const std::string& text) {
  std::vector<std::string> t = plat::headless::texts(EventKind::text);
  return std::find(t.begin(), t.end(), text) != t.end();
}

TEST_F(MessageDialogTest, BeepsShowsItsLinesAndClosesAfterTheDelayWithoutInput) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  struct Case {
    const char* id;
    const char* lines[3];
    int delay;  // ms; what the clock must have moved on by
  };
  const Case cases[] = {
      {"three lines", {"Inversion finished.", "Results saved in", "/tmp/line1.inv"}, 2100},
      {"three empty lines", {"", "", ""}, 2100},
      {"a shorter delay set by the caller", {"Batch job 2 of 5", "", "starts now"}, 700},
  };
  registermessagetemplates();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    plat::headless::cleartranscript();
    plat::headless::usefakeclock(5000);
    msgline1 = c.lines[0];
    msgline2 = c.lines[1];
    msgline3 = c.lines[2];
    messpdelay = c.delay;

    uint32_t before = plat::tickcount();
    intptr_t result = plat::dialogbox(kMesspDiaBox, main, &MesspDiaProc);
    uint32_t elapsed = plat::tickcount() - before;

    // Without any scripted input the layer would end a waiting box with
    // Cancel (2): 1 means the box closed itself.
    EXPECT_EQ(result, 1) << plat::headless::transcripttext();
    EXPECT_EQ(elapsed, static_cast<uint32_t>(c.delay));
    EXPECT_EQ(plat::headless::entries(EventKind::beep).size(), 1u);
    for (const char* line : c.lines) {
      if (!*line) continue;
      EXPECT_TRUE(drawn(line)) << line << "\n" << plat::headless::transcripttext();
    }
    EXPECT_EQ(plat::headless::pendinganswers(), 0);
  }
}

TEST_F(MessageDialogTest, HelperOpensTheBoxOverItsOwner) {
  servicestest::EnvGuard pauses("KALVORIN_PAUSES", "1");  // the pauses are measured: kept
  plat::headless::usefakeclock(0);
  msgline1 = "Reading batch file";
  showmessagedialog(main);
  EXPECT_EQ(plat::tickcount(), static_cast<uint32_t>(kMessageDelayMs));
  std::vector<plat::TranscriptEntry> d = plat::headless::entries(EventKind::dialog);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].caption, kMesspDiaBox);
  EXPECT_EQ(d[0].answer, 1);
  EXPECT_TRUE(drawn("Reading batch file"));
}

}  // namespace
