// The SCINTREX SGD importer: the binary records of a SARIS file, one survey data file per run of data records.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "data/paths.h"
#include "data/textscan.h"
#include "dataedit/importframe.h"
#include "platform/platform.h"

namespace {

// Bounds the read loop of convsgdtext whatever the file holds.
constexpr int kSgdRecords = 10000;
constexpr int kSgdData = 10000;
// A position above this marks a remote electrode, which the general array's lines leave out.
constexpr float kRemote = 1000000.0f;

// Little-endian fields from the cursor; past the end every field reads 0
// and the reader remembers that a record went beyond the file.
struct SgdReader {
  // The bytes are borrowed, so the caller's buffer must outlive the reader.
  const unsigned char* p;
  int n;
  int cur = 0;
  // Once set it stays set, so one test after each record covers all the fields read in it.
  bool past = false;
  bool more() const { return cur < n; }
  // Byte i lands in bits 8 * i and up, so the bytes 34 12 (hex) give 0x1234. The cursor moves on
  // even past the end, and k must not exceed 4, the width of the result.
  uint32_t raw(int k) {
    uint32_t v = 0;
    for (int i = 0; i < k; ++i, ++cur) {
      if (cur < n) v |= static_cast<uint32_t>(p[cur]) << (8 * i);
      else past = true;
    }
    return v;
  }
  uint16_t u16() { return static_cast<uint16_t>(raw(2)); }
  int16_t i16() { return static_cast<int16_t>(raw(2)); }
  int32_t i32() { return static_cast<int32_t>(raw(4)); }
  float f32() {
    const uint32_t v = raw(4);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  }
  // The sum is formed in 64 bits so a large k cannot overflow it. A negative k skips nothing, and
  // stopping exactly at the end does not count as going past it.
  void skip(int64_t k) {
    const int64_t to = cur + std::max<int64_t>(0, k);
    if (to > n) past = true;
    cur = static_cast<int>(std::min<int64_t>(n, to));
  }
  // Consumes k bytes whatever they hold and returns at most the first keep of them, up to the
  // first zero byte. After a zero the string's size lags behind i, so nothing that follows it is
  // added.
  std::string text(int k, int keep) {
    std::string s;
    for (int i = 0; i < k; ++i, ++cur) {
      if (cur >= n) past = true;
      if (cur < n && i < keep && static_cast<int>(s.size()) == i && p[cur] != 0) s += static_cast<char>(p[cur]);
    }
    return s;
  }
};

struct SgdDatum {
  float c1, c2, p1, p2, y, rho, ip;
};

// The IP description of the last 0x3100 record.
struct SgdIp {
  int n = 0;       // windows; IP is on when n >= 1
  int domain = 0;  // 1 frequency domain
  int kind = 0;    // frequency domain: 1 phase angle, else percent frequency effect
  float p1 = 0, p2 = 0;
};

// Builds the survey text for one run of data. The body comes first, because the header has to
// state how many lines were really written; the caller gets that number in written.
std::string sgdwrite(const std::string& title, int code, float spacing, const std::vector<SgdDatum>& d,
                     const SgdIp& ip, int& written) {
  std::string body;
  written = 0;
  for (const SgdDatum& x : d) {
    std::string l;
    const float sum = 0.25f * (x.c1 + x.c2 + x.p1 + x.p2);
    const float cp = std::fabs(x.c1 - x.p1), pp = std::fabs(x.p1 - x.p2);
    switch (code) {
      case 1: l = strf("%12.3f  %12.3f  ", sum, cp); break;
      case 2: l = strf("%12.3f  %12.3f  ", 0.5f * (x.c1 + x.p1), cp); break;
      case 3: {
        // The shortest current to potential distance, divided below by the potential spacing: C2,
        // C1, P1, P2 at 0, 2, 6, 8 give 4 / 2 = 2.
        const float m = std::fmin(std::fmin(cp, std::fabs(x.c1 - x.p2)), std::fmin(std::fabs(x.c2 - x.p2), std::fabs(x.c2 - x.p1)));
        l = strf("%12.3f  %12.3f  %12.3f  ", sum, pp, m / pp);
        break;
      }
      case 6: {
        // The mid-point is taken between C1 and the farther potential electrode, and n is negative
        // when P2 lies left of C1. C1, P1, P2 at 10, 6, 4 give xm = 7 and n = -(4 / 2) = -2.
        const float xm = std::fabs(x.p2 - x.c1) > cp ? 0.5f * (x.c1 + x.p2) : 0.5f * (x.c1 + x.p1);
        const float n = x.c1 > x.p2 ? -(cp / pp) : cp / pp;
        l = strf("%12.3f  %12.3f  %12.3f  ", xm, pp, n);
        break;
      }
      case 7: l = strf("%12.3f  %12.3f  %12.3f  ", sum, pp, cp / pp); break;
      case 8: l = strf("%12.3f  %12.3f  ", 0.5f * (x.c1 + x.p1), cp); break;
      default: {
        // The line starts with its number of electrodes. C2 is written only when P2 is near as
        // well; with P2 remote the line holds just C1 and P1.
        const bool c2near = x.c2 <= kRemote, p2near = x.p2 <= kRemote;
        auto el = [](float v) { return strf("  %12.3f  %12.3f", v, 0.0); };
        if (c2near && p2near)
          l = "4" + el(x.c1) + el(x.c2) + el(x.p1) + el(x.p2);
        else if (p2near)
          l = "3" + el(x.c1) + el(x.p1) + el(x.p2);
        else
          l = "2" + el(x.c1) + el(x.p1);
        l += "  ";
        break;
      }
    }
    // The values are appended before the test below, so a non-finite resistivity or IP value drops
    // the datum just as a non-finite geometry does.
    l += strf("%12.3f", x.rho);
    if (ip.n >= 1) l += strf(" %12.3f", x.ip);
    // Coincident electrodes give no finite geometry; such a datum is left out.
    if (l.find("nan") != std::string::npos || l.find("inf") != std::string::npos) continue;
    body += l + "\n";
    ++written;
  }
  std::string out = strf("%s\n%.5f\n%d\n", title.c_str(), spacing, code);
  // Both y values of the equatorial dipole come from the one y of the datum.
  if (code == 8) out += strf("%.5f\n", d.empty() ? 0.0f : d[0].y - d[0].y);
  if (code == 11) out += "0\nType of measurement (0=app. resistivity,1=resistance)\n0\n";
  // The IP flag, the two IP lines after it and the extra column in the body all hang on the same
  // test of ip.n and must change together.
  out += strf("%d\n1\n%d\n", written, ip.n >= 1 ? 1 : 0);
  if (ip.n >= 1) {
    out += ip.domain != 1 ? "Chargeability\nmsec\n" : ip.kind == 1 ? "Phase angle\nmrad\n" : "Percent frequency effect\n0.01 FE\n";
    out += strf("%.5f %.5f\n", ip.p1, ip.p2);
  }
  return out + body + kClosingZeros;
}

// The record identifiers of the format.
bool knownrecord(int id) {
  // Each identifier listed here needs a case in the switch of convsgdtext that consumes its
  // content; otherwise that content would be read as the next record's identifier.
  switch (id) {
    case 0x0001:
    case 0x0100:
    case 0x1002:
    case 0x1004:
    case 0x1008:
    case 0x1100:
    case 0x3100:
    case 0x4100: return true;
    default: return false;
  }
}

}  // namespace

