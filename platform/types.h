// Basic types of the platform layer: handles, geometry, colours, message ids and key codes.
//
// Sections: 1 handles, 2 geometry and packing helpers, 3 colours, 4 messages,
// 5 message parameters (sizes, commands, scrolling, mouse and keys).
#pragma once

#include <cstdint>

namespace plat {

// ---- 1. handles -------------------------------------------------------------
// Opaque handles of distinct types, so that passing a pen where a brush is
// expected does not compile. A null handle means "none" or a failure.
struct WindowObj;
struct DcObj;
struct PenObj;
struct BrushObj;
struct FontObj;
struct PaletteObj;
struct SurfaceObj;
struct MenuObj;
using Window = WindowObj*;
using Dc = DcObj*;
using Pen = PenObj*;
using Brush = BrushObj*;
using Font = FontObj*;
using Palette = PaletteObj*;
using Surface = SurfaceObj*;
using Menu = MenuObj*;

// Message parameters and results: wide enough to carry a pointer.
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// A window procedure: (window, message, wparam, lparam) -> result.
using WndProc = LResult (*)(Window, unsigned, WParam, LParam);
// A dialog procedure: non-zero when it handled the message.
using DlgProc = intptr_t (*)(Window, unsigned, WParam, LParam);

// ---- 2. geometry and packing helpers ------------------------------------------
struct Point {
  int x = 0;
  int y = 0;
};
struct Size {
  int cx = 0;
  int cy = 0;
};
// A rectangle; right and bottom are exclusive.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};

constexpr unsigned loword(uintptr_t v) { return static_cast<unsigned>(v & 0xFFFF); }
constexpr unsigned hiword(uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFF); }
constexpr WParam makewparam(unsigned lo, unsigned hi) {
  return static_cast<WParam>((lo & 0xFFFF) | (static_cast<uintptr_t>(hi & 0xFFFF) << 16));
}
// Client x and y of a mouse message, packed as two signed 16-bit values.
constexpr LParam makelparam(int x, int y) {
  return static_cast<LParam>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr int lparamx(LParam l) { return static_cast<int16_t>(static_cast<uint16_t>(l & 0xFFFF)); }
constexpr int lparamy(LParam l) { return static_cast<int16_t>(static_cast<uint16_t>((l >> 16) & 0xFFFF)); }

// ---- 3. colours ---------------------------------------------------------------
// A colour is 0x00BBGGRR; 0x01000000 | i is entry i of the palette selected
// in the device context it is used with.
using Colour = uint32_t;
constexpr Colour rgb(unsigned r, unsigned g, unsigned b) {
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}
constexpr Colour paletteindex(unsigned i) { return 0x01000000u | (i & 0xFFFF); }
constexpr unsigned getr(Colour c) { return c & 0xFF; }
constexpr unsigned getg(Colour c) { return (c >> 8) & 0xFF; }
constexpr unsigned getb(Colour c) { return (c >> 16) & 0xFF; }
constexpr bool ispaletteindex(Colour c) { return (c & 0xFF000000u) == 0x01000000u; }
// Returned by pixel reads outside a surface.
constexpr Colour kInvalidColour = 0xFFFFFFFFu;
constexpr Colour kBlack = 0x000000;
constexpr Colour kWhite = 0xFFFFFF;

// ---- 4. messages ----------------------------------------------------------------
enum : unsigned {
  kMsgNull = 0x0000,
  kMsgCreate = 0x0001,       // lparam: const CreateInfo*; -1 from the procedure fails the creation
  kMsgDestroy = 0x0002,
  kMsgSize = 0x0003,         // wparam: kSize*; lparam: client width (low) and height (high)
  kMsgSetFocus = 0x0004,
  kMsgKillFocus = 0x0005,
  kMsgPaint = 0x0006,
  kMsgClose = 0x0007,
  kMsgQuit = 0x0008,         // wparam: exit code
  kMsgEraseBkgnd = 0x0009,   // wparam: the Dc; non-zero result = erased
  kMsgShowWindow = 0x000A,   // wparam: 1 shown, 0 hidden
  kMsgKeyDown = 0x0010,      // wparam: key code (kKey*); lparam: kKeyMod* flags
  kMsgKeyUp = 0x0011,
  kMsgChar = 0x0012,         // wparam: character (Unicode code point)
  kMsgCommand = 0x0020,      // wparam: id (low word), notification (high word); lparam: control window or 0
  kMsgTimer = 0x0021,        // wparam: timer id
  kMsgVScroll = 0x0022,      // wparam: kScroll* (low), position (high); lparam: scroll-bar control or 0
  kMsgInitDialog = 0x0023,   // wparam: control to focus; lparam: the dialog's parameter
  kMsgMouseMove = 0x0030,    // wparam: kMouse* state; lparam: client x, y (makelparam)
  kMsgLButtonDown = 0x0031,
  kMsgLButtonUp = 0x0032,
  kMsgLButtonDblClk = 0x0033,
  kMsgRButtonDown = 0x0034,
  kMsgRButtonUp = 0x0035,
  kMsgRButtonDblClk = 0x0036,
  kMsgControlFirst = 0x0100,  // 0x0100..0x03FF: messages of the layer's own controls
  kMsgUser = 0x0400,          // first message id free for the program
};

// ---- 5. message parameters ------------------------------------------------------
// kMsgSize wparam.
enum : unsigned { kSizeRestored = 0, kSizeMinimized = 1, kSizeMaximized = 2 };

// kMsgCommand notification codes (high word of wparam) sent by controls.
enum : unsigned {
  kNotifyClicked = 0,    // button clicked (also menu commands, which send 0)
  kNotifyChange = 1,     // edit text changed
  kNotifySetFocus = 2,
  kNotifyKillFocus = 3,
};

// kMsgVScroll request codes (low word of wparam).
enum : unsigned {
  kScrollLineUp = 0,
  kScrollLineDown = 1,
  kScrollPageUp = 2,
  kScrollPageDown = 3,
  kScrollThumbPosition = 4,
  kScrollThumbTrack = 5,
  kScrollTop = 6,
  kScrollBottom = 7,
  kScrollEndScroll = 8,
};

// Mouse-message wparam: buttons and modifiers held.
enum : unsigned { kMouseLeft = 1, kMouseRight = 2, kMouseShift = 4, kMouseControl = 8 };

// Key codes (wparam of kMsgKeyDown/kMsgKeyUp). A key that types a character
// has the code of its unshifted character, letters upper case ('A'..'Z',
// '0'..'9', '[', ']', '-', '=', ...); Backspace 8, Tab 9, Enter 13, Esc 27,
// Space 32. Keys without a character have codes from 0x100.
enum : unsigned {
  kKeyBack = 8,
  kKeyTab = 9,
  kKeyReturn = 13,
  kKeyEscape = 27,
  kKeySpace = 32,
  kKeyLeft = 0x100,
  kKeyUp,
  kKeyRight,
  kKeyDown,
  kKeyPageUp,
  kKeyPageDown,
  kKeyHome,
  kKeyEnd,
  kKeyInsert,
  kKeyDelete,
  kKeyShift,
  kKeyControl,
  kKeyAlt,
  kKeyF1 = 0x120,  // kKeyF1 + n - 1 is Fn, up to F12
};

// kMsgKeyDown/kMsgKeyUp lparam flags.
enum : unsigned {
  kKeyModShift = 1,
  kKeyModControl = 2,
  kKeyModAlt = 4,
  kKeyModNoChar = 8,  // translatemessage makes no character of this key (the backend sends it separately)
};

}  // namespace plat
