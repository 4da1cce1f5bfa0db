// Fuzz target of the survey data file reader: any bytes as a data file, read in memory through the whole reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/reader.h"
#include "data/survey.h"
#include "platform/dialogs.h"
#include "state/inversionsettings.h"

namespace {

// A user who answers every box with its default and never waits: the
// reader's pauses only move a counter, so no run sleeps.
class SilentUi : public ReaderUi {
 public:
  int box(const char*, const char*, unsigned flags) override {
    return (flags & plat::kMbButtonMask) == plat::kMbYesNo ? plat::kIdYes : plat::kIdOk;
  }
  void drawtext(int, int, const char*, plat::Colour) override {}
  void beep() override {}
  void pause(int ms) override { clock += ms; }
  int dialog(const char*, plat::DlgProc, plat::LParam) override { return 1; }
  bool savefile(const char*, const std::string&, std::string&) override { return false; }
  void status(const char*) override {}
  long long clock = 0;
};

struct Setup {
  SurveyData s;
  InversionSettings set;
  Setup() {
    Capacities cap;
    cap.maxdata = 2000;
    cap.maxdatamem = 1000;
    allocsurvey(s, cap);
    setinvdefaults(set);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  static SilentUi ui;
  // Both paths of each question: the first byte picks batch or interactive.
  ReadContext ctx;
  ctx.s = &setup.s;
  ctx.set = &setup.set;
  ctx.ui = &ui;
  ctx.batch = size > 0 && (data[0] & 1);
  setinvdefaults(setup.set);
  setup.set.roundpos = size > 1 && (data[1] & 1);
  kalv5wbuffer(data, static_cast<int64_t>(size), ctx);
  return 0;
}
