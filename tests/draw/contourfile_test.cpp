// The contour value file: saved and read back, the size window, sorting, repeats, long lists, missing files and failed writes.
#include <cmath>
#include <fstream>

#include "contour_fixture.h"
#include "data/paths.h"
#include "data/servicestestutil.h"

namespace {

using contourtest::ContourFixture;

// Writes contour value files, reads them back and checks the levels, the return codes and the
// message boxes. The environment variable set in SetUp points the data folder at a scratch folder,
// so default names resolve there and no real data is touched. Answers to dialogs and boxes are
// queued before the call that uses them, and the transcript is cleared between steps so that the
// counts of boxes and beeps belong to one call.
class ContourFile : public ContourFixture {
 protected:
  void SetUp() override {
    ContourFixture::SetUp();
    home_.emplace("KALVORIN_HOME", folder_.path().c_str());
  }
  void TearDown() override {
    home_.reset();
    ContourFixture::TearDown();
  }

  std::string write(const std::string& name, const std::string& bytes) {
    std::string path = folder_.file(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A file of exactly size bytes: the text, then blanks.
  std::string writesized(const std::string& name, const std::string& text, size_t size) {
    // resize would also cut a longer text, so size must be at least the length of the text.
    std::string bytes = text;
    bytes.resize(size, ' ');
    return write(name, bytes);
  }

  // Declared before home_ and therefore destroyed after it: the variable never outlives the folder
  // it names.
  servicestest::ScratchFolder folder_;
  std::optional<servicestest::EnvGuard> home_;
};

TEST_F(ContourFile, SavedLevelsReadBackInTheSameModeToTwoDecimals) {
  struct Case {
    int colourmode;
    const char* name;
    int n;
  };
  // The number of levels goes with the mode: 16 for modes 1 and 4, 10 for mode 2 and 11 for mode
  // 3. Modes 1 and 4 share one default name, modes 2 and 3 the other.
  const Case cases[] = {{1, "contour.val", 16}, {4, "contour.val", 16}, {2, "contour.vbw", 10}, {3, "contour.vbw", 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colourmode);
    plat::headless::cleartranscript();
    float saved[kMaxLevels];
    // Rising values from -1.704 to about 857, so the sort on reading keeps their order and the
    // negative ones test the sign. The first two, -1.704 and -1.494, must be written as -1.70 and
    // -1.49.
    for (int i = 0; i < c.n; ++i) saved[i] = 0.3f * std::pow(1.7f, static_cast<float>(i)) - 2.004f;
    // The default name of the mode, in the data folder.
    const std::string path = datafilepath(c.name);
    EXPECT_EQ(contourfilename(c.colourmode), path);
    plat::headless::answerfiledialog(path);
    EXPECT_EQ(savecontourvalues(main, saved, c.n, c.colourmode, ""), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "Contour values saved in file\n" + path + ".");
    EXPECT_EQ(boxes()[0].caption, "Message");

    // CR LF lines: the count, then each level with two decimals.
    std::vector<unsigned char> bytes = servicestest::filebytes(path);
    std::string text(bytes.begin(), bytes.end());
    // rfind with position 0 can match at the start alone, so this is a test of the prefix.
    EXPECT_EQ(text.rfind(std::to_string(c.n) + "\r\n-1.70\r\n-1.49\r\n", 0), 0u) << text;
    EXPECT_EQ(text.find('\n'), text.find('\r') + 1);

    plat::headless::cleartranscript();
    // Button 165 is the choice that leads to the open dialog, whose answer is queued next.
    answer(kContourChoiceBox, {}, {165}, plat::kIdOk);
    plat::headless::answerfiledialog(path);
    float read[kMaxLevels];
    EXPECT_EQ(choosecontour(1, 100, read, c.colourmode, main), c.n);
    // Half a unit of the second decimal is lost in the file; the relative part covers float
    // rounding, which for 857 adds about 0.0009.
    for (int i = 0; i < c.n; ++i) EXPECT_NEAR(read[i], saved[i], 0.005 + 1e-6 * std::fabs(saved[i])) << i;
    // The open dialog was titled and started at the pattern of the mode.
    const std::vector<plat::TranscriptEntry> files = plat::headless::entries(plat::EventKind::filedialog);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].caption, "Read contour values file");
    EXPECT_TRUE(boxes().empty());
    // The next mode may use the same default name, and its checks must not see this file.
    plat::deletefile(path.c_str());
  }
}

TEST_F(ContourFile, SizeWindowSortingAndRepeats) {
  struct Case {
    const char* id;
    std::string text;
    size_t size;  // 0: as it stands
    int count;
    std::vector<float> levels;
    const char* message;  // nullptr: none
  };
  const char* sizeerror = "There is an error in the file with the contour values!\n";
  // The numbers take 21 bytes and blanks make up the rest, so the first four cases differ in size
  // alone: 51 to 1999 bytes are accepted, 50 and 2000 are not.
  const std::string three = "3\r\n1.00\r\n2.00\r\n3.00\r\n";
  const Case cases[] = {
      {"50 bytes", three, 50, 0, {}, sizeerror},
      {"51 bytes", three, 51, 3, {1, 2, 3}, nullptr},
      {"1999 bytes", three, 1999, 3, {1, 2, 3}, nullptr},
      {"2000 bytes", three, 2000, 0, {}, sizeerror},
      // Any line structure: the first integer, then the numbers.
      {"descending on one line", "4 40.5 30.25 -20 10", 60, 4, {-20, 10, 30.25f, 40.5f}, nullptr},
      {"repeated value", "4\n10\n20\n10\n30\n", 60, 0, {},
       "At least two of the contours have the same value!\nError in format for file with contour values."},
      {"count 0", "0\n10\n20\n", 60, 0, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    plat::headless::cleartranscript();
    std::string path = writesized("levels.val", c.text, c.size);
    float levels[kMaxLevels + 4];
    // A return of 0 has several causes here: a size outside the window, a repeated value or a
    // count of 0. They are told apart by the message, and a count of 0 gives none.
    EXPECT_EQ(readcontourfile(path, levels, kMaxLevels, main), c.count);
    for (size_t i = 0; i < c.levels.size(); ++i) EXPECT_FLOAT_EQ(levels[i], c.levels[i]) << i;
    if (!c.message) {
      EXPECT_TRUE(boxes().empty());
      continue;
    }
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, c.message);
    EXPECT_EQ(beeps(), 1u);
  }
}

TEST_F(ContourFile, ACountAboveTheCallersListIsRefusedWithoutWritingPastIt) {
  // The file comes to 159 bytes, well inside the size window, so the refusal can only be due to
  // the count of 33.
  std::string text = "33\n";
  for (int i = 0; i < 33; ++i) text += std::to_string(i + 1) + ".5\n";
  std::string path = write("long.val", text);
  float levels[kMaxLevels + 8];
  // The marker makes a write past kMaxLevels visible in the eight spare elements.
  for (float& v : levels) v = -7;
  EXPECT_EQ(readcontourfile(path, levels, kMaxLevels, main), 0);
  for (int i = kMaxLevels; i < kMaxLevels + 8; ++i) EXPECT_EQ(levels[i], -7) << i;
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "There is an error in the file with the contour values!\n");
  EXPECT_EQ(boxes()[0].caption, "Error Message");
  // 32 are read.
  text = "32\n";
  for (int i = 0; i < 32; ++i) text += std::to_string(i + 1) + ".5\n";
  path = write("long.val", text);
  EXPECT_EQ(readcontourfile(path, levels, kMaxLevels, main), 32);
  EXPECT_FLOAT_EQ(levels[31], 32.5f);
}

