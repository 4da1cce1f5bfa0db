// Helpers of the results-file reader tests: a committed display state with a
// headless window to draw into, reads of texts and files, and the progress
// lines and boxes of the transcript.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/readertestutil.h"
#include "display/displaystate.h"
#include "display/readifilei.h"
#include "platform/headless/headless.h"
#include "platform/platform_fixture.h"

namespace readitest {

namespace hl = plat::headless;

// The reader's capacities: those of the data-reader tests.
inline Capacities capacity() { return readertest::testcapacity(); }

// A file text with every "\n" as CR LF.
inline std::string crlf(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

class ReaderFixture : public plattest::PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    ASSERT_EQ(commitdisplaystate(w, cap), 0);
    w.lineh = 14;
    ctx.window = win;
    ctx.hdc = dc;
    ctx.abserror = &abserror;
    ctx.resvalues = &resvalues;
    hl::cleartranscript();
  }
  void TearDown() override {
    releasedisplaystate(w);
    PlatformFixture::TearDown();
  }

  // Reads text as a file image (padded with blanks to the smallest size when pad).
  int readtext(std::string text, bool pad = true) {
    if (pad && text.size() < static_cast<size_t>(kMinResultsFileSize))
      text.append(kMinResultsFileSize - text.size(), ' ');
    std::snprintf(w.resultsname, sizeof w.resultsname, "%s", "memory.inv");
    w.texty = 8;
    return readifileibytes(w, ctx, reinterpret_cast<const unsigned char*>(text.data()),
                           static_cast<int64_t>(text.size()));
  }
  int readfile(const std::string& path) {
    std::snprintf(w.resultsname, sizeof w.resultsname, "%s", path.c_str());
    w.texty = 8;
    return readifilei(w, ctx);
  }

  // The lines drawn on the window, in order.
  std::vector<plat::TranscriptEntry> drawn() const { return hl::entries(plat::EventKind::text); }
  std::vector<std::string> lines() const { return hl::texts(plat::EventKind::text); }
  std::vector<plat::TranscriptEntry> boxes() const { return hl::entries(plat::EventKind::messagebox); }
  int beeps() const { return static_cast<int>(hl::entries(plat::EventKind::beep).size()); }
  bool hasline(const std::string& text) const {
    for (const std::string& l : lines())
      if (l == text) return true;
    return false;
  }

  Capacities cap = capacity();
  DisplayWindowState w;
  ResultsReadContext ctx;
  int abserror = 0, resvalues = 0;
};

// A whole results file read back into a state committed for it, the
// progress lines drawn into dc; the state is released with it.
struct ReadBack {
  DisplayWindowState w;
  int abserror = 0, resvalues = 0;
  int result = -1;  // readifilei's; -1 when the state could not be committed
  ReadBack(const std::string& path, plat::Window window, plat::Dc dc) {
    if (commitdisplaystate(w, capacity()) != 0) return;
    ResultsReadContext ctx;
    ctx.window = window;
    ctx.hdc = dc;
    ctx.abserror = &abserror;
    ctx.resvalues = &resvalues;
    std::snprintf(w.resultsname, sizeof w.resultsname, "%s", path.c_str());
    result = readifilei(w, ctx);
  }
  ~ReadBack() { releasedisplaystate(w); }
  ReadBack(const ReadBack&) = delete;
  ReadBack& operator=(const ReadBack&) = delete;
  // Model value of block b (from 1) in kept iteration k (from 1).
  float model(int b, int k) const { return w.modeliter[static_cast<size_t>((b - 1) + w.maxdata * (k - 1))]; }
};

}  // namespace readitest
