// The PASI importer: the header's array and spacing, measurement lines of four electrode numbers and a resistance, and the survey data file.
#include <cctype>
#include <cmath>
#include <cstring>

#include "data/progress.h"
#include "data/textscan.h"
#include "dataedit/importframe.h"
#include "platform/platform.h"

namespace {

constexpr int kPasiCapacity = 10000;
constexpr float kPi = 3.14159f;

struct PasiDatum {
  float a, b, m, n;  // positions of A, B, M, N
  float r;           // measured resistance
};

}  // namespace

// Cuts text down, in place, to the value after its first '=' and returns the new length; without
// an '=' the text stays whole and the result is 0. Everything before the value's first letter,
// digit or point is passed over, so "Spacing = 2.5" becomes "2.5" with length 3.
int eqvalue(char* text) {
  char* eq = std::strchr(text, '=');
  if (!eq) return 0;
  char* v = eq + 1;
  while (*v && !std::isalnum(static_cast<unsigned char>(*v)) && *v != '.') ++v;
  const size_t n = std::strlen(v);
  std::memmove(text, v, n + 1);
  return static_cast<int>(n);
}

// Reads the header and keeps the usable measurement lines in a first pass, then works out the
// output lines in a second. An early return leaves conv.text empty, which convpasi takes as
// nothing to save.
Conversion convpasitext(const unsigned char* data, int size, const std::string& path) {
  Conversion conv;
  if (size < kMinImportSize) {
    addsizebox(conv, "Error in reading file\n%s.\nFile size is %d bytes.", path, size, "Error Message", true);
    return conv;
  }
  plat::WorkBuffer<PasiDatum> kept(kPasiCapacity);
  if (!kept.ok()) {
    addmemorybox(conv);
    return conv;
  }
  int row = 0;
  addline(conv, row++, strf("Reading PASI file %s.", path.c_str()));
  if (!textfile(data, size)) {
    addnoformatbox(conv, "PASI", path);
    return conv;
  }
  char line[128];
  int cur = 0;
  readline(data, line, cur, size, 128);
  eqvalue(line);
  trimlead(line);
  addline(conv, row++, line);
  int code = 0;
  const char* name = nullptr;
  // A header line without '=' was left whole by eqvalue, so its own first word is matched here. An
  // empty line falls through to the unrecognised case.
  const char c0 = static_cast<char>(std::tolower(static_cast<unsigned char>(line[0])));
  if (c0 == 'w') {
    code = 1;
    name = "Wenner array";
  } else if (c0 == 'd') {
    code = 3;
    name = "Dipole-dipole array";
  } else if (c0 == 'p' && std::tolower(static_cast<unsigned char>(line[1])) == 'o') {
    code = 6;
    name = "Pole-dipole array";
  } else {
    addbox(conv, std::string("I do not recognise this array.\n") + kImportSupportText, "Message",
           plat::kMbOk | plat::kMbIconWarning, false);
    return conv;
  }
  addline(conv, row++, name);
  readline(data, line, cur, size, 128);
  eqvalue(line);
  addline(conv, row++, line);
  int lc = 0;
  const float s = static_cast<float>(readfloat(line, lc, static_cast<int>(std::strlen(line))));
  addline(conv, row++, strf("Unit electrode spacing is %.2f", s));
  readline(data, line, cur, size, 128);
  const std::string survey = line;
  addline(conv, row++, line);
  readline(data, line, cur, size, 128);
  addline(conv, row++, line);
  addline(conv, row++, "Converting Data");

  const int datarow = row++;
  int count = 0, lines = 0;
  while (size - cur >= 13 && count < kPasiCapacity) {
    const int len = readline(data, line, cur, size, 128);
    if (len == 0) continue;
    // Empty lines are not counted but lines dropped further down are, so a cut message gives the
    // position among the non-empty lines after the header.
    ++lines;
    // The last line of a file that stops short of its five numbers is a cut measurement.
    if (cur >= size) {
      const int numbers = numbercount(line);
      if (numbers > 0 && numbers < 5) {
        addcutinbox(conv, lines);
        return conv;
      }
    }
    addline(conv, datarow, line);
    lc = 0;
    const int a = readint(line, lc, len), b = readint(line, lc, len);
    const int m = readint(line, lc, len), n = readint(line, lc, len);
    const float r = static_cast<float>(readfloat(line, lc, len));
    if (a <= 0 || b <= 0 || m <= 0 || n <= 0) continue;
    // Electrode 1 stands at 0; with a spacing of 2.5, electrode 5 is at 10.
    auto pos = [s](int e) { return static_cast<float>(static_cast<double>(e) - 1.0) * s; };
    kept[static_cast<size_t>(count++)] = {pos(a), pos(b), pos(m), pos(n), r};
  }
  // Fewer than 13 bytes are left unread; some but not all five numbers
  // among them are the start of a measurement the file cut short.
  if (count < kPasiCapacity) {
    // The scan needs terminated text, so the tail is copied into a string first. Once kept is full
    // the unread rest may hold whole measurements, hence the test on count.
    const std::string rest(reinterpret_cast<const char*>(data) + cur, static_cast<size_t>(size - cur));
    const int numbers = numbercount(rest.c_str());
    if (numbers > 0 && numbers < 5) {
      addcutinbox(conv, lines + 1);
      return conv;
    }
  }
  addline(conv, row, strf("Number of data points is %d", count));
  if (count == 0) {
    addbox(conv, "No data.", "Error Message", plat::kMbOk | plat::kMbIconWarning, false);
    return conv;
  }

  std::string body;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const PasiDatum& d = kept[static_cast<size_t>(i)];
    const float ram = std::fabs(d.a - d.m), ran = std::fabs(d.a - d.n);
    const float rbm = std::fabs(d.b - d.m), rbn = std::fabs(d.b - d.n);
    const float dab = std::fabs(d.a - d.b), dmn = std::fabs(d.m - d.n);
    // Pole-dipole drops the two terms of B. For A, M, N, B at 0, 1, 2, 3 the full sum is 1 - 0.5 -
    // 0.5 + 1 = 1, so rho is 2 pi r.
    const float g = code == 6 ? 1 / ram - 1 / ran : 1 / ram - 1 / ran - 1 / rbm + 1 / rbn;
    const float rho = 2 * kPi * d.r / g;
    float x = 0, a = 0, n = 0;
    if (code == 1) {
      // The narrower pair gives a and the wider one gives x at its left end: A and B at 0 and 9
      // with M and N at 3 and 6 give x = 0 and a = 3.
      if (dab > dmn) {
        x = d.a < d.b ? d.a : d.b;
        a = dmn;
      } else {
        x = d.m < d.n ? d.m : d.n;
        a = dab;
      }
    } else if (code == 3) {
      x = std::fmin(std::fmin(d.a, d.b), std::fmin(d.m, d.n));
      a = dab;
      // The shortest current to potential distance in units of a: B, A, M, N at 0, 2, 6, 8 give 4
      // / 2 = 2.
      n = std::fmin(std::fmin(ram, rbn), std::fmin(ran, rbm)) / dab;
    } else {
      a = dmn;
      // The sign of n tells the side of A on which N lies: A, M, N at 6, 4, 3 give n = -2 / 1 =
      // -2.
      if (d.n <= d.a) {
        x = d.n - s;
        n = -ram / dmn;
      } else {
        x = d.a - s;
        n = ram / dmn;
      }
    }
    // Coincident electrodes give no finite value; such a measurement is left out.
    if (!std::isfinite(rho) || !std::isfinite(n)) continue;
    body += code == 1 ? strf("%.5f,%.5f,%.5f\n", x, a, rho) : strf("%.5f,%.5f,%.5f,%.5f\n", x, a, n, rho);
    ++written;
  }
  if (written == 0) {
    addbox(conv, "No data.", "Error Message", plat::kMbOk | plat::kMbIconWarning, false);
    return conv;
  }
  // The header must state written, not count, because measurements may have been left out above.
  conv.text = strf("PASI survey %s\n%.2f\n%d\n%d\n0\n0\n", survey.c_str(), s, code, written) + body + "0\n" +
              kClosingZeros;
  conv.count = written;
  return conv;
}

int convpasi(const ImportCall& call) {
  std::vector<unsigned char> buf;
  int size = 0;
  const int read = readinput(call, buf, size);
  if (read == 2) return 0;
  if (read == 1) {
    showbox(call, "There has been some sort of error in the PASI data file.", "Error Message",
            plat::kMbOk | plat::kMbIconWarning, true);
    return 0;
  }
  const Conversion conv = convpasitext(buf.data(), size, call.path);
  buf = {};
  showevents(call, conv.events);
  if (conv.text.empty()) return 0;
  return saveentered(call, conv) == SaveResult::written ? 1 : 0;
}
