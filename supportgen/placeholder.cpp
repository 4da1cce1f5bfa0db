// Placeholder translation unit until the generator routines arrive.
#include "supportgen/supportgen.h"
