// BND_DATA - boundary module state: every open boundary of the flow model,
// one growable array of records per boundary kind, the parent runs shared by
// nested boundaries, the open-boundary list and the node strings of a mesh.
//
// The card readers append one record per boundary, in card order, and fill
// what the cards give; the boundary initialisation resolves each record's
// string of boundary cells and sizes its series and work arrays, and builds
// the open-boundary list; from then on the forcing and the flow equations
// read the records every step.
//
// Conventions of every record:
// - A record owns its arrays (copying or moving a record never shares one);
//   an array not yet sized has no elements. Arrays are 1-based; a two-index
//   array (nbcells, n) keeps the values of one boundary cell's neighbours in
//   its second index, the first index running fastest.
// - Texts are std::string without padding; an empty text counts as not
//   given. The card readers cut them at their width (200 characters for
//   files and paths, 100 for a name, 10 for a database name, 6 for a
//   constituent name).
// - Times are hours of simulation time, levels and offsets metres, velocities
//   m/s, constituent speeds radians per hour, phases and equilibrium
//   arguments radians. Directions stored "in grid frame" have been turned from
//   the card's direction by the grid orientation GRID_DATA::grid_angle.
// - A count, not an array's size, tells how many records an array holds; a
//   record keeps its index for the whole run (growth by one keeps every
//   earlier record with its arrays at its place).
//
// Other names of the same fields. Parts of the model written against other
// descriptions of these records know some fields by other names; they are
// never second fields. Where such code uses one, a one-line accessor of that
// name returns the field below (module variables get an inline reference):
//   string fields:  string_id = id, nentry = nbcells
//   parent_sim_rec: parent_kind = parent_type, vel_on = has_vel,
//                   wse_order = wse_interp_order, vel_order = vel_interp_order,
//                   par_start_date = start_day, time_offset = start_hrs,
//                   wse_par = wse_sol, u_par = u_sol, v_par = v_sol,
//                   npcell = npts_parent, pactive = active,
//                   celltype_path = celltypes_path, npactive = npts_active,
//                   nslot = max_faces, xorg = origin_x, yorg = origin_y,
//                   pnbr = nbr, pdir = nbr_dir, pnnbr = nface, pdx = dx,
//                   pdy = dy, px = x, py = y
//   nested records: xcell = xb, ycell = yb, wse_order = interp_order,
//                   vel_order = vel_interp_order, wse_times = times,
//                   wse_start = wse0, wse_now = wse, u_start = ubnd0,
//                   u_now = ubnd, v_start = vbnd0, v_now = vbnd,
//                   wse_lev = wse_win, u_lev = u_win, v_lev = v_win,
//                   npts = ncoef, par_pts = icoef, par_wts = wcoef
//   tidal-database records: xcell = xb, ycell = yb, wse_offset = offset,
//                   wse_start = wse0, wse_now = wse, u_start = ubnd0,
//                   u_now = ubnd, v_start = vbnd0, v_now = vbnd,
//                   nconst_req = nconst, const_req = cname
//     and, shifted in meaning: nconst (constituents used) = ndb,
//                   const_names = db_cname, wse_amp = db_amp,
//                   wse_phase = db_phase, u_amp = db_u_amp, v_amp = db_v_amp,
//                   u_phase = db_u_phase, v_phase = db_v_phase,
//                   nodal_fac = nodal_f, db_proj = proj,
//                   wse_corr_on = wind_corr, smooth_iter = ssmooth_iter,
//                   smooth_width = ssmooth_width, vel_angle = grid_rad.
//     The other description's dwse of these records is a correction of the
//     level; here wse_corr holds the corrected level itself, and the dwse of
//     the tidal and single water-level records is the per-cell deviation
//     from the level gradients.
#pragma once

#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "base/text_lines.h"
#include "qel_array.h"

