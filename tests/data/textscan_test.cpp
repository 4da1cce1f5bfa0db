// Text scanning: lines, numbers and integers taken from a buffer with a
// cursor, string tidying, and a whole file read at once.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

#include "data/textscan.h"

namespace {

// The scanners take int cursors and ends, so the size is converted here once; the expected cursors
// in the case tables are compared as int as well.
int len(const std::string& s) { return static_cast<int>(s.size()); }

// One buffer is read by as many successive calls as there are entries in lines, all sharing one
// cursor. The cursor is checked after the last call, so it also shows whether the rest of a cut
// line or the line end was consumed.
struct LineCase {
  const char* id;
  std::string text;
  int max;
  std::vector<std::string> lines;  // successive readline results
  int cursorafter;                 // cursor after the last call
};

// max counts the terminating zero: with max 5, "abcdefgh" yields "abcd", and the next call still
// returns "x" because the cut-off "efgh" is skipped, not returned as a line. After "title" the
// cursor rests on the line end at 9, so it is the following call that passes over it. When nothing
// but blanks is left, the result is an empty string and the cursor goes to the end.
TEST(TextScanReadline, Cases) {
  const LineCase cases[] = {
      {"leading blank lines", "\n\n  title\nnext", 180, {"title"}, 9},
      {"truncated long line", "abcdefgh\nx", 5, {"abcd", "x"}, 10},
      {"only blanks left", " \r\n\t \n", 180, {""}, 6},
      {"CR LF, LF and CR alike", "a1\r\nb2\nc3\rd4", 180, {"a1", "b2", "c3", "d4"}, 12},
      {"inner and trailing tabs kept", "\tx\ty \t\n", 180, {"x\ty \t"}, 6},
      {"byte 255 skipped before a line", "\xff\xffok", 180, {"ok"}, 4},
      {"end of buffer mid-line", "last line", 180, {"last line"}, 9},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.id);
    int cur = 0;
    char out[200];
    for (const std::string& want : c.lines) {
      // Filling the buffer with a visible letter makes a missing terminating zero show up as
      // trailing Z characters in the comparison.
      std::memset(out, 'Z', sizeof out);
      const int n = readline(c.text.data(), out, cur, len(c.text), c.max);
      EXPECT_EQ(std::string(out), want);
      EXPECT_EQ(n, len(want));
    }
    EXPECT_EQ(cur, c.cursorafter);
  }
}

TEST(TextScanReadline, NeverReadsAtOrBeyondEnd) {
  // The bytes after end must not show up in the line.
  const char text[] = "abc\nSECRET";
  int cur = 0;
  char out[20];
  // With end at 2 the line stops before the c, although neither a line break nor the max of 20 has
  // been reached.
  EXPECT_EQ(readline(text, out, cur, 2, 20), 2);
  EXPECT_STREQ(out, "ab");
  EXPECT_EQ(cur, 2);
}

// Also used by the readvalue cases. When values has more entries than the text has numbers, the
// extra calls check what is returned at the end of the buffer.
struct FloatCase {
  const char* id;
  std::string text;
  std::vector<double> values;  // successive readfloat results
  int cursorafter;
};

// The cursor passes the whole token even when part of it does not count towards the value: "1.5D3"
// gives 1.5 but moves on by five characters, and "1.2.3" gives 1.2 with the cursor at 5. Otherwise
// the leftover digits would be taken for the next number. A sign or point without digits still
// counts as a field and reads as 0, as does a read at the end of the buffer.
TEST(TextScanReadfloat, Cases) {
  const FloatCase cases[] = {
      {"labels and commas", "x=1.5, y=2", {1.5, 2.0}, 10},
      {"hyphen in a label reads 0", "x-pos 5", {0.0, 5.0}, 7},
      {"D exponent consumed, not applied", "1.5D3 7", {1.5, 7.0}, 7},
      {"e exponent applied", "2.5e-1", {0.25}, 6},
      {"dangling exponent", "3e+ 4", {3.0, 4.0}, 5},
      {"second point ends the number", "1.2.3", {1.2}, 5},
      {"lone point", ". 6", {0.0, 6.0}, 3},
      {"across blank lines", "\r\n\r\n-7.25\r\n\r\n+8", {-7.25, 8.0}, 15},
      {"end of buffer", "  ", {0.0, 0.0}, 2},
      {"overflow gives infinity", "-1e999", {-HUGE_VAL}, 6},
      {"underflow gives zero", "1e-999", {0.0}, 6},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.id);
    int cur = 0;
    for (double want : c.values) EXPECT_EQ(readfloat(c.text.data(), cur, len(c.text)), want);
    EXPECT_EQ(cur, c.cursorafter);
  }
}

