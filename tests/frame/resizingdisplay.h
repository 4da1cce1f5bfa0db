// A headless display that shows the main window as a window of its own and resizes it as a user would: the frame tests of the main window at the widths a user may give it.
#pragma once

#include <utility>

#include "platform/headless/backend.h"
#include "platform/platform.h"

namespace frametest {

// A display that shows the main window as a window of its own, as the SDL
// backend does: a size the user gives that window arrives while the layer
// polls for input (the message loop, a modal loop or the pump of a
// computation), through nativeresized.
class ResizingDisplay : public plat::headless::HeadlessBackend {
 public:
  bool nativeframe() const override { return true; }
  void pollevents() override {
    if (pending.first <= 0) return;
    const std::pair<int, int> size = std::exchange(pending, {0, 0});
    plat::nativeresized(size.first, size.second, false);
  }
  void minimumsize(int width, int height) override { minimum = {width, height}; }
  std::pair<int, int> pending{0, 0};  // width, height of the next resize; 0: none
  std::pair<int, int> minimum{0, 0};  // the smallest size the layer last allowed the window
};

}  // namespace frametest
