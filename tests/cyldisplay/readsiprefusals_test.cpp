// readifilesip refusals up to the data lines: text, caption, icon, beep and
// result of every row, and no data shown afterwards; the size and count
// limits from both sides; a read-only file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cyldisplay/cylreadtestutil.h"

namespace {

using cylreadtest::CylReaderFixture;
using cylreadtest::generalblock;
using cylreadtest::head;
using cylreadtest::pairrow;
using cylreadtest::rows;
namespace hl = plat::headless;

constexpr unsigned kWarn = plat::kMbIconWarning;
constexpr unsigned kInfo = plat::kMbIconInformation;

// 21 Wenner data: under 500 bytes before padding.
std::string wenner21() { return head("1\n", 21) + rows(21, 0, 1, 1); }

// Builds count general-array rows of four electrodes one unit apart, with the first electrode
// moving by step from row to row. A step of 1 lets rows share electrodes, so 20 rows touch only 0
// to 22. A step of 4 shares none, so 21 rows name 84.
std::string fourrows(int count, float step) {
  std::string t;
  for (int i = 0; i < count; ++i) {
    const float x = step * static_cast<float>(i);
    char line[128];
    std::snprintf(line, sizeof line, "4 %.2f 0 %.2f 0 %.2f 0 %.2f 0 60\n", x, x + 1, x + 2, x + 3);
    t += line;
  }
  return t;
}

// One row of the refusal table. The test compares the box text, caption, icon and number of beeps
// exactly, so a change of wording in the reader has to be made here too.
struct Refusal {
  const char* name;
  std::string text;
  std::string message;
  const char* caption;
  unsigned icon;
  int beeps;
  // Refusals return 0 as well as 1, and a good read also returns 0. The result alone cannot tell
  // them apart, which is why the test also looks at the box and the cleared data.
  int result;
};

// Builds the whole table afresh on each call. A row's place in the list is its test parameter, so
// rows can be added only together with a larger range in the suite instantiation below.
std::vector<Refusal> refusals() {
  // One byte short of the smallest accepted size. The subtraction is unsigned and relies on the
  // Wenner text being shorter than 499 bytes.
  std::string size499 = wenner21();
  size499.append(499 - size499.size(), ' ');
  // Four good rows put the zero spacing at datum 5, and 4 + 1 + 16 keeps the total at the 21 the
  // header announces, so no count message can come first.
  std::string zerospacing = head("1\n", 21) + rows(4, 0, 1, 1) + "4,0,104\n" + rows(16, 5, 1, 1);
  // The same arrangement for the n factor: two good rows, the zero n as datum 3, then 18 more to
  // reach 21.
  std::string zeron = head("3\n", 21) + rows(2, 0, 1, 1, 1, true) + "2,1,0,50\n" + rows(18, 3, 1, 1, 1, true);
  std::string general5 = head(generalblock(0), 21) + "5 0 0 1 0 2 0 3 0 50\n" + rows(20, 0, 1, 1);
  // C1 and P1 of the first datum lie only 0.0001 apart. The 20 pair rows after it complete the
  // count of 21.
  std::string generalclose = head(generalblock(0), 21) + "2 0 0 0.0001 0 50\n";
  for (int i = 1; i < 21; ++i) generalclose += pairrow(static_cast<float>(i), 1);
  std::string sip9 = head("1\n", 21, 0, "2\nAmplitude\nNumber of frequencies\n9\nFrequencies\n1 2 3 4 5 6 7 8 9\n");
  std::string sip0 = head("1\n", 21, 0, "2\nAmplitude\nNumber of frequencies\n0\nFrequencies\n");
  // P1 at 2.0 and P2 at 2.2 give the 0.200 in the message. The 20 ordinary rows that follow stay
  // within electrodes 0 to 22, well under the limit of 60.
  std::string dipolesamex = head(generalblock(3), 21) + "4 1 0 0 0 2 0 2.2 0 50\n" + fourrows(20, 1);
  // The electrode rows exceed 60 in two ways: 21 separate groups of four make 84, and Wenner rows
  // starting at 0 to 20 with spacing 20 reach 20 + 3 x 20 = 80, which makes 81 positions. The 201
  // data at spacing 1 would also need 204 electrodes, yet the box must be about the data, so that
  // count has to be refused first.
  return {
      {"Size499", size499,
       "Size of file is 499.\nPlease check the format of this file with\n a text editor!. It does not follow the format "
       "this\nprogram requires.",
       "File Format Error", kWarn, 1, 0},
      {"UnitSpacingZero", head("1\n", 21, 0, "0\n", 0.0f) + rows(21, 0, 1, 1),
       "The unit electrode spacing is 0.00\nYou cannot have a zero or\nnegative unit electrode spacing!",
       "File Format Error", kWarn, 1, 1},
      {"GeneralArrangement8", head(generalblock(8), 21) + rows(21, 0, 1, 1),
       "Sorry, at present you cannot\nuse the equatorial dipole-dipole\nwith the general array.", "Message", kInfo, 1,
       0},
      {"TwentyPoints", head("1\n", 20) + rows(20, 0, 1, 1), "Too few datum points. Minimum number is 21.",
       "File Format Error", kWarn, 1, 1},
      {"MaxdataPlusOne", head("1\n", 201) + rows(201, 0, 1, 1),
       "Too many datum points to process at one time!\nThe maximum number allowed is 200.\n", "Message", kWarn, 1, 1},
      {"TooManySeries",
       head("1\n", 21) + "Time sequence data\nNumber of time sections\n13\nTime unit\nDays\n" + rows(21, 0, 1, 1),
       "Your data set has 13 time series!\nYou can only have a maximum of 12 time series.", "Error Message", kWarn, 1,
       0},
      {"RadiusZero", head("1\n", 21) + "Cylinder radius\n0\n" + rows(21, 0, 1, 1),
       "There appears to be an error in the\nradius of the cylinder!\nIts value is give as 0.000.", "Data Error",
       kWarn, 0, 0},
      {"GeneralFiveElectrodes", general5,
       "Error in data point 1!\nNumber of electrodes is 5.\nThere can only be 2 to 4 electrodes.", "Data Error", kWarn,
       1, 0},
      {"GeneralPairTooClose", generalclose, "Error in data point 1!\nCheck the location of the\nC1 and P1 electrodes.",
       "Data Error", kWarn, 0, 0},
      {"EndOfFileInDatum", head("1\n", 21) + rows(15, 0, 1, 1),
       "Problem in reading datum point 16.\nThis file could have been accidentally altered!\n", "File Format Error",
       kWarn, 1, 1},
      {"ZeroSpacing", zerospacing,
       "Electrode spacing for datum point 5 is 0.00.\nYou cannot have zero or negative electrode spacing!",
       "File Format Error", kWarn, 1, 1},
      {"ZeroN", zeron,
       "Datum point 3 has an n factor of 0.0!\nYou cannot have zero or negative apparent\nresistivity value.",
       "File Format Error", kWarn, 1, 1},
      // Counts beyond a capacity, refused before anything is stored.
      {"NineFrequencies", sip9, "Number of frequencies is 9.\nIt must be at least 1 and at most 8.",
       "File Format Error", kWarn, 1, 1},
      {"NoFrequency", sip0, "Number of frequencies is 0.\nIt must be at least 1 and at most 8.", "File Format Error",
       kWarn, 1, 1},
      {"GeneralElectrodesBeyondMaxelec", head(generalblock(0), 21) + fourrows(21, 4),
       "Number of electrodes is 84.\nThe maximum number allowed is 60.", "File Format Error", kWarn, 1, 1},
      {"SurfaceElectrodesBeyondMaxelec", head("1\n", 21) + rows(21, 0, 1, 20),
       "Number of electrodes is 81.\nThe maximum number allowed is 60.", "File Format Error", kWarn, 1, 1},
      {"DipoleP1P2SameX", dipolesamex,
       "Error in data point 1!\nThe P1 and P2 electrodes are 0.200 unit spacings apart,\nwhich gives a dipole "
       "spacing of 0.",
       "File Format Error", kWarn, 1, 1},
  };
}

// The parameter is an index into the table rather than a row, so the strings are built only when a
// test runs.
class Refusals : public CylReaderFixture, public ::testing::WithParamInterface<int> {};

// Reads a good file and then the refused one into the same window, and checks both what the user
// is told and that the earlier data are gone.
TEST_P(Refusals, MessageCaptionIconBeepResultAndNoData) {
  // The row is copied because the vector returned by the call is destroyed at the end of this
  // statement; a reference into it would dangle.
  const Refusal c = refusals()[static_cast<size_t>(GetParam())];
  SCOPED_TRACE(c.name);
  // A good read first, so that leftovers would show.
  ASSERT_EQ(readtext(wenner21()), 0);
  // Stops here if the good read stored nothing, since the zero counts expected further down would
  // then prove nothing.
  ASSERT_EQ(w.mdata, 21);
  // Every text but the size row is padded to the smallest size.
  EXPECT_EQ(readtext(c.text, c.text.size() != 499), c.result) << hl::transcripttext();
  const auto b = boxes();
  // Has to be an assertion that stops the test, because b[0] is read straight after it. It also
  // rules out a second message following the first.
  ASSERT_EQ(b.size(), 1u) << hl::transcripttext();
  EXPECT_EQ(b[0].text, c.message);
  EXPECT_EQ(b[0].caption, c.caption);
  // The flags can carry more than the icon, so the mask leaves just the icon bits for the
  // comparison.
  EXPECT_EQ(b[0].flags & plat::kMbIconMask, c.icon);
  EXPECT_EQ(b[0].window, win);
  EXPECT_EQ(beeps(), c.beeps);
  EXPECT_EQ(w.mdata, 0);
  // The good read sets this to 24 for the same 21 data, so a zero shows that it was cleared along
  // with the data count.
  EXPECT_EQ(w.iss, 0);
  EXPECT_FALSE(hasline("Reading of file has been completed."));
}

// The upper end of Range is excluded, so the indices are 0 to 16 for the 17 rows. A larger bound
// would index past the table, and a smaller one would silently leave rows untested.
INSTANTIATE_TEST_SUITE_P(Table, Refusals, ::testing::Range(0, 17));

// Partner of the refusal table: 500 bytes against 499, 200 data against 201 and eight frequencies
// against nine must all be read without complaint.
TEST_F(CylReaderFixture, LimitsFromTheAcceptedSide) {
  // Padded to exactly 500 bytes here. The second argument of readtext is false so that the helper
  // adds no padding of its own.
  std::string size500 = wenner21();
  size500.append(500 - size500.size(), ' ');
  EXPECT_EQ(readtext(size500, false), 0);
  EXPECT_EQ(w.mdata, 21);
  EXPECT_TRUE(boxes().empty());
  // 200 Wenner data: 40 positions at spacings 1 to 5 (55 electrodes).
  std::string full = head("1\n", 200);
  // Five spacings of 40 rows give the 200 data. The farthest electrode is 39 + 3 x 5 = 54, so the
  // file needs 55 electrodes and stays below the separate limit of 60.
  for (int a = 1; a <= 5; ++a) full += rows(40, 0, 1, static_cast<float>(a));
  EXPECT_EQ(readtext(full), 0) << hl::transcripttext();
  EXPECT_EQ(w.mdata, 200);
  EXPECT_EQ(readtext(head("1\n", 21, 0, "2\nAmplitude\nN\n8\nF\n1 2 3 4 5 6 7 8\n") +
                     rows(21, 0, 1, 1, 0, false, ", 1,1, 1,1, 1,1, 1,1, 1,1, 1,1, 1,1, 1,1")),
            0)
      << hl::transcripttext();
  EXPECT_EQ(w.nfreq, 8);
  EXPECT_EQ(w.mdata, 21);
}

TEST_F(CylReaderFixture, UnopenableFile) {
  readertest::TempDir dir;
  // The folder in this path does not exist, so opening the file fails. The message must quote the
  // full path.
  const std::string path = dir.file("missing/none.inv");
  EXPECT_EQ(readfile(path), 1);
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_EQ(boxes()[0].text, "There is a problem in reading the file\n" + path + ".\nPlease check your disk.");
  EXPECT_EQ(boxes()[0].caption, "File Error");
  EXPECT_EQ(beeps(), 0);
  EXPECT_EQ(w.mdata, 0);
}

// Takes all write permission from a good file before reading it, so a reader that asks for write
// access when opening would be refused by the system.
TEST_F(CylReaderFixture, ReadOnlyFileIsShown) {
  readertest::TempDir dir;
  const std::string path = dir.file("readonly.inv");
  std::string text = wenner21();
  // Brings the text above the 500 bytes the reader demands, because this file is written directly
  // and not through readtext.
  text.append(600 - text.size(), ' ');
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(readfile(path), 0) << hl::transcripttext();
  EXPECT_EQ(w.mdata, 21);
  // First electrodes 0 to 20 with spacing 1 reach 20 + 3 = 23, which makes 24 positions counted
  // from 0.
  EXPECT_EQ(w.iss, 24);
  EXPECT_TRUE(boxes().empty());
}

}  // namespace

