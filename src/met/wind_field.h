// wind_field.h - wind and atmospheric pressure from field files: snapshots
// on a field grid of wind_grid_ny rows (row 1 the northernmost) by
// wind_grid_nx columns (column 1 the westernmost), read one at a time as the
// model time passes them, interpolated in space to the flow cells with fixed
// coefficients and in time between the two snapshots held.
//
// File kinds (MET_DATA::windpres_field_type):
//   0  fixed-column wind file (u block, v block per snapshot, m/s) and
//      pressure file (millibar), each snapshot after a header line whose
//      columns give the grid and the date
//   1  one big-endian binary file per day: u and v records at 0, 6, 12, 18 h
//   3  fleet file: a date line, then per node a speed line, then per node a
//      direction line (degrees, the direction the wind comes from)
//   6  single file: per node a line "u v p" (m/s, m/s, Pa); snapshot k at
//      (k - 1) windpres_time_inc hours
//   7  as 6 with the wind stress per unit water density (m^2/s^2) for u, v
//
// Snapshot times are hours from the start of the run, computed in double
// precision from the calendar date (FLOW_DATA::startjdate).
#pragma once

#include <string>
#include <string_view>

#include "base/text_lines.h"
#include "met/met.h"
#include "qel_array.h"

// ---- Snapshot readers: each fills its grid arrays (ny, nx) whole or leaves
// them as they were. Status 0: a snapshot was read; -1: the file has ended
// (closed, one warning); -2: a snapshot cut short (closed, one warning, the
// partial values thrown away). Unreadable files stop the run naming the file.

// One snapshot of the fixed-column wind file open on `unit` (positioned at a
// snapshot header): t its time, u and v its components (m/s).
void READ_OW_WIND(qel::text::LineFile& unit, int ny, int nx, float& t, qel::Array2<float>& u,
                  qel::Array2<float>& v, int& status);
// One snapshot of the fixed-column pressure file: p in Pa (the file's
// millibar times 100).
void READ_OW_PRES(qel::text::LineFile& unit, int ny, int nx, float& t, qel::Array2<float>& p, int& status);
// Whether the fixed-column file open on `unit` (positioned at a snapshot
// header) holds a whole snapshot: its header, read and checked as
// READ_OW_WIND and READ_OW_PRES read it, and ny x nx items in each of its
// `blocks` blocks before the file ends. An item that is no number counts:
// the reader warns of missing data there, as at any later snapshot. Nothing
// is said; the caller names the file that holds none. `kind` names the file
// in the reader's messages ("Wind", "Pressure").
bool ow_snapshot_whole(qel::text::LineFile& unit, int ny, int nx, int blocks, const char* kind);
// One snapshot of a fleet file: u = -W sin(theta), v = -W cos(theta) from the
// speed W and the direction theta the wind comes from.
void READ_MET_FLEET(qel::text::LineFile& unit, int ny, int nx, float& t, qel::Array2<float>& u,
                    qel::Array2<float>& v, int& status);
// One snapshot of a single file: t advances by dt (hours) first, also once
// the file has ended (the read is then skipped with status 0).
void READ_MET_SINGLE(qel::text::LineFile& unit, int ny, int nx, float& t, qel::Array2<float>& a,
                     qel::Array2<float>& b, qel::Array2<float>& c, float dt, int& status);
// The snapshot of the daily binary file for time t (hours): the file is
// `pattern` with "YYYYMMDD" replaced by the date of t; the pair of hour 0, 6,
// 12 or 18 taken is the first at or after the hour of t (18 at the latest).
// Records hold ny x nx big-endian reals in row order. A missing or short file
// stops the run.
void READ_BSW_WIND(const std::string& pattern, int ny, int nx, float t, qel::Array2<float>& u,
                   qel::Array2<float>& v, int& status);

// The daily file name of a day number: "YYYYMMDD" in `pattern` replaced by
// the date (the pattern unchanged when it has no such text).
std::string bsw_file_name(const std::string& pattern, int year, int month, int day);

// The header line of a fixed-column snapshot: grid size and placement
// (columns 6-9, 16-19, 23-28, 32-37, 44-49, 58-63; six-character reals
// without a decimal point carry four decimals) and the date (69-80).
struct ow_header {
  int ny = 0, nx = 0;
  float dx = 0.0f, dy = 0.0f, ysouth = 0.0f, xwest = 0.0f;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0;
};
// False when a field cannot be read, the line ends before column 80, or the
// date is not a date.
bool parse_ow_header(std::string_view line, ow_header& h);

