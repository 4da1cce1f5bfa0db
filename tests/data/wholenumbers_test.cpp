// Whole-number fields of the survey data file (every one: array type, arrangement, counts, types, flags,
// reference points, of surface and cross-borehole files): a field written with an exponent, as an infinity
// or NaN, beyond the int range or with letters straight after its digits ("0x10", "3abc", "20e") is refused
// with its field's message instead of being read by its leading digits; plain decimals read as before. And
// the unit spacing that no float holds.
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
  // Goes into the file exactly as written and is quoted the same way by the messages that name the
  // value, so it has to stay text: a parsed number could not give back "0x10" or "3abc".
  const char* text;
  bool negative;
};
// The values fail in different ways: 1e39 and 3.5e38 lie beyond the largest float (about 3.4e38),
// 2147483648 is one more than the largest 32-bit int, and the last three begin with digits that
// alone would read as 0, 3 and 20. Only -1e39 is negative, so it alone reaches the messages of a
// lower limit.
const Bad kBad[] = {{"1e39", false},       {"1.#INF", false}, {"3.5e38", false}, {"-1e39", true}, {"nan", false},
                    {"2147483648", false}, {"0x10", false},   {"3abc", false},   {"20e", false}};

// Changes the first occurrence only, so a pattern must not turn up earlier in the text than the
// place it is meant for. A pattern that is not there records a failure, and replace at npos then
// throws std::out_of_range, so a mistyped row cannot pass with an unchanged file.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  return text.replace(at, what.size(), with);
}

// A Wenner file of 24 data a = 1 at x = 0 .. 23 with its header fields and
// trailing sections as given.
std::string wenner(const std::string& code = "1", const std::string& count = "24", const std::string& xloc = "0",
                   const std::string& ip = "0", const std::string& tail = "0\n0\n0\n0\n0\n") {
  // The header arguments go in as raw text, so one of them can bring several lines: the cylinder
  // and time series rows use ip to put a whole optional block between the IP flag and the data
  // lines.
  std::string t = "Whole numbers\n1.0000\n" + code + "\n" + count + "\n" + xloc + "\n" + ip + "\n";
  // 24 data stay above the minimum of 20 that the datum count message names, so the size of the
  // set gives no reason for a refusal.
  for (int i = 0; i < 24; ++i) t += strf("%d.000,1.000,%d.00\n", i, 100 + i);
  return t + tail;
}

// A general-array file of 24 two-electrode data (datum 5 starts "2 4.0").
std::string general(const std::string& arrangement = "0", const std::string& meastype = "0") {
  std::string t = "Whole numbers\n1.0000\n11\n" + arrangement + "\nType of measurement (0=app. resistivity,1=resistance)\n" +
                  meastype + "\n24\n1\n0\n";
  // Datum 5 is i = 4, the line "2 4.0 0.0 5.0 0.0 104.0". The line before it holds 4.0 too, but
  // after "0.0 ", so a search for "2 4.0" stops at datum 5.
  for (int i = 0; i < 24; ++i) t += strf("2 %d.0 0.0 %d.0 0.0 %d.0\n", i, i + 1, 100 + i);
  return t + "0\n0\n0\n0\n0\n";
}

// A cross-borehole file of 24 two-electrode data between boreholes at x 2
// and 8 (with three, one more at 5 between them and a line counting them),
// each of six electrodes, under 11 surface electrodes; optionally with the
// topography lines of the layout.
std::string borehole(int holes = 2, bool topography = false) {
  // The captions serve as anchors for replaced: a bare 0 or 6 occurs many times in this file,
  // whereas a caption together with the value on the next line picks out one field.
  std::string t = "Cross-borehole\n1.0\n12\n24\n2\n0\n";
  if (topography) t += "Topography Present\nMode\n0\nType of x-distances\n0\n";
  t += "Surface Electrodes\n11\n";
  for (int j = 0; j < 11; ++j) t += strf("%d.0 0.0\n", j);
  // Two boreholes are written without a count line, so the count field can only be tested with
  // three.
  if (holes > 2) t += strf("Number of boreholes\n%d\n", holes);
  for (int b = 0; b < holes; ++b) {
    t += strf("Borehole %d electrodes\n6\n", b + 1);
    // The product is taken before the integer division: two boreholes give x = 2 and 8, three give
    // 2, 5 and 8 (2 + 6 * 1 / 2 = 5). A single borehole would divide by zero.
    for (int k = 1; k <= 6; ++k) t += strf("%d.0 %d.0\n", 2 + 6 * b / (holes - 1), k);
  }
  t += "Measured Data\n";
  // The depths 1 + i % 6 and 1 + i / 6 make 24 different pairs out of 6 by 4 electrodes. Datum 5
  // (i = 4) is "2 2.0 5.0 8.0 1.0 44", the line that the datum row of the table replaces.
  for (int i = 0; i < 24; ++i) t += strf("2 2.0 %d.0 8.0 %d.0 %d\n", 1 + i % 6, 1 + i / 6, 40 + i);
  // The trailing flags share one line here, so a row replaces the whole line and puts "@" at the
  // flag it tests.
  return t + "0,0,0,0,0\n";
}