// A word counts as non-finite only when it stands whole, so "Info", "inflow" and "Nancy" are
// skipped as labels, while the tail of "x-inf" is read as minus infinity. The old runtime forms
// all give NaN, even "1.#INF", unlike the plain infinity words, which keep their sign.
TEST(TextScanReadvalue, NonFiniteFieldsAreReadAsSuch) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = HUGE_VAL;
  const FloatCase cases[] = {
      // What readfloat would pass over (taking the next number instead) is the field.
      {"nan words in any case and sign", "nan, -nan NaN +NAN 4", {nan, nan, nan, nan, 4.0}, 20},
      {"infinities keep their sign", "inf -inf Infinity -INFINITY 5", {inf, -inf, inf, -inf, 5.0}, 29},
      {"old runtime forms", "1.#INF -1.#IND00 1.#QNAN 6", {nan, nan, nan, 6.0}, 26},
      {"labels are passed over whole", "Info: 1 inflow 2 Nancy 3 x-inf", {1.0, 2.0, 3.0, -inf}, 30},
      {"a hyphen in a label still reads 0", "x-pos 5", {0.0, 5.0}, 7},
      {"beyond the float range read as numbers", "1e39 -1e300", {1e39, -1e300}, 11},
      {"end of buffer", " inf", {inf, 0.0}, 4},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.id);
    int cur = 0;
    for (double want : c.values) {
      const double got = readvalue(c.text.data(), cur, len(c.text));
      // NaN compares unequal to itself, so EXPECT_EQ could not pass for it.
      if (std::isnan(want)) EXPECT_TRUE(std::isnan(got)) << got;
      else EXPECT_EQ(got, want);
    }
    EXPECT_EQ(cur, c.cursorafter);
  }
}

