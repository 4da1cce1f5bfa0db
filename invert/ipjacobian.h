// The IP Jacobian: the resistivity Jacobian of the present model turned into
// the derivatives of the apparent chargeabilities by the IP parameters.
#pragma once

#include <cstdint>

// Parameter rows of the resistivity Jacobian that the out-of-core form
// reads, turns and writes at a time.
inline constexpr int kIpJacobianRows = 64;

// Chain factor dm/dp of each parameter (n, 0-based): 2p for the square root,
// m for the logarithm, 1 for the linear transform.
void ipchainfactors(int iptransform, int n, const float* ipchg, const float* ippar, float* chain);

// Factor of each datum (m, 0-based) that, with the chain factor, turns a
// resistivity Jacobian element into the IP one. calcdc and calcip are the
// calculated values of the resistivity and of the IP-affected model in the
// inverted variable; weight the datum weights of invvariable 1 and 2.
//   invvariable 0 (log apparent resistivity): (calcdc / calcip)^2
//   invvariable 1 and 2: calcdc / (weight x calcip^2), the weight taking
//   back the one the Jacobian carries
void ipdatafactors(int invvariable, int m, const float* calcdc, const float* calcip, const float* weight,
                   float* factor);

// Turns rows row0 .. row0 + rows - 1 of the resistivity Jacobian, held in
// block (rows x m, parameter-major), into IP rows in place: each element
// times the chain factor of its parameter and the factor of its datum. The
// sums of |J| before and |J_ip| after are added to sumres and sumip.
void ipturnrows(int64_t rows, int64_t row0, int m, const float* chain, const float* factor, float* block,
                double& sumres, double& sumip);

struct IpJacobianCall {
  const char* jacfile = nullptr;    // resistivity JacobianFile: n rows of m float32, parameter-major
  const char* ipjacfile = nullptr;  // out: the IP Jacobian in the same layout (replaced)
  int n = 0, m = 0;
  const float* chain = nullptr;     // n: chain factors
  const float* factor = nullptr;    // m: datum factors
  bool whole = false;               // true: the whole Jacobian in memory, else 64 rows at a time
  double sumres = 0;                // out: sum of |J| over all elements
  double sumip = 0;                 // out: sum of |J_ip| over all elements
};

enum IpJacobianResult : int {
  kIpJacOk = 0,
  kIpJacFile = 1,    // a file could not be opened, read or written in full
  kIpJacMemory = 2,  // the row buffer could not be had
};

// Builds the IP Jacobian file. Both forms give the same bytes and sums. On a
// failure the IP Jacobian file is left incomplete.
int ipjacobian(IpJacobianCall& c);
