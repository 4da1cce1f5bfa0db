// Test helpers of the survey data file reader: a user interface that records what the reader shows and answers from a script, and runs of kalv5w on fixtures and texts.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/ipconvert.h"
#include "data/reader.h"
#include "data/survey.h"
#include "platform/dialogs.h"
#include "state/inversionsettings.h"

namespace readertest {

struct UiEvent {
  enum Kind { kBox, kText, kBeep, kPause, kDialog, kSave, kStatus } kind;
  std::string text;     // box text, drawn text, dialog template, save title, status
  std::string caption;  // box caption
  unsigned flags = 0;
  plat::Colour colour = 0;
  int x = 0, y = 0, ms = 0;
};

// Records every box, line, beep and pause; answers Yes/No boxes from
// `answers` (then `yesno`), dialogs from `dialogs` (template name to a
// function of the dialog's parameter; without one the dialog returns 2) and
// save dialogs from `savepaths` (cancelled when empty).
class RecordingUi : public ReaderUi {
 public:
  std::vector<UiEvent> events;
  std::deque<int> answers;
  int yesno = plat::kIdNo;
  std::map<std::string, std::function<int(plat::LParam)>> dialogs;
  std::deque<std::string> savepaths;

  int box(const char* text, const char* caption, unsigned flags) override {
    events.push_back({UiEvent::kBox, text, caption, flags});
    if ((flags & plat::kMbButtonMask) != plat::kMbYesNo) return plat::kIdOk;
    if (answers.empty()) return yesno;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  void drawtext(int x, int y, const char* text, plat::Colour colour) override {
    UiEvent e{UiEvent::kText, text, ""};
    e.colour = colour;
    e.x = x;
    e.y = y;
    events.push_back(e);
  }
  void beep() override { events.push_back({UiEvent::kBeep, "", ""}); }
  void pause(int ms) override {
    UiEvent e{UiEvent::kPause, "", ""};
    e.ms = ms;
    events.push_back(e);
  }
  int dialog(const char* name, plat::DlgProc, plat::LParam param) override {
    events.push_back({UiEvent::kDialog, name, ""});
    auto it = dialogs.find(name);
    return it == dialogs.end() ? 2 : it->second(param);
  }
  bool savefile(const char* title, const std::string&, std::string& path) override {
    events.push_back({UiEvent::kSave, title, ""});
    if (savepaths.empty()) return false;
    path = savepaths.front();
    savepaths.pop_front();
    return true;
  }
  void status(const char* text) override { events.push_back({UiEvent::kStatus, text, ""}); }

  std::vector<std::string> texts(UiEvent::Kind kind) const {
    std::vector<std::string> out;
    for (const UiEvent& e : events)
      if (e.kind == kind) out.push_back(e.text);
    return out;
  }
  std::vector<std::string> boxes() const { return texts(UiEvent::kBox); }
  std::vector<std::string> lines() const { return texts(UiEvent::kText); }
  std::vector<std::string> redlines() const {
    std::vector<std::string> out;
    for (const UiEvent& e : events)
      if (e.kind == UiEvent::kText && e.colour == 255) out.push_back(e.text);
    return out;
  }
  const UiEvent* findbox(const std::string& part) const {
    for (const UiEvent& e : events)
      if (e.kind == UiEvent::kBox && e.text.find(part) != std::string::npos) return &e;
    return nullptr;
  }
  bool hasline(const std::string& part) const {
    for (const UiEvent& e : events)
      if (e.kind == UiEvent::kText && e.text.find(part) != std::string::npos) return true;
    return false;
  }
  int count(UiEvent::Kind kind) const {
    int n = 0;
    for (const UiEvent& e : events) n += e.kind == kind ? 1 : 0;
    return n;
  }
  int pausedms() const {
    int n = 0;
    for (const UiEvent& e : events) n += e.kind == UiEvent::kPause ? e.ms : 0;
    return n;
  }
  std::string dump() const {
    std::string out;
    for (const UiEvent& e : events) {
      static const char* names[] = {"box", "text", "beep", "pause", "dialog", "savefile", "status"};
      out += std::string(names[e.kind]) + ": " + (e.caption.empty() ? "" : "[" + e.caption + "] ") + e.text + "\n";
    }
    return out;
  }
};

// Small capacities by default, so that limits are quick to reach.
inline Capacities testcapacity() {
  Capacities cap;
  cap.maxdata = 2000;
  cap.maxdatamem = 1500;
  cap.maxelec = 150;
  cap.maxtopo = 150;
  cap.maxlev = 150;
  cap.maxtimes = 12;
  cap.maxregions = 64;
  cap.maxbelec = 64;
  cap.maxbore = 4;
  return cap;
}

// One read: its own data set, settings and user interface.
struct Reader {
  SurveyData s;
  InversionSettings set;
  RecordingUi ui;
  ReadContext ctx;
  int result = -1;

