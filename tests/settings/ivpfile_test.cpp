// The inversion-parameters file: round trips, the lines written, hand-written files read back with their rules and echo, and damaged or missing files.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "data/servicestestutil.h"
#include "dialogtestutil.h"
#include "settings/ivpfile.h"

namespace {

using dlgtest::DialogFixture;
using S = InversionSettings;

// Checks saveivp() and readivp(), which carry InversionSettings through a text file made of a
// header and 44 pairs of a label line and a value line. Pairs 1 to 29 are the base block; 30 to 44
// are the upper block, which a file may leave out. The tests either save settings and read them
// back, or build a file with ivptext() and spit() and read that. The reader's echo and message
// boxes are then taken from the headless transcript, which must be cleared before a further read
// is counted. The line height given here decides where the echo lines stand.
constexpr int kLineHeight = 16;

// Splits at LF only, so a CR would stay at the end of its line. A file that cannot be opened gives
// an empty list.
std::vector<std::string> linesof(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Binary mode keeps CR LF and LF exactly as given. The temporary stream is closed at the end of
// the statement, so the file is complete when the reader opens it.
void spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A file as a user or another program writes one: the header, then a label
// and a value per pair. Pairs from 30 on get labels in capitals starting
// with upper (which the reader looks at), the others labels without digits.
std::string ivptext(const std::vector<std::string>& values, const std::string& upper = "UPPER BLOCK") {
  // k counts from 1 like the pair numbers. All 44 values give 1 + 2 * 44 = 89 lines, and passing
  // only the first 29 gives a file that ends with the base block.
  std::string text = "Inversion settings\n";
  for (size_t k = 1; k <= values.size(); ++k)
    text += (k <= 29 ? std::string("A setting") : k == 30 ? upper : std::string("UPPER SETTING")) + "\n" +
            values[k - 1] + "\n";
  return text;
}

// The defaults of the file as text, 44 values.
std::vector<std::string> defaultvalues() {
  // Value k stands at index k - 1. The rows hold values 1 to 15, 16 to 29 and 30 to 44, so the
  // last row is the upper block.
  return {"0.16", "0.015", "2", "5", "0.4", "5", "1", "0", "2", "0", "0", "1", "1", "2", "1.05",
          "0", "0", "0.05", "0", "0.005", "0", "0", "0", "0", "0", "2", "0", "0.5", "1.1",
          "0", "1", "0", "1", "0", "0", "0", "0.15", "0", "0.00075", "0", "0", "20", "0.05", "0"};
}

class IvpFile : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    // Needs the main window, so it comes after the base SetUp; TearDown releases it in the reverse
    // order, while the window still exists.
    dc = plat::getdc(main);
    // Drops whatever opening the window recorded, so boxes() and echo() start empty in each test.
    plat::headless::cleartranscript();
  }
  void TearDown() override {
    plat::releasedc(main, dc);
    DialogFixture::TearDown();
  }
  // Passes the window and device context on which the reader echoes. tflag stands for the
  // topography of the data set and matters only to the rule of value 30; 0 leaves that rule out.
  int read(const std::string& path, InversionSettings& s, int tflag = 0) {
    return readivp(path.c_str(), s, tflag, kLineHeight, main, dc);
  }
  std::vector<plat::TranscriptEntry> boxes() const { return plat::headless::entries(plat::EventKind::messagebox); }
  std::vector<plat::TranscriptEntry> echo() const { return plat::headless::entries(plat::EventKind::text); }

  // googletest makes a new fixture object for each test, so each test gets a folder of its own.
  servicestest::ScratchFolder folder;
  plat::Dc dc = nullptr;
};

// One float field, the value saved and the decimals it is written with.
struct FloatCase {
  // A pointer to member lets one loop write and compare all the fields of the table.
  float S::*field;
  float value;
  // Sets the tolerance of the comparison, as the file holds no more than these digits.
  int decimals;
};
struct IntCase {
  int S::*field;
  int value;
};

