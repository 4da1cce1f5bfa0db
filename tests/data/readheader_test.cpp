// The header of a survey data file: size and count limits, title, array codes and arrangements, remote electrodes, the inversion variable of resistance data.
#include <gtest/gtest.h>

#include <cstring>

#include "readertestutil.h"

using namespace readertest;

namespace {

// A small Wenner set of n datum points (three levels), as data lines.
std::string wennerlines(int n) {
  // One line per datum: position f, spacing k and a value that counts up from 100. The caller
  // states the same n as the datum count in the header, so both must change together.
  std::string out;
  int written = 0;
  // Level k takes positions 0 to 29 - 3k, so level 1 holds 27 points and a set of up to 27 points
  // stays on it. Keep n at 135 (27 + 24 + ... + 3) or below: from k = 10 on no position fits, and
  // the outer loop ends only when n points are written.
  for (int k = 1; written < n; ++k)
    for (int f = 0; f + 3 * k <= 29 && written < n; ++f, ++written)
      out += std::to_string(f) + ".0," + std::to_string(k) + ".0," + std::to_string(100 + written) + "\n";
  return out;
}

// n datum points of an array given by its file code: x, a (and n) and the value.
std::string datalines(int filecode, int n) {
  // These three codes take x, a and the value with no n column, so the lines of the Wenner set
  // serve for each of them.
  if (filecode == 1 || filecode == 4 || filecode == 5) return wennerlines(n);
  std::string out;
  for (int i = 0; i < n; ++i) {
    // Three spacings at each position: i = 7 gives k = 2 and f = 2, so the line starts with
    // 2.0,2.0 and ends with the value 57.
    const int k = 1 + i % 3, f = i / 3;
    // Codes 3, 6 and 7 carry the n column between the spacing and the value. Codes 2 and 8 go
    // without it, and a column too many would shift the value.
    const bool withn = filecode == 3 || filecode == 6 || filecode == 7;
    out += std::to_string(f) + ".0," + std::to_string(k) + ".0," + (withn ? "2.0," : "") + std::to_string(50 + i) + "\n";
  }
  return out;
}

// A file one byte too short is refused as a whole: the result is 0 and mdata stays 0. The menus
// get a box that names the size, while batch mode gets red lines and a pause.
TEST(ReaderHeader, FileOf500BytesIsReadAnd499Refused) {
  Reader ok;
  EXPECT_EQ(ok.fixture("size_500.dat"), 1) << ok.ui.dump();
  EXPECT_EQ(ok.s.mdata, 20);

  Reader small;
  EXPECT_EQ(small.fixture("size_499.dat"), 0);
  EXPECT_EQ(small.s.mdata, 0);
  const UiEvent* box = small.ui.findbox("Error in checking size of file");
  ASSERT_NE(box, nullptr) << small.ui.dump();
  EXPECT_NE(box->text.find("Size of file is 499!"), std::string::npos);
  EXPECT_NE(box->text.find("It does not follow the format this\nprogram requires."), std::string::npos) << box->text;
  EXPECT_EQ(box->caption, "File Format Error");

  // The second argument sets ctx.batch. In this mode the size error must not open a box, which
  // would hold up a run over several files; the pauses add up to 5 seconds instead.
  Reader batch(testcapacity(), 1);
  EXPECT_EQ(batch.fixture("size_499.dat"), 0);
  EXPECT_EQ(batch.ui.redlines(), (std::vector<std::string>{"Please check the format of this file with a text editor!",
                                                            "It does not follow the format this program requires."}));
  EXPECT_EQ(batch.ui.pausedms(), 5000);
  EXPECT_TRUE(batch.ui.boxes().empty());
}

// The box puts the path on a line of its own, the batch message puts it inside the sentence. Both
// return 0, so a caller can go on to its next file.
TEST(ReaderHeader, MissingFileIsReportedAndSkippedInBatch) {
  Reader r;
  EXPECT_EQ(r.file("/nonexistent/folder/line.dat"), 0);
  const UiEvent* box = r.ui.findbox("There is a problem in reading the file\n/nonexistent/folder/line.dat.");
  ASSERT_NE(box, nullptr) << r.ui.dump();
  EXPECT_EQ(box->caption, "File Error");

  Reader batch(testcapacity(), 1);
  EXPECT_EQ(batch.file("/nonexistent/folder/line.dat"), 0);
  // The complete list of red lines is compared, so an added line or a changed order fails as well.
  EXPECT_EQ(batch.ui.redlines(),
            (std::vector<std::string>{"There is a problem in reading the file /nonexistent/folder/line.dat.",
                                      "Please check your batch parameter file.",
                                      "The batch file routine will skip this file."}));
  EXPECT_EQ(batch.ui.pausedms(), 5000);
}

TEST(ReaderHeader, LongTitleKeepsItsFirst179Characters) {
  Reader r;
  ASSERT_EQ(r.fixture("title_200.dat"), 1) << r.ui.dump();
  // The title is cut at the end and the read goes on. The run of T followed by U shows that the
  // front is intact and where the cut falls: 100 + 79 = 179.
  EXPECT_EQ(std::strlen(r.s.title), 179u);
  EXPECT_EQ(std::string(r.s.title), std::string(100, 'T') + std::string(79, 'U'));
}

TEST(ReaderHeader, TitleIsTrimmedAtBothEnds) {
  Reader r;
  // The text is shorter than the smallest accepted size, so Reader::text adds blanks. They go
  // after the last data line and leave the title line as written.
  ASSERT_EQ(r.text("   Line A   \n1.0\n1\n20\n0\n0\n" + wennerlines(20)), 1) << r.ui.dump();
  EXPECT_STREQ(r.s.title, "Line A");
}

TEST(ReaderHeader, DatumCountLimits) {
  Reader twenty;
  EXPECT_EQ(twenty.fixture("count_20.dat"), 1);
  EXPECT_EQ(twenty.s.mdata, 20);

  Reader nineteen;
  EXPECT_EQ(nineteen.fixture("count_19.dat"), 0);
  EXPECT_EQ(nineteen.s.mdata, 0);
  ASSERT_NE(nineteen.ui.findbox("Minimum number of datum points is 20!"), nullptr);

  Capacities cap = testcapacity();
  // A limit of 25 puts the counts 25 and 26 on either side of it with a short text. The limit also
  // appears in the message, so both expected strings depend on this number.
  cap.maxdata = 25;
  Reader many(cap);
  EXPECT_EQ(many.text(stdhead(1, 26) + wennerlines(26)), 0);
  const UiEvent* box = many.ui.findbox("Too many datum points.\nMaximum number is 25.");
  ASSERT_NE(box, nullptr) << many.ui.dump();
  EXPECT_EQ(box->caption, "File Format Error");

  Reader batch(cap, 1);
  EXPECT_EQ(batch.text(stdhead(1, 26) + wennerlines(26)), 0);
  EXPECT_EQ(batch.ui.redlines(), std::vector<std::string>{"Too many data points. Maximum number is 25."});

  // A set of exactly maxdata points reads, with its value after the last
  // datum stored in the spare entry.
  Reader full(cap);
  EXPECT_EQ(full.text(stdhead(1, 25) + wennerlines(25)), 1) << full.ui.dump();
  EXPECT_EQ(full.s.mdata, 25);
}

TEST(ReaderHeader, ZeroOrNegativeUnitSpacingIsRefused) {
  // Zero and a negative number take the same refusal. The datum lines after them are valid, so the
  // spacing is the one reason for the result 0.
  for (const char* spacing : {"0.0", "-2.0"}) {
    SCOPED_TRACE(spacing);
    Reader r;
    EXPECT_EQ(r.text(std::string("Line\n") + spacing + "\n1\n20\n0\n0\n" + wennerlines(20)), 0);
    const UiEvent* box = r.ui.findbox("You cannot have a zero or\nnegative unit electrode spacing!");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->caption, "File Format Error");
  }
}

