// The SURFER data, outline, level and post files.
#include "display/surferfiles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "data/numeric.h"
#include "data/textscan.h"
#include "display/exportfiles.h"
#include "platform/dialogs.h"

namespace {

void point(std::string& out, float x, float z, float v) {
  out += strf(std::fabs(v) > 1 ? "%13.3f %13.3f %12.4f\n" : "%13.3f %13.3f %12.7f\n", x, z, v);
}

void vertex(std::string& out, float x, float z) { out += strf("%13.3f,%13.3f\n", x, z); }

// Points of row r starting at point start; a row never reaches past the
// section's points.
int rowcount(const SurferSection& s, int r, int start) {
  return std::clamp(s.counts[r], 0, std::max(s.npoints - start, 0));
}

// Indices of the outline's vertices: round the section through its points,
// along the first row, down the last points of the rows, back along the last
// row and up the first points of the rows, closing at the very first point
// (a single row runs out and back, ending on its first point). Empty rows
// have no first or last point and are passed by.
std::vector<int> outlinepath(const SurferSection& s) {
  std::vector<int> first, last;  // per non-empty row
  int start = 0;
  for (int r = 0; r < s.nrows; ++r) {
    const int c = rowcount(s, r, start);
    if (c > 0) {
      first.push_back(start);
      last.push_back(start + c - 1);
    }
    start += c;
  }
  std::vector<int> path;
  const int rows = static_cast<int>(first.size());
  if (rows == 0) return path;
  for (int i = first[0]; i <= last[0]; ++i) path.push_back(i);
  for (int r = 1; r < rows; ++r) path.push_back(last[r]);
  for (int i = last[rows - 1] - 1; i >= first[rows - 1]; --i) path.push_back(i);
  for (int r = rows - 2; r >= 1; --r) path.push_back(first[r]);
  if (rows >= 2) path.push_back(first[0]);
  return path;
}

}  // namespace

std::string surferheader(const char* first, const char* second, const char* third) {
  return strf("\"%s\",\"%s\",\"%s\"\n", first, second, third);
}

std::string surferblank(const SurferSection& s) {
  const std::vector<int> path = outlinepath(s);
  std::string out = strf("%d,0\n", static_cast<int>(path.size()));
  for (int i : path) vertex(out, s.x[i], s.z[i]);
  return out;
}

std::string surfermask(const SurferSection& s) {
  float xlo = 0, xhi = 0, zlo = 0, zhi = 0;
  if (s.npoints > 0) {
    xlo = rminmax(s.npoints, s.x, xhi);
    zlo = rminmax(s.npoints, s.z, zhi);
  }
  const float x0 = static_cast<float>(xlo - 0.0001), x1 = static_cast<float>(xhi + 0.0001);
  const float z0 = static_cast<float>(zlo - 0.0001);
  float z1 = static_cast<float>(zhi + 0.0001);
  if (s.kind == kSurferModelKind && z1 < 0) z1 = 0;  // the frame reaches the ground surface
  const std::vector<int> path = outlinepath(s);
  std::string out = strf("%d,0\n", static_cast<int>(path.size()) + 6);
  vertex(out, x0, z1);
  for (int i : path) vertex(out, s.x[i], s.z[i]);
  vertex(out, x0, z1);
  vertex(out, x0, z0);
  vertex(out, x1, z0);
  vertex(out, x1, z1);
  vertex(out, x0, z1);
  return out;
}

