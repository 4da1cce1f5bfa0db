// Entry point of vorandel: chooses the display or the headless backend and runs the program.
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "supportgen/pdgenprogram.h"

int main(int argc, char** argv) {
  if (!plat::startup(argc, argv)) {
    std::fprintf(stderr, "vorandel: neither a display nor the headless backend can run\n");
    return 1;
  }
  const int code = vorandel::WinMain();
  plat::shutdown();
  return code;
}
