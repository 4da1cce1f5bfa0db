// The main frame's program-wide state, with the defaults it has before the main window exists.
#include "frame/mainframe.h"

MainFrame mainframe;

int invrunning = 0;
int clearonpaint = 0;
int abserror = 0;
int resvalues = 0;

TopographyState topostate;
