// The program-wide state's instances, with the defaults they have before the main window exists.
#include "state/mainframe.h"

MainFrame mainframe;

int invrunning = 0;
int clearonpaint = 0;
int abserror = 0;
int resvalues = 0;

TopographyState topostate;
