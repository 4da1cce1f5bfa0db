// Cross-borehole results file: the data part, header, corner table and
// iteration blocks against text written by hand from the format, the IP
// misfit of both kinds, and what a failed opening or write leaves.
#include "borehole/print4.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "invert/resultstestutil.h"
#include "platform/system.h"

namespace {

using resultstest::EmptyFile;
using resultstest::filetext;
using resultstest::GenDatum;
using resultstest::SmallRun;
using resultstest::waitingdatapart;
using resultstest::waitingfile;
using resultstest::WriteHookGuard;

// Hand-written text with "\n" line ends, as the file holds it (CR LF).
std::string crlf(const std::string& text) {
  // Only bare "\n" may go in: "a\n" becomes "a\r\n", while a text that already held "\r\n" would
  // come out as "\r\r\n".
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// Electrode tables and block corners of a hand-made survey.
struct Layout {
  // Positions in unit spacings, z positive downwards. The borehole tables run on from one borehole
  // to the next, so only nb tells where one ends: with nb = {2, 2}, entries 2 and 3 of bx and bz
  // belong to the second borehole.
  std::vector<float> sx, sz, bx, bz;
  std::vector<int> nb;
  BoreholeModel m;
  // The result holds pointers into the vectors of this Layout. It stays valid only while the
  // Layout lives and its tables are not resized, so fill them before calling this.
  BoreholeElectrodes electrodes() const {
    BoreholeElectrodes e;
    e.isstop = static_cast<int>(sx.size());
    e.surfx = sx.data(), e.surfz = sz.data();
    e.nbore = static_cast<int>(nb.size());
    e.nborelec = nb.data(), e.borex = bx.data(), e.borez = bz.data();
    return e;
  }
  // One layer of blocks per entry of nblay; corners given per block as
  // (x, z) top-left, bottom-left, bottom-right, top-right.
  void model(const std::vector<int>& nblay, const std::vector<std::vector<float>>& corners) {
    m.nlayers = static_cast<int>(nblay.size());
    m.nblay = nblay;
    // The tests call model() again after a constructor has already done so; the count and the
    // corner tables therefore start afresh instead of adding to the earlier blocks.
    m.nblocks = 0;
    for (int n : nblay) m.nblocks += n;
    m.cornerx.clear(), m.cornerz.clear();
    // An empty corner list is allowed and leaves the tables empty while nblocks still counts the
    // blocks. The iteration block tests use this, as their expected text has no corners.
    for (const auto& c : corners)
      for (size_t k = 0; k < 8; k += 2) m.cornerx.push_back(c[k]), m.cornerz.push_back(c[k + 1]);
  }
};

// Two boreholes of two electrodes with two surface electrodes; data of 2, 3
// and 4 electrodes; one layer of two blocks.
struct TwoHoles {
  SmallRun r;
  Layout l;
  TwoHoles() {
    // Unit spacing 2 and first position 10 make a mix-up of the two visible: x = 2 is printed as
    // 10 + 2 * 2 = 14.00 and depth 1.5 as 3.00, with no offset on z.
    r.head("Two holes", kCrossBorehole, 2.0f, 10.0f);
    // Each datum is its electrode count, the (x, z) pairs and the measured value. The pairs go in
    // the order they are printed, so the second row reads 10.00 4.00, 14.00 6.00, 10.00 0.00.
    r.general({{2, {0, 1, 2, 1.5f}, {123.456f}},
               {3, {0, 2, 2, 3, 0, 0}, {0.5f}},
               {4, {0, 1, 0, 2, 2, 1.5f, 2, 3}, {45.25f}}});
    l.sx = {0, 2}, l.sz = {0, 0};
    l.nb = {2, 2};
    l.bx = {0, 0, 2, 2}, l.bz = {1, 2, 1.5f, 3};
    // The right side of the second block slopes at top and bottom, so swapped corners or a lost
    // sign would show: (2, -0.25) has to appear as 14.00, -0.50.
    l.model({2}, {{0, 0, 0, 1, 1, 1, 1, 0}, {1, 0, 1, 1, 2, 1.5f, 2, -0.25f}});
  }
  // Iteration 0 asks for the data part, a higher number for the block of that iteration. The call
  // borrows path, the survey and the layout, so all of them must outlive it; the tests keep them
  // in locals.
  Print4Call call(const std::string& path, int iteration) const {
    Print4Call c;
    c.path = path.c_str();
    c.s = &r.s;
    c.e = l.electrodes();
    c.m = &l.m;
    c.iteration = iteration;
    // A fraction, printed in percent: 0.0523 gives "  5.23".
    c.rms = 0.0523f;
    return c;
  }
};

// Expected data part for the plain case, with the array code 12 on the third line. The resistance
// test derives its own text from this one through replaced(), so a change here moves both tests.
const char* const kTwoHolesDataPart =
    "Two holes\n"
    "    2.00000\n"
    "12\n"
    "3\n"
    "2\n"
    "0\n"
    "Surface Electrodes\n"
    "2\n"
    "    10.00       0.00\n"
    "    14.00       0.00\n"
    "Number of boreholes\n"
    "2\n"
    "Borehole 1 electrodes\n"
    "2\n"
    "    10.00       2.00\n"
    "    10.00       4.00\n"
    "Borehole 2 electrodes\n"
    "2\n"
    "    14.00       3.00\n"
    "    14.00       6.00\n"
    "Measured Data\n"
    " 2     10.00       2.00     14.00       3.00 123.45600 \n"
    " 3     10.00       4.00     14.00       6.00     10.00       0.00 0.50000 \n"
    " 4     10.00       2.00     10.00       4.00     14.00       3.00     14.00       6.00 45.25000 \n"
    "0,0,0,0,0\n"
    "INVERSION RESULTS\n"
    "INITIAL RMS ERROR\n"
    "  5.23\n"
    "NUMBER OF LAYERS\n"
    "1\n"
    "NUMBER OF BLOCKS\n"
    "2\n"
    "Coordinates of blocks\n"
    "Block Number       First Corner         Second Corner          Third Corner         Fourth Corner\n"
    "         1      10.00,      0.00      10.00,      2.00      12.00,      2.00      12.00,      0.00\n"
    "         2      12.00,      0.00      12.00,      2.00      14.00,      3.00      14.00,     -0.50\n";

// The swaps run in order, each on the result of the one before, and change only the first match. A
// pattern that is not found fails the test but is then skipped, because replace() at npos would
// throw.
std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& swaps) {
  for (const auto& [from, to] : swaps) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
  }
  return text;
}

