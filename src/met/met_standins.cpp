// Stand-ins of the meteorological routines until they are built: no wind, no pressure.
#include "met/met.h"

void MET_DEFAULT() {}
void MET_CARDS(std::string_view, bool& found) { found = false; }
void MET_INIT() {}
void MET_PRINT() {}
