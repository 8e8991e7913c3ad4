// Stand-ins of the meteorological routines until they are built: no wind, no
// pressure, no rain. The evaluators are called only behind switches that
// nothing sets yet.
#include "met/met.h"

void MET_DEFAULT() {}
void MET_CARDS(std::string_view, bool& found) { found = false; }
void MET_INIT() {}
void MET_PRINT() {}

void WIND_CURVE_EVAL() {}
void PRESSURE_CURVE_EVAL() {}
void WINDPRESFIELD_EVAL() {}
void METSTA_EVAL() {}
void WIND_LAGRANGIAN_UPDATE() {}
