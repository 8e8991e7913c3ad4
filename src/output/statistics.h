// statistics.h - flow, sediment, salinity and wave statistics.
#pragma once

#include <string_view>

void STATISTICS_DEFAULTS();
void READ_STATISTICS_CARD(std::string_view card, bool& found);
void PREPARE_STATISTICS();
void REPORT_STATISTICS();
void FLOW_STAT();
void SED_STAT();
void SAL_STAT();