// Appends the array's name to title and returns the array code that sgdwrite switches on. Type 8
// adds " - pole-dipole array" and gives 6; a type not in the table becomes the general array, 11.
int sgdarrayname(int type, std::string& title) {
  struct Row {
    int type;
    const char* suffix;
    int code;
  };
  static const Row rows[] = {{0, " - dipole-dipole array", 3},
                             {8, " - pole-dipole array", 6},
                             {12, " - pole-pole array", 2},
                             {16, " - Wenner-Schlumberger array", 7},
                             {17, " - Wenner array", 1},
                             {32, " - equatorial dipole-dipole array", 8},
                             // No array of their own: written with the general array's lines.
                             {44, " - Lateral pole-pole array", 11},
                             {64, " - Gradient array", 11}};
  for (const Row& r : rows)
    if (r.type == type) {
      title += r.suffix;
      return r.code;
    }
  title += " - general array";
  return 11;
}

// Walks the records one after the other. Setting records change the title, array, spacing and IP
// description for the data that follow; data records gather in pending until another kind of
// record ends the run, and flush turns the run into one output. A size below the minimum returns
// before data is touched, so data may then be null.
Conversion convsgdtext(const unsigned char* data, int size, const std::string& path) {
  Conversion conv;
  int row = 0;
  addline(conv, row++, strf("Reading SCINTREX file %s.", path.c_str()));
  if (size < kMinImportSize) {
    addsizebox(conv, "Error in reading file\n%s\nwith size %d bytes.", path, size, "File Format Error", false);
    return conv;
  }
  SgdReader r{data, size};
  std::string title = "Scintrex record";
  int arraytype = 0;
  float spacing = 1;
  SgdIp ip;
  std::vector<SgdDatum> pending;
  int surveys = 0;
  // Only the title and the pending data start afresh after a survey. Array type, spacing and IP
  // description stay in force until a later record replaces them.
  auto flush = [&]() {
    std::string t = title;
    const int code = sgdarrayname(arraytype, t);
    int written = 0;
    std::string text = sgdwrite(t, code, spacing, pending, ip, written);
    ImportEvent e;
    e.kind = ImportEvent::kOutput;
    // The row of an output event is the index of its text in conv.outputs, so it is taken before
    // the text is pushed. A survey without a written line still pushes an empty text, which keeps
    // the indices in step.
    e.row = static_cast<int>(conv.outputs.size());
    e.text = strf(
        "Survey file number %d.\nThe following survey record was detected.\n%s\nIt has %d data points.\nYou will "
        "now need to enter the name of the\nfile to store the data in KALVORIN format.",
        ++surveys, t.c_str(), written);
    e.caption = "Message";
    e.flags = plat::kMbOk | plat::kMbIconInformation;
    conv.events.push_back(e);
    conv.outputs.push_back(written > 0 ? std::move(text) : std::string());
    conv.count += written;
    pending.clear();
    title = "Scintrex record";
  };
  int records = 0;
  while (records < kSgdRecords) {
    // The end of the file reads as identifier 0 and so ends the loop by the same branch as an
    // unknown identifier. That last identifier is counted too, hence the records - 1 in the
    // closing line.
    const int id = r.more() ? r.u16() : 0;
    ++records;
    // The run must be written before the switch below handles the new record, which may replace
    // the very title, array or spacing that belong to it.
    if (id != 0x0100 && !pending.empty()) flush();
    if (id == 0 || !knownrecord(id)) {
      addline(conv, row++, strf("Unknown Record identifier %x", id));
      // A file whose first record is none of the format's holds no SGD data.
      if (records == 1)
        addbox(conv, "Error in reading file\n" + path + ".", "File Format Error", plat::kMbOk | plat::kMbIconWarning,
               false);
      else
        addbox(conv, "Reading of SGD file completed.", "Message", plat::kMbOk | plat::kMbIconInformation, false);
      break;
    }
    const int length = r.u16();  // read; records are not skipped by it
    switch (id) {
      case 0x0001:
        r.i32();
        // A length of 20 leaves 12 bytes to skip after the field just read; one under 8 leaves
        // none.
        if (length >= 8) r.skip(length - 8);
        break;
      case 0x0100: {
        SgdDatum d{};
        const float xp1 = r.f32();
        d.y = r.f32();
        r.skip(8);
        // P2, C1 and C2 are stored as offsets from P1: P1 at 10 with offsets 5, -5 and 10 gives
        // 15, 5 and 20.
        const float dp2 = r.f32(), dc1 = r.f32(), dc2 = r.f32();
        r.skip(12);
        d.rho = r.f32();
        r.skip(4);
        // The latest IP description decides how long a data record is. With 3 windows and a
        // non-zero domain 6 values are read but only the first 3 averaged; the others must still
        // be consumed to reach the next record.
        const int values = ip.n * (ip.domain != 0 ? 2 : 1);
        double sum = 0;
        for (int i = 0; i < values; ++i) {
          const float v = r.f32();
          if (i < ip.n) sum += v;
        }
        d.ip = ip.n > 0 ? static_cast<float>(sum / ip.n) : 0;
        d.p1 = xp1;
        d.p2 = xp1 + dp2;
        d.c1 = xp1 + dc1;
        d.c2 = xp1 + dc2;
        if (static_cast<int>(pending.size()) < kSgdData) pending.push_back(d);
        break;
      }
      // Nothing here is used, but the exact size must be passed over, since the next identifier is
      // read where the cursor stops.
      case 0x1002: r.skip(24); break;
      case 0x1004: {
        r.skip(36);
        title = r.text(36, 35);
        r.skip(108);
        addline(conv, row++, strf("Survey name %s\n", title.c_str()));
        break;
      }
      case 0x1008: r.skip(108); break;
      case 0x1100: {
        arraytype = r.i16();
        r.skip(22);
        // Replaces a name set by an earlier 0x1004 record: the later of the two before the data
        // gives the title.
        title = r.text(8, 7);
        r.skip(12);
        break;
      }
      case 0x3100: {
        const int domain = r.i16();
        const int kind = r.raw(1);
        r.skip(9);
        const int w1 = r.u16(), w2 = r.u16();
        // Two table values for each window: 4 and 6 windows make 20 values, or 80 bytes. Without
        // windows ip.n becomes 0, and the data records after this one are read without IP values.
        const int tablen = 2 * (w1 + w2);
        float t0 = 0, t1 = 0;
        // The table is read whole; only its first two values are used.
        for (int i = 0; i < tablen; ++i) {
          const float v = static_cast<float>(r.i32());
          if (i == 0) t0 = v;
          if (i == 1) t1 = v;
        }
        ip.n = w1 + w2;
        ip.domain = domain;
        ip.kind = kind;
        if (tablen >= 2) {
          if (domain == 1) {
            ip.p1 = t1 / 1000.0f;
          } else {
            ip.p1 = t0;
            ip.p2 = t1;
          }
        }
        break;
      }
      case 0x4100:
        arraytype = r.i16();
        r.i16();
        spacing = r.f32();
        break;
      default:
        break;
    }
    // A record the file ends inside: the file was cut, and nothing is converted.
    if (r.past) {
      // Surveys already completed are withdrawn too. Their events must go with them, as each holds
      // an index into the outputs just cleared.
      conv.outputs.clear();
      std::erase_if(conv.events, [](const ImportEvent& e) { return e.kind == ImportEvent::kOutput; });
      addcutinbox(conv, records, "record");
      return conv;
    }
  }
  // Data are still pending here only when the record limit stopped the loop inside a run.
  if (!pending.empty()) flush();
  addline(conv, row, strf("Reading of file completed. Total records read %d", records - 1));
  // With a single record counted, the format error box has already been queued.
  if (conv.outputs.empty() && records > 1) addnothingbox(conv, "No survey data were found in the file.");
  return conv;
}

