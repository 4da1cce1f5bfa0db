// Entry point of kalvorin: chooses the display or the headless backend and runs the program.
#include <cstdio>

#include "frame/mainframe.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  if (!plat::startup(argc, argv)) {
    std::fprintf(stderr, "kalvorin: neither a display nor the headless backend can run\n");
    return 1;
  }
  // Work folders of earlier runs that were killed are removed before this
  // run makes its own.
  plat::removestalebufferfolders();
  const int code = WinMain();
  plat::shutdown();
  return code;
}
