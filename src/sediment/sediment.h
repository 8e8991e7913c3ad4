// sediment.h - sediment transport and bed change: defaults, cards, set-up,
// summary and the transport step.
#pragma once

#include <string_view>

#include "qel_array.h"

void SEDIMENT_DEFAULTS();
void READ_SEDIMENT_CARD(std::string_view card, bool& found);
void PREPARE_SEDIMENT();
void REPORT_SEDIMENT_SETTINGS();
void SED_IMP();

// The grain diameter (m) below which `percentile` percent of the mixing-layer
// material lies, in every active cell of `diameters`.
void SEDPERCENTILE(int percentile, qel::Array1<float>& diameters);
