// Text scanning: a text file read whole into a byte buffer and taken apart
// with a cursor (lines, real numbers, integers), in-place string tidying, and
// printf into a string.
//
// The scanners never look at a byte at or beyond end, never change the
// buffer and allocate nothing. The cursor is a 0-based byte position that
// every scanner advances in place; the caller starts it at 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Copies the next line into out (at most max-1 characters and a terminating
// zero). Line blanks (bytes 0..32 and 255) before the line are skipped; the
// rest of a line longer than max-1 is consumed and dropped; the cursor stays
// on the line-end byte (13 or 10). Returns the number of characters stored.
int readline(const unsigned char* buf, char* out, int& cursor, int end, int max);
// Next real number after any non-number bytes; 0 at end of buffer. A token
// is at most 80 characters of "+-.0123456789eEdD"; its value is that of its
// longest decimal prefix (a "d" exponent is consumed but not applied).
double readfloat(const unsigned char* buf, int& cursor, int end);
// Next field of a number that must be a real value: as readfloat, and a
// field written as a value that is not finite is read as one. The words
// "nan", "inf" and "infinity" (any case, a sign before them kept) met before
// the next number are that field and give NaN or an infinity; a number
// directly followed by "#" (the "1.#INF" and "-1.#IND" forms) gives NaN, its
// letters and digits passed over with it. Labels made of other words are
// skipped as readfloat skips them.
double readvalue(const unsigned char* buf, int& cursor, int end);
// The field readvalue would read next from cursor, as it is written (its
// number token with any "#" tail, or its non-finite word with the sign
// before it; at most 80 characters), for messages that quote it. The
// cursor is not moved.
std::string valuetext(const unsigned char* buf, int cursor, int end);
// True when v is finite and its magnitude lies within what a float holds
// (a larger value would become an infinity when stored as a float).
bool fitsfloat(double v);
// v stored as a float without an out-of-range conversion: a value beyond
// the float range becomes the infinity of its sign, NaN stays NaN.
float tofloat(double v);
// Next integer, over the same tokens as readfloat: an optional sign and the
// digits up to the first other character ("2.5" gives 2). Values beyond the
// 32-bit range saturate at INT32_MIN or INT32_MAX.
int readint(const unsigned char* buf, int& cursor, int end);

// A whole-number field as readwhole reads it.
struct WholeField {
  // The integer. A plain decimal reads as readint reads it ("2.5" gives 2);
  // a field that is not whole gives INT_MAX, or INT_MIN when written with a
  // minus sign, so that a range check refuses it as well.
  int value = 0;
  // Written as a plain decimal: an optional sign, digits, at most one point
  // with digits after it, no exponent, and its integer part within the int
  // range. False for an exponent ("1e39", "3.5e38", "2D3"), a non-finite
  // word or form ("inf", "nan", "1.#INF"), digits beyond the int range, and
  // digits that letters follow straight on ("0x10", "3abc", "20e"), a field
  // that is then passed over whole, its letters and the digits among them.
  bool whole = true;
  std::string written;  // the field as written, kept when it is not whole
  // How a message quotes the field: the integer, or the field as written.
  std::string shown() const;
};
// Next whole-number field: found as readvalue finds a field (so "inf",
// "nan" and the "1.#INF" forms are the field, not labels before it) and, as
// a plain decimal, read as readint reads it, with the cursor where readint
// leaves it. At the end of the buffer the value is 0 and the field whole.
WholeField readwhole(const unsigned char* buf, int& cursor, int end);

// The same scanners on a char buffer.
inline int readline(const char* buf, char* out, int& cursor, int end, int max) {
  return readline(reinterpret_cast<const unsigned char*>(buf), out, cursor, end, max);
}
inline double readfloat(const char* buf, int& cursor, int end) {
  return readfloat(reinterpret_cast<const unsigned char*>(buf), cursor, end);
}
inline double readvalue(const char* buf, int& cursor, int end) {
  return readvalue(reinterpret_cast<const unsigned char*>(buf), cursor, end);
}
inline int readint(const char* buf, int& cursor, int end) {
  return readint(reinterpret_cast<const unsigned char*>(buf), cursor, end);
}
inline WholeField readwhole(const char* buf, int& cursor, int end) {
  return readwhole(reinterpret_cast<const unsigned char*>(buf), cursor, end);
}

// True when a number token (what readfloat would read) starts at or after
// cursor before end; the cursor is not moved. False means that readfloat
// and readint would meet the end of the buffer and give 0.
bool numberahead(const unsigned char* buf, int cursor, int end);

// Decimal value of the longest number prefix of a zero-terminated token, as
// readfloat converts it (independent of the locale).
double decimalvalue(const char* token);
// The number a typed text starts with (blanks and tabs before it skipped), as
// decimalvalue converts it; 0 when there is none.
double textvalue(const char* text);

// Removes leading blanks (space and byte 255, not tab) in place; new length.
int trimlead(char* s);
// Removes trailing blanks in place but never the first byte; new length.
int trimtrail(char* s);
// Keeps the value of a "label: value" line: the text from the first letter
// or digit after the first colon (the last byte when none follows). Returns
// the new length, 0 when there is no colon or it is the last byte (the
// string is then unchanged).
int colonvalue(char* s);

// Reads a whole file into buf with one read. buf gets the file size + 4
// bytes, zero-filled beyond what was read; end is the number of bytes read
// (a short read only makes it smaller), filesize the size of the file.
// Result: 0 (kOk) when read; 1 when the file cannot be opened or is no
// regular file (a folder, a named pipe, a device); 2 when its
// size is unknown, too large for a cursor, or the buffer cannot be had.
int readwholefile(const char* path, std::vector<unsigned char>& buf, int& end, int64_t& filesize);

// printf into a string (of any length).
std::string strf(const char* format, ...) __attribute__((format(printf, 1, 2)));
