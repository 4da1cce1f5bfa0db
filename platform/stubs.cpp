// Placeholder definitions of the platform layer: they compile and link and report failure or defaults.
#include <cstdlib>

#include "platform/backend.h"
#include "platform/platform.h"

namespace plat {

// windows and messages
bool registerclass(const WindowClass&) { return false; }
// Null means that no window was made. The window functions below accept a handle but ignore it, so
// their answers are the same for null.
Window createwindow(const char*, const char*, unsigned, int, int, int, int, Window, int, Menu, void*) { return nullptr; }
bool destroywindow(Window) { return false; }
bool iswindow(Window) { return false; }
bool showwindow(Window, int) { return false; }
bool iswindowvisible(Window) { return false; }
bool movewindow(Window, int, int, int, int, bool) { return false; }
// The rectangle is reset even though the call fails, so a caller that ignores the result reads
// defined values.
bool getclientrect(Window, Rect* r) { if (r) *r = Rect{}; return false; }
bool getwindowrect(Window, Rect* r) { if (r) *r = Rect{}; return false; }
// Points come back unchanged in both directions, as if the client area began at the screen's
// origin; converting there and back gives the same point.
Point clienttoscreen(Window, Point p) { return p; }
Point screentoclient(Window, Point p) { return p; }
bool setwindowtext(Window, const char*) { return false; }
// An empty string is written when there is room for its terminator; with size 0 or a null buffer
// nothing is touched. The returned length is 0 in each case.
int getwindowtext(Window, char* buf, int size) { if (buf && size > 0) buf[0] = 0; return 0; }
std::string windowtext(Window) { return {}; }
LResult setwindowlong(Window, int, LResult) { return 0; }
LResult getwindowlong(Window, int) { return 0; }
Window getparent(Window) { return nullptr; }
Window getdlgitem(Window, int) { return nullptr; }
int getdlgctrlid(Window) { return 0; }
bool enablewindow(Window, bool) { return false; }
bool iswindowenabled(Window) { return false; }
Window findwindow(const char*, const char*) { return nullptr; }
std::string classname(Window) { return {}; }
bool postmessage(Window, unsigned, WParam, LParam) { return false; }
LResult sendmessage(Window, unsigned, WParam, LParam) { return 0; }
// Hands out a quit message along with the result 0, so a loop that runs while getmessage is
// nonzero ends at its first call instead of spinning.
int getmessage(Msg* m) { if (m) { *m = Msg{}; m->message = kMsgQuit; } return 0; }
// Reports an empty queue and leaves the message as the caller had it, unlike getmessage.
bool peekmessage(Msg*, bool) { return false; }
bool translatemessage(const Msg*) { return false; }
LResult dispatchmessage(const Msg*) { return 0; }
void postquitmessage(int) {}
LResult defwindowproc(Window, unsigned, WParam, LParam) { return 0; }
unsigned getkeystate(unsigned) { return 0; }
bool invalidaterect(Window, const Rect*, bool) { return false; }
bool validaterect(Window, const Rect*) { return false; }
bool updatewindow(Window) { return false; }
// Clears the paint record but returns a null Dc; the drawing functions below ignore their Dc, so
// painting code can run through with no effect.
Dc beginpaint(Window, PaintInfo* pi) { if (pi) *pi = PaintInfo{}; return nullptr; }
bool endpaint(Window, const PaintInfo*) { return false; }
// The rectangle is not written here, so its contents mean nothing after the false result.
bool getupdaterect(Window, Rect*) { return false; }
bool haspaintpending(Window) { return false; }
Window setfocus(Window) { return nullptr; }
Window getfocus() { return nullptr; }
Window getforegroundwindow() { return nullptr; }
bool setforegroundwindow(Window) { return false; }
// The value returned as the former cursor is the arrow, which agrees with getcursor; the requested
// cursor is not remembered.
Cursor setcursor(Cursor) { return Cursor::arrow; }
Cursor getcursor() { return Cursor::arrow; }
int screenwidth() { return 1280; }
int screenheight() { return 1024; }
// 16777216 is 2 to the 24th, the number of colours with 8 bits for each of three channels.
int displaycolours() { return 16777216; }
unsigned settimer(Window, unsigned, unsigned) { return 0; }
bool killtimer(Window, unsigned) { return false; }

// drawing
Dc getdc(Window) { return nullptr; }
bool releasedc(Window, Dc) { return false; }
Window windowfromdc(Dc) { return nullptr; }
// The creating functions return null and so allocate nothing, which is why the deleteobject
// overloads have nothing to release.
Pen createpen(PenStyle, int, Colour) { return nullptr; }
Brush createsolidbrush(Colour) { return nullptr; }
Brush createpatternbrush(const uint16_t*) { return nullptr; }
Font createfont(const FontSpec&) { return nullptr; }
Font createfont(const char*, int, int) { return nullptr; }
Pen stockpen(StockPen) { return nullptr; }
Brush stockbrush(StockBrush) { return nullptr; }
Font stockfont(StockFont) { return nullptr; }
Palette defaultpalette() { return nullptr; }
bool deleteobject(Pen) { return false; }
bool deleteobject(Brush) { return false; }
bool deleteobject(Font) { return false; }
bool deleteobject(Palette) { return false; }
// Null stands where the previously selected object would be, so code that saves and reselects it
// passes null back in.
Pen selectobject(Dc, Pen) { return nullptr; }
Brush selectobject(Dc, Brush) { return nullptr; }
Font selectobject(Dc, Font) { return nullptr; }
Palette selectpalette(Dc, Palette) { return nullptr; }
int realizepalette(Dc) { return 0; }
Colour settextcolor(Dc, Colour) { return 0; }
Colour setbkcolor(Dc, Colour) { return 0; }
int setbkmode(Dc, int) { return 0; }
int setpolyfillmode(Dc, int) { return 0; }
Colour gettextcolor(Dc) { return 0; }
// White background and opaque mode are fixed answers: setbkcolor and setbkmode store nothing, so a
// value set there does not show up here.
Colour getbkcolor(Dc) { return kWhite; }
int getbkmode(Dc) { return kOpaque; }
// Keeps the low 24 bits and drops the top byte: 0x02FF8040 becomes 0xFF8040. No palette is
// consulted.
Colour resolvecolour(Dc, Colour c) { return c & 0xFFFFFF; }
bool moveto(Dc, int, int, Point*) { return false; }
bool lineto(Dc, int, int) { return false; }
bool polyline(Dc, const Point*, int) { return false; }
bool rectangle(Dc, int, int, int, int) { return false; }
bool fillrect(Dc, const Rect&, Brush) { return false; }
bool polygon(Dc, const Point*, int) { return false; }
bool ellipse(Dc, int, int, int, int) { return false; }
// Failure needs a value of its own here, because 0 is an ordinary colour.
Colour setpixel(Dc, int, int, Colour) { return kInvalidColour; }
Colour getpixel(Dc, int, int) { return kInvalidColour; }
bool floodfill(Dc, int, int, Colour, FloodType) { return false; }
bool textout(Dc, int, int, const char*, int) { return false; }
Size gettextextent(Dc, const char*, int) { return Size{}; }
bool gettextmetrics(Dc, TextMetrics* tm) { if (tm) *tm = TextMetrics{}; return false; }
Palette createpalette(const Colour*, int) { return nullptr; }
int setpaletteentries(Palette, int, int, const Colour*) { return 0; }
int getpaletteentries(Palette, int, int, Colour*) { return 0; }
Surface createsurface(int, int) { return nullptr; }
bool deletesurface(Surface) { return false; }
Dc surfacedc(Surface) { return nullptr; }
bool bitblt(Dc, int, int, int, int, Dc, int, int) { return false; }

// dialogs, menus, boxes
void registerdialogtemplate(const DialogTemplate*) {}
const DialogTemplate* finddialogtemplate(const char*) { return nullptr; }
// The result is -1 without the dialog procedure being called, so values that the procedure would
// have set up stay as they were.
intptr_t dialogbox(const char*, Window, DlgProc, LParam) { return -1; }
bool enddialog(Window, intptr_t) { return false; }
bool setdlgitemtext(Window, int, const char*) { return false; }
int getdlgitemtext(Window, int, char* buf, int size) { if (buf && size > 0) buf[0] = 0; return 0; }
// 0 is also a number a field could hold, so only the ok flag tells failure apart; callers that
// pass null for it cannot see the difference.
unsigned getdlgitemint(Window, int, bool* ok, bool) { if (ok) *ok = false; return 0; }
bool setdlgitemint(Window, int, unsigned, bool) { return false; }
bool checkradiobutton(Window, int, int, int) { return false; }
bool checkdlgbutton(Window, int, unsigned) { return false; }
unsigned isdlgbuttonchecked(Window, int) { return kUnchecked; }
bool setscrollrange(Window, int, int, int, bool) { return false; }
// Either pointer may be null; the ones given receive 0, describing an empty range.
bool getscrollrange(Window, int, int* mn, int* mx) { if (mn) *mn = 0; if (mx) *mx = 0; return false; }
int setscrollpos(Window, int, int, bool) { return 0; }
int getscrollpos(Window, int) { return 0; }
LResult senddlgitemmessage(Window, int, unsigned, WParam, LParam) { return 0; }
void registermenutemplate(const MenuTemplate*) {}
Menu loadmenu(const char*) { return nullptr; }
bool destroymenu(Menu) { return false; }
bool setmenu(Window, Menu) { return false; }
Menu getmenu(Window) { return nullptr; }
bool drawmenubar(Window) { return false; }
int checkmenuitem(Menu, int, bool) { return -1; }
int enablemenuitem(Menu, int, bool) { return -1; }
bool choosemenuitem(Window, int) { return false; }
int messagebox(Window, const char*, const char*, unsigned flags) {
  // Answers at once without showing anything. A yes/no box gives its default button: kIdNo with
  // kMbDefButton2 set, otherwise kIdYes. Any other button set gives kIdOk, whatever its default.
  return (flags & kMbButtonMask) == kMbYesNo ? ((flags & kMbDefButton2) ? kIdNo : kIdYes) : kIdOk;
}
void messagebeep(unsigned) {}
void notestatus(const char*) {}
bool getopenfilename(FileDialog&) { return false; }
bool getsavefilename(FileDialog&) { return false; }

// system services
File::~File() {}
// The new object starts from the member defaults, closed and without an error, and the source is
// left alone; no descriptor can change hands because none is held.
File::File(File&&) noexcept {}
File& File::operator=(File&&) noexcept { return *this; }
bool File::open(const char*, unsigned, Disposition, unsigned) { return false; }
// Sets the count to 0 along with the failure, so a caller that adds up moved bytes does not add an
// undefined value.
bool File::read(void*, size_t, size_t* moved) { if (moved) *moved = 0; return false; }
bool File::write(const void*, size_t, size_t* moved) { if (moved) *moved = 0; return false; }
int64_t File::seek(int64_t, int) { return -1; }
int64_t File::tell() { return -1; }
int64_t File::size() { return -1; }
bool File::flush() { return false; }
bool File::truncate(int64_t) { return false; }
bool File::close() { return false; }
// These two do real work even here: they pass straight to the C library, whose off_t positions
// replace the long ones of fseek and ftell.
int fseek64(std::FILE* f, int64_t off, int whence) { return fseeko(f, off, whence); }
int64_t ftell64(std::FILE* f) { return ftello(f); }
bool deletefile(const char*) { return false; }
bool renamefile(const char*, const char*) { return false; }
bool copyfile(const char*, const char*, bool) { return false; }
int64_t filesize(const char*) { return -1; }
bool fileexists(const char*) { return false; }
bool folderexists(const char*) { return false; }
bool createfolder(const char*) { return false; }
// Ends with a slash like the other folder answers here, so a file name can be appended directly.
std::string currentfolder() { return "./"; }
bool setcurrentfolder(const char*) { return false; }
int lastfileerror() { return 0; }
// Section, key and file are ignored, so the answer is the default, cut to fit. A null or
// zero-sized buffer is refused before anything is written.
int getprofilestring(const char*, const char*, const char* def, char* out, int size, const char*) {
  if (!out || size <= 0) return 0;
  int n = 0;
  // One place is kept for the terminator: with def "abc" and size 3 the loop stops at n = 2,
  // leaving "ab" and returning 2. A null def skips the loop and gives an empty string.
  for (; def && def[n] && n < size - 1; ++n) out[n] = def[n];
  out[n] = 0;
  return n;
}
// A null default must be replaced here, since a std::string cannot be built from a null pointer.
std::string getprofilestring(const char*, const char*, const char* def, const char*) { return def ? def : ""; }
bool writeprofilestring(const char*, const char*, const char*, const char*) { return false; }
uint64_t diskfree(const char*) { return 0; }
void setdiskfreehook(DiskFreeHook) {}
// The clock stands still at 0, and the two waits after it return at once, so elapsed times
// measured with it are 0.
uint32_t tickcount() { return 0; }
void sleepms(uint32_t) {}
void busywait(uint32_t) {}
void setclockhook(const ClockHook*) {}
bool setpriorityclass(int) { return false; }
int getpriorityclass() { return kPriorityNormal; }
// kStartNotFound is 2, below the limit of 31 above which a start counts as successful.
int startprogram(const std::vector<std::string>&) { return kStartNotFound; }
int startcommand(const char*) { return kStartNotFound; }
std::vector<std::string> splitcommandline(const char*) { return {}; }
std::string findprogram(const std::string&) { return {}; }
// The defaults of OsVersion apply: family kOsModern with version 0.0.
OsVersion osversion() { return OsVersion{}; }
std::string datafolder() { return "./"; }
std::string programfolder() { return "./"; }
std::string bufferfolder() { return "./"; }
std::vector<BufferCandidate> buffercandidates() { return {}; }
bool choosebuffercandidate(char) { return false; }
void removebufferfolder() {}
// Returns a reference, so the empty list must be static to outlive the call.
const std::vector<std::string>& arguments() { static const std::vector<std::string> none; return none; }
std::string commandlinetext() { return {}; }

// backends
bool startwith(int, char**, BackendFactory, BackendFactory) { return true; }
const char* backendname() { return "none"; }
void shutdown() {}
// Ownership passes in and ends here: the backend is deleted at once, so the caller must not use b
// afterwards, and currentbackend stays null. Deleting null does nothing.
void installbackend(Backend* b) { delete b; }
Backend* currentbackend() { return nullptr; }
void record(const TranscriptEntry&) {}
void inputkey(unsigned, bool, unsigned) {}
void inputchar(unsigned) {}
void inputmouse(unsigned, int, int, unsigned) {}
void inputmouseat(Window, unsigned, int, int, unsigned) {}
void inputclose() {}
Window mainwindow() { return nullptr; }
// With no picture the size is set to 0 by 0 as well, so a loop over the pixels does not run and
// the null pointer is not read.
const uint32_t* composescreen(int* w, int* h) { if (w) *w = 0; if (h) *h = 0; return nullptr; }
void setscreensize(int, int) {}
const uint32_t* windowpixels(Window, int* w, int* h) { if (w) *w = 0; if (h) *h = 0; return nullptr; }

}  // namespace plat
