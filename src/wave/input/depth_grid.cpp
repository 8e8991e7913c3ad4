// depth_grid.cpp - the depth grid file and the water-level field.
//
// Depth file: a header "ni nj dx0 [dy0]", then nj rows of ni depths (m,
// positive downwards), the top row (j = nj) first; each row starts on a new
// line and may run over several. dy0 = 999 announces the column widths and
// row widths after the rows; another non-zero dy0 is a uniform row width.
// Depths are floored at -20 m; with iwet = 1 a cell shallower than 0.01 m is
// land (-10 m).
//
// Water-level file (wave-only runs): a title line, a header line, then one
// level per cell in the depth-file order; a magnitude of 900 or more marks a
// missing level, filled from its neighbours along the column where both are
// valid, else taken as 0.
#include "wave/input/depth_grid.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "wave/wave_io.h"
#include "wave/wave_storage.h"

namespace W = WAVE_MODEL_DATA;
using qel::text::ListStatus;

namespace {

bool has_value(std::string_view rest) { return rest.find_first_not_of(" ,") != std::string_view::npos; }

void stop_grid_size() {
  const std::string stars(52, '*');
  qel::wave::stop({stars, "This version of QEL-Wave is statically dimensioned", "and has a limit of NI = 2500, NJ = 2500",
                   "in the near future a dynamically dimensioned version", "will become available. ", stars});
}

// The water-level field of the set-up; false when a read fails.
bool read_water_level() {
  auto& file = W::eta_file;
  std::string line;
  if (!file.read(line) || !file.read(line)) return false;
  float first = 0.0f;
  if (!qel::text::read_ok(qel::text::read_list(line, first))) return false;
  qel::text::ListCursor cursor(file);
  for (int j = W::nj; j >= 1; --j)
    for (int i = 1; i <= W::ni; ++i)
      if (cursor.read(W::weta(i, j)) != ListStatus::ok) return false;
  return true;
}

// Missing levels (|level| >= 900) along each column take the mean of their
// valid neighbours; the edge rows copy their inner row where the depths agree.
void fill_water_level() {
  const int ni = W::ni, nj = W::nj;
  auto valid = [](float v) { return std::fabs(v) < 900.0f; };
  for (int i = 1; i <= ni; ++i)
    for (int j = 2; j <= nj - 1; ++j)
      if (!valid(W::weta(i, j)) && valid(W::weta(i, j - 1)) && valid(W::weta(i, j + 1)))
        W::weta(i, j) = (W::weta(i, j - 1) + W::weta(i, j + 1)) * 0.5f;
  for (int i = 1; i <= ni; ++i) {
    if (W::depth(i, 2) == W::depth(i, 1)) W::weta(i, 1) = W::weta(i, 2);
    if (W::depth(i, nj - 1) == W::depth(i, nj)) W::weta(i, nj) = W::weta(i, nj - 1);
  }
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      if (!valid(W::weta(i, j))) W::weta(i, j) = 0.0f;
      W::depth(i, j) += W::weta(i, j);
    }
}

// A cell width that is not above zero turns the march inside out (negative
// fluxes) or divides by zero: it stops the run, naming where it stands.
void check_width(float width, const std::string& what, int line) {
  if (width > 0.0f) return;
  qel::wave::stop_input(what + " is not above zero: " + qel::text::short_real(width), W::depth_file.name(), line);
}

void read_cell_sizes(float dy0) {
  using qel::text::free_line;
  W::dxi.fill(W::dx0);
  W::dyj.fill(W::dx0);
  if (dy0 == 0.0f) return;
  if (dy0 == 999.0f) {
    // The line of each width, to name it once the list is known to be complete.
    std::vector<int> lines_x(static_cast<std::size_t>(W::ni) + 1), lines_y(static_cast<std::size_t>(W::nj) + 1);
    bool complete = true;
    {
      qel::text::ListCursor cursor(W::depth_file);
      for (int i = 1; i <= W::ni && complete; ++i) {
        complete = cursor.read(W::dxi(i)) == ListStatus::ok;
        lines_x[static_cast<std::size_t>(i)] = W::depth_file.line_number();
      }
    }
    if (complete) {
      qel::text::ListCursor cursor(W::depth_file);
      for (int j = 1; j <= W::nj && complete; ++j) {
        complete = cursor.read(W::dyj(j)) == ListStatus::ok;
        lines_y[static_cast<std::size_t>(j)] = W::depth_file.line_number();
      }
    }
    if (complete) {
      for (int i = 1; i <= W::ni; ++i)
        check_width(W::dxi(i), "the width of column " + std::to_string(i), lines_x[static_cast<std::size_t>(i)]);
      for (int j = 1; j <= W::nj; ++j)
        check_width(W::dyj(j), "the width of row " + std::to_string(j), lines_y[static_cast<std::size_t>(j)]);
    }
    if (!complete) {
      W::dxi.fill(W::dx0);
      W::dyj.fill(W::dx0);
      qel::wave::screen({"*** Incomplete dx dy arrays ***", "  So switch to square cell grid"});
    } else {
      qel::wave::screen(" *** Variable dx and dy arrays ***");
      qel::wave::log_line("");
      qel::wave::log_line("*** Variable dx & dy arrays ***");
      qel::wave::log_line("");
    }
    return;
  }
  check_width(dy0, "the row width of the header", 1);
  W::dyj.fill(dy0);
  qel::wave::screen_log("");
  qel::wave::screen_log(free_line({"Constant dx=", W::dx0}));
  qel::wave::screen_log(free_line({"Constant dy=", dy0}));
}

}  // namespace

