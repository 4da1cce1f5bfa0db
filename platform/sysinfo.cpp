// System figures: free disk space, the clock with its hook, reading pauses, process priority and the operating-system version.
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/core.h"
#include "platform/system.h"

namespace plat {
namespace {

DiskFreeHook g_diskhook = nullptr;
ClockHook g_clock;
bool g_clockhooked = false;

uint32_t realtick() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<uint32_t>(ms);
}

void realsleep(uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// The clock's sleep: the real one or the hook's.
void sleepslice(uint32_t ms) {
  if (g_clockhooked && g_clock.sleep)
    g_clock.sleep(ms);
  else
    realsleep(ms);
}

// ms: the slices of a wait during which a frame waits for the display.
constexpr uint32_t kFrameSlice = 5;

int g_originalnice = 0;
bool g_niceknown = false;
int g_class = kPriorityNormal;

}  // namespace

uint64_t diskfree(const char* folder) {
  const char* f = folder && *folder ? folder : ".";
  if (g_diskhook) return g_diskhook(f);
  struct statvfs s;
  if (statvfs(f, &s) != 0) return 0;
  return static_cast<uint64_t>(s.f_bavail) * static_cast<uint64_t>(s.f_frsize);
}

void setdiskfreehook(DiskFreeHook hook) { g_diskhook = hook; }

uint32_t tickcount() { return g_clockhooked && g_clock.tick ? g_clock.tick() : realtick(); }

void sleepms(uint32_t ms) {
  // What was drawn before the wait (a line, then a pause) reaches the
  // display first; while the display's throttle holds the frame back, the
  // wait runs in short slices and offers it again after each.
  while (ms > 0 && presentbeforewait()) {
    uint32_t slice = std::min(ms, kFrameSlice);
    sleepslice(slice);
    ms -= slice;
  }
  sleepslice(ms);
}

void busywait(uint32_t ms) {
  // Waits in short sleeps until the tick count has moved on by ms; nothing
  // is pumped meanwhile (what was drawn before reaches the display through
  // sleepms). A replaced clock that does not move ends the wait rather than
  // hanging.
  uint32_t start = tickcount();
  for (;;) {
    uint32_t elapsed = tickcount() - start;
    if (elapsed >= ms) return;
    uint32_t before = tickcount();
    sleepms(std::min<uint32_t>(ms - elapsed, 5));
    if (g_clockhooked && tickcount() == before) return;
  }
}

bool readingpauses() {
  Backend* b = currentbackend();
  if (b && b->showsframes()) return true;
  const char* keep = std::getenv("KALVORIN_PAUSES");
  return keep && std::strcmp(keep, "1") == 0;
}

void setclockhook(const ClockHook* hook) {
  g_clockhooked = hook != nullptr;
  g_clock = hook ? *hook : ClockHook{};
}

bool setpriorityclass(int priorityclass) {
  if (!g_niceknown) {
    errno = 0;
    int n = getpriority(PRIO_PROCESS, 0);
    g_originalnice = errno == 0 ? n : 0;
    g_niceknown = true;
  }
  bool high = priorityclass >= kPriorityHigh;
  int want = high ? g_originalnice - 5 : g_originalnice;
  if (setpriority(PRIO_PROCESS, 0, want) != 0) return false;  // refused: not an error
  g_class = high ? kPriorityHigh : kPriorityNormal;
  return true;
}

int getpriorityclass() { return g_class; }

OsVersion osversion() {
  OsVersion v;
  struct utsname u;
  if (uname(&u) == 0) {
    unsigned major = 0, minor = 0;
    if (std::sscanf(u.release, "%u.%u", &major, &minor) >= 1) {
      v.major = major;
      v.minor = minor;
    }
  }
  return v;
}

}  // namespace plat
