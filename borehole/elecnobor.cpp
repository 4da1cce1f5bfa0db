// Electrode lookups of cross-borehole data and the check of every datum's
// electrodes.
#include "borehole/elecnobor.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/dialogs.h"

namespace {

// Walks one list, numbering on from *number; every match within the
// tolerances replaces *found.
void scan(float x, float z, int n, const float* xs, const float* zs, float tolx, int* number, int* found) {
  // A count of 0 or less runs no pass and leaves *number as it was, so an empty list takes up no
  // numbers.
  for (int i = 0; i < n; ++i) {
    // Counted before the test, so the first electrode is 1 and 0 stays free to mean not found.
    // There is no early way out after a match: the count must cover the whole list, or the numbers
    // of the next list would start too low.
    ++*number;
    // Both differences must lie strictly below their tolerance; a position that is not a number
    // therefore matches nothing.
    if (std::fabs(x - xs[i]) < tolx && std::fabs(z - zs[i]) < 0.01f) *found = *number;
  }
}

}  // namespace

// With 3 surface electrodes and boreholes of 4 and 5 electrodes, the second electrode of the
// second borehole gets 3 + 4 + 2 = 9. Where a borehole top coincides with a surface electrode, the
// borehole's number wins because its list is scanned later.
int elecnobor4(float x, float z, int isstop, int nbore, const int* nborelec, const float* sx, const float* sz,
               const float* borex, const float* borez) {
  int number = 0, found = 0;
  scan(x, z, isstop, sx, sz, 0.01f, &number, &found);
  int first = 0;
  for (int b = 0; b < nbore; ++b) {
    // The boreholes lie end to end in borex and borez, so first is the offset of borehole b's
    // electrodes.
    scan(x, z, nborelec[b], borex + first, borez + first, 0.1f, &number, &found);
    first += nborelec[b];
  }
  return found;
}

// The lists have to be scanned in the order surface, first, second borehole, since that order
// makes the numbers. An x that is 0.05 off is still found in the first borehole but not in the
// second.
int elecnobor(float x, float z, int ns, int n1, int n2, const float* sx, const float* sz, const float* b1x,
              const float* b1z, const float* b2x, const float* b2z) {
  int number = 0, found = 0;
  scan(x, z, ns, sx, sz, 0.01f, &number, &found);
  scan(x, z, n1, b1x, b1z, 0.1f, &number, &found);
  scan(x, z, n2, b2x, b2z, 0.01f, &number, &found);
  return found;
}

// Copies no positions: the result points into the arrays of s, so s must outlive it and its arrays
// must not be resized meanwhile.
DatumPositions datumpositions(const SurveyData& s) {
  DatumPositions p;
  p.mdata = s.mdata;
  p.nelec = s.nelec.data();
  p.xc1 = s.xc1.data();
  p.zc1 = s.zc1.data();
  p.xc2 = s.xc2.data();
  p.zc2 = s.zc2.data();
  p.xp1 = s.xp1.data();
  p.zp1 = s.zp1.data();
  p.xp2 = s.xp2.data();
  p.zp2 = s.zp2.data();
  return p;
}

// The conversions must keep the number, order and types of the arguments that checkelectrodes
// passes, because the format warning is switched off there.
const ElectrodeCheckTexts kCheckelecborTexts = {
    "Error in location of C1 electrode for datum point number %d.\nX-loc. is %.2f. Z-loc. is %.2f.\nElectrode number is %d.",
    "Error in location of P1 electrode for datum point number %d.\nX-loc. is %.2f. Z-loc. is %.2f.",
    "Error in location of C2 electrode for datum point %d.\nX-loc. is %.2f. Z-loc. is %.2f.",
    "Error in location of P2 electrode for datum point %d.\nX-loc. is %.2f. Z-loc. is %.2f.\nMeasurement value is %.4f\n",
};

