// Replacing a file whole or not at all.
#include "dataedit/replacefile.h"

#include "platform/platform.h"

// Writes bytes to a temporary file, then renames it; a short write counts as failure, and the
// close runs even after one, before the temporary is deleted.
int replacefile(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".kaltmp";
  plat::File f;
  if (!f.open(temp.c_str(), plat::kFileWrite, plat::Disposition::createalways)) return 1;
  size_t moved = 0;
  const bool written = f.write(bytes.data(), bytes.size(), &moved) && moved == bytes.size() && f.flush();
  const bool closed = f.close();
  if (written && closed && plat::renamefile(temp.c_str(), path.c_str())) return 0;
  plat::deletefile(temp.c_str());
  return 2;
}