// The next record of `unit` that holds anything but blanks; false at the
// end of the file (trailing blank lines end a file as well).
bool next_filled_record(qel::text::LineFile& unit, std::string& record);

// Hours from the start of the run of a calendar date and time.
double snapshot_hours(int year, int month, int day, int hour, int minute);

// ---- Set-up (WINDPRES_FIELD_INIT and WINDPRESFIELD_EVAL: met/met.h) ----
// Refuses a field grid of more nodes than max_wind_grid_nodes (counted in
// 64 bits) before anything is sized from it; `source` is the message line
// naming the card or file that gave the size.
inline constexpr long long max_wind_grid_nodes = 50000000;
void check_wind_grid_size(int ny, int nx, const std::string& source);
// The field-grid size (kind 0 from the wind file's first header, kind 1
// fixed) and the node coordinates in the flow grid's projection.
void WIND_GRID_READ();
// wind_cell_idx and wind_cell_wgt of every cell, from the cache
// MET_DATA::wind_intp_file when it fits this grid and field grid, else
// computed and saved.
void WIND_FLOW_COEFFICIENTS();

// ---- Evaluation ----
// out(i) = r a0(i) for t <= t0, r a1(i) for t > t1, else linear in time
// between them (weights limited to 0..1), for cells 1..n; the same for out2
// from b0 and b1 when they are given.
void INTERP_MET2HR(float t, float t0, float t1, float r, int ndim, int n, qel::Array1<float>& out,
                   const qel::Array1<float>& a0, const qel::Array1<float>& a1, qel::Array1<float>* out2 = nullptr,
                   const qel::Array1<float>* b0 = nullptr, const qel::Array1<float>* b1 = nullptr);
// The atmospheric pressure gradient (gx, gy, Pa/m) of the pressure less the
// ambient, `anomaly` (Pa, cells and ghosts), at every active cell, formed as
// the water level's gradient is: the face sum of the face pressures over
// the cell area, a face toward a wall or a dry cell at the cell's own
// pressure. The pressure is kept, over the water density, for the passes
// the level's refresh takes (ATMOSPHERIC_DRIVING_FACES), which forms gx, gy
// as the driving gradient less the level's. Where the skewed faces of joint
// and polygon cells carry the face values to their offset points with the
// cell gradient, gx, gy are left as they are here (set to 0 at the first
// call); elsewhere one pass forms them for the step's first iteration.
void atmospheric_pressure_gradient(const qel::Array1<float>& anomaly, qel::Array1<float>& gx, qel::Array1<float>& gy);
namespace qel::met {
// Where the atmosphere's gradient is formed with the level's (a pressure
// field on cells whose faces are carried), the pressure less the ambient
// over the water density at the cells and ghosts: the face step the fluxes
// see is its difference, as the driving pressure's faces are formed from
// it. Null elsewhere.
inline const qel::Array1<float>* atmospheric_heads = nullptr;
// Elsewhere under a pressure field, the pressure less the ambient (Pa) at
// the cells and ghosts that the gradient was formed from: the face step the
// fluxes see is its difference over the water density. Null without one.
inline const qel::Array1<float>* atmospheric_anomaly = nullptr;
// The driving pressure's cell values and face values (null when not formed).
struct DrivingFaces {
  const qel::Array1<float>* cells = nullptr;
  const qel::Array2<float>* faces = nullptr;
};
}  // namespace qel::met

// The face values of the driving pressure, the level `level` (the flow's
// p less its reference, cells and ghosts) with its remainders and the
// atmosphere's last pressure given over the water density, less the middle
// of the wet cells' values, taken with each pass of the level's (the
// flow's face refresh, which forms the atmosphere's gradient from them as
// the driving gradient less the level's): carried to the offset points of
// joint and polygon cells with the driving gradient as it stands (the
// level's plus the atmosphere's) when `carried`, as the level's are with its
// own. Nothing (null) without a pressure field.
qel::met::DrivingFaces ATMOSPHERIC_DRIVING_FACES(const qel::Array1<float>& level, bool carried);