namespace {

// The header fields of the data part, written with "@" for a value that is
// no whole number: each refused with its field's message, counts with the
// message of the side of their limits the value lies on.
TEST_F(CylReaderFixture, WholeNumberFieldsThatAreNoWholeNumberAreRefused) {
  // Assembles a complete file from the header fields in the order the reader takes them, with 21
  // good data rows at the end, so that the field under test is the only thing wrong.
  auto file = [](const std::string& code, const std::string& count, const std::string& xloc, const std::string& ip,
                 const std::string& blocks = "") {
    return "Cylinder window test\n1.0000\n" + code + "\n" + count + "\n" + xloc + "\n" + ip + "\n" + blocks +
           rows(21, 0, 1, 1);
  };
  const std::string general = "11\n0\nType of measurement (0=app. resistivity,1=resistance)\n";
  const std::string cylinder = "Cylinder radius\n5.0\n";
  // Each text carries one "@" where the value goes. A field with its own message for values below
  // its limits gives it in below; otherwise message serves both sides.
  struct Field {
    const char* id;
    std::string text;
    std::string message;  // "@" for the value as written
    const char* caption;
    std::string below;  // message of a value below the limits, when it differs
    const char* belowcaption;
  };
  const Field fields[] = {
      {"array type", file("@", "21", "0", "0"),
       "Sorry, array number @ is not supported./There might be a mistake in the array number", "Message", "", ""},
      {"arrangement", file("11\n@\nType of measurement\n0", "21", "0", "0"),
       "The array arrangement @ is not a valid number.", "File Format Error", "", ""},
      {"measurement type", file(general + "@", "21", "0", "0"), "The type of measurement @ is not a valid number.",
       "File Format Error", "", ""},
      {"datum count", file("1", "@", "0", "0"),
       "Too many datum points to process at one time!\nThe maximum number allowed is 200.\n", "Message",
       "Too few datum points. Minimum number is 21.", "File Format Error"},
      {"x-location type", file("1", "21", "@", "0"), "The x-location type @ is not a valid number.",
       "File Format Error", "", ""},
      {"IP flag", file("1", "21", "0", "@"), "The IP flag @ is not a valid number.", "File Format Error", "", ""},
      {"frequency count", file("1", "21", "0", "2\nAmplitude\nNumber of frequencies\n@\nFrequencies\n1\n"),
       "Number of frequencies is @.\nIt must be at least 1 and at most 8.", "File Format Error", "", ""},
      {"time series count", file("1", "21", "0", "0", "Time sequence data\nNumber of time sections\n@\n"),
       "Your data set has @ time series!\nYou can only have a maximum of 12 time series.", "Error Message", "", ""},
      {"cylinder electrodes", file("1", "21", "0", "0", cylinder + "Number of electrodes\n@\n"),
       "The number of specified electrodes on the cylinder @ is not a valid number.", "File Format Error", "", ""},
      {"cylinder measurement type", file("1", "21", "0", "0", cylinder + "Type of measurements\n@\n"),
       "The type of measurement @ is not a valid number.", "File Format Error", "", ""},
  };
  // 1e39 and 3.5e38 lie beyond the largest float, about 3.4e38, and 2147483648 is one more than a
  // 32-bit int holds. Only -1e39 counts as below the limits; nan is expected to get the message of
  // the upper side.
  const struct {
    const char* text;
    bool below;
  } values[] = {{"1e39", false}, {"1.#INF", false}, {"3.5e38", false}, {"-1e39", true}, {"nan", false},
                {"2147483648", false}};
  // Puts the value into the message exactly as it was written in the file. A message without "@",
  // like those for the datum count, comes back unchanged.
  auto quoting = [](std::string message, const std::string& value) {
    const size_t at = message.find('@');
    return at == std::string::npos ? message : message.replace(at, 1, value);
  };
  for (const Field& f : fields)
    for (const auto& v : values) {
      SCOPED_TRACE(std::string(f.id) + " " + v.text);
      std::string text = f.text;
      // Relies on the "@" being there: without it find returns npos and replace throws.
      text.replace(text.find('@'), 1, v.text);
      readtext(text);
      ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
      const bool below = v.below && !f.below.empty();
      EXPECT_EQ(boxes()[0].text, quoting(below ? f.below : f.message, v.text));
      EXPECT_EQ(boxes()[0].caption, below ? f.belowcaption : f.caption);
      EXPECT_EQ(w.mdata, 0);
    }
  // Plain decimals read as their integers, as they always did.
  EXPECT_EQ(readtext(file("1.0", "21.5", "0.0", "0.9", cylinder + "Number of electrodes\n12.0\n")), 0)
      << hl::transcripttext();
  EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
  // The count 21.5 is cut to 21, not rounded to 22, which would ask for one row more than the file
  // has. Likewise the IP flag 0.9 reads as 0, so no IP values are looked for in the rows.
  EXPECT_EQ(w.mdata, 21);
  EXPECT_EQ(w.cylelec, 12);
}

}  // namespace
