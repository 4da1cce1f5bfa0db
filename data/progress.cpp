// Progress text and cancellation (message pump and progress windows).
#include "data/progress.h"

#include <cstring>

int quitflag = 0;
int nextflag = 0;

namespace {
char g_statustext[252] = "Inversion status window";
}

int setstatus(const char* text, int /*barwidth*/) {
  std::strncpy(g_statustext, text ? text : "", sizeof g_statustext - 1);
  g_statustext[sizeof g_statustext - 1] = '\0';
  return pumpmsg();
}

int showstatus(const char* text) { return setstatus(text, 0); }

int pumpmsg() { return 0; }

const char* currentstatustext() { return g_statustext; }
