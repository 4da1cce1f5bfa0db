// The one record of the display window's section drawers.
#include "display/sectiondrawers.h"

SectionDrawers displaydrawers;