// ---- Boundary kinds (the code open_bnd_rec carries) ----
namespace BND_DATA {
inline constexpr int bnd_kind_flux = 1;         // flux (discharge)
inline constexpr int bnd_kind_tidal = 2;        // tidal constituents or harmonic components
inline constexpr int bnd_kind_wse = 3;          // single water level (constant or one series)
inline constexpr int bnd_kind_multi_wse = 4;    // one water-level series per boundary cell
inline constexpr int bnd_kind_multi_wsevel = 5; // one water-level and velocity series per cell
inline constexpr int bnd_kind_cross_shore = 6;  // cross-shore boundary
inline constexpr int bnd_kind_nest_wse = 7;     // water level from a parent run
inline constexpr int bnd_kind_nest_wsevel = 8;  // water level and velocity from a parent run
inline constexpr int bnd_kind_tdb_wse = 9;      // water level from a tidal database
inline constexpr int bnd_kind_tdb_wsevel = 10;  // water level and velocity from a tidal database
}  // namespace BND_DATA

// One node string of a mesh file.
struct grid_string_rec {
  int ncells = 0;             // segments of the string: nnodes - 1
  int nnodes = 0;             // nodes of the string
  qel::Array1<int> nodes;     // (nnodes) node ids in string order, all positive
  qel::Array1<int> cells;     // (ncells) allocated with the record, filled by the boundary set-up
  qel::Array1<int> faces;     // (ncells) allocated with the record, filled by the boundary set-up
};

// The string of boundary cells a record names: the cards fill the first
// four fields, the boundary initialisation resolves the cells and their open
// faces from the boundary ID file. Every record of the ten kinds begins
// with it.
struct bnd_string_rec {
  int id = 0;                // string number in the boundary ID file (cell or node string)
  int string_type = 0;       // 1 cell string, 2 node string
  std::string bid_file;      // boundary ID file (".h5", ".2dm" or ".bid")
  std::string bid_path;      // the string's reference in that file (group path, or the text of id)
  int nbcells = 0;           // boundary cells of the string
  qel::Array1<int> cells;    // (nbcells) active cells in string order
  qel::Array1<int> faces;    // (nbcells) open face of each cell
  int card_line = 0;         // card-file line of the block or card that made the record (for messages)
  bool in_block = false;     // made by a BOUNDARY_BEGIN block (else by a one-line card)
};

// Kind 1: a discharge spread over the boundary cells.
struct flux_bnd_rec : bnd_string_rec {
  int flux_type = 2;         // 1 constant qconst, 2 series from flux_file
  int ntimes = 0;            // series points
  int itime = 1;             // series position of the last evaluation
  float conv_coef = 0.667f;  // depth exponent of the conveyance weighting, 0.5 .. 1.0
  bool angle_is_given = false;  // an inflow direction was given
  float angle_given = 0.0f;     // inflow direction as on the card, degrees
  float angle = -999.0f;     // inflow direction, degrees in grid frame (set by the initialisation); -999: along the face normals
  float qcur = 0.0f;         // total flux at the current time (ramped)
  float qconst = 0.0f;       // constant flux of flux_type 1
  std::string value_card;    // the card that gave qconst, as written (for messages)
  int value_line = 0;        // its line of the card file
  std::string value_text;    // its value as written
  qel::Array1<float> times;  // (ntimes) series times, h
  qel::Array1<float> values; // (ntimes) series flows
  int units = 0;             // 0 m^3/s per cell, 1 m^3/s per boundary, 2 ft^3/s per boundary, 3 ft^3/s per cell
  int interp_order = 1;      // temporal interpolation order, 1 .. 3
  int tsmooth_width = 0;     // temporal smoothing width, 0 .. 9
  int tsmooth_iter = 0;      // temporal smoothing iterations, 0 .. 3
  std::string flux_file;     // file of the flux series
  std::string flux_path;     // path of the series in flux_file
};

