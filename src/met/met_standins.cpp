// Stand-ins of the meteorological routines until they are built: no wind, no
// pressure, no rain; the wind output group's time-list card is taken. The
// evaluators are called only behind switches that nothing sets yet.
#include "met/met.h"

#include "OUTPUT_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"

void MET_DEFAULT() { qel::register_card_word("WIND_OUT_TIMES_LIST"); }
// Takes only the time list of the wind output group.
void MET_CARDS(std::string_view card, bool& found) {
  found = qel::trim_right(card) == "WIND_OUT_TIMES_LIST";
  if (found) qel::read_card_value(card, OUTPUT_DATA::out_group(OUTPUT_DATA::grp_met).list_no);
}
void MET_INIT() {}
void MET_PRINT() {}

void WIND_CURVE_EVAL() {}
void PRESSURE_CURVE_EVAL() {}
void WINDPRESFIELD_EVAL() {}
void METSTA_EVAL() {}
void WIND_LAGRANGIAN_UPDATE() {}
