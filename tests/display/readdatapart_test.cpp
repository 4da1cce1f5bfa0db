// The data part of the results-file reader on hand-worked files: positions,
// electrode numbers, levels, array and IP codes, remote electrodes, the
// general array's half-size and topography rules, and the progress lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/tracelog.h"
#include "display/readifileitestutil.h"
#include "display/readtexts.h"

namespace {

using namespace readitest;

class ReadDataPart : public ReaderFixture {};

TEST_F(ReadDataPart, MidPointsBecomeFirstElectrodes) {
  // One Wenner datum at mid-point 10 with a = 2 (first electrode 7) among
  // 14 of a = 1 whose first electrodes are 4 .. 17.
  std::string text = head("1\n", 15, 1.0f, 1) + "10.0,2.0,100.0\n" + rows(14, 5.5f, 1.0f, 1.0f);
  // A Wenner mid-point lies 1.5 a from the first electrode: 10 - 1.5 * 2 = 7 and 5.5 - 1.5 = 4.
  // The smallest of these becomes xfirst.
  ASSERT_EQ(readtext(text), 0) << hl::transcripttext();
  EXPECT_FLOAT_EQ(w.xfirst, 4.0f);
  ASSERT_EQ(w.nlev, 2);
  EXPECT_EQ(w.nperlev[0], 14);
  // The a = 2 datum is the first row of the file but ends up at index 14, because the data are
  // sorted by level and the fourteen a = 1 data come before it.
  EXPECT_EQ(w.ispac[14], 2);
  EXPECT_EQ(w.ielec1[14], 4);  // 7 - 4 + 1
  EXPECT_FLOAT_EQ(w.obsres[14], 100.0f);
}

TEST_F(ReadDataPart, LineStartingAtTwentyMetres) {
  // Electrode numbers count unit spacings from the first one: the last datum starts at 90 m, which
  // is (90 - 20) / 5 + 1 = 15, and its Wenner spread ends three electrodes on at 18. xelec is in
  // unit spacings too, hence 17 and not 105 m.
  ASSERT_EQ(readtext(head("1\n", 15, 5.0f, 0) + rows(15, 20.0f, 5.0f, 5.0f)), 0) << hl::transcripttext();
  EXPECT_FLOAT_EQ(w.xfirst, 20.0f);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(w.ielec1[i], i + 1);
  EXPECT_EQ(w.ispac[0], 1);
  EXPECT_EQ(w.nelec, 18);
  EXPECT_EQ(w.xelec[17], 17.0f);
}

TEST_F(ReadDataPart, ReversePoleDipoleLevelsFollowTheForwardOnes) {
  // Forward n = 1 at 0..7, one forward n = 2 at 20, reverse n = -2 at 10..15.
  std::string text = head("6\n", 15, 1.0f, 0) + rows(8, 0.0f, 1.0f, 1.0f, 1.0f, true) + "20.0,1.0,2.0,150.0\n" +
                     rows(6, 10.0f, 1.0f, 1.0f, -2.0f, true);
  ASSERT_EQ(readtext(text), 0) << hl::transcripttext();
  EXPECT_EQ(w.ndatarev, 6);
  // Reverse data form levels of their own behind the forward ones, so |n| = 2 appears twice: as
  // level 2 with one datum and as level 3 with six.
  ASSERT_EQ(w.nlev, 3);
  EXPECT_EQ(w.nlevfwd, 2);
  EXPECT_EQ(w.nperlev[0], 8);
  EXPECT_EQ(w.nperlev[1], 1);
  EXPECT_EQ(w.nperlev[2], 6);
  EXPECT_FLOAT_EQ(w.nfactor[8], 2.0f);
  for (int i = 9; i < 15; ++i) {
    EXPECT_FLOAT_EQ(w.nfactor[i], -2.0f);
    EXPECT_EQ(w.ielec1[i], i + 2);  // 11 .. 16, in line order
    // A reverse datum has the pseudodepth of a forward one of the same |n|.
    EXPECT_FLOAT_EQ(w.gdepth[i], w.gdepth[8]);
  }
  EXPECT_GT(w.gdepth[8], w.gdepth[0]);
  EXPECT_EQ(w.nelec, 24);  // the n = 2 datum: 21 + (2 + 1)
}

struct CountCase {
  const char* id;
  std::string block;  // array code and what follows it
  float n;
  bool withn;
  int nelec;          // the last electrode of the datum at 15: by hand
  // The reader's own code, which differs from the file's for some arrays: pole-pole goes from 2 to
  // 4, dipole-dipole from 3 to 5 and gamma from 5 to 3, while Wenner Beta (4) joins dipole-dipole
  // at 5.
  int earray;
};

TEST_F(ReadDataPart, ElectrodeCountIsTheLastElectrode) {
  // The last datum starts at electrode 15, and the length of its spread is added. Wenner adds 3,
  // dipole-dipole with n = 2 adds n + 2 = 4, pole-dipole with n = 3 adds n + 1 = 4, and
  // Schlumberger with n = 2 adds 2n + 1 = 5, which gives 20.
  const CountCase cases[] = {
      {"wenner", "1\n", 0, false, 18, 1},           {"polepole", "2\n", 0, false, 16, 4},
      {"dipole", "3\n", 2, true, 19, 5},            {"wennerbeta", "4\n", 0, false, 18, 5},
      {"gamma", "5\n", 0, false, 18, 3},            {"poledipole", "6\n", 3, true, 19, 6},
      {"schlumberger", "7\n", 2, true, 20, 7},      {"equatorial", "8\n1.5\n", 0, false, 16, 8},
  };
  for (const CountCase& c : cases) {
    hl::cleartranscript();
    ASSERT_EQ(readtext(head(c.block, 15, 1.0f, 0) + rows(15, 0.0f, 1.0f, 1.0f, c.n, c.withn)), 0)
        << c.id << hl::transcripttext();
    EXPECT_EQ(w.nelec, c.nelec) << c.id;
    EXPECT_EQ(w.earray, c.earray) << c.id;
    EXPECT_EQ(w.nlev, 1) << c.id;
  }
  // The equatorial case stands last in the table, so w still holds the dipole length from the line
  // after its array code.
  EXPECT_FLOAT_EQ(w.eqdipole, 1.5f);
}

TEST_F(ReadDataPart, WennerBetaBecomesDipoleDipole) {
  ASSERT_EQ(readtext(head("4\n", 15, 1.0f, 0) + rows(15, 0.0f, 1.0f, 1.0f)), 0);
  EXPECT_EQ(w.earray, 5);
  EXPECT_EQ(w.array2, 5);
  EXPECT_TRUE(hasline("Wenner Beta array translated into dipole-dipole array"));
  // Four electrodes one spacing apart in the order C2 C1 P1 P2 are a dipole-dipole datum with n =
  // 1, so the translation has to fill in that factor.
  for (int i = 0; i < 15; ++i) EXPECT_FLOAT_EQ(w.nfactor[i], 1.0f);
}

TEST_F(ReadDataPart, IpTypeLines) {
  const struct {
    const char* line;
    int type;
    const char* shown;
  } cases[] = {
      {"Chargeability", 1, "IP values given in terms of chargeability"},
      {"Metal factor", 2, "IP values given in terms of metal factor"},
      {"Percent Frequency Effect", 3, "IP values given in terms of Percent Frequency Effect"},
      {"Phase angle", 4, "IP values given in terms of Phase Angle"},
  };
  for (const auto& c : cases) {
    // hasline searches the whole transcript, so the lines of the case before must go first; a text
    // left over from it could otherwise satisfy the check.
    hl::cleartranscript();
    // After the IP flag come the type line, the unit and a line of two numbers, the first of which
    // is checked as ippar1.
    const std::string ip = std::string("1\n") + c.line + "\nmV/V\n0.12  1.00\n";
    ASSERT_EQ(readtext(head("1\n", 15, 1.0f, 0, ip) + rows(15, 0.0f, 1.0f, 1.0f, 0, false, true)), 0) << c.line;
    EXPECT_EQ(w.iptype, c.type) << c.line;
    EXPECT_TRUE(hasline(c.shown)) << c.line;
    EXPECT_STREQ(w.ipunit, "mV/V");
    EXPECT_FLOAT_EQ(w.ippar1, 0.12f);
    EXPECT_FLOAT_EQ(w.obsip[3], 8.0f);
  }
}

TEST_F(ReadDataPart, ArrayAndArrangementCodes) {
  // Only the codes the data reader accepts: any other is refused in its words.
  for (const int code : {9, 99, -1, 0, 14}) {
    SCOPED_TRACE(code);
    hl::cleartranscript();
    // The text stops after the head. The single box below shows that the array code is refused
    // before missing data rows can raise a message of their own.
    EXPECT_EQ(readtext(head(std::to_string(code) + "\n", 15, 1.0f, 0)), 1);
    EXPECT_EQ(w.mdata, 0);
    const std::vector<plat::TranscriptEntry> b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, "Sorry, array number " + std::to_string(code) +
                             " is not supported./There might be a mistake in the array number");
    EXPECT_EQ(b[0].caption, "Message");
  }
  hl::cleartranscript();
  // The two cross-borehole codes are accepted even with no data rows behind the head, and the read
  // returns 0.
  ASSERT_EQ(readtext(head("12\n", 15, 1.0f, 0)), 0);
  EXPECT_EQ(w.earray, 12);
  EXPECT_TRUE(hasline("Cross-borehole survey with apparent resistivity values"));
  hl::cleartranscript();
  ASSERT_EQ(readtext(head("13\n", 15, 1.0f, 0)), 0);
  EXPECT_EQ(w.earray, 13);
  EXPECT_TRUE(hasline("Cross-borehole survey with resistance values"));

