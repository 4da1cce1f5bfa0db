// Helpers of the cylinder-window reader tests: a committed results record
// with a headless window to draw into, reads of texts and files, and the
// progress lines, boxes and beeps of the transcript.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cyldisplay/readifilesip.h"
#include "data/readertestutil.h"
#include "platform/dialogs.h"
#include "platform/headless/headless.h"
#include "platform/platform_fixture.h"

namespace cylreadtest {

namespace hl = plat::headless;

// Small capacities, so that limits are quick to reach.
inline Capacities capacity() {
  Capacities cap = readertest::testcapacity();
  cap.maxdatamem = 200;
  cap.maxelec = 60;
  cap.maxlev = 40;
  return cap;
}

class CylReaderFixture : public plattest::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ASSERT_EQ(commitcylstate(w, cap), 0);
    w.lineh = 14;
    ctx.window = win;
    ctx.hdc = dc;
    ctx.resistflag = &resistflag;
    hl::cleartranscript();
  }
  void TearDown() override {
    releasecylstate(w);
    PlatformFixture::TearDown();
  }

  // Reads text as a file image, padded with blanks to the smallest size when pad.
  int readtext(std::string text, bool pad = true) {
    if (pad && text.size() < static_cast<size_t>(kMinSipResultsSize)) text.append(kMinSipResultsSize - text.size(), ' ');
    w.texty = 8;
    hl::cleartranscript();
    return readifilesipbytes(w, ctx, reinterpret_cast<const unsigned char*>(text.data()),
                             static_cast<int64_t>(text.size()));
  }
  int readfile(const std::string& path) {
    std::snprintf(w.resfile, sizeof w.resfile, "%s", path.c_str());
    w.texty = 8;
    hl::cleartranscript();
    return readifilesip(w, ctx);
  }

  std::vector<plat::TranscriptEntry> drawn() const { return hl::entries(plat::EventKind::text); }
  std::vector<std::string> lines() const { return hl::texts(plat::EventKind::text); }
  std::vector<plat::TranscriptEntry> boxes() const { return hl::entries(plat::EventKind::messagebox); }
  int beeps() const { return static_cast<int>(hl::entries(plat::EventKind::beep).size()); }
  bool hasline(const std::string& text) const {
    for (const std::string& l : lines())
      if (l == text) return true;
    return false;
  }
  // The drawn line with this text (x = -1 when there is none).
  plat::TranscriptEntry line(const std::string& text) const {
    for (const plat::TranscriptEntry& e : drawn())
      if (e.text == text) return e;
    plat::TranscriptEntry none;
    none.x = -1;
    return none;
  }

  Capacities cap = capacity();
  CylDisplayState w;
  CylReadContext ctx;
  int resistflag = 0;
};

// ---- file texts written from the data-part layout ----------------------------------------

// Title, unit spacing, the array block (code and what follows it), the datum
// count, the x-location kind and the IP block.
inline std::string head(const std::string& arrayblock, int count, int xloc = 0, const std::string& ipblock = "0\n",
                        float unitspac = 1.0f) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f\n", unitspac);
  return "Cylinder window test\n" + std::string(buf) + arrayblock + std::to_string(count) + "\n" +
         std::to_string(xloc) + "\n" + ipblock;
}

// count rows "x,a[,n],value" with x = x0 + i step and value 100 + i.
inline std::string rows(int count, float x0, float step, float a, float n = 0, bool withn = false,
                        const std::string& extra = "") {
  std::string out;
  for (int i = 0; i < count; ++i) {
    char line[128];
    int k = std::snprintf(line, sizeof line, "%.3f,%.3f", x0 + step * static_cast<float>(i), a);
    if (withn) k += std::snprintf(line + k, sizeof line - static_cast<size_t>(k), ",%.4f", n);
    std::snprintf(line + k, sizeof line - static_cast<size_t>(k), ",%.2f%s\n", 100.0 + i, extra.c_str());
    out += line;
  }
  return out;
}

// A general-array row of 2 electrodes at (x, z) and (x + d, z).
inline std::string pairrow(float x, float d, float z = 0, float value = 100) {
  char line[96];
  std::snprintf(line, sizeof line, "2 %.4f %.4f %.4f %.4f %.3f\n", x, z, x + d, z, value);
  return line;
}

// The general-array block: code 11, arrangement, label and measurement type.
inline std::string generalblock(int arrangement) {
  return "11\n" + std::to_string(arrangement) + "\nType of measurement (0=app. resistivity,1=resistance)\n0\n";
}

}  // namespace cylreadtest
