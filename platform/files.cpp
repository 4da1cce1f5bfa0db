// Files by handle (64-bit, write-through, bytes moved) and file and folder operations.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/system.h"

namespace plat {
namespace {

int g_lasterror = 0;
int64_t g_writeallowance = -1;  // bytes File::write may still move; -1: no limit

bool fail(int err) {
  g_lasterror = err;
  return false;
}

std::string parentof(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Creates a new file beside target for writing, under a free name made from
// stem, with the given mode less the umask (as every new file here gets).
// The descriptor, -1 on failure; *made gets the name.
int createbeside(const std::string& target, const char* stem, mode_t mode, std::string* made) {
  static unsigned counter = 0;
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string base = parentof(target) + "/" + stem;
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t v = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                 (static_cast<uint64_t>(getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
    std::string name = base;
    for (int k = 0; k < 6; ++k, v /= 62) name += kDigits[v % 62];
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) *made = name;
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// Copies the bytes of one open file into another; false on any error.
bool copybytes(int in, int out) {
  static const size_t kChunk = 1 << 20;
  std::string buf(kChunk, '\0');
  for (;;) {
    ssize_t n = ::read(in, buf.data(), kChunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) return true;
    size_t done = 0;
    while (done < static_cast<size_t>(n)) {
      ssize_t w = ::write(out, buf.data() + done, static_cast<size_t>(n) - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return fail(w < 0 ? errno : ENOSPC);
      done += static_cast<size_t>(w);
    }
  }
}

}  // namespace

// ---- File --------------------------------------------------------------------------------
File::~File() { close(); }

File::File(File&& o) noexcept : fd_(o.fd_), error_(o.error_) { o.fd_ = -1; }

File& File::operator=(File&& o) noexcept {
  if (this != &o) {
    close();
    fd_ = o.fd_;
    error_ = o.error_;
    o.fd_ = -1;
  }
  return *this;
}

bool File::open(const char* path, unsigned access, Disposition disp, unsigned flags) {
  close();
  error_ = 0;
  if (!path || !*path || (access & kFileReadWrite) == 0) {
    error_ = EINVAL;
    return false;
  }
  int o = O_CLOEXEC;
  o |= access == kFileReadWrite ? O_RDWR : (access & kFileWrite) ? O_WRONLY : O_RDONLY;
  switch (disp) {
    case Disposition::openexisting: break;
    case Disposition::openalways: o |= O_CREAT; break;
    case Disposition::createalways: o |= O_CREAT | O_TRUNC; break;
    case Disposition::createnew: o |= O_CREAT | O_EXCL; break;
  }
  // Write-through: each write reaches the device before it returns, so a
  // full disk (local or remote) shows as a short write of that call.
  if ((flags & kFileWriteThrough) && (access & kFileWrite)) o |= O_DSYNC;
  // Opened without waiting (a named pipe without its other end would hold
  // the open for ever), then made blocking for the reads and writes.
  fd_ = ::open(path, o | O_NONBLOCK, 0666);
  if (fd_ < 0) {
    error_ = errno;
    g_lasterror = errno;
    return false;
  }
  int fl = fcntl(fd_, F_GETFL);
  if (fl >= 0) fcntl(fd_, F_SETFL, fl & ~O_NONBLOCK);
  if (flags & kFileSequential) posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  return true;
}

bool File::read(void* buf, size_t n, size_t* moved) {
  size_t done = 0;
  bool ok = fd_ >= 0 && (buf || n == 0);
  if (!ok) error_ = EBADF;
  while (ok && done < n) {
    ssize_t r = ::read(fd_, static_cast<char*>(buf) + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      error_ = errno;
      ok = false;
      break;
    }
    if (r == 0) break;  // end of the file
    done += static_cast<size_t>(r);
  }
  if (moved) *moved = done;
  return ok;
}

bool File::write(const void* buf, size_t n, size_t* moved) {
  size_t done = 0;
  bool ok = fd_ >= 0 && (buf || n == 0);
  if (!ok) error_ = EBADF;
  // The test hook's allowance stands for the room left on the disk.
  size_t limit = n;
  if (ok && g_writeallowance >= 0 && static_cast<uint64_t>(g_writeallowance) < n)
    limit = static_cast<size_t>(g_writeallowance);
  while (ok && done < n) {
    if (done == limit) {
      error_ = ENOSPC;
      ok = false;
      break;
    }
    ssize_t w = ::write(fd_, static_cast<const char*>(buf) + done, limit - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      error_ = w < 0 ? errno : ENOSPC;
      ok = false;
      break;
    }
    done += static_cast<size_t>(w);
  }
  if (g_writeallowance >= 0) g_writeallowance -= static_cast<int64_t>(done);
  if (moved) *moved = done;
  return ok;
}

void failwritesafter(int64_t n) { g_writeallowance = n < 0 ? -1 : n; }

int64_t File::seek(int64_t offset, int whence) {
  if (fd_ < 0) return -1;
  off_t r = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (r < 0) error_ = errno;
  return r;
}

int64_t File::tell() { return seek(0, SEEK_CUR); }

int64_t File::size() {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

bool File::flush() {
  if (fd_ < 0) return false;
  if (::fdatasync(fd_) == 0) return true;
  // Files on which syncing makes no sense (pipes, some special files) are flushed already.
  if (errno == EINVAL || errno == EROFS) return true;
  error_ = errno;
  return false;
}

bool File::truncate(int64_t length) {
  if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
    error_ = fd_ < 0 ? EBADF : errno;
    return false;
  }
  return true;
}

bool File::close() {
  if (fd_ < 0) return false;
  int r = ::close(fd_);
  fd_ = -1;
  if (r != 0) {
    error_ = errno;
    return false;
  }
  return true;
}

int fseek64(std::FILE* f, int64_t offset, int whence) { return fseeko(f, static_cast<off_t>(offset), whence); }
int64_t ftell64(std::FILE* f) { return ftello(f); }

// ---- file and folder operations ---------------------------------------------------------------
bool deletefile(const char* path) {
  if (!path || ::unlink(path) != 0) return fail(path ? errno : EINVAL);
  return true;
}

bool copyfile(const char* from, const char* to, bool failifexists) {
  if (!from || !to) return fail(EINVAL);
  if (failifexists && fileexists(to)) return fail(EEXIST);
  int in = ::open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return fail(errno);
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    int err = errno ? errno : EINVAL;
    ::close(in);
    return fail(err);
  }
  // The copy goes to a new file beside the target that replaces it only when
  // complete, so a full disk never leaves a truncated target behind. It has
  // the original's mode less the umask, as a copy made by cp has.
  std::string tmp;
  int out = createbeside(to, ".kalcopy", st.st_mode & 0777, &tmp);
  if (out < 0) {
    int err = errno;
    ::close(in);
    return fail(err);
  }
  bool ok = copybytes(in, out);
  ::close(in);
  if (::close(out) != 0 && ok) ok = fail(errno);
  if (ok && ::rename(tmp.c_str(), to) != 0) ok = fail(errno);
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool renamefile(const char* from, const char* to) {
  if (!from || !to) return fail(EINVAL);
  if (::rename(from, to) == 0) return true;
  if (errno != EXDEV) return fail(errno);
  // Another file system: copy, then remove the original.
  if (!copyfile(from, to, false)) return false;
  if (::unlink(from) != 0) return fail(errno);
  return true;
}

bool replacefile(const char* file, const std::string& text) {
  if (!file || !*file) return fail(EINVAL);
  // A file replaced keeps its mode; a new one gets 0666 less the umask.
  struct stat old;
  const bool existed = stat(file, &old) == 0;
  std::string tmp;
  int fd = createbeside(file, ".kalnew", existed ? (old.st_mode & 0777) : 0666, &tmp);
  if (fd < 0) return fail(errno);
  if (existed) fchmod(fd, old.st_mode & 0777);
  bool ok = true;
  size_t done = 0;
  while (ok && done < text.size()) {
    ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) ok = fail(w < 0 ? errno : ENOSPC);
    else done += static_cast<size_t>(w);
  }
  if (ok && ::fsync(fd) != 0) ok = fail(errno);
  if (::close(fd) != 0 && ok) ok = fail(errno);
  if (ok && ::rename(tmp.c_str(), file) != 0) ok = fail(errno);
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

bool copyfilemode(const char* from, const char* to) {
  struct stat st;
  if (!from || !to || stat(from, &st) != 0) return fail(from && to ? errno : EINVAL);
  if (::chmod(to, st.st_mode & 0777) != 0) return fail(errno);
  return true;
}

int64_t filesize(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) {
    g_lasterror = path ? errno : EINVAL;
    return -1;
  }
  return st.st_size;
}

bool fileexists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> regularfiles(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) {
    fail(errno);
    return names;
  }
  while (const dirent* e = readdir(d)) {
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) names.push_back(e->d_name);
  }
  closedir(d);
  return names;
}

bool pathexists(const char* path) {
  struct stat st;
  if (!path) return false;
  if (stat(path, &st) == 0) return true;
  // A loop of symbolic links cannot be followed, but the name is there.
  return errno == ELOOP;
}

std::FILE* openreadable(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) {
    fail(path ? errno : EINVAL);
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    return nullptr;
  }
  // Non-blocking, in case the name became a named pipe since the stat; the
  // file opened is checked again.
  int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    fail(errno);
    return nullptr;
  }
  int fl = fcntl(fd, F_GETFL);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fl < 0 || fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) != 0) {
    ::close(fd);
    fail(EINVAL);
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "rb");
  if (!f) {
    fail(errno);
    ::close(fd);
  }
  return f;
}

bool readablefile(const char* path) {
  std::FILE* f = openreadable(path);
  if (f) std::fclose(f);
  return f != nullptr;
}

bool folderexists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool createfolder(const char* path) {
  if (!path || !*path) return fail(EINVAL);
  std::string p = path;
  for (size_t i = 1; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '/') continue;
    std::string part = p.substr(0, i);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return fail(errno);
  }
  return folderexists(path) || fail(ENOTDIR);
}

std::string currentfolder() {
  std::string buf(4096, '\0');
  if (!::getcwd(buf.data(), buf.size())) return "./";
  buf.resize(std::strlen(buf.c_str()));
  if (buf.empty() || buf.back() != '/') buf += '/';
  return buf;
}

bool setcurrentfolder(const char* path) {
  if (!path || ::chdir(path) != 0) return fail(path ? errno : EINVAL);
  return true;
}

int lastfileerror() { return g_lasterror; }

}  // namespace plat
