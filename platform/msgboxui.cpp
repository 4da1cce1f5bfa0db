// The drawn message box: wrapped text, an icon, and OK, OK/Cancel, Yes/No or Yes/No/Cancel buttons laid out to fit.
#include <algorithm>

#include "platform/dialogui.h"
#include "platform/modalui.h"

namespace plat {
namespace {

// Shows a modal message box by measuring the wrapped text, building a dialog description sized to
// fit it, and running that description until a button answers. modalmessagebox keeps one BoxState
// per call on its own stack and lists it in boxes() while the dialog runs. boxproc receives that
// state with the init message, stores the window in it, and finds it again by window for later
// messages. The button list from buttonsof drives the layout, the starting focus and the check of
// incoming commands alike.
constexpr int kMargin = 12;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 24;
constexpr int kButtonGap = 8;
constexpr int kIconId = 20;
constexpr int kTextId = 21;

struct BoxButton {
  int id;
  const char* label;
};

// Order matters: buttons are laid out left to right in this order, and index 1 is the one
// kMbDefButton2 selects, so Cancel in an OK/Cancel box but No in a Yes/No/Cancel box.
std::vector<BoxButton> buttonsof(unsigned flags) {
  switch (flags & kMbButtonMask) {
    case kMbOkCancel: return {{kIdOk, "OK"}, {kIdCancel, "Cancel"}};
    case kMbYesNo: return {{kIdYes, "&Yes"}, {kIdNo, "&No"}};
    case kMbYesNoCancel: return {{kIdYes, "&Yes"}, {kIdNo, "&No"}, {kIdCancel, "Cancel"}};
    default: return {{kIdOk, "OK"}};
  }
}

// What the box procedure needs; one per open box (boxes nest).
struct BoxState {
  Window dlg = nullptr;
  unsigned flags = 0;
};
std::vector<BoxState*>& boxes() {
  static std::vector<BoxState*> b;
  return b;
}
// Null until the init message has stored the window, so boxproc ignores anything that arrives
// earlier.
BoxState* boxof(Window dlg) {
  for (BoxState* b : boxes())
    if (b->dlg == dlg) return b;
  return nullptr;
}

// A filled shape with a one-pixel outline.
void shape(Dc dc, Colour fill, Colour outline, bool circle, const Point* pts, int n, const Rect& r) {
  Brush b = createsolidbrush(fill);
  Pen p = createpen(PenStyle::solid, 1, outline);
  Brush ob = selectobject(dc, b);
  Pen op = selectobject(dc, p);
  if (circle)
    ellipse(dc, r.left, r.top, r.right, r.bottom);
  else
    polygon(dc, pts, n);
  // The old brush and pen go back first, so neither new object is still selected when it is
  // deleted.
  selectobject(dc, ob);
  selectobject(dc, op);
  deleteobject(b);
  deleteobject(p);
}

void glyph(Dc dc, const char* text, Colour c, int size) {
  Font f = createfont("Arial", size, 700);
  Font of = selectobject(dc, f);
  setbkmode(dc, kTransparent);
  settextcolor(dc, c);
  Size s = gettextextent(dc, text);
  textout(dc, (kIconSize - s.cx) / 2, (kIconSize - s.cy) / 2 + 1, text);
  selectobject(dc, of);
  deleteobject(f);
}

void drawicon(Dc dc, unsigned icon) {
  // Painted before the choice of icon, so an unknown icon value leaves a plain square.
  ui::fillcolour(dc, Rect{0, 0, kIconSize, kIconSize}, ui::kFace);
  Rect all{0, 0, kIconSize, kIconSize};
  switch (icon) {
    case kMbIconWarning: {
      const Point tri[3] = {{kIconSize / 2, 1}, {kIconSize - 1, kIconSize - 2}, {0, kIconSize - 2}};
      shape(dc, rgb(255, 208, 0), ui::kText, false, tri, 3, all);
      glyph(dc, "!", ui::kText, 22);
      break;
    }
    case kMbIconInformation:
      shape(dc, rgb(0, 64, 192), rgb(0, 32, 128), true, nullptr, 0, all);
      glyph(dc, "i", ui::kLight, 24);
      break;
    case kMbIconQuestion:
      shape(dc, rgb(0, 64, 192), rgb(0, 32, 128), true, nullptr, 0, all);
      glyph(dc, "?", ui::kLight, 24);
      break;
    case kMbIconError:
      shape(dc, rgb(200, 0, 0), rgb(128, 0, 0), true, nullptr, 0, all);
      glyph(dc, "X", ui::kLight, 22);
      break;
    default:
      break;
  }
}

intptr_t boxproc(Window dlg, unsigned msg, WParam wp, LParam lp) {
  BoxState* st = boxof(dlg);
  if (msg == kMsgInitDialog) {
    st = reinterpret_cast<BoxState*>(lp);
    st->dlg = dlg;
    // The default button starts with the focus.
    std::vector<BoxButton> bs = buttonsof(st->flags);
    if ((st->flags & kMbDefButton2) && bs.size() > 1) {
      setfocus(getdlgitem(dlg, bs[1].id));
      // Focus was placed by hand, so the result differs from the 1 below, following the dialog
      // convention that 0 keeps it there.
      return 0;
    }
    return 1;
  }
  if (!st) return 0;
  if (msg == kMsgPaint) {
    if (Window icon = getdlgitem(dlg, kIconId)) drawicon(getdc(icon), st->flags & kMbIconMask);
    return 0;
  }
  if (msg != kMsgCommand) return 0;
  int id = static_cast<int>(loword(wp));
  std::vector<BoxButton> bs = buttonsof(st->flags);
  // Only ids of buttons in this box end it; Cancel in a Yes/No box is swallowed and the box stays
  // open.
  bool present = std::any_of(bs.begin(), bs.end(), [&](const BoxButton& b) { return b.id == id; });
  if (present) {
    enddialog(dlg, id);
  } else if (id == kIdCancel && bs.size() == 1) {
    enddialog(dlg, kIdOk);  // Esc closes a box that has only OK
  }
  return 1;
}

// '&' in a message is a literal character, not a mnemonic mark.
std::string literal(const char* text) {
  std::string s;
  for (const char* p = text; *p; ++p) {
    if (*p == '&') s += '&';
    s += *p;
  }
  return s;
}

}  // namespace

int modalmessagebox(Window owner, const char* text, const char* caption, unsigned flags) {
  unsigned icon = flags & kMbIconMask;
  std::vector<BoxButton> bs = buttonsof(flags);
  Surface scratch = createsurface(8, 8);
  Dc dc = surfacedc(scratch);
  // Five eighths of the screen within limits: 640 pixels give 400, while 1024 would give 640 and
  // is cut to 560.
  int maxwidth = std::clamp(screenwidth() * 5 / 8, 200, 560);
  std::string body = literal(text ? text : "");
  std::vector<std::string> lines = ui::wraptext(dc, body, maxwidth);
  int textw = 0;
  for (const std::string& l : lines) textw = std::max(textw, ui::labelwidth(dc, l));
  deletesurface(scratch);
  int lineh = ui::dialogmetrics().height;
  int texth = static_cast<int>(lines.size()) * lineh;

  int textx = kMargin + (icon ? kIconSize + kMargin : 0);
  int buttonsw = static_cast<int>(bs.size()) * kButtonWidth + (static_cast<int>(bs.size()) - 1) * kButtonGap;
  // The button row sets a minimum width: three buttons need 3 * 80 + 2 * 8 = 256, plus margins
  // 280, however short the text.
  int cx = std::max(textx + textw + kMargin, buttonsw + 2 * kMargin);
  int top = std::max(texth, icon ? kIconSize : 0);
  int cy = kMargin + top + kMargin + kButtonHeight + kMargin;

  ui::DialogSpec spec;
  spec.name = "#messagebox";
  spec.caption = caption ? caption : "";
  spec.cx = cx;
  spec.cy = cy;
  if (icon) spec.controls.push_back({ControlKind::staticframe, kIconId, "", Rect{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize}, 0});
  // Centres text shorter than the icon beside it; a 16-pixel line starts at 12 + (32 - 16) / 2 =
  // 20.
  int ty = kMargin + (top - texth) / 2;
  spec.controls.push_back({ControlKind::statictext, kTextId, body, Rect{textx, ty, textx + textw + 2, ty + texth}, 0});
  int bx = (cx - buttonsw) / 2, by = cy - kMargin - kButtonHeight;
  // Must pick the same button as the focus choice in boxproc.
  size_t def = (flags & kMbDefButton2) && bs.size() > 1 ? 1 : 0;
  for (size_t i = 0; i < bs.size(); ++i) {
    ControlKind k = i == def ? ControlKind::defpushbutton : ControlKind::pushbutton;
    spec.controls.push_back({k, bs[i].id, bs[i].label, Rect{bx, by, bx + kButtonWidth, by + kButtonHeight}, kCtlTabStop});
    bx += kButtonWidth + kButtonGap;
  }

  if (icon) messagebeep(icon);
  BoxState st;
  st.flags = flags;
  // Listed before the dialog runs, because boxproc looks the state up while rundialog is still
  // busy.
  boxes().push_back(&st);
  intptr_t r = ui::rundialog(spec, owner, boxproc, reinterpret_cast<LParam>(&st), false);
  // Removed by address before st goes out of scope, or the list would keep a dangling pointer.
  boxes().erase(std::find(boxes().begin(), boxes().end(), &st));
  // A negative result means no button was reported, so the default button's id is returned; a
  // Yes/No box with kMbDefButton2 gives kIdNo.
  return r < 0 ? (bs.size() == 1 ? kIdOk : (flags & kMbDefButton2 ? bs[1].id : bs[0].id)) : static_cast<int>(r);
}

}  // namespace plat
