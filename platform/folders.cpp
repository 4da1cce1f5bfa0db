// The data folder, the program folder and the private buffer folder of a run.
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system.h"

namespace plat {
namespace {

std::string g_buffer;                    // the buffer folder of the run (empty: not made yet)
std::vector<std::string> g_madefolders;  // private folders made this run, removed at exit

std::string withslash(std::string s) {
  if (s.empty() || s.back() != '/') s += '/';
  return s;
}

int removeentry(const char* path, const struct stat*, int type, struct FTW*) {
  if (type == FTW_DP || type == FTW_D)
    ::rmdir(path);
  else
    ::unlink(path);
  return 0;
}

// Removes a folder made by this run with everything in it, never following links.
void removetree(const std::string& folder) {
  if (folder.empty()) return;
  nftw(folder.c_str(), removeentry, 16, FTW_DEPTH | FTW_PHYS);
}

void removeall() {
  for (const std::string& f : g_madefolders) removetree(f);
  g_madefolders.clear();
  g_buffer.clear();
}

// A new private folder in the candidate, checked by writing a test file.
std::string makeprivate(const std::string& candidate) {
  std::string pattern = withslash(candidate) + "kalvorin-XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  std::string test = pattern + "/testxxx.fil";
  int fd = ::open(test.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool ok = fd >= 0 && ::write(fd, "kalvorin", 8) == 8;
  if (fd >= 0 && ::close(fd) != 0) ok = false;
  ::unlink(test.c_str());
  if (!ok) {
    ::rmdir(pattern.c_str());
    return {};
  }
  static bool registered = false;
  if (!registered) {
    std::atexit(removeall);
    registered = true;
  }
  g_madefolders.push_back(pattern);
  return withslash(pattern);
}

}  // namespace

std::string datafolder() {
  std::string folder;
  const char* home = std::getenv("KALVORIN_HOME");
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (home && *home) {
    folder = home;
  } else if (xdg && xdg[0] == '/') {
    folder = withslash(xdg) + "kalvorin";
  } else {
    const char* h = std::getenv("HOME");
    folder = std::string(h && *h ? h : "/tmp") + "/.local/share/kalvorin";
  }
  createfolder(folder.c_str());
  return withslash(folder);
}

std::string programfolder() {
  std::string buf(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return withslash(currentfolder());
  buf.resize(static_cast<size_t>(n));
  size_t slash = buf.rfind('/');
  return slash == std::string::npos ? withslash(currentfolder()) : buf.substr(0, slash + 1);
}

std::vector<BufferCandidate> buffercandidates() {
  const char* tmp = std::getenv("TMPDIR");
  std::string t = tmp && tmp[0] == '/' ? tmp : "/tmp";
  std::vector<BufferCandidate> c = {{'C', withslash(t), 0}, {'D', datafolder(), 0}, {'E', currentfolder(), 0}};
  for (BufferCandidate& b : c) b.freebytes = diskfree(b.folder.c_str());
  return c;
}

std::string bufferfolder() {
  if (!g_buffer.empty()) return g_buffer;
  std::vector<BufferCandidate> c = buffercandidates();
  // Most free space first; equal space keeps the order C, D, E.
  std::stable_sort(c.begin(), c.end(), [](const BufferCandidate& a, const BufferCandidate& b) {
    return a.freebytes > b.freebytes;
  });
  for (const BufferCandidate& b : c) {
    g_buffer = makeprivate(b.folder);
    if (!g_buffer.empty()) return g_buffer;
  }
  // Nothing accepts a file: work files will fail to open where the program
  // reports it; the current folder is named so that paths stay well formed.
  return currentfolder();
}

bool choosebuffercandidate(char letter) {
  char want = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 'a' + 'A' : letter);
  for (const BufferCandidate& b : buffercandidates()) {
    if (b.letter != want) continue;
    std::string made = makeprivate(b.folder);
    if (made.empty()) return false;
    // The old folder stays until exit: paths built from it may still be in use.
    g_buffer = made;
    return true;
  }
  return false;
}

void removebufferfolder() { removeall(); }

}  // namespace plat
