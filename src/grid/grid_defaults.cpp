// GRID_DEFAULTS - starting values of the grid module.
#include "grid/grid_defaults.h"

#include "grid/grid_cards.h"

#include <initializer_list>
#include <string>

#include "GRID_DATA.h"
#include "io/projection.h"

namespace {

// Fills a name table with lower bound `lo`; every entry is held without
// padding (the fixed widths of the tables only matter where names are compared
// on a prefix, and the entries are already within their widths).
void fill_names(qel::Array1<std::string>& table, int lo, std::initializer_list<const char*> names) {
  table.allocate(lo, lo + static_cast<int>(names.size()) - 1);
  int i = lo;
  for (const char* name : names) table(i++) = name;
}

}  // namespace

void GRID_DEFAULTS() {
  using namespace GRID_DATA;
  REGISTER_GRID_CARD_WORDS();

  ncellsfull = 0;
  ncells = 0;
  ncellsd = 0;
  nnodes = 0;
  ncellsimple = 0;
  ncelljoint = 0;
  ncellpoly = 0;
  nmaxfaces = 4;
  nmaxfdir = 2;
  nncellmax = 4;

  // Faces of Cartesian and telescoping cells: 1 north, 2 east, 3 south, 4 west.
  opp_dir.allocate(4);
  opp_dir(1) = 3;
  opp_dir(2) = 4;
  opp_dir(3) = 1;
  opp_dir(4) = 2;
  dir_sign.allocate(4);
  dir_sign(1) = 1.0f;
  dir_sign(2) = 1.0f;
  dir_sign(3) = -1.0f;
  dir_sign(4) = -1.0f;

  igridtype = 0;
  avg_lat = 0.0f;
  grid_angle = 0.0f;
  xorigin = 0.0f;
  yorigin = 0.0f;
  grid_mod_number = 0;

  lat_dataset_path.clear();
  lon_dataset_path.clear();
  hproj_text.clear();
  vproj_text.clear();

  // Local datum and system in metres, local vertical datum in metres, no
  // offset; the zone keeps its value. The vertical units and offset are set
  // once more here: the grid's depths are metres on a zero offset whatever
  // the shared default becomes.
  DEFAULT_PROJECTION(grid_proj);
  grid_proj.vunits = 2;
  grid_proj.voffset = 0.0f;

  fill_names(hdatum_names, 0, {"NAD27", "NAD83", "LOCAL"});
  fill_names(proj_names, 0,
             {"GEOGRAPHIC", "UTM", "STATE_PLANE", "ALBERS_CONICAL_EQUAL-AREA", "LAMBERT_CONFORMAL_CONIC",
              "MERCATOR", "POLAR_STEREOGRAPHIC", "POLYCONIC", "EQUIDISTANT_CONIC", "TRANSVERSE_MERCATOR",
              "STEREOGRAPHIC", "LAMBERT_AZIMUTHAL_EQUAL-AREA", "AZIMUTHAL_EQUIDISTANT", "GNOMONIC",
              "ORTHOGRAPHIC", "GENERAL_VERTICAL_NEAR-SIDE_PERSPECTIVE", "SINUSOIDAL", "EQUIRECTANGULAR",
              "MILLER_CYLINDRICAL", "VAN_DER_GRINTEN_I", "OBLIQUE_MERCATOR", "SPACE_OBLIQUE_MERCATOR", "LOCAL"});
  fill_names(hunit_names, 0, {"RADIANS", "FEET", "METERS", "SECONDS", "DEGREES", "US_FEET", "INTL_FEET"});
  fill_names(vdatum_names, 0, {"SWL", "MSL", "MTL", "MLLW", "MLW", "MHHW", "MHW", "NAVD88", "NGVD29", "LOCAL"});
  // Six-character entries: the longer unit names are cut to six characters.
  fill_names(vunit_names, 1, {"FEET", "METERS", "US_FEE", "INTL_F"});
}
