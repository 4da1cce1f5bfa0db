// The OYO McOhm importer: electrodes numbered by cable line, the array suggested by the first measurement and confirmed in OYOArrayBox, and the standard or general-array lines.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "data/filedialogs.h"
#include "data/paths.h"
#include "data/progress.h"
#include "data/textscan.h"
#include "dataedit/importframe.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"

namespace {

constexpr int kOyoCapacity = 7500;
constexpr int kRemoteCode = 10000;
constexpr float kPi = 3.14159f;
constexpr unsigned kFormatBox = plat::kMbOk | plat::kMbIconWarning;

struct OyoMeasurement {
  int c1, c2, p1, p2;  // electrode indices, -1 for an absent C2 or P2
  float r;             // measured resistance
};

// The file's header and measurements.
struct OyoFile {
  std::string title;
  int k1 = 0, k2 = 0, k3 = 0;
  float spacing = 0;
  int count = 0;
};

// The array the first measurement's electrodes suggest.
int suggestedarray(const OyoMeasurement& m) {
  if (m.c2 < 0 && m.p2 >= 0) return 6;
  if (m.c2 < 0 && m.p2 < 0) return 2;
  if (m.c1 + m.c2 != m.p1 + m.p2) return 3;
  return m.c1 < m.p1 && m.p1 < m.c2 ? 5 : 7;
}

// The line of one measurement in the standard form of the array, or an
// empty text when its geometric factor or value is not a finite positive
// number.
std::string standardline(const OyoMeasurement& m, int array, float s) {
  auto d = [](int u, int v) { return static_cast<float>(std::abs(u - v)); };
  int left = -1;
  for (int i : {m.c1, m.c2, m.p1, m.p2})
    if (i >= 0 && (left < 0 || i < left)) left = i;
  const float xl = static_cast<float>(std::max(left, 0)) * s;
  const float r13 = d(m.c1, m.p1) * s, r14 = d(m.c1, m.p2) * s, r23 = d(m.c2, m.p1) * s, r24 = d(m.c2, m.p2) * s;
  const float g4 = 1 / r13 - 1 / r14 - 1 / r23 + 1 / r24;
  float x = 0, a = 0, n = 0, factor = 0;
  bool withn = true;
  switch (array) {
    case 2:
      a = d(m.p1, m.c1) * s;
      x = xl + 0.5f * a;
      factor = 2 * kPi * a;
      withn = false;
      break;
    case 3: {
      const float sep = d(m.p2, m.p1);
      a = sep * s;
      n = std::min({d(m.c1, m.p1), d(m.c1, m.p2), d(m.c2, m.p1), d(m.c2, m.p2)}) / sep;
      x = xl + (n + 2) * a / 2;
      factor = 2 * kPi / std::fabs(g4);
      break;
    }
    case 6: {
      const int sep = std::abs(m.p2 - m.p1);
      a = static_cast<float>(sep) * s;
      n = sep == 0 ? NAN : static_cast<float>((m.p1 - m.c1) / sep);
      x = xl + (std::fabs(n) + 1) * a / 2;
      factor = 2 * kPi / std::fabs(1 / r13 - 1 / r14);
      break;
    }
    case 7: {
      const float sep = d(m.p2, m.p1);
      a = sep * s;
      n = d(m.c1, m.p1) / sep;
      x = xl + (2 * n + 1) * a / 2;
      factor = 2 * kPi / std::fabs(g4);
      break;
    }
    default:  // the three Wenner arrays
      a = d(m.p1, m.c1) * s;
      x = xl + 1.5f * a;
      factor = 2 * kPi / std::fabs(g4);
      withn = false;
      break;
  }
  // Coincident electrodes leave no factor to scale the resistance by.
  const float rho = factor * m.r;
  if (!(factor > 0) || !std::isfinite(factor) || !std::isfinite(x) || !std::isfinite(a) || !std::isfinite(rho) ||
      (withn && !std::isfinite(n)))
    return {};
  std::string l = strf("%11.5f, %11.5f, ", x, a);
  if (withn) l += strf("%8.4f, ", n);
  return l + strf("%9.2f\n", rho);
}

// The general-array line: the electrodes the choice names (those present for
// no specific array) at z = 0, and 2 pi R over the magnitude of their
// geometric factor; empty when that value is not a finite number.
std::string generalline(const OyoMeasurement& m, int array, float s) {
  bool withc2, withp2;
  if (array == 2) {
    withc2 = withp2 = false;
  } else if (array == 6) {
    withc2 = false;
    withp2 = true;
  } else if (array != 9) {
    withc2 = withp2 = true;
  } else {
    withp2 = m.p2 >= 0;
    withc2 = withp2 && m.c2 >= 0;
  }
  auto r = [&](int u, int v) { return static_cast<float>(std::abs(u - v)) * s; };
  float g = 1 / r(m.c1, m.p1);
  if (withp2) g -= 1 / r(m.c1, m.p2);
  if (withc2) g -= 1 / r(m.c2, m.p1);
  if (withc2 && withp2) g += 1 / r(m.c2, m.p2);
  const float factor = 2 * kPi / std::fabs(g);
  const float value = factor * m.r;
  if (!(factor > 0) || !std::isfinite(factor) || !std::isfinite(value)) return {};
  std::string l = strf("%d,", 2 + (withc2 ? 1 : 0) + (withp2 ? 1 : 0));
  auto electrode = [&](int i) { l += strf(" %9.3f, 0.000,", static_cast<float>(i) * s); };
  electrode(m.c1);
  if (withc2) electrode(m.c2);
  electrode(m.p1);
  if (withp2) electrode(m.p2);
  return l + strf("%9.2f\n", value);
}

}  // namespace

