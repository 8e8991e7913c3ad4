// met.h - meteorological forcing: defaults, cards, set-up and summary, and
// the evaluators the flow step calls before its outer iterations (each only
// behind its switch of MET_DATA).
#pragma once

#include <string_view>

void MET_DEFAULT();
// Card routine of the meteorological forcing: `found` comes back true when
// `card` is one of its cards, which has then been read whole (a begin card
// with its block).
void MET_CARDS(std::string_view card, bool& found);
// The blocks opened by WIND_CURVE_BEGIN, OCEANWEATHER_BEGIN,
// WIND_PRESSURE_BEGIN (or WIND_PRESSURE_SINGLE_BEGIN) and MET_STATION_BEGIN
// (and its synonyms): each reads the card file's lines after its begin card
// up to its end card.
void WIND_CURVE_BLOCK();
void OCEANWEATHER_BLOCK();
void WIND_PRESSURE_BLOCK();
void MET_STATION_BLOCK();
void MET_INIT();
// Set-up of the wind and pressure field files (field grid, interpolation
// coefficients, first snapshots); called by MET_INIT when a field is in use.
void WINDPRES_FIELD_INIT();
// The summary of the meteorological settings, on the console and then in
// the diagnostic file. A missing Oceanweather pressure file is fatal here.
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
