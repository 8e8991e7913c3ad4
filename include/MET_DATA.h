// MET_DATA - meteorological forcing of the flow model: which forcing kinds
// are in use and where their data come from, the curves and stations read at
// start-up, the wind and pressure of the curves at the current time, the
// per-cell wind, wind stress and atmospheric pressure gradient, and the rain
// and evaporation rates.
//
// Wind stresses are per unit water density (m^2/s^2). Per-cell arrays have
// length ncellsd and are allocated by the meteorological set-up only when
// their forcing is in use. File names are kept without padding.
#pragma once

#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "base/text_lines.h"
#include "qel_array.h"

// One meteorological station (one station block of the card file).
struct met_station_rec {
  std::string name;  // station name, also the stem of its yearly text files
  std::string file;  // station file, XMDF file, TSD file or XYS speed file
  std::string path;  // path inside an XMDF file, XYS direction file, or directory of station text files
  int ntimes = 0;    // number of samples
  int hint = 1;      // start index of the interpolation search
  float wind_factor = 1.0f;
  float anemometer_height = 10.0f;  // m; reported, not applied to station speeds
  float xsta = -999.0f, ysta = -999.0f;  // position in the grid's projected coordinates
  float lon = -999.0f, lat = -999.0f;    // position when given geographically (degrees)
  std::vector<float> times;   // hours from the start of the run
  std::vector<float> usta;    // x wind component, m/s (speed until converted)
  std::vector<float> vsta;    // y wind component, m/s (direction until converted)
  float cur_u = 0.0f, cur_v = 0.0f;  // station wind now, m/s
  float power = 1.0f;         // inverse-distance power of the station weights, 1 to 5
  int smooth_iter = 0;        // smoothing passes of the series
  int smooth_width = 0;       // smoothing window in samples (odd)
  // Where the card file describes the station (for messages): its begin card
  // as written and its line, and the factor card that scales its speeds.
  std::string block_card;
  int block_line = 0;
  std::string factor_card;
  int factor_line = 0;
  // The card that named its data file and its line (line 0 when none did).
  std::string file_card;
  int file_line = 0;
  // The last card that placed it (COORDINATES, LATITUDE_LONGITUDE,
  // LATITUDE or LONGITUDE) and its line (line 0 when none did).
  std::string position_card;
  int position_line = 0;
  std::string position_value;  // its values as written on the line

};