int oyoindex(int code, int k1, int k2, int k3) {
  // A damaged file can give codes and line counts near the range of int:
  // the index is worked out in 64 bits and held within a bound whose
  // differences still fit, so such a measurement fails later as one with
  // an impossible geometry instead of overflowing.
  constexpr long long kBound = 1 << 24;
  long long index = code;
  if (code >= 0) {
    if (code < 2000) index = code - 1001LL;
    else if (code < 3000) index = code - 2001LL + k1;
    else index = code - 3001LL + k1 + k2 + k3;
  }
  return static_cast<int>(std::clamp(index, -kBound, kBound));
}

Conversion convoyotext(const unsigned char* data, int size, const std::string& path, OyoOptions& opt) {
  Conversion conv;
  if (size < kMinImportSize) {
    addsizebox(conv, "Error in reading file\n%s.\nSize is %d bytes.", path, size, "File Error", true);
    return conv;
  }
  plat::WorkBuffer<OyoMeasurement> meas(kOyoCapacity);
  if (!meas.ok()) {
    addmemorybox(conv);
    return conv;
  }
  if (!textfile(data, size)) {
    addnoformatbox(conv, "OYO McOhm", path);
    return conv;
  }
  OyoFile f;
  int cur = 0;
  readint(data, cur, size);
  char line[128];
  readline(data, line, cur, size, 128);
  f.title = line;
  readline(data, line, cur, size, 128);
  addline(conv, 0, f.title);
  f.k1 = readint(data, cur, size);
  f.k2 = readint(data, cur, size);
  f.k3 = readint(data, cur, size);
  if (f.k1 <= 0) {
    addbox(conv, "Error in number of electrodes.\nNegative or zero number of electrodes!", "File Format Error",
           kFormatBox, true);
    return conv;
  }
  addline(conv, 1, strf("Line 1 used for measurements with %d electrode.", f.k1));
  f.spacing = static_cast<float>(readfloat(data, cur, size)) / 10;
  if (!(f.spacing > 0)) {
    addbox(conv,
           strf("Error in unit electrode spacing.\nThe electrode spacing is given as %.2f!\nIt must be a non-zero "
                "positive value.\nThe program will now assume that it is 1.0m.\nIf this value is not correct, "
                "please\nchange it in the following dialog box.",
                f.spacing),
           "File Format Error", kFormatBox, true);
    f.spacing = 1.0f;
  }
  addline(conv, 2, strf("Unit electrode spacing is %6.1f.", f.spacing));
  f.count = readint(data, cur, size);
  if (f.count < 1 || f.count > kOyoCapacity) {
    addbox(conv, strf("Error in number of measurements\nwhich was found to be %d.", f.count), "File Format Error",
           kFormatBox, true);
    return conv;
  }
  addline(conv, 3, strf("Total number of data points is %d.", f.count));
  int found = 0;
  for (int i = 0; i < f.count; ++i) {
    readint(data, cur, size);
    readint(data, cur, size);
    int code[4];
    for (int& c : code) c = readint(data, cur, size);
    // A file that ends before the measurements it announces converts none:
    // a McOhm file cut short, or another kind of file when the numbers
    // before the end were not all measurements of the format.
    if (!numberahead(data, cur, size)) {
      if (found < i || i == 0) addnoformatbox(conv, "OYO McOhm", path);
      else addcutbox(conv, i, f.count);
      return conv;
    }
    const float r = static_cast<float>(readfloat(data, cur, size));
    // The current and potential electrodes C1 and P1 are always on a cable
    // line (codes from 1001 on); a text with other numbers is another kind of file.
    if (code[0] >= 1001 && code[2] >= 1001) ++found;
    skiprestofline(data, cur, size);
    addline(conv, 4, strf("%d  %d  %d  %d  %d  %.3f", i + 1, code[0], code[1], code[2], code[3], r));
    if (code[1] >= kRemoteCode) code[1] = -1;
    if (code[3] >= kRemoteCode) code[3] = -1;
    OyoMeasurement& m = meas[static_cast<size_t>(i)];
    m.c1 = oyoindex(code[0], f.k1, f.k2, f.k3);
    m.c2 = oyoindex(code[1], f.k1, f.k2, f.k3);
    m.p1 = oyoindex(code[2], f.k1, f.k2, f.k3);
    m.p2 = oyoindex(code[3], f.k1, f.k2, f.k3);
    m.r = r;
  }
  if (found == 0) {
    addnoformatbox(conv, "OYO McOhm", path);
    return conv;
  }
  conv.count = f.count;
  conv.later = conv.events.size();
  if (opt.array == 0) {
    opt.array = suggestedarray(meas[0]);
    opt.spacing = f.spacing;
    return conv;
  }

  const float s = opt.spacing > 0 ? opt.spacing : f.spacing;
  const bool general = opt.general == 1 || opt.array == 9;
  std::string body;
  int written = 0;
  for (int i = 0; i < f.count; ++i) {
    const OyoMeasurement& m = meas[static_cast<size_t>(i)];
    const std::string l = general ? generalline(m, opt.array, s) : standardline(m, opt.array, s);
    if (l.empty()) continue;
    body += l;
    ++written;
  }
  conv.count = written;
  if (written == 0) {
    addbox(conv, strf("Error in number of measurements\nwhich was found to be %d.", written), "File Format Error",
           kFormatBox, true);
    return conv;
  }
  std::string out = strf("%s\n%.4f\n", f.title.c_str(), s);
  out += general ? strf("11\n%d\nType of measurement (0=app. resistivity,1=resistance)\n0\n", opt.array == 9 ? 0 : opt.array)
                 : strf("%d\n", opt.array);
  out += strf("%d\n1\n0\n", written);
  conv.text = out + body + kClosingZeros;
  return conv;
}