struct CodeCase {
  int filecode;
  int earray;
  const char* name;
};

TEST(ReaderHeader, EveryArrayCodeReadsWithItsName) {
  const CodeCase cases[] = {
      {1, kWenner, "Wenner array"},
      {2, kPolePole, "Pole-pole array"},
      {3, kDipoleDipole, "Dipole-dipole array"},
      {4, kDipoleDipole, "Wenner Beta array"},  // stored as dipole-dipole
      {5, kWennerGamma, "Wenner Gamma array"},
      {6, kPoleDipole, "Pole-dipole array"},
      {7, kWennerSchlumberger, "Wenner-Schlumberger array"},
      {8, kEquatorialDipole, "Equatorial dipole-dipole array with dipole length 2.0"},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.filecode);
    Reader r;
    // Code 8 has one more header line than the others: the dipole length, between the array code
    // and the datum count.
    const std::string after = c.filecode == 8 ? "2.0\n" : "";
    ASSERT_EQ(r.text(stdhead(c.filecode, 24, 1.0f, after) + datalines(c.filecode, 24)), 1) << r.ui.dump();
    // For these codes both fields hold the same value. File codes 3 and 4 both end as
    // kDipoleDipole, so here it is the shown line that tells them apart.
    EXPECT_EQ(r.s.earray, c.earray);
    EXPECT_EQ(r.s.earray2, c.earray);
    EXPECT_TRUE(r.ui.hasline(c.name));
    if (c.filecode == 4) {
      EXPECT_TRUE(r.ui.hasline("Wenner Beta array translated into dipole-dipole array"));
    }
    if (c.filecode == 8) {
      EXPECT_FLOAT_EQ(r.s.dipolelen, 2.0f);
    }
  }
}