// Every field away from its default; each value within the range the reader keeps.
const FloatCase kFloats[] = {
    {&S::dampinit, 0.23456f, 4},    {&S::dampmin, 0.0123f, 4},      {&S::convlimit, 3.3f, 4},
    {&S::lsrmschange, 0.75f, 4},    {&S::vhratio, 2.5f, 4},         {&S::dampdepth, 1.17f, 4},
    {&S::datacutoff, 0.0321f, 4},   {&S::modelcutoff, 0.0456f, 4},  {&S::firstlayer, 0.7f, 4},
    {&S::layerfactor, 1.2345f, 4},  {&S::rmslimit, 2.5f, 3},        {&S::ipdamp, 0.345f, 3},
    {&S::borecutoff, 0.01234f, 5},  {&S::upperlimit, 25.5f, 3},     {&S::lowerlimit, 0.045f, 3},
};
// These 28 fields, the 15 floats above and tcal make up the 44 values of the file. tcal is left
// out here because the reader changes some of its values, and the round trip handles it
// separately.
const IntCase kInts[] = {
    {&S::linesearch, 1},  {&S::niter, 9},       {&S::incrm, 2},       {&S::nodesper, 4},    {&S::filtertype, 1},
    {&S::topreduce, 1},   {&S::topomodel, 0},   {&S::toptrend, 2},    {&S::jactype, 0},     {&S::dataconstr, 1},
    {&S::robustmodel, 1}, {&S::allowmore, 1},   {&S::extmod, 1},      {&S::reduceside, 2},  {&S::meshtype, 1},
    {&S::optdamp, 1},     {&S::timeconstr, 3},  {&S::timemethod, 1},  {&S::usefem, 1},      {&S::blockwidth, 4},
    {&S::samewidth, 1},   {&S::invvariable, 2}, {&S::ipmethod, 1},    {&S::ipauto, 1},      {&S::ipdampauto, 1},
    {&S::boremodel, 1},   {&S::limitres, 1},    {&S::reftype, 1},
};

// saveivp, then readivp into fields that start elsewhere, gives every value
// back to the decimals written; tcal 1 and 5 come back as 2 and 4.
TEST_F(IvpFile, RoundTripGivesEveryValueToTheWrittenDecimals) {
  // 1 and 5 show the conversion, 4 and 0 that other values pass through unchanged.
  const struct {
    int tcal, expected;
  } tcals[] = {{1, 2}, {5, 4}, {4, 4}, {0, 0}};
  for (const auto& tc : tcals) {
    SCOPED_TRACE(tc.tcal);
    InversionSettings out;
    setinvdefaults(out);
    for (const FloatCase& c : kFloats) out.*c.field = c.value;
    for (const IntCase& c : kInts) out.*c.field = c.value;
    out.tcal = tc.tcal;
    const std::string path = folder.file("all.ivp");
    ASSERT_EQ(saveivp(path.c_str(), out), 0);

    // The second pass reads the same saved lines with CR LF ends, so a CR left on a value or label
    // must not disturb the reader.
    for (bool crlf : {false, true}) {
      SCOPED_TRACE(crlf ? "CR LF" : "LF");
      if (crlf) {
        std::string text;
        for (const std::string& line : linesof(path)) text += line + "\r\n";
        spit(folder.file("crlf.ivp"), text);
      }
      InversionSettings in;  // all zero: nothing comes from a start value
      ASSERT_EQ(read(crlf ? folder.file("crlf.ivp") : path, in), 0);
      for (const FloatCase& c : kFloats) {
        // Half a unit of the last written decimal is the largest rounding error. With 4 decimals
        // it is 0.00005: 0.23456 is written as 0.2346 and comes back 0.00004 off. The added 1e-7
        // allows for float precision.
        const double half = 0.5 * std::pow(10.0, -c.decimals);
        EXPECT_NEAR(in.*c.field, c.value, half + 1e-7) << c.value;
      }
      for (const IntCase& c : kInts) EXPECT_EQ(in.*c.field, c.value) << c.value;
      EXPECT_EQ(in.tcal, tc.expected);
    }
  }
}

// The reader's lower bound of the borehole cutoff is above the dialog's.
TEST_F(IvpFile, ABoreholeCutoffBelowTheReadersBoundComesBackRaised) {
  InversionSettings out;
  setinvdefaults(out);
  out.borecutoff = 0.0005f;
  ASSERT_EQ(saveivp(folder.file("b.ivp").c_str(), out), 0);
  // The copy starts with 0.0005, so the 0.00065 below can only have come from the reader.
  InversionSettings in = out;
  ASSERT_EQ(read(folder.file("b.ivp"), in), 0);
  EXPECT_FLOAT_EQ(in.borecutoff, 0.00065f);
}

