// Block centres of polygon blocks (the cylinder model's) for the XYZ export.
#pragma once

// Block i (from 0) has npoints[i] points at entries 8 i ... of px and pz
// (at most 8 are read); its centre (cx[i], cz[i]) is their mean, summed in
// long double and rounded to float before the division. A block without
// points keeps a centre of 0. The first 8 count entries of px and pz are
// copied into copyx and copyz.
void blockaverage(int count, const int* npoints, const float* px, const float* pz, float* cx, float* cz,
                  float* copyx, float* copyz);
