// Test helpers of the importers: instrument files written from their format descriptions, the converted lines taken apart, and converted files read back by the survey data file reader.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "data/textscan.h"
#include "dataedit/importers.h"

namespace importtest {

constexpr double kTwoPi = 2 * 3.14159265358979323846;

// text with blanks added at its end up to size bytes.
inline std::string padto(const std::string& text, size_t size) {
  std::string padded = text;
  if (padded.size() < size) padded.append(size - padded.size(), ' ');
  return padded;
}

inline const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }
inline int isize(const std::string& s) { return static_cast<int>(s.size()); }

// The lines of a text.
inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The numbers of a line, whatever separates them.
inline std::vector<double> numbers(const std::string& line) {
  std::vector<double> out;
  const char* p = line.c_str();
  while (*p) {
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end != p) {
      out.push_back(v);
      p = end;
    } else {
      ++p;
    }
  }
  return out;
}

// The data lines of a converted file: the count lines after the header of
// headerlines lines.
inline std::vector<std::vector<double>> datalines(const std::string& text, int headerlines, int count) {
  const std::vector<std::string> all = lines(text);
  std::vector<std::vector<double>> out;
  for (int i = 0; i < count && headerlines + i < static_cast<int>(all.size()); ++i)
    out.push_back(numbers(all[static_cast<size_t>(headerlines + i)]));
  return out;
}

// Compares a written value with the expected one at the written precision
// (decimals) and, for large values, at single precision.
inline void expectwritten(double written, double expected, int decimals, const std::string& what) {
  const double tol = 0.5 * std::pow(10.0, -decimals) + 4e-7 * std::fabs(expected) + 1e-9;
  EXPECT_NEAR(written, expected, tol) << what;
}

// Text drawn on the main window: entries with y, in order.
struct DrawnLine {
  int y;
  std::string text;
};

// What the reader made of a converted standard-array file: per datum the
// leftmost electrode, spacing a, n factor and value, sorted.
struct StdDatum {
  double left, a, n, value;
};
inline std::vector<StdDatum> readstandard(const std::string& text, readertest::Reader& r) {
  EXPECT_EQ(r.text(text), 1) << r.ui.dump();
  std::vector<StdDatum> out;
  for (int i = 0; i < r.s.mdata; ++i) {
    const size_t d = static_cast<size_t>(i);
    out.push_back({r.s.xfirst + (r.s.firstelec[d] - 1) * static_cast<double>(r.s.unitspac),
                   r.s.spacunits[d] * static_cast<double>(r.s.unitspac), r.s.nfac[d], r.s.ares[d]});
  }
  return out;
}
inline void sortdata(std::vector<StdDatum>& v) {
  std::sort(v.begin(), v.end(), [](const StdDatum& p, const StdDatum& q) {
    if (p.left != q.left) return p.left < q.left;
    if (p.a != q.a) return p.a < q.a;
    return p.n < q.n;
  });
}
// Expected against read back: same count, positions and values.
inline void expectsame(std::vector<StdDatum> expected, std::vector<StdDatum> got) {
  sortdata(expected);
  sortdata(got);
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(got[i].left, expected[i].left, 1e-4);
    EXPECT_NEAR(got[i].a, expected[i].a, 1e-4);
    EXPECT_NEAR(got[i].n, expected[i].n, 1e-4);
    EXPECT_NEAR(got[i].value, expected[i].value, 1e-4 * std::fabs(expected[i].value) + 1e-3);
  }
}

// Boxes of a conversion, in order.
inline std::vector<std::string> boxes(const Conversion& c) {
  std::vector<std::string> out;
  for (const ImportEvent& e : c.events)
    if (e.kind == ImportEvent::kBox) out.push_back(e.text);
  return out;
}
inline std::vector<std::string> linetexts(const Conversion& c) {
  std::vector<std::string> out;
  for (const ImportEvent& e : c.events)
    if (e.kind == ImportEvent::kLine) out.push_back(e.text);
  return out;
}

// ---- instrument files written from their format descriptions ----

struct Meas {
  int p1, p2, c1, c2;  // relay numbers (0: absent)
  double r;            // resistance
};

