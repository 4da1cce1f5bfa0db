// Test hook of readwholefile (data/textscan.h): reads that stop part-way.
#pragma once

#include <cstdint>

// Every later readwholefile reads at most keep bytes, as a disk that fails
// part-way would (-1: no limit).
void shortwholefilereads(int64_t keep);
