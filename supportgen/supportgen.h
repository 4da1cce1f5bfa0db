// The support-file generator vorandel: public routines of its library.
#pragma once
