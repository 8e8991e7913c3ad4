// Stand-ins of the salinity routines until they are built: no salinity; the salinity
// output group's time-list card is taken.
#include "salinity/salinity.h"

#include "OUTPUT_DATA.h"
#include "SAL_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"

void SAL_DEFAULT() {
  SAL_DATA::calc_salinity = false;
  qel::register_card_word("SALT_OUT_TIMES_LIST");
}
// Takes only the time list of the salinity output group.
void SAL_CARD(std::string_view card, bool& found) {
  found = qel::trim_right(card) == "SALT_OUT_TIMES_LIST";
  if (found) qel::read_card_value(card, OUTPUT_DATA::out_group(OUTPUT_DATA::grp_salt).list_no);
}
void SAL_INIT() {}
void SAL_PRINT() {}
void SAL_IMP() {}
