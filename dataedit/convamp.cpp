// The ABEM SAS .amp importer: the labelled header, measurement lines with electrode coordinates or spacing numbers, the line direction, each array's lines, the borehole form and the topography.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/progress.h"
#include "data/textscan.h"
#include "dataedit/importframe.h"
#include "platform/platform.h"

namespace {

constexpr int kAmpCapacity = 15001;
constexpr int kHeaderLines = 26;
constexpr float kPi = 3.14159f;
constexpr float kAbsent = 1e38f;
constexpr unsigned kErrorBox = plat::kMbOk | plat::kMbIconWarning;

struct Point {
  float x, y, z;
};

struct AmpMeasurement {
  Point e[4];        // A, B, M, N (with coordinates)
  float f[3];        // F1, F2, F3 times the spacing (without coordinates)
  float r;           // V / I
  float rhoi;        // the instrument's apparent resistivity
  float charge;      // chargeability
};
enum { kA, kB, kM, kN };

// The data-file array code of an instrument array number; 0 when none.
int ampcode(int number) {
  switch (number) {
    case 1: return 1;
    case 2: return 4;
    case 3: return 5;
    case 4: return 2;
    case 5: return 3;
    case 6: return 6;
    case 8:
    case 13: return 8;
    case 10: return 7;
    case 12: return 12;
    default: return 0;
  }
}

bool numberstart(unsigned char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9'); }
bool numberpart(unsigned char c) { return numberstart(c) || c == 'D' || c == 'E' || c == 'd' || c == 'e'; }
bool letter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Characters that end a field: blanks, line ends, commas and semicolons.
bool separator(unsigned char c) { return c <= ' ' || c == ',' || c == ';'; }

float planedist(const Point& p, const Point& q) { return std::hypot(p.x - q.x, p.y - q.y); }

// The value of a line of the header: from the first letter or digit after
// its first colon, leading blanks removed.
std::string headervalue(const char* line) {
  char v[128];
  std::snprintf(v, sizeof v, "%s", line);
  colonvalue(v);
  trimlead(v);
  return v;
}

// Geometric factor with the images of the potential electrodes (x-z plane).
float imageterm(const Point& c, const Point& p) {
  return 1 / std::hypot(c.x - p.x, c.z - p.z) + 1 / std::hypot(c.x - p.x, c.z + p.z);
}

bool present(float x) { return std::fabs(x) < kAbsent; }
int boreholecount(const AmpMeasurement& m) {
  if (present(m.e[kB].x)) return 4;
  return present(m.e[kN].x) ? 3 : 2;
}

// The cross-borehole part of the file: electrode lists, then the data.
std::string boreholepart(const std::vector<const AmpMeasurement*>& kept, bool ip, int& written) {
  std::string data;
  std::vector<float> surface, bz1, bz2;
  std::vector<const Point*> deep;
  written = 0;
  for (const AmpMeasurement* mp : kept) {
    const AmpMeasurement& m = *mp;
    const int n = boreholecount(m);
    // The terms of an absent B or N vanish (two absent ones would otherwise
    // meet at their common far point).
    float g = imageterm(m.e[kA], m.e[kM]);
    if (n == 4) g -= imageterm(m.e[kB], m.e[kM]);
    if (n > 2) g -= imageterm(m.e[kA], m.e[kN]);
    if (n == 4) g += imageterm(m.e[kB], m.e[kN]);
    const float rho = 4 * kPi * m.r / g;
    if (!std::isfinite(rho)) continue;
    std::string l = strf("%d, %.5f, %.5f, ", n, m.e[kA].x, m.e[kA].z);
    if (n == 4) l += strf("%.5f, %.5f, ", m.e[kB].x, m.e[kB].z);
    l += strf("%.5f, %.5f, ", m.e[kM].x, m.e[kM].z);
    if (n > 2) l += strf("%.5f, %.5f, ", m.e[kN].x, m.e[kN].z);
    l += strf("%.5f", rho);
    if (ip) l += strf(",%.5f", m.charge);
    data += l + "\n";
    ++written;
    std::vector<const Point*> used = {&m.e[kA], &m.e[kM]};
    if (n > 2) used.push_back(&m.e[kN]);
    if (n > 3) used.push_back(&m.e[kB]);
    for (const Point* p : used) {
      if (p->z == 0) surface.push_back(p->x);
      if (p->z > 0) deep.push_back(p);
    }
  }
  std::sort(surface.begin(), surface.end());
  surface.erase(std::unique(surface.begin(), surface.end()), surface.end());
  float bx1 = 0, bx2 = 0;
  bool two = false;
  if (!deep.empty()) {
    bx1 = deep.front()->x;
    for (const Point* p : deep)
      if (p->x != bx1) bx2 = p->x, two = true;
    if (two && bx2 < bx1) std::swap(bx1, bx2);
  }
  for (const Point* p : deep) {
    if (p->x == bx1) bz1.push_back(p->z);
    else if (two && p->x == bx2) bz2.push_back(p->z);
  }
  for (std::vector<float>* b : {&bz1, &bz2}) {
    std::sort(b->begin(), b->end());
    b->erase(std::unique(b->begin(), b->end()), b->end());
  }
  std::string out = strf("Surface electrodes\n%d\n", static_cast<int>(surface.size()));
  for (float x : surface) out += strf("%.5f, 0.0\n", x);
  out += strf("Borehole 1 electrodes\n%d\n", static_cast<int>(bz1.size()));
  for (float z : bz1) out += strf("%.5f, %.5f\n", bx1, z);
  out += strf("Borehole 2 electrodes\n%d\n", static_cast<int>(bz2.size()));
  for (float z : bz2) out += strf("%.5f, %.5f\n", bx2, z);
  return out + "Measured data\n" + data;
}

// The line of a measurement with coordinates (positions along x) in the
// standard form of the array code; empty when its value is not finite.
std::string coordinateline(const AmpMeasurement& m, int code, float dipole, bool dipolesalongy) {
  const Point &a = m.e[kA], &b = m.e[kB], &pm = m.e[kM], &pn = m.e[kN];
  const float ram = planedist(a, pm), ran = planedist(a, pn), rbm = planedist(b, pm), rbn = planedist(b, pn);
  float g = 1 / ram;
  if (ran > 0) g -= 1 / ran;
  if (rbm > 0) g -= 1 / rbm;
  if (rbn > 0) g += 1 / rbn;
  const float c = code == 4 ? 3.0f : code == 5 ? 6.0f : 2.0f;
  const float rho = c * kPi * m.r / g;
  const float dab = std::fabs(a.x - b.x), dmn = std::fabs(pm.x - pn.x);
  const bool outside = dab > dmn;
  const float xw = outside ? std::min(a.x, b.x) : std::min(pm.x, pn.x);
  std::string l;
  switch (code) {
    case 1:
    case 4: l = strf("%.5f,%.5f,%.5f", xw, outside ? dmn : dab, rho); break;
    case 5: l = strf("%.5f,%.5f,%.5f", xw, (outside ? dmn : dab) / 2, rho); break;
    case 2: l = strf("%.5f,%.5f,%.5f", std::min(a.x, pm.x), std::fabs(a.x - pm.x), rho); break;
    case 3:
      l = strf("%.5f,%.5f,%.5f,%.5f", std::min({pn.x, pm.x, a.x, b.x}), dab, std::min(ram, rbn) / dab, rho);
      break;
    case 6:
      l = a.x < pn.x ? strf("%.5f,%.5f,%.5f,%.5f", a.x, dmn, ram / dmn, rho)
                     : strf("%.5f,%.5f,%.5f,%.5f", pn.x, dmn, -ram / dmn, rho);
      break;
    case 7:
      l = outside ? strf("%.5f,%.5f,%.4f,%.5f", xw, dmn, ram / dmn, rho)
                  : strf("%.5f,%.5f,%.5f,%.5f", xw, dab, ram / dab, rho);
      break;
    default: {  // equatorial dipole-dipole
      const float bsep = dipolesalongy ? ram : std::fabs(a.y - pm.y);
      const float x = dipolesalongy ? std::min(a.x, pm.x) : std::min(a.y, pm.y);
      const float cc = std::sqrt(bsep * bsep + dipole * dipole);
      l = strf("%.5f,%.5f,%.5f", x, bsep, 2 * kPi * bsep * cc * m.r / (cc - bsep));
      break;
    }
  }
  if (l.find("nan") != std::string::npos || l.find("inf") != std::string::npos) return {};
  return l;
}

// The line of a measurement without coordinates: its spacing numbers and the
// instrument's apparent resistivity.
std::string spacingline(const AmpMeasurement& m, int code) {
  std::string l = strf("%.5f,", m.f[0]);
  if (code == 3 || code == 6 || code == 7) l += strf("%.5f,%.5f,", m.f[2], m.f[1] / m.f[2]);
  else l += strf("%.5f,", m.f[1]);
  l += strf("%.5f", m.rhoi);
  if (l.find("nan") != std::string::npos || l.find("inf") != std::string::npos) return {};
  return l;
}

// A field lies ahead of cur: what ampfield would read before the end.
bool ampfieldahead(const unsigned char* data, int cur, int size) {
  while (cur < size && !numberstart(data[cur]) && !letter(data[cur])) ++cur;
  return cur < size;
}

}  // namespace

double ampfield(const unsigned char* data, int& cur, int size) {
  while (cur < size && !numberstart(data[cur]) && !letter(data[cur])) ++cur;
  if (cur >= size) return 0;
  char text[80];
  int n = 0;
  if (numberstart(data[cur])) {
    while (cur < size && numberpart(data[cur]) && n < 79) text[n++] = static_cast<char>(data[cur++]);
    text[n] = 0;
    if (cur >= size || separator(data[cur])) return decimalvalue(text);
  }
  // Letters or signs within the field: not a number; the field is passed over whole.
  while (cur < size && !separator(data[cur])) ++cur;
  return NAN;
}

Conversion convamptext(const unsigned char* data, int size, const std::string& path) {
  Conversion conv;
  if (size < kMinImportSize) {
    addsizebox(conv, "Error in reading ABEM SAA400 file\n%s.\nFile size is %d bytes.", path, size,
               "File Format Error", true);
    return conv;
  }
  plat::WorkBuffer<AmpMeasurement> meas(kAmpCapacity);
  if (!meas.ok()) {
    addmemorybox(conv);
    return conv;
  }
  addline(conv, 0, strf("Reading ABEM SAA400 file %s.", path.c_str()));
  if (!textfile(data, size)) {
    addbox(conv, "There has been some sort of error in the AMP file.", "Error Message", kErrorBox, true);
    return conv;
  }
  std::string title;
  int lines = 0, topo = 0, number = 0;
  bool ip = false, coordinates = false;
  float s = 0;
  int cur = 0, row = 1;
  for (int k = 1; k <= kHeaderLines; ++k) {
    char line[128];
    readline(data, line, cur, size, 128);
    const std::string value = headervalue(line);
    int at = 0;
    const int n = static_cast<int>(value.size());
    const unsigned char* v = reinterpret_cast<const unsigned char*>(value.c_str());
    switch (k) {
      case 1: title = value; break;
      case 5:
        readint(v, at, n);
        lines = std::clamp(readint(v, at, n), 0, kAmpCapacity);
        topo = std::max(readint(v, at, n), 0);
        break;
      case 6: ip = readint(v, at, n) == 3; break;
      case 8: number = readint(v, at, n); break;
      case 9: coordinates = std::strchr(line, 'X') != nullptr; break;
      case 10: s = static_cast<float>(readfloat(v, at, n)); break;
      default: break;
    }
    if (k != 11) addline(conv, row++, k == 1 ? title : std::string(line));
  }
  // The measurements begin at the first positive number.
  for (int at = cur; at < size; at = cur) {
    if (ampfield(data, cur, size) > 0) {
      cur = at;
      break;
    }
  }

  addline(conv, row, strf("Converting %d data points", lines));
  int count = 0, found = 0;
  float w2 = 0, w3 = 0;
  // A field the file ends before marks the measurement the file cut short.
  bool ended = false;
  auto field = [&]() {
    if (!ampfieldahead(data, cur, size)) ended = true;
    return static_cast<float>(ampfield(data, cur, size));
  };
  for (int i = 0; i < lines; ++i) {
    addline(conv, row + 1, strf("Data point number %d/%d", i + 1, lines));
    int start = cur;
    while (start < size && !numberstart(data[start]) && !letter(data[start])) ++start;
    AmpMeasurement m{};
    field();
    field();
    if (coordinates) {
      for (Point& p : m.e) {
        p.x = field();
        p.y = field();
        p.z = field();
      }
    } else {
      for (float& f : m.f) f = field() * s;
    }
    const float current = field() * 0.001f;
    const float volts = field();
    m.rhoi = field();
    if (ip) {
      field();
      w2 = field();
      w3 = field();
      m.charge = field();
    }
    // The file ends before the measurements its header announces: none is
    // converted. A file whose measurements before the end were not all of
    // the format is another kind of file.
    if (ended) {
      if (found < i || i == 0)
        addbox(conv, "There has been some sort of error in the AMP file.", "Error Message", kErrorBox, true);
      else
        addcutbox(conv, i, lines);
      return conv;
    }
    // A measurement of the format stands on one line.
    const bool shaped = std::find_if(data + start, data + cur, [](unsigned char c) { return c == '\n' || c == '\r'; }) ==
                        data + cur;
    if (shaped) ++found;
    skiprestofline(data, cur, size);
    m.r = current > 0 && volts != 0 ? volts / current : 0;
    if (!shaped || m.r == 0 || !std::isfinite(m.r)) continue;
    meas[static_cast<size_t>(count++)] = m;
  }
  addline(conv, row + 2, "End converting data points");

  const int code = ampcode(number);
  bool alongy = false;
  if (count > 0 && coordinates && code != 12 && meas[0].e[kA].x == meas[0].e[kM].x) {
    addbox(conv,
           "This line appears to be orientated in\nthe y-direction. The following conversion\nwill use the spacings "
           "in the y-direction.",
           "Message", plat::kMbOk | plat::kMbIconInformation, false);
    alongy = true;
  }
  if (count == 0) {
    addbox(conv, "There has been some sort of error in the AMP file.", "Error Message", kErrorBox, true);
    return conv;
  }
  if (code == 0 || (code == 12 && !coordinates)) {
    // Found before anything is written; said after the save dialog.
    Conversion said;
    addbox(said, strf("Array number %d not supported at present!\n", number) + kImportSupportText, "Error Message",
           kErrorBox, true);
    conv.aftersave = said.events;
    return conv;
  }
  if (alongy)
    for (int i = 0; i < count; ++i)
      for (Point& p : meas[static_cast<size_t>(i)].e) std::swap(p.x, p.y);

  // The equatorial dipole length and the direction of the dipoles.
  float dipole = 0;
  bool dipolesalongy = true;
  if (code == 8) {
    if (coordinates) {
      const AmpMeasurement& f = meas[0];
      const float dy = std::fabs(f.e[kA].y - f.e[kB].y);
      dipolesalongy = dy > 0.01f * s;
      dipole = dipolesalongy ? dy : std::fabs(f.e[kA].x - f.e[kB].x);
    } else {
      dipole = meas[0].f[2];
    }
  }

  std::string body;
  int written = 0;
  if (code == 12) {
    std::vector<const AmpMeasurement*> kept;
    for (int i = 0; i < count; ++i) kept.push_back(&meas[static_cast<size_t>(i)]);
    body = boreholepart(kept, ip, written);
  } else {
    for (int i = 0; i < count; ++i) {
      const AmpMeasurement& m = meas[static_cast<size_t>(i)];
      std::string l = coordinates ? coordinateline(m, code, dipole, dipolesalongy) : spacingline(m, code);
      if (l.empty() || (ip && !std::isfinite(m.charge))) continue;
      if (ip) l += strf(",%.5f", m.charge);
      body += l + "\n";
      ++written;
    }
  }
  if (written == 0) {
    addbox(conv, "There has been some sort of error in the AMP file.", "Error Message", kErrorBox, true);
    return conv;
  }

  std::string out = strf("%s\n%.2f\n%d\n", title.c_str(), s, code);
  if (code == 8) out += strf("%.5f\n", dipole);
  out += strf("%d\n0\n", written);
  out += ip ? strf("1\nChargeability\nmsec\n%.5f,%.5f\n", w2, w3) : "0\n";
  out += body;
  if (code == 12) {
    out += "0\n0\n0\n0\n0\n0\n";
  } else {
    // The topography points: x (y along a line in the y direction) and z.
    std::string points;
    int n = 0;
    for (int i = 0; i < topo; ++i) {
      const float x = field();
      const float y = field();
      const float z = field();
      if (ended) {
        addcutbox(conv, i, topo, "topography points");
        return conv;
      }
      const float at = alongy ? y : x;
      if (!std::isfinite(at) || !std::isfinite(z)) continue;
      points += strf("%.5f, %.5f\n", at, z);
      ++n;
    }
    out += n == 0 ? "0\n" : strf("2\n%d\n", n) + points;
    out += kClosingZeros;
  }
  conv.text = out;
  conv.count = written;
  return conv;
}

int convamp(const ImportCall& call) {
  std::vector<unsigned char> buf;
  int size = 0;
  const int read = readinput(call, buf, size);
  if (read == 2) return 0;
  if (read == 1) {
    showbox(call, "There has been some sort of error in the AMP file.", "Error Message", kErrorBox, true);
    return 0;
  }
  const Conversion conv = convamptext(buf.data(), size, call.path);
  buf = {};
  showevents(call, conv.events);
  if (conv.text.empty() && conv.aftersave.empty()) return 0;
  saveentered(call, conv);
  return 1;
}
