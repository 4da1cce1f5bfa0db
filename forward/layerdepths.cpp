// Layer depths: default series, support-file depth reader and the depth step of Setmodel.
#include "forward/layerdepths.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "data/progress.h"
#include "data/resultcodes.h"
#include "data/tracelog.h"
#include "platform/dialogs.h"
#include "platform/system.h"

namespace {

// Fills zd[0 .. nlayersmax] with the unscaled series of the growth mode.
// The step grows in double precision; the depths are stored as floats.
void defaultseries(int incrm, float* zd, int nlayersmax) {
  const bool quarter = incrm == 1;
  zd[0] = 0.0f;
  if (nlayersmax >= 1) zd[1] = 0.5f;
  if (nlayersmax >= 2) zd[2] = quarter ? 1.05f : 1.0f;
  double t = quarter ? 0.6875 : 0.55;
  const double growth = quarter ? 1.25 : 1.1;
  for (int k = 3; k <= nlayersmax; ++k) {
    zd[k] = static_cast<float>(zd[k - 1] + t);
    t *= growth;
  }
}

// One little-endian signed 16-bit value; false when it cannot be read.
bool readint16(std::FILE* f, int& v) {
  unsigned char b[2];
  if (std::fread(b, 1, 2, f) != 2) return false;
  v = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
  return true;
}

// One little-endian 32-bit float; false when it cannot be read.
bool readfloat32(std::FILE* f, float& v) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  const uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                     (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  std::memcpy(&v, &u, 4);
  return true;
}

void tracedepths(const float* zd, int nlayersmax, const DepthStepInfo& info) {
  if (traceflag != 1) return;
  tracelogf(traceflag, "nlayersm %d nlayersmax %d nlayersmax1 %d\n", info.nlayersm, nlayersmax, info.nlayersmax1);
  tracelog("depths\n", traceflag);
  for (int k = 0; k <= nlayersmax + 1; ++k) tracelogf(traceflag, "%3d %8.2f\n", k, static_cast<double>(zd[k]));
}

}  // namespace

void reportmodelfailure(int batch, plat::Window mainwin, const std::string& boxtext, const std::string& line,
                        const char* caption) {
  plat::messagebeep(0);
  if (batch) {
    showstatus(line.c_str());
    if (plat::readingpauses()) plat::sleepms(6000);
  } else {
    plat::messagebox(mainwin, boxtext.c_str(), caption, plat::kMbOk | plat::kMbIconWarning);
  }
}

const char* supportfilename(int earray, int incrm) {
  const bool quarter = incrm == 1;
  switch (earray) {
    case 1: case 2: case 3: case 7: return quarter ? "gradwen.25" : "gradwen.10";
    case 4: return quarter ? "gradtwo.25" : "gradtwo.10";
    case 6: return quarter ? "gradpdi.25" : "gradpdi.10";
    default: return quarter ? "graddip.25" : "graddip.10";
  }
}

void setdepths(int incrm, int earray, float* zd, int nlayersmax) {
  defaultseries(incrm, zd, nlayersmax);
  double scale = 1.0;
  if (earray == 4) scale = 0.86 / 0.512;
  else if (earray == 6) scale = 0.42 / 0.512;
  else if (earray == 5) scale = 0.35 / 0.512;
  if (scale == 1.0) return;
  for (int k = 0; k <= nlayersmax; ++k) zd[k] = static_cast<float>(zd[k] * scale);
}

int readpd(std::FILE* f, int& nlayersfile, int& maxelec, int& reclen, int& nrec, float* zd, int zdcap) {
  int rc = 0;
  nlayersfile = maxelec = reclen = nrec = 0;
  if (!readint16(f, nlayersfile)) rc = 1;
  if (!readint16(f, maxelec)) rc = 1;
  if (!readint16(f, reclen)) rc = 1;
  if (!readint16(f, nrec)) rc = 1;
  // A damaged header must not drive the depth step: every value counts from 1.
  if (nlayersfile < 1 || maxelec < 1 || reclen < 1 || nrec < 1) rc = 1;
  const int n = nlayersfile + 1 < zdcap ? nlayersfile + 1 : zdcap;
  for (int k = 0; k < n; ++k)
    if (!readfloat32(f, zd[k])) rc = 1;
  return rc;
}

