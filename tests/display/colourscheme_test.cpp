// The colour commands of the Display Sections Window and the colour scheme
// file: files packed by the test, rejected files, reversing in colour and
// black-and-white modes, white in the palette, and the mode choice.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/colourtable.h"
#include "data/readertestutil.h"
#include "data/servicestestutil.h"
#include "display/colourscheme.h"
#include "draw/draw.h"
#include "platform/system.h"
#include "platform/uitest_fixture.h"
#include "settings/dialogs.h"
#include "settings/displaysettings.h"

namespace {

namespace hl = plat::headless;

// Writes n first and then the entries, each as four bytes. n is taken as given, whatever the
// number of entries, so a test can build a file whose count and length disagree.
std::string packed(int32_t n, const std::vector<uint32_t>& entries) {
  std::string out;
  auto put = [&](uint32_t v) {
    // The lowest byte goes out first: 0x010203 becomes the bytes 03 02 01 00.
    for (int b = 0; b < 4; ++b) out += static_cast<char>((v >> (8 * b)) & 0xFF);
  };
  put(static_cast<uint32_t>(n));
  for (uint32_t e : entries) put(e);
  return out;
}

// The tests queue the answers to dialogs and message boxes in the headless platform, run
// colourcommand, and then compare the colour table, the palette, the brushes and the last message.
// dispset lives outside the fixture, so it is reset before and after each test; otherwise one
// test's table or mode would reach the next.
class ColourScheme : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    dispset = DisplaySettings();
    // The table is filled before makedisplaytools is handed dispset.
    setcoltab(dispset.colourtable);
    dc = plat::getdc(main);
    ASSERT_EQ(makedisplaytools(main, dc, dispset, &w.winpalette), 0);
    hl::cleartranscript();
  }
  void TearDown() override {
    // The tools go while dispset still holds their handles; resetting dispset first would lose
    // them.
    deletedisplaytools(dc, dispset, &w.winpalette);
    dispset = DisplaySettings();
    UiFixture::TearDown();
  }
  // Returns a copy, so a table taken before a command can be compared with the one after it.
  std::vector<uint32_t> table() const { return {dispset.colourtable, dispset.colourtable + kColourTableSize}; }
  plat::Colour paletteentry(int i) const {
    plat::Colour c[kToolCount] = {};
    plat::getpaletteentries(w.winpalette, 0, kToolCount, c);
    return c[i];
  }
  // Gives an empty string if no box has appeared, so a comparison fails cleanly instead of calling
  // back() on an empty list.
  std::string lastbox() const {
    const auto b = hl::entries(plat::EventKind::messagebox);
    return b.empty() ? std::string() : b.back().text;
  }
  // Binary mode keeps bytes equal to a newline from being translated on Windows. A failed
  // ASSERT_NE returns from this helper only, not from the calling test.
  void write(const std::string& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  int readscheme(const std::string& path) {
    // The answer has to be queued before the command runs, because the command asks for the file
    // while it is running.
    hl::answerfiledialog(path);
    return colourcommand(w, main, kCmdReadColours);
  }
  // The 8 x 8 pixels brush b paints.
  std::vector<plat::Colour> pixels(plat::Brush b) {
    plat::Rect r{100, 100, 116, 116};
    plat::fillrect(dc, r, b);
    std::vector<plat::Colour> out;
    // Pixels are collected row by row from the top left corner of the filled square, so equal
    // vectors mean equal pixels at equal places.
    for (int y = 100; y < 108; ++y)
      for (int x = 100; x < 108; ++x) out.push_back(plat::getpixel(dc, x, y));
    return out;
  }

  DisplayWindowState w;
  plat::Dc dc = nullptr;
  readertest::TempDir dir;
};

