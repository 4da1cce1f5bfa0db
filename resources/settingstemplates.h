// The common parts of the settings dialogs' templates: width, the present-setting line, OK and Cancel.
//
// Every template is kWidth dialog units wide: explanatory lines at the top,
// the present setting under "The present setting is :-", the choices, and OK
// and Cancel at the bottom. In creation (Tab) order the first edit field
// comes first, so that it holds the focus with its number selected.
#pragma once

#include "settings/dialogtable.h"

namespace settingstemplates {

using plat::ControlKind;
using plat::ControlTemplate;
using plat::DialogTemplate;
using plat::kCtlGroup;
using plat::kCtlTabStop;

constexpr unsigned kFirst = kCtlGroup | kCtlTabStop;  // first button of a radio group
constexpr int kWidth = 250;

constexpr ControlTemplate present(int y) {
  return {ControlKind::statictext, -1, "The present setting is :-", 10, y, 230, 10};
}
constexpr ControlTemplate ok(int y) { return {ControlKind::defpushbutton, plat::kIdOk, "OK", 50, y, 56, 14, kFirst}; }
constexpr ControlTemplate cancel(int y) {
  return {ControlKind::pushbutton, plat::kIdCancel, "Cancel", 144, y, 56, 14, kCtlTabStop};
}

// Height of a template: 8 units below its last control (Cancel).
template <int N>
constexpr int height(const ControlTemplate (&c)[N]) {
  return c[N - 1].y + c[N - 1].cy + 8;
}

template <int N>
constexpr DialogTemplate make(const char* name, const char* caption, const ControlTemplate (&controls)[N]) {
  return {name, caption, 40, 40, kWidth, height(controls), controls, N};
}

}  // namespace settingstemplates