// Kind 2: tidal constituents (nodal) or harmonic components given by speed.
struct tide_bnd_rec : bnd_string_rec {
  bool nodal = true;               // constituents of the table with nodal factors and arguments
  int nconst = 0;                  // constituents or components
  qel::Array1<float> amplitude;    // (nconst) m
  qel::Array1<float> speed;        // (nconst) rad/h
  qel::Array1<float> phase;        // (nconst) rad
  qel::Array1<float> nodal_f;      // (nconst) nodal factors (nodal only)
  qel::Array1<float> eq_arg;       // (nconst) equilibrium arguments V0+u, rad (nodal only)
  qel::Array1<std::string> cname;  // (nconst) constituent names (nodal only)
  bool angle_is_given = false;     // an incident direction was given
  float angle_given = 0.0f;        // incident direction as on the card, degrees
  float angle = -999.0f;           // incident direction, rad in grid frame (set by the initialisation); -999: none
  qel::Array2<float> phase_lag;    // (nbcells, nconst) phase lag of each constituent at each cell
  float dwse_east = 0.0f;          // water-level gradients as on the card, east and north, m/m
  float dwse_north = 0.0f;
  float dwsedx = 0.0f;             // water-level gradient along grid x, m/m (set by the initialisation)
  float dwsedy = 0.0f;             // water-level gradient along grid y, m/m
  float offset = 0.0f;             // water-level offset, m
  qel::Array1<float> wse0;         // (nbcells) level at the start, blended out by the ramp
  qel::Array1<float> wse;          // (nbcells) level at the current time
  qel::Array1<float> dwse;         // (nbcells) deviation from the gradients
  qel::Array1<float> wse_corr;     // (nbcells) level corrected for wind and waves
  bool wind_corr = true;           // wind and wave correction of the level
};

// Kind 3: one water level for the whole string, constant or a series.
struct wse_bnd_rec : bnd_string_rec {
  int ntimes = 0;               // series points; 0: the constant wse_const
  int itime = 1;
  float wse_const = 0.0f;       // constant level, m
  float offset = 0.0f;
  float dwse_east = 0.0f;       // gradients as on the card, east and north, m/m
  float dwse_north = 0.0f;
  float dwsedx = 0.0f;          // the same along the grid axes (set by the initialisation)
  float dwsedy = 0.0f;
  qel::Array1<float> wse0;      // (nbcells)
  qel::Array1<float> wse;       // (nbcells)
  qel::Array1<float> dwse;      // (nbcells)
  qel::Array1<float> wse_corr;  // (nbcells)
  qel::Array1<float> times;     // (ntimes) h
  qel::Array1<float> values;    // (ntimes) m
  int interp_order = 2;
  int tsmooth_width = 0;        // 0 .. 9
  int tsmooth_iter = 0;         // 0 .. 10
  std::string wse_file;         // empty for a constant level
  std::string wse_path;
  bool wind_corr = true;
};

// Kind 4: one water-level series per boundary cell.
struct mwse_bnd_rec : bnd_string_rec {
  int ntimes = 0;
  int itime = 1;
  float offset = 0.0f;
  qel::Array1<float> wse;     // (nbcells)
  qel::Array1<float> wse0;    // (nbcells)
  qel::Array1<float> times;   // (ntimes)
  qel::Array2<float> values;  // (ntimes, nbcells)
  int interp_order = 2;
  int tsmooth_iter = 0;
  int tsmooth_width = 0;
  int ssmooth_iter = 0;       // smoothing along the string
  int ssmooth_width = 0;      // even
  std::string wse_file;
  std::string wse_path;
};

// Kind 5: one water-level and one velocity series per boundary cell.
struct mwsevel_bnd_rec : bnd_string_rec {
  int ntimes = 0;
  int itime = 1;
  float offset = 0.0f;
  qel::Array1<float> wse;        // (nbcells)
  qel::Array1<float> wse0;       // (nbcells)
  int vel_ntimes = 0;
  int vel_itime = 1;
  qel::Array1<float> ubnd;       // (nbcells) grid-x velocity now
  qel::Array1<float> ubnd0;      // (nbcells) at the start
  qel::Array1<float> vbnd;       // (nbcells) grid-y velocity now
  qel::Array1<float> vbnd0;      // (nbcells) at the start
  qel::Array1<float> times;      // (ntimes)
  qel::Array2<float> values;     // (ntimes, nbcells)
  qel::Array1<float> vel_times;  // (vel_ntimes)
  qel::Array2<float> u_values;   // (vel_ntimes, nbcells)
  qel::Array2<float> v_values;   // (vel_ntimes, nbcells)
  int interp_order = 2;
  int vel_interp_order = 2;
  int tsmooth_width = 0;
  int tsmooth_iter = 0;
  int vel_tsmooth_width = 0;
  int vel_tsmooth_iter = 0;
  int ssmooth_iter = 0;
  int ssmooth_width = 0;
  int vel_ssmooth_iter = 0;
  int vel_ssmooth_width = 0;
  std::string wse_file;
  std::string wse_path;
  std::string vel_file;
  std::string vel_path;
};

