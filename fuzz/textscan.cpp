// Fuzz target of the text scanners: any byte sequence is taken apart by
// lines, numbers (also as values that may be written non-finite), whole
// numbers and integers without reading past the end of the buffer.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/textscan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  // An exact-size copy, so that a read past the end is caught.
  std::vector<unsigned char> buf(data, data + size);
  const int end = static_cast<int>(size);
  const unsigned char* p = buf.empty() ? nullptr : buf.data();
  static const unsigned char empty = 0;
  if (!p) p = &empty;
  char line[180];
  int cur = 0;
  int step = 0;
  while (cur < end) {
    const int before = cur;
    switch (step++ % 5) {
      case 0: readline(p, line, cur, end, sizeof line); break;
      case 1: {
        // Without a number ahead, readfloat meets the end of the buffer.
        const bool ahead = numberahead(p, cur, end);
        readfloat(p, cur, end);
        if (!ahead && cur != end) __builtin_trap();
        break;
      }
      case 2: readvalue(p, cur, end); break;
      case 3: {
        // A field quoted for a message is what the value scanner reads; a
        // whole-number field whose digits run on into letters goes on over
        // them (and the digits among them) and is no whole number.
        const std::string text = valuetext(p, cur, end);
        int at = cur;
        readvalue(p, at, end);
        const WholeField f = readwhole(p, cur, end);
        if (cur < at || (cur > at && f.whole) || text.size() > 80 || (!f.whole && f.written.empty())) __builtin_trap();
        for (int k = at; k < cur; ++k)
          if (!std::isalnum(p[k])) __builtin_trap();
        break;
      }
      default: readint(p, cur, end); break;
    }
    // Every call moves forward (or ends at end) and never past end.
    if (cur <= before || cur > end) __builtin_trap();
  }
  // Tidying works on zero-terminated strings.
  std::vector<char> s(buf.begin(), buf.end());
  s.push_back(0);
  trimtrail(s.data());
  trimlead(s.data());
  colonvalue(s.data());
  return 0;
}
