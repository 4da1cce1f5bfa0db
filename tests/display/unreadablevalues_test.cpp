// Numbers that no float holds (1e39, 1e300, "nan", "inf") in survey data files and results files: the survey
// data file reader and the results-file reader each refuse them with their message for the field; and the
// limits the two readers share (the unit spacing, the topography count of a data file).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "data/readertestutil.h"
#include "data/textscan.h"
#include "display/readifileitestutil.h"
#include "display/readtexts.h"

namespace {

using namespace readitest;

// The written forms, with the float each stands for once read.
struct Bad {
  const char* text;
  float value;
};
const Bad kBad[] = {{"1e39", HUGE_VALF},
                    {"1e300", HUGE_VALF},
                    {"nan", std::numeric_limits<float>::quiet_NaN()},
                    {"inf", HUGE_VALF}};

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return text.replace(at, what.size(), with);
}

// The message with "@" standing for the value as written.
std::string quoting(std::string message, const std::string& value) {
  const size_t at = message.find('@');
  return at == std::string::npos ? message : message.replace(at, 1, value);
}

// 24 Wenner data a = 1 at x = 0 .. 23 (datum 5 is "4.000,1.000,104.00") and the closing zeros.
std::string wenner24(const std::string& tail = "0\n0\n0\n0\n0\n") {
  return head("1\n", 24) + rows(24, 0.0f, 1.0f, 1.0f) + tail;
}
// 24 general-array data of two electrodes (datum 5 is "2 4.0000 0.0000 5.0000 0.0000 100.000").
std::string general24() {
  std::string body;
  for (int i = 0; i < 24; ++i) body += pairrow(static_cast<float>(i), 1.0f);
  return head(generalblock(0), 24, 1.0f, 1) + body + "0\n0\n0\n0\n0\n";
}

class UnreadableValues : public ReaderFixture {};

TEST_F(UnreadableValues, TheSurveyDataFileReaderRefusesThemWithTheFieldsMessage) {
  struct Field {
    const char* id;
    std::string text;  // with "@" where the bad number goes
    std::string message;
    int result;
  };
  const std::string topography = "1\n3\n0.0 0.0\n@ 1.0\n26.0 0.0\n1\n0\n0\n0\n0\n";
  const Field fields[] = {
      {"datum value", replaced(wenner24(), "104.00", "@"), "There is a problem in reading datum point 5!", 0},
      {"datum position", replaced(wenner24(), "4.000,1.000", "@,1.000"), "There is a problem in reading datum point 5!",
       0},
      {"general-array electrode", replaced(general24(), "2 4.0000", "2 @"), "There is a problem in reading datum point 5!",
       0},
      {"unit spacing", replaced(wenner24(), "1.0000", "@"), "The unit electrode spacing @ is not a valid number.", 0},
      // A topography point that cannot be read drops the topography; the data stay.
      {"topography point", wenner24(topography), "There is a problem in reading topography datum point 2!", 1},
  };
  for (const Field& f : fields)
    for (const Bad& b : kBad) {
      SCOPED_TRACE(std::string(f.id) + " " + b.text);
      readertest::Reader r;
      EXPECT_EQ(r.text(replaced(f.text, "@", b.text)), f.result);
      const std::vector<std::string> boxes = r.ui.boxes();
      ASSERT_FALSE(boxes.empty()) << r.ui.dump();
      EXPECT_EQ(boxes[0], quoting(f.message, b.text));
      if (f.result == 0) { EXPECT_EQ(boxes.size(), 1u) << r.ui.dump(); }
      EXPECT_EQ(r.s.mdata, f.result == 1 ? 24 : 0);
      EXPECT_EQ(r.s.ntopo, 0);
      EXPECT_EQ(r.s.tflag, 0);
    }
  // In a batch run the datum's line is drawn in red instead.
  readertest::Reader batch(readertest::testcapacity(), 1);
  EXPECT_EQ(batch.text(replaced(wenner24(), "104.00", "1e39")), 0);
  EXPECT_TRUE(batch.ui.boxes().empty());
  EXPECT_EQ(batch.ui.redlines(), std::vector<std::string>{"There is a problem in reading datum point 5!"});
}

