// Font engine: face names to font files, one fixed pixel-size rule, monochrome FreeType rendering, glyph cache.
#include "platform/fonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

#include "platform/core.h"

namespace plat {
namespace {

// Turns a font request into a font file, a whole pixel size and text metrics, and renders one-bit
// glyphs on demand. resolvefont picks a family from the face name, takes the first candidate file
// that exists, works out the pixel size from that file's design metrics and then opens the face at
// that size. FaceSize::glyph draws each character the first time it is asked for. File paths,
// design metrics and opened faces sit in function-local maps that are never emptied, and failed
// lookups are stored there as well.
long g_rendered = 0;

// Initialised on the first call only. A failure stays null for the rest of the run, so callers
// test the result before opening a face.
FT_Library library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return lib;
}

// stat follows symbolic links, so a link to a regular file counts.
bool isfile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Looks for a file name below a folder (depth-first, a few levels).
std::string searchtree(const std::string& dir, const std::string& name, int depth) {
  // The starting folder is depth 0, so folders down to four levels below it are read. The limit
  // also ends the walk when a linked folder leads back to one of its parents.
  if (depth > 4) return {};
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  std::vector<std::string> subdirs;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    std::string full = dir + "/" + n;
    if (n == name && isfile(full)) {
      found = full;
      break;
    }
    struct stat st;
    if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) subdirs.push_back(full);
  }
  closedir(d);
  // Subfolders are searched only after this folder had no match and its handle is closed, so a
  // nearer file wins and the recursion holds one open directory at a time.
  for (size_t i = 0; found.empty() && i < subdirs.size(); ++i) found = searchtree(subdirs[i], name, depth + 1);
  return found;
}

// The Debian folders of the two font packages first, then a search of
// /usr/share/fonts; results are remembered.
std::string locate(const std::string& name) {
  static std::map<std::string, std::string> known;
  auto it = known.find(name);
  if (it != known.end()) return it->second;
  static const char* const kDirs[] = {"/usr/share/fonts/truetype/liberation2/",
                                      "/usr/share/fonts/truetype/liberation/",
                                      "/usr/share/fonts/truetype/dejavu/"};
  std::string path;
  for (const char* d : kDirs) {
    if (isfile(std::string(d) + name)) {
      path = std::string(d) + name;
      break;
    }
  }
  if (path.empty()) path = searchtree("/usr/share/fonts", name, 0);
  // An empty path is stored too: a missing font costs one tree search, and a font installed later
  // is not noticed during the run.
  known[name] = path;
  return path;
}

enum class Family { sans, mono, serif, system, symbol };

// A null face counts as "arial", and names not listed here fall through to sans.
Family familyof(const char* face) {
  std::string f = lowercase(face ? face : "arial");
  if (f == "courier new" || f == "courier" || f == "liberation mono") return Family::mono;
  if (f == "times new roman" || f == "times" || f == "liberation serif") return Family::serif;
  if (f == "system" || f == "fixedsys" || f == "terminal" || f == "system fixed") return Family::system;
  if (f == "symbol") return Family::symbol;
  return Family::sans;
}

// File names of a family, best first: the metric-compatible Liberation face,
// then DejaVu.
std::vector<std::string> candidates(Family fam, bool bold, bool italic) {
  auto lib = [&](const char* base) {
    std::string s = std::string("Liberation") + base + "-";
    if (bold && italic) return s + "BoldItalic.ttf";
    if (bold) return s + "Bold.ttf";
    if (italic) return s + "Italic.ttf";
    return s + "Regular.ttf";
  };
  // DejaVu's regular files carry no style suffix, and the slanted style is named differently by
  // family, hence the slanted parameter: bold italic serif gives "DejaVuSerif-BoldItalic.ttf".
  auto dejavu = [&](const char* base, const char* slanted) {
    std::string s = std::string("DejaVu") + base;
    if (bold && italic) return s + "-Bold" + slanted + ".ttf";
    if (bold) return s + "-Bold.ttf";
    if (italic) return s + "-" + slanted + ".ttf";
    return s + ".ttf";
  };
  switch (fam) {
    // The plain file at the end serves when the styled ones are not installed, so a bold request
    // can end up with regular glyphs.
    case Family::mono: return {lib("Mono"), dejavu("SansMono", "Oblique"), "DejaVuSansMono.ttf"};
    case Family::serif: return {lib("Serif"), dejavu("Serif", "Italic"), "DejaVuSerif.ttf"};
    case Family::system: return {dejavu("SansMono", "Oblique"), "DejaVuSansMono.ttf", "LiberationMono-Regular.ttf"};
    case Family::symbol: return {dejavu("Sans", "Oblique"), "DejaVuSans.ttf"};
    case Family::sans: break;
  }
  return {lib("Sans"), dejavu("Sans", "Oblique"), "LiberationSans-Regular.ttf", "DejaVuSans.ttf"};
}

