// The borehole drivers' model coordinates file, read back and drawn with the data set's electrodes.
#include "frame/boreholeblocks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "data/colourtable.h"
#include "data/numeric.h"
#include "data/progress.h"
#include "data/survey.h"
#include "draw/draw.h"
#include "forward/modelgeometry.h"
#include "frame/mainframe.h"
#include "platform/memory.h"
#include "platform/platform.h"

namespace {

// Little-endian 32-bit words of the file, whatever the machine.
uint32_t word(const unsigned char* b) {
  // Each byte is widened to unsigned 32 bits before its shift, so a top byte of 0x80 or more never
  // shifts into the sign bit of an int. Bytes 01 02 00 00 give 1 + 2 * 256 = 513.
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

float floatword(const unsigned char* b) {
  const uint32_t u = word(b);
  float f;
  static_assert(sizeof f == sizeof u);
  // Copying the bits keeps the pattern without breaking aliasing rules, as a pointer cast would:
  // bytes 00 00 80 3F become 0x3F800000, which is 1.0.
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Reads n float32 values; false when the file ends first or a value is not a number.
bool readfloats(std::FILE* f, size_t n, float* out) {
  unsigned char b[4];
  for (size_t i = 0; i < n; ++i) {
    // Reading starts at the current file position and leaves it after the last value, so
    // consecutive calls walk through the file. On failure the earlier elements of out are already
    // overwritten.
    if (std::fread(b, 1, 4, f) != 4) return false;
    out[i] = floatword(b);
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}

}  // namespace

CornersRead readblockcorners(const std::string& path, int nblocks, BlockCorners& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return CornersRead::missing;
  // A negative count is raised to 0 first; converted to size_t directly it would become a huge
  // length.
  const size_t n = 4 * static_cast<size_t>(std::max(nblocks, 0));
  // The corners go into work buffers first, so a file that fails halfway leaves the caller's out
  // untouched.
  plat::WorkBuffer<float> x(n), z(n);
  if (!x.ok() || !z.ok()) {
    std::fclose(f);
    return CornersRead::memory;
  }
  unsigned char head[4];
  // The && chain keeps the file's order: head, all x, then all z. Ten blocks need 4 + 160 + 160 =
  // 324 bytes; bytes after that are ignored. A count of 0 or less ends as short_.
  const bool whole = nblocks > 0 && std::fread(head, 1, 4, f) == 4 && readfloats(f, n, x.data()) &&
                     readfloats(f, n, z.data());
  std::fclose(f);
  if (!whole) return CornersRead::short_;
  out.first = static_cast<int>(static_cast<int32_t>(word(head)));
  out.x.assign(x.data(), x.data() + n);
  out.z.assign(z.data(), z.data() + n);
  return CornersRead::done;
}

namespace {

const char* const kCornersError = "Error in reading model coordinates file!";

// The blocks per layer of the layout when they add up to its blocks; the
// section then labels the layer depths.
int layercount(const ModelGeometry& g) {
  // The size test comes before the loop because nlayers indexes nblay.
  if (g.nlayers < 1 || static_cast<size_t>(g.nlayers) > g.nblay.size()) return 0;
  int sum = 0;
  for (int k = 0; k < g.nlayers; ++k) sum += g.nblay[static_cast<size_t>(k)];
  // With nblay 4, 4, 6 and nblocks 14 the result is 3; with nblocks 15 it is 0.
  return sum == g.nblocks ? g.nlayers : 0;
}

}  // namespace

bool showboreholeblocks(plat::Window w, BoreholeDisplay what, const float* values) {
  const SurveyData& s = survey;
  const ModelGeometry& g = modelgeom;
  const int nb = g.nblocks;
  BlockCorners c;
  const CornersRead r = readblockcorners(mainframe.workfiles.dumpcorn, nb, c);
  if (r == CornersRead::memory) return false;
  if (r != CornersRead::done) {
    msgbeep();
    plat::messagebox(w, kCornersError, "Error Message", plat::kMbOk | plat::kMbIconWarning);
    return false;
  }
  // The file's leading value has its place in the layout's boundary table.
  if (!modelgeom.xblock.empty()) modelgeom.xblock[0] = c.first;

  // The extent: the line's last surface electrode, the first borehole's
  // deepest electrode and every corner.
  float xmax = s.nsurfelec > 0 ? s.xsurf[static_cast<size_t>(s.nsurfelec - 1)] : 0.0f;
  float zmax = 0;
  // The first borehole's own count is used when it is positive, otherwise nbelec1 stands in.
  const int inhole = !s.nbelec.empty() && s.nbelec[0] > 0 ? s.nbelec[0] : s.nbelec1;
  for (int i = 0; i < inhole && static_cast<size_t>(i) < s.zbore.size(); ++i)
    zmax = std::max(zmax, s.zbore[static_cast<size_t>(i)]);
  for (size_t i = 0; i < c.x.size(); ++i) {
    xmax = std::max(xmax, c.x[i]);
    zmax = std::max(zmax, c.z[i]);
  }

  // The main window's kept context is preferred; one obtained here must be released before
  // returning.
  const plat::Dc dc = mainframe.maindc ? mainframe.maindc : plat::getdc(w);
  SecScale scale;
  const float factor = secscale(0, zmax, 0, xmax, 8, 8, scale, w, dc);
  float vmax = 0;
  const float vmin = rminmax(nb, values, vmax);
  float levels[kMaxLevels] = {};
  // The class count is capped at the size of levels.
  const int nlevels = std::min(nclasses(dispset.colourmode), kMaxLevels);
  colorlim(nlevels, levels, kLogLevels, vmin, vmax, w);
  clearpaint(w);

  const bool blocks = what == BoreholeDisplay::blocks;
  // The section keeps only a pointer to this text, so the string must outlive the drawing calls.
  const std::string heading =
      std::string(s.title) + (blocks ? " - Model blocks distribution" : " - Sensitivity Distribution");
  QuadSection q;
  q.centring = kBarCentred;
  q.electrodes[0] = {s.nsurfelec, s.xsurf.data(), s.zsurf.data()};
  q.corners = 4;
  q.title = heading.c_str();
  q.caption = blocks ? "Model section" : "Model sensitivity section";
  q.unittext = blocks ? "Relative values" : "Relative sensitivity values";
  q.nlevels = nlevels;
  q.levels = levels;
  q.values = values;
  q.xfirst = s.xfirst;
  q.spacing = s.unitspac;
  q.nlayers = layercount(g);
  q.blocksperlayer = g.nblay.data();
  q.nblocks = nb;
  q.cornerx = c.x.data();
  q.cornerz = c.z.data();
  q.left = scale.left;
  q.top = scale.top;
  q.scale = factor;
  q.hwnd = w;
  q.hdc = dc;
  q.brushes = dispset.framebrushes;
  q.pens = dispset.framepens;
  bool drawn = false;
  if (blocks) {
    BoreholeSection b;
    // This copies q, so every shared field has to be set before this point.
    b.section = q;
    b.labelx = s.xsurf.data();
    b.nboreholes = s.nbore;
    b.headelectrode = s.borepos.data();
    b.perborehole = s.nbelec.data();
    b.boreholex = s.xbore.data();
    b.boreholextopo = s.xbore.data();
    b.boreholez = s.zbore.data();
    drawn = plotsectionsbor4(b, nullptr) == kSectionDrawn;
  } else {
    drawn = plotbhsec(q, nullptr) == kSectionDrawn;
  }
  // Only a context obtained here is given back; the kept one stays in use by the main frame.
  if (dc != mainframe.maindc) plat::releasedc(w, dc);
  return drawn;
}
