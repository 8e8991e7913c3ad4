// Stand-ins of the meteorological routines until they are built. The
// set-up refuses every forcing whose input it cannot read yet, so a run never
// goes on silently calm; the constant rain and evaporation rates need no
// set-up. The evaluators are reached only behind switches of such forcing.
#include <string>

#include "MET_DATA.h"
#include "base/messages.h"
#include "met/met.h"

void MET_INIT() {
  using namespace MET_DATA;
  const char* kind = wind_curve_on       ? "wind curve"
                     : pres_curve_on     ? "atmospheric pressure curve"
                     : windpres_field_on ? "wind field files"
                     : pres_field_on     ? "atmospheric pressure field files"
                     : metsta_on         ? "meteorological stations"
                                         : nullptr;
  if (kind) DIAG_ERROR(std::string("Meteorological forcing not available in this build: ") + kind);
  // Rain and evaporation curves are named on their cards but never read.
  for (const std::string* file : {&rainevap_file, &rain_file, &evap_file})
    if (!file->empty())
      DIAG_WARNING("Rain and evaporation curves are not read: " + *file,
                   "  Only the constant precipitation and evaporation rates apply");
}

// Set-up of the wind and pressure field files: refuses them until their
// readers are built, naming the kind of field the cards asked for.
void WINDPRES_FIELD_INIT() {
  using namespace MET_DATA;
  if (windpres_field_on) DIAG_ERROR("Meteorological forcing not available in this build: wind field files");
  if (pres_field_on)
    DIAG_ERROR("Meteorological forcing not available in this build: atmospheric pressure field files");
}

void WIND_CURVE_EVAL() {}
void PRESSURE_CURVE_EVAL() {}
void WINDPRESFIELD_EVAL() {}
void METSTA_EVAL() {}
void WIND_LAGRANGIAN_UPDATE() {}
