// The CAMPUS Geopulse Imager importer: relay numbers to positions, each datum checked against the chosen array, and the survey data file written.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/textscan.h"
#include "dataedit/importframe.h"
#include "platform/platform.h"
#include "settings/dialogs.h"

namespace {

constexpr int kImagerCapacity = 12001;
constexpr int kMaxRelay = 1024;  // relay numbers a switch box can have
constexpr float kTwoPi = 6.2831855f;  // 2 pi as the instrument's files were always converted

// Relays and the relay span D of each model.
constexpr int kRelays[4] = {25, 32, 50, 64};
constexpr int kSpan[4] = {24, 31, 49, 63};

// One accepted datum.
struct ImagerDatum {
  float c1, c2, p1, p2;  // positions
  int nelec;             // general array: 2, 3 or 4
  float a, n, x, value;
};

// File array code of each dialog choice 1..7.
int imagercode(int array) {
  static const int codes[8] = {0, 1, 2, 3, 6, 7, 11, 11};
  return array >= 1 && array <= 7 ? codes[array] : 0;
}

}  // namespace

std::vector<float> imagerrelays(const ImagerOptions& opt, float& s) {
  s = 0;
  if (opt.model < 0 || opt.model > 3) return {};
  const int nrelay = kRelays[opt.model];
  s = (opt.last - opt.first) / static_cast<float>(kSpan[opt.model]);
  std::vector<float> pos(static_cast<size_t>(nrelay) + 1, 0.0f);
  // Imager 50 and 64 count their relays outwards from the middle relay.
  const int middle = opt.model == 2 ? 25 : opt.model == 3 ? 32 : 0;
  for (int i = 1; i <= nrelay; ++i) {
    if (i == middle)
      pos[i] = opt.first;
    else if (i < middle)
      pos[i] = opt.first + static_cast<float>(middle - i) * s;
    else
      pos[i] = opt.first + static_cast<float>(i - 1) * s;
  }
  return pos;
}