TEST_F(ColourScheme, SavedSchemeReadsBackExactly) {
  dispset.colourtable[3] = 0xFFFFFF;
  plat::DialogAnswer ok;
  hl::answerdialog(kColDiaBox, ok);
  hl::answermessagebox(plat::kIdYes);
  const std::string path = dir.file("scheme.col");
  hl::answerfiledialog(path);
  colourcommand(w, main, kCmdCustomColours);
  EXPECT_EQ(w.curcmd, kCmdCustomColours);
  EXPECT_EQ(lastbox(), "Colour scheme has been saved in the file\n" + path + ".");
  // White is realised as (250, 250, 250).
  EXPECT_EQ(paletteentry(3), plat::rgb(250, 250, 250));
  // Taken after the command, so the file is compared with the table as the command left it.
  const std::vector<uint32_t> saved = table();
  // A count of 16 stands for entries 0 to 16, hence 17 entries and a file of 4 + 17 x 4 = 72
  // bytes.
  std::vector<uint32_t> first17(saved.begin(), saved.begin() + 17);
  const std::vector<unsigned char> bytes = servicestest::filebytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), packed(16, first17));

  // Each entry gets a different value (0x010203, 0x020406 and so on), so an entry restored to the
  // wrong place shows up.
  for (int i = 0; i < kColourTableSize; ++i) dispset.colourtable[i] = 0x010203u * static_cast<uint32_t>(i + 1);
  const std::vector<uint32_t> changed = table();
  readscheme(path);
  EXPECT_EQ(lastbox(), "The colour scheme in the\n" + path + "\nfile has been restored.");
  // Only entries 0 to 16 come from the file; the ones above keep the values set just before
  // reading.
  for (int i = 0; i < kColourTableSize; ++i) EXPECT_EQ(dispset.colourtable[i], i <= 16 ? saved[i] : changed[i]) << i;
  EXPECT_EQ(paletteentry(3), plat::rgb(250, 250, 250));
}

TEST_F(ColourScheme, FilesThatAreNoSchemeChangeNothing) {
  const std::vector<uint32_t> before = table();
  // A count n needs 4 + 4 x (n + 1) bytes. The second file has 136 bytes where 16 needs 72, the
  // third 72 where 4 needs 24, and the fourth 128 where 32 needs 136.
  const std::string bad[] = {std::string(12, '\x05'), packed(16, std::vector<uint32_t>(33, 0x111111u)),
                             packed(4, std::vector<uint32_t>(17, 0x222222u)),
                             packed(32, std::vector<uint32_t>(31, 0x333333u))};
  for (const std::string& b : bad) {
    SCOPED_TRACE(b.size());
    const std::string path = dir.file("bad.col");
    write(path, b);
    readscheme(path);
    EXPECT_EQ(table(), before);
    EXPECT_EQ(lastbox(), "The file\n" + path + "\nis not a colour scheme file.\nThe colour scheme has not been changed.");
  }
  // 28 bytes with n = 5: entries 0..5.
  const std::string path = dir.file("five.col");
  write(path, packed(5, {1, 2, 3, 4, 5, 6}));
  ASSERT_EQ(servicestest::filebytes(path).size(), 28u);
  readscheme(path);
  // Entry 5 becomes 6 and entry 6 keeps its old value. Comparing with before works because the
  // rejected files left the table alone.
  for (int i = 0; i < kColourTableSize; ++i)
    EXPECT_EQ(dispset.colourtable[i], i <= 5 ? static_cast<uint32_t>(i + 1) : before[i]) << i;
  // A missing file: the default colours and both messages.
  readscheme(dir.file("missing.col"));
  std::vector<uint32_t> defaults(kColourTableSize);
  setcoltab(defaults.data());
  EXPECT_EQ(table(), defaults);
  EXPECT_EQ(lastbox(), "The default colour scheme has been restored.");
}

TEST_F(ColourScheme, ReverseInColourModeTwiceGivesBackTheOrder) {
  const std::vector<uint32_t> before = table();
  hl::answermessagebox(plat::kIdYes);
  colourcommand(w, main, kCmdReverseColours);
  EXPECT_EQ(w.ncontour, 16);
  // Entry i takes the value of entry 16 - i: entry 0 gets that of 16, and entry 8 stays where it
  // is.
  for (int i = 0; i <= 16; ++i) EXPECT_EQ(dispset.colourtable[i], before[16 - i]) << i;
  for (int i = 17; i < kColourTableSize; ++i) EXPECT_EQ(dispset.colourtable[i], before[i]) << i;
  EXPECT_EQ(paletteentry(0), before[16] & 0xFFFFFF);
  hl::answermessagebox(plat::kIdNo);
  colourcommand(w, main, kCmdReverseColours);
  EXPECT_EQ(dispset.colourtable[0], before[16]) << "No leaves the table";
  hl::answermessagebox(plat::kIdYes);
  colourcommand(w, main, kCmdReverseColours);
  // The refused command in between does not count, so two reversals have taken place and 16 - (16
  // - i) = i.
  EXPECT_EQ(table(), before);
}

