// The support file: its writer, the run over one file and the table of the eight files.
//
// Sections: 1 little-endian output and pdgenwrite, 2 sizes, 3 pdgenfile,
// 4 the eight files and the progress texts.
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/memory.h"
#include "platform/workers.h"
#include "supportgen/supportgen.h"

namespace {

// Writes left before the test hook makes pdgenwrite fail; -1 is off.
long writesleft = -1;
// The test hook called before each record is computed; empty is off.
std::function<void(int, int)> beforerecord;

// ---- 1. little-endian output ----------------------------------------------------
// Writes n values of a 2- or 4-byte type in little-endian byte order; true
// when every byte was accepted by the stream.
template <class T>
bool putle(std::FILE* file, const T* values, size_t n) {
  static_assert(sizeof(T) == 2 || sizeof(T) == 4);
  if constexpr (std::endian::native == std::endian::little) {
    return std::fwrite(values, sizeof(T), n, file) == n;
  } else {
    for (size_t i = 0; i < n; ++i) {
      unsigned char bytes[sizeof(T)];
      std::memcpy(bytes, &values[i], sizeof(T));
      for (size_t b = 0; b < sizeof(T) / 2; ++b) std::swap(bytes[b], bytes[sizeof(T) - 1 - b]);
      if (std::fwrite(bytes, 1, sizeof(T), file) != sizeof(T)) return false;
    }
    return true;
  }
}

}  // namespace

void pdgenfailwritesafter(long n) { writesleft = n; }

void pdgenbeforerecord(std::function<void(int layer, int slot)> hook) { beforerecord = std::move(hook); }

int pdgenwrite(int nrec, int mode, const float* depths, int nlayers, int reclen,
               int maxelec, const float* record, std::FILE* file) {
  if (!file) return 1;
  if (writesleft == 0) return 1;
  if (writesleft > 0) --writesleft;
  if (mode == 0) {
    const int16_t header[4] = {static_cast<int16_t>(nlayers), static_cast<int16_t>(maxelec),
                               static_cast<int16_t>(reclen), static_cast<int16_t>(nrec)};
    const bool headerok = putle(file, header, 4);
    const bool depthsok = putle(file, depths, static_cast<size_t>(nlayers) + 1);
    return headerok && depthsok ? 0 : 1;
  }
  return putle(file, record, static_cast<size_t>(reclen)) ? 0 : 1;
}

// ---- 2. sizes ---------------------------------------------------------------------
int pdgenrecordsperlayer(int arraytype, int maxelec) {
  int nrec;
  switch (arraytype) {
    case 1: nrec = 130; break;     // Wenner
    case 5: nrec = 6 * 12; break;  // dipole-dipole
    case 4: nrec = 65; break;      // pole-pole
    case 6: nrec = 7 * 11; break;  // pole-dipole
    default: nrec = 32; break;
  }
  return nrec < maxelec - 1 ? nrec : maxelec - 1;
}

long long pdgenfilesize(int arraytype, int maxelec, int nlayers) {
  const long long reclen = maxelec + 30;
  return kPdgenHeaderBytes + 4LL * (nlayers + 1) +
         4LL * reclen * pdgenrecordsperlayer(arraytype, maxelec) * nlayers;
}

