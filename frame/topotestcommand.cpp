// The hidden topography test (544): the built-in test topography set up for Schwarz-Christoffel modelling, with a listing of the mapped layer boundaries in the data folder.
#include <cstdio>
#include <string>
#include <vector>

#include "data/numeric.h"
#include "data/paths.h"
#include "forward/testtopo.h"
#include "frame/commands.h"
#include "platform/platform.h"

namespace {

inline constexpr const char* kTopoListing = "ftopot1.txt";

// Works on a local test topography, so each run starts afresh. The set-up runs even when it will
// fail, and its outcome is shown in the last box; only a file that cannot be opened ends the
// command before it.
void topotestcommand(plat::Window w) {
  TestTopography t;
  testtopo(t);
  const int n = static_cast<int>(t.x.size());
  const std::string path = datafilepath(kTopoListing);
  // Mode "w" empties the listing of an earlier run.
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    const std::string text = "Cannot create the file " + path + "!";
    plat::messagebox(w, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
    return;
  }
  // The points are listed before settoposc runs, because it turns the tables round.
  std::fprintf(f, "*ntopo=%1d\n", n);
  for (int i = 0; i < n; ++i)
    std::fprintf(f, "wx[%1d]=%.4f; wy[%1d]=%.4f; \n", i, static_cast<double>(t.x[static_cast<size_t>(i)]), i,
                 static_cast<double>(t.z[static_cast<size_t>(i)]));
  std::fprintf(f, "*nlayers=%1d\n", t.nlayers);
  for (int j = 0; j <= t.nlayers; ++j) std::fprintf(f, "zd[%1d]=%.4f;\n", j, static_cast<double>(t.zd[static_cast<size_t>(j)]));

  // One more boundary than layers, as zd runs from 0 to nlayers: 4 layers give 5 values per point.
  const size_t per = static_cast<size_t>(t.nlayers) + 1;
  std::vector<float> zg(static_cast<size_t>(n) * per, 0.0f);
  ScSetup sc;
  const int ok = settoposc(sc, n, t.x.data(), t.z.data(), t.nlayers, t.zd.data(), zg.data());
  std::fprintf(f, "average_elevation=%.4f\nDepth to layers %d\n j   zd\n", static_cast<double>(sc.avgelevation),
               t.nlayers);
  // A zero sfac is listed with reciprocal 0 instead of being divided by.
  const double sfacr = sc.sfac != 0 ? 1.0 / static_cast<double>(sc.sfac) : 0.0;
  std::fprintf(f, "sp %8.4f sfac %8.4f  sfacr %8.4f\n  i   j     xbc    zd[j]   zbc    wrx    wry   zctopo\n",
               static_cast<double>(t.unitspac), static_cast<double>(sc.sfac), sfacr);
  if (ok) {
    // k counts straight through zg and equals i * per + j: with per 5, point 2 and boundary 3 give
    // 13.
    int k = 0;
    for (int i = 0; i < n; ++i) {
      for (size_t j = 0; j < per; ++j) {
        std::fprintf(f, "zg[%d]=%.4f; ", k, static_cast<double>(zg[static_cast<size_t>(i) * per + j]));
        ++k;
        if (j == 2) std::fputc('\n', f);
      }
      std::fputc('\n', f);
    }
  }
  // ferror has to be asked before fclose ends the stream; fclose can still fail itself when it
  // writes out the buffered rest.
  const bool written = std::ferror(f) == 0;
  const bool closed = std::fclose(f) == 0;
  // The set-up left the tables last point first.
  reversef(n, t.x.data());
  reversef(n, t.z.data());
  if (!written || !closed) {
    const std::string text = "Error in writing file " + path + "!";
    plat::messagebox(w, text.c_str(), "Error Message", plat::kMbOk | plat::kMbIconWarning);
  }
  plat::messagebox(w, ok ? "Topographic modelling okay" : "Topographic modelling problem", "Message",
                   plat::kMbOk | plat::kMbIconInformation);
}

}  // namespace

void installtopotestcommand() { setcommandhandler(544, &topotestcommand); }