TEST(Print4, DataPartOfTwoBoreholesWithoutIpOrTopography) {
  EmptyFile file;
  TwoHoles t;
  ASSERT_EQ(print4(t.call(file.path, 0)), 0);
  // The data part is read through waitingdatapart(), not from the file at path itself, where the
  // iteration tests find their blocks.
  EXPECT_EQ(waitingdatapart(file.path), crlf(kTwoHolesDataPart));
}

// Resistance values and plain apparent resistivities (invvariable above 0)
// write code 13 and the resistance header.
TEST(Print4, ResistanceFlagChangesCodeAndHeader) {
  // Both values must give the same text; the flag's exact value shows nowhere in the file.
  for (int invvariable : {1, 2}) {
    EmptyFile file;
    TwoHoles t;
    Print4Call c = t.call(file.path, 0);
    c.invvariable = invvariable;
    ASSERT_EQ(print4(c), 0);
    EXPECT_EQ(waitingdatapart(file.path),
              crlf(replaced(kTwoHolesDataPart,
                            {{"\n12\n", "\n13\n"},
                             {"INVERSION RESULTS\nINITIAL RMS ERROR\n",
                              "INVERSION RESULTS:RESISTANCE VALUES USED IN INVERSION\nINITIAL ERROR\n"}})))
        << invvariable;
  }
}

// Resistivities of 1000 and more with one decimal, of 10 and more with two,
// below 10 with five.
TEST(Print4, IterationBlockWithoutIp) {
  EmptyFile file;
  TwoHoles t;
  // Two layers of three replace the single layer of two, so the six values below must break into
  // two lines, each led by its layer number and block count.
  t.l.model({3, 3}, {});
  // Values on both sides of each limit: 1000 takes one decimal but 999.99 two, and 10 takes two
  // but 9.99 five.
  const std::vector<float> model = {1000.0f, 999.99f, 10.0f, 9.99f, 0.5f, 12345.6f};
  const std::vector<float> calc = {120.5f, 0.51f, 44.0f};
  Print4Call c = t.call(file.path, 1);
  c.model = model.data();
  c.calc = calc.data();
  c.rms = 0.0412f;
  // No data part was written first, so the file is expected to hold the block alone.
  ASSERT_EQ(print4(c), 0);
  EXPECT_EQ(filetext(file.path), crlf("ITERATION 1\n"
                                      "MODEL RESISTIVITY\n"
                                      " 1  3      1000.0     999.99      10.00 \n"
                                      " 2  3     9.99000    0.50000    12345.6 \n"
                                      "CALCULATED APPARENT RESISTIVITY\n"
                                      "1  120.50000\n"
                                      "2    0.51000\n"
                                      "3   44.00000\n"
                                      "   4.12\n"));
}

