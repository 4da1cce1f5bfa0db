// Fixture of the main-frame tests: a headless layer without a window, private data, temporary and search folders.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "data/servicestestutil.h"
#include "frame/mainframe.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/uitest_fixture.h"
#include "state/inversionsettings.h"

namespace frametest {

namespace hl = plat::headless;

constexpr uint64_t kMB = 1048576;

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void spit(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The main frame's tests run the program's own main window: the fixture's
// window goes, so that the end of the (empty) input closes the program's.
// The data folder (KALVORIN_HOME), the system temporary folder (TMPDIR, the
// first buffer candidate) and the search path are private folders, so that
// no editor or paint program of this machine is found.
class FrameFixture : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    plat::destroywindow(main);
    main = nullptr;
    hl::dispatchpending();
    hl::cleartranscript();
    plat::removebufferfolder();
    mainframe = MainFrame{};
    invset = InversionSettings{};
  }
  void TearDown() override {
    plat::removebufferfolder();
    mainframe = MainFrame{};
    UiFixture::TearDown();
  }

  std::string datafile(const std::string& name) const { return home.file(name); }
  std::string ini() const { return home.file("kalvorin.ini"); }
  // The desktop's opener on the private search path (a program that does nothing).
  void installopener() const {
    const std::string opener = searchpath.file("xdg-open");
    spit(opener, "#!/bin/sh\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
  }

  servicestest::ScratchFolder home, tmp, searchpath;
  servicestest::EnvGuard homeguard{"KALVORIN_HOME", home.path().c_str()};
  servicestest::EnvGuard tmpguard{"TMPDIR", tmp.path().c_str()};
  servicestest::EnvGuard pathguard{"PATH", searchpath.path().c_str()};
};

}  // namespace frametest