struct Field {
  const char* id;
  std::string text;  // "@" where the value goes
  // A function and not a fixed text, because the expected message may quote the value, or depend
  // on its sign or its spelling.
  std::function<std::string(const Bad&)> message;
  const char* caption;  // nullptr: the message is a red line, not a box
  bool readon;  // the read goes on without the section (result 1, all 24 data)
};

std::string notvalid(const char* field, const Bad& b) { return strf("The %s %s is not a valid number.", field, b.text); }

std::vector<Field> fields() {
  // The limits come from the capacities the readers are built with, so the expected texts follow a
  // change there. The lambdas copy them, since they are called after this function has returned.
  const int maxdata = readertest::testcapacity().maxdata;
  const int maxtopo = readertest::testcapacity().maxtopo;
  const int maxtimes = readertest::testcapacity().maxtimes;
  const int maxbelec = readertest::testcapacity().maxbelec;
  const int maxfreq = readertest::testcapacity().maxfreq;
  // The message of an electrode count of borehole `hole` that is no whole number.
  const auto boreholeelectrodes = [maxbelec](int hole) {
    // The returned lambda holds copies of hole and maxbelec and so outlives this call. The
    // borehole number appears only in the message for a negative value; the other text is the same
    // for every borehole.
    return [=](const Bad& b) {
      return b.negative ? strf("Number of electrodes in borehole %d is %s.\nThere must be at least one electrode in "
                               "each borehole.",
                               hole, b.text)
                        : strf("Number of electrodes in first borehole is %s.\nMaxmum number of boreholes "
                               "electrodes is %d.",
                               b.text, maxbelec);
    };
  };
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
         // A value that is no number at all counts as too many: "3abc" expects the maximum
         // message, although its leading 3 would be below the minimum.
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
         // The block stops at its count, with no time unit or intervals after it, because the read
         // has to end at this field. The sign makes no difference to the message.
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
         // The message counts data from 1, so the replaced line with i = 4 is data point 5.
         return strf("Error in data point 5!\nNumber of electrodes is %s.\nThere can only be 2 to 4 electrodes.",
                     b.text);
       },
       "Data Error", false},
      {"surface electrodes of a borehole file", "Cross-borehole survey\n1.0\n12\n24\n2\n0\nSurface Electrodes\n@\n",
       [=](const Bad& b) {
         // The file ends right after this count: the refusal must come before any electrode or
         // datum is looked for.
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
      // A count of the optional blocks before the data lines.
      {"count of \"F\" regions", wenner("1", "24", "0", "0\nFixed regions\nFactor\n2.0\nNumber of regions\n@"),
       [](const Bad&) { return std::string("Maximum number of fixed regions is 10!\nPlease check your input data."); },
       "Topo Error", true},
      {"electrodes on the cylinder", wenner("1", "24", "0", "0\nCylinder\n5.0\nNumber of electrodes\n@"),
       [](const Bad& b) { return notvalid("number of specified electrodes on the cylinder", b); },
       "File Format Error", false},
      {"measurement type of the cylinder", wenner("1", "24", "0", "0\nCylinder\n5.0\nType of measurement\n@"),
       [](const Bad&) {
         // The value is not quoted: anything but a valid type gets the answer that the kind of
         // measurement is not supported.
         return std::string(
             "Support for apparent resistivity\nvalues for cylindrical data is not\navailable in this version.");
       },
       "Data Error", false},
      // The trailing sections after the topography type.
      {"topography reference point", wenner("1", "24", "0", "0", "1\n2\n0.0 0.0\n23.0 1.0\n@\n0\n0\n0\n"),
       [](const Bad& b) { return notvalid("topography reference point", b); }, "File Format Error", true},
      {"count of fixed regions", wenner("1", "24", "0", "0", "0\n@\n0\n0\n"),
       [](const Bad&) { return std::string("Maximum number of fixed regions is 64!\nPlease check your input data."); },
       "Topo Error", true},
      {"geometric factor flag of the water layer", wenner("1", "24", "0", "0", "0\n0\n1\n10.0,0.0,23.0,-5.0\n@\n"),
       [](const Bad& b) { return notvalid("geometric factor flag of the water layer", b); }, "File Format Error",
       true},
      {"count of water depth points", wenner("1", "24", "0", "0", "0\n0\n3\n@\n"),
       [=](const Bad& b) {
         return strf("Number of water depth points is %s.\nIt must be from 2 to %d.", b.text, maxtopo);
       },
       "Topo Error", true},
      {"water depth reference point",
       wenner("1", "24", "0", "0", "0\n0\n3\n3\n0.0,-1.0,10.0\n10.0,-2.0,10.0\n23.0,-1.0,10.0\n@\n0\n"),
       [](const Bad& b) { return notvalid("water depth reference point", b); }, "File Format Error", true},
      {"count of sharp boundaries", wenner("1", "24", "0", "0", "0\n0\n0\nSharp boundaries\nNumber\n@\n"),
       [](const Bad&) { return std::string("Too many sharp boundaries! The maximum number is 64."); }, nullptr, true},
      {"points of a sharp boundary",
       wenner("1", "24", "0", "0",
              "0\n0\n0\nSharp boundaries\nNumber\n1\nBoundary 1\nLabel\nType\nWeight\n1.0\nPoints\n@\n"),
       [](const Bad& b) {
         // Neither text quotes the value; a NaN or "0x10" is treated like a count above the upper
         // limit.
         return std::string(b.negative ? "The boundary must have at least 2 points."
                                       : "The boundary cannot have more than 1000 points.");
       },
       nullptr, true},
      // The fields of a cross-borehole file.
      {"topography mode of the borehole layout", replaced(borehole(2, true), "Mode\n0", "Mode\n@"),
       [](const Bad& b) { return notvalid("topography mode", b); }, "File Format Error", false},
      {"type of x-distances of the borehole layout", replaced(borehole(2, true), "x-distances\n0", "x-distances\n@"),
       [](const Bad& b) { return notvalid("type of x-distances", b); }, "File Format Error", false},
      {"count of boreholes", replaced(borehole(3), "boreholes\n3", "boreholes\n@"),
       [](const Bad& b) {
         // Only the three-borehole file has this count. The limits of 2 and 4 are fixed in the
         // texts and do not come from the test capacities.
         return b.negative ? strf("Number of boreholes is %s.There must be at least 2 boreholes.", b.text)
                           : strf("Number of boreholes is %s.Maximum number of boreholes is 4.", b.text);
       },
       "Data Error", false},
      {"electrodes of a borehole of three",
       replaced(borehole(3), "Borehole 2 electrodes\n6", "Borehole 2 electrodes\n@"),
       boreholeelectrodes(2),
       "Data Error", false},
      {"electrodes of the first of two boreholes",
       replaced(borehole(), "Borehole 1 electrodes\n6", "Borehole 1 electrodes\n@"),
       boreholeelectrodes(1),
       "Borehole 1 Data Error", false},
      {"electrodes of the second of two boreholes",
       replaced(borehole(), "Borehole 2 electrodes\n6", "Borehole 2 electrodes\n@"),
       boreholeelectrodes(2),
       "Data Error", false},
      {"electrodes of a borehole datum", replaced(borehole(), "2 2.0 5.0 8.0 1.0 44", "@ 2.0 5.0 8.0 1.0 44"),
       [](const Bad& b) {
         return strf("Error in data point 5!\nNumber of electrodes is %s.\nThere can only be 2 to 4 electrodes.",
                     b.text);
       },
       "Data Error 10", false},
      {"topography type after borehole data", replaced(borehole(), "0,0,0,0,0", "@,0,0,0,0"),
       [](const Bad& b) { return notvalid("topography type", b); }, "File Format Error", true},
      {"fixed regions after borehole data", replaced(borehole(), "0,0,0,0,0", "0,@,0,0,0"),
       [](const Bad&) { return std::string("Maximum number of fixed regions is 64!\nPlease check your input data."); },
       "Topo Error", true},
  };
}

