// The cross-borehole driver for any number of boreholes (deconbor4): its
// call, its three modes and its set-up.
#pragma once

#include "invert/drivers.h"

// Runs one mode of the driver on the layout of setmodelbor4 (boreholemodel):
// block layout (drawblocks 1: the block-corner file only, no modelling),
// block sensitivity (sensonly 1, drawblocks 0: the start model's modelling
// with Jacobian, then call.blocksens (2 x nblocks), avgsens and senscomputed
// 1), or inversion (sensonly 0): the storage level, the flatness filter and
// the iterations (borehole/bore4iter.h); a set-up whose modelling gave no Jacobian
// ends there with "Insufficient memory to\nprocess this data set.". Every
// road ends through the same end: work files of the mode removed (gradnew.dat
// kept in the block-layout mode), work memory released, progress windows
// hidden, flags cleared. invvariable above 0 switches the robust data misfit
// on for good; invset.datacutoff is restored at the end. Returns 0.
int deconbor4(InversionRun call);
