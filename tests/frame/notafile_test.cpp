// A named pipe, a folder, a device (through a link), a loop of symbolic links or a file that may not be read, chosen in the open dialogs of reading a data file (201), reading a results file (520) and converting an AMP file (714): refused with one message, nothing waits, nothing is read or written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frame/displayfixture.h"

namespace frametest {
namespace {

namespace fs = std::filesystem;

class NotAFile : public DisplayWindowFixture {
 protected:
  void SetUp() override {
    DisplayWindowFixture::SetUp();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    fs::create_directories(folder + "/inside");
    spit(folder + "/inside/kept.dat", "kept");
    // A name with an extension, so that the dialog takes it as it stands.
    fs::create_symlink("/dev/zero", device);
    fs::create_symlink("loop.dat", loop);
    spit(locked, "locked");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  }
  // The names in the scratch folders, to see that nothing was written.
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const std::string& f : {home.path(), scratch.path()})
      for (const auto& e : fs::recursive_directory_iterator(f)) out.insert(e.path().string());
    return out;
  }
  servicestest::ScratchFolder scratch;
  const std::string pipe = scratch.file("pipe.dat"), folder = scratch.file("folder.dat"),
                    device = scratch.file("device.dat"), loop = scratch.file("loop.dat"),
                    locked = scratch.file("locked.dat");
};

TEST_F(NotAFile, OpenDialogsRefuseThemWithOneMessage) {
  const std::string data = KAL_FIXTURES_DIR "/model_wenner.dat";
  hl::answerfiledialog(data);
  command(201);
  ASSERT_EQ(mainframe.dataok, 1) << hl::transcripttext();
  const int mdata = survey.mdata;
  struct Command {
    const char* name;
    int id;
    bool display;  // a command of the Display Sections Window
  };
  for (const Command c : {Command{"read data", 201, false}, Command{"read results", 520, true},
                          Command{"convert an AMP file", kCmdImportSas, false}}) {
    // Root reads any file whatever its mode: the file that may not be read
    // is left out when the tests run as root.
    for (const std::string& path : {pipe, folder, device, loop, locked}) {
      if (path == locked && geteuid() == 0) continue;
      SCOPED_TRACE(std::string(c.name) + ": " + path);
      const std::set<std::string> before = names();
      hl::cleartranscript();
      hl::answerfiledialog(path);
      // A create question would get No rather than leave the test waiting on the pipe.
      hl::answermessagebox(plat::kIdNo);
      if (c.display) {
        const plat::Window d = open();
        hl::cleartranscript();
        windowcommand(d, c.id);
        plat::destroywindow(d);
      } else {
        command(c.id);
      }
      EXPECT_EQ(boxtexts(), std::vector<std::string>{path + " is not a file that can be read."}) << hl::transcripttext();
      EXPECT_EQ(hl::pendinganswers(), 0);
      EXPECT_EQ(names(), before);
      EXPECT_EQ(slurp(folder + "/inside/kept.dat"), "kept");
      EXPECT_TRUE(fs::is_fifo(pipe));
      EXPECT_TRUE(fs::is_character_file(device));
      EXPECT_EQ(fs::read_symlink(loop), "loop.dat");
      EXPECT_EQ(fs::file_size(locked), 6u);
      // The data set read before is still the one in memory.
      EXPECT_EQ(survey.mdata, mdata);
      EXPECT_EQ(mainframe.datafile, data);
    }
  }
}

}  // namespace
}  // namespace frametest