// Converts a work copy of the file and then plays the events in order, asking for an output name
// at each survey. The result is 0 on every path, whether or not a file was written.
int convsgd(const ImportCall& call) {
  if (!plat::fileexists(call.path.c_str())) {
    showbox(call, "File " + call.path + " not found.", "Error Message", plat::kMbOk | plat::kMbIconInformation, false);
    return 0;
  }
  // The records are read from a work copy in the buffer folder, which goes
  // again whatever happens.
  const std::string temp = workfilepath("scintemp.xxx");
  struct Remove {
    std::string path;
    ~Remove() { plat::deletefile(path.c_str()); }
  } remove{temp};
  std::vector<unsigned char> buf;
  int size = 0;
  const int64_t filesize = plat::filesize(call.path.c_str());
  if (filesize >= 0 && filesize < kMinImportSize) {
    // Too short a file needs no copy: convsgdtext only reports its size. A negative file size
    // passes this test and is left to the copy below.
    const Conversion c = convsgdtext(nullptr, static_cast<int>(filesize), call.path);
    showevents(call, c.events);
    return 0;
  }
  ImportCall copy = call;
  copy.path = temp;
  const bool copied = plat::copyfile(call.path.c_str(), temp.c_str());
  // A failed copy is treated like a failed read, and the box names the file the user chose, not
  // the work copy.
  const int read = copied ? readinput(copy, buf, size) : 1;
  if (read == 2) return 0;
  if (read == 1 || size < 0) {
    showbox(call, "Error in reading file\n" + call.path + ".", "File Format Error", plat::kMbOk | plat::kMbIconWarning,
            false);
    return 0;
  }
  const Conversion conv = convsgdtext(buf.data(), size, call.path);
  buf = {};
  for (const ImportEvent& e : conv.events) {
    if (e.kind != ImportEvent::kOutput) {
      // Events are shown singly so that they keep their place between the survey boxes.
      showevents(call, {e});
      continue;
    }
    showbox(call, e.text, e.caption.c_str(), e.flags, false);
    std::string out;
    // Declining a name skips this survey only; the later ones are still offered.
    if (!asksavename(call, "*.dat", "Output file in KALVORIN format", out)) continue;
    const std::string& text = conv.outputs[static_cast<size_t>(e.row)];
    if (!text.empty()) writeconversion(call, text, out);
  }
  return 0;
}
