// Starting other programs: lookup by the ".exe" rule, an argument vector (never a shell), not waited for.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core.h"
#include "platform/system.h"

namespace plat {
namespace {

// Starts other programs without waiting for them to finish and reports whether the start worked. A
// command line is split into words, the first word is looked up as a program file, and spawn runs
// it through a double fork. The backend may take over a request before any lookup happens.
// Whatever the outcome, startprogram records it in the transcript.
bool executable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

bool endsinexe(const std::string& name) {
  return name.size() > 4 && lowercase(name.substr(name.size() - 4).c_str()) == ".exe";
}

// Runs path with argv in a grandchild, so that nothing has to wait for it;
// exec failures come back through a pipe that closes on a successful exec.
int spawn(const std::string& path, const std::vector<std::string>& argv) {
  std::vector<char*> cargv;
  // These pointers borrow the strings in argv, which must stay unchanged until the exec.
  for (const std::string& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return kStartFailed;
  pid_t child = fork();
  if (child < 0) {
    close(fds[0]);
    close(fds[1]);
    return kStartFailed;
  }
  if (child == 0) {
    close(fds[0]);
    pid_t grandchild = fork();
    if (grandchild < 0) {
      int err = errno;
      (void)!write(fds[1], &err, sizeof err);
      _exit(1);
    }
    // The middle process exits at once, so the parent's waitpid returns quickly and the grandchild
    // is left to the system to reap.
    if (grandchild > 0) _exit(0);
    // Blocked and ignored signals survive an exec, so both are reset here for the new program.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    signal(SIGXFSZ, SIG_DFL);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) {
      dup2(devnull, 0);
      // If descriptor 0 was closed, open returns 0 itself, and closing it would undo the
      // redirection.
      if (devnull != 0) close(devnull);
    }
    execv(path.c_str(), cargv.data());
    // Saved first, since write may change errno.
    int err = errno;
    (void)!write(fds[1], &err, sizeof err);
    _exit(127);
  }
  // The parent's own write end must be closed, or the read below would never see end of file.
  close(fds[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(fds[0]);
  // End of file without an error number means the exec closed the pipe, so the program is running.
  if (n <= 0) return kStarted;
  if (err == ENOENT || err == ENOTDIR) return kStartNotFound;
  if (err == EACCES || err == ENOEXEC || err == EPERM) return kStartNotExecutable;
  return kStartFailed;
}

}  // namespace

std::string findprogram(const std::string& name) {
  if (name.empty()) return {};
  std::vector<std::string> names;
  // "tool.exe" is tried as "tool" first and then as written.
  if (endsinexe(name)) names.push_back(name.substr(0, name.size() - 4));
  names.push_back(name);
  // A name with a slash is a path and is not searched for in the folders.
  if (name.find('/') != std::string::npos) {
    for (const std::string& n : names)
      if (executable(n)) return n;
    return {};
  }
  std::vector<std::string> dirs;
  dirs.push_back(programfolder());
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    size_t colon = p.find(':', start);
    if (colon == std::string::npos) colon = p.size();
    std::string d = p.substr(start, colon - start);
    // Folders are joined straight to the name, so each needs its final slash. Empty PATH entries
    // are skipped.
    if (!d.empty()) dirs.push_back(d.back() == '/' ? d : d + "/");
    start = colon + 1;
  }
  // Each name in every folder before the next name: "x.exe" finds "x"
  // anywhere before a file literally called "x.exe".
  for (const std::string& n : names)
    for (const std::string& d : dirs)
      if (executable(d + n)) return d + n;
  return {};
}

int startprogram(const std::vector<std::string>& argv) {
  // Stays the answer when argv is empty or its first word is.
  int result = kStartNotFound;
  bool decided = false;
  if (argv.empty() || argv[0].empty()) {
    decided = true;
  } else if (Backend* b = currentbackend()) {
    decided = b->interceptprogram(argv, &result);
  }
  if (!decided) {
    std::string path = findprogram(argv[0]);
    if (path.empty()) {
      // Present but not runnable is a different failure from missing.
      std::string bare = endsinexe(argv[0]) ? argv[0].substr(0, argv[0].size() - 4) : argv[0];
      struct stat st;
      bool present = argv[0].find('/') != std::string::npos &&
                     (stat(argv[0].c_str(), &st) == 0 || stat(bare.c_str(), &st) == 0);
      result = present ? kStartNotExecutable : kStartNotFound;
    } else {
      result = spawn(path, argv);
    }
  }
  // Reached on every path, including intercepted and failed starts.
  TranscriptEntry e;
  e.kind = EventKind::program;
  e.argv = argv;
  e.answer = result;
  e.text = argv.empty() ? std::string() : argv[0];
  record(e);
  return result;
}

// Quotes group blanks and are removed: a "b c" d"e f" gives the words a, b c and de f. An empty
// pair of quotes still makes an empty word, and an unclosed quote runs to the end.
std::vector<std::string> splitcommandline(const char* commandline) {
  std::vector<std::string> words;
  if (!commandline) return words;
  std::string cur;
  bool inword = false, quoted = false;
  for (const char* p = commandline; *p; ++p) {
    char c = *p;
    if (c == '"') {
      quoted = !quoted;
      inword = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (inword) words.push_back(cur);
      cur.clear();
      inword = false;
    } else {
      cur += c;
      inword = true;
    }
  }
  if (inword) words.push_back(cur);
  return words;
}

// A null or blank command line gives no words, so the result is kStartNotFound.
int startcommand(const char* commandline) { return startprogram(splitcommandline(commandline)); }

}  // namespace plat