TEST_F(IvpFile, LinesWrittenForTheDefaults) {
  InversionSettings s;
  setinvdefaults(s);
  const std::string path = folder.file("kalvorin.ivp");
  ASSERT_EQ(saveivp(path.c_str(), s), 0);
  const std::vector<std::string> lines = linesof(path);
  // Pair k has its label at lines[2k - 1] and its value at lines[2k]: pair 33 has its value at 66,
  // and pair 44 ends the file at 88.
  ASSERT_EQ(lines.size(), 1u + 2 * 44);
  EXPECT_EQ(lines[0], "Inversion settings");
  EXPECT_EQ(lines[1], "Initial damping factor");
  EXPECT_EQ(lines[2], "0.1600");
  // Pair 15 (damping growth with depth) before pair 16 (topographic modelling).
  EXPECT_EQ(lines[29], "Increase of damping factor with depth");
  EXPECT_EQ(lines[30], "1.0500");
  EXPECT_EQ(lines[31], "Type of topographical modeling");
  EXPECT_EQ(lines[32], "0");
  EXPECT_EQ(lines[59], "USE FINITE ELEMENT METHOD (YES=1,NO=0)");
  EXPECT_EQ(lines[66], "1.000");  // the RMS limit with three decimals
  EXPECT_EQ(lines[77], "CUTOFF FACTOR FOR BOREHOLE DATA (0.0005 to 0.02)");
  EXPECT_EQ(lines[78], "0.00075");
  EXPECT_EQ(lines[88], "0");
  // Nothing but LF line ends.
  EXPECT_EQ(servicestest::filebytes(path).size(), [&] {
    // Each line counts its length plus one for the LF. The sum fits the file size only if the last
    // line ends with an LF too; without it the sum would be one too large.
    size_t n = 0;
    for (const std::string& l : lines) n += l.size() + 1;
    return n;
  }());
}

TEST_F(IvpFile, AFileThatCannotBeWrittenGivesOneAndLeavesAnOlderFile) {
  InversionSettings s;
  setinvdefaults(s);
  // Failure is reported by the result alone; saveivp() shows no message box.
  EXPECT_EQ(saveivp(folder.file("no/such/folder/x.ivp").c_str(), s), 1);
  EXPECT_TRUE(boxes().empty());

  // A file-size limit in a child process plays the full disk.
  const std::string path = folder.file("good.ivp");
  spit(path, "an older file\n");
  // The limit holds for the process that sets it, and a lowered hard limit cannot normally be
  // raised again, so it is set in a child and the other tests keep writing freely.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
    // saveivp() can report.
    signal(SIGXFSZ, SIG_IGN);
    // The 89 lines take more than 200 bytes, so the write breaks off inside the file.
    struct rlimit lim = {200, 200};
    setrlimit(RLIMIT_FSIZE, &lim);
    // Hands the result to the parent as exit status. _exit skips the exit handlers and stream
    // buffers copied from the parent, which would otherwise run or be written twice.
    _exit(saveivp(path.c_str(), s));
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::vector<std::string> lines = linesof(path);
  // A save that emptied the old file before the new text was complete would fail here.
  EXPECT_EQ(lines, std::vector<std::string>{"an older file"});
}

