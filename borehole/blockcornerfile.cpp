// writeblockcorners: the block-corner work file of the cross-borehole drivers.
#include "borehole/blockcornerfile.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/system.h"

namespace {

// Shifting out the lowest byte first fixes the file's order as little-endian on any host: 258
// becomes 02 01 00 00.
void put32(std::vector<unsigned char>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<unsigned char>(v >> (8 * k)));
}

// Reads v unchecked, so the caller must ensure it holds at least count values.
void putfloats(std::vector<unsigned char>& out, const std::vector<float>& v, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v[i], sizeof bits);
    put32(out, bits);
  }
}

}  // namespace

int writeblockcorners(const std::string& path, const BoreholeModel& m) {
  // Four corners per block; a negative block count gives 0 here instead of wrapping to a huge
  // size.
  const size_t n = 4 * static_cast<size_t>(m.nblocks > 0 ? m.nblocks : 0);
  if (m.cornerx.size() < n || m.cornerz.size() < n) return 1;
  std::vector<unsigned char> bytes;
  // A 4-byte count plus two arrays of n 4-byte floats: 3 blocks give n = 12 and 100 bytes.
  bytes.reserve(4 + 8 * n);
  put32(bytes, static_cast<uint32_t>(m.nblocks));
  putfloats(bytes, m.cornerx, n);
  putfloats(bytes, m.cornerz, n);
  plat::File f;
  if (!f.open(path.c_str(), plat::kFileWrite, plat::Disposition::createalways)) return 1;
  size_t moved = 0;
  const bool ok = f.write(bytes.data(), bytes.size(), &moved) && moved == bytes.size();
  // Closed even after a failed write, before the deletion below; a failed close also counts as
  // failure, so no partial file is reported as good.
  const bool closed = f.close();
  if (ok && closed) return 0;
  plat::deletefile(path.c_str());
  return 1;
}
