// The BGS importer: records of a resistance and four electrode coordinates, the line direction and unit spacing found from them, the chosen array's lines and the topography.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "data/progress.h"
#include "data/textscan.h"
#include "dataedit/importframe.h"
#include "platform/platform.h"
#include "settings/dialogs.h"
#include "settings/dialogtable.h"

namespace {

// Turns a file of resistance records into the text of an inversion data file in two passes.
// convbgs reads the file into memory and runs convbgstext once with array code 0, which only
// checks the records and counts them. After the user has named the output and picked an array, it
// runs the same parser again on the same buffer to build the text. Each kept record carries its
// electrode distances, from which the geometric factor, the unit spacing and the array's own
// columns are worked out. addelec gathers the distinct electrode heights when a topography block
// is needed.
constexpr int kBgsCapacity = 12001;
// A record is v[0] the resistance, v[1] and v[2] read but not used, v[3] to v[14] the x, y, z of
// four electrodes, and v[15] to v[22] the whole numbers that show its shape.
constexpr int kRecordNumbers = 23;
constexpr float kPi = 3.14159f;

struct BgsRecord {
  float r;                  // measured resistance
  float x[4], y[4], z[4];   // electrodes E1 .. E4
  // Named by electrode pair: r31 is from E3 to E1. z plays no part in them.
  float r31, r32, r41, r42; // distances in the (x, y) plane
};

float planedist(const BgsRecord& b, int i, int j) {
  return std::hypot(b.x[i] - b.x[j], b.y[i] - b.y[j]);
}

// The next number of the file is written as a whole number ("12", "-3"),
// not with a point or an exponent.
bool wholenumberahead(const unsigned char* data, int cur, int size) {
  // Skips separators and other text up to the first character that can start a number; cur is a
  // copy, so the caller's position does not move.
  while (cur < size && !(data[cur] == '+' || data[cur] == '-' || data[cur] == '.' || (data[cur] >= '0' && data[cur] <= '9')))
    ++cur;
  if (cur < size && (data[cur] == '+' || data[cur] == '-')) ++cur;
  const int digits = cur;
  while (cur < size && data[cur] >= '0' && data[cur] <= '9') ++cur;
  // A leading point, as in ".5", leaves no digits and is refused here.
  if (cur == digits) return false;
  return cur >= size || !(data[cur] == '.' || data[cur] == 'e' || data[cur] == 'E' || data[cur] == 'd' || data[cur] == 'D');
}

// A null result is how convbgstext knows that no array has been chosen, as with code 0 on the
// first pass.
const char* bgsarrayname(int code) {
  switch (code) {
    case 1: return "Wenner";
    case 2: return "Pole-pole";
    case 3: return "Dipole-dipole";
    case 6: return "Pole-dipole";
    case 8: return "Equatorial dipole-dipole";
    case 7: return "Wenner-Schlumberger";
    default: return nullptr;
  }
}

}  // namespace

// Adds an electrode unless one already lies within a hundredth of the tolerance, so with 5 the
// limit is 0.05. The first height met for a position is the one kept. Returns the new count, which
// the caller must pass back in; a count of 0 starts an empty list.
int addelec(float tolerance, float position, float z, std::vector<float>& positions, std::vector<float>& zs,
            int count) {
  for (int i = 0; i < count; ++i)
    if (std::fabs(positions[static_cast<size_t>(i)] - position) < 0.01f * tolerance) return count;
  positions.resize(static_cast<size_t>(count));
  zs.resize(static_cast<size_t>(count));
  positions.push_back(position);
  zs.push_back(z);
  return count + 1;
}

