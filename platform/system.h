// System services: files, profile strings, disk space, time, priority, starting programs and folders.
//
// Sections: 1 files, 2 file and folder operations, 3 profile strings,
// 4 disk space, 5 time, 6 process priority, 7 starting programs,
// 8 operating-system version, 9 folders, 10 command line.
//
// Sizes and offsets are 64-bit everywhere. Paths use '/'.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// ---- 1. files ---------------------------------------------------------------------------
// A file opened by handle, for the routines that move large arrays: reads and
// writes report how many bytes moved; a full disk shows as a short write.
// Closed by scope.
enum : unsigned { kFileRead = 1, kFileWrite = 2, kFileReadWrite = 3 };
enum class Disposition {
  openexisting,  // fails when missing
  openalways,    // created when missing, never truncated
  createalways,  // created or truncated
  createnew,     // fails when it exists
};
enum : unsigned {
  kFileWriteThrough = 1,  // data goes to the device before flush() returns
  kFileSequential = 2,    // read front to back (a hint)
};

class File {
 public:
  File() = default;
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& o) noexcept;
  File& operator=(File&& o) noexcept;

  bool open(const char* path, unsigned access, Disposition disp, unsigned flags = 0);
  bool isopen() const { return fd_ >= 0; }
  // Moves up to n bytes; *moved gets the count. False on an error of the
  // system (a short count at the end of the file or of the disk is not one).
  bool read(void* buf, size_t n, size_t* moved);
  bool write(const void* buf, size_t n, size_t* moved);
  // whence: SEEK_SET, SEEK_CUR or SEEK_END; returns the new offset, -1 on failure.
  int64_t seek(int64_t offset, int whence = SEEK_SET);
  int64_t tell();
  int64_t size();
  bool flush();  // data to the device
  bool truncate(int64_t length);
  bool close();
  int error() const { return error_; }  // error number of the last failure, 0 when none
  int descriptor() const { return fd_; }  // for the chunked routines that take one; -1 when closed

 private:
  int fd_ = -1;
  int error_ = 0;
};

// Test hook: the next n bytes written through File::write go through and
// every later byte fails as on a full disk (a short write with ENOSPC), until
// failwritesafter(-1).
void failwritesafter(int64_t n);

// 64-bit positions of stdio streams.
int fseek64(std::FILE* f, int64_t offset, int whence);
int64_t ftell64(std::FILE* f);

// ---- 2. file and folder operations ----------------------------------------------------------
bool deletefile(const char* path);
// Renames (replacing the target); across file systems copies and deletes.
bool renamefile(const char* from, const char* to);
bool copyfile(const char* from, const char* to, bool failifexists = false);
// Gives `to` the permission bits of `from`; false when either cannot be reached.
bool copyfilemode(const char* from, const char* to);
// Writes text as the whole new contents of path: into a new file beside it,
// renamed over it only once everything was written and flushed, so a failed
// write (full disk, size limit) leaves the old file as it was. The file keeps
// the old one's mode; a new one gets 0666 less the umask, as every new file
// does. False when it could not be written.
bool replacefile(const char* path, const std::string& text);
int64_t filesize(const char* path);  // -1 when it cannot be read
bool fileexists(const char* path);   // a regular file by that name
bool pathexists(const char* path);   // anything by that name: file, folder, named pipe, device
// Opens path for binary reading only when it is a regular file: a folder, a
// named pipe or a device is refused (nullptr, as for a missing file), and the
// open never waits. Closed with fclose.
std::FILE* openreadable(const char* path);
bool readablefile(const char* path);  // openreadable would succeed
bool folderexists(const char* path);
// The names of the entries of folder ("" for the current one) that are
// regular files themselves: a symbolic link is none, whatever it points to.
std::vector<std::string> regularfiles(const std::string& folder);
bool createfolder(const char* path);  // mode 0700; true when it exists afterwards
std::string currentfolder();          // with a trailing '/'
bool setcurrentfolder(const char* path);
// Error number of the last failed file or folder operation of this section.
int lastfileerror();

// ---- 3. profile strings ------------------------------------------------------------------------
// Settings files of "[section]" headers and "key=value" lines; sections and
// keys compare case-insensitively; a value runs to the end of its line
// (surrounding blanks removed).
// Copies the value (or def when the key or the file is missing) into out,
// cut to size - 1 characters; returns the number of characters copied.
int getprofilestring(const char* section, const char* key, const char* def, char* out,
                     int size, const char* file);