// Four boreholes of one electrode, a surface electrode above the ground
// level, topography and chargeabilities in mV/V.
struct FourHolesIp {
  SmallRun r;
  Layout l;
  // IP values are fractions here and mV/V in the file, a factor of 1000: 0.013 is printed as
  // 13.00000. There is one entry per datum in both tables.
  std::vector<float> calc = {90.0f, 55.0f}, calcip = {0.013f, 0.016f};
  FourHolesIp() {
    // With spacing 1 and first position 0 the printed positions equal the table entries, so this
    // survey tests the layout of the text and not the scaling.
    r.head("Four holes IP", kCrossBorehole, 1.0f, 0.0f);
    r.general({{4, {0, 1, 1, 1, 2, 1, 3, 1}, {100.0f}}, {2, {0, 1, 3, 1}, {50.0f}}});
    // Observed 10 and 20 mV/V, printed after the resistivity at the end of each data row.
    r.s.ipdata[0] = 0.010f, r.s.ipdata[1] = 0.020f;
    r.s.iptype = 1;
    r.s.ipparam1 = 0, r.s.ipparam2 = 1;
    // The topography flag brings in the lines from "Topography Present" on; the mode is the 0
    // printed under its heading.
    r.s.tflag = 1, r.s.topomode = 0;
    l.sx = {0}, l.sz = {-0.5f};
    l.nb = {1, 1, 1, 1};
    l.bx = {0, 1, 2, 3}, l.bz = {1, 1, 1, 1};
    l.model({2}, {{0, 0, 0, 1, 1, 1, 1, 0}, {1, 0, 1, 1, 3, 1.5f, 3, -0.25f}});
  }
  // Unlike TwoHoles, this sets the calculated values for iteration 0 too, since the header with IP
  // prints a misfit that is worked out from them. A test that wants the misfit back sets ipmisfit
  // itself.
  Print4Call call(const std::string& path, int iteration) {
    Print4Call c;
    c.path = path.c_str();
    c.s = &r.s;
    c.e = l.electrodes();
    c.m = &l.m;
    c.iteration = iteration;
    c.iptype = 1;
    c.calc = calc.data();
    c.calcip = calcip.data();
    return c;
  }
};

// Observed 10 and 20 mV/V, calculated 13 and 16: the differences 3 and -4
// give an RMS of sqrt(12.5) = 3.54 and a mean |d| of 3.50.
TEST(Print4, DataPartWithIpTopographyAndFourBoreholes) {
  EmptyFile file;
  FourHolesIp t;
  Print4Call c = t.call(file.path, 0);
  c.rms = 0.1f;
  // A misfit is never negative, so a value left unwritten would fail the check below.
  float misfit = -1;
  c.ipmisfit = &misfit;
  ASSERT_EQ(print4(c), 0);
  // The caller gets the misfit in mV/V at full precision, while the header rounds it to 3.54.
  EXPECT_NEAR(misfit, 3.5355f, 1e-3f);
  EXPECT_EQ(waitingdatapart(file.path),
            crlf("Four holes IP\n"
                 "    1.00000\n"
                 "12\n"
                 "2\n"
                 "2\n"
                 "1\n"
                 "Chargeability\n"
                 "mV/V\n"
                 "0.000  1.000\n"
                 "Topography Present\n"
                 "Topography information mode (0=wrt to surface electrodes)\n"
                 "0\n"
                 "Type of x-distances\n"
                 "1\n"
                 "Surface Electrodes\n"
                 "1\n"
                 "     0.00      -0.50\n"
                 "Number of boreholes\n"
                 "4\n"
                 "Borehole 1 electrodes\n1\n     0.00       1.00\n"
                 "Borehole 2 electrodes\n1\n     1.00       1.00\n"
                 "Borehole 3 electrodes\n1\n     2.00       1.00\n"
                 "Borehole 4 electrodes\n1\n     3.00       1.00\n"
                 "Measured Data\n"
                 " 4      0.00       1.00      1.00       1.00      2.00       1.00      3.00       1.00 "
                 "100.00000 10.00000 \n"
                 " 2      0.00       1.00      3.00       1.00 50.00000 20.00000 \n"
                 "0,0,0,0,0\n"
                 "INVERSION RESULTS\n"
                 "INITIAL RMS ERROR\n"
                 " 10.00   3.54\n"
                 "NUMBER OF LAYERS\n1\n"
                 "NUMBER OF BLOCKS\n2\n"
                 "Coordinates of blocks\n"
                 "Block Number       First Corner         Second Corner          Third Corner         Fourth Corner\n"
                 "         1       0.00,      0.00       0.00,      1.00       1.00,      1.00       1.00,      0.00\n"
                 "         2       1.00,      0.00       1.00,      1.00       3.00,      1.50       3.00,     -0.25\n"));
}

