// Test-side reader of a support file, decoding the little-endian bytes itself.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace pdref {

struct SupportFile {
  bool ok = false;          // the header, depths and every record were present
  long long bytes = 0;      // size of the file
  int nlayers = 0, maxelec = 0, reclen = 0, nrec = 0;
  std::vector<float> depths;   // size nlayers + 1, d0 first
  std::vector<float> records;  // nlayers x nrec records of reclen values, layer-major

  // Value k (1-based) of the record of layer i and spacing j (1-based).
  float value(int i, int j, int k) const {
    return records[(static_cast<size_t>(i - 1) * nrec + (j - 1)) * reclen + (k - 1)];
  }
};

inline int16_t le16(const unsigned char* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

inline float le32f(const unsigned char* p) {
  const uint32_t bits = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

inline SupportFile readsupportfile(const std::string& path) {
  SupportFile out;
  std::ifstream in(path, std::ios::binary);
  if (!in) return out;
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  out.bytes = static_cast<long long>(bytes.size());
  if (bytes.size() < 8) return out;
  out.nlayers = le16(&bytes[0]);
  out.maxelec = le16(&bytes[2]);
  out.reclen = le16(&bytes[4]);
  out.nrec = le16(&bytes[6]);
  size_t pos = 8;
  const size_t nvalues = static_cast<size_t>(out.nlayers + 1) +
                         static_cast<size_t>(out.nlayers) * out.nrec * out.reclen;
  if (out.nlayers < 1 || out.reclen < 1 || out.nrec < 1 || bytes.size() < pos + 4 * nvalues) return out;
  for (int i = 0; i <= out.nlayers; ++i, pos += 4) out.depths.push_back(le32f(&bytes[pos]));
  out.records.reserve(nvalues);
  for (; pos + 4 <= bytes.size(); pos += 4) out.records.push_back(le32f(&bytes[pos]));
  out.ok = true;
  return out;
}

}  // namespace pdref
