// The trailer of the spectral-IP and cylinder driver's results file: what
// deconsip appends after its last block when a run leaves its stages in an
// orderly way (normally, by the user's stop, or after a failed free-disk
// check).
//
// It holds the sections of the surface drivers' trailer that the display
// windows read back (topography and its modelling, fixed regions, water
// layer, block sensitivities), framed by this driver's own lines: the
// reference-model block at the start and again in the settings summary, a
// shorter summary, and the error statistics of the resistivity model with,
// for cylinder data, the data's own scale. The iteration times are those of
// the resistivity iterations only.
#pragma once

#include "invert/resultstrailer.h"

// One call of printtrailersip.
struct SipTrailerCall {
  // What the shared sections read (variant deconsip): path, s, g, set (with
  // dataconstr as the run restored it), topo, tcal, wkflag (the driver's copy
  // of the water-layer type), filtertype, jacmode (the driver's copy of
  // jactype), dampfloor (its copy of dampmin, or the spectral-IP stage's
  // floor), senscomputed, blocksens, avgsens, programtitle and winversion.
  // iter, itertime and iterrms give the resistivity iterations: their count
  // and, 1-based, the seconds and the misfit (fraction) of each.
  TrailerCall base;

  int counter = 0;                 // the driver's iteration counter; 0 leaves out statistics and time table
  float refweight = 0;             // reference-model weight; above 0 writes the reference blocks
  float refres = 0;                // ln of the constant reference resistivity
  float refmult = 0;               // the factor of the reference resistivity
  int hasip = 0;                   // 1 when the data set has IP values (the reference IP is written)
  float ipstart = 0;               // the IP stage's starting parameter p0; the reference IP is p0 squared
  int cylinder = 0;                // 1 for cylinder data
  const float* obsres = nullptr;   // size mdata: the driver's observed values
  const float* calres = nullptr;   // size mdata: its calculated values of the resistivity model
  const float* residual = nullptr; // size mdata: the residual vector of the resistivity model
  const float* datfac = nullptr;   // cylinder data, size mdata: the factors that put the values in ohm.m
};

// Appends the trailer to the results file in one opening. Result: 0 when it
// was written whole; 1 when the file could not be opened or a write failed,
// with the bytes already written left in place (the sections the readers
// need come first).
int printtrailersip(const SipTrailerCall& c);
