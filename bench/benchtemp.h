// A private temporary folder for the files a benchmark writes: made once per process (mode 0700), removed at exit.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace benchtemp {

// The folder, or "" when none could be made.
inline const std::string& folder() {
  struct Owned {
    std::string path;
    Owned() {
      std::string pattern = (std::filesystem::temp_directory_path() / "kalbenchXXXXXX").string();
      if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Owned() {
      std::error_code ec;
      if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
  };
  static Owned owned;
  return owned.path;
}

// A file of that name inside the folder.
inline std::string file(const char* name) { return folder() + "/" + name; }

}  // namespace benchtemp
