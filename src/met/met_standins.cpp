// Stand-ins of the meteorological routines until they are built. The
// set-up refuses every forcing whose input it cannot read yet, so a run never
// goes on silently calm; the constant rain and evaporation rates need no
// set-up, and the field files have their own (WINDPRES_FIELD_INIT). The
// other evaluators are reached only behind switches of refused forcing.
#include <string>

#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "OUTPUT_DATA.h"
#include "base/messages.h"
#include "met/met.h"

void MET_INIT() {
  using namespace MET_DATA;
  const bool fields = windpres_field_on || pres_field_on;
  const char* kind = wind_curve_on                                   ? "wind curve"
                     : pres_curve_on                                 ? "atmospheric pressure curve"
                     : metsta_on                                     ? "meteorological stations"
                     : fields && wind_lagrangian && windpres_field_type != 7 ? "Lagrangian wind"
                                                                     : nullptr;
  if (kind) DIAG_ERROR(std::string("Meteorological forcing not available in this build: ") + kind);
  // Field files: the cell wind and stress arrays, the set-up (which ends
  // with a first evaluation), the evaluation once more at the start time; a
  // stress file carries no wind to write.
  if (fields) {
    wind_lagrangian = false;
    if (windpres_field_on) {
      for (qel::Array1<float>* a : {&wind_u, &wind_v, &tauwindx, &tauwindy}) a->allocate(GRID_DATA::ncellsd);
    }
    WINDPRES_FIELD_INIT();
    WINDPRESFIELD_EVAL();
    if (windpres_field_type == 7) OUTPUT_DATA::out_wind_vel = OUTPUT_DATA::out_wind_mag = false;
  }
  // Rain and evaporation curves are named on their cards but never read.
  for (const std::string* file : {&rainevap_file, &rain_file, &evap_file})
    if (!file->empty())
      DIAG_WARNING("Rain and evaporation curves are not read: " + *file,
                   "  Only the constant precipitation and evaporation rates apply");
}

void WIND_CURVE_EVAL() {}
void PRESSURE_CURVE_EVAL() {}
void METSTA_EVAL() {}
void WIND_LAGRANGIAN_UPDATE() {}