  std::string pairs;
  for (int i = 0; i < 15; ++i) pairs += pairrow(static_cast<float>(i), 1.0f);
  hl::cleartranscript();
  // In the general array the arrangement has a code of its own inside the block, and array2
  // reports that one.
  ASSERT_EQ(readtext(head(generalblock(9), 15, 1.0f, 1) + pairs), 0) << hl::transcripttext();
  EXPECT_EQ(w.array2, 9);
  EXPECT_TRUE(hasline("Non specific electrode arrangement"));

  // Wenner Beta arrangement: C2 C1 P1 P2 one unit apart.
  std::string beta;
  for (int i = 0; i < 15; ++i) {
    char line[128];
    // The columns are C1, C2, P1, P2, each as x and z, so C1 at i + 1 is listed before C2 at i.
    // The electrode number i + 1 expected below belongs to the leftmost electrode, C2, not to the
    // one listed first.
    std::snprintf(line, sizeof line, "4 %d 0 %d 0 %d 0 %d 0 %.1f\n", i + 1, i, i + 2, i + 3, 100.0 + i);
    beta += line;
  }
  hl::cleartranscript();
  ASSERT_EQ(readtext(head(generalblock(4), 15, 1.0f, 1) + beta), 0) << hl::transcripttext();
  EXPECT_EQ(w.array2, 5);
  EXPECT_TRUE(hasline("Wenner Beta array"));
  EXPECT_TRUE(hasline("Wenner Beta array translated into dipole-dipole array"));
  EXPECT_EQ(w.nlev, 1);
  EXPECT_EQ(w.ispac[0], 1);
  EXPECT_FLOAT_EQ(w.nfactor[0], 1.0f);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(w.ielec1[i], i + 1);
}

