// The RESISTAR 100M importer: tagged lines of electrode numbers and values, the unit spacing and title lines, and the survey data file of the chosen array.
#include <cmath>
#include <cstring>

#include "data/paths.h"
#include "data/textscan.h"
#include "dataedit/importframe.h"
#include "platform/platform.h"
#include "settings/dialogs.h"

namespace {

constexpr int kResistarCapacity = 12001;
constexpr float kTwoPi = 6.283185f;

struct ResistarDatum {
  float a, b, m, n;  // positions of the electrodes A, B, M, N
  float r;           // measured value
};

// Dialog choice 1..5 to the file array code.
int rstcode(int array) {
  static const int codes[6] = {0, 7, 1, 2, 3, 6};
  return array >= 1 && array <= 5 ? codes[array] : 0;
}

// The number after the first tag letter in line from cur on (the letter is
// passed over when present, else nothing is).
int tagint(const char* line, int& cur, int len, char tag) {
  const char* hit = std::strchr(line + cur, tag);
  if (hit) cur = static_cast<int>(hit - line) + 1;
  return readint(line, cur, len);
}

// The spacing of an "a" line: the digits and points from its second
// character up to the first "m", every other character passed over.
float linespacing(const char* line) {
  std::string digits;
  for (const char* p = line + 1; *p && *p != 'm'; ++p)
    if ((*p >= '0' && *p <= '9') || *p == '.') digits += *p;
  if (digits.size() > 80) digits.resize(80);
  return static_cast<float>(decimalvalue(digits.c_str()));
}

float position(int electrode, float spacing) {
  return static_cast<float>(static_cast<double>(electrode) - 1.0) * spacing;
}

}  // namespace

Conversion convrsttext(const unsigned char* data, int size, const std::string& path, ResistarOptions& opt) {
  Conversion conv;
  const int code = rstcode(opt.array);
  if (code == 0) return conv;
  if (size < kMinImportSize) {
    addsizebox(conv, "Error in reading file\n%s.\nSize is %d bytes.", path, size, "File Error", false);
    return conv;
  }
  plat::WorkBuffer<ResistarDatum> kept(kResistarCapacity);
  if (!kept.ok()) {
    addmemorybox(conv);
    return conv;
  }

  char line[80];
  // A binary file holds no measurement lines: the scan below finds none.
  int cur = textfile(data, size) ? 0 : size;
  readline(data, line, cur, size, 80);  // the instrument's own first line
  bool seena = false, seenl = false, seend = false;
  std::string title;
  int count = 0, dropped = 0, found = 0;
  while (cur < size - 1 && count < kResistarCapacity) {
    const int len = readline(data, line, cur, size, 80);
    if (len == 0) continue;
    switch (line[0]) {
      case 'P': {
        // A measurement line holds its number and the five values; the last
        // line of a file that stops short of them is a cut measurement.
        const int numbers = numbercount(line);
        if (numbers < 6 && cur >= size) {
          addcutinbox(conv, count + dropped + 1);
          return conv;
        }
        if (numbers >= 6) ++found;
        int lc = 0;
        while (lc < len && !(line[lc] >= '0' && line[lc] <= '9')) ++lc;
        readint(line, lc, len);  // the measurement number
        const int a = tagint(line, lc, len, 'A'), b = tagint(line, lc, len, 'B');
        const int m = tagint(line, lc, len, 'M'), n = tagint(line, lc, len, 'N');
        const char* hit = std::strchr(line + lc, 'R');
        if (hit) lc = static_cast<int>(hit - line) + 1;
        const float r = static_cast<float>(readfloat(line, lc, len));
        if (!(r > 0)) {
          ++dropped;
          break;
        }
        kept[static_cast<size_t>(count++)] = {position(a, opt.spacing), position(b, opt.spacing),
                                               position(m, opt.spacing), position(n, opt.spacing), r};
        break;
      }
      case 'a':
        if (!seena) {
          seena = true;
          const float sp = linespacing(line);
          if (sp > 0) opt.spacing = sp;
        }
        break;
      case 'l':
        if (!seenl) {
          seenl = true;
          if (len > 2) title += line + 2;
        }
        break;
      case 'd':
        if (!seend) {
          seend = true;
          title += line + 1;
        }
        break;
      default:
        break;
    }
  }
  if (found == 0) {
    addnoformatbox(conv, "RESISTAR", path);
    return conv;
  }
  if (count == 0) {
    addnonebox(conv, found);
    return conv;
  }
  if (!seenl && !seend) title = splitpath(path).name;
  if (dropped > 0)
    addbox(conv,
           strf("There were %d data points with zero or\nnegative resistivity which were dropped\nby this conversion "
                "subroutine. Only the\nremaining %d data points will be saved.",
                dropped, count),
           "Warning Message", plat::kMbOk | plat::kMbIconWarning, false);

  const float s = opt.spacing;
  std::string body;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const ResistarDatum& d = kept[static_cast<size_t>(i)];
    const float ram = std::fabs(d.a - d.m), rbm = std::fabs(d.b - d.m);
    const float ran = std::fabs(d.a - d.n), rbn = std::fabs(d.b - d.n);
    const float dmn = std::fabs(d.m - d.n), dab = std::fabs(d.a - d.b);
    float x = (d.a + d.b) / 2, a = 0, n = 0, v = 0;
    switch (code) {
      case 1:
        a = ram;
        v = kTwoPi * a * d.r;
        break;
      case 2:
        // The mid-point of the pole-pole pair: B is the remote electrode.
        x = (d.a + d.m) / 2;
        a = ram;
        v = kTwoPi * a * d.r;
        break;
      case 6:
        x = (d.a + d.n) / 2;
        a = dmn < s ? s : dmn;
        n = d.n < d.a ? -(ram / a) : ram / a;
        v = std::fabs(kTwoPi * d.r / (1 / ram - 1 / ran));
        break;
      case 7:
        a = dmn < dab ? dmn : dab;
        if (a < s) a = s;
        n = ram / a;
        v = std::fabs(d.r);
        break;
      default:  // dipole-dipole, x the mid-point of the whole array
        x = (std::fmin(std::fmin(d.a, d.b), std::fmin(d.m, d.n)) + std::fmax(std::fmax(d.a, d.b), std::fmax(d.m, d.n))) / 2;
        a = dmn < s ? s : dmn;
        n = (ram < rbn ? ram : rbn) / a;
        v = std::fabs(kTwoPi * d.r / (1 / ram - 1 / ran - 1 / rbm + 1 / rbn));
        break;
    }
    // Coincident electrodes give no finite value; such a measurement is left out.
    if (!std::isfinite(v) || !std::isfinite(n) || !std::isfinite(x)) continue;
    body += code == 1 || code == 2 ? strf("%.4f  %.4f  %.4f\n", x, a, v) : strf("%.4f  %.4f  %.6f  %.4f\n", x, a, n, v);
    ++written;
  }
  if (written == 0) {
    addnonebox(conv, found);
    return conv;
  }
  conv.text = strf("%s\n%.2f\n%d\n%d\n1\n0\n", title.c_str(), s, code, written) + body + kClosingZeros;
  conv.count = written;
  return conv;
}

int convrst(const ImportCall& call) {
  std::vector<unsigned char> buf;
  int size = 0;
  if (!readinputorsay(call, buf, size)) return 1;
  ResistarOptions opt;
  opt.array = rstararray;
  opt.spacing = rstarspacing;
  const Conversion conv = convrsttext(buf.data(), size, call.path, opt);
  rstarspacing = opt.spacing;
  buf = {};
  return finishconversion(call, conv, splitpath(call.path).name + ".dat");
}