// The map owns the result, and entries are never erased, so the pointer stays valid for later use.
// Null means the file could not be opened at this size.
FaceSize* facesize(const std::string& path, int ppem) {
  static std::map<std::pair<std::string, int>, std::unique_ptr<FaceSize>> sizes;
  auto key = std::make_pair(path, ppem);
  auto it = sizes.find(key);
  if (it != sizes.end()) return it->second.get();
  FaceSize* result = nullptr;
  FT_Face face = nullptr;
  if (library() && FT_New_Face(library(), path.c_str(), 0, &face) == 0) {
    // Width 0 tells FreeType to use the height for both. A face without units per em is turned
    // down because resolvefont divides by that number.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) == 0 && face->units_per_EM > 0) {
      auto fs = std::make_unique<FaceSize>();
      fs->face = face;
      fs->ppem = ppem;
      fs->unitsperem = face->units_per_EM;
      fs->ascender = face->ascender;
      fs->descender = face->descender;
      fs->maxadvance = face->max_advance_width;
      if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) fs->avgwidth = os2->xAvgCharWidth;
      result = fs.get();
      sizes[key] = std::move(fs);
    } else {
      FT_Done_Face(face);
    }
  }
  // The null entry keeps a bad file from being opened again on every request.
  if (!result) sizes[key] = nullptr;
  return result;
}

// Design metrics of a font file (ppem-independent), read once.
struct Design {
  // In font design units, with desc normally negative, so asc - desc is the full cell height. upem
  // stays 0 when the file could not be read, which resolvefont checks.
  int upem = 0, asc = 0, desc = 0;
};
Design design(const std::string& path) {
  static std::map<std::string, Design> known;
  auto it = known.find(path);
  if (it != known.end()) return it->second;
  Design d;
  FT_Face face = nullptr;
  if (library() && FT_New_Face(library(), path.c_str(), 0, &face) == 0) {
    d.upem = face->units_per_EM;
    d.asc = face->ascender;
    d.desc = face->descender;
    FT_Done_Face(face);
  }
  known[path] = d;
  return d;
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2.
int roundhalfup(double v) { return static_cast<int>(std::floor(v + 0.5)); }

}  // namespace

// A character the font lacks gets index 0, the font's missing-glyph shape. If loading or rendering
// fails, the default Glyph is cached, so the attempt is not repeated.
const Glyph& FaceSize::glyph(uint32_t cp) {
  auto it = glyphs.find(cp);
  if (it != glyphs.end()) return it->second;
  Glyph g;
  FT_Face f = static_cast<FT_Face>(face);
  FT_UInt index = FT_Get_Char_Index(f, cp);
  if (FT_Load_Glyph(f, index, FT_LOAD_TARGET_MONO) == 0 &&
      FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO) == 0) {
    const FT_Bitmap& bm = f->glyph->bitmap;
    g.left = f->glyph->bitmap_left;
    g.top = f->glyph->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.rows = static_cast<int>(bm.rows);
    // Eight pixels to a byte, rows padded to whole bytes: a width of 9 takes 2 bytes.
    g.pitch = (g.width + 7) / 8;
    // The advance is in 64ths of a pixel; adding 32 rounds to the nearest, so 618 gives 650 >> 6 =
    // 10.
    g.advance = static_cast<int>((f->glyph->advance.x + 32) >> 6);
    g.bits.assign(static_cast<size_t>(g.pitch) * g.rows, 0);
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      for (int y = 0; y < g.rows; ++y) {
        // FreeType's rows may be longer than the packed ones here, so source and destination step
        // by their own pitch.
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        std::memcpy(&g.bits[static_cast<size_t>(y) * g.pitch], src, static_cast<size_t>(g.pitch));
      }
    } else {
      // Any other pixel format is dropped, but the advance is kept so that text still moves on.
      g.width = g.rows = 0;
      g.bits.clear();
    }
  }
  ++g_rendered;
  return glyphs.emplace(cp, std::move(g)).first->second;
}