// Takes three pointers from the table above, which must therefore be defined first in this file.
const ElectrodeCheckTexts kCheckelecbor4Texts = {
    kCheckelecborTexts.c1,
    "Error in location of P1 electrode for data point number %d.\nX-loc. is %.2f. Z-loc. is %.2f.",
    kCheckelecborTexts.c2,
    kCheckelecborTexts.p2,
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Entries of c2 and p2 that a datum does not use are left untouched: c2 below 4 electrodes, p2
// below 3.
int checkelectrodes(const DatumPositions& p, const ElectrodeLookup& find, const ElectrodeCheckTexts& texts,
                    const ElectrodeCheckReport& report, int* c1, int* c2, int* p1, int* p2) {
  std::vector<char> own;
  char* msg = report.msg;
  size_t size = report.msgsize;
  // Without a caller's buffer the text goes into own, which lives until the function returns and
  // so outlasts the box.
  if (!msg || size == 0) {
    own.assign(1024, '\0');
    msg = own.data();
    size = own.size();
  }
  enum Which { C1, P1, C2, P2 };
  auto fail = [&](int i, Which which, float x, float z) {
    // Only x has an offset: with xfirst 10 and unitspac 2, x = 3 shows as 16 and z = 3 as 6.
    const double xm = report.xfirst + report.unitspac * x, zm = report.unitspac * z;
    if (which == C1)
      std::snprintf(msg, size, texts.c1, i + 1, xm, zm, 0);
    else if (which == P2)
      std::snprintf(msg, size, texts.p2, i + 1, xm, zm, static_cast<double>(report.ares ? report.ares[i] : 0.0f));
    else
      std::snprintf(msg, size, which == P1 ? texts.p1 : texts.c2, i + 1, xm, zm);
    plat::messagebox(report.owner, msg, "Error Message", plat::kMbOk | plat::kMbIconWarning);
    return 1;
  };
  for (int i = 0; i < p.mdata; ++i) {
    c1[i] = find(p.xc1[i], p.zc1[i]);
    // The failing entry itself keeps the 0 that was just stored.
    if (c1[i] == 0) return fail(i, C1, p.xc1[i], p.zc1[i]);
    p1[i] = find(p.xp1[i], p.zp1[i]);
    if (p1[i] == 0) return fail(i, P1, p.xp1[i], p.zp1[i]);
    if (p.nelec[i] > 3) {
      c2[i] = find(p.xc2[i], p.zc2[i]);
      if (c2[i] == 0) return fail(i, C2, p.xc2[i], p.zc2[i]);
    }
    if (p.nelec[i] > 2) {
      p2[i] = find(p.xp2[i], p.zp2[i]);
      if (p2[i] == 0) return fail(i, P2, p.xp2[i], p.zp2[i]);
    }
  }
  return 0;
}
#pragma GCC diagnostic pop

int checkelecbor(const DatumPositions& p, int* c1, int* c2, int* p1, int* p2, int ns, int n1, int n2, const float* sx,
                 const float* sz, const float* b1x, const float* b1z, const float* b2x, const float* b2z,
                 const ElectrodeCheckReport& report) {
  auto find = [&](float x, float z) { return elecnobor(x, z, ns, n1, n2, sx, sz, b1x, b1z, b2x, b2z); };
  return checkelectrodes(p, find, kCheckelecborTexts, report, c1, c2, p1, p2);
}

int checkelecbor4(const DatumPositions& p, const BoreholeElectrodes& e, int* c1, int* c2, int* p1, int* p2,
                  const ElectrodeCheckReport& report) {
  // Gives the lookup a depth table as long as surfx. A negative count is taken as 0, since as a
  // size_t it would become a huge length.
  const std::vector<float> zeros(static_cast<size_t>(e.isstop > 0 ? e.isstop : 0), 0.0f);
  auto find = [&](float x, float z) {
    return elecnobor4(x, z, e.isstop, e.nbore, e.nborelec, e.surfx, zeros.data(), e.borex, e.borez);
  };
  return checkelectrodes(p, find, kCheckelecbor4Texts, report, c1, c2, p1, p2);
}
