// The memory budget shared by every step that sizes its work arrays.
#include "data/membudget.h"

int64_t memlimit = 0;
int64_t memcommitted = 0;

int64_t memavailable() {
  int64_t a = memlimit - memcommitted;
  return a > 0 ? a : 0;
}
