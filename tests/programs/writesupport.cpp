// Writes the eight half-space support files for lines of up to a given
// number of electrodes into a folder, with the generator's own routine.
// The end-to-end runs of kalvorin read them; vorandel's smallest choice
// (150 electrodes) would cost them far more time than a short line needs.
//
// Usage: writesupport <folder> <electrodes> (the folder is made when missing)
// Exit code 0 when all eight files are in place, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "supportgen/supportgen.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: writesupport <folder> <electrodes>\n");
    return 1;
  }
  const std::string folder = argv[1];
  const int electrodes = std::atoi(argv[2]);
  if (electrodes < 2) {
    std::fprintf(stderr, "writesupport: the electrode count must be at least 2\n");
    return 1;
  }
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) {
    std::fprintf(stderr, "writesupport: cannot make the folder %s: %s\n", folder.c_str(), made.message().c_str());
    return 1;
  }
  std::vector<double> nodes(kGaussTableSize, 0.0), weights(kGaussTableSize, 0.0);
  gausstab(nodes.data(), weights.data());
  for (const PdgenFileSpec& spec : pdgenfiles) {
    const int result = pdgenonefile(spec, folder, electrodes, nodes.data(), weights.data(), {});
    if (result != kPdgenOk) {
      std::fprintf(stderr, "writesupport: %s/%s not written (result %d)\n", folder.c_str(), spec.name, result);
      return 1;
    }
  }
  return 0;
}