// With a code that bgsarrayname does not know, the result has a count but no text. With a known
// one, text is filled only on success, and count becomes the number of lines written.
Conversion convbgstext(const unsigned char* data, int size, const std::string& path, int array) {
  Conversion conv;
  if (size < kMinImportSize) {
    addsizebox(conv, "Error in reading file\n%s.\nFile size is %d bytes.", path, size, "File Error", false);
    return conv;
  }
  plat::WorkBuffer<BgsRecord> kept(kBgsCapacity);
  if (!kept.ok()) {
    addmemorybox(conv);
    return conv;
  }
  addline(conv, 0, strf("Converting file %s.", path.c_str()));
  char line[128];
  int cur = 0;
  readline(data, line, cur, size, 128);
  const std::string title = line;
  // A binary file holds no records: the loop below finds none.
  int count = 0, records = 0, shapedrecords = 0;
  if (!textfile(data, size)) cur = size;
  float dmin = 1000000.0f;
  bool topo = false;
  // records counts every record begun, count only those kept. Reading stops once the buffer is
  // full.
  while (numberahead(data, cur, size) && count < kBgsCapacity) {
    ++records;
    float v[kRecordNumbers];
    // The eight numbers that end a record are whole numbers in the format.
    bool shaped = true;
    for (int k = 0; k < kRecordNumbers; ++k) {
      // The file ends inside a record: a BGS file cut short, or another kind
      // of file when the records before were not all of the format.
      if (k == kRecordNumbers - 1 && !numberahead(data, cur, size)) {
        // The broken record is already in records but not in shapedrecords, so equal to records -
        // 1 means that every earlier one had the format. With no earlier record there is nothing
        // to judge by.
        if (shapedrecords < records - 1 || records == 1)
          addbox(conv, "Error in format of file\n" + path + ".", "Error Message", plat::kMbOk | plat::kMbIconWarning,
                 true);
        else
          addcutinbox(conv, records);
        conv.count = 0;
        return conv;
      }
      if (k >= kRecordNumbers - 8 && !wholenumberahead(data, cur, size)) shaped = false;
      v[k] = static_cast<float>(readfloat(data, cur, size));
    }
    // A record of another shape is no record of the format; like one
    // without a positive resistance it is passed over whole.
    if (!shaped) continue;
    ++shapedrecords;
    // Written as a negation so that a NaN is passed over too.
    if (!(v[0] > 0)) continue;
    BgsRecord b{};
    b.r = v[0];
    for (int e = 0; e < 4; ++e) {
      b.x[e] = v[3 + 3 * e];
      b.y[e] = v[4 + 3 * e];
      b.z[e] = v[5 + 3 * e];
    }
    b.r31 = planedist(b, 2, 0);
    b.r32 = planedist(b, 2, 1);
    b.r41 = planedist(b, 3, 0);
    b.r42 = planedist(b, 3, 1);
    // Each distance becomes a divisor in the geometric factor, so a zero would spoil it.
    if (!(b.r31 > 0) || !(b.r32 > 0) || !(b.r41 > 0) || !(b.r42 > 0)) continue;
    dmin = std::min({dmin, b.r31, b.r32, b.r41, b.r42});
    if (b.z[2] != b.z[0]) topo = true;
    kept[static_cast<size_t>(count++)] = b;
  }
  if (count == 0) {
    addbox(conv, "Error in format of file\n" + path + ".", "Error Message", plat::kMbOk | plat::kMbIconWarning, true);
    return conv;
  }
  conv.count = count;
  const char* name = bgsarrayname(array);
  // Marks where the events of the second pass begin; convbgs has already shown the ones before it.
  conv.later = conv.events.size();
  if (!name) return conv;

  // Line direction and the equatorial dipole length from the first record.
  const BgsRecord& f = kept[0];
  bool alongx = std::fabs(f.x[2] - f.x[0]) > 0.99f * dmin;
  float dipole = 0;
  // Here the E3-E4 dipole lies across the line, so a spread in y means that the line runs along x.
  if (array == 8) {
    const float dy = std::fabs(f.y[2] - f.y[3]);
    alongx = dy > 0.01f * dmin;
    dipole = alongx ? dy : std::fabs(f.x[2] - f.x[3]);
  }
  addline(conv, 0, title);
  addline(conv, 1, strf("%s array", name));
  addline(conv, 2, strf("Number of datum points is %d.", count));

  std::string body;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const BgsRecord& b = kept[static_cast<size_t>(i)];
    auto pos = [&](int e) { return alongx ? b.x[e] : b.y[e]; };
    const float d12 = planedist(b, 0, 1), d34 = planedist(b, 2, 3);
    // For E1, E2, E3, E4 at 0, 3, 1, 2 this is 1 - 1/2 - 1/2 + 1 = 1, so rho is 2 pi times the
    // resistance.
    const float g = 1 / b.r31 - 1 / b.r32 - 1 / b.r41 + 1 / b.r42;
    float rho = 2 * kPi * b.r / g;
    std::string l;
    switch (array) {
      case 1:
        // The closer pair is taken as the one at the left end and its separation as the spacing.
        // With the positions 0, 3, 1, 2, d34 is 1 and d12 is 3, so the line gets position 0 and
        // spacing 1.
        l = d34 > d12 ? strf("%.5f,%.5f,%.5f", std::min(pos(2), pos(3)), d12, rho)
                      : strf("%.5f,%.5f,%.5f", std::min(pos(0), pos(1)), d34, rho);
        break;
      case 2:
        rho = 2 * kPi * b.r * b.r31;
        l = strf("%.5f,%.5f,%.5f", std::min(pos(0), pos(2)), std::fabs(pos(0) - pos(2)), rho);
        break;
      case 3: {
        const float a = d34;
        // The third column is the gap between the dipoles in units of a: with E2, E1, E3, E4 at 0,
        // 1, 3, 4 it is min(2, 4) / 1 = 2.
        l = strf("%.5f,%.5f,%.5f,%.5f", std::min({pos(0), pos(1), pos(2), pos(3)}), a, std::min(b.r31, b.r42) / a,
                 rho);
        break;
      }
      case 6: {
        rho = 2 * kPi * b.r / (1 / b.r31 - 1 / b.r32);
        const float a = d12;
        // The sign of the third column tells which side E3 is on. With E2, E1, E3 at 0, 1, 3 the
        // line gets position 0, a = 1 and -2.
        l = pos(2) >= pos(1) ? strf("%.5f,%.5f,%.5f,%.5f", pos(1), a, -b.r31 / a, rho)
                             : strf("%.5f,%.5f,%.5f,%.5f", pos(2), a, b.r31 / a, rho);
        break;
      }
      case 7:
        l = d34 > d12 ? strf("%.5f,%.5f,%.4f,%.5f", std::min(pos(2), pos(3)), d12, b.r31 / d12, rho)
                      : strf("%.5f,%.5f,%.5f,%.5f", std::min(pos(0), pos(1)), d34, b.r31 / d34, rho);
        break;
      default:  // equatorial dipole-dipole
        l = alongx ? strf("%.5f,%.5f,%.5f", std::min(b.x[2], b.x[0]), b.r31, rho)
                   : strf("%.5f,%.5f,%.5f", std::min(b.y[2], b.y[0]), std::fabs(b.y[2] - b.y[0]), rho);
        break;
    }
    // Electrodes that make the factor infinite give no value to invert.
    if (!std::isfinite(rho) || l.find("nan") != std::string::npos || l.find("inf") != std::string::npos) continue;
    body += l + "\n";
    ++written;
  }
  if (written == 0) {
    // Nothing to convert: the refusal counts no datum points.
    conv.count = 0;
    addbox(conv, "Error in format of file\n" + path + ".", "Error Message", plat::kMbOk | plat::kMbIconWarning, true);
    return conv;
  }

  std::string out = strf("%s\n%.2f\n%d\n", title.c_str(), dmin, array);
  if (array == 8) out += strf("%.5f\n", dipole);
  // Uses written, not count, because skipped records have no line in body; this is why the body is
  // built before the header.
  out += strf("%d\n0\n0\n", written) + body;
  if (!topo) {
    out += "0\n";
  } else {
    std::vector<float> tp, tz;
    auto pos = [&](const BgsRecord& b, int e) { return alongx ? b.x[e] : b.y[e]; };
    int n = addelec(dmin, pos(kept[0], 2), kept[0].z[2], tp, tz, 0);
    // Pole-pole and equatorial data take heights from E1 and E3 only, and pole-dipole leaves out
    // E4.
    const bool e2 = array != 2 && array != 8, e4 = array != 6 && array != 2 && array != 8;
    for (int i = 0; i < count; ++i) {
      const BgsRecord& b = kept[static_cast<size_t>(i)];
      n = addelec(dmin, pos(b, 2), b.z[2], tp, tz, n);
      n = addelec(dmin, pos(b, 0), b.z[0], tp, tz, n);
      if (e2) n = addelec(dmin, pos(b, 1), b.z[1], tp, tz, n);
      if (e4) n = addelec(dmin, pos(b, 3), b.z[3], tp, tz, n);
    }
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    // Sorts indices rather than the positions, so that each height stays with its position.
    std::stable_sort(order.begin(), order.end(), [&](int p, int q) { return tp[static_cast<size_t>(p)] < tp[static_cast<size_t>(q)]; });
    out += strf("2\n%d\n", n);
    for (int i : order) out += strf("%.5f, %.5f\n", tp[static_cast<size_t>(i)], tz[static_cast<size_t>(i)]);
  }
  out += kClosingZeros;
  conv.text = out;
  conv.count = written;
  return conv;
}