std::string getprofilestring(const char* section, const char* key, const char* def,
                             const char* file);
// Sets a value (value nullptr removes the key; key nullptr removes the
// section). The file is replaced as a whole only after the new one was
// written completely; false when that fails.
bool writeprofilestring(const char* section, const char* key, const char* value,
                        const char* file);

// ---- 4. disk space -----------------------------------------------------------------------------
// Free bytes for this user on the file system holding the folder; 0 when the
// query fails.
uint64_t diskfree(const char* folder);
// Test hook: replaces the answer of diskfree; nullptr restores the real one.
using DiskFreeHook = uint64_t (*)(const char* folder);
void setdiskfreehook(DiskFreeHook hook);

// ---- 5. time ---------------------------------------------------------------------------------------
uint32_t tickcount();         // milliseconds, wrapping at 2^32
void sleepms(uint32_t ms);
// Waits until tickcount() has moved on by ms; pumps nothing.
void busywait(uint32_t ms);
// Test hook: replaces the clock. sleep and busywait call hook.sleep.
struct ClockHook {
  uint32_t (*tick)() = nullptr;
  void (*sleep)(uint32_t ms) = nullptr;
};
void setclockhook(const ClockHook* hook);  // nullptr restores the real clock
// Whether the pauses that let a person read the window are to be kept: always
// with a screen; without one (headless) only when KALVORIN_PAUSES=1, since
// nobody reads a window there (its lines are on the terminal or in the log).
bool readingpauses();

// ---- 6. process priority -----------------------------------------------------------------------
// Priority classes as the settings store them.
enum : int { kPriorityNormal = 32, kPriorityHigh = 128 };
// Best effort: false when the system refuses, which is not an error.
bool setpriorityclass(int priorityclass);
int getpriorityclass();

// ---- 7. starting programs ---------------------------------------------------------------------
// Results: above 31 means started; the others name the failure.
enum : int {
  kStartFailed = 0,         // out of resources or refused
  kStartNotFound = 2,       // no such program
  kStartNotExecutable = 11, // found but cannot be run
  kStarted = 32,
};
// Starts argv[0] with the arguments argv[1..] (no shell: each argument reaches
// the program as it is) and does not wait for it. A name without '/' is looked
// up in the program folder, then on the search path; a name ending in ".exe"
// is looked up without that ending first.
int startprogram(const std::vector<std::string>& argv);
// Splits a command line into words at blanks, keeping blanks inside double
// quotes, and starts it as above. Nothing is expanded.
int startcommand(const char* commandline);
std::vector<std::string> splitcommandline(const char* commandline);
// The full path startprogram would run, or empty when not found.
std::string findprogram(const std::string& name);

// ---- 8. operating-system version -----------------------------------------------------------------
enum : int { kOsModern = 2 };  // the only family reported
struct OsVersion {
  int family = kOsModern;
  unsigned major = 0;  // of the running kernel
  unsigned minor = 0;
};
OsVersion osversion();

// ---- 9. folders ------------------------------------------------------------------------------------
// All three end with '/'.
// $KALVORIN_HOME, else $XDG_DATA_HOME/kalvorin, else ~/.local/share/kalvorin;
// created with mode 0700 when missing.
std::string datafolder();
// The folder of the running program file.
std::string programfolder();
// A private folder (mode 0700) made for this run in the candidate with the
// most free space that accepts a test file; removed at exit with its files.
std::string bufferfolder();
struct BufferCandidate {
  char letter;          // 'C', 'D', 'E'
  std::string folder;   // $TMPDIR or /tmp, the data folder, the current folder
  uint64_t freebytes;
};
std::vector<BufferCandidate> buffercandidates();
// Moves the buffer folder to the candidate of that letter (either case);
// false when there is none or it refuses a test file (the folder then stays).
bool choosebuffercandidate(char letter);
// Removes the buffer folder and its files now (the next bufferfolder() makes a new one).
void removebufferfolder();
// Removes the buffer folders, in folder or in every candidate, that runs of
// this user left behind when they ended without removing them (killed, or
// stopped by a signal). The folder of a program still running is kept: the
// run holds a lock in its folder for as long as it runs.
void removestalebufferfolders(const std::string& folder);
void removestalebufferfolders();

// ---- 10. command line -------------------------------------------------------------------------------
// The arguments the program was started with (after startup), program name excluded.
const std::vector<std::string>& arguments();
// The arguments joined by single blanks.
std::string commandlinetext();

}  // namespace plat