TEST_F(ReadDataPart, RemoteElectrodeBlocks) {
  // Only "F" or "f" is refused on arrays without remote electrodes.
  ASSERT_EQ(readtext(head("3\nRemote electrodes\n", 15, 1.0f, 0) + rows(15, 0.0f, 1.0f, 1.0f, 1.0f, true)), 0)
      << hl::transcripttext();
  // The extra line after the array code is passed over without shifting the rows that follow, so
  // the full 15 data are read.
  EXPECT_EQ(w.mdata, 15);
  EXPECT_EQ(w.remote, 0);

  // A marker to show what the reader leaves alone: without remote electrodes it sets x and y to
  // far-off positions on either side, but c2z keeps the value it had before the read.
  w.c2z = 7;
  ASSERT_EQ(readtext(head("6\n", 15, 1.0f, 0) + rows(15, 0.0f, 1.0f, 1.0f, 1.0f, true)), 0);
  EXPECT_EQ(w.remote, 0);
  EXPECT_EQ(w.c2x, -999999.0f);
  EXPECT_EQ(w.c2y, -999999.0f);
  EXPECT_EQ(w.p2x, 999999.0f);
  EXPECT_EQ(w.p2y, 999999.0f);
  EXPECT_EQ(w.c2z, 7.0f);

  hl::cleartranscript();
  const std::string block =
      "6\nRemote electrodes specified\nC2 remote electrode X, Y and Z location\n-200.00,5.00,0.50\n"
      "Exact geometric factor used\n";
  ASSERT_EQ(readtext(head(block, 15, 1.0f, 0) + rows(15, 0.0f, 1.0f, 1.0f, 1.0f, true)), 0);
  EXPECT_EQ(w.remote, 1);
  EXPECT_FLOAT_EQ(w.c2x, -200.0f);
  EXPECT_FLOAT_EQ(w.c2y, 5.0f);
  EXPECT_FLOAT_EQ(w.c2z, 0.5f);
  // The block gives C2 only, and P2 is then zero, not the 999999 it held after the read before.
  EXPECT_EQ(w.p2x, 0.0f);
  const auto d = drawn();
  ASSERT_GE(d.size(), 6u);
  EXPECT_EQ(d[3].text, "Remote electrode located at -200.00,5.00,0.50.");
  EXPECT_EQ(d[3].x, 10);
  EXPECT_EQ(d[4].text, "Exact geometric factor used");
  EXPECT_EQ(d[4].x, 10);
}