// An IP value of exactly 1 keeps four decimals inside a layer line and
// takes two as the last of it; the robust flag gives the mean |d|.
TEST(Print4, IterationBlockWithIp) {
  EmptyFile file;
  FourHolesIp t;
  // A single layer of four puts the four values on one line, which makes the last one the end of a
  // layer line.
  t.l.model({4}, {});
  const std::vector<float> model = {100.0f, 200.0f, 5.0f, 50.0f};
  // The fraction 0.001 stands both first and last, so the same 1 mV/V is printed as 1.0000 and
  // then as 1.00.
  const std::vector<float> modelip = {0.001f, 0.0025f, 0.0005f, 0.001f};
  Print4Call c = t.call(file.path, 2);
  c.model = model.data();
  c.modelip = modelip.data();
  c.rms = 0.08f;
  // The RMS of the same differences would be 3.54, far outside the tolerance below, so the check
  // tells the two kinds of misfit apart.
  c.dataconstr = 1;
  float misfit = -1;
  c.ipmisfit = &misfit;
  ASSERT_EQ(print4(c), 0);
  EXPECT_NEAR(misfit, 3.5f, 1e-4f);
  EXPECT_EQ(filetext(file.path), crlf("ITERATION 2\n"
                                      "MODEL RESISTIVITY\n"
                                      " 1  4      100.00     200.00    5.00000      50.00 \n"
                                      "MODEL IP\n"
                                      " 1  4      1.0000       2.50     0.5000       1.00 \n"
                                      "CALCULATED APPARENT RESISTIVITY AND IP\n"
                                      "1   90.00000  13.00000\n"
                                      "2   55.00000  16.00000\n"
                                      "   8.00    3.50\n"));
}

TEST(Print4, IpTypeLines) {
  const struct {
    int iptype;
    const char* line;
  } cases[] = {{1, "Chargeability"}, {2, "Metal factor"}, {3, "Percent Frequency Effect"}, {4, "Phase angle"}};
  for (const auto& k : cases) {
    EmptyFile file;
    FourHolesIp t;
    Print4Call c = t.call(file.path, 0);
    // Only the call's type changes; the survey's own iptype stays 1. The label must therefore
    // follow the call.
    c.iptype = k.iptype;
    ASSERT_EQ(print4(c), 0);
    // The match spans the line before and the line after the label: the flag stays 1 and the unit
    // mV/V for all four types. Only the label differs.
    EXPECT_NE(waitingdatapart(file.path).find(std::string("\r\n1\r\n") + k.line + "\r\nmV/V\r\n"), std::string::npos)
        << k.iptype;
  }
}

TEST(Print4, UnopenableFileGivesOneAndWritesNothing) {
  resultstest::Scratch dir;
  // The folder "missing" is not created, so the file cannot be opened for writing.
  const std::string path = dir.file("missing/run.inv");
  TwoHoles t;
  EXPECT_EQ(print4(t.call(path, 0)), 1);
  EXPECT_FALSE(plat::fileexists(path.c_str()));
}

// A block whose write fails after any number of bytes leaves the file as it
// was: the data part waiting for it.
TEST(Print4, AFailedBlockLeavesTheFileAsItWas) {
  WriteHookGuard guard;
  EmptyFile file;
  TwoHoles t;
  ASSERT_EQ(print4(t.call(file.path, 0)), 0);
  // A copy of the raw bytes, taken before any write is made to fail, to compare with after each
  // attempt.
  const std::string datapart = filetext(waitingfile(file.path));
  const std::vector<float> model = {50.0f, 60.0f};
  const std::vector<float> calc = {120.5f, 0.51f, 44.0f};
  Print4Call c = t.call(file.path, 1);
  c.model = model.data();
  c.calc = calc.data();
  // Counted over the block's own text, 40 bytes end inside the layer line and 80 inside the
  // heading of the calculated values. The same call is repeated, so each failure must also leave
  // things fit for the next attempt.
  for (int64_t room : {0, 1, 40, 80}) {
    plat::failwritesafter(room);
    EXPECT_EQ(print4(c), 1) << room;
    // Lifts the limit again before the file is read and the next round begins.
    plat::failwritesafter(-1);
    EXPECT_EQ(filetext(waitingfile(file.path)), datapart) << room;
  }
  EXPECT_EQ(waitingdatapart(file.path), datapart);
}

}  // namespace