// Runs every field against every bad value. The reader is built without the batch argument, so
// refusals arrive as message boxes, except in the rows without a caption, which are looked for
// among the red lines.
TEST(WholeNumberFields, ValuesThatAreNoWholeNumberAreRefusedWithTheFieldsMessage) {
  for (const Field& f : fields())
    for (const Bad& b : kBad) {
      SCOPED_TRACE(std::string(f.id) + " " + b.text);
      // A new reader for each pair, so that neither the events nor the data of one read can
      // satisfy the checks of the next.
      Reader r;
      EXPECT_EQ(r.text(replaced(f.text, "@", b.text)), f.readon ? 1 : 0);
      if (f.caption) {
        const readertest::UiEvent* box = nullptr;
        // Only the first box counts. Where the read goes on, later boxes are of no interest, but a
        // box shown ahead of the refusal makes the test fail.
        for (const readertest::UiEvent& e : r.ui.events)
          if (e.kind == readertest::UiEvent::kBox) {
            box = &e;
            break;
          }
        // An assertion and not an expectation, since box is dereferenced next; a failure here also
        // ends the remaining pairs.
        ASSERT_NE(box, nullptr) << r.ui.dump();
        EXPECT_EQ(box->text, f.message(b));
        EXPECT_EQ(box->caption, f.caption);
      } else {
        ASSERT_FALSE(r.ui.redlines().empty()) << r.ui.dump();
        EXPECT_EQ(r.ui.redlines()[0], f.message(b));
      }
      // A refused file must leave no half-read set behind, while a fault in a section that can be
      // dropped must not cost any of the 24 data.
      EXPECT_EQ(r.s.mdata, f.readon ? 24 : 0);
      if (f.readon) {
        // Parts of a section read before its bad field have to be undone. With a bad topography
        // reference point the type 1 and two points have already been read, yet the flag and the
        // count must be 0 again; the same holds for a water layer of type 1 with a bad geometric
        // factor flag.
        EXPECT_EQ(r.s.tflag, 0);
        EXPECT_EQ(r.s.ntopo, 0);
        EXPECT_EQ(r.s.wkflag, 0);
      }
    }
}

