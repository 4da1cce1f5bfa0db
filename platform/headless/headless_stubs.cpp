// Placeholder definitions of the headless backend's test interface.
#include "platform/headless/headless.h"

namespace plat {
// Answers the headless test interface without a backend behind it: creation fails with a reason,
// input and scripted answers are dropped, and queries return empty, zero or invalid results. It
// keeps no state, so calls may come in any order. Only the total-memory and allocation-failure
// calls have an effect, as they forward to the hooks in plat.
Backend* createheadlessbackend(std::string* why) {
  if (why) *why = "headless backend not built yet";
  return nullptr;
}
}  // namespace plat

namespace plat::headless {
void install() {}
void reset() {}
int dispatchpending(int) { return 0; }
void setforeground(Window) {}
void presskey(unsigned, unsigned) {}
void keydown(unsigned, unsigned) {}
void keyup(unsigned, unsigned) {}
void typechar(unsigned) {}
void typetext(const char*) {}
void click(Window, int, int, bool) {}
void doubleclick(Window, int, int) {}
void mousemove(Window, int, int) {}
void clickscreen(int, int) {}
void answermessagebox(int) {}
void answerfiledialog(const std::string&) {}
void cancelfiledialog() {}
void answerdialog(const std::string&, const DialogAnswer&) {}
int pendinganswers() { return 0; }
// Static, because the caller gets a reference that must outlive the call.
const std::deque<TranscriptEntry>& transcript() { static const std::deque<TranscriptEntry> none; return none; }
void cleartranscript() {}
std::vector<TranscriptEntry> entries(EventKind) { return {}; }
std::vector<std::string> texts(EventKind) { return {}; }
std::string transcripttext() { return {}; }
void usefakeclock(uint32_t) {}
void advanceclock(uint32_t) {}
void userealclock() {}
// The plat:: prefix is needed: unqualified, the name would find this function and recurse without
// end.
void settotalmemory(uint64_t bytes) { plat::settotalmemory(bytes); }
void failallocsafter(long n) { plat::failallocsafter(n); }
void setdiskfree(int64_t) {}
void runprograms(bool) {}
Colour pixel(Window, int, int) { return kInvalidColour; }
Colour screenpixel(int, int) { return kInvalidColour; }
void setscreensize(int, int) {}
bool savebmp(Window, const char*) { return false; }
bool savescreenbmp(const char*) { return false; }
Cursor currentcursor() { return Cursor::arrow; }
}  // namespace plat::headless
