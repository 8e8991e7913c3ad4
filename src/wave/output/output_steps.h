// output_steps.h - the steps of the wave model's text outputs, one function
// each, in the order in which WAVE_TEXT_OUT runs them; shared helpers of the
// record layouts (date fields, rows in the input orientation).
//
// Orientation. The march planes hold the march grid of the pass; every file
// is written in the orientation of the input grid: its rows from the last
// (j = nj_in) to the first, each from i = 1 to ni_in. The march cell of an
// input cell comes from input_to_march (loop/orientation.h).
#pragma once

#include <string>
#include <vector>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_format.h"

namespace qel::wave {

// ---- Date fields of the record key (rec_date_hi, rec_date_lo) ------------------
// The date field of a record group: "I8" with lo when hi < 1; "I8,I5" with hi
// and lo when lo > 9999; else "I7,I6" with hi / 10 and lo + (hi mod 10) * 100000.
std::string date_field(int hi, int lo);
// The same in the point records (selected cells, nest cells): the short form
// is preceded by five blanks.
std::string point_date_field(int hi, int lo);
// The date line of "total.wav", "swell.wav" and "sea.wav": iidate of a
// steered run with lo <= 9999 (free form), else the long or split form when
// hi is not 0, else " I8" with lo.
std::string wave_series_date_line(int hi, int lo);
// The date line of "setup.wav": iidate of a steered run with lo <= 9999
// (free form), else the split form when lo <= 9999 (also for hi = 0), else
// hi and lo as "I8,I10".
std::string setup_date_line(int hi, int lo);

// ---- Fields in the input orientation -----------------------------------------------
// The value of a march plane at input cell (ii, jj).
float at_input(const WAVE_MODEL_DATA::Plane& plane, int ii, int jj);
int at_input(const WAVE_MODEL_DATA::IPlane& plane, int ii, int jj);
// The wave forcing of input cell (ii, jj) turned from the march axes into the
// input grid's axes.
void forcing_in_input_axes(int ii, int jj, float& gx, float& gy);
// A direction (degrees) as a file writes it, `resolution` the last digit the
// file keeps: one that would be written as 360 or more is written less 360,
// and one that rounds to 360 as 0, so that the direction along x is 0 in
// every file, never 360; one a hair below 0 that rounds to 0 is written 0,
// not -0.
float written_direction(float d, float resolution);
// The resolution of a direction of the map file: its single precision keeps
// the round-off of a sea symmetric about x (359.99997), so a direction
// within 0.001 degrees below 360 is written 0.
constexpr float map_direction_resolution = 0.002f;
// Writes a block: for each input row from the last to the first one record of
// the row's values through `fmt` (a record wraps onto further lines), or one
// free-form record when `fmt` is empty. `value(ii, jj)` gives the value of
// input cell (ii, jj).
template <class F>
void write_block(qel::TextUnit& unit, const char* fmt, F value);

// ---- Steps -------------------------------------------------------------------------
void write_nest_spectra();        // nest cells: "nest.out" and "nst.dat", or "wav.spc" in pass 2
void merge_heights();             // hsig from the march heights; two passes combined
void clear_blocked_cells();       // "block.dat": hsig 0 at listed cells of the first column
void find_cell_centres();         // xc_march, yc_march of the march grid
void write_point_grid();          // "simgrid.dat" -> "wave.pts"
void fill_uniform();              // the laterally uniform case: one row spread over the grid
void write_dissipation_file();    // "break" with the dissipation (ibk >= 2)
void write_forcing_file();        // "radstress"
void surface_and_setup();         // total level, surface plane, "setup.wav" date, "setup.dat"
void turn_directions_back();      // directions in the input grid's frame
void write_breaking_flags();      // "break" with the flags (ibk = 1)
void write_field_files();         // "wavfld", "total.wav", "swell.wav", "sea.wav", "setup.wav"
void write_selected_cells();      // spectra and heights at the cells chosen for output

// ---- Pieces exposed to the tests ---------------------------------------------------
// Row k (1..nfreq_in) of the output spectrum of saved point p on the
// frequency and direction grid of the spectrum file: ndir values.
void output_spectrum_row(int p, int k, std::vector<float>& row);
// The flux value of the selected-heights line of input cell (ii, jj).
float selected_flux(int ii, int jj);
// The wave values at map point (x, y) interpolated from the cell centres:
// height, period and direction in the map frame. A point outside the
// centres, or whose corners hold no waves, gets 0, 1 and 0.
void interpolate_point(float x, float y, float& h, float& t, float& d);
// The time of the XMDF step of the condition, hours. `dated` is set for a
// wave-only run of dated records, whose datasets carry the Julian day
// `julian` of the first record as their reference time.
double xmdf_step_time(bool& dated, double& julian);

// ---- Template body ----------------------------------------------------------------
template <class F>
void write_block(qel::TextUnit& unit, const char* fmt, F value) {
  if (!unit.is_open()) return;
  const int n = WAVE_MODEL_DATA::ni_in;
  std::vector<qel::text::Value> row(static_cast<std::size_t>(n));
  for (int jj = WAVE_MODEL_DATA::nj_in; jj >= 1; --jj) {
    for (int ii = 1; ii <= n; ++ii) row[static_cast<std::size_t>(ii - 1)] = value(ii, jj);
    if (*fmt == '\0') {
      unit.write_line(qel::text::list_line(row));
    } else {
      for (const auto& line : qel::text::format(fmt, row)) unit.write_line(line);
    }
  }
}

}  // namespace qel::wave
