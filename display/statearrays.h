// Sizing and releasing the arrays of a results window's state record.
#pragma once

#include <cstdint>
#include <vector>

// v holds n zero (default) values.
template <class T>
void sizedarray(std::vector<T>& v, int64_t n) {
  v.assign(static_cast<size_t>(n), T{});
}

// v is empty and its memory given back.
template <class T>
void droparray(std::vector<T>& v) {
  std::vector<T>().swap(v);
}
