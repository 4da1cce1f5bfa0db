// Fuzz target of the roads from a survey data file to the first forward
// modelling: any bytes as a data file, read from the menus (read, then
// invert) or as the one job of a batch file, through the reader and its
// trim, the model layout and the driver's set-up with its forward mesh. The
// support files allow 40 electrodes, so that long lines are trimmed. At the
// driver's entry checkreadpromise stops the run when the reader or the
// layout broke a promise. A small set is then modelled as the driver first
// models it (kalvrn7 with its time-lapse series, kalvrn8 with the IP model
// of its first IP step, deconsip on a line or round a cylinder, the
// cross-borehole driver's start model), and checkmodelpromise stops the run
// when the modelling fails or gives a value that is not a finite number;
// the drivers stop there, before their first Jacobian and iteration.
//
// The file's first bytes also choose the road and the settings: byte 0 bit 0
// the batch road, bits 1-2 the mesh type (normal, finer, finest), bit 3
// finite elements; on the batch road bit 4 topography modelling, bits 5-6
// the layer series (10 %, 25 %, the depths given) and byte 1 bit 0 two nodes
// per interval; on the menu road byte 1 bit 1 a model twice as deep, laid
// out again. A file beyond 64 kB is not tried.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "borehole/boreholemodel.h"
#include "borehole/deconbor.h"
#include "borehole/deconbor4.h"
#include "data/resultcodes.h"
#include "data/survey.h"
#include "forward/layerdepths.h"
#include "forward/modelgeometry.h"
#include "frame/invertcommand.h"
#include "frame/mainframe.h"
#include "frame/readdata.h"
#include "invert/driverrun.h"
#include "invert/ipstep.h"
#include "invert/readpromise.h"
#include "invert/runmodelling.h"
#include "invert/startmodel.h"
#include "invert/timelapse.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/workers.h"
#include "sip/cylforward.h"
#include "sip/deconsip.h"
#include "sip/deconsipcyl.h"
#include "state/inversionsettings.h"

namespace hl = plat::headless;

namespace {

// The support files' header: layers, the largest number of electrodes,
// record length and records per layer (16-bit), then the depths of the
// default series. "gradpdi.25" allows fewer electrodes than "gradwen.10",
// which makes its count the program's maximum.
void writesupport(const std::string& folder) {
  const char* names[] = {"gradwen.10", "gradwen.25", "gradtwo.10", "gradtwo.25",
                         "gradpdi.10", "gradpdi.25", "graddip.10", "graddip.25"};
  const int codes[] = {1, 1, 4, 4, 6, 6, 5, 5};
  constexpr int kLayers = 20;
  for (int f = 0; f < 8; ++f) {
    std::vector<float> zd(kLayers + 5, 0.0f);
    setdepths(f % 2, codes[f], zd.data(), kLayers);
    const int16_t head[4] = {kLayers, static_cast<int16_t>(f == 5 ? 40 : 48), 4, 4};
    std::FILE* out = std::fopen((folder + "/" + names[f]).c_str(), "wb");
    if (!out) std::abort();
    std::fwrite(head, sizeof head, 1, out);
    std::fwrite(zd.data(), sizeof(float), kLayers + 1, out);
    std::fclose(out);
  }
}

// Sets small enough for their first modelling to take a few hundred
// milliseconds at most (mostly tens): its work grows with the sources (one
// per electrode) times the mesh's nodes, and under the sanitizers and the
// fuzzer's coverage one unit of it costs about 4 us by finite differences,
// 25 us by finite elements, 70 us round a cylinder and 20 us in a borehole
// mesh (with the Jacobian of its first modelling).
constexpr long long kFdWork = 50000, kFemWork = 16000, kCylinderWork = 3000, kBoreholeWork = 15000;
constexpr int kModelledData = 300;

bool modelled(const DriverRun& run) {
  if (run.mdata > kModelledData) return false;
  const long long sources = run.iss;
  // Round a cylinder the mesh has 2 E sectors of 3 R - 1 nodes and a centre.
  if (run.call.data->cylflag != 0) return sources * (2LL * run.iss * (3LL * run.nlayers - 1) + 1) <= kCylinderWork;
  return sources * run.mesh.nodex * run.mesh.nodez <= (run.set.usefem ? kFemWork : kFdWork);
}

// The driver's first forward modelling, by the routine of its iterations:
// the homogeneous model of its starting stage (deconsip's cylinder: its
// first model, every block 1 ohm.m), then kalvrn8's IP-affected model of
// the first IP step.
void firstmodelling(DriverRun& run) {
  std::vector<float> calc(static_cast<size_t>(run.mdata), 0.0f);
  if (run.call.data->cylflag != 0) {
    cylstart(run);
    const std::vector<float> unit(static_cast<size_t>(run.nblocks), 1.0f);
    checkmodelpromise(calc.data(), run.mdata, cylmodelblocks(run, unit.data(), 0, calc.data()));
    return;
  }
  findsepmax(run);
  homogeneousstart(run, waterstart(run));
  applyfixedregions(run);
  int jacreq = 0;
  checkmodelpromise(calc.data(), run.mdata, modelblocks(run, run.a.model.data(), jacreq, calc.data()));
  if (!ipdata(run) || startipmodel(run) != kOk) return;
  checkmodelpromise(calc.data(), run.mdata, ipforward(run, run.ip.ipchg.data(), calc.data()));
}

// What the driver does up to its first forward modelling.
int surfacedriver(DriverKind kind, InversionRun call) {
  checkreadpromise(*call.data, *call.model);
  DriverRun run(kind, std::move(call));
  TimeLapseState series;
  if (kind == DriverKind::resistivity) timelapsebegin(run, series);
  driverentry(run);
  const int setup = kind == DriverKind::sip ? sipsetup(run) : driversetup(run);
  if (setup == kOk && modelled(run)) firstmodelling(run);
  return driverexit(run);
}

// The cross-borehole driver, laid out in its mesh; a small set then runs
// in the driver's sensitivity mode, which models the start model (the hook
// below checks every modelling) and goes no further.
int boreholedriver(InversionRun call) {
  checkreadpromise(*call.data, *call.model);
  const SurveyData& s = *call.data;
  const BoreholeElectrodes e = boreholeelectrodes(s);
  if (e.nbore < 2 || s.mdata < 1 || boreholemodel.nblocks < 1) return 0;
  BoreholeModel m = boreholemodel;
  setmeshbor(e, call.settings.nodesper, call.settings.boremodel, BoreholeMeshKind::general, s.tflag, e.surfz, m);
  const long long sources = e.isstop + e.nborelectot();
  if (s.mdata > kModelledData || sources * m.ncol * m.nrow > kBoreholeWork) return 0;
  call.sensonly = 1;
  call.drawblocks = 0;
  return deconbor4(std::move(call));
}

struct Program {
  std::string start, root, datafile, batchfile, results;
  plat::Window w = nullptr;