std::string fontfile(const char* face, bool bold, bool italic) {
  for (const std::string& name : candidates(familyof(face), bold, italic)) {
    std::string p = locate(name);
    if (!p.empty()) return p;
  }
  return {};
}

ResolvedFont resolvefont(const FontSpec& spec) {
  ResolvedFont r;
  Family fam = familyof(spec.face);
  r.symbol = fam == Family::symbol;
  bool bold = spec.weight >= 600;
  std::string path = fontfile(spec.face, bold, spec.italic);
  int height = spec.height == 0 ? 16 : spec.height;
  Design d = path.empty() ? Design{} : design(path);
  // The size rule: a positive height is the cell height (ascent + descent of
  // the font's design), a negative one the em size; the pixel size is an
  // integer so that hinting gives the same pixels everywhere.
  if (d.upem > 0 && d.asc - d.desc > 0) {
    double cell = d.asc - d.desc;
    int ppem;
    if (height > 0) {
      // With upem 2048, asc 1854 and desc -434 the cell is 2288, so height 16 gives 14.32, rounded
      // to 14 pixels. Going the other way, height -14 gives a cell of 15.64, rounded to 16.
      ppem = std::max(1, roundhalfup(height * d.upem / cell));
      r.tm.height = height;
    } else {
      ppem = -height;
      r.tm.height = std::max(1, roundhalfup(ppem * cell / d.upem));
    }
    r.tm.ascent = roundhalfup(r.tm.height * d.asc / cell);
    // Taken as the remainder, not rounded by itself, so that ascent and descent always add up to
    // the height.
    r.tm.descent = r.tm.height - r.tm.ascent;
    r.tm.internalleading = std::max(0, r.tm.height - ppem);
    r.fs = facesize(path, ppem);
  }
  if (r.fs) {
    double scale = static_cast<double>(r.fs->ppem) / r.fs->unitsperem;
    // Without a usable average in the font, the advance of 'x' stands in, which renders and caches
    // that glyph.
    r.tm.avecharwidth = r.fs->avgwidth > 0 ? roundhalfup(r.fs->avgwidth * scale) : r.fs->glyph('x').advance;
    r.tm.maxcharwidth = roundhalfup(r.fs->maxadvance * scale);
  } else {
    // No font file: keep sensible figures so that layouts still work.
    if (r.tm.height <= 0) r.tm.height = height > 0 ? height : -height;
    // For height 16 this gives ascent 12, descent 4 and width 8.
    r.tm.ascent = r.tm.height * 4 / 5;
    r.tm.descent = r.tm.height - r.tm.ascent;
    r.tm.avecharwidth = std::max(1, r.tm.height / 2);
    r.tm.maxcharwidth = r.tm.avecharwidth;
  }
  // The weight asked for, even when the file found has another.
  r.tm.weight = spec.weight;
  return r;
}

// Symbol letters become Greek code points because the symbol family is drawn from ordinary Unicode
// fonts: 'C' gives 0x3A7. Values from 0x80 to 0x9F go through the Windows-1252 table only when
// valid is false; everything else is returned unchanged.
uint32_t codepoint(uint32_t c, bool valid, bool symbol) {
  if (symbol && c < 0x80) {
    // Greek letters of the Symbol character set, 'A'..'Z' and 'a'..'z'.
    static const uint16_t kUpper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                        0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                        0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
    static const uint16_t kLower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                        0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                        0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
    if (c >= 'A' && c <= 'Z') return kUpper[c - 'A'];
    if (c >= 'a' && c <= 'z') return kLower[c - 'a'];
  }
  if (!valid && c >= 0x80 && c <= 0x9F) {
    static const uint16_t k1252[32] = {0x20AC, 0x81,   0x201A, 0x192,  0x201E, 0x2026, 0x2020, 0x2021,
                                       0x2C6,  0x2030, 0x160,  0x2039, 0x152,  0x8D,   0x17D,  0x8F,
                                       0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x2DC,  0x2122, 0x161,  0x203A, 0x153,  0x9D,   0x17E,  0x178};
    return k1252[c - 0x80];
  }
  return c;
}

// Counts render attempts, failed ones included, but not cache hits, so an unchanged figure after
// drawing means that every glyph came from the cache.
long glyphsrendered() { return g_rendered; }

}  // namespace plat
