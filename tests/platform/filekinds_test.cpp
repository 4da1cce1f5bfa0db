// Names that are no regular file (a named pipe, a folder, a device) are refused for reading without waiting, and new files get 0666 less the umask.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A scratch folder with a regular file, a named pipe nobody writes to and a folder.
class PlatFileKinds : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::headless::reset();
    std::string pattern = ::testing::TempDir() + "/filekindsXXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern + "/";
    std::ofstream(dir + "plain.dat") << "plain";
    ASSERT_EQ(mkfifo((dir + "pipe.dat").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "folder.dat").c_str(), 0700), 0);
  }
  void TearDown() override {
    fs::remove_all(dir);
    plat::headless::reset();
  }
  std::string dir;
};

TEST_F(PlatFileKinds, OnlyRegularFilesOpenForReadingAndNothingWaits) {
  struct Row {
    const char* name;
    std::string path;
    bool readable;
  };
  const Row rows[] = {
      {"a regular file", dir + "plain.dat", true},
      {"a missing file", dir + "missing.dat", false},
      {"a named pipe", dir + "pipe.dat", false},
      {"a folder", dir + "folder.dat", false},
      {"a device", "/dev/zero", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(plat::readablefile(r.path.c_str()), r.readable);
    std::FILE* f = plat::openreadable(r.path.c_str());
    EXPECT_EQ(f != nullptr, r.readable);
    if (f) {
      char buf[8] = {};
      EXPECT_EQ(std::fread(buf, 1, sizeof buf, f), 5u);  // the stream reads as any other
      EXPECT_EQ(std::string(buf), "plain");
      std::fclose(f);
    }
    EXPECT_EQ(plat::pathexists(r.path.c_str()), r.path != dir + "missing.dat");
  }
}

// A named pipe without its other end neither holds an open by handle nor
// a read: writing is refused, reading finds its end at once.
TEST_F(PlatFileKinds, OpeningANamedPipeByHandleDoesNotWait) {
  const std::string pipe = dir + "pipe.dat";
  plat::File out;
  EXPECT_FALSE(out.open(pipe.c_str(), plat::kFileWrite, plat::Disposition::openexisting));
  EXPECT_EQ(out.error(), ENXIO);
  plat::File in;
  ASSERT_TRUE(in.open(pipe.c_str(), plat::kFileRead, plat::Disposition::openexisting));
  char buf[4];
  size_t moved = 1;
  EXPECT_TRUE(in.read(buf, sizeof buf, &moved));
  EXPECT_EQ(moved, 0u);
}

// New files get 0666 less the umask, as the files of other programs do; a
// file replaced keeps its own mode.
TEST_F(PlatFileKinds, NewFilesTakeTheUmasksModeAndReplacedFilesKeepTheirs) {
  const mode_t saved = umask(022);
  struct Row {
    mode_t mask, want;
  };
  for (const Row& r : {Row{022, 0644}, Row{027, 0640}, Row{077, 0600}, Row{0, 0666}}) {
    SCOPED_TRACE(r.mask);
    umask(r.mask);
    const std::string made = dir + "made.txt", copied = dir + "copied.txt";
    ASSERT_TRUE(plat::replacefile(made.c_str(), "new text\n"));
    ASSERT_TRUE(chmod((dir + "plain.dat").c_str(), 0666) == 0);
    ASSERT_TRUE(plat::copyfile((dir + "plain.dat").c_str(), copied.c_str()));
    struct stat st;
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, r.want);
    ASSERT_EQ(stat(copied.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, r.want);
    EXPECT_EQ(slurp(copied), "plain");

    ASSERT_EQ(chmod(made.c_str(), 0604), 0);
    ASSERT_TRUE(plat::replacefile(made.c_str(), "other text\n"));
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u);
    EXPECT_EQ(slurp(made), "other text\n");
    fs::remove(made);
    fs::remove(copied);
  }
  umask(saved);
  // Nothing but the files named is left in the folder.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0);
}

}  // namespace