// The header and the 29 base pairs are a whole file; the upper fields keep
// what they held. So does a file whose 30th label starts with another letter.
TEST_F(IvpFile, TheUpperBlockIsReadOnlyAfterALabelStartingWithU) {
  // The first and the last base value are changed, so both ends of the base block are seen to be
  // read in each case.
  std::vector<std::string> values = defaultvalues();
  values[0] = "0.3";    // dampinit
  values[28] = "1.25";  // layerfactor
  // 1 differs from the start values 5, 4.0 and 0 of the three upper fields checked below, so read
  // and kept can be told apart.
  for (size_t k = 30; k <= 44; ++k) values[k - 1] = "1";
  // The second case holds all 44 pairs, and only its 30th label, starting with N, makes the reader
  // stop. The third shows that a small u counts as well.
  const struct {
    const char* name;
    std::string text;
    bool upperread;
  } cases[] = {
      {"base block only", ivptext({values.begin(), values.begin() + 29}), false},
      {"next job follows", ivptext(values, "Next data file"), false},
      {"lower-case u", ivptext(values, "use finite elements"), true},
      {"capital U", ivptext(values), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    spit(folder.file("t.ivp"), c.text);
    InversionSettings s;
    setinvdefaults(s);
    s.blockwidth = 5;
    s.rmslimit = 4.0f;
    s.reftype = 0;
    plat::headless::cleartranscript();
    ASSERT_EQ(read(folder.file("t.ivp"), s), 0);
    EXPECT_FLOAT_EQ(s.dampinit, 0.3f);
    EXPECT_FLOAT_EQ(s.layerfactor, 1.25f);
    EXPECT_EQ(s.blockwidth, c.upperread ? 1 : 5);
    EXPECT_FLOAT_EQ(s.rmslimit, c.upperread ? 1.0f : 4.0f);
    EXPECT_EQ(s.reftype, c.upperread ? 1 : 0);
    // The heading takes one line and each value read takes one: 1 + 44 = 45, or 1 + 29 = 30
    // without the upper block.
    EXPECT_EQ(echo().size(), c.upperread ? 45u : 30u);
    // Stopping before the upper block is no error and gives no message.
    EXPECT_TRUE(boxes().empty());
  }
}

// Pair k of the defaults replaced by a value, and the field it must give.
TEST_F(IvpFile, StorageRulesOfSingleValues) {
  // Out-of-range values are treated in two ways. Numbers such as blockwidth are moved to the
  // nearest bound, 9 to 7 and -2 to 1, while choices such as samewidth and invvariable fall back
  // to 0 when given 3. A 0 for value 30 becomes 1 when value 16 is 2 or 4 and the data set has
  // topography.
  const struct {
    int k;
    const char* value;
    // -1 keeps the default text of value 16. The rows that test value 16 itself need this, or
    // their value would be overwritten.
    int tcal;   // value 16, for the rule of value 30
    int tflag;  // the data set's topography
    double expected;
    // Lambdas without captures convert to this pointer, and double holds both the int and the
    // float fields exactly.
    double (*field)(const S&);
  } cases[] = {
      {16, "1", -1, 0, 2, [](const S& s) { return double(s.tcal); }},
      {16, "5", -1, 0, 4, [](const S& s) { return double(s.tcal); }},
      {16, "3", -1, 0, 3, [](const S& s) { return double(s.tcal); }},
      {30, "0", 2, 1, 1, [](const S& s) { return double(s.usefem); }},
      {30, "0", 4, 2, 1, [](const S& s) { return double(s.usefem); }},
      {30, "0", 2, 0, 0, [](const S& s) { return double(s.usefem); }},
      {30, "7", 0, 1, 0, [](const S& s) { return double(s.usefem); }},
      {31, "9", -1, 0, 7, [](const S& s) { return double(s.blockwidth); }},
      {31, "-2", -1, 0, 1, [](const S& s) { return double(s.blockwidth); }},
      {32, "3", -1, 0, 0, [](const S& s) { return double(s.samewidth); }},
      {33, "50", -1, 0, 30, [](const S& s) { return double(s.rmslimit); }},
      {33, "0.01", -1, 0, 0.1f, [](const S& s) { return double(s.rmslimit); }},
      {34, "3", -1, 0, 0, [](const S& s) { return double(s.invvariable); }},
      {37, "2", -1, 0, 1, [](const S& s) { return double(s.ipdamp); }},
      {39, "0.5", -1, 0, 0.02f, [](const S& s) { return double(s.borecutoff); }},
      {42, "1", -1, 0, 3, [](const S& s) { return double(s.upperlimit); }},
      {43, "0.5", -1, 0, 0.33333f, [](const S& s) { return double(s.lowerlimit); }},
      {43, "0.3", -1, 0, 0.3f, [](const S& s) { return double(s.lowerlimit); }},
      // Values a run cannot use take a batch job's replacements ...
      {6, "0", -1, 0, 5, [](const S& s) { return double(s.niter); }},
      {6, "-3", -1, 0, 5, [](const S& s) { return double(s.niter); }},
      {9, "0", -1, 0, 2, [](const S& s) { return double(s.nodesper); }},
      // ... and every other base value is kept as read, in or out of the dialogs' ranges.
      {9, "3", -1, 0, 3, [](const S& s) { return double(s.nodesper); }},
      {15, "3.5", -1, 0, 3.5f, [](const S& s) { return double(s.dampdepth); }},
      {18, "2", -1, 0, 2, [](const S& s) { return double(s.datacutoff); }},
      {20, "7.5", -1, 0, 7.5f, [](const S& s) { return double(s.modelcutoff); }},
      {24, "9", -1, 0, 9, [](const S& s) { return double(s.meshtype); }},
      {28, "0.1", -1, 0, 0.1f, [](const S& s) { return double(s.firstlayer); }},
      {29, "2.5", -1, 0, 2.5f, [](const S& s) { return double(s.layerfactor); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("value ") + std::to_string(c.k) + " = " + c.value);
    std::vector<std::string> values = defaultvalues();
    values[c.k - 1] = c.value;
    if (c.tcal >= 0) values[15] = std::to_string(c.tcal);
    spit(folder.file("v.ivp"), ivptext(values));
    InversionSettings s;
    ASSERT_EQ(read(folder.file("v.ivp"), s, c.tflag), 0);
    // Compares as float, so expected values such as 0.1f lose nothing by being kept as double.
    EXPECT_FLOAT_EQ(c.field(s), c.expected);
  }
}

// Every echo line, its text and its place: "Restoring ..." on line 1, value k on line k + 2.
TEST_F(IvpFile, EchoLinesAndTheirPlaces) {
  // Value k is echoed in expected[k], as index 0 holds the heading.
  std::vector<std::string> values = {
      "0.25", "0.02", "1", "3.5", "0.6", "8", "1.5", "1", "4", "1", "1", "0", "0", "1", "1.2",
      "2", "1", "0.04", "1", "0.03", "1", "1", "2", "1", "1", "3", "1", "0.75", "1.15",
      "1", "2", "1", "2.3", "1", "1", "1", "0.2", "1", "0.005", "1", "1", "30", "0.025", "1"};
  spit(folder.file("e.ivp"), ivptext(values));
  InversionSettings s;
  ASSERT_EQ(read(folder.file("e.ivp"), s), 0);
  const std::vector<std::string> expected = {
      "Restoring inversion parameters.",
      "Initial damping factor is 0.2500.",
      "Minimum damping factor is 0.0200.",
      "Line search is sometimes used.",
      "Convergence limit is 3.5000.",
      "Minimum change in RMS error is 0.6000.",
      "Number of iterations is 8.",
      "Vertical to horizontal flatness filter ratio is 1.5000.",
      "Increase in layer thickness is 25%.",
      "Number of nodes between adjacent electrodes is 4.",
      "Smoothness constrain is only used directly on model resistivity values.",
      "Number of topographical datum points is automatically reduced.",
      "Topographical modeling is not to be carried out.",
      "Average topographical trend to be removed.",
      "Jacobian matrix is recalculated after each iteration.",
      "Increase of damping factor with depth is 1.2000.",
      "Finite element method is used for topographic modeling.",
      "Robust data inversion constrain is used.",
      "Cutoff factor for robust data inversion constrain is 0.0400.",
      "Robust model inversion constrain is used.",
      "Cutoff factor for robust model inversion constrain is 0.0300.",
      "Number of model parameters can exceed datum points.",
      "Extended model is used.",
      "Effect of side blocks is reduced.",
      "Finer mesh is used.",
      "Damping factor is optimised at each iteration.",
      "Robust smoothness constrain is used in time-lapse inversion.",
      "Sequential time-lapse inversion is used.",
      "Thickness of first layer is 0.7500.",
      "Factor to increase thickness layer with depth is 1.1500.",
      "Finite element method is used",
      "Width of blocks used is 2 times the unit electrode spacing",
      "All models blocks must have the same width",
      "RMS convergence limit is 2.3 percent",
      "Resistance values are used for the inversion",
      "Resistivity/IP data are inverted sequentially",
      "Proceed automatically in sequential IP inversion",
      "IP damping factor is 0.2000",
      "Automatic IP damping factor used",
      "Cutoff factor for borehole data is 0.00500",
      "Cross-borehole model with smaller blocks is used.",
      "Range of resistivity values are limited.",
      "Upper resistivity cutoff limit is 30.00000",
      "Lower resistivity cutoff limit is 0.02500",
      "First iteration resistivity uesd.",
  };
  const std::vector<plat::TranscriptEntry> lines = echo();
  // The loop indexes both lists by the same n, so their lengths must agree first.
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t n = 1; n <= lines.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(lines[n - 1].text, expected[n - 1]);
    EXPECT_EQ(lines[n - 1].window, main);
    EXPECT_EQ(lines[n - 1].x, 8);
    // Line 2 stays empty: line 1 is the heading, value k is line k + 2.
    const int line = n == 1 ? 1 : static_cast<int>(n) + 1;
    EXPECT_EQ(lines[n - 1].y, line * (kLineHeight + 1) + 2);
  }

  // The other wordings of the choices.
  values = defaultvalues();
  // An index here is one lower than in texts below, where the heading comes first: values[2] is
  // echoed in texts[3].
  values[2] = "0";    // line search
  values[7] = "2";    // layers
  values[12] = "1";   // trend
  values[13] = "2";   // Jacobian
  values[23] = "0";   // mesh
  values[25] = "0";   // time-lapse constraint
  values[33] = "0";   // inverted values
  // Without this the 45 lines of the first read would still be in the list.
  plat::headless::cleartranscript();
  spit(folder.file("f.ivp"), ivptext(values));
  ASSERT_EQ(read(folder.file("f.ivp"), s), 0);
  const std::vector<std::string> texts = plat::headless::texts(plat::EventKind::text);
  ASSERT_EQ(texts.size(), 45u);
  EXPECT_EQ(texts[3], "Line search is never used.");
  EXPECT_EQ(texts[8], "User defined increase in layer thickness.");
  // This line and those for values 16, 30, 35 and 44 come from the defaults, which already hold
  // the other choice.
  EXPECT_EQ(texts[10], "Smoothness constrain is only used on changes in model resistivity values.");
  EXPECT_EQ(texts[13], "Least-squares linear topographical trend to be removed.");
  EXPECT_EQ(texts[14], "Jacobian matrix is recalculated for first 2 iterations.");
  EXPECT_EQ(texts[16], "Topographic modeling is not carried out.");
  EXPECT_EQ(texts[24], "Normal mesh is used.");
  EXPECT_EQ(texts[26], "No inter-model constrain is used in time-lapse inversion.");
  EXPECT_EQ(texts[30], "Finite difference method is used");
  EXPECT_EQ(texts[34], "Logarithm of apparent resistivity values are used for the inversion");
  EXPECT_EQ(texts[35], "Resistivity/IP data  are inverted concurrently");
  EXPECT_EQ(texts[44], "Average resistivity used.");
}

// Damaged and missing files: a message, result 1, no field changed, nothing echoed.
TEST_F(IvpFile, DamagedOrMissingFilesChangeNothing) {
  const std::string formattext =
      "Please check the format of this file with\n a text editor!. It does not follow the format this\nprogram requires.";
  std::vector<std::string> values = defaultvalues();
  // None of the defaults is 7, so a value stored before the damage is noticed would show up in the
  // comparison with the old settings.
  for (std::string& v : values) v = "7";
  const std::string whole = ivptext(values);
  // 20 complete pairs, so the file ends between two pairs and not inside one.
  const std::string cut = ivptext({values.begin(), values.begin() + 20});
  // The base block with its 29th value removed and its label kept.
  const std::string base = whole.substr(0, whole.find("UPPER BLOCK"));
  // base ends with the label and the 7 of pair 29; cutting at the last 7 leaves that label as the
  // final line.
  const std::string nolast = base.substr(0, base.rfind("7\n"));
  const struct {
    const char* name;
    std::string file;  // written when not empty
    std::string path;
    const char* caption;
    std::string text;
    bool beep;
  } cases[] = {
      {"cut inside the base block", cut, "cut.ivp", "File Format Error", formattext, true},
      {"cut after the label of value 29", nolast, "cut29.ivp", "File Format Error", formattext, true},
      {"49 bytes", std::string(49, '1'), "short.ivp", "File Format Error", formattext, true},
      {"missing", "", "missing.ivp", "File Error",
       "There is a problem in reading the file\n" + folder.file("missing.ivp") + ".\nPlease check your disk.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty text means that no file is written, which gives the missing case.
    if (!c.file.empty()) spit(folder.file(c.path), c.file);
    InversionSettings s;
    setinvdefaults(s);
    const InversionSettings before = s;
    plat::headless::cleartranscript();
    EXPECT_EQ(read(folder.file(c.path), s), 1);
    // Compares the whole structure, so the reader may not store any field until the base block has
    // been read to its end.
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
    EXPECT_TRUE(echo().empty());
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].caption, c.caption);
    EXPECT_EQ(b[0].text, c.text);
    // The mask picks the icon bits out of the flags, so the buttons of the box are not part of the
    // check.
    EXPECT_EQ(b[0].flags & plat::kMbIconMask, unsigned(plat::kMbIconWarning));
    // Only the format errors beep; a file that cannot be opened gives the message alone.
    EXPECT_EQ(plat::headless::entries(plat::EventKind::beep).size(), c.beep ? 1u : 0u);
  }
  // A folder in place of a file is refused with a message too.
  InversionSettings s;
  setinvdefaults(s);
  plat::headless::cleartranscript();
  // Only the result and the single box are fixed here, not which of the two messages appears.
  EXPECT_EQ(read(folder.path(), s), 1);
  EXPECT_EQ(boxes().size(), 1u);
}

}  // namespace
