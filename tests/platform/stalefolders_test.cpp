// Buffer folders left by runs that were killed are removed; those of running programs, and anything else, are kept.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

class PlatStaleFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "/stalefoldersXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern + "/";
    tmp = root + "tmp/";
    fs::create_directories(tmp);
    fs::create_directories(root + "home");
  }
  void TearDown() override {
    for (pid_t pid : children) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    fs::remove_all(root);
  }
  // A program that makes its buffer folder in tmp and then runs until it is
  // killed: a child process, which sends the folder's path back.
  std::string runningprogram(pid_t* pid) {
    int p[2];
    if (pipe(p) != 0) return {};
    *pid = fork();
    if (*pid == 0) {
      close(p[0]);
      setenv("TMPDIR", tmp.c_str(), 1);
      setenv("KALVORIN_HOME", (root + "home").c_str(), 1);
      const std::string folder = plat::choosebuffercandidate('C') ? plat::bufferfolder() : std::string();
      if (write(p[1], folder.data(), folder.size()) < 0) _exit(1);
      close(p[1]);
      for (;;) pause();
    }
    close(p[1]);
    children.push_back(*pid);
    std::string folder;
    char buf[256];
    for (ssize_t n; (n = read(p[0], buf, sizeof buf)) > 0;) folder.append(buf, static_cast<size_t>(n));
    close(p[0]);
    return folder;
  }
  static void killed(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::string root, tmp;
  std::vector<pid_t> children;
};

TEST_F(PlatStaleFolders, AKilledRunsFolderGoesARunningOnesStays) {
  pid_t dead = 0, alive = 0;
  const std::string gone = runningprogram(&dead);
  const std::string kept = runningprogram(&alive);
  ASSERT_EQ(gone.rfind(tmp + "kalvorin-", 0), 0u) << gone;
  ASSERT_EQ(kept.rfind(tmp + "kalvorin-", 0), 0u) << kept;
  std::ofstream(gone + "gradarra.dat") << "work of the killed run";
  std::ofstream(kept + "gradarra.dat") << "work of the running one";
  killed(dead);

  // Look-alikes that are no buffer folder of a run: a folder without the
  // run's lock (one a starting run has just made looks so), a link to a
  // folder elsewhere, a file, and other names.
  fs::create_directories(tmp + "kalvorin-nolock");
  std::ofstream(tmp + "kalvorin-nolock/keep.txt") << "keep";
  fs::create_directories(root + "elsewhere");
  std::ofstream(root + "elsewhere/.kalvorin.lock") << "";
  std::ofstream(root + "elsewhere/keep.txt") << "keep";
  fs::create_directory_symlink(root + "elsewhere", tmp + "kalvorin-linked");
  std::ofstream(tmp + "kalvorin-isfile") << "keep";
  for (const char* name : {"kalvorin-toolong", "kalvorin-short", "other-abcdef"}) {
    fs::create_directories(tmp + name);
    std::ofstream(tmp + name + "/.kalvorin.lock") << "";
  }

  plat::removestalebufferfolders(tmp);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(kept + "gradarra.dat"));
  EXPECT_TRUE(fs::exists(tmp + "kalvorin-nolock/keep.txt"));
  EXPECT_TRUE(fs::is_symlink(tmp + "kalvorin-linked"));
  EXPECT_TRUE(fs::exists(root + "elsewhere/keep.txt"));
  EXPECT_TRUE(fs::exists(tmp + "kalvorin-isfile"));
  for (const char* name : {"kalvorin-toolong", "kalvorin-short", "other-abcdef"}) EXPECT_TRUE(fs::exists(tmp + name)) << name;

  // Once that program is killed too, its folder goes as well.
  killed(alive);
  plat::removestalebufferfolders(tmp);
  EXPECT_FALSE(fs::exists(kept));
  children.clear();
}

// This run's own folder is kept like that of any running program.
TEST_F(PlatStaleFolders, TheRunsOwnFolderStays) {
  const char* oldtmp = std::getenv("TMPDIR");
  const char* oldhome = std::getenv("KALVORIN_HOME");
  const std::string keep = oldtmp ? oldtmp : "", keephome = oldhome ? oldhome : "";
  setenv("TMPDIR", tmp.c_str(), 1);
  setenv("KALVORIN_HOME", (root + "home").c_str(), 1);
  ASSERT_TRUE(plat::choosebuffercandidate('C'));
  const std::string own = plat::bufferfolder();
  plat::removestalebufferfolders(tmp);
  EXPECT_TRUE(fs::is_directory(own));
  plat::removebufferfolder();
  EXPECT_FALSE(fs::exists(own));
  if (oldtmp) setenv("TMPDIR", keep.c_str(), 1); else unsetenv("TMPDIR");
  if (oldhome) setenv("KALVORIN_HOME", keephome.c_str(), 1); else unsetenv("KALVORIN_HOME");
}

}  // namespace