TEST_F(ReadDataPart, ProgressLinesInOrder) {
  ASSERT_EQ(readtext(crlf(head("1\n", 15, 5.0f, 0) + rows(15, 20.0f, 5.0f, 5.0f))), 0);
  const std::vector<std::string> want = {"Reader test",
                                         "Minimum electrode spacing is    5.0.",
                                         "Wenner array",
                                         "Total number of data points is 15.",
                                         "Position of first electrode in array is given.",
                                         "Minimum electrode location is   20.0.",
                                         "Minimum electrode spacing is    5.0.",
                                         "Sorting data points.",
                                         "Number of data levels is 1.",
                                         "Number of electrodes is 18.",
                                         "No inversion results.",
                                         "Reading of file has been completed."};
  const auto d = drawn();
  // The count is asserted before the lines are compared, so an additional or lost progress line
  // fails here and the loop cannot run past the end.
  ASSERT_EQ(d.size(), want.size()) << hl::transcripttext();
  for (size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(d[k].text, want[k]);
    EXPECT_EQ(d[k].x, 8);
    EXPECT_EQ(d[k].y, 8 + 15 * static_cast<int>(k));  // line height 14 + 1
    // The closing line is green and those before it are black.
    EXPECT_EQ(d[k].colour, k + 1 < want.size() ? plat::kBlack : plat::rgb(0, 255, 0));
  }
  // The pen is left one line below the last text: 8 + 15 * 12 = 188.
  EXPECT_EQ(w.texty, 8 + 15 * static_cast<int>(want.size()));
}

TEST_F(ReadDataPart, TitleIsStoredWith159AndShownWith158) {
  const std::string title(170, 'T');
  // With 170 characters the title runs past both limits. As they are the same letter throughout,
  // the checks test the lengths kept.
  ASSERT_EQ(readtext(head("1\n", 15, 1.0f, 0, "0\n", title) + rows(15, 0.0f, 1.0f, 1.0f)), 0);
  EXPECT_EQ(std::string(w.datatitle), title.substr(0, 159));
  EXPECT_EQ(lines()[0], title.substr(0, 158));
}

// ---- the general array --------------------------------------------------------------------------

