// parent_runs.h - nesting in a parent run: the parent run's files (its card
// file and grid), the set-up of the parents and of the nested boundaries'
// interpolation weights, the windows of parent solution records, the nested
// update of each step, and the stand-alone set-up forms no step calls.
//
// A parent is either a run of this model (card file ".qelcards", a
// telescoping or Cartesian grid, XMDF solutions) or an ADCIRC run (a
// triangle grid, water-level ".63" and velocity ".64" text files or XMDF
// solutions). Parent times become hours since this run's start.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "qel_array.h"

// ---- Parent run files -----------------------------------------------------------
// Reads the parent run's card file (at most 1000 lines) for its grid, start,
// projection and solution files. start_day is written only when the file
// gives a start. proj_given: the parent block gave a projection, which the
// card file must not contradict. With vel_file and vel_path null the
// velocity cards are skipped and no velocity file is looked for.
void READ_PARENT_CARD_FILE(std::string_view ctl_file, double& start_day, std::string& grid_file, proj_rec& proj,
                           bool proj_given, std::string& celltypes_path, float& origin_x, float& origin_y,
                           float& angle, bool& telescoping, std::string& wse_file, std::string& wse_path,
                           std::string* vel_file, std::string* vel_path);

// The grid file a parent card file names (GRID_FILE or TELESCOPING, beside
// the card file when it names no directory; the last of them), read from its
// first 1000 lines; empty when it names none or cannot be read.
std::string PARENT_CARD_GRID_FILE(std::string_view ctl_file);

// The stop of a parent run on a 2dm mesh (its grid file `grid_file`), whose
// nested boundary's block opens on `block_line` of the card file.
[[noreturn]] void PARENT_ON_A_MESH(const std::string& grid_file, int block_line);

// The parent grid description the grid readers fill.
struct parent_grid {
  int& npts_active;
  int& npts_parent;
  qel::Array1<float>& x;
  qel::Array1<float>& y;
  qel::Array1<float>& dx;
  qel::Array1<float>& dy;
  qel::Array2<int>& nbr;      // (npts_parent, max_faces)
  qel::Array2<int>& nbr_dir;  // (npts_parent, max_faces)
  qel::Array1<int>& nface;
  qel::Array1<int>& active;
};

// A telescoping parent grid file (6 face slots per cell).
void READ_PARENT_GRID(std::string_view grid_file, const parent_grid& g);
// A Cartesian parent grid from its XMDF grid file (4 face slots per cell).
void READ_PARENT_GRID_CART(std::string_view grid_file, std::string_view celltypes_path, const parent_grid& g);

// A projection in words for messages: datum, system, zone, units.
std::string parent_projection_text(const proj_rec& p);

// ---- Set-up (steps of BND_INIT) ------------------------------------------------------
void BND_INIT_PARENTS();          // every parent: kind, grid, projection, times, windows
void BND_INIT_NEST_WSE();         // nested water level: string, arrays, weights
void BND_INIT_NEST_WSEVEL();      // nested water level and velocity
void BND_RELEASE_PARENT_GRIDS();  // the parent topology, once every weight is built

// ---- Parent solution windows ------------------------------------------------------------
// Fill the parent's window at the first call, then move it while the time
// has reached its slot max(n, 2). When the parent has no further record the
// window stays put: through the final step when that record is at or after
// the run's end (the final step may end past it), else while the time has not
// passed it (within a second); a time beyond it stops the run
// (PARENT_RECORDS_END). An ADCIRC parent that ends within the first window
// stops, naming the records found; one whose first record comes after the
// run's start is said at the first fill; a record of it not later than the
// one before stops the run (PARENT_TIMES_GO_BACK). An XMDF
// parent's record times come from its time list, read at the first call
// when the set-up has not read it.
void READ_PARENT_WSE(parent_sim_rec& par);
void READ_PARENT_VEL(parent_sim_rec& par);
// The record times of an XMDF dataset as stored (empty when it cannot be
// read). Times that are not finite numbers, or that do not increase, stop
// the run naming the file, the path and the step.
void PARENT_TIME_LIST(std::string_view file, std::string_view path, std::vector<double>& times);
// The stop of parent records whose times do not increase: record `step`
// at `time` is not later than the one before it at `before` (times as the
// file holds them), named with the file and, for an XMDF file, the path.
[[noreturn]] void PARENT_TIMES_GO_BACK(std::string_view file, std::string_view path, int step, double before,
                                       double time);
// The fatal stop of a parent whose records end before this run: the parent
// solution file and path (none for ADCIRC files), its last record and the
// run's end, in hours after this run's start.
[[noreturn]] void PARENT_RECORDS_END(std::string_view file, std::string_view path, float last_hrs, float end_hrs);
// The warning of a parent whose first record comes after this run's start
// (the boundary holds that record until then): file, path (none for ADCIRC
// files), the first record in hours after this run's start, the run's start.
void PARENT_RECORDS_LATE(std::string_view file, std::string_view path, float first_hrs);
// One step (1-based) of an XMDF scalar or vector dataset of npts points:
// its time (as stored) and values; status negative when it cannot be read,
// -999 when the dataset has fewer steps.
void READ_PARENT_SCALAR_STEP(std::string_view file, std::string_view path, int npts, int step, float& time,
                             float* values, int& status);
void READ_PARENT_VECTOR_STEP(std::string_view file, std::string_view path, int step, int npts, float& time, float* u,
                             float* v, int& status);

// ---- The nested update of each step ---------------------------------------------------
void UPDATE_NESTED_WSE(const parent_sim_rec& par, nest_wse_bnd_rec& r);
void UPDATE_NESTED_WSE(const parent_sim_rec& par, nest_wsevel_bnd_rec& r);
void UPDATE_NESTED_VELOCITY(const parent_sim_rec& par, nest_wsevel_bnd_rec& r);
// The parent values of one record at the boundary cells: the weighted mean
// of the parent points with values above -900 (below is -999, no value),
// `unassigned` when they weigh less than 1e-4.
void NEST_SPATIAL_AVERAGE(int nbcells, int ncoef, const qel::Array2<int>& icoef, const qel::Array2<float>& wcoef,
                          float unassigned, const float* parent_values, float* values);
// Fills the flagged values (gap(i) = 1) from the nearest unflagged ones along
// the string, linearly between two or from the one found; a gap without any
// is warned about and left.
void NEST_FILL_GAPS(int nbcells, const qel::Array1<int>& gap, qel::Array1<float>& values);

// ---- Stand-alone set-up forms (no caller) ----------------------------------------------
void NEST_SETUP_GRID(std::string_view ctl_file, double& start_day, std::string& grid_file, int& npts, proj_rec& proj,
                     int npoints, const qel::Array1<float>& xpts, const qel::Array1<float>& ypts, int& ncoef,
                     qel::Array2<int>& icoef, qel::Array2<float>& wcoef, std::string& wse_file, std::string& wse_path,
                     std::string* vel_file, std::string* vel_path, float* angle);
void NEST_SETUP_ADCIRC(std::string_view grid_file, int& npts, proj_rec& proj, int npoints,
                       const qel::Array1<float>& xpts, const qel::Array1<float>& ypts, int& ncoef,
                       qel::Array2<int>& icoef, qel::Array2<float>& wcoef, std::string& wse_file, std::string& wse_path,
                       std::string* vel_file, std::string* vel_path, float* angle);
