// The end of a cross-borehole inversion (deconbor4): the block sensitivities
// of the final model and the trailer of the results file.
#pragma once

#include "borehole/bore4run.h"

// The end of an inversion that got as far as its end (r.road not
// kRoadError), with k = r.iter iterations: after more than one the block
// sensitivities of the final model (into call.blocksens, or a buffer of its
// own when the caller gave none), then the trailer; a run without an
// iteration appends the settings lines only. The results file is handed back
// as the most recent results when it holds a whole iteration block. Returns true when
// the trailer could not be written (the run then ends as by an error).
bool bore4endinversion(Bore4DriverRun& r);