// Two-electrode data on the electrodes at xs (metres): every ordered pair.
std::string pairsof(const std::vector<float>& xs, float z0 = 0, float zstep = 0) {
  // n positions give n * (n - 1) rows, so the lists of five used here match the 20 data announced
  // in the head. The value names the pair: a = 2 and b = 3 give 123.00. Pairs are told apart by
  // index and not by position, so two electrodes at one x still make a datum.
  std::string out;
  for (size_t a = 0; a < xs.size(); ++a)
    for (size_t b = 0; b < xs.size(); ++b)
      if (a != b) {
        char line[128];
        std::snprintf(line, sizeof line, "2 %.4f %.4f %.4f %.4f %.2f\n", xs[a], z0 + zstep * a, xs[b], z0 + zstep * b,
                      100.0 + 10 * a + b);
        out += line;
      }
  return out;
}

TEST_F(ReadDataPart, GeneralArrayHalfSizeBlocks) {
  // Smallest distance exactly 1.9 unit spacings.
  const std::vector<float> xs = {0.0f, 1.9f, 3.8f, 7.6f, 15.2f};
  ASSERT_EQ(readtext(head(generalblock(0), 20, 1.0f, 1) + pairsof(xs)), 0) << hl::transcripttext();
  EXPECT_TRUE(hasline("Model with half the unit electrode spacing is used"));
  // Half-size blocks put an electrode midway between each two neighbours: 5 + 4 = 9, the first of
  // them at 1.9 / 2 = 0.95.
  EXPECT_EQ(w.nelec, 9);
  EXPECT_FLOAT_EQ(w.xtopo[1], 0.95f);
  EXPECT_FLOAT_EQ(w.xtopo[8], 15.2f);
  EXPECT_FLOAT_EQ(w.xelec[0], 15.2f);  // unit spacings, last electrode first
  EXPECT_TRUE(boxes().empty());

  // A "Half" line after the rows.
  hl::cleartranscript();
  // One unit apart, these would not call for half-size blocks by themselves, as the third read
  // shows; the line after the rows brings them in.
  const std::vector<float> unit = {0, 1, 2, 3, 4};
  ASSERT_EQ(readtext(head(generalblock(0), 20, 1.0f, 1) + pairsof(unit) +
                     "Half-size model blocks used for general array data set\n"),
            0);
  EXPECT_TRUE(hasline("Half-size model blocks used for general array data set."));
  EXPECT_EQ(w.nelec, 9);

  // Smallest distance equal to the unit spacing: neither.
  hl::cleartranscript();
  ASSERT_EQ(readtext(head(generalblock(0), 20, 1.0f, 1) + pairsof(unit)), 0);
  EXPECT_EQ(w.nelec, 5);
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(hasline("Number of electrodes is 5"));

  // Unit spacing 2 with electrodes 1 m apart: the warning, and reading goes on.
  hl::cleartranscript();
  // The file claims 2 m but the closest electrodes are 1 m apart. The reader still returns 0, with
  // the 20 data and no electrodes added between the five.
  ASSERT_EQ(readtext(head(generalblock(0), 20, 2.0f, 1) + pairsof({0, 1, 2, 4, 6})), 0);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].caption, "Electrode spacing warning");
  EXPECT_EQ(b[0].text,
            "The minimum spacing between two electrodes\ngiven in your data file is 2.00. However,\nthis is greater "
            "than the actual minimum\nspacing in your data set which is 1.0.\nPlease correct this value if you have "
            "problems\nin processing this data set.");
  EXPECT_EQ(b[0].flags & plat::kMbIconMask, plat::kMbIconWarning);
  EXPECT_EQ(w.mdata, 20);
  EXPECT_EQ(w.nelec, 5);

  // Two electrodes of one datum at one x (one above the other): the
  // smallest distance is 0, which gets the warning and no half-size blocks.
  hl::cleartranscript();
  // The last two electrodes share x = 6 and differ in depth, 1.5 against 2.0. The distance is
  // taken along x, so it comes out as 0.
  ASSERT_EQ(readtext(head(generalblock(0), 20, 1.0f, 1) + pairsof({0, 2, 4, 6, 6}, 0, 0.5f)), 0);
  const auto zero = boxes();
  ASSERT_EQ(zero.size(), 1u);
  EXPECT_NE(zero[0].text.find("spacing in your data set which is 0.0.\n"), std::string::npos) << zero[0].text;
  EXPECT_FALSE(hasline("Model with half the unit electrode spacing is used"));
}