// Kind 6: cross-shore boundary (only from its one-line card).
struct cs_bnd_rec : bnd_string_rec {
  qel::Array1<float> wse;      // (nbcells) level along the string
  qel::Array1<float> cs_aux1;  // (nbcells) x velocity (string along y)
  qel::Array1<float> cs_aux2;  // (nbcells) y velocity (string along x)
  std::string card;            // the card as written (for messages)
  qel::Array1<float> flux0;        // (nbcells) face flux at the start of the step: its branch
  qel::Array1<float> tie_coef;     // (nbcells) coefficient tying an outflow cell to the string level
  qel::Array1<float> solved_flux;  // (nbcells) face flux the last correction balanced, m^3/s
};

// A parent run, shared by every nested boundary that names the same parent
// grid file (exact comparison of the completed names).
struct parent_sim_rec {
  int parent_type = 0;            // 1 a run of this model, 2 an ADCIRC run
  bool has_vel = false;           // a kind-8 boundary uses it: velocities are read
  int wse_interp_order = 1;       // largest water-level order of its boundaries
  int vel_interp_order = 1;       // largest velocity order of its kind-8 boundaries
  int wse_nread = 0;              // parent water-level steps read so far
  int vel_nread = 0;
  float time_scale = 0.0f;        // parent solution time to hours
  double start_day = -999.0;      // parent start, day number; -999 not given
  float start_hrs = -999.0f;      // parent start relative to this run's start, h; -999 not given
  int start_form = 0;             // the block gave: 0 no start, 1 a date, 2 hours relative to this run
  qel::Array1<float> wse_times;   // (nheld) h; nheld = order + 1
  qel::Array1<float> vel_times;   // (nheld)
  qel::Array2<float> wse_sol;     // (npts_parent, nheld)
  qel::Array2<float> u_sol;       // (npts_parent, nheld)
  qel::Array2<float> v_sol;       // (npts_parent, nheld)
  int npts_parent = 0;            // parent solution points
  qel::Array1<int> active;        // (npts_parent) 1 active parent cell
  std::string ctl_file;           // parent card file
  std::string grid_file;          // parent grid file: the key of sharing
  std::string wse_file;
  std::string wse_path;
  std::string vel_file;
  std::string vel_path;
  std::string celltypes_path;
  bool telescoping = false;
  proj_rec proj;                  // parent projection (default projection until set)
  bool proj_given = false;        // a parent block gave the projection
  int npts_active = 0;
  int max_faces = 0;              // 6 telescoping, 4 Cartesian, 3 ADCIRC
  float origin_x = 0.0f;
  float origin_y = 0.0f;
  float angle = 0.0f;             // 360 minus the parent's grid angle, degrees
  qel::Array2<int> nbr;           // (npts_parent, max_faces) neighbour across each face
  qel::Array2<int> nbr_dir;       // (npts_parent, max_faces) 1 north, 2 east, 3 south, 4 west
  qel::Array1<int> nface;         // (npts_parent)
  int nelem = 0;
  qel::Array2<int> elem;          // (3, nelem) nodes of each ADCIRC element
  qel::Array1<float> dx;          // (npts_parent)
  qel::Array1<float> dy;
  qel::Array1<float> x;
  qel::Array1<float> y;
  qel::Array1<float> pdepth;
  // The record times (as stored) of XMDF water-level and velocity datasets,
  // read once for the run: their sizes are the records the parent has.
  std::vector<double> wse_time_list;
  std::vector<double> vel_time_list;
  // ADCIRC water-level and velocity files, open and read in sequence for the
  // whole run once their window is first filled.
  qel::text::LineFile wse_stream;
  qel::text::LineFile vel_stream;
};

