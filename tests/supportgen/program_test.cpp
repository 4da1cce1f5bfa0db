// The vorandel program driven headless: start-up defaults, stop with Yes, close during the run, write failures, no memory.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "programfixture.h"

using namespace vorandeltest;

TEST_F(VorandelProgram, DefaultElectrodeCountFollowsMemoryAndFreeDisk) {
  struct Case {
    uint64_t rammb;
    int64_t diskmb;
    int maxelec;
  };
  const Case cases[] = {
      {40, 100, 300},    {200, 300, 1000},  // the 1500 row needs more than 400 MB of disk
      {23, 1000, 150},   {24, 75, 150},     {24, 76, 300},  // both figures must be exceeded
      {183, 5000, 1000}, {184, 401, 1500},  {241, 601, 2000}, {4000, 10, 150},
      {60, 1000, 500},   {100, 201, 750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rammb << " MB memory, " << c.diskmb << " MB disk");
    hl::reset();
    ASSERT_TRUE(vorandel::registerclasses());
    ASSERT_NE(start(c.rammb, c.diskmb), nullptr);
    EXPECT_EQ(vorandel::pdgen.maxelec, c.maxelec);
  }
  // No key starts a program, 's' included.
  hl::typetext("sS");
  hl::dispatchpending();
  EXPECT_TRUE(hl::entries(plat::EventKind::program).empty());
  // The first paint greets the user once.
  const auto shown = boxes();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back().caption, "Message");
  EXPECT_EQ(shown.back().text.rfind("Welcome to VORANDEL!\n\nPlease click the Calculate menu option to\n", 0), 0u);
  EXPECT_EQ(shown.back().flags & plat::kMbIconMask, plat::kMbIconInformation);
}

TEST_F(VorandelProgram, EscDuringTheThirdFileAndYesStopsTheRun) {
  plat::Window w = start(20, 1000);  // 150 electrodes
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(vorandel::pdgen.maxelec, 150);
  hl::cleartranscript();
  hl::usefakeclock(123456);
  hl::answermessagebox(plat::kIdYes);

  bool pressed = false;
  vorandel::setpumphook([&] {
    if (!pressed && vorandel::pdgen.statustext.rfind("DDP10 -  Percent completed  12.5% ", 0) == 0) {
      pressed = true;
      hl::advanceclock(5300);  // the run's time in whole seconds: 5
      hl::presskey(plat::kKeyEscape);
    }
  });
  ASSERT_TRUE(plat::choosemenuitem(w, vorandel::kCmdCalculate));
  hl::dispatchpending();
  ASSERT_TRUE(pressed);

  // The first two files are complete; the stopped file and the later ones are not there at all.
  EXPECT_EQ(filesinfolder(), (std::vector<std::string>{"gradwen.10", "gradwen.25"}));
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, kQuestion);
  EXPECT_EQ(shown[1].text, "VORANDEL calculations stopped.\nTime taken was 5.0 seconds.");
  EXPECT_EQ(shown[1].caption, "Message");
  EXPECT_EQ(shown[1].flags & plat::kMbIconMask, plat::kMbIconInformation);
  // Nothing of graddip.25 was started.
  EXPECT_EQ(count(hl::texts(plat::EventKind::status), "DDP25 -  Percent completed   0.0% "), 0);

  // The program is idle again: the menu's Quit closes the window and ends the loop.
  EXPECT_EQ(vorandel::pdgen.busy, 0);
  ASSERT_TRUE(plat::choosemenuitem(w, vorandel::kCmdQuit));
  EXPECT_EQ(vorandel::messageloop(), 0);
  EXPECT_FALSE(plat::iswindow(w));
}