Conversion convimagertext(const unsigned char* data, int size, const std::string& path, const ImagerOptions& opt) {
  Conversion conv;
  float s = 0;
  const std::vector<float> relay = imagerrelays(opt, s);
  const int code = imagercode(opt.array);
  if (relay.empty() || code == 0) return conv;
  const int nrelay = static_cast<int>(relay.size()) - 1;
  if (size < kMinImportSize) {
    addsizebox(conv, "Error in reading file\n%s.\nSize is %d bytes.", path, size, "File Error", false);
    return conv;
  }
  plat::WorkBuffer<ImagerDatum> kept(kImagerCapacity);
  if (!kept.ok()) {
    addmemorybox(conv);
    return conv;
  }

  int cur = 0;
  char line[256];
  readline(data, line, cur, size, 80);
  const std::string title = line;
  readline(data, line, cur, size, 256);
  int lc = 0;
  const int announced = readint(line, lc, static_cast<int>(std::strlen(line)));
  readline(data, line, cur, size, 256);
  addline(conv, 0, title);
  addline(conv, 1, strf("Number of datum points is %d.", announced));

  const bool general = code == 11;
  // A binary file holds no datum points of the format.
  const int todo = !textfile(data, size) ? 0 : announced < kImagerCapacity ? announced : kImagerCapacity;
  int count = 0, found = 0;
  for (int i = 0; i < todo; ++i) {
    readint(data, cur, size);
    readfloat(data, cur, size);
    readint(data, cur, size);
    const int rp1 = readint(data, cur, size), rp2 = readint(data, cur, size);
    const int rc1 = readint(data, cur, size), rc2 = readint(data, cur, size);
    readfloat(data, cur, size);
    readfloat(data, cur, size);
    // A file that ends before the datum points it announces converts none:
    // an Imager file cut short, or another kind of file when the numbers
    // before the end were not all measurements of the format.
    if (!numberahead(data, cur, size)) {
      if (found < i || i == 0) addnoformatbox(conv, "CAMPUS Imager", path);
      else addcutbox(conv, i, announced);
      return conv;
    }
    float r = static_cast<float>(readfloat(data, cur, size));
    // A measurement of the format names relays of a switch box (at most
    // 1,024, P1 and C1 always present); numbers from another kind of file
    // are none.
    if (rp1 < 1 || rc1 < 1 || std::max({rp1, rp2, rc1, rc2}) > kMaxRelay) continue;
    ++found;
    if (r <= 0 && !general) continue;
    // Every electrode the datum uses needs a relay of the model; a relay
    // beyond the model drops the datum whichever electrode it names.
    if (rp1 > nrelay || rp2 > nrelay || rc1 > nrelay || rc2 > nrelay) continue;
    const bool usesp2 = general ? rp2 > 0 || rc2 > 0 : code != 2;
    const bool usesc2 = general ? rc2 > 0 : code != 2 && code != 6;
    if (rp1 < 1 || rc1 < 1 || (usesp2 && rp2 < 1) || (usesc2 && rc2 < 1)) continue;
    ImagerDatum d{};
    d.p1 = relay[rp1];
    d.c1 = relay[rc1];
    d.p2 = usesp2 ? relay[rp2] : 0;
    d.c2 = usesc2 ? relay[rc2] : 0;
    const float r1 = std::fabs(d.p1 - d.c1);
    if (!(r1 > 0)) continue;
    if (general) {
      d.nelec = 2;
      float g = 1 / r1;
      if (rp2 > 0) {
        d.nelec = 3;
        const float r2 = std::fabs(d.p2 - d.c1);
        if (!(r2 > 0)) continue;
        g = g - 1 / r2;
      }
      if (rc2 > 0) {
        d.nelec = 4;
        const float r3 = std::fabs(d.p1 - d.c2), r4 = std::fabs(d.p2 - d.c2);
        if (!(r3 > 0) || !(r4 > 0)) continue;
        g = g - 1 / r3 + 1 / r4;
      }
      if (std::fabs(g) < 1e-7f) continue;
      float k = kTwoPi / g;
      if (k < 0) {
        std::swap(d.p1, d.p2);
        r = -r;
        k = -k;
      }
      if (k * r < 0) continue;
      d.value = opt.array == 7 ? r : k * r;
    } else {
      const float dpp = std::fabs(d.p2 - d.p1);
      float r2 = 0, r3 = 0, r4 = 0;
      if (code != 2) {
        r2 = std::fabs(d.p2 - d.c1);
        if (!(r2 > 0) || !(dpp > 0)) continue;
      }
      const float dcc = std::fabs(d.c2 - d.c1);
      if (code != 2 && code != 6) {
        r3 = std::fabs(d.p1 - d.c2);
        r4 = std::fabs(d.p2 - d.c2);
        if (!(r3 > 0) || !(r4 > 0) || !(dcc > 0)) continue;
      }
      const float k = code == 2   ? kTwoPi * r1
                      : code == 6 ? kTwoPi / (1 / r1 - 1 / r2)
                                  : kTwoPi / (1 / r1 - 1 / r2 - 1 / r3 + 1 / r4);
      d.value = k * r;
      switch (code) {
        case 1:  // Wenner: the three spacings exactly equal
          if (r1 != r4 || dpp != r4) continue;
          d.a = r1;
          d.x = (d.p1 + d.p2) / 2;
          break;
        case 2:
          d.a = r1;
          d.x = (d.c1 + d.p1) / 2;
          break;
        case 3:
          if (dpp != dcc) continue;
          d.a = dpp;
          d.n = r1 / d.a;
          d.x = (d.c1 + d.p1) / 2;
          break;
        case 6:
          d.a = dpp;
          d.n = d.p1 < d.c1 ? -(r1 / d.a) : r1 / d.a;
          d.x = (d.c1 + d.p2) / 2;
          break;
        default:  // Wenner-Schlumberger
          if (r1 != r4) continue;
          d.a = dpp < dcc ? dpp : dcc;
          d.n = r1 / d.a;
          d.x = (d.p1 + d.p2) / 2;
          break;
      }
    }
    // A value the file's numbers make infinite cannot be inverted.
    if (!std::isfinite(d.value) || !std::isfinite(d.n)) continue;
    kept[static_cast<size_t>(count++)] = d;
  }
  if (found == 0) {
    addnoformatbox(conv, "CAMPUS Imager", path);
    return conv;
  }
  if (count == 0) {
    addnonebox(conv, found);
    return conv;
  }

  std::string& out = conv.text;
  out = strf("%s\n%.2f\n%d\n", title.c_str(), s, code);
  if (general) out += strf("0\nType of measurement (0=app. resistivity,1=resistance)\n%d\n", opt.array == 7 ? 1 : 0);
  out += strf("%d\n1\n0\n", count);
  bool negative = false;
  for (int i = 0; i < count; ++i) {
    const ImagerDatum& d = kept[static_cast<size_t>(i)];
    float v = d.value;
    if (v < 0) {
      negative = true;
      v = -v;
    }
    if (general) {
      out += strf("%d  %.4f  0.0 ", d.nelec, d.c1);
      if (d.nelec > 3) out += strf("%.4f  0.0 ", d.c2);
      out += strf("%.4f  0.0 ", d.p1);
      if (d.nelec > 2) out += strf("%.4f  0.0 ", d.p2);
      out += strf("%.4f\n", v);
    } else if (code == 1 || code == 2) {
      out += strf("%.3f  %.4f  %.4f\n", d.x, d.a, v);
    } else {
      out += strf("%.3f  %.4f  %.5f  %.4f\n", d.x, d.a, d.n, v);
    }
  }
  out += kClosingZeros;
  conv.count = count;
  if (negative)
    conv.note =
        "\n\nSome of the apparent resistivity\nvalues were found to be negative.\nThe program had automatically\n"
        "converted them to positive values.";
  return conv;
}

int convimager(const ImportCall& call) {
  std::vector<unsigned char> buf;
  int size = 0;
  if (!readinputorsay(call, buf, size)) return 1;
  ImagerOptions opt;
  opt.model = imagermodel;
  opt.first = relayfirst;
  opt.last = relaylast;
  opt.array = imagerarray;
  const Conversion conv = convimagertext(buf.data(), size, call.path, opt);
  buf = {};
  return finishconversion(call, conv, "*.dat");
}
