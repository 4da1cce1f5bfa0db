// The support files the layouts of the command tests read: written by the support-file generator for 40 electrodes.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "supportgen/gausstables_helper.h"
#include "supportgen/supportgen.h"

namespace frametest {

// Writes the support files of the Wenner series (10 % and 25 %) and the
// pole-dipole 10 % series into folder.
inline void writesupportfiles(const std::string& folder) {
  const pdref::GaussTables tables;
  for (const PdgenFileSpec& spec : pdgenfiles) {
    const std::string name = spec.name;
    if (name == "gradwen.10" || name == "gradwen.25" || name == "gradpdi.10") {
      EXPECT_EQ(pdgenonefile(spec, folder, 40, tables.nodes.data(), tables.weights.data(), {}), kPdgenOk);
    }
  }
}

inline constexpr const char* kSupportFiles[] = {"gradwen.10", "gradwen.25", "gradpdi.10"};

}  // namespace frametest
