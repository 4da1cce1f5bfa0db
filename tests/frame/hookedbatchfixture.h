// Fixture of the batch-run tests that replace the forward modelling: the
// hooks of the surface, cross-borehole and cylinder modelling are cleared
// after each test.
#pragma once

#include "borehole/deconbor.h"
#include "frame/batchfixture.h"
#include "invert/runmodelling.h"
#include "sip/cylforward.h"

namespace frametest {

class HookedBatchFixture : public BatchFixture {
 protected:
  void TearDown() override {
    forwardhook = nullptr;
    boremodellinghook = nullptr;
    cylforwardhook = nullptr;
    BatchFixture::TearDown();
  }
};

}  // namespace frametest