// Kind 7: water level from a parent run.
struct nest_wse_bnd_rec : bnd_string_rec {
  qel::Array1<float> xb;        // (nbcells) world coordinates of the cells
  qel::Array1<float> yb;
  int interp_order = 1;
  qel::Array1<float> times;     // (interp_order + 1) window times, h
  float offset = 0.0f;
  qel::Array1<float> wse0;      // (nbcells)
  qel::Array1<float> wse;       // (nbcells)
  qel::Array2<float> wse_win;   // (nbcells, interp_order + 1)
  int ncoef = 0;                // weight slots per cell: 4 this model, 3 ADCIRC
  qel::Array2<int> icoef;       // (0:ncoef, nbcells) slot 0 the count, then parent points
  qel::Array2<float> wcoef;     // (ncoef, nbcells)
  bool wse_out = false;
  std::string wse_out_file;
  int parent = 0;               // index in parent_sim
  bool filled = false;          // the window holds parent levels
  qel::Array1<float> wse_held;  // (nbcells) level held where the parent gives none
  qel::Array1<int> gap;         // (nbcells) work flags of the gap fill
  qel::Array1<float> out_row;   // (nbcells) one output record
};

// Kind 8: water level and velocity from a parent run.
struct nest_wsevel_bnd_rec : bnd_string_rec {
  qel::Array1<float> xb;
  qel::Array1<float> yb;
  int interp_order = 1;
  int vel_interp_order = 1;
  float offset = 0.0f;
  qel::Array1<float> wse0;
  qel::Array1<float> wse;
  qel::Array2<float> wse_win;    // (nbcells, interp_order + 1)
  qel::Array1<float> ubnd0;
  qel::Array1<float> ubnd;
  qel::Array2<float> u_win;      // (nbcells, vel_interp_order + 1)
  qel::Array1<float> vbnd0;
  qel::Array1<float> vbnd;
  qel::Array2<float> v_win;
  qel::Array1<float> times;      // (interp_order + 1)
  qel::Array1<float> vel_times;  // (vel_interp_order + 1)
  int ncoef = 0;
  qel::Array2<int> icoef;
  qel::Array2<float> wcoef;
  bool wse_out = false;
  bool vel_out = false;
  std::string wse_out_file;
  std::string vel_out_file;
  int parent = 0;
  bool filled = false;           // the water-level window holds parent levels
  bool vel_filled = false;       // the velocity window holds parent velocities
  qel::Array1<float> wse_held;   // (nbcells) level held where the parent gives none
  qel::Array1<int> gap;          // (nbcells) work flags of the gap fill
  qel::Array1<float> out_row;    // (nbcells) one water-level output record
  qel::Array1<float> vel_row;    // (2 nbcells) one velocity output record: u, v of each cell in turn
};

// Where a card of a boundary block stands: its word as written and its
// card-file line (0 when the block did not give it), for the messages that
// name it.
struct bnd_card_place {
  std::string card;
  int line = 0;
};

// Kind 9: water level from a tidal database.
struct tdb_wse_bnd_rec : bnd_string_rec {
  qel::Array1<float> xb;              // (nbcells) where the database is interpolated
  qel::Array1<float> yb;
  float offset = 0.0f;
  qel::Array1<float> wse;             // (nbcells)
  qel::Array1<float> wse_corr;        // (nbcells)
  qel::Array1<float> wse0;            // (nbcells)
  int nconst = 0;                     // names given in the block (0: the database's own set)
  qel::Array1<std::string> cname;     // (nconst)
  int ndb = 0;                        // constituents taken from the database
  qel::Array2<float> db_amp;          // (nbcells, ndb)
  qel::Array2<float> db_phase;        // (nbcells, ndb)
  qel::Array1<float> nodal_f;         // (ndb)
  qel::Array1<float> eq_arg;          // (ndb)
  qel::Array1<float> speed;           // (ndb)
  qel::Array1<std::string> db_cname;  // (ndb)
  std::string db_name;                // "LEPROVOST", "FES2004", ...
  std::string db_path;                // directory, ending in a separator
  bnd_card_place db_block, db_name_card, db_path_card;  // the database sub-block and its name and path cards
  proj_rec proj;                      // database projection
  bool wse_out = false;
  int ssmooth_iter = 0;               // -999 when a block gives none
  int ssmooth_width = 0;              // -999 when a block gives none
  bool wind_corr = true;
};