// fitsfloat judges the size of a finite value, not its precision: 1e-300 passes although it
// becomes 0 as a float. tofloat turns values that are too large into an infinity of the same sign
// and keeps NaN.
TEST(TextScanReadvalue, FloatRangeAndNumbersAhead) {
  EXPECT_TRUE(fitsfloat(FLT_MAX));
  EXPECT_TRUE(fitsfloat(-FLT_MAX));
  EXPECT_TRUE(fitsfloat(1e-300));  // stored as 0
  EXPECT_FALSE(fitsfloat(1e39));
  EXPECT_FALSE(fitsfloat(-1e300));
  EXPECT_FALSE(fitsfloat(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(fitsfloat(HUGE_VAL));
  EXPECT_EQ(tofloat(1e300), HUGE_VALF);
  EXPECT_EQ(tofloat(-1e39), -HUGE_VALF);
  EXPECT_EQ(tofloat(2.5), 2.5f);
  EXPECT_TRUE(std::isnan(tofloat(std::numeric_limits<double>::quiet_NaN())));
  // numberahead agrees with whether readfloat meets a number before the end.
  const std::string text = "label 12 end";
  // In this text the digits stand at 6 and 7. A search from 8 starts behind them, and one with end
  // 5 stops after "label", so both of those find nothing.
  EXPECT_TRUE(numberahead(reinterpret_cast<const unsigned char*>(text.data()), 0, len(text)));
  EXPECT_FALSE(numberahead(reinterpret_cast<const unsigned char*>(text.data()), 8, len(text)));
  EXPECT_FALSE(numberahead(reinterpret_cast<const unsigned char*>(text.data()), 0, 5));
}

// A number token is limited to 80 characters. The hundred digits therefore come out as two fields,
// the first ending at cursor 80 and the second made of the twenty 2s, with no digit lost.
TEST(TextScanReadfloat, LongTokenSplitsAfterEightyCharacters) {
  const std::string digits = std::string(80, '1') + std::string(20, '2');
  int cur = 0;
  const double first = readfloat(digits.data(), cur, len(digits));
  EXPECT_EQ(cur, 80);
  EXPECT_DOUBLE_EQ(first, std::stod(std::string(80, '1')));
  EXPECT_DOUBLE_EQ(readfloat(digits.data(), cur, len(digits)), std::stod(std::string(20, '2')));
  EXPECT_EQ(cur, 100);
}

TEST(TextScanReadfloat, IgnoresTheLocaleDecimalComma) {
  // The files always use a point; a user locale with a decimal comma must
  // not change what is read.
  const char* before = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the string that the query
  // returned.
  const std::string saved = before ? before : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  int cur = 0;
  const double v = readfloat("3.75", cur, 4);
  // The locale is process-wide, so it is put back before the check and later tests are not
  // affected by the outcome.
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_EQ(v, 3.75);
}

struct IntCase {
  const char* id;
  std::string text;
  std::vector<int> values;
  int cursorafter;
};

// readint cuts a fraction instead of rounding, so 12.7 gives 12, and it drops an exponent, so
// "1e3" gives 1, not 1000. Values outside the int range stick at the nearer limit: -2147483649 is
// one below INT_MIN and reads as INT_MIN.
TEST(TextScanReadint, Cases) {
  const IntCase cases[] = {
      {"fraction consumed", "12.7 3", {12, 3}, 6},
      {"exponent consumed, not applied", "1e3,4", {1, 4}, 5},
      {"signs", "-5 +6", {-5, 6}, 5},
      {"across separators and lines", "n=3\r\n\r\nm:\t-44", {3, -44}, 13},
      {"no digits reads 0", "- .", {0, 0}, 3},
      {"end of buffer", "", {0}, 0},
      {"saturates high", "99999999999999999999", {INT_MAX}, 20},
      {"saturates low", "-2147483649", {INT_MIN}, 11},
      {"exact limits", "2147483647 -2147483648", {INT_MAX, INT_MIN}, 22},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.id);
    int cur = 0;
    for (int want : c.values) EXPECT_EQ(readint(c.text.data(), cur, len(c.text)), want);
    EXPECT_EQ(cur, c.cursorafter);
  }
}

// A field that is not whole takes INT_MAX, or INT_MIN when it starts with a minus, so "1E3" gives
// INT_MAX and not 1 or 1000. The field ends at a separator: "-2x9y,1" is quoted as "-2x9y" and
// leaves the cursor at 5, on the comma. A label in front is not quoted, as "IP flag: nan" shows.
TEST(TextScanReadwhole, FieldsThatAreNoWholeNumberAreToldApart) {
  struct WholeCase {
    const char* id;
    std::string text;
    bool whole;
    int value;
    std::string written;  // what a message quotes when not whole
    int cursorafter;
  };
  const WholeCase cases[] = {
      {"exponent", "1e39 7", false, INT_MAX, "1e39", 4},
      {"exponent within the float range", "3.5e38", false, INT_MAX, "3.5e38", 6},
      {"negative exponent", " -1e39", false, INT_MIN, "-1e39", 6},
      {"small exponent", "1E3", false, INT_MAX, "1E3", 3},
      {"d exponent", "2D3", false, INT_MAX, "2D3", 3},
      {"old runtime infinity", "1.#INF\n", false, INT_MAX, "1.#INF", 6},
      {"old runtime indefinite", "-1.#IND00", false, INT_MIN, "-1.#IND00", 9},
      {"nan word after a label", "IP flag: nan", false, INT_MAX, "nan", 12},
      {"infinity word with sign", "-Infinity", false, INT_MIN, "-Infinity", 9},
      {"beyond the int range", "2147483648", false, INT_MAX, "2147483648", 10},
      {"below the int range", "-2147483649", false, INT_MIN, "-2147483649", 11},
      {"eighty digits", std::string(80, '9'), false, INT_MAX, std::string(80, '9'), 80},
      // Letters straight after the digits: the whole word is the field.
      {"hexadecimal", "0x10 7", false, INT_MAX, "0x10", 4},
      {"letters after digits", "3abc", false, INT_MAX, "3abc", 4},
      {"word run into digits", "3electrodes 4", false, INT_MAX, "3electrodes", 11},
      {"exponent letter without digits", "20e 5", false, INT_MAX, "20e", 3},
      {"signed exponent letter without digits", "20e-x", false, INT_MAX, "20e-x", 5},
      {"negative with letters", "-2x9y,1", false, INT_MIN, "-2x9y", 5},
      {"decimal with letters", "2.5kg", false, INT_MAX, "2.5kg", 5},
  };
  for (const WholeCase& c : cases) {
    SCOPED_TRACE(c.id);
    int cur = 0;
    const WholeField f = readwhole(c.text.data(), cur, len(c.text));
    EXPECT_EQ(f.whole, c.whole);
    EXPECT_EQ(f.value, c.value);
    EXPECT_EQ(f.written, c.written);
    // For a field that is not whole, shown() gives the text as written rather than the limit held
    // in value.
    EXPECT_EQ(f.shown(), c.written);
    EXPECT_EQ(cur, c.cursorafter);
  }
  // The next field after one that is not whole is read as usual; nothing of
  // a field with letters in it is taken for the next one.
  for (const char* t : {"1e39 7", "0x10 7", "3abc\n7"}) {
    const std::string text = t;
    int cur = 0;
    readwhole(text.data(), cur, len(text));
    EXPECT_EQ(readwhole(text.data(), cur, len(text)).value, 7) << text;
  }
}

// The two readers run side by side with their own cursors, which must agree after each call. A cut
// fraction still counts as whole, and so does a field without digits, which reads as 0. Leading
// zeros do not count towards the range, so the long "000...1" stays 1.
TEST(TextScanReadwhole, PlainDecimalsReadAsReadintReadsThem) {
  // Every field readint has always read correctly keeps its value and
  // cursor: fractions cut, labels and separators passed over (letters after
  // a blank or a comma are a label, not part of the number).
  const std::string texts[] = {"12.7 3",     "-5 +6",        "n=3\r\n\r\nm:\t-44", "- .",       "",
                               "1.0",        "2.5",          "2147483647 -2147483648", "0000000000000000000001",
                               "2.\n4",      "7 x10",        "Info: 1 inflow 2",       "x-pos 5",   "   ",
                               "3,electrodes 4"};
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    int a = 0, b = 0;
    // No text holds more than two fields, so the third call also compares the readers at the end
    // of the buffer, where both give 0.
    for (int k = 0; k < 3; ++k) {
      const int want = readint(t.data(), a, len(t));
      const WholeField got = readwhole(t.data(), b, len(t));
      EXPECT_TRUE(got.whole);
      EXPECT_EQ(got.value, want);
      EXPECT_EQ(got.shown(), std::to_string(want));
      EXPECT_EQ(b, a);
    }
  }
}

