// The command line: the first argument trimmed, limited to 254 characters and made absolute against the start folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/mainframe.h"

namespace {

// One row of the table; args begins with the file name itself, with no program name before it.
struct CommandLineCase {
  const char* id;
  std::vector<std::string> args;
  std::string cmdline;  // expected trimmed name
  // Stays empty when no name is left, rather than becoming the bare start folder.
  std::string path;     // expected absolute path
};

TEST(CommandLine, TakesTheFirstArgumentTrimmedAndAbsolute) {
  // Ends in a slash, so the rows can form the expected path by plain concatenation.
  const std::string start = "/home/user/surveys/";
  // The longest accepted argument. The limit applies before trimming: this name plus one blank
  // would trim back to 254 characters, yet is ignored at 255.
  const std::string n254(254, 'b');
  const std::string ff = "\xFF";
  const CommandLineCase cases[] = {
      {"no argument", {}, "", ""},
      {"empty argument", {""}, "", ""},
      {"blanks only", {"    "}, "", ""},
      {"8 characters, two blanks each side", {"  JOBS.BTH  "}, "JOBS.BTH", start + "JOBS.BTH"},
      {"bytes 0xFF trimmed like blanks", {ff + " a.bth" + ff + ff}, "a.bth", start + "a.bth"},
      {"a name with blanks is one name", {"my jobs/line 1.bth"}, "my jobs/line 1.bth", start + "my jobs/line 1.bth"},
      {"further arguments ignored", {"a.bth", "b.bth"}, "a.bth", start + "a.bth"},
      {"absolute path kept", {"/data/run.bth"}, "/data/run.bth", "/data/run.bth"},
      {"254 characters accepted", {n254}, n254, start + n254},
      {"255 characters ignored", {n254 + "b"}, "", ""},
      {"255 with trailing blank ignored", {n254 + " "}, "", ""},
  };
  for (const CommandLineCase& c : cases) {
    SCOPED_TRACE(c.id);
    MainFrame mf;
    // Stale values in all three fields, so the rows expecting nothing pass only if the call clears
    // them.
    mf.cmdline = "left over";
    mf.cmdlinelen = 9;
    mf.cmdlinepath = "/left/over";
    takecommandline(c.args, start, mf);
    EXPECT_EQ(mf.cmdline, c.cmdline);
    // The length counts the trimmed name: 12 characters with two blanks each side give 8.
    EXPECT_EQ(mf.cmdlinelen, static_cast<int>(c.cmdline.size()));
    EXPECT_EQ(mf.cmdlinepath, c.path);
  }
}

}  // namespace
