// The results-file reader of the tests carried past the iteration part:
// the closing sections as the display windows find them. After the
// iterations each key is tried once, in its order, on the first four
// characters of the next line, and the line is stepped back over when it
// does not match: "REFE" (its method line, the reference resistivity and,
// when a "Refe" line follows, the reference IP), "TOPO" (with one of "PARA", "DAMP", "SCHW", "FINI"
// or "WATE" after its points), then a line beginning with M (fixed regions),
// one beginning with W (water layer) and one with a B among its first four
// characters (block sensitivities). Numbers are read by scanning forward.
#pragma once

#include <string>
#include <vector>

#include "invert/resultsscan.h"

namespace trailerscan {

struct Trailer {
  std::vector<std::string> sections;  // the keys found, in file order ("REFE", "TOPO", "PARA", ..., "M", "W", "B")
  // Reference model.
  float refres = 0;
  bool hasrefip = false;
  float refip = 0;
  // Topography.
  int tflag = 0, ntopo = 0, xtelec1 = 0;
  bool global = false;
  std::vector<std::vector<float>> points;      // per topography point: x, z (and the two global columns)
  // Its modelling.
  std::vector<float> trend;                    // x0, z0 and the angle
  std::vector<std::vector<float>> sctable;     // tcal 1, per point: x, z, angle, transformed coordinate
  std::vector<float> scparams;                 // tcal 1: the two parameters, then the scaling factor
  std::vector<std::vector<float>> electrodes;  // per electrode line, in file order
  std::vector<std::vector<float>> shift;       // the depth row, then one row per electrode (numbers first)
  float meshdamp = 0;
  // Fixed regions: per region its numbers; rect when the line holds an R.
  std::vector<std::vector<float>> regions;
  std::vector<bool> rect;
  // Water layer.
  int watertype = 0;
  std::vector<float> waterline;                // types 1 and 2: the numbers and the flag
  std::vector<std::vector<float>> waterpoints, waterelectrodes;  // type 3
  // Sensitivities: block number, sensitivity and uncertainty per row.
  std::vector<std::vector<float>> sens;
};

// What the reader needs besides the file: the electrode count of the line,
// and from the head of the file the layers, blocks and IP flag.
struct Layout {
  int iss = 0;
  int nlayers = 0;
  int nblocks = 0;
  int ipflag = 0;
};

namespace detail {

using resultsscan::detail::Cursor;

inline bool key(const std::string& l, const char* k) { return l.compare(0, 4, k) == 0; }
inline std::vector<float> reals(Cursor& c, int n) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i) v.push_back(c.real());
  return v;
}
inline std::vector<std::vector<float>> rows(Cursor& c, int count, int width) {
  std::vector<std::vector<float>> out;
  for (int i = 0; i < count; ++i) out.push_back(reals(c, width));
  return out;
}

}  // namespace detail

// Reads the closing sections from offset `from` (resultsscan::Scan::restat).
inline Trailer scan(const std::vector<unsigned char>& bytes, size_t from, const Layout& lay) {
  using namespace detail;
  Trailer t;
  Cursor c(bytes);
  c.pos = static_cast<int>(from);
  auto tryline = [&](auto test, std::string* got = nullptr) { return c.testline(test, got); };

  if (tryline([](const std::string& l) { return key(l, "REFE"); })) {
    t.sections.push_back("REFE");
    c.line();  // the method
    c.line();  // "Reference resistivity is"
    t.refres = c.real();
    t.hasrefip = tryline([](const std::string& l) { return key(l, "Refe"); });
    if (t.hasrefip) t.refip = c.real();
  }
  if (tryline([](const std::string& l) { return key(l, "TOPO"); })) {
    t.sections.push_back("TOPO");
    t.tflag = c.integer();
    t.ntopo = c.integer();
    t.global = tryline([](const std::string& l) { return !l.empty() && (l[0] == 'G' || l[0] == 'g'); });
    const int width = t.global ? 4 : 2;
    t.points = rows(c, t.ntopo, width);
    t.xtelec1 = c.integer();
    std::string head;
    if (tryline([](const std::string& l) { return key(l, "PARA"); })) {
      t.sections.push_back("PARA");
      t.trend = reals(c, 3);
      c.line();
      t.sctable = rows(c, t.ntopo, 4);
      c.line();
      t.scparams = reals(c, 2);
      c.line();
      t.scparams.push_back(c.real());
      c.line();
      t.electrodes = rows(c, lay.iss, t.global ? 5 : 3);
    } else if (tryline([](const std::string& l) { return key(l, "DAMP") || key(l, "SCHW"); }, &head)) {
      t.sections.push_back(head.substr(0, 4));
      t.trend = reals(c, 3);
      c.line();
      t.electrodes = rows(c, lay.iss, width);
      c.line();
      t.shift = rows(c, lay.iss + 1, lay.nlayers + 2);
      c.line();
      t.meshdamp = c.real();
    } else if (tryline([](const std::string& l) { return key(l, "FINI"); })) {
      t.sections.push_back("FINI");
      t.trend = reals(c, 3);
      c.line();
      t.electrodes = rows(c, lay.iss, width);
    } else if (tryline([](const std::string& l) {
                 // "WATER LAYER PRESENT" after unmodelled topography is the water section.
                 return key(l, "WATE") && l.rfind("WATER LAYER PRESENT", 0) != 0;
               })) {
      t.sections.push_back("WATE");
      c.line();
      t.electrodes = rows(c, lay.iss, width);
    }
  }
  if (tryline([](const std::string& l) { return !l.empty() && l[0] == 'M'; })) {
    t.sections.push_back("M");
    const int n = c.integer();
    for (int k = 0; k < n; ++k) {
      const std::string l = c.line();
      const bool r = resultsscan::detail::anyoffirst(l, 0, 2, "R");
      t.rect.push_back(r);
      t.regions.push_back(reals(c, r ? 6 : 8));
    }
  }
  if (tryline([](const std::string& l) { return !l.empty() && l[0] == 'W'; })) {
    t.sections.push_back("W");
    t.watertype = c.integer();
    if (t.watertype == 3) {
      const int width = t.global ? 5 : 3;
      c.line();
      t.waterpoints = rows(c, t.ntopo, width);
      c.line();
      t.waterelectrodes = rows(c, lay.iss, width);
    } else {
      t.waterline = reals(c, lay.ipflag == 1 ? 5 : 4);
      t.waterline.push_back(static_cast<float>(c.integer()));
    }
  }
  if (tryline([](const std::string& l) { return resultsscan::detail::anyoffirst(l, 0, 4, "B"); })) {
    t.sections.push_back("B");
    c.line();
    c.line();
    t.sens = rows(c, lay.nblocks, 3);
  }
  return t;
}

}  // namespace trailerscan