// The quote covers the complete token, including parts that do not enter the value: "1.5D3" is
// quoted in full. Labels before the field and separators after it are left out, and an empty
// buffer gives an empty string.
TEST(TextScanReadwhole, ValueTextQuotesTheFieldReadvalueReads) {
  const struct {
    std::string text;
    std::string field;
  } cases[] = {{"Spacing 1e39\n", "1e39"}, {"  inf,", "inf"}, {"x -nan", "-nan"}, {"1.#INF 2", "1.#INF"},
               {"1.5D3", "1.5D3"},         {"", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(valuetext(reinterpret_cast<const unsigned char*>(c.text.data()), 0, len(c.text)), c.field);
  }
}

// The functions under test edit the string in place and return an int, so one table can drive them
// through a pointer. For the trims the result is the new length. For colonvalue it is the length
// of the extracted text, or 0 with the string left as it was when there is no colon or nothing
// follows it.
struct TidyCase {
  const char* id;
  int (*op)(char*);
  std::string in;
  std::string out;
  int result;
};

// Blanks and 255 bytes are trimmed but tabs are kept. trimtrail does not remove the first
// character, so three blanks shrink to one. colonvalue splits at the first colon and skips a
// leading sign, so "Offset: -1.5" gives "1.5" with length 3.
TEST(TextScanTidy, Cases) {
  const TidyCase cases[] = {
      {"trimlead blanks only", trimlead, "   ", "", 0},
      {"trimlead keeps tab", trimlead, " \tx", "\tx", 2},
      {"trimlead 255 bytes", trimlead, "\xff x", "x", 1},
      {"trimtrail three blanks keeps one", trimtrail, "   ", " ", 1},
      {"trimtrail empty", trimtrail, "", "", 0},
      {"trimtrail keeps tab", trimtrail, "x\t ", "x\t", 2},
      {"trimtrail 255 bytes", trimtrail, "ab \xff", "ab", 2},
      {"colonvalue number", colonvalue, "Number of iterations: 5", "5", 1},
      {"colonvalue drops sign", colonvalue, "Offset: -1.5", "1.5", 3},
      {"colonvalue no colon", colonvalue, "abc", "abc", 0},
      {"colonvalue colon last", colonvalue, "abc:", "abc:", 0},
      {"colonvalue nothing after", colonvalue, "abc: .", ".", 1},
      {"colonvalue first colon", colonvalue, "a: b: c", "b: c", 4},
  };
  for (const TidyCase& c : cases) {
    SCOPED_TRACE(c.id);
    // A writable copy is needed because the functions change their argument; the zero has to be
    // added since the range copied from the string does not include one.
    std::vector<char> s(c.in.begin(), c.in.end());
    s.push_back(0);
    EXPECT_EQ(c.op(s.data()), c.result);
    EXPECT_EQ(std::string(s.data()), c.out);
  }
}

// trimtrail leaves a single blank here, and it takes trimlead afterwards to empty the string.
TEST(TextScanTidy, TrimBothEndsEmptiesABlankTitle) {
  char s[] = "    ";
  trimtrail(s);
  EXPECT_EQ(trimlead(s), 0);
  EXPECT_STREQ(s, "");
}

class TextScanFile : public ::testing::Test {
 protected:
  std::string path(const char* name) {
    // The process id keeps test processes that run at the same time from sharing a file.
    return ::testing::TempDir() + "/textscan_" + std::to_string(::getpid()) + "_" + name;
  }
  void write(const std::string& p, const std::string& content) {
    // Binary mode keeps the CR LF and LF bytes exactly as given, which the size checks rely on.
    std::FILE* f = std::fopen(p.c_str(), "wb");
    // A fatal assertion returns from this helper only, so the calling test continues after a
    // failure here.
    ASSERT_NE(f, nullptr);
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
};

// The same sequence of reads must give the same values for both line endings, with one cursor
// carried from readline through the number readers to the end.
TEST_F(TextScanFile, WholeFileCrLfAndLfReadAlike) {
  const std::string body[] = {"Title\r\n1.5\r\n  3 , 4\r\n", "Title\n1.5\n  3 , 4\n"};
  for (const std::string& b : body) {
    const std::string p = path("lines.dat");
    write(p, b);
    std::vector<unsigned char> buf;
    int end = -1;
    int64_t size = -1;
    ASSERT_EQ(readwholefile(p.c_str(), buf, end, size), 0);
    EXPECT_EQ(end, len(b));
    EXPECT_EQ(size, static_cast<int64_t>(b.size()));
    // The buffer is four bytes longer than the file, and the byte right after the content is zero.
    // end still marks the content alone, so the extra bytes are not scanned.
    ASSERT_EQ(buf.size(), b.size() + 4);
    EXPECT_EQ(buf[b.size()], 0);
    int cur = 0;
    char line[180];
    readline(buf.data(), line, cur, end, 180);
    EXPECT_STREQ(line, "Title");
    EXPECT_EQ(readfloat(buf.data(), cur, end), 1.5);
    EXPECT_EQ(readint(buf.data(), cur, end), 3);
    EXPECT_EQ(readint(buf.data(), cur, end), 4);
    // Only a line end is left after the 4, so readline returns an empty line and moves the cursor
    // to end.
    EXPECT_EQ(readline(buf.data(), line, cur, end, 180), 0);
    EXPECT_EQ(cur, end);
    std::remove(p.c_str());
  }
}

TEST_F(TextScanFile, MissingFileIsReportedAsNotOpened) {
  std::vector<unsigned char> buf;
  // Starting from 7 shows that a failed read resets end to 0 rather than leaving the old value for
  // the caller to scan with.
  int end = 7;
  int64_t size = 7;
  EXPECT_EQ(readwholefile(path("does-not-exist").c_str(), buf, end, size), 1);
  EXPECT_EQ(end, 0);
}

TEST_F(TextScanFile, FolderIsNotReadAsAFile) {
  std::vector<unsigned char> buf;
  int end = 0;
  int64_t size = 0;
  // On some platforms a folder can be opened and fails only when it is read, so the test accepts
  // any non-zero code instead of asking for 1.
  EXPECT_NE(readwholefile(::testing::TempDir().c_str(), buf, end, size), 0);
  EXPECT_EQ(end, 0);
}

}  // namespace