namespace qel::wave {

void read_grid_rows(qel::text::LineFile& file, W::Plane& plane, int ni, int nj, const std::string& what) {
  for (int j = nj; j >= 1; --j) {
    qel::text::ListCursor cursor(file);
    for (int i = 1; i <= ni; ++i) {
      const auto s = cursor.read(plane(i, j));
      const std::string row = "row " + std::to_string(j) + " of " + what + " (" + std::to_string(ni) + " values expected)";
      if (s == ListStatus::end_of_file) stop_input("the file ends inside " + row, file);
      if (s != ListStatus::ok) stop_input("cannot read value " + std::to_string(i) + " of " + row, file);
    }
    if (has_value(cursor.rest()))
      stop_input("row " + std::to_string(j) + " of " + what + " holds more than the " + std::to_string(ni) +
                     " values of the header",
                 file);
  }
}

void read_depth_grid() {
  auto& file = W::depth_file;
  std::string header;
  file.read(header);
  float dy0 = 0.0f;
  W::ni = 0;
  W::nj = 0;
  W::dx0 = 0.0f;
  qel::text::read_list(qel::text::fixed_text(header, 150), W::ni, W::nj, W::dx0, dy0);
  if (W::ni > W::max_grid_cells || W::nj > W::max_grid_cells) stop_grid_size();
  if (W::ni < 1 || W::nj < 1 || W::dx0 <= 0.0f)
    stop_input("the header must give the columns, the rows and the cell size of the grid", file.name(), 1);
  // A march needs two rows to close a segment and two columns to step; a
  // record may turn the grid, so both counts are held to it.
  if (W::ni < 2 || W::nj < 2)
    stop({"QEL-Wave input error: the wave grid needs at least 2 columns and 2 rows", "  File: " + file.name(),
          "  Grid: " + std::to_string(W::ni) + " columns, " + std::to_string(W::nj) + " rows"});

  allocate_grid_storage();
  read_grid_rows(file, W::depth, W::ni, W::nj, "the depth grid");

  W::dmax = 0.0f;
  W::hmax1 = 0.0f;
  W::dmin = 10000.0f;
  W::hmin1 = 10000.0f;
  for (int j = W::nj; j >= 1; --j) {
    W::hmax1 = std::max(W::hmax1, W::depth(1, j));
    W::hmin1 = std::min(W::hmin1, W::depth(1, j));
    for (int i = 1; i <= W::ni; ++i) {
      float& d = W::depth(i, j);
      d = std::max(d, -20.0f);
      if (W::iwet == 1 && d < 0.01f) d = -10.0f;
      W::dmax = std::max(W::dmax, d);
      W::dmin = std::min(W::dmin, d);
    }
  }
  W::calm_hs = W::dmax > 3.0f ? 0.05f : 0.001f;
  W::hs_cap = 0.78f * W::hmax1;
  for (int j = 1; j <= W::nj; ++j)
    for (int i = 1; i <= W::ni; ++i) W::wforce(i, j, 1) = W::depth(i, j);

  // The water level of a wave-only run. A file that cannot be read is taken
  // as absent: level 0, file closed.
  W::weta.fill(0.0f);
  W::eta_file.close();
  if (!coupled() && qel::file_exists(W::sim_files[12]) && W::eta_file.open(W::sim_files[12])) {
    if (read_water_level()) {
      fill_water_level();
    } else {
      const int line = W::eta_file.line_number();
      W::eta_file.close();
      W::weta.fill(0.0f);
      DIAG_WARNING("Could not read the water-level file", "  File: " + W::sim_files[12],
                   "  Line: " + std::to_string(line), "  The water level is taken as 0");
    }
  }
  for (int j = 1; j <= W::nj; ++j)
    for (int i = 1; i <= W::ni; ++i) W::wforce(i, j, 2) = W::weta(i, j);

  read_cell_sizes(dy0);
  file.close();
  W::grid_len_x = 0.0f;
  W::grid_len_y = 0.0f;
  for (int i = 1; i <= W::ni; ++i) W::grid_len_x += W::dxi(i);
  for (int j = 1; j <= W::nj; ++j) W::grid_len_y += W::dyj(j);
}

}  // namespace qel::wave
