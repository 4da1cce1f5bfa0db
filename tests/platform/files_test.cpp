// Files and system services: 64-bit offsets, short writes on a full disk, profile strings, renames, programs, folders, clock.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

// A file that can't be opened reads as an empty string, so a comparison with non-empty text also
// proves that the file exists.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and closed
// before the next line looks at the file. Existing content is replaced.
void spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Gives each test a folder of its own and a freshly reset headless backend, so recorded programs,
// a fake clock or a scripted disk size don't carry over from one test to the next.
class PlatFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    // mkdtemp writes the chosen name over the X's in place, which is why it gets the string's own
    // buffer and why pattern holds the real path afterwards.
    std::string pattern = ::testing::TempDir() + "/platfilesXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern + "/";
  }
  // Runs even when SetUp stopped at a failed assertion. dir is then empty, opendir and rmdir fail
  // on it, and nothing is removed.
  void TearDown() override {
    // Remove the folder of this test.
    removetree(dir);
    plat::headless::reset();
  }
  // Deletes depth first. The names are collected and the handle closed before anything is
  // unlinked, because readdir makes no promise about entries that change during the scan, and so
  // that deep trees don't hold one open handle per level.
  static void removetree(const std::string& d) {
    std::vector<std::string> names;
    if (DIR* h = opendir(d.c_str())) {
      while (dirent* e = readdir(h))
        if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
      closedir(h);
    }
    for (const std::string& n : names) {
      std::string p = d + "/" + n;
      struct stat st;
      // lstat looks at a symbolic link itself, so a link to a folder is unlinked and the folder it
      // points to is not entered.
      if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        removetree(p);
      else
        unlink(p.c_str());
    }
    rmdir(d.c_str());
  }
  std::string dir;
};

TEST_F(PlatFiles, OffsetsBeyondFourGigabytesWorkInASparseFile) {
  std::string path = dir + "sparse.bin";
  // 5 GiB + 12345 = 5368721465, which is past 2^32. An offset cut to 32 bits would come out as
  // 1073754169 and fail the comparisons below.
  const int64_t at = (5LL << 30) + 12345;
  {
    plat::File f;
    ASSERT_TRUE(f.open(path.c_str(), plat::kFileReadWrite, plat::Disposition::createalways));
    // Seeking past the end writes nothing. The later 8 bytes leave a hole before them, so the file
    // reports over 5 GB while using little disk space where the file system supports holes.
    ASSERT_EQ(f.seek(at), at);
    size_t moved = 0;
    ASSERT_TRUE(f.write("kalvorin", 8, &moved));
    EXPECT_EQ(moved, 8u);
    EXPECT_EQ(f.tell(), at + 8);
    EXPECT_EQ(f.size(), at + 8);
  }
  EXPECT_EQ(plat::filesize(path.c_str()), at + 8);
  plat::File f;
  ASSERT_TRUE(f.open(path.c_str(), plat::kFileRead, plat::Disposition::openexisting));
  char buf[16] = {};
  size_t moved = 0;
  // The size is at + 8, so 8 bytes back from the end is at again.
  ASSERT_EQ(f.seek(-8, SEEK_END), at);
  // Asks for 16 bytes where 8 are left: a read cut short by the end of the file still counts as
  // success, and moved tells how much arrived.
  ASSERT_TRUE(f.read(buf, sizeof buf, &moved));
  EXPECT_EQ(moved, 8u);  // the end of the file cuts the read short
  EXPECT_EQ(std::string(buf, 8), "kalvorin");
  // The same through a stdio stream.
  std::FILE* s = std::fopen(path.c_str(), "rb");
  ASSERT_NE(s, nullptr);
  // Four bytes into "kalvorin" skips "kalv" and leaves "orin".
  ASSERT_EQ(plat::fseek64(s, at + 4, SEEK_SET), 0);
  EXPECT_EQ(plat::ftell64(s), at + 4);
  EXPECT_EQ(std::fread(buf, 1, 4, s), 4u);
  EXPECT_EQ(std::string(buf, 4), "orin");
  std::fclose(s);
}