int convbgs(const ImportCall& call) {
  std::vector<unsigned char> buf;
  int size = 0;
  const int read = readinput(call, buf, size);
  if (read == 2) return 0;
  if (read == 1) {
    showbox(call, "I cannot find the file\n" + call.path + ".", "Error Message", plat::kMbOk | plat::kMbIconWarning,
            true);
    showbox(call, "Error in format of file\n" + call.path + ".", "Error Message", plat::kMbOk | plat::kMbIconWarning,
            true);
    return 0;
  }
  // Bad files are refused here, before the user is asked for a name or an array.
  const Conversion first = convbgstext(buf.data(), size, call.path, 0);
  showevents(call, first.events);
  if (first.count == 0) return 0;
  plat::messagebox(call.w, kAskNameEnter, "Message", plat::kMbOk | plat::kMbIconInformation);
  clearpaint(call.w);
  std::string out;
  if (!asksavename(call, "*.dat", "Output file in KALVORIN format", out)) return 1;
  // The dialog preselects pole-dipole; Cancel converts with it.
  bgsarray = 6;
  settingsdialogbox("BGSArrayBox", call.w);
  const Conversion conv = convbgstext(buf.data(), size, call.path, bgsarray);
  buf = {};
  // Only the events from the mark onwards are shown, since the first pass showed the rest; the min
  // keeps the start inside the list.
  std::vector<ImportEvent> later(conv.events.begin() + static_cast<long>(std::min(conv.later, conv.events.size())),
                                 conv.events.end());
  showevents(call, later);
  if (conv.text.empty()) return 0;
  if (writeconversion(call, conv.text, out) != SaveResult::written) return 1;
  showbox(call, completiontext(out, conv.count, ""), "Message", plat::kMbOk | plat::kMbIconWarning, true);
  return 1;
}
