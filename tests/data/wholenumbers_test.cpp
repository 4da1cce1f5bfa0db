// Whole-number fields of the survey data file (array type, arrangement, counts, x-location type, IP flag,
// topography and water types): a field written with an exponent, as an infinity or NaN, beyond the int
// range or with letters straight after its digits ("0x10") is refused with its field's message instead of
// being read by its leading digits; plain decimals read as before. And the unit spacing that no float holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "data/textscan.h"

namespace {

using readertest::Reader;

// The values that are no whole number, as written; "negative" picks the
// message of a count below its limits.
struct Bad {
  const char* text;
  bool negative;
};
const Bad kBad[] = {{"1e39", false}, {"1.#INF", false}, {"3.5e38", false}, {"-1e39", true},
                    {"nan", false},  {"2147483648", false}, {"0x10", false}, {"3abc", false}};

std::string replaced(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return text.replace(at, what.size(), with);
}

// A Wenner file of 24 data a = 1 at x = 0 .. 23 with its header fields and
// trailing sections as given.
std::string wenner(const std::string& code = "1", const std::string& count = "24", const std::string& xloc = "0",
                   const std::string& ip = "0", const std::string& tail = "0\n0\n0\n0\n0\n") {
  std::string t = "Whole numbers\n1.0000\n" + code + "\n" + count + "\n" + xloc + "\n" + ip + "\n";
  for (int i = 0; i < 24; ++i) t += strf("%d.000,1.000,%d.00\n", i, 100 + i);
  return t + tail;
}

// A general-array file of 24 two-electrode data (datum 5 starts "2 4.0").
std::string general(const std::string& arrangement = "0", const std::string& meastype = "0") {
  std::string t = "Whole numbers\n1.0000\n11\n" + arrangement + "\nType of measurement (0=app. resistivity,1=resistance)\n" +
                  meastype + "\n24\n1\n0\n";
  for (int i = 0; i < 24; ++i) t += strf("2 %d.0 0.0 %d.0 0.0 %d.0\n", i, i + 1, 100 + i);
  return t + "0\n0\n0\n0\n0\n";
}

struct Field {
  const char* id;
  std::string text;  // "@" where the value goes
  std::function<std::string(const Bad&)> message;
  const char* caption;
  bool readon;  // the read goes on without the section (result 1, all 24 data)
};

std::string notvalid(const char* field, const Bad& b) { return strf("The %s %s is not a valid number.", field, b.text); }

std::vector<Field> fields() {
  const int maxdata = readertest::testcapacity().maxdata;
  const int maxtopo = readertest::testcapacity().maxtopo;
  const int maxtimes = readertest::testcapacity().maxtimes;
  const int maxbelec = readertest::testcapacity().maxbelec;
  const int maxfreq = readertest::testcapacity().maxfreq;
  return {
      {"array type", wenner("@"),
       [](const Bad& b) {
         return strf("Sorry, array number %s is not supported./There might be a mistake in the array number", b.text);
       },
       "Message", false},
      {"arrangement", general("@"), [](const Bad& b) { return notvalid("array arrangement", b); },
       "File Format Error", false},
      {"measurement type", general("0", "@"), [](const Bad& b) { return notvalid("type of measurement", b); },
       "File Format Error", false},
      {"datum count", wenner("1", "@"),
       [=](const Bad& b) {
         return b.negative ? std::string("Minimum number of datum points is 20!")
                           : strf("Too many datum points.\nMaximum number is %d.", maxdata);
       },
       "File Format Error", false},
      {"x-location type", wenner("1", "24", "@"), [](const Bad& b) { return notvalid("x-location type", b); },
       "File Format Error", false},
      {"IP flag", wenner("1", "24", "0", "@"), [](const Bad& b) { return notvalid("IP flag", b); },
       "File Format Error", false},
      {"time series count", wenner("1", "24", "0", "0\nTime sequence data\nNumber of time sections\n@"),
       [=](const Bad& b) {
         return strf("Your data set has %s time series!\nYou can only have a maximum of %d time series.", b.text,
                     maxtimes);
       },
       "Error Message", false},
      {"frequency count", wenner("1", "24", "0", "2\nAmplitude and phase\nmV/V\n@"),
       [=](const Bad& b) {
         return strf("Number of frequencies is %s.\nThe number of frequencies must be from 1 to %d.", b.text, maxfreq);
       },
       "Data Error", false},
      {"electrodes of a general-array datum", replaced(general(), "2 4.0", "@ 4.0"),
       [](const Bad& b) {
         return strf("Error in data point 5!\nNumber of electrodes is %s.\nThere can only be 2 to 4 electrodes.",
                     b.text);
       },
       "Data Error", false},
      {"surface electrodes of a borehole file", "Cross-borehole survey\n1.0\n12\n24\n2\n0\nSurface Electrodes\n@\n",
       [=](const Bad& b) {
         return b.negative ? strf("Your data set has %s surface electrodes.\nThe minimum number of surface\n"
                                  "electrodes for borehole measurements 7.\nIf your data does not have any real "
                                  "surface\nelectrodes, just enter the coordinates for dummy electrodes.",
                                  b.text)
                           : strf("Your data set has %s surface electrodes.\nThe maximum number of surface\n"
                                  "electrodes for borehole measurements\nis %d.",
                                  b.text, maxbelec);
       },
       "Data Error", false},
      // The trailing sections: the data stay, the section and those after it go.
      // An "I" within the five bytes before the topography type marks a water
      // layer with no topography, so "1.#INF" is read as the water layer type.
      {"topography type", wenner("1", "24", "0", "0", "@\n1\n0\n0\n0\n"),
       [](const Bad& b) {
         return notvalid(std::string(b.text) == "1.#INF" ? "water layer type" : "topography type", b);
       },
       "File Format Error", true},
      {"topography count", wenner("1", "24", "0", "0", "1\n@\n0.0 0.0\n23.0 0.0\n1\n0\n0\n0\n"),
       [=](const Bad& b) {
         return b.negative
                    ? strf("Number of topographical data points is %s.\nYou cannot have less than 2 topography datum "
                           "points!",
                           b.text)
                    : strf("Number of topographical data points is %s.\nThe maximum number allowed is %d which\nis the "
                           "same as the maximum number of\nelectrodes for a data set.\nTo increase the maximum number "
                           "of electrodes\nallowed, run the Vorandel program again. Within this\nprogram, select a "
                           "larger number of electrodes.",
                           b.text, maxtopo);
       },
       "Topo Error", true},
      {"water layer type", wenner("1", "24", "0", "0", "0\n0\n@\n0\n"),
       [](const Bad& b) { return notvalid("water layer type", b); }, "File Format Error", true},
  };
}

TEST(WholeNumberFields, ValuesThatAreNoWholeNumberAreRefusedWithTheFieldsMessage) {
  for (const Field& f : fields())
    for (const Bad& b : kBad) {
      SCOPED_TRACE(std::string(f.id) + " " + b.text);
      Reader r;
      EXPECT_EQ(r.text(replaced(f.text, "@", b.text)), f.readon ? 1 : 0);
      const readertest::UiEvent* box = nullptr;
      for (const readertest::UiEvent& e : r.ui.events)
        if (e.kind == readertest::UiEvent::kBox) {
          box = &e;
          break;
        }
      ASSERT_NE(box, nullptr) << r.ui.dump();
      EXPECT_EQ(box->text, f.message(b));
      EXPECT_EQ(box->caption, f.caption);
      EXPECT_EQ(r.s.mdata, f.readon ? 24 : 0);
      if (f.readon) {
        EXPECT_EQ(r.s.tflag, 0);
        EXPECT_EQ(r.s.ntopo, 0);
        EXPECT_EQ(r.s.wkflag, 0);
      }
    }
}

TEST(WholeNumberFields, ABatchReadDrawsTheRefusalInRed) {
  Reader r(readertest::testcapacity(), 1);
  EXPECT_EQ(r.text(wenner("1", "24", "1.#INF")), 0);
  EXPECT_TRUE(r.ui.boxes().empty()) << r.ui.dump();
  EXPECT_EQ(r.ui.redlines(), std::vector<std::string>{"The x-location type 1.#INF is not a valid number."});
}

TEST(WholeNumberFields, PlainDecimalsReadAsTheirIntegers) {
  // Each file with decimals reads exactly as the file with the integers
  // they stand for: a fraction is cut, as it always was.
  struct Pair {
    const char* id;
    std::string decimals, integers;
  };
  const Pair pairs[] = {
      {"header", wenner("1.0", "24.0", "0.0", "0.9"), wenner("1", "24", "0", "0")},
      {"mid-point positions", wenner("1.0", "24.5", "1.9"), wenner("1", "24", "1")},
      {"trailing sections", wenner("1", "24", "0", "0", "1.0\n2.7\n0.0 0.0\n23.0 1.0\n1\n0.5\n0\n0\n"),
       wenner("1", "24", "0", "0", "1\n2\n0.0 0.0\n23.0 1.0\n1\n0\n0\n0\n")},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.id);
    Reader a, b;
    ASSERT_EQ(a.text(p.decimals), 1) << a.ui.dump();
    ASSERT_EQ(b.text(p.integers), 1) << b.ui.dump();
    EXPECT_EQ(a.ui.boxes(), b.ui.boxes()) << a.ui.dump();
    EXPECT_EQ(a.s.mdata, b.s.mdata);
    EXPECT_EQ(a.s.earray, b.s.earray);
    EXPECT_EQ(a.s.xloctype, b.s.xloctype);
    EXPECT_EQ(a.s.ipflag, b.s.ipflag);
    EXPECT_EQ(a.s.tflag, b.s.tflag);
    EXPECT_EQ(a.s.ntopo, b.s.ntopo);
    EXPECT_EQ(a.s.firstelec, b.s.firstelec);
    EXPECT_EQ(a.ui.lines(), b.ui.lines());
  }
}

TEST(WholeNumberFields, AUnitSpacingNoFloatHoldsIsNoValidNumber) {
  const std::string zeroornegative = "You cannot have a zero or\nnegative unit electrode spacing!";
  const struct {
    const char* text;
    std::string message;
  } cases[] = {
      {"inf", "The unit electrode spacing inf is not a valid number."},
      {"-inf", "The unit electrode spacing -inf is not a valid number."},
      {"nan", "The unit electrode spacing nan is not a valid number."},
      {"1e39", "The unit electrode spacing 1e39 is not a valid number."},
      {"1.#INF", "The unit electrode spacing 1.#INF is not a valid number."},
      {"0", zeroornegative},
      {"-1.5", zeroornegative},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Reader r;
    EXPECT_EQ(r.text(replaced(wenner(), "1.0000", c.text)), 0);
    ASSERT_EQ(r.ui.boxes().size(), 1u) << r.ui.dump();
    EXPECT_EQ(r.ui.boxes()[0], c.message);
    EXPECT_EQ(r.s.mdata, 0);
  }
}

}  // namespace