// A file-size limit in a child process plays the full disk: the write that
// crosses it moves what fits and reports the rest as not written.
TEST_F(PlatFiles, AFullDiskShowsAsAShortWrite) {
  for (unsigned flags : {0u, unsigned(plat::kFileWriteThrough)}) {
    SCOPED_TRACE(flags);
    std::string path = dir + "full.bin";
    // The second pass starts without the first one's file, so the size checked at the end comes
    // from its own child.
    std::remove(path.c_str());
    // The size limit and the ignored signal apply to a whole process, and an unprivileged process
    // can't raise a lowered hard limit again. A child takes both with it when it exits.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The default action of SIGXFSZ kills the process. With the signal ignored, a write at the
      // limit fails with an error that File can report.
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit lim = {100000, 100000};
      setrlimit(RLIMIT_FSIZE, &lim);
      std::vector<char> data(300000, 'x');
      plat::File f;
      // The child can't report through the parent's gtest results, so its exit code names the
      // failed check: 10 open, 11 write claimed success, 12 wrong count, 13 no error set. _exit
      // skips exit handlers and the flushing of stdio buffers copied from the parent.
      if (!f.open(path.c_str(), plat::kFileWrite, plat::Disposition::createalways, flags)) _exit(10);
      size_t moved = 0;
      bool ok = f.write(data.data(), data.size(), &moved);
      if (ok) _exit(11);
      if (moved != 100000) _exit(12);
      if (f.error() == 0) _exit(13);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(plat::filesize(path.c_str()), 100000);
  }
}

TEST_F(PlatFiles, OpeningFollowsTheDisposition) {
  std::string path = dir + "d.bin";
  plat::File f;
  EXPECT_FALSE(f.open(path.c_str(), plat::kFileRead, plat::Disposition::openexisting));
  EXPECT_NE(f.error(), 0);
  spit(path, "abcdef");
  // openalways accepts the existing file and keeps its six bytes, createnew refuses it, and
  // createalways empties it.
  ASSERT_TRUE(f.open(path.c_str(), plat::kFileWrite, plat::Disposition::openalways));
  f.close();
  EXPECT_EQ(slurp(path), "abcdef");  // never truncated
  EXPECT_FALSE(f.open(path.c_str(), plat::kFileWrite, plat::Disposition::createnew));
  ASSERT_TRUE(f.open(path.c_str(), plat::kFileWrite, plat::Disposition::createalways));
  f.close();
  EXPECT_EQ(plat::filesize(path.c_str()), 0);
}

