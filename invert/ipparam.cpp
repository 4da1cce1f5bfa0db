// Transforms and bounded updates of the IP model parameters.
#include "invert/ipparam.h"

#include <cmath>

void ipparam(int iptransform, int count, float* ipchg, float* ippar) {
  if (count <= 0) return;
  // The floor keeps the logarithm finite: a chargeability of 0 becomes 1e-7 and its parameter
  // about -16.1.
  if (iptransform == kIpLog) {
    for (int i = 0; i < count; ++i)
      if (ipchg[i] <= 0) ipchg[i] = kIpLogFloor;
  }
  for (int i = 0; i < count; ++i) {
    const double m = ipchg[i];
    if (iptransform == kIpSqrt)
      ippar[i] = m > 0 ? static_cast<float>(std::sqrt(m)) : ipchg[i];
    else if (iptransform == kIpLog)
      ippar[i] = static_cast<float>(std::log(m));
    else
      ippar[i] = ipchg[i];
  }
}

void ipupdatep(int iptransform, int count, float* ipchg, float* ippar, const float* change) {
  for (int i = 0; i < count; ++i) {
    float m;
    if (iptransform == kIpSqrt) {
      ippar[i] += change[i];
      m = static_cast<float>(double{ippar[i]} * ippar[i]);
    } else if (iptransform == kIpLog) {
      ippar[i] += change[i];
      m = static_cast<float>(std::exp(double{ippar[i]}));
    } else {
      m = ipchg[i] + change[i];
    }
    // Only the chargeability is bounded. With the square root, p = 1.0 stays 1.0 in ippar while
    // ipchg gets 0.9, so the two need not match afterwards.
    if (m > kIpChgMax) m = kIpChgMax;
    if (m <= 0) m = kIpChgMin;
    ipchg[i] = m;
  }
}

void ipupdatebor(int count, float* ipchg, float* ippar, const float* change) {
  for (int i = 0; i < count; ++i) {
    float p = ippar[i] + change[i];
    // The sign survives the bound: p = -0.9 becomes -0.85 and the chargeability 0.7225.
    if (std::fabs(p) > kIpBorParMax) p = p > 0 ? kIpBorParMax : -kIpBorParMax;
    ippar[i] = p;
    ipchg[i] = static_cast<float>(double{p} * p);
  }
}