TEST_F(ReadDataPart, GeneralArrayMixedElectrodeCountsKeepTheFileOrder) {
  std::string text;
  for (int i = 0; i < 16; ++i) {
    char line[160];
    if (i % 2 == 0)
      std::snprintf(line, sizeof line, "3 %d 0 %d 0 %d 0 %.1f\n", i, i + 1, i + 2, 100.0 + i);
    else
      std::snprintf(line, sizeof line, "4 %d 0 %d 0 %d 0 %d 0 %.1f\n", i, i + 3, i + 1, i + 2, 100.0 + i);
    text += line;
  }
  ASSERT_EQ(readtext(head(generalblock(0), 16, 1.0f, 1) + text), 0) << hl::transcripttext();
  // Three- and four-electrode rows alternate, and no levels are formed for such a mixture. C1 is
  // at x = i in row i of the file, so finding it at index i shows that nothing was reordered.
  EXPECT_EQ(w.nlev, 0);
  for (int i = 0; i < 16; ++i) {
    EXPECT_FLOAT_EQ(w.dc1x[i], static_cast<float>(i));
    EXPECT_FLOAT_EQ(w.obsres[i], 100.0f + i);
  }
}

TEST_F(ReadDataPart, GeneralArrayTopography) {
  const std::vector<float> unit = {0, 1, 2, 3, 4};
  // One height of 5 for the whole line counts as flat: it takes a difference in height, not a
  // height other than zero, to set the flag.
  ASSERT_EQ(readtext(head(generalblock(0), 20, 1.0f, 1) + pairsof(unit, 5.0f)), 0);
  EXPECT_EQ(w.tflag, 0);
  EXPECT_TRUE(hasline("No topography."));
  EXPECT_EQ(w.topoint, 1);
  hl::cleartranscript();
  ASSERT_EQ(readtext(head(generalblock(0), 20, 1.0f, 2) + pairsof(unit, 5.0f, -0.5f)), 0);
  EXPECT_EQ(w.tflag, 2);
  EXPECT_TRUE(hasline("Topography present 2."));
  // The heights fall by 0.5 per electrode from 5, so the fifth is at 5 - 0.5 * 4 = 3.
  EXPECT_FLOAT_EQ(w.ztopo[4], 3.0f);
  EXPECT_EQ(w.ntopo, 5);
}

TEST_F(ReadDataPart, TraceLinesOnlyWhileTracing) {
  readertest::TempDir dir;
  // The trace file name and flag are globals shared with other tests, so the name is saved here
  // and put back before the comparison, and the flag is cleared right after the traced read.
  const std::string saved = tracefile;
  tracefile = dir.file("trace.txt");
  const std::string text = head(generalblock(0), 20, 1.0f, 1) + pairsof({0, 1, 2, 3, 4});
  traceflag = 0;
  ASSERT_EQ(readtext(text), 0);
  // With the flag off the file must not even be created, not merely stay empty.
  EXPECT_FALSE(std::ifstream(tracefile).good());
  traceflag = 1;
  ASSERT_EQ(readtext(text), 0);
  traceflag = 0;
  std::stringstream got;
  got << std::ifstream(tracefile).rdbuf();
  tracefile = saved;
  // The electrode table comes twice under a single heading.
  EXPECT_EQ(got.str(),
            "Number of electrodes found 5\ni  xtopo  ytopo\n"
            "  1      0.00      0.00\n  2      1.00      0.00\n  3      2.00      0.00\n"
            "  4      3.00      0.00\n  5      4.00      0.00\n"
            "  1      0.00      0.00\n  2      1.00      0.00\n  3      2.00      0.00\n"
            "  4      3.00      0.00\n  5      4.00      0.00\n");
}

}  // namespace
