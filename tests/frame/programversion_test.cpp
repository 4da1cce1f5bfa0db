// One version everywhere: the version kalvorin's title, Program Info and
// Technical Support show, and vorandel's title and About box, read back as
// a user sees them and compared with the one the build gives (the project
// version of CMakeLists.txt, KAL_VERSION).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "settings/dialogs.h"
#include "state/mainframe.h"
#include "supportgen/programfixture.h"

namespace {

namespace hl = plat::headless;

// The version a text shows after `lead` ("1.0" of "KALVORIN ver. 1.0 for
// Linux" after "ver. "), or "" when the text holds no version there.
std::string versionafter(const std::string& text, const std::string& lead) {
  std::smatch m;
  const std::regex re(lead + "([0-9]+(\\.[0-9]+)*)");
  return std::regex_search(text, m, re) ? m[1].str() : "";
}

// The static texts a dialog drew while it was shown, OK pressed.
std::vector<std::string> dialogtexts(const char* name, plat::Window owner, plat::DlgProc proc) {
  hl::cleartranscript();
  plat::DialogAnswer ok;
  ok.press = plat::kIdOk;
  hl::answerdialog(name, ok);
  EXPECT_EQ(plat::dialogbox(name, owner, proc), 1) << name;
  return hl::texts(plat::EventKind::text);
}

// The version shown after `lead` in one of texts; fails when none shows one.
std::string shownversion(const std::vector<std::string>& texts, const std::string& lead) {
  for (const std::string& t : texts) {
    const std::string v = versionafter(t, lead);
    if (!v.empty()) return v;
  }
  ADD_FAILURE() << "no text shows a version after \"" << lead << "\"";
  return "";
}

using ProgramVersion = vorandeltest::VorandelProgram;

TEST_F(ProgramVersion, BothProgramsShowTheVersionTheBuildGives) {
  const std::string version = KAL_VERSION;
  ASSERT_FALSE(versionafter("v" + version, "v").empty()) << "the build gives no version: " << version;

  // vorandel: the title of its window and its About box.
  plat::Window w = start(40, 100);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(versionafter(plat::windowtext(w), "^VORANDEL "), version) << plat::windowtext(w);
  hl::cleartranscript();
  ASSERT_TRUE(plat::choosemenuitem(w, vorandel::kCmdAbout));
  hl::dispatchpending();
  EXPECT_EQ(shownversion(hl::texts(plat::EventKind::text), "^VORANDEL "), version);

  // kalvorin: the main window's title, whose major number the batch notices
  // name, and the two boxes of the Help menu (vorandel's About box, of the
  // same template name, is replaced by kalvorin's here).
  EXPECT_EQ(versionafter(kProgramTitle, "^KALVORIN ver\\. "), version) << kProgramTitle;
  EXPECT_EQ(version.substr(0, version.find('.')), kMajorVersion);
  registermessagetemplates();
  ASSERT_STREQ(plat::finddialogtemplate("AboutDiaBox")->caption, "Program Information");
  EXPECT_EQ(shownversion(dialogtexts("AboutDiaBox", w, &AboutDiaProc), "^Version "), version);
  EXPECT_EQ(shownversion(dialogtexts("TSupportDiaBox", w, &TSupportDiaProc), "^kalvorin, version "), version);
}

}  // namespace
