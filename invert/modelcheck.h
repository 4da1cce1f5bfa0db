// The check of the model resistivities at the end of an iteration, for any
// driver: values so low or so high, or a contrast so large, that the
// inversion has probably become unstable.
#pragma once

#include <cstddef>

#include "platform/types.h"

enum class ModelWarning { none, block, contrast };

// The model's first warning, scanning block by block, layer after layer
// (nblay: blocks of each of the nlayers layers): a block below 0.02 or above
// 200000 ohm.m (its text names the block in its layer and the layer), else a
// largest value above 60000 times the smallest. text receives the warning.
ModelWarning findmodelwarning(const float* model, int nblocks, const int* nblay, int nlayers, char* text,
                              size_t size);

// Asks the warning found (after a beep). A block warning's Yes raises fmarq
// by 1.5 and asks whether to keep checking (No sets checkres 0 for the rest
// of the run). True when the user goes on.
bool askmodelwarning(plat::Window owner, ModelWarning warning, const char* text, float& fmarq, int& checkres);
