// The IP Jacobian file from the resistivity JacobianFile, whole or in blocks
// of parameter rows.
#include "invert/ipjacobian.h"

#include <cmath>
#include <cstdio>

#include "lsq/floatio.h"
#include "platform/memory.h"

void ipchainfactors(int iptransform, int n, const float* ipchg, const float* ippar, float* chain) {
  // For the square root m = p x p, so dm/dp = 2p: p = 0.3 gives 0.6. Only ippar is read for
  // transform 1 and only ipchg for transform 2.
  for (int j = 0; j < n; ++j)
    chain[j] = iptransform == 1 ? 2.0f * ippar[j] : iptransform == 2 ? ipchg[j] : 1.0f;
}

void ipdatafactors(int invvariable, int m, const float* calcdc, const float* calcip, const float* weight,
                   float* factor) {
  for (int i = 0; i < m; ++i) {
    const float a = calcdc[i], b = calcip[i];
    // With calcdc 100 and calcip 110, r is 0.909 and the factor 0.826. calcip is a divisor in both
    // forms and must not be 0.
    if (invvariable == 0) {
      const float r = a / b;
      factor[i] = r * r;
    } else {
      factor[i] = a / ((weight ? weight[i] : 1.0f) * b * b);
    }
  }
}

void ipturnrows(int64_t rows, int64_t row0, int m, const float* chain, const float* factor, float* block,
                double& sumres, double& sumip) {
  for (int64_t r = 0; r < rows; ++r) {
    // chain is indexed by the parameter's number in the whole model, block by the row within the
    // buffer. The sums are added to, so the caller zeroes them before the first block.
    const float g = chain[row0 + r];
    float* row = block + r * m;
    for (int i = 0; i < m; ++i) {
      sumres += std::fabs(static_cast<double>(row[i]));
      row[i] = g * row[i] * factor[i];
      sumip += std::fabs(static_cast<double>(row[i]));
    }
  }
}

int ipjacobian(IpJacobianCall& c) {
  c.sumres = 0;
  c.sumip = 0;
  const int64_t m = c.m, n = c.n;
  // With n = 150 the block form takes 64, 64 and then 22 rows; the whole form takes all 150 in one
  // pass.
  const int64_t rows = c.whole ? n : (n < kIpJacobianRows ? n : kIpJacobianRows);
  plat::WorkBuffer<float> block;
  if (!block.allocate(static_cast<size_t>(rows > 0 ? rows : 1) * static_cast<size_t>(m > 0 ? m : 1)))
    return kIpJacMemory;
  std::FILE* in = std::fopen(c.jacfile, "rb");
  if (!in) return kIpJacFile;
  // Opening empties an existing file, so this waits until the buffer and the input are there.
  std::FILE* out = std::fopen(c.ipjacfile, "wb");
  if (!out) {
    std::fclose(in);
    return kIpJacFile;
  }
  int result = kIpJacOk;
  for (int64_t row0 = 0; row0 < n && result == kIpJacOk; row0 += rows) {
    const int64_t count = n - row0 < rows ? n - row0 : rows;
    if (lsqreadfloats(in, block.data(), count * m) != count * m) {
      result = kIpJacFile;
      break;
    }
    ipturnrows(count, row0, c.m, c.chain, c.factor, block.data(), c.sumres, c.sumip);
    if (lsqwritefloats(out, block.data(), count * m) != count * m) result = kIpJacFile;
  }
  std::fclose(in);
  // Closing writes out what is still buffered, so a full disk may show only here.
  if (std::fclose(out) != 0) result = kIpJacFile;
  return result;
}
