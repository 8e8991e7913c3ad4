// Stand-ins of the sediment routines until they are built: no sediment transport.
#include "sediment/sediment.h"

#include "SED_DATA.h"

void SEDIMENT_DEFAULTS() {
  SED_DATA::sed_on = false;
  SED_DATA::conc_profile = 1;
  SED_DATA::single_size = true;
}
void READ_SEDIMENT_CARD(std::string_view, bool& found) { found = false; }
void PREPARE_SEDIMENT() {}
void REPORT_SEDIMENT_SETTINGS() {}
void SED_IMP() {}