TEST(ReaderHeader, UnknownArrayCodesAreRefused) {
  // Values on both sides of the supported codes 1 to 8. Code 11 is not in the list because it is
  // the general array, read in the next test.
  for (int code : {0, 9, 10, 14}) {
    SCOPED_TRACE(code);
    for (int batch : {0, 1}) {
      Reader r(testcapacity(), batch);
      EXPECT_EQ(r.text(stdhead(code, 24) + wennerlines(24)), 0);
      const std::string text = "Sorry, array number " + std::to_string(code) +
                               " is not supported./There might be a mistake in the array number";
      const UiEvent* box = r.ui.findbox(text);
      ASSERT_NE(box, nullptr) << r.ui.dump();  // a box in batch mode too
      EXPECT_EQ(box->caption, "Message");
      EXPECT_EQ(box->flags & plat::kMbIconMask, static_cast<unsigned>(plat::kMbIconInformation));
    }
  }
}

// General-array arrangement lines: codes 1..7 map like arrays, 8 is refused, others are non-specific.
TEST(ReaderHeader, GeneralArrayArrangements) {
  struct Case {
    int code;
    int earray2;
    const char* line;
  };
  const Case cases[] = {{3, kDipoleDipole, "Dipole-dipole array arrangement"},
                        {2, kPolePole, "Pole-pole array arrangement"},
                        {0, 0, "Non specific electrode arrangement"},
                        {9, 0, "Non specific electrode arrangement"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Reader r;
    // After code 11 come the arrangement code, a label line, the measurement type (0 for apparent
    // resistivity), the datum count, the x-location type and the IP flag.
    std::string t = "General\n1.0\n11\n" + std::to_string(c.code) +
                    "\nType of measurement (0=app. resistivity,1=resistance)\n0\n24\n1\n0\n";
    // Each line gives the number of electrodes, an x and z for each of them, and the value: i = 4
    // gives electrodes at x = 4 and x = 6, both at z = 0.
    for (int i = 0; i < 24; ++i) t += "2 " + std::to_string(i) + " 0 " + std::to_string(i + 1 + i % 3) + " 0 75.5\n";
    // The result is not checked, since this test is about the lines shown for the header and the
    // array code stored.
    r.text(t + "0\n0\n0\n0\n0\n");
    EXPECT_TRUE(r.ui.hasline("General array"));
    EXPECT_TRUE(r.ui.hasline(c.line)) << r.ui.dump();
    EXPECT_EQ(r.s.earray, kGeneralArray);
  }
  Reader eq;
  // The header promises 24 points and gives none. The box shows that the refusal comes from
  // arrangement 8 and not from the absent data.
  EXPECT_EQ(eq.text("General\n1.0\n11\n8\nType\n0\n24\n1\n0\n"), 0);
  const UiEvent* box =
      eq.ui.findbox("Sorry, at present you cannot\nuse the equatorial dipole-dipole\nwith the general array.");
  ASSERT_NE(box, nullptr) << eq.ui.dump();
  EXPECT_EQ(box->caption, "Message");
}

TEST(ReaderHeader, RemoteElectrodeBlockOfAPolePoleLine) {
  Reader r;
  ASSERT_EQ(r.fixture("polepole_remote.dat"), 1) << r.ui.dump();
  EXPECT_EQ(r.s.farflag, 1);
  EXPECT_EQ(r.s.farexact, 1);
  // farcopy keeps the numbers as the file gives them: x and y of the first remote electrode, then
  // x and y of the second. The later checks change xfarc2 and yfarc2, not this copy.
  EXPECT_FLOAT_EQ(r.s.farcopy[0], -200.0f);
  EXPECT_FLOAT_EQ(r.s.farcopy[1], 10.0f);
  EXPECT_FLOAT_EQ(r.s.farcopy[2], 300.0f);
  EXPECT_FLOAT_EQ(r.s.farcopy[3], -20.0f);
  EXPECT_TRUE(r.ui.hasline("Remote electrodes located at -200.00,10.00,0.00 and 300.00,-20.00,0.00."));
  EXPECT_TRUE(r.ui.hasline("Exact geometric factor used"));
  // After the checks x is relative to the first electrode in unit spacings;
  // y, a distance off the line, is only scaled.
  EXPECT_FLOAT_EQ(r.s.xfarc2, -200.0f);
  EXPECT_FLOAT_EQ(r.s.yfarc2, 10.0f);
}

TEST(ReaderHeader, RemoteElectrodeBlockOfAPoleDipoleLine) {
  std::string body;
  for (int i = 0; i < 24; ++i) body += std::to_string(i / 3) + ".0," + std::to_string(1 + i % 3) + ".0,1.0,40\n";
  Reader r;
  // A pole-dipole line has one remote electrode, so the block gives one location, and the second
  // pair in farcopy ends as 0. The last line of the block selects the approximate factor, hence
  // farexact 0.
  const std::string block = "Far electrodes specified\nC2 far electrode X and Y location\n-150,0,0\nApproximate\n";
  ASSERT_EQ(r.text(stdhead(6, 24, 1.0f, block) + body), 1) << r.ui.dump();
  EXPECT_EQ(r.s.farflag, 1);
  EXPECT_EQ(r.s.farexact, 0);
  EXPECT_FLOAT_EQ(r.s.farcopy[0], -150.0f);
  EXPECT_FLOAT_EQ(r.s.farcopy[2], 0.0f);
  EXPECT_FLOAT_EQ(r.s.farcopy[3], 0.0f);
  EXPECT_TRUE(r.ui.hasline("Remote electrode located at -150.00,0.00,0.00."));
  EXPECT_TRUE(r.ui.hasline("Approximate geometric factor used"));
}

TEST(ReaderHeader, PoleArraysWithoutRemoteBlockGetDefaults) {
  std::string body;
  for (int i = 0; i < 24; ++i) body += std::to_string(i / 3) + ".0," + std::to_string(1 + i % 3) + ".0,1.0,40\n";
  Reader r;
  // Set before the read to show that farexact is reset when the file has no remote block;
  // otherwise a value from an earlier file would carry over.
  r.s.farexact = 1;
  ASSERT_EQ(r.text(stdhead(6, 24) + body), 1) << r.ui.dump();
  EXPECT_EQ(r.s.farflag, 0);
  EXPECT_EQ(r.s.farexact, 0);
  EXPECT_FLOAT_EQ(r.s.farcopy[0], -999999.0f);
  EXPECT_FLOAT_EQ(r.s.farcopy[2], 999999.0f);
}

TEST(ReaderHeader, RemoteBlockOfAWennerFileIsRefused) {
  Reader r;
  EXPECT_EQ(r.fixture("wenner_far.dat"), 0);
  const UiEvent* box = r.ui.findbox("This array does not have remote electrodes!");
  ASSERT_NE(box, nullptr) << r.ui.dump();
  EXPECT_EQ(box->caption, "File Format Error");
  Reader batch(testcapacity(), 1);
  EXPECT_EQ(batch.fixture("wenner_far.dat"), 0);
  EXPECT_EQ(batch.ui.redlines(), std::vector<std::string>{"This array does not have remote electrodes!"});
}

// The peeked line is read again as the datum count, also when it has a label.
TEST(ReaderHeader, DatumCountLineAfterThePeek) {
  Reader r;
  std::string body;
  for (int i = 0; i < 24; ++i) body += std::to_string(i / 3) + ".0,1.0," + std::to_string(1 + i % 3) + ".0,40\n";
  // The count stands right after the array code, where a remote block could also begin, so the
  // reader has to look at this line before it knows which of the two it has.
  ASSERT_EQ(r.text("DD\n1.0\n3\n24\n0\n0\n" + body), 1) << r.ui.dump();
  EXPECT_EQ(r.s.mdata, 24);
  Reader labelled;
  ASSERT_EQ(labelled.text("DD\n1.0\n3\nNumber of datum points 24\n0\n0\n" + body), 1) << labelled.ui.dump();
  EXPECT_EQ(labelled.s.mdata, 24);
}

TEST(ReaderHeader, ResistanceCodeAsksForTheInversionVariableOnlyInteractively) {
  const std::string file = std::string(KAL_FIXTURES_DIR) + "/borehole_two.dat";
  Reader r;
  // Plays the user's part: the dialog's parameter is the address of the settings, and the choice
  // is written straight into them before the dialog returns 1.
  r.ui.dialogs[kOhmInvDiaBox] = [&](plat::LParam p) {
    reinterpret_cast<InversionSettings*>(p)->invvariable = 1;
    return 1;
  };
  std::string text;
  {
    // Binary mode leaves the line ends as they are in the file, which the search for the code line
    // below relies on.
    std::FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
  }
  const size_t at = text.find("\n12\n");
  ASSERT_NE(at, std::string::npos);
  // Turns array code 12 into 13 and leaves the rest of the fixture unchanged. The line breaks in
  // the pattern keep a 12 inside a longer line from being replaced.
  text.replace(at, 4, "\n13\n");
  r.text(text);
  EXPECT_EQ(r.ui.texts(UiEvent::kDialog), std::vector<std::string>{kOhmInvDiaBox});
  EXPECT_EQ(r.set.invvariable, 1);

  Reader batch(testcapacity(), 1);
  // A leftover choice from an earlier read: batch mode shows no dialog, so the reset at the start
  // of the read is what brings it back to 0.
  batch.set.invvariable = 2;
  batch.text(text);
  EXPECT_TRUE(batch.ui.texts(UiEvent::kDialog).empty());
  EXPECT_EQ(batch.set.invvariable, 0);  // every read starts from the logarithm of apparent resistivity
}

}  // namespace