// ---- 3. pdgenfile -------------------------------------------------------------------
int pdgenfile(int arraytype, int series, const char* path, const float* depths,
              const double* nodes, const double* weights, int maxelec, int nlayers,
              const PdgenProgress& progress) {
  // The header stores these as 16-bit integers.
  assert(maxelec >= 2 && maxelec + 30 <= INT16_MAX && nlayers >= 1 && nlayers < INT16_MAX);
  const int reclen = maxelec + 30;
  const int nrec = pdgenrecordsperlayer(arraytype, maxelec);

  // The records of one layer, record j at (j - 1) * stride, value k at index k - 1.
  const size_t stride = static_cast<size_t>(maxelec) + 31;
  plat::WorkBuffer<float> records(stride * static_cast<size_t>(nrec), true);
  plat::WorkBuffer<double> pairs(kGaussPairsSize, true);
  plat::WorkBuffer<float> layerdepths(static_cast<size_t>(nlayers) + 1, true);  // d0..dNl, unit spacings
  if (!records.ok() || !pairs.ok() || !layerdepths.ok()) return kPdgenNoMemory;
  gausspairs(weights, pairs.data());
  pdgenlayerdepths(depths, nlayers, series, layerdepths.data());

  // Written under a temporary name and renamed when complete, so that a stop,
  // a full disk or a crash never leaves a partial file where the reading side
  // looks, nor destroys the complete file written by an earlier run.
  const std::string temp = std::string(path) + ".part";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) return kPdgenCannotCreate;

  plat::WorkerTeam team(plat::workerthreads());
  const plat::WorkerTeam::Between computing = [&](int64_t) {
    return progress.computing && progress.computing() ? static_cast<int>(kPdgenStopped) : 0;
  };
  int result = kPdgenOk;
  if (pdgenwrite(nrec, 0, depths, nlayers, reclen, maxelec, nullptr, file) != 0) result = kPdgenShortWrite;
  for (int i = 1; i <= nlayers && result == kPdgenOk; ++i) {
    if (progress.layerstart && progress.layerstart(100.0 * (i - 1) / nlayers)) {
      result = kPdgenStopped;
      break;
    }
    result = team.run(
        nrec,
        [&](int64_t r, int slot) {
          if (beforerecord) beforerecord(i, slot);
          pdgenrecord(layerdepths[i - 1], layerdepths[i], i, static_cast<int>(r) + 1, reclen, nodes, pairs.data(),
                      records.data() + static_cast<size_t>(r) * stride);
          return 0;
        },
        computing);
    if (result != kPdgenOk) break;
    for (int j = 1; j <= nrec; ++j) {
      const float* record = records.data() + static_cast<size_t>(j - 1) * stride;
      if (pdgenwrite(nrec, 1, depths, nlayers, reclen, maxelec, record, file) != 0) {
        result = kPdgenShortWrite;
        break;
      }
      if (progress.afterrecord && progress.afterrecord()) {
        result = kPdgenStopped;
        break;
      }
    }
  }

  // A full disk may show only when the buffered tail is flushed.
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (result == kPdgenOk && !(flushed && closed)) result = kPdgenShortWrite;
  if (result == kPdgenOk && std::rename(temp.c_str(), path) != 0) result = kPdgenCannotCreate;
  if (result != kPdgenOk) std::remove(temp.c_str());
  return result;
}

// ---- 4. the eight files and the progress texts -----------------------------------------
const PdgenFileSpec pdgenfiles[kPdgenFileCount] = {
    {"WEN10 - ", "Wenner array (10%)", 1, 0, "gradwen.10"},
    {"WEN25 - ", "Wenner array (25%)", 1, 1, "gradwen.25"},
    {"DDP10 - ", "Dipole-Dipole array (10%)", 5, 0, "graddip.10"},
    {"DDP25 - ", "Dipole-Dipole array (25%)", 5, 1, "graddip.25"},
    {"PPL10 - ", "Pole-Pole array (10%)", 4, 0, "gradtwo.10"},
    {"PPL25 - ", "Pole-Pole array (25%)", 4, 1, "gradtwo.25"},
    {"PDP10 - ", "Pole-Dipole array (10%)", 6, 0, "gradpdi.10"},
    {"PDP25 - ", "Pole-Dipole array (25%)", 6, 1, "gradpdi.25"},
};

std::string pdgenstatustext(const char* prefix, double percent) {
  char text[160];
  std::snprintf(text, sizeof text, "%s Percent completed %5.1f%% ", prefix, percent);
  return text;
}

int pdgenbarlength(double percent, int barwidth) {
  return static_cast<int>(std::lround(0.01 * percent * barwidth));
}

int pdgenonefile(const PdgenFileSpec& spec, const std::string& folder, int maxelec,
                 const double* nodes, const double* weights, const PdgenProgress& progress) {
  // The depth list of the header: d0..d20 of the series, zeros after them.
  float depths[kPdgenLayers + 1] = {};
  static_assert(kPdgenLayers + 1 >= kPdgenDepths);
  pdgendepths(spec.series, spec.arraytype, depths);
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path += spec.name;
  return pdgenfile(spec.arraytype, spec.series, path.c_str(), depths, nodes, weights, maxelec,
                   kPdgenLayers, progress);
}