int surfergrid(int method, const SurferSection& s, const std::string& datafile, const std::string& outlinefile,
               const std::string& header, plat::Window owner) {
  std::string data = header;
  const bool model = s.kind == kSurferModelKind;
  float xmin = 0, xmax = 0;
  if (model && s.nrows > 0 && rowcount(s, 0, 0) > 0) {
    // Edge rows: the first layer's values carried up to the ground surface.
    const int c0 = rowcount(s, 0, 0);
    for (int i = 0; i < c0; ++i) point(data, s.x[i], 0.0f, s.value[i]);
    for (int i = 0; i < c0; ++i) point(data, s.x[i], 0.5f * s.z[i], s.value[i]);
    xmin = rminmax(c0, s.x, xmax);
  }
  int i = 0;
  for (int r = 0; r < s.nrows; ++r) {
    const int c = rowcount(s, r, i);
    for (int k = 0; k < c; ++k, ++i) {
      const float x = s.x[i], z = s.z[i], v = s.value[i];
      // Deeper rows are carried out to the sides of the first layer.
      if (model && k == 0 && xmin < x) {
        point(data, xmin, z, v);
        point(data, 0.5f * (xmin + x), z, v);
      }
      point(data, x, z, v);
      if (model && k == c - 1 && xmax > x) {
        point(data, 0.5f * (x + xmax), z, v);
        point(data, xmax, z, v);
      }
    }
  }
  if (!writeexportfile(datafile, data, owner)) return 1;
  const std::string outline = method == kSurferBlank ? surferblank(s) : surfermask(s);
  return writeexportfile(outlinefile, outline, owner) ? 0 : 1;
}

int surferlevels(int logflag, const float* v, int n, const uint32_t* colourtable, float vmin, float vmax,
                 const std::string& levelfile, plat::Window owner) {
  if (n < 2) {
    // Without two levels there is no spacing for the lines below and above them.
    plat::messagebox(owner,
                     strf("The level file %s has not been written:\nat least two contour levels are needed.",
                          levelfile.c_str())
                         .c_str(),
                     "Message", plat::kMbOk | plat::kMbIconWarning);
    return 1;
  }
  std::string out = "LVL2\n'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode\n";
  auto line = [&out](float w, bool seven, const std::string& colour) {
    out += strf(seven ? "%12.7f %d %sBlack%s %sSolid%s 0 %s %sWhite%s %sSolid%s 2\n"
                      : "%12.4f %d %sBlack%s %sSolid%s 0 %s %sWhite%s %sSolid%s 2\n",
                w, 0, "\"", "\"", "\"", "\"", colour.c_str(), "\"", "\"", "\"", "\"");
  };
  for (int i = 0; i <= n; ++i) {
    float w;
    if (i >= 1) {
      w = v[i - 1];
    } else {
      w = logflag ? 2 * v[0] - v[1] : 0.0f;
      if (w > vmin) w = static_cast<float>(vmin - 0.1);
    }
    const uint32_t c = colourtable[i];
    const std::string colour = strf("%sR%d G%d B%d%s", "\"", static_cast<int>(c & 0xFF),
                                    static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF), "\"");
    line(w, std::fabs(w) < 1, colour);
  }
  const float top = v[n - 1], d = v[n - 1] - v[n - 2];
  float w;
  if (vmax > 0) {
    w = top + d;
    if (w < vmax) w = static_cast<float>(vmax + 0.1);
  } else if (vmax == 0) {
    w = d;
  } else if (d == 0) {
    w = top;  // equal top levels give no step to count
  } else {
    const float q = (vmax - top) / d;
    int k = iround(q);
    if (static_cast<float>(k) < q) ++k;
    w = top + static_cast<float>(k) * d;
  }
  line(w, std::fabs(w) <= 1, "\"R255 G255 B255\"");
  return writeexportfile(levelfile, out, owner) ? 0 : 1;
}

int surferpost(int n, const float* x, const float* z, const float* p, const std::string& postfile,
               plat::Window owner) {
  std::string out = "\"X-location\",\"Z-location\",\"Electrode Position\",\"Symbol set:index\"\n";
  for (int k = 0; k < n; ++k) out += strf("%13.3f,%13.3f,%13.3f,Default symbols:0\n", x[k], z[k], p[k]);
  return writeexportfile(postfile, out, owner) ? 0 : 1;
}
