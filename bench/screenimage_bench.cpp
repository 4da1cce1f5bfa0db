// Benchmarks of the screen images: a 1280 x 1024 window of contoured sections saved as BMP and PCX, beside a plain copy of its surface and the pixel reads alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/benchtemp.h"
#include "bench/benchwindow.h"
#include "draw/draw.h"
#include "platform/headless/headless.h"

namespace {

using namespace plat;

// A screen-sized window showing band-filled sections, outlines and text.
struct Screen : benchwindow::Window {
  Screen() : Window("BenchScreen", 1280, 1024) {
    std::vector<float> levels;
    for (int k = 0; k < 16; ++k) levels.push_back(10 + 5.0f * k);
    ContourLists lists;
    lists.allocate(20000, 20000);
    for (int s = 0; s < 3; ++s) {
      const int top = 40 + 330 * s, cols = 60, rows = 14, dx = 20, dy = 20, left = 40;
      auto value = [&](int c, int r) { return 50 + 40 * std::sin(0.2f * c + s) * std::cos(0.3f * r); };
      for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
          const int x0 = left + c * dx, y0 = top + r * dy;
          filltriangle(16, 1, x0, x0 + dx, x0, y0, y0, y0 + dy, value(c, r), value(c + 1, r), value(c, r + 1),
                       levels.data(), lists, dc, dispset.brushes, dispset.pens);
          filltriangle(16, 1, x0 + dx, x0 + dx, x0, y0, y0 + dy, y0 + dy, value(c + 1, r), value(c + 1, r + 1),
                       value(c, r + 1), levels.data(), lists, dc, dispset.brushes, dispset.pens);
        }
      selectobject(dc, dispset.textfont);
      textout(dc, left, top + rows * dy + 10, "Inverse Model Resistivity Section");
    }
  }
  ~Screen() { headless::reset(); }
};

Screen& screen() {
  static Screen s;
  return s;
}

void BM_ScreenBmp(benchmark::State& state) {
  Screen& s = screen();
  const std::string path = benchtemp::file("screen.bmp");
  for (auto _ : state) benchmark::DoNotOptimize(writebmp(s.win, s.dc, path.c_str()));
}
BENCHMARK(BM_ScreenBmp)->Unit(benchmark::kMillisecond);

void BM_ScreenPcx(benchmark::State& state) {
  Screen& s = screen();
  const std::string path = benchtemp::file("screen.pcx");
  for (auto _ : state) benchmark::DoNotOptimize(savepcx(s.win, s.dc, path.c_str()));
}
BENCHMARK(BM_ScreenPcx)->Unit(benchmark::kMillisecond);

// The reference: the client area copied into an off-screen surface in one block copy.
void BM_ScreenSurfaceCopy(benchmark::State& state) {
  Screen& s = screen();
  Surface copy = createsurface(1280, 1024);
  Dc cdc = surfacedc(copy);
  for (auto _ : state) benchmark::DoNotOptimize(bitblt(cdc, 0, 0, 1280, 1024, s.dc, 0, 0));
  deletesurface(copy);
}
BENCHMARK(BM_ScreenSurfaceCopy)->Unit(benchmark::kMillisecond);

// The capture alone: one pixel read per pixel, as the image writers do.
void BM_ScreenPixelReads(benchmark::State& state) {
  Screen& s = screen();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (int y = 0; y < 1024; ++y)
      for (int x = 0; x < 1280; ++x) sum += getpixel(s.dc, x, y);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ScreenPixelReads)->Unit(benchmark::kMillisecond);

}  // namespace