TEST_F(ContourFile, NoFileOrAnUnreadableOneIsReported) {
  float levels[kMaxLevels];
  // No file chosen: the question; Yes starts at the interval type again, No gives up.
  answer(kContourChoiceBox, {}, {165}, plat::kIdOk);
  plat::headless::cancelfiledialog();
  plat::headless::answermessagebox(plat::kIdYes);
  answer(kContourChoiceBox, {}, {165}, plat::kIdOk);
  plat::headless::cancelfiledialog();
  plat::headless::answermessagebox(plat::kIdNo);
  EXPECT_EQ(choosecontour(1, 100, levels, 1, main), 0);
  EXPECT_EQ(dialogsopened(), (std::vector<std::string>{kContourChoiceBox, kContourChoiceBox}));
  ASSERT_EQ(boxes().size(), 2u);
  EXPECT_EQ(boxes()[0].text,
            "I cannot find the file with the contour values!\nDo you want to select the contour intervals again?");
  EXPECT_EQ(boxes()[0].caption, "Select contour intervals again");

  // A name that is no file, and a folder.
  for (const std::string& path : {folder_.file("missing.val"), folder_.path()}) {
    SCOPED_TRACE(path);
    plat::headless::cleartranscript();
    // The name is reported as it was passed in, and a folder is treated like a missing file,
    // before any question of size or contents.
    EXPECT_EQ(readcontourfile(path, levels, kMaxLevels, main), 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].text, "There was a problem in reading the file\n" + path + ".");
    EXPECT_EQ(boxes()[0].caption, "Error Message");
  }
}

TEST_F(ContourFile, SavingNothingCancelledOrFailedWritesNoFile) {
  const float levels[3] = {1, 2, 3};
  // With no levels the function returns 1 before it opens the file dialog, so no answer needs to
  // be queued for one.
  EXPECT_EQ(savecontourvalues(main, levels, 0, 1, ""), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "No contour values to save.");
  EXPECT_TRUE(plat::headless::entries(plat::EventKind::filedialog).empty());

  plat::headless::cleartranscript();
  plat::headless::cancelfiledialog();
  // The return code separates the outcomes: 0 saved, 1 nothing to save, 2 cancelled, 3 not
  // written. Cancelling is the user's own choice and brings up no message.
  EXPECT_EQ(savecontourvalues(main, levels, 3, 1, ""), 2);
  EXPECT_FALSE(plat::fileexists(contourfilename(1).c_str()));
  EXPECT_TRUE(boxes().empty());

  // A name that cannot be written (a folder holds it) is reported, never as saved.
  plat::headless::cleartranscript();
  const std::string target = folder_.file("taken.val");
  ASSERT_TRUE(plat::createfolder(target.c_str()));
  // The file inside keeps the folder from being replaced as if it were empty, so the write has to
  // fail.
  write("taken.val/inside", "x");
  plat::headless::answerfiledialog(target);
  EXPECT_EQ(savecontourvalues(main, levels, 3, 1, ""), 3);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "There was a problem in writing the file\n" + target + ".");
  EXPECT_EQ(boxes()[0].caption, "Error Message");
  EXPECT_TRUE(plat::folderexists(target.c_str()));
  // An existing file is replaced only by a complete one.
  std::string old = write("kept.val", "old contents");
  // The writer does not create a missing folder; it returns false.
  EXPECT_FALSE(writecontourfile(folder_.path() + "/nosuchfolder/kept.val", levels, 3));
  EXPECT_TRUE(writecontourfile(old, levels, 3));
  std::vector<unsigned char> bytes = servicestest::filebytes(old);
  // Comparing all the bytes shows that nothing of the old contents is left behind the new levels.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "3\r\n1.00\r\n2.00\r\n3.00\r\n");
}

}  // namespace