TEST_F(ColourScheme, ReverseInBlackAndWhiteIsTheSameEveryTime) {
  dispset.colourmode = kBlackWhiteMode;
  // The mode was set directly and not through the command, so the tools have to be made again for
  // it.
  ASSERT_EQ(makedisplaytools(main, dc, dispset, &w.winpalette), 0);
  std::vector<std::vector<plat::Colour>> runs;
  for (int k = 0; k < 3; ++k) {
    hl::answermessagebox(plat::kIdYes);
    colourcommand(w, main, kCmdReverseColours);
    std::vector<plat::Colour> seen = pixels(dispset.brushes[0]);
    const std::vector<plat::Colour> fill = pixels(dispset.fillbrushes[0]);
    seen.insert(seen.end(), fill.begin(), fill.end());
    runs.push_back(seen);
  }
  // Unlike in colour mode, a second reversal does not undo the first: all three runs must paint
  // the same pixels with both brushes.
  EXPECT_EQ(runs[0], runs[1]);
  EXPECT_EQ(runs[1], runs[2]);
  // Class brush 0 is the last hatch pattern (black) after reversing.
  uint16_t hatch[kMaxPatterns][8];
  const int np = bwpatterns(hatch);
  EXPECT_EQ(std::vector<uint16_t>(dispset.patterns[0], dispset.patterns[0] + 8),
            std::vector<uint16_t>(hatch[np - 1], hatch[np - 1] + 8));
}

TEST_F(ColourScheme, ModeChoiceAndWhiteInThePalette) {
  // The default table's white entries.
  int white = -1;
  // Stops at the first white entry below kToolCount, which keeps the index valid for paletteentry.
  for (int i = 0; i < kToolCount && white < 0; ++i)
    if ((dispset.colourtable[i] & 0xFFFFFF) == 0xFFFFFF) white = i;
  ASSERT_GE(white, 0);
  // The same mode again changes nothing.
  plat::DialogAnswer same;
  hl::answerdialog("BWChoiceBox", same);
  const plat::Brush brush0 = dispset.brushes[0];
  colourcommand(w, main, kCmdColourMode);
  EXPECT_EQ(dispset.colourmode, kColourMode);
  // The same brush handle shows that the tools were not made anew.
  EXPECT_EQ(dispset.brushes[0], brush0);
  // Black and white, then colour again: white stays white.
  plat::DialogAnswer bw;
  bw.clicks = {1013};
  hl::answerdialog("BWChoiceBox", bw);
  colourcommand(w, main, kCmdColourMode);
  EXPECT_EQ(dispset.colourmode, kBlackWhiteMode);
  EXPECT_EQ(dispset.npatterns, 11);
  EXPECT_EQ(dispset.fillprobe, fillprobetest(main, dc, dispset.brushes, dispset.npatterns, kBlackWhiteMode));
  plat::DialogAnswer colour;
  colour.clicks = {1012};
  hl::answerdialog("BWChoiceBox", colour);
  colourcommand(w, main, kCmdColourMode);
  EXPECT_EQ(dispset.colourmode, kColourMode);
  EXPECT_EQ(dispset.fillprobe, 0);
  // Going back through the mode choice gives full white, whereas the default colours command below
  // gives 250.
  EXPECT_EQ(paletteentry(white), 0xFFFFFFu);
  // The default scheme realises it as (250, 250, 250).
  colourcommand(w, main, kCmdDefaultColours);
  EXPECT_EQ(lastbox(), "The default colour scheme has been restored.");
  EXPECT_EQ(paletteentry(white), plat::rgb(250, 250, 250));
}

TEST_F(ColourScheme, SchemeThatCannotBeSavedLeavesNoFile) {
  plat::DialogAnswer ok;
  hl::answerdialog(kColDiaBox, ok);
  hl::answermessagebox(plat::kIdYes);
  const std::string path = dir.file("scheme.col");
  hl::answerfiledialog(path);
  // Eight bytes are the four of the count and the four of entry 0.
  plat::failwritesafter(8);  // the disk fills after the count and one entry
  colourcommand(w, main, kCmdCustomColours);
  // Lifts the limit before the checks, so that it does not reach later writes.
  plat::failwritesafter(-1);
  EXPECT_EQ(lastbox(), "The colour scheme could not be saved in the file\n" + path + ".");
  EXPECT_FALSE(plat::fileexists(path.c_str()));
  // Looks at the whole directory, so a leftover under another name would be found too.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path)) << "no partial file is left";
}

}  // namespace