namespace MET_DATA {

// ---- Switches ----
inline bool wind_curve_on = false;      // spatially constant wind from a curve
inline bool pres_curve_on = false;      // spatially constant atmospheric pressure from a curve
inline bool windpres_field_on = false;  // wind (or wind stress) fields from field files
inline bool pres_field_on = false;      // atmospheric pressure fields from field files
inline bool metsta_on = false;          // meteorological stations
inline bool rainevap_on = false;        // rain or evaporation given
inline bool wind_lagrangian = false;    // wind stress from the wind relative to the current
inline bool windpres_xy_on = false;     // a coordinate file of the field grid was named

// ---- Scalars ----
inline float rhoa_rhow = 0.0012f;         // air density over water density
inline float anemometer_height = 10.0f;   // m, height of the wind of the curve
inline float wind_factor = 1.0f;          // scale factor of the curve and field winds
inline float wind_drag_k = 0.4f;          // drag parameter of the wind drag law
inline float patm_amb = 101325.0f;        // ambient atmospheric pressure, Pa
inline float wind_curve_u = 0.0f, wind_curve_v = 0.0f;        // wind of the curve now, m/s
inline float tauwind_curve_x = 0.0f, tauwind_curve_y = 0.0f;  // its stress per unit water density
inline int nwind_curve = 0, wind_curve_hint = 1;  // samples of the wind curve; search start
inline int npres_curve = 0, pres_curve_hint = 1;  // the same for the pressure curve
inline int nmetsta = 0;                           // meteorological stations
inline int windpres_field_type = 0;  // field file kind: 0 Oceanweather, 1 Blended Sea Winds, 3 fleet,
                                     // 6 wind and pressure, 7 wind stress and pressure
inline int wind_grid_ny = 0, wind_grid_nx = 0;           // rows and columns of the field grid
inline float wind_grid_ymax = 0.0f, wind_grid_xmin = 0.0f;  // y of the first row, x of the first column
inline float wind_grid_dy = 0.0f, wind_grid_dx = 0.0f;      // row and column spacing
inline float windpres_time_inc = 0.0f;                      // hours between field snapshots
inline proj_rec met_proj;  // projection of the meteorological coordinates
inline float wind_time0 = -1.0f, wind_time1 = -1.0f;  // hours of the wind snapshots in memory
inline float pres_time0 = -1.0f, pres_time1 = -1.0f;  // the same for pressure
inline float wind_undef = -9999.0f;                    // undefined wind component in a field file
inline float wind_min = -100.0f, wind_max = 100.0f;    // exclusive bounds of a valid wind component
inline float wind_default = 0.0f;                      // wind where none is valid
inline float pres_undef = -9999.0f;                    // undefined pressure in a field file
inline float pres_min = 100000.0f, pres_max = 110000.0f;  // exclusive bounds of a valid pressure, Pa
inline float pres_default = -9999.0f;                  // pressure where none is valid
inline float rain_rate = 0.0f;  // precipitation, m/hr
inline float evap_rate = 0.0f;  // evaporation, m/hr

// ---- File names ----
inline std::string wind_file;         // wind curve, speed curve, curve station name, or field file
inline std::string wind_path;         // h5 path, direction curve, station directory, or cache directory
inline std::string pres_file;         // pressure curve or Oceanweather pressure file
inline std::string pres_path;         // path inside an h5 pressure curve file
inline std::string windpres_xy_file;  // coordinates of the field grid
inline std::string wind_intp_file;    // wind-to-flow interpolation cache
inline std::string rainevap_file, rain_file, evap_file;  // rain/evaporation curves (named, not read)

// ---- Curves (hours from the start of the run) ----
inline std::vector<float> wind_curve_times, wind_curve_useries, wind_curve_vseries;  // m/s once converted
inline std::vector<float> pres_curve_times, pres_curve_values;                       // Pa

// ---- Stations ----
inline qel::Array1<met_station_rec> met_station;  // nmetsta records, in card order
inline qel::Array2<float> metsta_wgt;             // (cell, station) weights
// The stations' series have been held against the run's start (said once,
// at the first step: a continued run's start is known only then).
inline bool metsta_starts_checked = false;
inline bool wind_curve_span_checked = false;  // the wind curve's span said (WIND_CURVE_CHECK_SPAN)

// ---- Per cell (ncellsd) ----
inline qel::Array1<float> wind_u, wind_v;      // wind of the fields or stations, m/s
inline qel::Array1<float> tauwindx, tauwindy;  // wind stress per unit water density (Eulerian frame)
inline qel::Array1<float> wind_coef;           // Lagrangian wind-stress coefficient including the cell area, m^3/s
inline qel::Array1<float> pressatm;            // atmospheric pressure, Pa
inline qel::Array1<float> dpatmx, dpatmy;      // its gradient, formed as the water level's, Pa/m

// ---- Other names by which parts of the model know these ----
inline int& wind_field_type = windpres_field_type;

// ---- Field files: the field grid, its coefficients on the flow cells and
// the two snapshots in memory (set up by WINDPRES_FIELD_INIT) ----
inline qel::Array2<int> wind_cell_idx;    // (2, ncellsd) row, column of the first node of each cell's quadrilateral; 0 none
inline qel::Array3<float> wind_cell_wgt;  // (2, 2, ncellsd) weights of its four nodes
inline qel::Array2<float> wind_grid_x, wind_grid_y;  // (ny, nx) node coordinates in the flow grid's projection
inline qel::Array2<float> wind_grid_u, wind_grid_v;  // (ny, nx) latest wind (or stress) snapshot read
inline qel::Array2<float> pres_grid;                 // (ny, nx) latest pressure snapshot read, Pa
inline qel::Array1<float> wind_u0, wind_v0;  // earlier wind (or stress) snapshot on the cells, grid axes
inline qel::Array1<float> wind_u1, wind_v1;  // later snapshot
inline qel::Array1<float> pres0, pres1;      // earlier and later pressure snapshot on the cells, less patm_amb, Pa
inline qel::text::LineFile wind_file_unit;   // open wind (or single, or fleet) field file
inline qel::text::LineFile pres_file_unit;   // open Oceanweather pressure file
inline bool wind_file_ended = false;  // the wind field file has ended (or failed) and is not read again
inline bool pres_file_ended = false;  // the same for the pressure file
inline bool field_reads_started = false;   // the snapshot loop has read from its files
inline int wind_snapshots = 0, pres_snapshots = 0;  // snapshots read from each file
inline bool pres_default_given = false;     // DEFAULT_PRESSURE given: else cells without pressure take patm_amb

// Where the card file gave the wind source and the first meteorological
// station (card word and line; line 0 when none), for the start-up's words
// on the station wind that the wind curve overrides.
struct met_place {
  std::string card;
  int line = 0;
};
inline met_place wind_source_place, station_place;
// The speed and direction curve cards of the wind curve (line 0 when not
// given), for the start-up's stops that name them.
inline met_place speed_curve_place, direction_curve_place;
// The cards that scale the speeds of the wind curve (line 0 when not given),
// for the start-up's check of the scaled speeds.
inline met_place wind_factor_place, anemometer_place;

}  // namespace MET_DATA
