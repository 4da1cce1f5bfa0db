// printtrailerbor: the closing sections of the cross-borehole results file.
// The texts, misspellings included, are the ones users and their scripts
// know.
#include "borehole/boretrailer.h"

#include <cassert>

#include "data/tracelog.h"
#include "forward/modelgeometry.h"
#include "invert/trailerrows.h"

namespace {

// The display window reads the mean elevation from the middle field.
void puttopography(const BoreTrailerCall& c, ResultsText& t) {
  if (c.s->tflag <= 0) return;
  t.put("TOPOGRAPHICAL DATA\nFINITE-ELEMENT METHOD USED FOR TOPOGRAPHIC MODELLING\nPARAMETERS FOR TREND REMOVAL\n");
  t.put("0.0,%14.5f,0.0\n", c.meanelevation);
}

}  // namespace

int printtrailerbor(const BoreTrailerCall& c) {
  assert(c.s && c.set && "printtrailerbor: no data set or settings");
  assert((c.iter <= 0 || (c.itertime && c.iterrms && c.residual && c.calc)) &&
         "printtrailerbor: completed iterations without their times, misfits or final values");
  assert((c.iptype == 0 || c.iter <= 0 || (c.calcip && c.iterrmsip)) &&
         "printtrailerbor: IP data without the calculated IP values or misfits");
  assert((c.senscomputed != 1 || c.blocksens) && "printtrailerbor: sensitivities marked computed without values");

  // The shared sections read the block count from a layout.
  ModelGeometry g;
  g.nblocks = c.nblocks;
  TrailerCall b;
  b.path = c.path;
  b.variant = TrailerVariant::deconbor4;
  b.s = c.s;
  b.g = &g;
  b.set = c.set;
  b.iptype = c.iptype;
  b.usefem = 1;
  b.filtertype = c.filtertype;
  b.jacmode = c.jactype;
  b.dampfloor = c.set->dampmin;
  b.convlimit = c.convlimit;
  b.iter = c.iter;
  b.itertime = c.itertime;
  b.iterrms = c.iterrms;
  b.iterrmsip = c.iterrmsip;
  b.residual = c.residual;
  b.calc = c.calc;
  b.calcip = c.calcip;
  b.senscomputed = c.senscomputed;
  b.blocksens = c.blocksens;
  b.avgsens = c.avgsens;

  ResultsText t;
  puttopography(c, t);
  putsensitivities(b, t);
  putsettings(b, t);
  putstatistics(b, t);
  puttimes(b, t);
  const int result = appendresults(c.path, t.str(), c.startsfile ? AppendRule::newfile : AppendRule::keepwritten);
  tracelogf(traceflag,
            result == 0 ? "deconbor4 trailer written, %zu bytes\n" : "deconbor4 trailer of %zu bytes not written\n",
            t.str().size());
  return result;
}
