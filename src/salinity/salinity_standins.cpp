// Stand-ins of the salinity routines until they are built: no salinity.
#include "salinity/salinity.h"

#include "SAL_DATA.h"

void SAL_DEFAULT() { SAL_DATA::calc_salinity = false; }
void SAL_CARD(std::string_view, bool& found) { found = false; }
void SAL_INIT() {}
void SAL_PRINT() {}
void SAL_IMP() {}