// An Imager file as the instrument writes it: title, count line, a line the
// importer passes over, then ten numbers per datum (relays of P1, P2, C1, C2
// fourth to seventh, the resistance last); blanks up to minsize bytes.
inline std::string imagerfile(const std::vector<Meas>& m, int announced = -1, size_t minsize = 500) {
  std::string t = "Imager test line\n";
  t += std::to_string(announced < 0 ? static_cast<int>(m.size()) : announced) + " measurements\n";
  t += "No. Time Stack P1 P2 C1 C2 Sd I R\n";
  int i = 1;
  for (const Meas& x : m) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%d, 12.5, 4, %d, %d, %d, %d, 0.3, 25.0, %.6f\r\n", i++, x.p1, x.p2, x.c1, x.c2, x.r);
    t += buf;
  }
  return padto(t, minsize);
}

struct Rst {
  int a, b, m, n;  // electrode numbers
  double r;
};
inline std::string pline(int no, const Rst& x) { return strf("P%d A%d B%d M%d N%d R%.4f\r\n", no, x.a, x.b, x.m, x.n, x.r); }

// A RESISTAR file: the instrument's first line, the lines of extra (title
// and spacing lines), the measurements, blanks up to minsize bytes.
inline std::string rstfile(const std::string& extra, const std::vector<Rst>& m, size_t minsize = 500) {
  std::string t = "RESISTAR 100M data file v2\r\n" + extra;
  int i = 1;
  for (const Rst& x : m) t += pline(i++, x);
  return padto(t, minsize);
}

struct Pasi {
  int a, b, m, n;
  double r;
};

// A PASI file: four header lines (array, spacing, survey name, one shown
// only), then one line per measurement; blanks up to minsize bytes.
inline std::string pasifile(const std::string& array, double spacing, const std::vector<Pasi>& m, size_t minsize = 500) {
  std::string t = "ARRAY=" + array + "\r\nSPACING = " + strf("%g", spacing) + " m\r\nLine 4 north\r\nOperator: K\r\n";
  for (const Pasi& x : m) t += strf("%d %d %d %d %.5f\r\n", x.a, x.b, x.m, x.n, x.r);
  return padto(t, minsize);
}

// One BGS record: the resistance and E1 .. E4 as (x, y, z).
struct Bgs {
  double r;
  double e[4][3];
};
// A BGS file: title line, then 23 numbers per record (resistance, two
// numbers not used, the twelve coordinates, eight integers not used).
inline std::string bgsfile(const std::vector<Bgs>& m, size_t minsize = 500) {
  std::string t = "BGS test line\r\n";
  for (const Bgs& b : m) {
    t += strf("%.5f 0.1 2", b.r);
    for (const auto& e : b.e) t += strf(" %.4f %.4f %.4f", e[0], e[1], e[2]);
    t += "\r\n 1 2 3 4 5 6 7 8\r\n";
  }
  return padto(t, minsize);
}


// One McOhm measurement: the four electrode codes (C1, C2, P1, P2) and R.
struct Oyo {
  int c1, c2, p1, p2;
  double r;
};
// A McOhm file: an integer and the title on one line, a line the importer
// passes over, the electrodes of the three cable lines, the spacing field
// (tenths of the unit), the count, then one line per measurement (number,
// an integer not used, the codes, R and a note); blanks up to minsize bytes.
inline std::string oyofile(const std::vector<Oyo>& m, double spacingfield = 10, int k1 = 48, int announced = -1,
                           size_t minsize = 500) {
  std::string t = "7  McOhm test line\r\nRecorded 2026-12-15 12:00\r\n";
  t += strf("%d 0 0\r\n%g\r\n%d\r\n", k1, spacingfield, announced < 0 ? static_cast<int>(m.size()) : announced);
  int i = 1;
  for (const Oyo& x : m) t += strf("%d 3 %d %d %d %d %.6f 12.5 ok\r\n", i++, x.c1, x.c2, x.p1, x.p2, x.r);
  return padto(t, minsize);
}

