// The core's program-wide state, handle checks, procedure calls and pixel-surface resizing.
#include "platform/core.h"

#include <algorithm>
#include <cctype>

namespace plat {

Core& core() {
  static Core* c = new Core;  // lives to the end of the process (windows may outlive static destructors)
  return *c;
}

// The handle is only looked up by address, never dereferenced, so a stale one can be tested.
WindowObj* livewindow(Window w) {
  if (!w) return nullptr;
  return core().live.count(w) ? w : nullptr;
}

DcObj* livedc(Dc dc) { return dc && core().objects.count(dc) ? dc : nullptr; }
bool liveobject(const void* p) { return p && core().objects.count(p) != 0; }
void registerobject(const void* p) { core().objects.insert(p); }
void unregisterobject(const void* p) { core().objects.erase(p); }

std::string lowercase(const char* s) {
  std::string r = s ? s : "";
  // std::tolower is undefined for negative values, which a plain char above 127 may have.
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

void Pixmap::resize(int nw, int nh, uint32_t fill) {
  nw = std::max(nw, 0);
  nh = std::max(nh, 0);
  // With an unchanged size the old pixels stay and fill is not applied.
  if (nw == w && nh == h) return;
  std::vector<uint32_t> n(static_cast<size_t>(nw) * static_cast<size_t>(nh), fill);
  int cw = std::min(w, nw), ch = std::min(h, nh);
  // row() still uses the old width while the target steps by nw, so w and h may change only after
  // this copy.
  for (int y = 0; y < ch; ++y) std::copy(row(y), row(y) + cw, n.data() + static_cast<size_t>(y) * nw);
  px.swap(n);
  w = nw;
  h = nh;
}

Colour resolve(const DcObj& dc, Colour c) {
  if (ispaletteindex(c)) {
    unsigned i = c & 0xFFFF;
    const PaletteObj* p = dc.palette;
    if (!p || p->entries.empty()) return kBlack;
    // An index beyond the palette takes its first entry.
    return (i < p->entries.size() ? p->entries[i] : p->entries[0]) & 0xFFFFFF;
  }
  return c & 0xFFFFFF;
}

LResult callproc(WindowObj* w, unsigned msg, WParam wp, LParam lp) {
  if (!w || w->dead || !w->cls.proc) return 0;
  // The counts stay raised during the procedure, so freegraveyard cannot retire a window whose
  // call is still running, and w is still valid for the decrement below.
  ++w->calldepth;
  ++core().calldepth;
  LResult r = w->cls.proc(w, msg, wp, lp);
  --core().calldepth;
  --w->calldepth;
  return r;
}

void freegraveyard() {
  Core& c = core();
  if (c.calldepth > 0 || c.graveyard.empty()) return;
  std::vector<WindowObj*> dead;
  // The list is emptied before any record is torn down.
  dead.swap(c.graveyard);
  for (WindowObj* w : dead) {
    retire(w);
    // retire rebuilds the record with dead false; setting it again makes callproc refuse the old
    // handle.
    w->dead = true;
  }
}

}  // namespace plat
