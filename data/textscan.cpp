// Text scanning: lines, numbers and integers from a byte buffer, string tidying, printf into a string.
#include "data/textscan.h"
#include "data/wholefilehook.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdarg>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <new>

#include "data/resultcodes.h"
#include "platform/system.h"

namespace {

constexpr int kTokenMax = 80;
// The one token buffer of the number scanners (80 characters and the zero).
char token[kTokenMax + 1];

bool islineblank(unsigned char c) { return c <= 32 || c == 255; }
bool islineend(unsigned char c) { return c == 13 || c == 10; }
bool isnumstart(unsigned char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'); }
bool isnumchar(unsigned char c) { return isnumstart(c) || c == 'e' || c == 'E' || c == 'd' || c == 'D'; }
bool istrimblank(unsigned char c) { return c == 32 || c == 255; }
bool isword(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool isdecdigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Collects the next number token into token; false (token empty) at end.
bool scantoken(const unsigned char* buf, int& cursor, int end) {
  while (cursor < end && !isnumstart(buf[cursor])) ++cursor;
  int len = 0;
  if (cursor < end) {
    token[len++] = static_cast<char>(buf[cursor++]);
    while (cursor < end && len < kTokenMax && isnumchar(buf[cursor])) token[len++] = static_cast<char>(buf[cursor++]);
  }
  token[len] = 0;
  return len > 0;
}

// The "C" locale, so that the decimal point is always '.'.
locale_t clocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

}  // namespace

int readline(const unsigned char* buf, char* out, int& cursor, int end, int max) {
  while (cursor < end && islineblank(buf[cursor])) ++cursor;
  int n = 0;
  while (cursor < end && !islineend(buf[cursor])) {
    if (n < max - 1) out[n++] = static_cast<char>(buf[cursor]);
    ++cursor;
  }
  if (max > 0) out[n] = 0;
  return n;
}

double decimalvalue(const char* t) {
  // The longest prefix of the form [sign] digits [. digits] [(e|E) [sign] digits].
  char prefix[kTokenMax + 1];
  int i = 0, n = 0;
  if (t[i] == '+' || t[i] == '-') prefix[n++] = t[i++];
  int mant = 0;
  while (isdecdigit(static_cast<unsigned char>(t[i]))) { prefix[n++] = t[i++]; ++mant; }
  if (t[i] == '.') {
    prefix[n++] = t[i++];
    while (isdecdigit(static_cast<unsigned char>(t[i]))) { prefix[n++] = t[i++]; ++mant; }
  }
  if (mant == 0) return 0.0;
  if (t[i] == 'e' || t[i] == 'E') {
    int j = i + 1;
    if (t[j] == '+' || t[j] == '-') ++j;
    if (isdecdigit(static_cast<unsigned char>(t[j]))) {
      while (i < j) prefix[n++] = t[i++];
      while (isdecdigit(static_cast<unsigned char>(t[i])) && n < kTokenMax) prefix[n++] = t[i++];
    }
  }
  prefix[n] = 0;
  // strtod gives +-HUGE_VAL (an infinity) on overflow and 0 or a subnormal
  // on underflow, which is what the scanners promise.
  return strtod_l(prefix, nullptr, clocale());
}

double textvalue(const char* text) {
  while (*text == ' ' || *text == '\t') ++text;
  return decimalvalue(text);
}

double readfloat(const unsigned char* buf, int& cursor, int end) {
  if (!scantoken(buf, cursor, end)) return 0.0;
  return decimalvalue(token);
}

namespace {

bool isletter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The length of the word at cursor when it is "nan", "inf" or "infinity"
// in any case and ends there (no letter follows); 0 otherwise. nan tells
// which of them it is.
int nonfiniteword(const unsigned char* buf, int cursor, int end, bool& nan) {
  auto matches = [&](const char* word) {
    const int n = static_cast<int>(std::strlen(word));
    if (end - cursor < n) return 0;
    for (int k = 0; k < n; ++k)
      if ((buf[cursor + k] | 0x20) != static_cast<unsigned char>(word[k])) return 0;
    return cursor + n < end && isletter(buf[cursor + n]) ? 0 : n;
  };
  nan = true;
  if (const int n = matches("nan")) return n;
  nan = false;
  if (const int n = matches("infinity")) return n;
  return matches("inf");
}

}  // namespace

namespace {

// Passes over what stands before the next field as readvalue does: bytes
// that start no number, and label words whole. Returns the length of the
// field when it is a non-finite word (a sign right before it counted), with
// the cursor on its first byte and nan and negative telling which; 0 when the
// field is a number token at the cursor, or the end was reached.
int skiptofield(const unsigned char* buf, int& cursor, int end, bool& nan, bool& negative) {
  negative = false;
  while (cursor < end && !isnumstart(buf[cursor])) {
    if (!isletter(buf[cursor])) {
      ++cursor;
      continue;
    }
    const bool wordstart = cursor == 0 || !isletter(buf[cursor - 1]);
    if (const int n = wordstart ? nonfiniteword(buf, cursor, end, nan) : 0) return n;
    while (cursor < end && isletter(buf[cursor])) ++cursor;  // a label word, passed over whole
  }
  // A sign standing right before a non-finite word belongs to it.
  if (cursor + 1 < end && (buf[cursor] == '-' || buf[cursor] == '+')) {
    if (const int n = nonfiniteword(buf, cursor + 1, end, nan)) {
      negative = buf[cursor] == '-';
      return n + 1;
    }
  }
  return 0;
}

// Passes over the "#INF" tail of the old runtime forms ("1.#INF", "-1.#IND")
// when one follows the number just read; true when there was one.
bool skiphashtail(const unsigned char* buf, int& cursor, int end) {
  if (cursor >= end || buf[cursor] != '#') return false;
  ++cursor;
  while (cursor < end && (isletter(buf[cursor]) || isdecdigit(buf[cursor]))) ++cursor;
  return true;
}

}  // namespace

double readvalue(const unsigned char* buf, int& cursor, int end) {
  bool nan = false, negative = false;
  if (const int n = skiptofield(buf, cursor, end, nan, negative)) {
    cursor += n;
    if (nan) return std::numeric_limits<double>::quiet_NaN();
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  const double v = readfloat(buf, cursor, end);
  if (skiphashtail(buf, cursor, end)) return std::numeric_limits<double>::quiet_NaN();
  return v;
}

std::string valuetext(const unsigned char* buf, int cursor, int end) {
  bool nan = false, negative = false;
  const int n = skiptofield(buf, cursor, end, nan, negative);
  const int start = cursor;
  if (n) {
    cursor += n;
  } else {
    readfloat(buf, cursor, end);
    skiphashtail(buf, cursor, end);
  }
  return std::string(reinterpret_cast<const char*>(buf) + start, static_cast<size_t>(std::min(cursor - start, kTokenMax)));
}

bool numberahead(const unsigned char* buf, int cursor, int end) {
  while (cursor < end && !isnumstart(buf[cursor])) ++cursor;
  return cursor < end;
}

bool fitsfloat(double v) { return std::isfinite(v) && std::fabs(v) <= FLT_MAX; }

float tofloat(double v) {
  if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

int readint(const unsigned char* buf, int& cursor, int end) {
  if (!scantoken(buf, cursor, end)) return 0;
  int i = 0;
  bool neg = false;
  if (token[i] == '+' || token[i] == '-') neg = token[i++] == '-';
  int64_t v = 0;
  const int64_t limit = neg ? -int64_t{INT_MIN} : int64_t{INT_MAX};
  while (isdecdigit(static_cast<unsigned char>(token[i]))) {
    v = v * 10 + (token[i++] - '0');
    if (v > limit) v = limit;  // saturate; v stays far below int64 overflow
  }
  return static_cast<int>(neg ? -v : v);
}

WholeField readwhole(const unsigned char* buf, int& cursor, int end) {
  WholeField f;
  bool nan = false, negative = false;
  const int word = skiptofield(buf, cursor, end, nan, negative);
  const int start = cursor;
  auto notwhole = [&](bool minus) {
    f.whole = false;
    f.value = minus ? INT_MIN : INT_MAX;
    f.written.assign(reinterpret_cast<const char*>(buf) + start, static_cast<size_t>(std::min(cursor - start, kTokenMax)));
    return f;
  };
  if (word) {
    cursor += word;
    return notwhole(negative);
  }
  if (!scantoken(buf, cursor, end)) return f;  // the end of the buffer: 0, as readint gives
  // The token as a decimal: [sign] digits [. digits], then whatever follows.
  int i = 0;
  const bool minus = token[i] == '-';
  if (token[i] == '+' || token[i] == '-') ++i;
  int64_t v = 0;
  const int64_t limit = minus ? -int64_t{INT_MIN} : int64_t{INT_MAX};
  bool inrange = true;
  int digits = 0;
  while (isdecdigit(static_cast<unsigned char>(token[i]))) {
    v = v * 10 + (token[i++] - '0');
    ++digits;
    if (v > limit) v = limit + 1, inrange = false;  // held just beyond the range; far from int64 overflow
  }
  if (token[i] == '.') {
    ++i;
    while (isdecdigit(static_cast<unsigned char>(token[i]))) ++i, ++digits;
  }
  // An exponent letter followed by digits (with or without a sign) makes the
  // field a number of another size than its digits say ("1e39" is no 1).
  int k = i;
  if (token[k] == 'e' || token[k] == 'E' || token[k] == 'd' || token[k] == 'D') {
    ++k;
    if (token[k] == '+' || token[k] == '-') ++k;
  }
  const bool exponent = k > i && isdecdigit(static_cast<unsigned char>(token[k]));
  const bool hashtail = skiphashtail(buf, cursor, end);
  // Letters straight after the digits ("0x10", "3abc", an exponent letter
  // with no digits as in "20e") make the field a word, not a number: it is
  // passed over whole, so that none of it is taken for the next field. A
  // sign or point without digits before letters ("x-pos") is a label.
  bool runon = digits > 0 && !exponent && isletter(static_cast<unsigned char>(token[i]));
  if (digits > 0 && !hashtail && cursor < end && isletter(buf[cursor])) runon = true;
  if (runon)
    while (cursor < end && (isletter(buf[cursor]) || isdecdigit(buf[cursor]))) ++cursor;
  if (!inrange || exponent || hashtail || runon) return notwhole(minus);
  f.value = static_cast<int>(minus ? -v : v);
  return f;
}

std::string WholeField::shown() const { return whole ? std::to_string(value) : written; }

int trimlead(char* s) {
  int len = static_cast<int>(std::strlen(s));
  int k = 0;
  while (k < len && istrimblank(static_cast<unsigned char>(s[k]))) ++k;
  if (k > 0) std::memmove(s, s + k, static_cast<size_t>(len - k + 1));
  return len - k;
}

int trimtrail(char* s) {
  int len = static_cast<int>(std::strlen(s));
  int keep = len;
  while (keep > 1 && istrimblank(static_cast<unsigned char>(s[keep - 1]))) --keep;
  s[keep] = 0;
  return keep;
}

int colonvalue(char* s) {
  const int len = static_cast<int>(std::strlen(s));
  const char* colon = std::strchr(s, ':');
  if (!colon || colon - s == len - 1) return 0;
  int start = static_cast<int>(colon - s) + 1;
  while (start < len && !isword(static_cast<unsigned char>(s[start]))) ++start;
  if (start >= len) start = len - 1;
  std::memmove(s, s + start, static_cast<size_t>(len - start + 1));
  return len - start;
}

namespace {
int64_t wholereadlimit = -1;  // test hook: bytes a whole-file read may deliver, -1 all
}  // namespace

void shortwholefilereads(int64_t keep) { wholereadlimit = keep; }

int readwholefile(const char* path, std::vector<unsigned char>& buf, int& end, int64_t& filesize) {
  end = 0;
  filesize = -1;
  // Only a regular file is read: a folder, a named pipe or a device counts as
  // a file that cannot be opened, and nothing waits on the open.
  std::FILE* f = plat::openreadable(path);
  if (!f) return 1;
  int result = 2;
  if (fseeko(f, 0, SEEK_END) == 0) {
    const off_t size = ftello(f);
    // The cursor is a 32-bit position, so a buffer must stay below INT_MAX.
    if (size >= 0 && size <= INT_MAX - 8 && fseeko(f, 0, SEEK_SET) == 0) {
      filesize = size;
      try {
        buf.assign(static_cast<size_t>(size) + 4, 0);
        const int64_t want = wholereadlimit >= 0 && wholereadlimit < size ? wholereadlimit : int64_t{size};
        end = static_cast<int>(std::fread(buf.data(), 1, static_cast<size_t>(want), f));
        result = kOk;
      } catch (const std::bad_alloc&) {
        buf.clear();
      }
    }
  }
  std::fclose(f);
  return result;
}

std::string strf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list ap2;
  va_copy(ap2, ap);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, ap2);
    out.resize(static_cast<size_t>(n));
  }
  va_end(ap2);
  return out;
}
