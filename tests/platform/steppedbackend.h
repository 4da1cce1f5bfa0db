// A headless backend for tests of what a user meets while a box is up: it
// keeps a native frame, as the SDL2 backend does (a pop-up then covers only
// the main window's client area, and the main menu bar stays in sight), shows
// message boxes to a user instead of answering them, and runs the test's next
// step each time the program waits for input.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/headless/backend.h"

class SteppedBackend : public plat::headless::HeadlessBackend {
 public:
  bool nativeframe() const override { return true; }
  // The boxes captioned usercaption go to the user (every box when it is
  // empty); the others take the backend's scripted or default answers.
  bool answermessagebox(const char* text, const char* caption, unsigned flags, int* answer) override {
    if (usercaption.empty() || usercaption == caption) return false;
    return HeadlessBackend::answermessagebox(text, caption, flags, answer);
  }
  bool waitevents(int timeout) override {
    if (!steps.empty()) {
      std::function<void()> step = steps.front();
      steps.erase(steps.begin());
      step();
      return true;
    }
    return HeadlessBackend::waitevents(timeout);
  }
  std::string usercaption;
  std::vector<std::function<void()>> steps;
};