int readdepthlist(std::FILE* f, int incrm, float* zd, int nlayersmax, DepthStepInfo& info) {
  info = DepthStepInfo{};
  for (int k = 0; k <= nlayersmax; ++k) zd[k] = 0.0f;
  int nl = 0, maxelec = 0, reclen = 0, nrec = 0;
  int rc = readpd(f, nl, maxelec, reclen, nrec, zd, nlayersmax + 5);
  info.nlayersmax1 = nl;

  // The file's depths are its leading positive entries; a list that stops
  // growing (or is not a number) ends there, so that no layer is empty.
  const int limit = nl < nlayersmax + 4 ? nl : nlayersmax + 4;
  int m = 0;
  while (m < limit && std::isfinite(zd[m + 1]) && zd[m + 1] > 0.0f && zd[m + 1] > zd[m]) ++m;
  info.nlayersm = m;
  // No depth at all leaves nothing to extrapolate from, and a list that does
  // not start at the surface is not a depth list.
  if ((m < 1 || zd[0] != 0.0f) && rc == 0) rc = 1;
  if (rc) return rc;

  const float growth = incrm == 1 ? 1.25f : 1.1f;
  for (int k = m + 1; k <= nlayersmax + 2; ++k) zd[k] = zd[k - 1] + growth * (zd[k - 1] - zd[k - 2]);
  // Depths so large that the series runs out of the float range, or steps so
  // small that it stops growing in float, are damage.
  for (int k = 1; k <= nlayersmax + 2; ++k)
    if (!std::isfinite(zd[k]) || !(zd[k] > zd[k - 1])) return 1;
  return 0;
}

int modeldepths(int& incrm, int earray, const char* progdir, char* pdfilename, size_t pdsize, float* zd,
                int nlayersmax, int batch, plat::Window mainwin, DepthStepInfo& info) {
  info = DepthStepInfo{};
  if (incrm != 0 && incrm != 1) {
    info.nlayersm = nlayersmax;
    tracedepths(zd, nlayersmax, info);
    return kOk;
  }
  std::snprintf(pdfilename, pdsize, "%s%s", progdir ? progdir : "", supportfilename(earray, incrm));
  std::FILE* f = std::fopen(pdfilename, "rb");

  if (earray == 8) {
    // The equatorial array has no support file of its own: its depths are
    // the default series scaled to its depth of investigation.
    if (f) std::fclose(f);
    defaultseries(incrm, zd, nlayersmax);
    for (int k = 1; k <= nlayersmax; ++k) zd[k] = static_cast<float>(zd[k] * (0.4 / 0.512));
    zd[nlayersmax + 1] = zd[nlayersmax] + 1.25f * (zd[nlayersmax] - zd[nlayersmax - 1]);
    info.nlayersm = nlayersmax;
    incrm = 2;
    tracedepths(zd, nlayersmax, info);
    return kOk;
  }

  // The support files are looked for in the folder given (the data folder,
  // where vorandel writes them): the box names it.
  const std::string folder = progdir ? progdir : "";
  if (!f) {
    reportmodelfailure(batch, mainwin,
                  std::string("Disc error in reading partial derivative file\n") + pdfilename + ".\n" +
                      "Please ensure that this file is located in the\n" + "data folder " + folder + ":\n" +
                      "run vorandel from the File menu to\n" + "generate the support files there.\n",
                  std::string("Disc error in reading partial derivative file ") + pdfilename + ".");
    return 2;
  }

  const int rc = readdepthlist(f, incrm, zd, nlayersmax, info);
  std::fclose(f);
  if (rc == 0) {
    tracedepths(zd, nlayersmax, info);
    return kOk;
  }
  char code[16];
  std::snprintf(code, sizeof code, "%d", rc);
  reportmodelfailure(batch, mainwin,
                std::string("Disc error ") + code + " in reading partial derivative\nfile " + pdfilename + ".\n" +
                    "Please ensure that this file is located in the\n" + "data folder " + folder + "\n" +
                    "and it is not corrupted: run vorandel from the\n" +
                    "File menu to generate the support files again.",
                std::string("Disc error ") + code + " in reading partial derivative file " + pdfilename + ".");
  return 2;
}
