// The final redraw of the sections of deconsip's IP and spectral-IP stages.
#include "sip/colecoleblock.h"
#include "sip/sipdrawing.h"
#include "sip/sipipshow.h"
#include "sip/sipresstage.h"

bool sipstagesections(DriverRun& run) {
  const SurveyData& s = *run.call.data;
  const size_t n = static_cast<size_t>(run.nblocks), m = static_cast<size_t>(run.mdata);
  const size_t fm = static_cast<size_t>(run.nfreq) * m;
  if (s.sipform > 0 && n > 0 && run.a.sipmodel.size() >= 4 * n) {
    // A cylinder shows the chargeabilities of the IP stage again.
    if (s.cylflag != 0) return sipipredraw(run, run.iter, run.sipmisfit);
    sipdrawcolecole(run, run.a.sipmodel.data(), run.iter, run.sipmisfit);
    // The stage writes the block of every iteration it completes: a second
    // block of one number would count as one more iteration when the file
    // is read.
    if (run.sipblocklast != run.iter && run.a.sipcalc.size() >= 2 * fm && run.a.sipdc.size() >= m &&
        run.a.sipnorm.size() >= 2 * fm)
      if (sipresultsblock(run, run.iter, run.a.sipdc.data(), run.a.sipnorm.data(), run.sipmisfit) != 0)
        resultswritefailed(run, diskerrortext(run));
    return true;
  }
  // The IP sections with the misfit the IP stage showed (the spectral-IP
  // stage, whose misfit would stand there, did not run).
  if (s.iptype > 0 && run.ipiterations > 0) return sipipredraw(run, run.ipiterations, 1000.0f * run.rmslog);
  return false;
}