int convoyo(const ImportCall& call) {
  std::string file = "*.dat", title = "Input OYO McOhm data file";
  if (!openfiledlg(call.w, file, title, 0) || file.empty()) return 1;
  ImportCall in = call;
  in.path = file;
  const int step = call.lineheight > 0 ? call.lineheight : 16;
  std::vector<unsigned char> buf;
  int size = 0;
  const int read = readinput(in, buf, size);
  if (read == 2) return 1;
  if (read == 1) {
    showbox(in, "There is a problem in reading the file\n" + file + ".\nPlease check your disk.", "File Error",
            kFormatBox, false);
    return 1;
  }
  OyoOptions opt;
  const Conversion first = convoyotext(buf.data(), size, file, opt);
  showevents(in, first.events, step);
  if (first.count == 0) return 1;

  oyoarray = opt.array;
  oyogeneral = 0;
  oyospacing = opt.spacing;
  settingsdialogbox("OYOArrayBox", call.w);
  OyoOptions chosen{oyoarray, oyogeneral, oyospacing > 0 ? oyospacing : opt.spacing};
  const Conversion conv = convoyotext(buf.data(), size, file, chosen);
  buf = {};
  const std::vector<ImportEvent> later(conv.events.begin() + static_cast<long>(std::min(conv.later, conv.events.size())),
                                       conv.events.end());
  showevents(in, later, step);
  if (conv.text.empty()) return 1;

  std::string out;
  if (!asksavename(in, "*.dat", "Enter name of KALVORIN data file", out)) return 1;
  // The name itself (without its folder) must start with a digit, a letter
  // or one of the signs between them.
  const PathParts parts = splitpath(out);
  const std::string name = parts.name + parts.ext;
  if (name.empty() || name[0] < '0' || name[0] > 'z') {
    showbox(in, "Invalid file name for KALVORIN data file.\n" + out, "File Error", kFormatBox, true);
    return 1;
  }
  if (writeconversion(in, conv.text, out) != SaveResult::written) return 1;
  showbox(in, "Conversion completed. Data file name is\n" + out + "." + countline(conv.count), "Message", kFormatBox,
          false);
  return 0;
}