TEST_F(UnreadableValues, TheResultsReaderRefusesThemWithTheFieldsMessage) {
  std::string model = "INVERSION RESULTS\nINITIAL RMS ERROR\n  5.00\nNUMBER OF LAYERS\n1\nNUMBER OF BLOCKS\n2\n";
  model += "ITERATION 1\nMODEL RESISTIVITY\nLAYER 1\n2, \n    5.0,    @\n            120.00\n";
  model += "CALCULATED APPARENT RESISTIVITY\n";
  for (int i = 0; i < 15; ++i) model += strf("%d.0, 1.0, %.3f\n", i, 100.0 + i);
  model += "   1.00\n";
  const std::string data = head("1\n", 15) + rows(15, 0.0f, 1.0f, 1.0f);
  for (const Bad& b : kBad) {
    SCOPED_TRACE(b.text);
    struct Field {
      const char* id;
      std::string text;
      std::string message;
    };
    const Field fields[] = {
        {"datum value", replaced(data, "104.00", b.text),
         "Problem in reading datum point 5.\nThis file could have been accidentally altered!\n"},
        {"unit spacing", replaced(data, "1.0000", b.text),
         strf("The unit electrode spacing is %.2f\n", b.value) +
             "You cannot have a zero or\nnegative unit electrode spacing!"},
        {"model value", data + replaced(model, "@", b.text),
         strf("A model block in layer 1 has resistivity value of %.2f.\n", b.value) +
             "You cannot have zero or negative resistivity value.\nThe inversion output file might have been "
             "accidently altered.\n"},
    };
    for (const Field& f : fields) {
      SCOPED_TRACE(f.id);
      hl::cleartranscript();
      EXPECT_EQ(readtext(f.text), 1);
      ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
      EXPECT_EQ(boxes()[0].text, f.message);
      EXPECT_EQ(boxes()[0].caption, "File Format Error");
      EXPECT_EQ(w.mdata, 0);
      EXPECT_EQ(w.geom.nblocks, 0);
    }
  }
}

TEST_F(UnreadableValues, TheResultsReaderRefusesWholeNumberFieldsThatAreNoWholeNumber) {
  // The header fields of the data part with "@" for the value; the message
  // of a count depends on the side of its limits the value lies.
  auto file = [](const std::string& code, const std::string& count, const std::string& xloc, const std::string& ip) {
    return "Reader test\n1.0000\n" + code + "\n" + count + "\n" + xloc + "\n" + ip + "\n" + rows(24, 0.0f, 1.0f, 1.0f) +
           "0\n0\n0\n0\n0\n";
  };
  const std::string general = "11\n0\nType of measurement (0=app. resistivity,1=resistance)\n";
  struct Field {
    const char* id;
    std::string text;
    std::string message;  // "@" for the value as written
    const char* caption;
    std::string below;  // message of a value below the limits, when it differs
    const char* belowcaption;
  };
  const Field fields[] = {
      {"array type", file("@", "24", "0", "0"),
       "Sorry, array number @ is not supported./There might be a mistake in the array number", "Message", "", ""},
      {"arrangement", file("11\n@\nType of measurement\n0", "24", "0", "0"),
       "The array arrangement @ is not a valid number.", "File Format Error", "", ""},
      {"measurement type", file(general + "@", "24", "0", "0"), "The type of measurement @ is not a valid number.",
       "File Format Error", "", ""},
      {"datum count", file("1", "@", "0", "0"),
       strf("Too many data points to process at one time!\nThe maximum number allowed is %d.\n", w.maxdata2), "Message",
       "Too few data points. Minimum number is 15.", "File Format Error"},
      {"x-location type", file("1", "24", "@", "0"), "The x-location type @ is not a valid number.",
       "File Format Error", "", ""},
      {"IP flag", file("1", "24", "0", "@"), "The IP flag @ is not a valid number.", "File Format Error", "", ""},
      {"time series count", file("1", "24", "0", "0\nTime sequence data\nNumber of time sections\n@"),
       strf("Your data set has @ time series!\nYou can only have a maximum of %d time series.", w.cap.maxtimes),
       "Error Message", "", ""},
  };
  const struct {
    const char* text;
    bool below;
  } values[] = {{"1e39", false}, {"1.#INF", false}, {"3.5e38", false}, {"-1e39", true}, {"nan", false},
                {"2147483648", false}};
  for (const Field& f : fields)
    for (const auto& v : values) {
      SCOPED_TRACE(std::string(f.id) + " " + v.text);
      hl::cleartranscript();
      readtext(replaced(f.text, "@", v.text));
      ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
      const bool below = v.below && !f.below.empty();
      EXPECT_EQ(boxes()[0].text, quoting(below ? f.below : f.message, v.text));
      EXPECT_EQ(boxes()[0].caption, below ? f.belowcaption : f.caption);
      EXPECT_EQ(w.mdata, 0);
    }
  // Plain decimals read as their integers, as they always did.
  hl::cleartranscript();
  EXPECT_EQ(readtext(file("1.0", "24.9", "0.0", "0.7")), 0);
  EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
  EXPECT_EQ(w.mdata, 24);
  EXPECT_EQ(w.earray, kWenner);
  EXPECT_EQ(w.ipflag, 0);
}

