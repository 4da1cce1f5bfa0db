// The layer's dialog controls: buttons, check boxes, radio buttons, group boxes, static text, edit fields, scroll bars and drawing frames.
//
// Sections: 1 control records, 2 buttons, 3 static text and frames, 4 edit
// fields, 5 scroll bars, 6 the control procedure and registration, 7 services.
//
// Texts live in the window text and check states and scroll positions in the
// core's control values, so the dialog services and the controls agree.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <unordered_map>

#include "platform/dialogui.h"
#include "platform/utf8.h"

namespace plat::ui {

// registercontrols gives six of these names one shared procedure. That procedure recognises a list
// by comparing the class name at creation, because a list has no kind of its own.
const char* const kDialogClass = "#dialog";
const char* const kButtonClass = "#button";
const char* const kStaticClass = "#static";
const char* const kEditClass = "#edit";
const char* const kScrollClass = "#scrollbar";
const char* const kFrameClass = "#frame";
const char* const kListClass = "#list";

namespace {

// ---- 1. control records -------------------------------------------------------------------
constexpr int kDefaultEditLimit = 30000;

// One record serves every kind of control, so each kind uses just some of the fields. It is made
// on kMsgCreate and erased on kMsgDestroy. The map does not move its elements when it grows, so a
// pointer from record() stays valid while other controls are created, until this control's own
// record is erased.
struct Control {
  ControlKind kind = ControlKind::statictext;
  unsigned style = 0;
  Window parent = nullptr;  // kept: the parent may be gone by the time the control is destroyed
  bool pressed = false;     // button held down by the mouse
  bool framepainted = false;
  // edit fields
  // Caret and anchor are byte offsets of the UTF-8 text, always on character boundaries.
  int caret = 0;            // caret before the character at this offset
  int anchor = -1;          // other end of the selection, -1 when none
  int scrollx = 0;          // pixels of text scrolled out at the left
  int limit = kDefaultEditLimit;  // bytes
  // scroll bars
  bool dragging = false;
  int dragoffset = 0;       // pointer y minus thumb top while dragging
  // Last position reported during the drag. paintscroll shows this instead of the stored position,
  // so the thumb follows the pointer even when the parent does not move the bar while tracking.
  int dragpos = 0;
  // lists
  bool islist = false;
  std::vector<ListItem> items;
  // Index of the selected item, -1 when none. topitem is the index of the first row shown.
  int sel = -1;
  int topitem = 0;
};

// The map lives inside the function so that it is constructed on first use, whatever the order of
// static initialisation in other units.
std::unordered_map<Window, Control>& controls() {
  static std::unordered_map<Window, Control> c;
  return c;
}

// The controls of each dialog in creation order (Tab order, radio groups).
std::unordered_map<Window, std::vector<Window>>& children() {
  static std::unordered_map<Window, std::vector<Window>> c;
  return c;
}

Control* record(Window w) {
  auto it = controls().find(w);
  return it == controls().end() ? nullptr : &it->second;
}

// The parent gets the control id and the code packed in one parameter and the window itself in the
// other. A control without a parent notifies nobody.
void notify(Window w, unsigned code) {
  Window parent = getparent(w);
  if (parent) sendmessage(parent, kMsgCommand, makewparam(static_cast<unsigned>(getdlgctrlid(w)), code),
                          reinterpret_cast<LParam>(w));
}

void redraw(Window w) { invalidaterect(w, nullptr, false); }

Rect clientof(Window w) {
  Rect r;
  getclientrect(w, &r);
  return r;
}

// The check state is looked up by parent and control id, not in the record. A state other than
// kChecked counts as unchecked.
bool checked(Window w) { return isdlgbuttonchecked(getparent(w), getdlgctrlid(w)) == kChecked; }

// ---- 2. buttons ----------------------------------------------------------------------------
void paintpush(Window w, Dc dc, const Control& c) {
  Rect r = clientof(w);
  fillcolour(dc, r, kFace);
  bool isdefault = c.kind == ControlKind::defpushbutton;
  bool focus = getfocus() == w;
  Rect body = r;
  if (isdefault || focus) {
    // The button Enter presses has a dark outer frame.
    line(dc, r.left, r.top, r.right - 1, r.top, kText);
    line(dc, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, kText);
    line(dc, r.left, r.top, r.left, r.bottom - 1, kText);
    line(dc, r.right - 1, r.top, r.right - 1, r.bottom - 1, kText);
    // The frame takes one pixel on each side, so the edge and the focus outline are placed inside
    // it.
    body = Rect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  if (c.pressed) {
    line(dc, body.left, body.top, body.right - 1, body.top, kShadow);
    line(dc, body.left, body.top, body.left, body.bottom - 1, kShadow);
  } else {
    raisededge(dc, body, false);
  }
  std::string text = windowtext(w);
  int tw = labelwidth(dc, text);
  int th = dialogmetrics().height;
  // A held button draws its label one pixel right and down, in step with the sunken look of its
  // edge.
  int shift = c.pressed ? 1 : 0;
  int x = r.left + (r.width() - tw) / 2 + shift;
  int y = r.top + (r.height() - th) / 2 + shift;
  if (iswindowenabled(w)) {
    drawlabel(dc, x, y, text, kText);
  } else {
    // The light copy goes first, one pixel lower right, and the shadow copy on top of it. That
    // gives the engraved look of a disabled label; in the other order the light copy would cover
    // the dark one.
    drawlabel(dc, x + 1, y + 1, text, kLight);
    drawlabel(dc, x, y, text, kShadow);
  }
  if (focus) focusrect(dc, Rect{body.left + 3, body.top + 3, body.right - 3, body.bottom - 3});
}

// Check boxes and radio buttons: the mark at the left, the label after it.
void paintmark(Window w, Dc dc, const Control& c) {
  Rect r = clientof(w);
  fillcolour(dc, r, kFace);
  const int box = 13;
  int top = r.top + (r.height() - box) / 2;
  bool on = checked(w);
  bool enabled = iswindowenabled(w);
  if (c.kind == ControlKind::checkbox) {
    Rect b{r.left, top, r.left + box, top + box};
    fillcolour(dc, Rect{b.left + 2, b.top + 2, b.right - 1, b.bottom - 1}, enabled ? kFieldBg : kFace);
    sunkenedge(dc, b);
    if (on) {
      // A tick of three strokes.
      Colour tc = enabled ? kText : kShadow;
      // Each pass draws the same two strokes one pixel lower. Measured from the box corner, the
      // first runs (3,5) to (5,7) to (9,3) and the last (3,7) to (5,9) to (9,5), which makes a
      // tick three pixels thick.
      for (int k = 0; k < 3; ++k) {
        line(dc, b.left + 3, b.top + 5 + k, b.left + 5, b.top + 7 + k, tc);
        line(dc, b.left + 5, b.top + 7 + k, b.left + 9, b.top + 3 + k, tc);
      }
    }
  } else {
    // The previous brush and pen are kept because the ones made here must be selected out of the
    // surface before they can be deleted.
    Brush oldb = selectobject(dc, createsolidbrush(enabled ? kFieldBg : kFace));
    Pen oldp = selectobject(dc, createpen(PenStyle::solid, 1, kShadow));
    ellipse(dc, r.left, top, r.left + 12, top + 12);
    if (on) {
      // selectobject returns the object it displaces, so this selects the dot's brush and deletes
      // the circle's in one step. The next line does the same for the pen.
      deleteobject(selectobject(dc, createsolidbrush(enabled ? kText : kShadow)));
      deleteobject(selectobject(dc, createpen(PenStyle::solid, 1, enabled ? kText : kShadow)));
      ellipse(dc, r.left + 4, top + 4, r.left + 8, top + 8);
    }
    deleteobject(selectobject(dc, oldb));
    deleteobject(selectobject(dc, oldp));
  }
  std::string text = windowtext(w);
  int tx = r.left + box + 4;
  int ty = r.top + (r.height() - dialogmetrics().height) / 2;
  int tw = drawlabel(dc, tx, ty, text, enabled ? kText : kShadow);
  // The outline follows the label's width but stops at the right edge of the control when the
  // label is too long.
  if (getfocus() == w) focusrect(dc, Rect{tx - 2, ty - 1, std::min(tx + tw + 2, r.right), ty + dialogmetrics().height + 1});
}

void paintgroup(Window w, Dc dc) {
  Rect r = clientof(w);
  std::string text = windowtext(w);
  int th = dialogmetrics().height;
  fillcolour(dc, r, kFace);
  // The frame starts half a text height down, so its top line runs through the middle of the
  // caption. The fill below then cuts a gap from 2 pixels before the caption to 2 pixels after it,
  // and the caption is drawn last. The order matters, since the fill would erase a caption drawn
  // earlier.
  etchedframe(dc, Rect{r.left, r.top + th / 2, r.right, r.bottom});
  if (!text.empty()) {
    int tw = labelwidth(dc, text);
    fillcolour(dc, Rect{r.left + 6, r.top, std::min(r.left + 10 + tw, r.right), r.top + th}, kFace);
    drawlabel(dc, r.left + 8, r.top, text, iswindowenabled(w) ? kText : kShadow);
  }
}

// ---- 3. static text and frames --------------------------------------------------------------
void paintstatic(Window w, Dc dc, const Control& c) {
  Rect r = clientof(w);
  fillcolour(dc, r, kFace);
  std::vector<std::string> lines = wraptext(dc, windowtext(w), r.width());
  int y = r.top;
  Colour col = iswindowenabled(w) ? kText : kShadow;
  for (const std::string& l : lines) {
    // Lines that would start below the control are dropped; one that starts inside it is still
    // drawn.
    if (y >= r.bottom) break;
    int tw = labelwidth(dc, l);
    int x = r.left;
    if (c.style & kCtlCentre) x = r.left + (r.width() - tw) / 2;
    // Tested after centring, so right alignment wins when both style bits are set.
    if (c.style & kCtlRight) x = r.right - tw;
    drawlabel(dc, x, y, l, col);
    y += dialogmetrics().height;
  }
}

// ---- 4. edit fields --------------------------------------------------------------------------
int textx(Dc dc, const std::string& t, int n) {
  // The width of the first n bytes of t. It must be measured in the dialog font, the one paintedit
  // draws with, or caret and selection would drift from the glyphs. n has to lie on a character
  // boundary. The surface gets its former font back.
  Font old = selectobject(dc, dialogfont());
  int w = gettextextent(dc, t.c_str(), n).cx;
  selectobject(dc, old);
  return w;
}

constexpr int kEditPad = 3;  // pixels between the sunken edge and the text

// The record is not const here: painting also pulls the caret into range and adjusts the
// horizontal scroll.
void paintedit(Window w, Dc dc, Control& c) {
  Rect r = clientof(w);
  bool ro = (c.style & kCtlReadOnly) || !iswindowenabled(w);
  fillcolour(dc, r, ro ? kFace : kFieldBg);
  sunkenedge(dc, r);
  std::string t = windowtext(w);
  // The window text can be replaced without going through this control's editing code, so the
  // caret may point past the end of a shorter text.
  c.caret = std::clamp(c.caret, 0, static_cast<int>(t.size()));
  int inner = r.width() - 2 * kEditPad - 2;
  // Keep the caret in view.
  int cx = textx(dc, t, c.caret);
  // Scrolls just far enough to show the caret. In a field 100 pixels wide inner is 92, so a caret
  // at 150 with scrollx 0 sets scrollx to 58. If the caret then moves to 20, the next line sets
  // scrollx to 20.
  if (cx - c.scrollx > inner) c.scrollx = cx - inner;
  if (cx < c.scrollx) c.scrollx = cx;
  int x0 = r.left + kEditPad + 1 - c.scrollx;
  int y0 = r.top + (r.height() - dialogmetrics().height) / 2;
  Rect clip{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
  // Draw into a scratch surface so that text never spills over the edge.
  Surface s = createsurface(clip.width(), clip.height());
  Dc sd = surfacedc(s);
  if (!sd) return;
  fillcolour(sd, Rect{0, 0, clip.width(), clip.height()}, ro ? kFace : kFieldBg);
  Font oldf = selectobject(sd, dialogfont());
  setbkmode(sd, kTransparent);
  settextcolor(sd, iswindowenabled(w) ? kText : kShadow);
  // The scratch surface starts at the corner of clip, so client positions are shifted by it. With
  // r.left 0 and scrollx 58, x0 is -54 and ox is -56, and the start of the text falls outside the
  // surface.
  int ox = x0 - clip.left, oy = y0 - clip.top;
  textout(sd, ox, oy, t.c_str(), static_cast<int>(t.size()));
  bool focus = getfocus() == w;
  // The selection shows just while the field has the focus. The selected bytes are drawn a second
  // time over the highlight, at the x measured for their start.
  if (focus && c.anchor >= 0 && c.anchor != c.caret) {
    int a = std::min(c.anchor, c.caret), b = std::max(c.anchor, c.caret);
    int sx = ox + textx(dc, t, a), ex = ox + textx(dc, t, b);
    fillcolour(sd, Rect{sx, oy, ex, oy + dialogmetrics().height}, kSelectBg);
    settextcolor(sd, kSelectText);
    textout(sd, sx, oy, t.c_str() + a, b - a);
  }
  // A read-only field can show a selection but gets no caret.
  if (focus && !(c.style & kCtlReadOnly)) {
    int px = ox + cx;
    line(sd, px, oy, px, oy + dialogmetrics().height - 1, kText);
  }
  selectobject(sd, oldf);
  // Only the area inside the sunken edge is copied back, so the edge drawn earlier survives.
  bitblt(dc, clip.left, clip.top, clip.width(), clip.height(), sd, 0, 0);
  deletesurface(s);
}

// An anchor that sits on the caret is an empty selection and counts as none.
bool hasselection(const Control& c) { return c.anchor >= 0 && c.anchor != c.caret; }

// Removes the selected text; true when there was one.
bool deleteselection(std::string& t, Control& c) {
  if (!hasselection(c)) {
    // A leftover anchor equal to the caret is dropped too; otherwise the edit that follows would
    // move the caret away from it and create a selection nobody made.
    c.anchor = -1;
    return false;
  }
  // The anchor may lie on either side of the caret. For "abcdef" with anchor 4 and caret 1, three
  // bytes from offset 1 are erased, leaving "aef" with the caret at 1.
  int a = std::min(c.anchor, c.caret), b = std::max(c.anchor, c.caret);
  t.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
  c.caret = a;
  c.anchor = -1;
  return true;
}

// Stores the text, asks for a repaint and tells the parent. The callers that edit or replace text
// set the caret and anchor first, so the record already fits the new text when the parent's
// handler runs.
void settext(Window w, const std::string& t) {
  setwindowtext(w, t.c_str());
  redraw(w);
  notify(w, kNotifyChange);
}

void editchar(Window w, Control& c, unsigned ch) {
  if (c.style & kCtlReadOnly) return;
  std::string t = windowtext(w);
  c.caret = std::clamp(c.caret, 0, static_cast<int>(t.size()));
  // Backspace comes in as a character, so it has to be handled before the filter that drops
  // control characters.
  if (ch == kKeyBack) {
    if (!deleteselection(t, c)) {
      if (c.caret == 0) return;
      // The whole character before the caret, however many bytes it takes.
      const int start = utf8::prev(t, c.caret);
      t.erase(static_cast<size_t>(start), static_cast<size_t>(c.caret - start));
      c.caret = start;
    }
    settext(w, t);
    return;
  }
  // A character message carries a code point; control characters type nothing.
  if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) return;
  const std::string bytes = utf8::encode(ch);
  // An empty encoding types nothing and leaves the selection as it was.
  if (bytes.empty()) return;
  // Tested before the selection is removed, so a refused character does not delete what was
  // selected.
  if ((c.style & kCtlNumber) && (ch < '0' || ch > '9')) {
    messagebeep(0);
    return;
  }
  bool replaced = deleteselection(t, c);
  // The limit counts bytes, not characters: with limit 5 and the text "abcd", a two-byte character
  // is refused because 4 + 2 is 6. The selection is removed first, so replacing text frees room.
  // If the character still does not fit, the removal stands and must be stored, since t is a local
  // copy.
  if (static_cast<int>(t.size() + bytes.size()) > c.limit) {
    if (replaced) settext(w, t);
    messagebeep(0);
    return;
  }
  t.insert(static_cast<size_t>(c.caret), bytes);
  c.caret += static_cast<int>(bytes.size());
  settext(w, t);
}

void editkey(Window w, Control& c, unsigned key, unsigned mods) {
  std::string t = windowtext(w);
  int n = static_cast<int>(t.size());
  int to = c.caret;
  switch (key) {
    case kKeyLeft:
      // Without Shift, a selection collapses to its left end rather than moving the caret one
      // character on. The right key does the same with the right end.
      to = hasselection(c) && !(mods & kKeyModShift) ? std::min(c.caret, c.anchor) : utf8::prev(t, c.caret);
      break;
    case kKeyRight:
      to = hasselection(c) && !(mods & kKeyModShift) ? std::max(c.caret, c.anchor) : utf8::next(t, c.caret);
      break;
    case kKeyHome: to = 0; break;
    case kKeyEnd: to = n; break;
    case kKeyDelete:
      if (c.style & kCtlReadOnly) return;
      // Removes the selection if there is one, otherwise the whole character after the caret. At
      // the end of the text it changes nothing and sends no notification.
      if (!deleteselection(t, c)) {
        if (c.caret >= n) return;
        t.erase(static_cast<size_t>(c.caret), static_cast<size_t>(utf8::next(t, c.caret) - c.caret));
      }
      settext(w, t);
      return;
    default:
      return;
  }
  to = std::clamp(to, 0, n);
  if (mods & kKeyModShift) {
    // The first move with Shift pins the anchor at the old caret, and later ones leave it there.
    // In plain ASCII text, Shift+Right twice from offset 2 gives anchor 2 and caret 4.
    if (c.anchor < 0) c.anchor = c.caret;
  } else {
    c.anchor = -1;
  }
  c.caret = to;
  redraw(w);
}

// The character position nearest to client x.
int hitchar(Window w, const Control& c, int x) {
  std::string t = windowtext(w);
  Dc dc = getdc(w);
  // Undoes the offset paintedit applies: the text starts one pixel after the padding and is
  // shifted left by scrollx.
  int target = x - kEditPad - 1 + c.scrollx;
  int best = 0;
  for (int i = 0, n = static_cast<int>(t.size()); i < n;) {
    const int after = utf8::next(t, i);
    int mid = (textx(dc, t, i) + textx(dc, t, after)) / 2;
    // Midpoints rise from left to right, so the last one passed decides. With one-byte characters
    // 8 pixels wide, target 11 passes the midpoint 4 but not 12 and gives offset 1. A click left
    // of the text gives 0, one beyond it the end.
    if (target >= mid) best = after;
    i = after;
  }
  return best;
}

// ---- 5. scroll bars ----------------------------------------------------------------------------
struct ScrollGeometry {
  int arrow;      // height of each arrow button
  int tracktop;   // first pixel of the track
  int trackbot;   // one past the last
  int thumb;      // thumb height
  int thumbtop;   // thumb position
};

// Painting, hit testing and dragging all use these numbers, so they must agree. pos is a parameter
// so that a drag can be shown before the position is stored.
ScrollGeometry scrollgeometry(Window w, int pos) {
  Rect r = clientof(w);
  ScrollGeometry g;
  // The arrows are square until the bar is shorter than twice its width, then they share the
  // height. At 16 by 20 each is 10 high, and no track or thumb is left.
  g.arrow = std::min(r.width(), r.height() / 2);
  g.tracktop = g.arrow;
  g.trackbot = r.height() - g.arrow;
  g.thumb = std::min(r.width(), std::max(g.trackbot - g.tracktop, 0));
  int mn = 0, mx = 0;
  getscrollrange(w, kBarControl, &mn, &mx);
  // The distance the thumb can travel. A bar 16 by 100 has arrows of 16, a track from 16 to 84 and
  // a thumb of 16, so span is 52. Position 5 in a range of 0 to 10 puts the thumb at 16 + 26 = 42.
  // An empty range or no span leaves it at the top of the track.
  int span = g.trackbot - g.tracktop - g.thumb;
  g.thumbtop = g.tracktop;
  if (mx > mn && span > 0)
    g.thumbtop += static_cast<int>(static_cast<long long>(span) * (std::clamp(pos, mn, mx) - mn) / (mx - mn));
  return g;
}

// The scroll position a thumb top would stand for.
int thumbvalue(Window w, int thumbtop) {
  // Just the track and thumb sizes are used here, and they do not depend on the position, so 0
  // will do.
  ScrollGeometry g = scrollgeometry(w, 0);
  int mn = 0, mx = 0;
  getscrollrange(w, kBarControl, &mn, &mx);
  int span = g.trackbot - g.tracktop - g.thumb;
  if (span <= 0 || mx <= mn) return mn;
  int off = std::clamp(thumbtop - g.tracktop, 0, span);
  // Adding half the span rounds to the nearest position instead of down. With span 52 and range 0
  // to 10, an offset of 24 gives (240 + 26) / 52 = 5, where plain division would give 4. The
  // product is formed in long long so that a large range does not overflow it.
  return mn + static_cast<int>((static_cast<long long>(off) * (mx - mn) + span / 2) / span);
}

void arrowglyph(Dc dc, const Rect& r, bool up, Colour col) {
  // Four rows, each wider than the one before. The tip of an up arrow is at cy - 2 with the rows
  // going down; a down arrow starts at cy + 1 and goes up.
  int cx = r.left + r.width() / 2, cy = r.top + r.height() / 2;
  for (int k = 0; k < 4; ++k) {
    int y = up ? cy - 2 + k : cy + 1 - k;
    line(dc, cx - k, y, cx + k, y, col);
  }
}

void paintscroll(Window w, Dc dc, const Control& c) {
  Rect r = clientof(w);
  int pos = c.dragging ? c.dragpos : getscrollpos(w, kBarControl);
  ScrollGeometry g = scrollgeometry(w, pos);
  fillcolour(dc, Rect{r.left, g.tracktop, r.right, g.trackbot}, rgb(236, 233, 216));
  bool enabled = iswindowenabled(w);
  Rect up{r.left, r.top, r.right, g.arrow};
  Rect down{r.left, g.trackbot, r.right, r.bottom};
  for (const Rect& b : {up, down}) {
    fillcolour(dc, b, kFace);
    raisededge(dc, b, false);
  }
  arrowglyph(dc, up, true, enabled ? kText : kShadow);
  arrowglyph(dc, down, false, enabled ? kText : kShadow);
  if (g.thumb > 0) {
    Rect t{r.left, g.thumbtop, r.right, g.thumbtop + g.thumb};
    fillcolour(dc, t, kFace);
    raisededge(dc, t, false);
  }
  if (getfocus() == w && g.thumb > 4) focusrect(dc, Rect{r.left + 3, g.thumbtop + 3, r.right - 3, g.thumbtop + g.thumb - 3});
}

void sendscroll(Window w, unsigned code, int pos) {
  Window parent = getparent(w);
  if (!parent) return;
  sendmessage(parent, kMsgVScroll, makewparam(code, static_cast<unsigned>(pos)), reinterpret_cast<LParam>(w));
}

// The bar does not move itself: it sends a request and leaves the new position to the parent. The
// position is read again for the second message so that it includes what the parent set in answer
// to the first.
void scrollrequest(Window w, unsigned code) {
  sendscroll(w, code, getscrollpos(w, kBarControl));
  sendscroll(w, kScrollEndScroll, getscrollpos(w, kBarControl));
}

void scrollmouse(Window w, Control& c, unsigned msg, int y) {
  ScrollGeometry g = scrollgeometry(w, getscrollpos(w, kBarControl));
  if (msg == kMsgLButtonDown || msg == kMsgLButtonDblClk) {
    if (focusable(w)) setfocus(w);
    // The zones are tested from top to bottom, so each test can rely on the ones before. With the
    // thumb at 42 to 57, y 70 asks for a page down, and y 45 starts a drag.
    if (y < g.arrow) {
      scrollrequest(w, kScrollLineUp);
    } else if (y >= g.trackbot) {
      scrollrequest(w, kScrollLineDown);
    } else if (y < g.thumbtop) {
      scrollrequest(w, kScrollPageUp);
    } else if (y >= g.thumbtop + g.thumb) {
      scrollrequest(w, kScrollPageDown);
    } else {
      c.dragging = true;
      // Keeps the grabbed spot under the pointer. A press at y 45 on a thumb at 42 stores 3, so
      // moving to y 60 asks for a thumb top of 57.
      c.dragoffset = y - g.thumbtop;
      c.dragpos = getscrollpos(w, kBarControl);
    }
  } else if (msg == kMsgMouseMove && c.dragging) {
    int v = thumbvalue(w, y - c.dragoffset);
    // Moves that stay within the same position are not reported, so the parent hears of each
    // change once.
    if (v != c.dragpos) {
      c.dragpos = v;
      redraw(w);
      sendscroll(w, kScrollThumbTrack, v);
    }
  } else if (msg == kMsgLButtonUp && c.dragging) {
    // Cleared first, so that painting goes back to the stored position. Unless the parent stores
    // dragpos when it gets the next message, the thumb returns to where it was.
    c.dragging = false;
    sendscroll(w, kScrollThumbPosition, c.dragpos);
    sendscroll(w, kScrollEndScroll, getscrollpos(w, kBarControl));
    redraw(w);
  }
}

void scrollkey(Window w, unsigned key) {
  switch (key) {
    case kKeyUp: scrollrequest(w, kScrollLineUp); break;
    case kKeyDown: scrollrequest(w, kScrollLineDown); break;
    case kKeyPageUp: scrollrequest(w, kScrollPageUp); break;
    case kKeyPageDown: scrollrequest(w, kScrollPageDown); break;
    case kKeyHome: scrollrequest(w, kScrollTop); break;
    case kKeyEnd: scrollrequest(w, kScrollBottom); break;
    default: break;
  }
}

// ---- 5b. lists --------------------------------------------------------------------------------
constexpr int kListBar = 16;  // width of a list's own scroll bar

// One pixel above the text and one below; paintlist draws the text at y + 1.
int rowheight() { return dialogmetrics().height + 2; }

int visiblerows(Window w) {
  // The 4 pixels are the sunken edge at top and bottom. A client height of 100 with rows of 15
  // gives 96 / 15 = 6. Even a very low list counts as having one row.
  Rect r = clientof(w);
  return std::max(1, (r.height() - 4) / rowheight());
}

// The bar is no child window: paintlist draws it and listmouse tests for it, and both must ask
// here so that they agree.
bool listhasbar(Window w, const Control& c) { return static_cast<int>(c.items.size()) > visiblerows(w); }

// Scrolls by the least amount that shows the selected row, then keeps the last page filled. With
// 20 items, 6 rows and topitem 0, selecting item 9 moves topitem to 4; the largest value allowed
// is 14.
void clamptop(Window w, Control& c) {
  int rows = visiblerows(w);
  int maxtop = std::max(0, static_cast<int>(c.items.size()) - rows);
  if (c.sel >= 0) {
    if (c.sel < c.topitem) c.topitem = c.sel;
    if (c.sel >= c.topitem + rows) c.topitem = c.sel - rows + 1;
  }
  c.topitem = std::clamp(c.topitem, 0, maxtop);
}

void folderglyph(Dc dc, int x, int y) {
  fillcolour(dc, Rect{x, y + 1, x + 6, y + 3}, rgb(200, 160, 40));
  fillcolour(dc, Rect{x, y + 3, x + 14, y + 12}, rgb(240, 200, 80));
  line(dc, x, y + 11, x + 13, y + 11, rgb(160, 120, 20));
  line(dc, x + 13, y + 3, x + 13, y + 11, rgb(160, 120, 20));
}

void paintlist(Window w, Dc dc, Control& c) {
  Rect r = clientof(w);
  fillcolour(dc, r, kFieldBg);
  sunkenedge(dc, r);
  bool bar = listhasbar(w, c);
  int right = r.right - 2 - (bar ? kListBar : 0);
  int rows = visiblerows(w);
  bool focus = getfocus() == w;
  int h = rowheight();
  for (int i = 0; i < rows && c.topitem + i < static_cast<int>(c.items.size()); ++i) {
    const ListItem& it = c.items[static_cast<size_t>(c.topitem + i)];
    int y = r.top + 2 + i * h;
    bool selected = c.topitem + i == c.sel;
    Rect row{r.left + 2, y, right, y + h};
    // Without the focus the selected row stays marked, but in the face colour and with normal
    // text.
    if (selected) fillcolour(dc, row, focus ? kSelectBg : kFace);
    int x = row.left + 2;
    if (it.folder) {
      folderglyph(dc, x, y + (h - 12) / 2);
      x += 18;
    }
    // Item texts are file names: '&' is a character, not a mark.
    Font of = selectobject(dc, dialogfont());
    setbkmode(dc, kTransparent);
    settextcolor(dc, selected && focus ? kSelectText : kText);
    textout(dc, x, y + 1, it.text.c_str(), static_cast<int>(it.text.size()));
    selectobject(dc, of);
    if (selected && focus) focusrect(dc, row);
  }
  if (bar) {
    Rect b{right, r.top + 2, r.right - 2, r.bottom - 2};
    fillcolour(dc, b, rgb(236, 233, 216));
    Rect up{b.left, b.top, b.right, b.top + kListBar}, down{b.left, b.bottom - kListBar, b.right, b.bottom};
    for (const Rect& a : {up, down}) {
      fillcolour(dc, a, kFace);
      raisededge(dc, a, false);
    }
    arrowglyph(dc, up, true, kText);
    arrowglyph(dc, down, false, kText);
    // The room the thumb can move in: the height less two arrows and the thumb, each kListBar
    // high. A bar of 96 leaves 48, so with 20 items, 6 rows and topitem 7 the thumb sits 48 * 7 /
    // 14 = 24 pixels below the arrow.
    int track = b.height() - 3 * kListBar;
    int maxtop = std::max(1, static_cast<int>(c.items.size()) - rows);
    int ty = up.bottom + (track > 0 ? track * c.topitem / maxtop : 0);
    Rect t{b.left, ty, b.right, ty + kListBar};
    fillcolour(dc, t, kFace);
    raisededge(dc, t, false);
  }
}

void listselect(Window w, Control& c, int index, bool tellparent) {
  if (c.items.empty()) return;
  // Callers may step past either end and rely on this clamp. Up on item 0 asks for -1, which
  // becomes 0 again and so sends no notification.
  index = std::clamp(index, 0, static_cast<int>(c.items.size()) - 1);
  bool changed = index != c.sel;
  c.sel = index;
  clamptop(w, c);
  redraw(w);
  // Sent last, when selection and scrolling are settled, so a parent that calls listselection from
  // its handler gets the new index.
  if (changed && tellparent) notify(w, kNotifySelChange);
}

void listkey(Window w, Control& c, unsigned key) {
  int rows = visiblerows(w);
  int n = static_cast<int>(c.items.size());
  switch (key) {
    case kKeyUp: listselect(w, c, c.sel - 1, true); break;
    case kKeyDown: listselect(w, c, c.sel + 1, true); break;
    // A page moves one row less than is visible, so one row stays in common.
    case kKeyPageUp: listselect(w, c, c.sel - rows + 1, true); break;
    case kKeyPageDown: listselect(w, c, c.sel + rows - 1, true); break;
    case kKeyHome: listselect(w, c, 0, true); break;
    case kKeyEnd: listselect(w, c, n - 1, true); break;
    default:
      // A letter jumps to the next item that starts with it.
      if (key < 0x100 && std::isalnum(static_cast<int>(key))) {
        for (int k = 1; k <= n; ++k) {
          // Starts after the selected item and wraps, reaching the selected one last: with 5 items
          // and item 3 selected the order is 4, 0, 1, 2, 3. With no selection, sel is -1 and the
          // search starts at 0. An empty list never enters the loop, so there is no division by
          // zero.
          int i = (c.sel + k + n) % n;
          const std::string& t = c.items[static_cast<size_t>(i)].text;
          if (!t.empty() && std::toupper(static_cast<unsigned char>(t[0])) == static_cast<int>(key)) {
            listselect(w, c, i, true);
            break;
          }
        }
      }
      break;
  }
}

void listmouse(Window w, Control& c, unsigned msg, int x, int y) {
  Rect r = clientof(w);
  if (focusable(w)) setfocus(w);
  int rows = visiblerows(w);
  if (listhasbar(w, c) && x >= r.right - 2 - kListBar) {
    int maxtop = std::max(0, static_cast<int>(c.items.size()) - rows);
    // Within the bar, the arrows scroll by one row, and the upper and lower halves of the rest by
    // a page. The selection does not change.
    if (y < r.top + 2 + kListBar) c.topitem -= 1;
    else if (y >= r.bottom - 2 - kListBar) c.topitem += 1;
    else if (y < r.top + r.height() / 2) c.topitem -= rows - 1;
    else c.topitem += rows - 1;
    // clamptop is not used here because it would pull the view straight back to the selected row.
    c.topitem = std::clamp(c.topitem, 0, maxtop);
    redraw(w);
    return;
  }
  int i = c.topitem + (y - r.top - 2) / rowheight();
  // The check on y is needed because integer division rounds toward zero: a click at y 1 gives -1
  // / 15 = 0 and would otherwise hit the first row shown.
  if (y < r.top + 2 || i >= static_cast<int>(c.items.size())) return;
  listselect(w, c, i, true);
  // Sent after the selection change, so the parent finds the clicked item already selected.
  if (msg == kMsgLButtonDblClk) notify(w, kNotifyDblClk);
}

// ---- 6. the control procedure and registration -------------------------------------------------
bool isbutton(ControlKind k) {
  return k == ControlKind::pushbutton || k == ControlKind::defpushbutton || k == ControlKind::checkbox ||
         k == ControlKind::radiobutton;
}

void paint(Window w, Dc dc, Control& c) {
  // Tested before the kind, since a list's record still holds some other kind that would pick the
  // wrong painter.
  if (c.islist) {
    paintlist(w, dc, c);
    return;
  }
  switch (c.kind) {
    case ControlKind::pushbutton:
    case ControlKind::defpushbutton: paintpush(w, dc, c); break;
    case ControlKind::checkbox:
    case ControlKind::radiobutton: paintmark(w, dc, c); break;
    case ControlKind::groupbox: paintgroup(w, dc); break;
    case ControlKind::edit: paintedit(w, dc, c); break;
    case ControlKind::vscrollbar: paintscroll(w, dc, c); break;
    case ControlKind::staticframe:
      // Painted once; afterwards it keeps what the dialog procedure drew.
      if (!c.framepainted) fillcolour(dc, clientof(w), kFace);
      c.framepainted = true;
      break;
    case ControlKind::statictext: paintstatic(w, dc, c); break;
  }
}

LResult controlproc(Window w, unsigned msg, WParam wp, LParam lp) {
  if (msg == kMsgCreate) {
    const auto* ci = reinterpret_cast<const CreateInfo*>(lp);
    // The creation parameter must point to a ControlSpec or be null. What is needed is copied here
    // and the pointer is not kept.
    const auto* spec = ci ? static_cast<const ControlSpec*>(ci->param) : nullptr;
    Control c;
    if (spec) {
      c.kind = spec->kind;
      c.style = spec->style;
      c.caret = static_cast<int>(spec->text.size());
    }
    c.parent = getparent(w);
    // A window freed without a destroy message (a test reset) may have left a
    // record under the same address.
    if (Control* stale = record(w)) {
      auto old = children().find(stale->parent);
      // Without this the handle would stay in the list of the former parent, or be listed twice
      // under the same one.
      if (old != children().end()) std::erase(old->second, w);
    }
    c.islist = ci && ci->classname && std::strcmp(ci->classname, kListClass) == 0;
    controls()[w] = c;
    children()[c.parent].push_back(w);
    return 0;
  }
  Control* c = record(w);
  if (!c) return defwindowproc(w, msg, wp, lp);
  switch (msg) {
    case kMsgDestroy: {
      // The list is looked up while the record still exists, because erasing the record leaves c
      // dangling.
      auto it = children().find(c->parent);
      controls().erase(w);
      if (it != children().end()) {
        std::erase(it->second, w);
        if (it->second.empty()) children().erase(it);
      }
      return 0;
    }
    case kMsgEraseBkgnd:
      return 1;  // paint covers the whole control
    case kMsgPaint: {
      PaintInfo pi;
      Dc dc = beginpaint(w, &pi);
      if (dc) paint(w, dc, *c);
      endpaint(w, &pi);
      return 0;
    }
    case kMsgSetFocus:
    case kMsgKillFocus:
      if (msg == kMsgKillFocus) {
        // Losing the focus cancels a held button, so a later release does not click it. An edit
        // field loses its selection.
        c->pressed = false;
        if (c->kind == ControlKind::edit) c->anchor = -1;
      }
      redraw(w);
      return 0;
    case kMsgLButtonDown:
    case kMsgLButtonDblClk:
      if (c->islist) {
        listmouse(w, *c, msg, lparamx(lp), lparamy(lp));
      } else if (isbutton(c->kind)) {
        if (focusable(w)) setfocus(w);
        // The press just marks the button; the click happens on release.
        c->pressed = true;
        redraw(w);
      } else if (c->kind == ControlKind::edit) {
        if (focusable(w)) setfocus(w);
        c->caret = hitchar(w, *c, lparamx(lp));
        c->anchor = -1;
        redraw(w);
      } else if (c->kind == ControlKind::vscrollbar) {
        scrollmouse(w, *c, msg, lparamy(lp));
      }
      return 0;
    case kMsgLButtonUp:
      if (isbutton(c->kind) && c->pressed) {
        // The press is cleared before the click is reported. clickcontrol comes last because the
        // parent's handler may destroy this control, after which c must not be used.
        c->pressed = false;
        redraw(w);
        clickcontrol(w);
      } else if (c->kind == ControlKind::vscrollbar) {
        scrollmouse(w, *c, msg, lparamy(lp));
      }
      return 0;
    case kMsgMouseMove:
      if (c->kind == ControlKind::vscrollbar) scrollmouse(w, *c, msg, lparamy(lp));
      // A move without the mouse button down means the release went elsewhere, so the press is
      // dropped without a click.
      if (c->pressed && !(wp & kMouseLeft)) {
        c->pressed = false;
        redraw(w);
      }
      return 0;
    case kMsgKeyDown:
      if (c->islist) {
        listkey(w, *c, static_cast<unsigned>(wp));
        return 0;
      }
      if (isbutton(c->kind) && wp == kKeySpace) clickcontrol(w);
      // For key messages, lp carries the modifier flags that editkey tests for Shift.
      if (c->kind == ControlKind::edit) editkey(w, *c, static_cast<unsigned>(wp), static_cast<unsigned>(lp));
      if (c->kind == ControlKind::vscrollbar) scrollkey(w, static_cast<unsigned>(wp));
      return 0;
    case kMsgChar:
      if (c->kind == ControlKind::edit) editchar(w, *c, static_cast<unsigned>(wp));
      return 0;
    case kMsgEditLimit:
      // Zero restores the default, and larger values are cut to what an int can hold. Text already
      // longer than the new limit is left alone.
      c->limit = wp == 0 ? kDefaultEditLimit : static_cast<int>(std::min<WParam>(wp, 0x7FFFFFFF));
      return 0;
    default:
      return defwindowproc(w, msg, wp, lp);
  }
}

}  // namespace

void registercontrols() {
  static bool done = false;
  // Registers the classes on the first call; later calls do nothing.
  if (done) return;
  done = true;
  for (const char* name : {kButtonClass, kStaticClass, kEditClass, kScrollClass, kFrameClass, kListClass}) {
    WindowClass wc;
    wc.name = name;
    wc.proc = controlproc;
    wc.redrawonsize = true;
    registerclass(wc);
  }
}

// ---- 7. services ---------------------------------------------------------------------------------
ControlKind controlkind(Window w) {
  const Control* c = record(w);
  // A window without a record also reports statictext, so a caller that must tell the two apart
  // has to ask iscontrol as well.
  return c ? c->kind : ControlKind::statictext;
}

unsigned controlstyle(Window w) {
  const Control* c = record(w);
  return c ? c->style : 0;
}

bool iscontrol(Window w) { return record(w) != nullptr; }

std::vector<Window> controlsof(Window dlg) {
  // The result is a copy, so a caller can create or destroy controls while walking it. Handles
  // that are no longer windows, or that now have another parent, are left out.
  std::vector<Window> out;
  auto it = children().find(dlg);
  if (it == children().end()) return out;
  for (Window w : it->second)
    if (iswindow(w) && getparent(w) == dlg) out.push_back(w);
  return out;
}

bool focusable(Window w) {
  const Control* c = record(w);
  if (!c || !iswindowenabled(w) || !iswindowvisible(w)) return false;
  // Decided before the kind is looked at, because a list's kind says nothing about it.
  if (c->islist) return true;
  return c->kind != ControlKind::statictext && c->kind != ControlKind::groupbox &&
         c->kind != ControlKind::staticframe;
}

void clickcontrol(Window w) {
  Control* c = record(w);
  if (!c || !iswindowenabled(w)) return;
  Window dlg = getparent(w);
  int id = getdlgctrlid(w);
  if (c->kind == ControlKind::checkbox) {
    checkdlgbutton(dlg, id, checked(w) ? kUnchecked : kChecked);
  } else if (c->kind == ControlKind::radiobutton) {
    // The radio buttons of the group lie next to each other in creation order,
    // split where a control starts a new group.
    std::vector<Window> sibs = controlsof(dlg);
    auto at = std::find(sibs.begin(), sibs.end(), w);
    if (at != sibs.end()) {
      auto first = at, last = at;
      // Walks back until it stands on a control that starts a group or the one before is no radio
      // button; the next loop walks forward until a new group begins. For radio buttons A, B, C, D
      // with the group style on A and C, clicking D covers C and D and leaves A and B untouched.
      while (first != sibs.begin() && !(controlstyle(*first) & kCtlGroup) &&
             controlkind(*(first - 1)) == ControlKind::radiobutton)
        --first;
      while (last + 1 != sibs.end() && controlkind(*(last + 1)) == ControlKind::radiobutton &&
             !(controlstyle(*(last + 1)) & kCtlGroup))
        ++last;
      for (auto it = first; it <= last; ++it) checkdlgbutton(dlg, getdlgctrlid(*it), *it == w ? kChecked : kUnchecked);
    }
  } else if (!isbutton(c->kind)) {
    return;
  }
  // The check states are already updated here, so the parent can read them in its handler. Kinds
  // that are not buttons returned above and send nothing.
  notify(w, kNotifyClicked);
}

void typeintoedit(Window w, const std::string& text) {
  Control* c = record(w);
  if (!c) return;
  // The text replaces the old content instead of being inserted, and is cut to the limit in bytes.
  // The read-only and digits-only styles are not applied on this path.
  std::string t = text.substr(0, static_cast<size_t>(c->limit));
  c->caret = static_cast<int>(t.size());
  c->anchor = -1;
  settext(w, t);
}

void setlistitems(Window w, std::vector<ListItem> items) {
  Control* c = record(w);
  if (!c || !c->islist) return;
  c->items = std::move(items);
  // Keeps the selected index where it still exists: with item 9 selected, a new set of 4 items
  // selects item 3. No selection stays none, and the parent is not notified.
  c->sel = c->items.empty() ? -1 : std::min(c->sel, static_cast<int>(c->items.size()) - 1);
  c->topitem = 0;
  // Starting from the top, this scrolls down just enough to show the kept selection.
  clamptop(w, *c);
  redraw(w);
}

int listselection(Window w) {
  const Control* c = record(w);
  return c && c->islist ? c->sel : -1;
}

bool islist(Window w) {
  const Control* c = record(w);
  return c && c->islist;
}

void setlistselection(Window w, int index) {
  Control* c = record(w);
  if (!c || !c->islist) return;
  // A negative index clears the selection, which listselect cannot do because it clamps to an
  // existing item.
  if (index < 0 || c->items.empty()) {
    c->sel = -1;
    redraw(w);
    return;
  }
  // The parent is not notified of a selection set by the program, so its handler can call this
  // without setting itself off again.
  listselect(w, *c, index, false);
}

void selectall(Window w) {
  Control* c = record(w);
  if (!c || c->kind != ControlKind::edit) return;
  // The caret goes to the end, so a later move with Shift changes the selection from there. In an
  // empty field both are 0, which counts as no selection.
  c->anchor = 0;
  c->caret = static_cast<int>(windowtext(w).size());
  redraw(w);
}

}  // namespace plat::ui

namespace plat {

bool selectdlgitemtext(Window dlg, int id) {
  Window w = getdlgitem(dlg, id);
  // The iscontrol test and the kind test keep other windows out; for them, as for an unknown id,
  // the result is false.
  if (!w || !ui::iscontrol(w) || ui::controlkind(w) != ControlKind::edit) return false;
  ui::selectall(w);
  return true;
}

}  // namespace plat