// One .amp measurement: A, B, M and N as (x, y, z), or the three spacing
// numbers in f; current (mA), voltage, the instrument's value, and the IP
// windows W2, W3 and the chargeability.
struct Amp {
  double e[4][3];
  double i, v;
  double rhoi = 99;
  double w2 = 0, w3 = 0, m = 0;
  double f[3] = {0, 0, 0};
};
struct AmpHead {
  int array = 1;          // the instrument's array number
  bool coordinates = true;
  bool ip = false;
  double spacing = 1;
  int announced = -1;     // measurement lines announced; -1: as many as given
  std::vector<std::array<double, 3>> topography;
};
inline std::string ampnumber(double v) { return v >= 1e37 ? std::string("1e38") : strf("%.4f", v); }
// An .amp file: 26 header lines (title, instrument lines, the counts, the
// method, the array, the geometry line, the spacing), a column heading, then
// one line per measurement and the topography points; blanks up to minsize.
inline std::string ampfile(const AmpHead& h, const std::vector<Amp>& m, size_t minsize = 500) {
  std::string t = "Title:   Amp test line\r\nInstrument: SAS4000\r\nDate: 15/12/2026\r\nOperator: K\r\n";
  t += strf("Base, lines, topography: 1 %d %d\r\n", h.announced < 0 ? static_cast<int>(m.size()) : h.announced,
            static_cast<int>(h.topography.size()));
  t += strf("Method: %d\r\nProtocol: test\r\nArray: %d\r\n", h.ip ? 3 : 1, h.array);
  t += h.coordinates ? "Geometry: X Y Z of each electrode\r\n" : "Geometry: spacing numbers\r\n";
  t += strf("Electrode spacing: %g m\r\nSkipped line\r\n", h.spacing);
  for (int k = 12; k <= 26; ++k) t += strf("Note %d\r\n", k);
  t += "No Time Geometry I V Rho\r\n";
  int no = 1;
  for (const Amp& x : m) {
    t += strf("%d 0", no++);
    if (h.coordinates) {
      for (const auto& e : x.e) t += " " + ampnumber(e[0]) + " " + ampnumber(e[1]) + " " + ampnumber(e[2]);
    } else {
      t += strf(" %g %g %g", x.f[0], x.f[1], x.f[2]);
    }
    t += strf(" %.4f %.6f %.4f", x.i, x.v, x.rhoi);
    if (h.ip) t += strf(" 10 %.3f %.3f %.4f", x.w2, x.w3, x.m);
    t += " end\r\n";
  }
  for (const auto& p : h.topography) t += strf("%.3f %.3f %.3f\r\n", p[0], p[1], p[2]);
  return padto(t, minsize);
}

// Little-endian records as the record table describes them; every record
// is its identifier, a length, then its fields.
struct SgdFile {
  std::string b;
  void u16(unsigned v) { b += static_cast<char>(v & 255), b += static_cast<char>((v >> 8) & 255); }
  void i32(int32_t v) {
    for (int i = 0; i < 4; ++i) b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 255);
  }
  void f32(float f) {
    int32_t v;
    std::memcpy(&v, &f, 4);
    i32(v);
  }
  void fill(int n, const std::string& text = "") {
    for (int i = 0; i < n; ++i) b += i < static_cast<int>(text.size()) ? text[static_cast<size_t>(i)] : '\0';
  }
  // 0x0001: an int32 and (length - 8) bytes of text; makes the file long enough.
  SgdFile& note(int textbytes = 480) {
    u16(0x0001), u16(static_cast<unsigned>(8 + textbytes)), i32(7), fill(textbytes, "SARIS data file");
    return *this;
  }
  SgdFile& data(float xp1, float y, float dp2, float dc1, float dc2, float rho, const std::vector<float>& win = {}) {
    u16(0x0100), u16(64);
    f32(xp1), f32(y), i32(0), u16(0), u16(0), f32(dp2), f32(dc1), f32(dc2), u16(0), u16(0), i32(0), i32(0), f32(rho),
        i32(0);
    for (float w : win) f32(w);
    return *this;
  }
  SgdFile& label(int type, const std::string& text) {
    u16(0x1100), u16(48), u16(static_cast<unsigned>(type)), u16(0), fill(8), fill(8), i32(0), fill(8, text), i32(0),
        i32(0), i32(0);
    return *this;
  }
  SgdFile& spacing(int type, float s) {
    u16(0x4100), u16(12), u16(static_cast<unsigned>(type)), u16(0), f32(s);
    return *this;
  }
  SgdFile& survey(const std::string& name) {
    u16(0x1004), u16(184), fill(36, "x"), fill(36, name), fill(108);
    return *this;
  }
  SgdFile& ipwindows(int domain, int kind, int w1, int w2, const std::vector<int32_t>& table) {
    u16(0x3100), u16(64), u16(static_cast<unsigned>(domain)), b += static_cast<char>(kind), b += '\0', i32(0), i32(0),
        u16(static_cast<unsigned>(w1)), u16(static_cast<unsigned>(w2));
    for (int32_t v : table) i32(v);
    return *this;
  }
  SgdFile& other(unsigned id, int bytes) {
    u16(id), u16(static_cast<unsigned>(bytes)), fill(bytes);
    return *this;
  }
};

}  // namespace importtest
