// The IP part of the inversion model, and the routines that carry it between
// chargeability and the parameter the least-squares step changes.
//
// The IP part of the data set lives in SurveyData (iptype, ipunit, ipparam1
// and ipparam2, the observed chargeabilities ipdata, the water layer's
// ipwater) and the IP options in InversionSettings (iptransform, ipmethod,
// ipauto, ipdamp, ipdampauto); IPState holds what the inversion changes.
#pragma once

#include <array>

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

  // The IP side of an inversion run (m data, all 0-based).
  plat::WorkBuffer<float> calcip;   // m: calculated apparent chargeability of the present model, V/V
  plat::WorkBuffer<float> resid;    // m: observed minus calculated apparent chargeability
  float rmslogip = 0;               // IP misfit of the present model, V/V
  float rmspreip = 0;               // IP misfit at the start of the present IP iteration
  float dampratio = 0;              // IP damping factor over the resistivity damping factor
  float optdamp = 0;                // IP damping factor kept by the damping trial (optdamp on)
  float blockmisfit = 0;            // IP misfit of the last results block, in the unit of the IP data
  int maxiter = 7;                  // IP iterations of the sequential stage (raised on request to 25)
  std::array<float, 64> iterrms{};  // 1-based by iteration: rmslogip of each iteration, V/V
  float startpar = 0;               // deconsip: p0 = sqrt(m0), the parameter its IP stage started every
                                    // block from (the trailer reports m0)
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