// Kind 10: water level and velocity from a tidal database.
struct tdb_wsevel_bnd_rec : bnd_string_rec {
  qel::Array1<float> xb;
  qel::Array1<float> yb;
  float offset = 0.0f;
  qel::Array1<float> wse0;
  qel::Array1<float> wse_corr;
  qel::Array1<float> wse;
  qel::Array1<float> ubnd0;
  qel::Array1<float> ubnd;
  qel::Array1<float> vbnd0;
  qel::Array1<float> vbnd;
  int nconst = 0;
  qel::Array1<std::string> cname;
  int ndb = 0;
  qel::Array2<float> db_amp;
  qel::Array2<float> db_u_amp;
  qel::Array2<float> db_v_amp;
  qel::Array2<float> db_phase;
  qel::Array2<float> db_u_phase;
  qel::Array2<float> db_v_phase;
  qel::Array1<float> nodal_f;
  qel::Array1<float> eq_arg;
  qel::Array1<float> speed;
  qel::Array1<std::string> db_cname;
  std::string db_name;
  std::string db_path;
  bnd_card_place db_block, db_name_card, db_path_card;
  proj_rec proj;
  bool wse_out = false;
  bool vel_out = false;
  int ssmooth_iter = 0;
  int ssmooth_width = 0;
  float grid_rad = 0.0f;              // grid orientation, rad, for turning database velocities
  bool wind_corr = true;
};

// One open-boundary string: the list through which the flow, transport and
// output routines and the interpolation builders visit every open boundary
// without caring about its kind. Built once by the boundary initialisation.
struct open_bnd_rec {
  int kind = 0;            // boundary kind code 1..10 of the record it was made from
  int nbcells = 0;         // number of boundary cells
  qel::Array1<int> cells;  // (nbcells) boundary cells (active cells)
  qel::Array1<int> faces;  // (nbcells) boundary face of each cell; its neighbour is the string's ghost cell
};

namespace BND_DATA {

inline float bnd_damping = 0.0f;  // velocity damping at open water-level boundaries, 0 .. 100

inline int n_flux_bnd = 0;
inline int n_tide_bnd = 0;
inline int n_wse_bnd = 0;
inline int n_mwse_bnd = 0;
inline int n_mwsevel_bnd = 0;
inline int n_cs_bnd = 0;
inline int n_parent_sim = 0;
inline int n_nest_wse_bnd = 0;
inline int n_nest_wsevel_bnd = 0;
inline int n_tdb_wse_bnd = 0;
inline int n_tdb_wsevel_bnd = 0;

inline qel::Array1<flux_bnd_rec> flux_bnd;
inline qel::Array1<tide_bnd_rec> tide_bnd;
inline qel::Array1<wse_bnd_rec> wse_bnd;
inline qel::Array1<mwse_bnd_rec> mwse_bnd;
inline qel::Array1<mwsevel_bnd_rec> mwsevel_bnd;
inline qel::Array1<cs_bnd_rec> cs_bnd;
inline qel::Array1<parent_sim_rec> parent_sim;
inline qel::Array1<nest_wse_bnd_rec> nest_wse_bnd;
inline qel::Array1<nest_wsevel_bnd_rec> nest_wsevel_bnd;
inline qel::Array1<tdb_wse_bnd_rec> tdb_wse_bnd;
inline qel::Array1<tdb_wsevel_bnd_rec> tdb_wsevel_bnd;

// Pairing of the old two-card form of a tidal or harmonic boundary: a cell
// string still waits for its constituent block, or a constituent block for
// its cell string.
inline bool tide_str_pending = false;
inline bool tide_const_pending = false;

inline int n_grid_strings = 0;                     // records in grid_strings
inline qel::Array1<grid_string_rec> grid_strings;  // (n_grid_strings) node strings of the mesh file

inline int n_open_bnd = 0;                  // entries of open_bnd
inline qel::Array1<open_bnd_rec> open_bnd;  // (n_open_bnd) the open-boundary strings

}  // namespace BND_DATA

// The wall-face list: every face of an active cell whose neighbour is a ghost
// cell lying behind no open boundary (the faces of closed sides), ordered by
// cell and, within a cell, by face index. Built once by the boundary
// initialisation (BND_WALL_LIST), after open_bnd.
namespace BND_DATA {

inline int nwallface = 0;         // entries of the list
inline qel::Array1<int> wallcell;  // (nwallface) active cell
inline qel::Array1<int> wallface;  // (nwallface) face index of that cell
inline int& nwall = nwallface;

}  // namespace BND_DATA