  explicit Reader(const Capacities& cap = testcapacity(), int batch = 0) {
    EXPECT_EQ(allocsurvey(s, cap), 0);
    setinvdefaults(set);
    ctx.s = &s;
    ctx.set = &set;
    ctx.ui = &ui;
    ctx.batch = batch;
  }
  int file(const std::string& path) { return result = kalv5w(path.c_str(), ctx); }
  int fixture(const std::string& name) { return file(std::string(KAL_FIXTURES_DIR "/").append(name)); }
  // Reads text from memory, padded with blanks to the smallest accepted size.
  int text(std::string t, bool pad = true) {
    if (pad && t.size() < static_cast<size_t>(kMinDataFileSize)) t.append(kMinDataFileSize - t.size(), ' ');
    return result = kalv5wbuffer(reinterpret_cast<const unsigned char*>(t.data()), static_cast<int64_t>(t.size()), ctx);
  }
};

// A read refused with its message and no data: on the batch road the red
// line, from the menus the one box (caption "Data Error").
inline void expectrefused(const Reader& r, bool batch, const std::string& line, const std::string& box) {
  EXPECT_EQ(r.s.mdata, 0);
  if (batch) {
    EXPECT_EQ(r.ui.redlines(), std::vector<std::string>{line}) << r.ui.dump();
  } else {
    ASSERT_EQ(r.ui.boxes(), std::vector<std::string>{box}) << r.ui.dump();
    EXPECT_EQ(r.ui.findbox(box)->caption, "Data Error");
  }
}

// A temporary folder removed with the object.
struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::path(::testing::TempDir()) / "kalreaderXXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

// Builds the text of a survey data file.
struct FileText {
  std::string head;  // title .. x-location type and IP block
  std::string body;  // data lines
  std::string tail = "0\n0\n0\n0\n0\n";
  std::string str() const { return head + body + tail; }
};

// A standard-array file: title, spacing, code (with extra lines after the
// code, e.g. a remote block), count, x-location type, IP flag.
inline std::string stdhead(int code, int count, float spacing = 1.0f, const std::string& afterarray = "",
                           int xloc = 0, const std::string& ipblock = "0\n") {
  char buf[256];
  std::snprintf(buf, sizeof buf, "Test line\n%.4f\n%d\n", spacing, code);
  std::string h = buf;
  h += afterarray;
  h += std::to_string(count) + "\n" + std::to_string(xloc) + "\n" + ipblock;
  return h;
}

// The data set read, for the edit window's writer: the data whose keep flag
// is 1, with the IP values given in the file's form.
inline EditDataSet editdataset(const SurveyData& s, const std::vector<int>& keep, const std::vector<float>& ipvalue) {
  EditDataSet d;
  d.title = s.title;
  d.unitspac = s.unitspac;
  d.xfirst = s.xfirst;
  d.earray = s.earray;
  d.arrangement = s.earray2;
  d.xloctype = s.xloctype;
  d.ipkind = s.ipflag == 1 ? s.iptype : 0;
  d.ipunit = s.ipunit;
  d.ipparam1 = s.ipparam1;
  d.ipparam2 = s.ipparam2;
  d.mdata = s.mdata;
  d.keep = keep.data();
  d.firstelec = s.firstelec.data();
  d.spacunits = s.spacunits.data();
  d.nfac = s.nfac.data();
  d.value = s.ares.data();
  d.ipvalue = ipvalue.data();
  d.nelec = s.nelec.data();
  d.xc1 = s.xc1.data(), d.zc1 = s.zc1.data(), d.xc2 = s.xc2.data(), d.zc2 = s.zc2.data();
  d.xp1 = s.xp1.data(), d.zp1 = s.zp1.data(), d.xp2 = s.xp2.data(), d.zp2 = s.zp2.data();
  d.nsurfelec = s.nsurfelec;
  d.xsurf = s.xsurf.data(), d.zsurf = s.zsurf.data();
  d.nbore = s.nbore;
  d.nbelec = s.nbelec.data();
  d.xbore = s.xbore.data(), d.zbore = s.zbore.data();
  return d;
}

// The IP values of the set in the file's form, as the display windows hand them to the writer.
inline std::vector<float> filevalues(const SurveyData& s) {
  std::vector<float> ip(static_cast<size_t>(s.mdata));
  for (size_t i = 0; i < ip.size(); ++i)
    ip[i] = s.ipflag == 1 ? chgtoip(s.ipdata[i], s.ares[i], s.iptype, s.ipparam1, s.ipparam2, s.ipscale) : 0.0f;
  return ip;
}

}  // namespace readertest
