// Stand-ins of the wind and pressure field files until their readers are
// built: the set-up refuses field files, so a run never goes on silently
// calm, and the field evaluation is reached only behind their switches.
#include "MET_DATA.h"
#include "base/messages.h"
#include "met/met.h"

// Set-up of the wind and pressure field files: refuses them until their
// readers are built, naming the kind of field the cards asked for.
void WINDPRES_FIELD_INIT() {
  using namespace MET_DATA;
  if (windpres_field_on) DIAG_ERROR("Meteorological forcing not available in this build: wind field files");
  if (pres_field_on)
    DIAG_ERROR("Meteorological forcing not available in this build: atmospheric pressure field files");
}

void WINDPRESFIELD_EVAL() {}
