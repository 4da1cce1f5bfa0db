// Start and end of a run: arguments, the choice and installation of the backend, the transcript hook, shutdown.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core.h"
#include "platform/platform.h"

namespace plat {
namespace {

// Built on first use, so asking for the arguments before startwith yields an empty list.
std::vector<std::string>& args() {
  static std::vector<std::string> a;
  return a;
}

bool set(const char* v) { return v && *v; }

// True when the comma-separated list names the driver (case-insensitively,
// blanks around a name ignored).
bool listnames(const char* list, const char* driver) {
  if (!set(list) || !set(driver)) return false;
  std::string want = lowercase(driver);
  std::string item;
  for (const char* p = list;; ++p) {
    // The final zero closes the last item just as a comma does. For "x11, Dummy" the second item
    // is " Dummy", which is trimmed and lowered to "dummy"; a blank item has no first character
    // and is skipped.
    if (*p == ',' || *p == 0) {
      size_t a = item.find_first_not_of(" \t"), b = item.find_last_not_of(" \t");
      if (a != std::string::npos && lowercase(item.substr(a, b - a + 1).c_str()) == want) return true;
      item.clear();
      if (*p == 0) return false;
    } else {
      item += *p;
    }
  }
}

}  // namespace

bool displayconfigured(const char* display, const char* waylanddisplay, const char* requested) {
  return set(display) || set(waylanddisplay) || set(requested);
}

bool displaydriverusable(const char* driver, const char* requested) {
  if (!set(driver)) return false;
  static const char* const kDrawNowhere[] = {"offscreen", "dummy", "evdev"};
  std::string d = lowercase(driver);
  // A driver that shows nothing counts only when asked for by name: "dummy" fails with requested
  // null but passes with "x11,dummy".
  for (const char* n : kDrawNowhere)
    if (d == n) return listnames(requested, driver);
  return true;
}

// Takes ownership of b and lets go of the previous backend; null leaves none installed.
void installbackend(Backend* b) {
  core().backend.reset(b);
  core().displaytitle.clear();
  syncdisplaytitle();
}

Backend* currentbackend() { return core().backend.get(); }

void record(const TranscriptEntry& e) {
  if (Backend* b = currentbackend()) b->record(e);
}

bool startwith(int argc, char** argv, BackendFactory headless, BackendFactory display) {
  // A file-size limit then shows as a short write (like a full disk) instead
  // of ending the program.
  signal(SIGXFSZ, SIG_IGN);
  args().clear();
  // A null entry becomes an empty string, so later arguments keep their positions.
  for (int i = 1; i < argc && argv; ++i) args().push_back(argv[i] ? argv[i] : "");
  const char* choice = std::getenv("KALVORIN_BACKEND");
  bool wantheadless = choice && std::strcmp(choice, "headless") == 0;
  std::string why;
  Backend* b = nullptr;
  if (!wantheadless && display) {
    b = display(&why);
    if (!b) std::fprintf(stderr, "kalvorin: no display (%s); running without a screen\n", why.c_str());
  }
  // Also reached when the display factory failed; without a headless factory, why still holds the
  // display's reason for the message below.
  if (!b && headless) b = headless(&why);
  if (!b) {
    std::fprintf(stderr, "kalvorin: cannot start: %s\n", why.c_str());
    return false;
  }
  installbackend(b);
  return true;
}

const char* backendname() {
  Backend* b = currentbackend();
  return b ? b->name() : "none";
}

// Windows go first, newest to oldest, while the backend is still installed; it is released last.
void shutdown() {
  Core& c = core();
  while (!c.toplevels.empty()) {
    WindowObj* w = c.toplevels.back();
    // A window that refuses to be destroyed is dropped from the list, otherwise the loop would
    // meet it again forever.
    if (!destroywindow(w)) c.toplevels.pop_back();
  }
  resetqueue();
  freegraveyard();
  removebufferfolder();
  installbackend(nullptr);
}

const std::vector<std::string>& arguments() { return args(); }

std::string commandlinetext() {
  std::string s;
  for (const std::string& a : args()) {
    if (!s.empty()) s += ' ';
    s += a;
  }
  return s;
}

}  // namespace plat