  Program() {
    start = plat::currentfolder();
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/readroadsXXXXXX";
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    const char* made = mkdtemp(name.data());
    if (!made) std::abort();
    root = made;
    const std::string home = root + "/home", work = root + "/tmp";
    plat::createfolder(home.c_str());
    plat::createfolder(work.c_str());
    setenv("KALVORIN_HOME", home.c_str(), 1);
    setenv("TMPDIR", work.c_str(), 1);
    setenv("KALVORIN_BACKEND", "headless", 1);
    writesupport(home);
    datafile = root + "/line.dat";
    batchfile = root + "/jobs.bth";
    results = root + "/line.inv";

    hl::reset();
    // KALVORIN_ECHO=1 shows on stderr what each run showed the user (for a finding's input).
    hl::echoto(2, hl::echomodefor(std::getenv("KALVORIN_ECHO"), false));
    hl::usefakeclock(1000);
    // One thread: a fuzzing job is one process, and what it finds does not hang on the threads' order.
    plat::setworkerthreads(1);
    hl::setscreensize(800, 600);
    if (registerframeclasses() != 0) std::abort();
    w = plat::createwindow(kMainClass, kProgramTitle, plat::kStyleOverlappedWindow, plat::kUseDefault,
                           plat::kUseDefault, plat::kUseDefault, plat::kUseDefault);
    if (!w) std::abort();
    plat::showwindow(w, plat::kShowMaximized);
    plat::updatewindow(w);
    hl::dispatchpending();
    batchcommand = nullptr;
    inversiondrivers.kalvrn7 = [](InversionRun c) { return surfacedriver(DriverKind::resistivity, std::move(c)); };
    inversiondrivers.kalvrn8 = [](InversionRun c) { return surfacedriver(DriverKind::ip, std::move(c)); };
    inversiondrivers.deconsip = [](InversionRun c) { return surfacedriver(DriverKind::sip, std::move(c)); };
    inversiondrivers.deconbor4 = [](InversionRun c) { return boreholedriver(std::move(c)); };
    inversiondrivers.deconbor = [](InversionRun c) { return boreholedriver(std::move(c)); };
    boremodellinghook = [](BoreholeForward& f) {
      const int rc = calresisbor(f);
      checkmodelpromise(f.appres, f.mdata, rc);
      return rc;
    };
  }

  ~Program() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  void command(int id) { plat::sendmessage(w, plat::kMsgCommand, plat::makewparam(static_cast<unsigned>(id), 0), 0); }
};

bool spit(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  static Program p;
  const unsigned b0 = size > 0 ? data[0] : 0, b1 = size > 1 ? data[1] : 0;
  if (!spit(p.datafile, data, size)) return 0;
  hl::cleartranscript();
  setinvdefaults(invset);
  invset.meshtype = static_cast<int>((b0 >> 1) & 3) % 3;
  invset.usefem = (b0 >> 3) & 1;
  const int layers = (b0 >> 5) & 3;
  const bool batch = b0 & 1;
  if (!batch) {
    // Read the file from the menu, then invert it, as a user would.
    hl::answerfiledialog(p.datafile);
    p.command(201);
    if (mainframe.dataok == 1 && mainframe.datacount > 0) {
      if (b1 & 2) {
        invset.depthfactor = 2.0f;
        modelgeom.nblocks = 0;
      }
      // The user names the results file when the driver asks for it.
      hl::answerfiledialog(p.results);
      p.command(501);
      hl::dispatchpending();
      // A run that ended before it asked leaves the answer to no later input.
      if (hl::pendinganswers() > 0) {
        plat::FileDialog unasked;
        plat::getopenfilename(unasked);
      }
    }
  } else {
    const std::string job = "Job\n" + p.datafile + "\n" + p.results + "\n0.16\n0.01\nSometimes\n5\n0.5\n1\n1.0\n" +
                            (layers == 0 ? "10" : layers == 1 ? "25" : "2") + "\n" + ((b1 & 1) ? "2" : "4") +
                            "\nYes\nNo\n" + ((b0 & 16) ? "Yes" : "No") + "\nLinear\nRecalculate\n";
    const std::string text = "1\n" + job;
    if (!spit(p.batchfile, reinterpret_cast<const uint8_t*>(text.data()), text.size())) return 0;
    hl::answerfiledialog(p.batchfile);
    p.command(508);
  }
  hl::dispatchpending();
  std::remove(p.results.c_str());
  // The dialogs move the current folder; the fuzzer's own names are relative to where it started.
  plat::setcurrentfolder(p.start.c_str());
  return 0;
}
