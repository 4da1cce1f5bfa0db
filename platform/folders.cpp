// The data folder, the program folder and the private buffer folder of a run, and the removal of buffer folders left by runs that ended without removing theirs.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system.h"

namespace plat {
namespace {

// A buffer folder is "kalvorin-" and six characters. The run that owns it
// holds a lock on the file kLockName inside it for as long as it runs; the
// system drops the lock when the run ends in any way (a kill included), so a
// folder whose lock can be taken belongs to no running program.
const char kFolderStem[] = "kalvorin-";
const char kLockName[] = ".kalvorin.lock";

struct MadeFolder {
  std::string path;  // without a trailing '/'
  int lockfd;        // holds the lock; -1 when the lock could not be made
};

std::string g_buffer;                   // the buffer folder of the run (empty: not made yet)
std::vector<MadeFolder> g_madefolders;  // private folders made this run, removed at exit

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

// Removes a buffer folder with everything in it, never following links nor
// leaving its file system.
void removetree(const std::string& folder) {
  if (folder.empty()) return;
  nftw(folder.c_str(), removeentry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

void removeall() {
  for (const MadeFolder& f : g_madefolders) {
    removetree(f.path);
    if (f.lockfd >= 0) ::close(f.lockfd);
  }
  g_madefolders.clear();
  g_buffer.clear();
}

// Takes the lock of a new buffer folder. The lock file is made and locked
// under another name, then renamed into place, so no other run can find it
// unlocked in between. -1 when that fails (the folder then stays unlocked
// and is never taken for a stale one: it has no lock file).
int lockfolder(const std::string& folder) {
  const std::string making = folder + "/.kalvorin.locking";
  int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.c_str(), (folder + "/" + kLockName).c_str()) != 0) {
    ::close(fd);
    ::unlink(making.c_str());
    return -1;
  }
  return fd;
}

// True when name has the form of a buffer folder's name.
bool bufferfoldername(const char* name) {
  const size_t stem = sizeof kFolderStem - 1;
  if (std::strncmp(name, kFolderStem, stem) != 0 || std::strlen(name) != stem + 6) return false;
  for (size_t k = stem; k < stem + 6; ++k) {
    const char c = name[k];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

// Removes folder when it is a buffer folder of this user whose lock nobody
// holds. A folder without a lock file is left alone: it may be one that a
// starting run has just made.
void removeifstale(const std::string& folder) {
  struct stat st;
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return;
  const std::string lock = folder + "/" + kLockName;
  int fd = ::open(lock.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0) removetree(folder);
  ::close(fd);
}

// A new private folder in the candidate, checked by writing a test file.
std::string makeprivate(const std::string& candidate) {
  std::string pattern = withslash(candidate) + kFolderStem + "XXXXXX";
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
  g_madefolders.push_back({pattern, lockfolder(pattern)});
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

void removestalebufferfolders(const std::string& folder) {
  std::vector<std::string> found;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d))
      if (bufferfoldername(e->d_name)) found.push_back(withslash(folder) + e->d_name);
    closedir(d);
  }
  // This run's own folders are locked like those of any running program.
  for (const std::string& f : found) removeifstale(f);
}

void removestalebufferfolders() {
  for (const BufferCandidate& b : buffercandidates()) removestalebufferfolders(b.folder);
}

}  // namespace plat
