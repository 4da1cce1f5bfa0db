// Fuzz target of the instrument importers' conversion routines: the first byte picks the importer, the next four its dialog settings, the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "dataedit/importers.h"

namespace {

constexpr size_t kSettingBytes = 4;

bool hasbox(const std::vector<ImportEvent>& events) {
  return std::any_of(events.begin(), events.end(), [](const ImportEvent& e) { return e.kind != ImportEvent::kLine; });
}

// A conversion either refuses the file with a message box and writes
// nothing, or ends with the closing zeros of a survey data file.
void check(const Conversion& c, size_t filesize) {
  if (filesize < static_cast<size_t>(kMinImportSize) && (!c.text.empty() || c.events.empty())) __builtin_trap();
  if (c.text.empty()) {
    if (c.count != 0 || !(hasbox(c.events) || hasbox(c.aftersave))) __builtin_trap();
    return;
  }
  if (c.count <= 0 || c.text.size() < 10 || c.text.compare(c.text.size() - 10, 10, "0\n0\n0\n0\n0\n") != 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 + kSettingBytes || size > (1u << 20)) return 0;
  const uint8_t* set = data + 1;
  // An exact-size copy of the file, so that a read past its end is caught.
  std::vector<unsigned char> file(data + 1 + kSettingBytes, data + size);
  const int n = static_cast<int>(file.size());
  static const unsigned char empty = 0;
  const unsigned char* p = file.empty() ? &empty : file.data();
  const std::string path = "/fuzz/input.dat";
  switch (data[0] % 7) {
    case 0: {
      ImagerOptions o;
      o.model = set[0] % 4;
      o.array = 1 + set[1] % 7;
      o.first = static_cast<float>(static_cast<int8_t>(set[2])) / 4;
      o.last = static_cast<float>(static_cast<int8_t>(set[3])) * 2;
      check(convimagertext(p, n, path, o), file.size());
      break;
    }
    case 1: {
      ResistarOptions o;
      o.array = 1 + set[0] % 5;
      o.spacing = static_cast<float>(set[1]) / 8;
      check(convrsttext(p, n, path, o), file.size());
      break;
    }
    case 2:
      check(convpasitext(p, n, path), file.size());
      break;
    case 3: {
      const Conversion c = convsgdtext(p, n, path);
      if (c.outputs.size() != static_cast<size_t>(std::count_if(c.events.begin(), c.events.end(), [](const ImportEvent& e) {
            return e.kind == ImportEvent::kOutput;
          })))
        __builtin_trap();
      for (const std::string& t : c.outputs)
        if (!t.empty() && t.compare(t.size() - 10, 10, "0\n0\n0\n0\n0\n") != 0) __builtin_trap();
      if (!hasbox(c.events)) __builtin_trap();
      break;
    }
    case 5: {
      // McOhm: the choice 0 only reads the file.
      static const int choices[9] = {0, 1, 2, 3, 4, 5, 6, 7, 9};
      OyoOptions o{choices[set[0] % 9], set[1] % 2, static_cast<float>(set[2]) / 8};
      const bool readonly = o.array == 0;
      const Conversion c = convoyotext(p, n, path, o);
      if (readonly && !c.text.empty()) __builtin_trap();
      if (readonly && c.count == 0 && !hasbox(c.events)) __builtin_trap();
      if (!readonly) check(c, file.size());
      break;
    }
    case 6: {
      const Conversion c = convamptext(p, n, path);
      // An array it cannot convert writes nothing.
      if (!c.aftersave.empty() && !c.text.empty()) __builtin_trap();
      check(c, file.size());
      break;
    }
    case 4: {
      static const int arrays[7] = {0, 1, 2, 3, 6, 7, 8};
      const Conversion c = convbgstext(p, n, path, arrays[set[0] % 7]);
      if (arrays[set[0] % 7] != 0) check(c, file.size());
      else if (c.count == 0 && !hasbox(c.events)) __builtin_trap();
      break;
    }
  }
  return 0;
}