// The second argument of the reader selects the batch read, where a box would wait for an answer
// nobody gives; the text of the box must come as a red line instead, and as the only one.
TEST(WholeNumberFields, ABatchReadDrawsTheRefusalInRed) {
  Reader r(readertest::testcapacity(), 1);
  EXPECT_EQ(r.text(wenner("1", "24", "1.#INF")), 0);
  EXPECT_TRUE(r.ui.boxes().empty()) << r.ui.dump();
  EXPECT_EQ(r.ui.redlines(), std::vector<std::string>{"The x-location type 1.#INF is not a valid number."});
}

// Compares two reads with each other and not with fixed numbers, so the test holds whatever the
// reader derives from the fields, as long as both files give the same.
TEST(WholeNumberFields, PlainDecimalsReadAsTheirIntegers) {
  // Each file with decimals reads exactly as the file with the integers
  // they stand for: a fraction is cut, as it always was.
  struct Pair {
    const char* id;
    std::string decimals, integers;
  };
  // The fractions are chosen to tell cutting from rounding: 0.9 rounded would switch IP on, 1.9
  // would become x-location type 2, and 2.7 would ask for a third topography point where the file
  // has two.
  const Pair pairs[] = {
      {"header", wenner("1.0", "24.0", "0.0", "0.9"), wenner("1", "24", "0", "0")},
      {"mid-point positions", wenner("1.0", "24.5", "1.9"), wenner("1", "24", "1")},
      {"trailing sections", wenner("1", "24", "0", "0", "1.0\n2.7\n0.0 0.0\n23.0 1.0\n1\n0.5\n0\n0\n"),
       wenner("1", "24", "0", "0", "1\n2\n0.0 0.0\n23.0 1.0\n1\n0\n0\n0\n")},
  };
  for (const Pair& p : pairs) {
    SCOPED_TRACE(p.id);
    Reader a, b;
    // Both files must read before the comparison means anything: two refused files would also
    // agree, with empty sets.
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
    // The drawn lines are compared as well, so a decimal may not bring a notice that the integer
    // does not.
    EXPECT_EQ(a.ui.lines(), b.ui.lines());
  }
}

TEST(WholeNumberFields, AUnitSpacingNoFloatHoldsIsNoValidNumber) {
  // Shared by the finite values that are out of range. "-inf" is negative too but expects the
  // other message, so validity has to be judged before the sign.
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
    // "1.0000" with four decimals occurs only in the header; the data lines write 1.000, so the
    // replacement cannot hit a datum.
    EXPECT_EQ(r.text(replaced(wenner(), "1.0000", c.text)), 0);
    // Exactly one box: the refusal must not be followed by a second complaint about the same file.
    ASSERT_EQ(r.ui.boxes().size(), 1u) << r.ui.dump();
    EXPECT_EQ(r.ui.boxes()[0], c.message);
    EXPECT_EQ(r.s.mdata, 0);
  }
}

}  // namespace
