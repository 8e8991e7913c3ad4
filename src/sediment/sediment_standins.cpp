// Stand-ins of the sediment routines until they are built: no sediment transport.
#include "sediment/sediment.h"

#include "SED_DATA.h"

void PREPARE_SEDIMENT() {}
void REPORT_SEDIMENT_SETTINGS() {}
void SED_IMP() {}
