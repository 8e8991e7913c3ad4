// met.h - meteorological forcing: defaults, cards, set-up and summary, and
// the evaluators the flow step calls before its outer iterations (each only
// behind its switch of MET_DATA).
#pragma once

#include <string_view>

void MET_DEFAULT();
void MET_CARDS(std::string_view card, bool& found);
void MET_INIT();
void MET_PRINT();

// The wind and wind stress of the wind curve at the current time.
void WIND_CURVE_EVAL();
// The atmospheric pressure of the pressure curve at the current time.
void PRESSURE_CURVE_EVAL();
// Wind, wind stress and pressure gradient per cell from the field files.
void WINDPRESFIELD_EVAL();
// Wind and wind stress per cell from the meteorological stations.
void METSTA_EVAL();
// The Lagrangian wind-stress coefficient wind_coef of every cell.
void WIND_LAGRANGIAN_UPDATE();