TEST_F(UnreadableValues, AnNFactorBeyondTheIntRangeIsRefusedLikeAnyNegativeOne) {
  std::string text = head("3\n", 15) + rows(15, 0.0f, 1.0f, 1.0f, 1.0f, true);
  text = replaced(text, "4.000,1.000,1.0000", "4.000,1.000,-1e30");
  EXPECT_EQ(readtext(text), 1);
  ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxes()[0].text,
            "Data point 5 has an n factor of -2000000000!\nYou cannot have zero or negative n\nfactor value.");
}

TEST_F(UnreadableValues, BothReadersWorkWithTheSmallestSpacingWhenTheUnitSpacingIsLarger) {
  // A unit spacing far above every spacing of the data: both readers take the
  // smallest spacing (1) as the unit and read the set.
  const std::string text = replaced(wenner24(), "1.0000", "1e30");
  readertest::Reader r;
  ASSERT_EQ(r.text(text), 1) << r.ui.dump();
  EXPECT_EQ(r.s.mdata, 24);
  EXPECT_FLOAT_EQ(r.s.unitspac, 1.0f);
  EXPECT_EQ(readtext(text), 0);
  EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
  EXPECT_EQ(w.mdata, 24);
  EXPECT_FLOAT_EQ(w.unitspac, 1.0f);
  // Datum i (x = i, a = 1) starts at electrode i + 1.
  for (int i = 0; i < w.mdata; ++i) EXPECT_EQ(w.ielec1[static_cast<size_t>(i)], i + 1) << i;
}

TEST_F(UnreadableValues, BothReadersHoldATopographyCountToTheSameLimits) {
  // 201 reads the set without its topography; the display window says the
  // same and reads the set, whose topography it does not use.
  const std::string text = wenner24("1\n2147483647\n0.0 0.0\n1\n0\n0\n0\n0\n");
  const std::string message =
      "Number of topographical data points is 2147483647.\nThe maximum number allowed is 150 which\nis the same as the "
      "maximum number of\nelectrodes for a data set.\nTo increase the maximum number of electrodes\nallowed, run the "
      "Vorandel program again. Within this\nprogram, select a larger number of electrodes.";
  readertest::Reader r;
  ASSERT_EQ(r.text(text), 1) << r.ui.dump();
  ASSERT_NE(r.ui.findbox(message), nullptr) << r.ui.dump();
  EXPECT_EQ(r.ui.findbox(message)->caption, "Topo Error");
  EXPECT_EQ(readtext(text), 0);
  ASSERT_EQ(boxes().size(), 1u) << hl::transcripttext();
  EXPECT_EQ(boxes()[0].text, message);
  EXPECT_EQ(boxes()[0].caption, "Topo Error");
  EXPECT_EQ(w.mdata, 24);
  // A count within the limits is read by 201 and passed over here.
  hl::cleartranscript();
  EXPECT_EQ(readtext(wenner24("1\n2\n0.0 0.0\n26.0 0.0\n1\n0\n0\n0\n0\n")), 0);
  EXPECT_TRUE(boxes().empty()) << hl::transcripttext();
}

}  // namespace