TEST_F(VorandelProgram, ClosingTheWindowDuringTheRunStopsAndEndsTheProgram) {
  plat::Window w = start(20, 1000);
  ASSERT_NE(w, nullptr);
  // An earlier complete file of the one being computed survives.
  { std::ofstream(dir / "gradwen.10") << "earlier complete file"; }
  hl::cleartranscript();

  int pumps = 0;
  vorandel::setpumphook([&] {
    ++pumps;
    if (pumps == 3) {
      // While busy the menu refuses every command and no key starts anything.
      plat::choosemenuitem(w, vorandel::kCmdSelectElectrodes);
      plat::choosemenuitem(w, vorandel::kCmdAbout);
      plat::choosemenuitem(w, vorandel::kCmdQuit);
      hl::typechar('s');
    }
    if (pumps == 5) plat::inputclose();
  });
  ASSERT_TRUE(plat::choosemenuitem(w, vorandel::kCmdCalculate));
  EXPECT_EQ(vorandel::messageloop(), 0);

  EXPECT_FALSE(plat::iswindow(w));
  EXPECT_LT(pumps, 10);  // the stop came at the close, not at the end of the file
  EXPECT_EQ(filesinfolder(), std::vector<std::string>{"gradwen.10"});
  std::ifstream in(dir / "gradwen.10");
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "earlier complete file");
  EXPECT_TRUE(boxes().empty());  // no question and no report: the user is leaving
  EXPECT_TRUE(hl::entries(plat::EventKind::dialog).empty());
  EXPECT_TRUE(hl::entries(plat::EventKind::program).empty());
  const auto status = hl::texts(plat::EventKind::status);
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back().rfind("VORANDEL calculations stopped.\n", 0), 0u);
}

TEST_F(VorandelProgram, FilesThatCannotBeWrittenAreReportedAndLeaveNothingBehind) {
  plat::Window w = start(20, 1000);
  ASSERT_NE(w, nullptr);
  // "gradwen.10" cannot be created (its temporary name is taken by a folder);
  // every write of the other files fails as on a full disk.
  fs::create_directory(dir / "gradwen.10.part");
  { std::ofstream(dir / "gradwen.25") << "earlier complete file"; }
  pdgenfailwritesafter(0);
  hl::cleartranscript();
  ASSERT_TRUE(plat::choosemenuitem(w, vorandel::kCmdCalculate));
  hl::dispatchpending();

  EXPECT_EQ(filesinfolder(), (std::vector<std::string>{"gradwen.10.part", "gradwen.25"}));
  EXPECT_EQ(fs::file_size(dir / "gradwen.25"), std::string("earlier complete file").size());
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  const std::string& report = shown[0].text;
  EXPECT_EQ(report.rfind("VORANDEL calculations failed.\n", 0), 0u) << report;
  EXPECT_EQ(report.find("completed"), std::string::npos);
  EXPECT_NE(report.find("gradwen.10: the file cannot be created (Save Error 2)."), std::string::npos) << report;
  for (const char* name : {"gradwen.25", "graddip.10", "graddip.25", "gradtwo.10", "gradtwo.25", "gradpdi.10", "gradpdi.25"})
    EXPECT_NE(report.find(std::string(name) + ": a write failed or the disk is full (Save Error 1)."), std::string::npos)
        << name;
  EXPECT_EQ(shown[0].flags & plat::kMbIconMask, plat::kMbIconWarning);
  // The window shows the error where the file's progress goes.
  const auto drawn = hl::texts(plat::EventKind::text);
  EXPECT_EQ(count(drawn, "Save Error 2."), 1);
  EXPECT_EQ(count(drawn, "Save Error 1."), 7);
}

TEST_F(VorandelProgram, NoMemoryForTheTablesEndsTheProgramWithItsMessage) {
  hl::failallocsafter(0);
  EXPECT_EQ(vorandel::WinMain(), 1);
  hl::failallocsafter(-1);
  const auto shown = boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, "Insufficient memory!\nThe program will now terminate.\n");
  EXPECT_EQ(shown[0].flags & plat::kMbIconMask, plat::kMbIconWarning);
  EXPECT_EQ(plat::findwindow(vorandel::kMainClass), nullptr);
}
