// Every refusal of the results-file reader's data part: message, caption,
// icon, beep, result, and nothing read afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "data/wholefilehook.h"
#include "display/readifileitestutil.h"
#include "display/readtexts.h"
#include "platform/memory.h"

namespace {

using namespace readitest;

// Feeds the reader small generated texts, or files from a temporary directory, and checks the box
// the user sees and the counts left in w. One test walks a table with a bad text per row; the
// later ones cover the datum count limits, the file size, reads that fail and allocations that
// fail. Boxes and beeps gather in a shared transcript, so it is cleared before a further read is
// judged. Old counts are planted before the refused reads, so zeros afterwards show that the
// reader reset them.
struct Refusal {
  const char* id;
  std::string text;
  std::string message;
  const char* caption;
  unsigned icon;
  int beeps;
  int result;
};

// A Wenner line of count data.
std::string wenner(int count) { return head("1\n", count, 1.0f, 0) + rows(count, 0.0f, 1.0f, 1.0f); }

// count Wenner data on at most 151 electrodes: spacings 1, 2, ... each from
// electrode 0 on.
std::string wennermany(int count) {
  std::string body;
  int made = 0;
  // The outer loop has no limit on a: past a = 50 no row fits on the line and made stops growing,
  // so count must not exceed 3725. For 1500, spacings 1 to 11 give 1463 rows and a = 12 adds the
  // last 37, x = 0 to 36.
  for (int a = 1; made < count; ++a)
    for (int x = 0; x + 3 * a <= 150 && made < count; ++x, ++made) {
      char line[64];
      // Values cycle through 100.0 to 106.0. The position pair x, a never repeats, so the
      // duplicate check has nothing to refuse.
      std::snprintf(line, sizeof line, "%d,%d,%.1f\n", x, a, 100.0 + made % 7);
      body += line;
    }
  return head("1\n", count, 1.0f, 0) + body;
}

// The count goes into the head as given and is not derived from body, so the caller must keep the
// two in step.
std::string general(const std::string& body, int count) { return head(generalblock(0), count, 1.0f, 1) + body; }

class ReadRefusals : public ReaderFixture {
 protected:
  // Fills the counts as an earlier read would have left them.
  void earlierread() {
    // Nonzero values that differ from the expected zeros; with a fresh w the checks in nothingleft
    // could pass without the reader clearing anything.
    w.mdata = 99;
    w.geom.nlayers = 3;
    w.geom.nblocks = 30;
    w.niter = 4;
  }
  void nothingleft(const char* id) {
    EXPECT_EQ(w.mdata, 0) << id;
    EXPECT_EQ(w.geom.nlayers, 0) << id;
    EXPECT_EQ(w.geom.nblocks, 0) << id;
    EXPECT_EQ(w.niter, 0) << id;
  }
};

TEST_F(ReadRefusals, DataPartRefusals) {
  std::string pairs;
  // Fourteen good rows, C1 at 0 to 13 with P1 one unit further on. A case appends its bad row as
  // the fifteenth, which meets the minimum of 15 and explains the "data point 15" in the messages.
  for (int i = 0; i < 14; ++i) pairs += pairrow(static_cast<float>(i), 1.0f);
  // The same scheme for the dipole cases: the head promises 15 data, 14 good rows with n = 1
  // follow, and the case supplies the last one.
  std::string dipoles = head("3\n", 15, 1.0f, 0) + rows(14, 0.0f, 1.0f, 1.0f, 1.0f, true);
  // Each text breaks one rule. Some numbers: in "electrodecount" the last row starts at 140 with
  // spacing 5, so it ends at 140 + 3 * 5 = 155, and electrodes 0 to 155 make 156.
  // "duplicatewenner" has rows at 0, 2, 4, 6 and so on, so the added 6.0 repeats the fourth. "cut"
  // promises 30 data, but its last row lacks the value. A result of 0 does not mean success:
  // several refusals return it, so the box and the cleared counts are what tell them apart.
  const Refusal cases[] = {
      {"unitspac", "Line\n0.0\n1\n15\n0\n0\n",
       "The unit electrode spacing is 0.00\nYou cannot have a zero or\nnegative unit electrode spacing!",
       "File Format Error", plat::kMbIconWarning, 1, 1},
      {"arrangement8", head(generalblock(8), 15, 1.0f, 1),
       "Sorry, at present you cannot\nuse the equatorial dipole-dipole\nwith the general array.", "Message",
       plat::kMbIconInformation, 1, 0},
      {"farline", head("3\nFar electrodes\n", 15, 1.0f, 0), "This array does not have far electrodes!",
       "File Format Error", plat::kMbIconWarning, 1, 0},
      {"toomany", head("1\n", 1501, 1.0f, 0),
       "Too many data points to process at one time!\nThe maximum number allowed is 1500.\n", "Message",
       plat::kMbIconWarning, 1, 1},
      {"toofew", wenner(14), "Too few data points. Minimum number is 15.", "File Format Error",
       plat::kMbIconWarning, 1, 1},
      {"series", head("1\n", 15, 1.0f, 0) + "Time sequence data\nNumber of time sections\n13\n",
       "Your data set has 13 time series!\nYou can only have a maximum of 12 time series.", "Error Message",
       plat::kMbIconWarning, 1, 0},
      {"electrodes", general(pairs + "5 0 0 1 0 2 0 3 0 4 0 100\n", 15),
       "Error in data point 15!\nNumber of electrodes is 5.\nThere can only be 2 to 4 electrodes.", "Data Error",
       plat::kMbIconWarning, 1, 0},
      {"c1p1", general(pairs + pairrow(20.0f, 0.0005f), 15),
       "Error in data point 15!\nCheck the location of the\nC1 and P1 electrodes.", "Data Error",
       plat::kMbIconWarning, 0, 0},
      {"c2p1", general(pairs + "4 0 0 2000 0 1 0 2 0 100\n", 15),
       "Error in data point 15!\nCheck the location of the\nC2 and P1 electrodes.", "Data Error",
       plat::kMbIconWarning, 0, 0},
      {"cut", head("1\n", 30, 1.0f, 0) + rows(29, 0.0f, 1.0f, 1.0f) + "29.0,1.0",
       "Problem in reading datum point 30.\nThis file could have been accidentally altered!\n", "File Format Error",
       plat::kMbIconWarning, 1, 1},
      {"spacing", head("1\n", 15, 1.0f, 0) + rows(14, 0.0f, 1.0f, 1.0f) + "14.0,-2.0,100\n",
       "Electrode spacing for datum point 15 is -2.00.\nYou cannot have zero or negative electrode spacing!",
       "File Format Error", plat::kMbIconWarning, 1, 1},
      {"nzero", dipoles + "14.0,1.0,0,100\n",
       "Data point 15 has an n factor of 0!\nYou cannot have zero or negative n\nfactor value.",
       "File Format Error", plat::kMbIconWarning, 1, 1},
      {"nnegative", dipoles + "14.0,1.0,-2,100\n",
       "Data point 15 has an n factor of -2!\nYou cannot have zero or negative n\nfactor value.",
       "File Format Error", plat::kMbIconWarning, 1, 1},
      {"duplicate", dipoles + "3.0,1.0,1,100\n",
       "There are two data points with an electrode spacing\nof 1.00 and a dipole 'n' factor of 1.0000 that have\n"
       "the same horizontal location!\nPlease check this data set with a text editor!\n",
       "File Format Error", plat::kMbIconWarning, 1, 1},
      {"duplicatewenner", head("1\n", 15, 2.0f, 0) + rows(14, 0.0f, 2.0f, 4.0f) + "6.0,4.0,100\n",
       "There are two data points with an electrode spacing\nof 4.0 that have the same horizontal location!\n"
       "Please check this data set with a text editor!\n",
       "File Format Error", plat::kMbIconWarning, 1, 1},
      {"electrodecount", head("1\n", 15, 1.0f, 0) + rows(14, 0.0f, 1.0f, 1.0f) + "140.0,5.0,100\n",
       "Number of electrodes is 156.\nThe maximum number allowed is 151.", "File Format Error",
       plat::kMbIconWarning, 1, 0},
  };
  for (const Refusal& c : cases) {
    // Without this the boxes and beeps of the previous case would be counted again.
    hl::cleartranscript();
    earlierread();
    EXPECT_EQ(readtext(c.text), c.result) << c.id;
    const auto b = boxes();
    // Must be an ASSERT, since b[0] is read next. A failure here ends the whole test, so the
    // remaining cases are not run.
    ASSERT_EQ(b.size(), 1u) << c.id << "\n" << hl::transcripttext();
    EXPECT_EQ(b[0].text, c.message) << c.id;
    EXPECT_EQ(b[0].caption, c.caption) << c.id;
    // The mask leaves just the icon bits, so the other flags of the box do not matter here.
    EXPECT_EQ(b[0].flags & plat::kMbIconMask, c.icon) << c.id;
    EXPECT_EQ(beeps(), c.beeps) << c.id;
    nothingleft(c.id);
  }
}

// The accepted side of both limits: 15 and 1500 are read, while the table above refuses 14 and
// 1501. The transcript is not cleared in between, so the last check covers both reads.
TEST_F(ReadRefusals, DatumCountLimits) {
  ASSERT_EQ(readtext(wenner(15)), 0);
  EXPECT_EQ(w.mdata, 15);
  ASSERT_EQ(readtext(wennermany(1500)), 0) << hl::transcripttext();
  EXPECT_EQ(w.mdata, 1500);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ReadRefusals, FileSizes) {
  std::string text = wenner(15);
  // The data take 318 bytes; the blanks bring the text past the 500-byte limit, so cutting it to
  // 499 or 500 bytes removes blanks and no data. Size alone decides between the two reads.
  text.resize(600, ' ');
  earlierread();
  EXPECT_EQ(readtext(text.substr(0, 499), false), 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text,
            "Error in checking size of file\nmemory.inv.\nSize of file is 499!\nPlease check the format of this file "
            "with\n a text editor!. It does not follow the format this\nprogram requires.");
  EXPECT_EQ(boxes()[0].caption, "File Format Error");
  EXPECT_TRUE(lines().empty());  // refused before any scan
  nothingleft("499");
  hl::cleartranscript();
  std::string padded = text;
  padded.resize(500, ' ');
  // Both sizes return 0, so the datum count and the absence of a box show that this one was
  // accepted.
  EXPECT_EQ(readtext(padded, false), 0);
  EXPECT_EQ(w.mdata, 15);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ReadRefusals, FilesThatCannotBeRead) {
  readertest::TempDir dir;
  const std::string missing = dir.file("missing.inv");
  earlierread();
  EXPECT_EQ(readfile(missing), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "There is a problem in reading the file\n" + missing + ".\nPlease check your disk.");
  EXPECT_EQ(boxes()[0].caption, "File Error");
  EXPECT_EQ(beeps(), 0);
  nothingleft("missing");

  // A read that stops part-way is not scanned.
  const std::string path = dir.file("short.inv");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // Forty data make a file of 818 bytes, so it passes the size limit and the refusal comes from
  // the shortened read.
  const std::string text = wenner(40);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  hl::cleartranscript();
  earlierread();
  shortwholefilereads(300);
  const int rc = readfile(path);
  // The hook stays set until it is turned off, so this comes straight after the read and before
  // the checks.
  shortwholefilereads(-1);
  EXPECT_EQ(rc, 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].caption, "File Error");
  EXPECT_TRUE(lines().empty());
  nothingleft("short");
  hl::cleartranscript();
  // The same file now reads in full, which shows that the hook and not the file caused the
  // refusal.
  EXPECT_EQ(readfile(path), 0);
  EXPECT_EQ(w.mdata, 40);
}

TEST_F(ReadRefusals, WorkArraysThatCannotBeHad) {
  earlierread();
  // With 0 the very first allocation fails. The setting is undone right after the read, before a
  // check can end the test early and leave it on for later tests.
  hl::failallocsafter(0);
  const int rc = readtext(wenner(15));
  hl::failallocsafter(-1);
  EXPECT_EQ(rc, 0);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "There has been a problem in allocating\nmemory to read the file.");
  EXPECT_EQ(beeps(), 1);
  nothingleft("alloc");
}

}  // namespace