TEST_F(PlatFiles, ProfileStringsRoundTripCaseInsensitively) {
  std::string ini = dir + "kalvorin.ini";
  char buf[64];
  // A missing file gives the default.
  EXPECT_EQ(plat::getprofilestring("programs", "editor", "gedit", buf, sizeof buf, ini.c_str()), 5);
  EXPECT_STREQ(buf, "gedit");
  ASSERT_TRUE(plat::writeprofilestring("programs", "editor", "mousepad", ini.c_str()));
  ASSERT_TRUE(plat::writeprofilestring("Files", "input", "/data/my surveys/", ini.c_str()));
  // The section is found in spite of its case, so Paint joins the existing [programs]. The file
  // keeps the first spelling of a section or key, as the full text compared below shows.
  ASSERT_TRUE(plat::writeprofilestring("PROGRAMS", "Paint", "gimp --new-instance a=b", ini.c_str()));
  ASSERT_TRUE(plat::writeprofilestring("programs", "EDITOR", "kate", ini.c_str()));  // replaces, not adds
  struct Case {
    const char *section, *key, *want;
  } cases[] = {
      {"Programs", "Editor", "kate"},
      {"programs", "paint", "gimp --new-instance a=b"},  // the value runs to the end of the line
      {"FILES", "INPUT", "/data/my surveys/"},
      {"files", "output", "default"},
      {"nosuch", "editor", "default"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(plat::getprofilestring(c.section, c.key, "default", ini.c_str()), c.want) << c.section << "/" << c.key;
  std::string text = slurp(ini);
  EXPECT_EQ(text, "[programs]\neditor=kate\nPaint=gimp --new-instance a=b\n\n[Files]\ninput=/data/my surveys/\n")
      << text;
  // A cut copy when the buffer is short.
  EXPECT_EQ(plat::getprofilestring("programs", "paint", "", buf, 5, ini.c_str()), 4);
  EXPECT_STREQ(buf, "gimp");
  // Removing a key and a section.
  ASSERT_TRUE(plat::writeprofilestring("programs", "paint", nullptr, ini.c_str()));
  EXPECT_EQ(plat::getprofilestring("programs", "paint", "gone", ini.c_str()), "gone");
  // A null value removes one key; a null key removes the section with its heading. The blank line
  // that separated the two sections stays behind.
  ASSERT_TRUE(plat::writeprofilestring("files", nullptr, nullptr, ini.c_str()));
  EXPECT_EQ(slurp(ini), "[programs]\neditor=kate\n\n");
}

TEST_F(PlatFiles, ProfileReaderTakesCrLfBlanksAndComments) {
  std::string ini = dir + "other.ini";
  spit(ini, "; settings\r\n[ Files ]\r\n  extension =  *.dat  \r\nempty=\r\n[x]\r\nextension=no\r\n");
  // Blanks inside the brackets, around the key and around the value are dropped, as is the
  // carriage return at the end of the line.
  EXPECT_EQ(plat::getprofilestring("files", "extension", "", ini.c_str()), "*.dat");
  // A key that is present with nothing after the equals sign gives an empty string; the default is
  // for keys that are absent.
  EXPECT_EQ(plat::getprofilestring("files", "empty", "def", ini.c_str()), "");
  ASSERT_TRUE(plat::writeprofilestring("files", "output", "/out", ini.c_str()));
  EXPECT_EQ(plat::getprofilestring("files", "output", "", ini.c_str()), "/out");
  // The same key stands in both sections, so this shows that the lookup keeps to its section and
  // that the write to [ Files ] left [x] readable.
  EXPECT_EQ(plat::getprofilestring("x", "extension", "", ini.c_str()), "no");
}

// A settings file that cannot be rewritten completely (a file-size limit in
// a child process plays the full disk) stays as it was.
TEST_F(PlatFiles, ProfileWriteThatCannotFinishLeavesTheFileIntact) {
  std::string ini = dir + "k.ini";
  const std::string before = "[programs]\neditor=kate\npaint=gimp\n";
  spit(ini, before);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    // "[programs]" with its newline and "editor=" take 18 bytes, so a limit of 20 stops the new
    // text two characters into the value. Writing straight over the file would therefore damage
    // it.
    struct rlimit lim = {20, 20};
    setrlimit(RLIMIT_FSIZE, &lim);
    _exit(plat::writeprofilestring("programs", "editor", "a much longer editor name", ini.c_str()) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write should have failed";
  EXPECT_EQ(slurp(ini), before);
  // The same write succeeds in the parent, which has no limit, so it was the limit that made the
  // child's fail.
  EXPECT_TRUE(plat::writeprofilestring("programs", "editor", "a much longer editor name", ini.c_str()));
}

TEST_F(PlatFiles, RenameAndCopyKeepTheBytesAcrossFileSystems) {
  std::string src = dir + "a.bin", dst = dir + "b.bin";
  std::string content(300000, '\0');
  // The pattern repeats every 251 bytes, a prime, so it doesn't line up with power-of-two blocks:
  // a block lost or swapped during the copy changes the content.
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 % 251);
  spit(src, content);
  ASSERT_TRUE(plat::copyfile(src.c_str(), dst.c_str()));
  EXPECT_EQ(slurp(dst), content);
  // The third argument makes an existing target a reason to fail.
  EXPECT_FALSE(plat::copyfile(src.c_str(), dst.c_str(), true));  // exists
  EXPECT_FALSE(plat::copyfile((dir + "missing").c_str(), dst.c_str()));
  EXPECT_EQ(slurp(dst), content);  // a failed copy leaves the target alone
  ASSERT_TRUE(plat::deletefile(dst.c_str()));
  EXPECT_FALSE(plat::fileexists(dst.c_str()));
  EXPECT_FALSE(plat::deletefile(dst.c_str()));

  // Across file systems when /dev/shm is one of its own.
  struct stat a, b;
  // Equal st_dev values mean one file system, where a plain rename would do and the rest of the
  // test would show nothing.
  if (stat("/dev/shm", &b) != 0 || stat(dir.c_str(), &a) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "no second file system";
  char shm[] = "/dev/shm/platfilesXXXXXX";
  int fd = mkstemp(shm);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  close(fd);
  std::string moved = dir + "moved.bin";
  // rename(2) refuses to cross file systems, so the bytes have to be carried over and the source
  // removed, which the next two checks confirm.
  ASSERT_TRUE(plat::renamefile(shm, moved.c_str()));
  EXPECT_FALSE(plat::fileexists(shm));
  EXPECT_EQ(slurp(moved), content);
}

// The started program copies a file to the name given as its last argument:
// blanks, quotes and shell syntax in it arrive unchanged.
TEST_F(PlatFiles, AProgramGetsItsArgumentsUnchangedAndNoShell) {
  plat::headless::runprograms(true);
  std::string src = dir + "src.txt";
  spit(src, "payload");
  // A shell would run the two touch commands, strip the quotes and expand the star. Passed as one
  // argument, the text is simply a valid file name.
  std::string name = dir + "a \"quoted\" name; $(touch pwned) `touch pwned` *";
  ASSERT_EQ(plat::startprogram({"cp", src, name}), plat::kStarted);
  // Not waited for: look for the copy for up to a minute (a busy machine
  // may start it late).
  bool there = false;
  // 3000 rounds of 20 ms make the minute. The content is compared as well as the name, because cp
  // creates the file before it has filled it.
  for (int i = 0; i < 3000 && !there; ++i) {
    there = plat::fileexists(name.c_str()) && slurp(name) == "payload";
    if (!there) plat::sleepms(20);
  }
  EXPECT_TRUE(there);
  EXPECT_FALSE(plat::fileexists("pwned"));
  std::vector<std::string> want = {"cp", src, name};
  auto started = plat::headless::entries(plat::EventKind::program);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].argv, want);
  EXPECT_EQ(started[0].answer, plat::kStarted);
}

TEST_F(PlatFiles, ProgramLookupFollowsTheExeRule) {
  // Recorded, not run, in the headless backend.
  EXPECT_EQ(plat::startprogram({"cp.exe", "x"}), plat::kStarted);
  EXPECT_EQ(plat::startprogram({"no-such-program-kal.exe"}), plat::kStartNotFound);
  EXPECT_EQ(plat::startprogram({}), plat::kStartNotFound);
  EXPECT_EQ(plat::findprogram("kaltests.exe"), plat::programfolder() + "kaltests");
  // The two starts that were not found, one of them with an empty argument list, are recorded
  // along with the successful one.
  EXPECT_EQ(plat::headless::entries(plat::EventKind::program).size(), 3u);
  // The run of two blanks separates words once, and the quotes are removed while the blank between
  // them stays in the word.
  std::vector<std::string> words = plat::splitcommandline("dat2varn.exe  \"C:/my data/x.dat\" -q");
  std::vector<std::string> want = {"dat2varn.exe", "C:/my data/x.dat", "-q"};
  EXPECT_EQ(words, want);
  // Really started: a missing program and one that cannot run differ.
  plat::headless::runprograms(true);
  EXPECT_EQ(plat::startcommand("no-such-program-kal"), plat::kStartNotFound);
  std::string notexec = dir + "script.txt";
  // A file created through a stream gets no execute permission, so the program is found but can't
  // be run.
  spit(notexec, "text");
  EXPECT_EQ(plat::startprogram({notexec}), plat::kStartNotExecutable);
}

TEST_F(PlatFiles, DataFolderComesFromTheEnvironmentWithPrivateMode) {
  const char* oldhome = std::getenv("KALVORIN_HOME");
  // The value is copied because setenv may invalidate the pointer from getenv. After that oldhome
  // serves as a flag for whether to restore or unset the variable.
  std::string keep = oldhome ? oldhome : "";
  // Neither home nor kal exists yet, so the stat below passes only if datafolder creates the
  // missing levels.
  std::string home = dir + "home/kal";
  setenv("KALVORIN_HOME", home.c_str(), 1);
  EXPECT_EQ(plat::datafolder(), home + "/");
  struct stat st;
  ASSERT_EQ(stat(home.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  unsetenv("KALVORIN_HOME");
  std::string oldxdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  setenv("XDG_DATA_HOME", (dir + "xdg").c_str(), 1);
  EXPECT_EQ(plat::datafolder(), dir + "xdg/kalvorin/");
  // The environment is shared by the tests that run later in this process, so both variables have
  // to go back to what they were.
  if (oldxdg.empty()) unsetenv("XDG_DATA_HOME"); else setenv("XDG_DATA_HOME", oldxdg.c_str(), 1);
  if (oldhome) setenv("KALVORIN_HOME", keep.c_str(), 1); else unsetenv("KALVORIN_HOME");
}

// The buffer folder goes where the most space is (here: the data folder,
// by the disk hook), is private, and disappears with its files.
uint64_t morefreeindata(const char* folder) {
  // Recognises the data folder by the name the test below gives it and reports 50 GiB there
  // against 1 GiB elsewhere, so the choice doesn't depend on the machine's disks.
  return std::strstr(folder, "bufhome") ? (50ULL << 30) : (1ULL << 30);
}

TEST_F(PlatFiles, BufferFolderIsPrivateInTheRoomiestCandidateAndIsRemoved) {
  const char* oldhome = std::getenv("KALVORIN_HOME");
  std::string keep = oldhome ? oldhome : "";
  setenv("KALVORIN_HOME", (dir + "bufhome").c_str(), 1);
  // bufferfolder keeps one folder per run, so one left from earlier in the process has to go
  // before the environment and the hook can decide the place.
  plat::removebufferfolder();
  plat::setdiskfreehook(&morefreeindata);
  std::string buf = plat::bufferfolder();
  // rfind with position 0 matches at the start of the string or not at all, which makes it a
  // prefix test.
  EXPECT_EQ(buf.rfind(dir + "bufhome/kalvorin-", 0), 0u) << buf;
  struct stat st;
  ASSERT_EQ(stat(buf.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(plat::bufferfolder(), buf);  // one per run
  spit(buf + "gradarra.dat", "work");
  // The letter of the temporary folder moves it there.
  ASSERT_TRUE(plat::choosebuffercandidate('c'));
  std::string moved = plat::bufferfolder();
  EXPECT_NE(moved, buf);
  EXPECT_TRUE(plat::fileexists((buf + "gradarra.dat").c_str()));  // the old one stays until the end
  // One call removes the current folder and the one used before the move, including the work file
  // in it.
  plat::removebufferfolder();
  EXPECT_FALSE(plat::folderexists(buf.c_str()));
  EXPECT_FALSE(plat::folderexists(moved.c_str()));
  plat::setdiskfreehook(nullptr);
  if (oldhome) setenv("KALVORIN_HOME", keep.c_str(), 1); else unsetenv("KALVORIN_HOME");
}

TEST_F(PlatFiles, DiskFreeIsSixtyFourBitAndHookable) {
  EXPECT_GT(plat::diskfree(dir.c_str()), 0u);
  EXPECT_EQ(plat::diskfree("/no/such/folder/kal"), 0u);
  // 6 TiB doesn't fit in 32 bits, so a narrowed result would differ. The negative value further
  // down ends the override.
  plat::headless::setdiskfree(int64_t(6) << 40);
  EXPECT_EQ(plat::diskfree(dir.c_str()), uint64_t(6) << 40);
  plat::headless::setdiskfree(-1);
  EXPECT_LT(plat::diskfree(dir.c_str()), uint64_t(6) << 40);
}

TEST_F(PlatFiles, BusyWaitAndSleepRunOnTheReplacedClock) {
  // 296 ms before the 32-bit counter wraps at 4294967296. After a wait of 2000 ms it stands at
  // 1704, and the unsigned difference 1704 - 4294967000 still comes out as 2000.
  plat::headless::usefakeclock(4294967000u);  // about to wrap
  uint32_t start = plat::tickcount();
  plat::busywait(2000);
  EXPECT_GE(plat::tickcount() - start, 2000u);
  EXPECT_LT(plat::tickcount() - start, 2010u);
  plat::sleepms(5000);
  EXPECT_GE(plat::tickcount() - start, 7000u);
  // A wait of zero has to return at once; the clock is still the fake one here.
  plat::busywait(0);
  plat::headless::userealclock();
  uint32_t real = plat::tickcount();
  plat::sleepms(20);
  EXPECT_GE(plat::tickcount() - real, 19u);
}

TEST_F(PlatFiles, CurrentFolderAndOsVersion) {
  std::string here = plat::currentfolder();
  ASSERT_TRUE(plat::setcurrentfolder(dir.c_str()));
  char real[4096];
  // currentfolder reports the resolved path, while the temporary folder may be reached through a
  // symbolic link or contain a doubled slash, so the expected value goes through realpath first.
  ASSERT_NE(realpath(dir.c_str(), real), nullptr);
  EXPECT_EQ(plat::currentfolder(), std::string(real) + "/");
  // Goes back before TearDown deletes the folder, which would otherwise leave later tests in a
  // current folder that no longer exists.
  ASSERT_TRUE(plat::setcurrentfolder(here.c_str()));
  EXPECT_FALSE(plat::setcurrentfolder((dir + "nosuch").c_str()));
  EXPECT_EQ(plat::osversion().family, plat::kOsModern);
  EXPECT_GT(plat::osversion().major, 2u);
  // Priority: best effort either way, never an error that stops anything.
  plat::setpriorityclass(plat::kPriorityHigh);
  EXPECT_TRUE(plat::setpriorityclass(plat::kPriorityNormal));
  EXPECT_EQ(plat::getpriorityclass(), plat::kPriorityNormal);
}

}  // namespace
