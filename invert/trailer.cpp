// printtrailer: the closing sections of the results file, appended in one
// opening after the last block.
#include <cassert>

#include "data/tracelog.h"
#include "invert/resultstrailer.h"
#include "invert/trailerrows.h"

// Turns the finished run into the closing text of the results file. The assertions first check
// that the call carries the tables that the sections will read, then each put function appends its
// section to one text in memory, and a single append writes it to disk. The order of the put calls
// is the order of the sections in the file. The result is that of the append, 0 when it was
// written.
int printtrailer(const TrailerCall& c) {
  const char* driver = c.variant == TrailerVariant::kalvrn7 ? "kalvrn7" : "kalvrn8";
  if (c.variant == TrailerVariant::kalvrn7 && c.sensonly) return 0;
  assert((c.variant == TrailerVariant::kalvrn7 || c.variant == TrailerVariant::kalvrn8) &&
         "printtrailer: deconsip and deconbor4 write their own trailers");
  assert(c.s && c.g && c.set && "printtrailer: no data set, layout or settings");
  assert((c.iter <= 0 || (c.itertime && c.iterrms && c.residual && c.calc)) &&
         "printtrailer: completed iterations without their times, misfits or final values");
  assert((c.senscomputed != 1 || c.blocksens) && "printtrailer: sensitivities marked computed without values");
  assert((c.variant == TrailerVariant::kalvrn7 || c.iptype == 0 || c.iter <= 0 || (c.calcip && c.iterrmsip)) &&
         "printtrailer: IP data without the calculated IP values or misfits");
  const TrailerModelling& m = c.topo;
  // Electrode positions are read for topography with a modelling type other than 0, and for the
  // floating electrodes of kalvrn7 (wkflag 3) even when the line has no topography.
  const bool electrodes = (c.s->ntopo > 0 && c.tcal != 0) || (c.variant == TrailerVariant::kalvrn7 && c.wkflag == 3);
  assert((!electrodes || (m.elecx && m.elecz)) && "printtrailer: topography modelling without the electrodes");
  assert((c.s->ntopo <= 0 || c.tcal != 1 || (m.xtopow && m.ztopow && m.sctable1 && m.sctable2 && m.scelec)) &&
         "printtrailer: tcal 1 without the tables of the map");
  assert((c.s->ntopo <= 0 || (c.tcal != 4 && c.tcal != 5) || m.shift) &&
         "printtrailer: a distorted mesh without its shift table");
  assert((c.variant == TrailerVariant::kalvrn8 || c.wkflag != 3 || m.waterelec) &&
         "printtrailer: floating electrodes without their water values");
  ResultsText t;
  puttopography(c, t);
  putregions(c, t);
  putwater(c, t);
  putsensitivities(c, t);
  putsettings(c, t);
  putstatistics(c, t);
  puttimes(c, t);
  putclosing(c, t);
  // Nothing is cut back on a failure: the sections the readers need come
  // first and are whole as far as they reached the disk.
  const int result = appendresults(c.path, t.str(), AppendRule::keepwritten);
  // Both outcomes are traced with the length of the text; a failure also reaches the caller
  // through the returned value.
  tracelogf(traceflag, result == 0 ? "%s trailer written, %zu bytes\n" : "%s trailer of %zu bytes not written\n",
            driver, t.str().size());
  return result;
}
