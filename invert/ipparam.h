// The IP part of the inversion model, and the routines that carry it between
// chargeability and the parameter the least-squares step changes.
//
// The IP part of the data set lives in SurveyData (iptype, ipunit, ipparam1
// and ipparam2, the observed chargeabilities ipdata, the water layer's
// ipwater) and the IP options in InversionSettings (iptransform, ipmethod,
// ipauto, ipdamp, ipdampauto); IPState holds what the inversion changes.
#pragma once

#include "platform/memory.h"

// Transform of the IP parameter: p = m, p = sqrt(m), p = ln(m).
enum IpTransform : int { kIpLinear = 0, kIpSqrt = 1, kIpLog = 2 };

// Bounds of the model chargeability (V/V) and of the borehole parameter.
inline constexpr float kIpChgMax = 0.9f;        // upper bound after an update
inline constexpr float kIpChgMin = 0.000001f;   // a chargeability that reached 0 or less
inline constexpr float kIpLogFloor = 0.0000001f;  // floor before the logarithm
inline constexpr float kIpBorParMax = 0.85f;    // |p| of the borehole square-root update

struct IPState {
  int iptransform = kIpSqrt;        // the transform the run works with
  plat::WorkBuffer<float> ipchg;    // n, 0-based by model parameter: chargeability m, V/V
  plat::WorkBuffer<float> ippar;    // n, 0-based: the transformed parameter p (never bounded)
};

// ippar from ipchg for count elements. With the logarithm, a chargeability of
// 0 or less is first replaced by 1e-7 in ipchg itself; with the square root a
// chargeability of 0 or less is its own parameter.
void ipparam(int iptransform, int count, float* ipchg, float* ippar);

// Adds change to the parameters (transforms 1 and 2: ippar, then ipchg from
// it; any other transform: ipchg directly, ippar not touched) and bounds the
// chargeability to 1e-6 .. 0.9.
void ipupdatep(int iptransform, int count, float* ipchg, float* ippar, const float* change);

// The borehole square-root update: the parameter is bounded to +-0.85 and
// the chargeability is its square (a parameter of 0 gives 0).
void ipupdatebor(int count, float* ipchg, float* ippar, const float* change);
