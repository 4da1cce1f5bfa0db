// The reader's sorted work file turned end for end.
//
// Layout (32-bit little-endian values, no header; N datum points, L
// levels): first electrodes N int, spacings N int, n factors N float, L and
// the line's electrode count 2 int, level counts L int, apparent
// resistivities (series after series) ntime x N float, then with IP the IP
// values ntime x N float, with spectral IP the in-phase and quadrature
// components nfreq x N float each.
#include "dataedit/sortedfile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "dataedit/replacefile.h"
#include "dataedit/reverseline.h"
#include "platform/platform.h"

static_assert(std::endian::native == std::endian::little, "the sorted work file is in the machine's order");

namespace {

bool readwhole(const std::string& path, std::string& bytes) {
  plat::File f;
  if (!f.open(path.c_str(), plat::kFileRead, plat::Disposition::openexisting)) return false;
  const int64_t size = f.size();
  if (size < 0 || size > int64_t{1} << 31) return false;
  bytes.resize(static_cast<size_t>(size));
  size_t moved = 0;
  return f.read(bytes.data(), bytes.size(), &moved) && moved == bytes.size();
}

// A block of count values of type T at the running offset, copied out.
template <class T>
bool take(const std::string& bytes, size_t& at, size_t count, std::vector<T>& out) {
  if (count > (bytes.size() - at) / sizeof(T)) return false;
  out.resize(count);
  if (count > 0) std::memcpy(out.data(), bytes.data() + at, count * sizeof(T));
  at += count * sizeof(T);
  return true;
}

template <class T>
void put(std::string& bytes, const std::vector<T>& v) {
  bytes.append(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T));
}

}  // namespace

bool readsortedcopy(const std::string& path, const SurveyData& s, SortedCopy& c) {
  std::string bytes;
  if (!readwhole(path, bytes) || s.nsorted < 0) return false;
  const size_t n = static_cast<size_t>(s.nsorted);
  const size_t series = static_cast<size_t>(std::max(s.ntime, 1));
  const size_t ipblocks = s.ipflag ? series : 0, sipblocks = s.ipflag == 2 ? 2 * static_cast<size_t>(s.nfreq) : 0;
  std::vector<int> head;
  size_t at = 0;
  if (!take(bytes, at, n, c.first) || !take(bytes, at, n, c.spac) || !take(bytes, at, n, c.nfac) ||
      !take(bytes, at, 2, head))
    return false;
  c.nlevels = head[0];
  c.nelec = head[1];
  // The level counts must fit the level tables and share out the N points.
  if (c.nlevels < 0 || c.nlevels > static_cast<int>(n) || c.nlevels > s.cap.maxlev || c.nelec < 1 ||
      !take(bytes, at, static_cast<size_t>(c.nlevels), c.counts))
    return false;
  int64_t total = 0;
  for (int k : c.counts) total += k < 0 ? static_cast<int64_t>(n) + 1 : k;
  if (total != static_cast<int64_t>(n)) return false;
  c.nblocks = series + ipblocks + sipblocks;
  return take(bytes, at, c.nblocks * n, c.values) && at == bytes.size();
}

SortedFileStatus reversesortedfile(const std::string& path, const SurveyData& s, int* nline) {
  SortedCopy sc;
  if (!readsortedcopy(path, s, sc)) return kSortedUnreadable;
  const size_t n = static_cast<size_t>(s.nsorted);
  std::vector<int>&first = sc.first, &spac = sc.spac, &counts = sc.counts;
  std::vector<float>&nfac = sc.nfac, &values = sc.values;
  const int nlev = sc.nlevels, nelec = sc.nelec;
  const std::vector<int> head = {nlev, nelec};

  LevelColumns c;
  c.n = static_cast<int>(n);
  c.nlevels = nlev;
  c.levcount = counts.data();
  c.firstelec = first.data();
  c.spacunits = spac.data();
  c.nfac = nfac.data();
  for (size_t k = 0; k < sc.nblocks; ++k) c.values.push_back(values.data() + k * n);
  reverselevels(s.earray, nelec, c);

  std::string out;
  put(out, first);
  put(out, spac);
  put(out, nfac);
  put(out, head);
  put(out, counts);
  put(out, values);
  *nline = nelec;
  return replacefile(path, out) == 0 ? kSortedReversed : kSortedUnwritable;
}
