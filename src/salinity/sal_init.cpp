// sal_init.cpp - the salinity set-up: the boundary list, the per-cell arrays
// and the initial condition (a constant, an XMDF dataset, or measurements
// at scattered points spread over the grid).
//
// Scatter points: each cell first takes the inverse-square-distance mean of
// all points; then Laplace sweeps with the geometric face weights dsxy smooth
// the field between fixed cells - the cells holding a point (at its value),
// the open-boundary cells (at the boundary's value at the start time) and
// the dry cells (at 0 ppt). Which cells are dry is the start's: a run
// started from an initial-condition file smooths once the file's levels
// are in (before them every cell stood at the datum, so a basin 100 m below
// it held no dry cell, every ghost of its walls held the field to its
// inverse-distance values, and the same points gave a field 3 ppt off the
// one at the datum). The sweeps solve the smoothing's linear rows without
// the under-relaxation of the transport's sweeps: relaxed, each kept a
// fifth of the last field, the smooth part of the error fell by some 3 %
// a sweep, and 90 sweeps on a basin of 24 x 8 cells ended 0.2 ppt short.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "boundary/bnd_lists.h"
#include "grid/cell_maps.h"
#include "grid/geom_primitives.h"
#include "io/xmdf_readers.h"
#include "salinity/salinity.h"
#include "solver/solve.h"

using namespace SAL_DATA;
using qel::text::free_line;

namespace {

// The scatter file: a name without a directory is looked for beside the card file.
std::string scatter_file_name() {
  const std::string name(qel::trim_right(sal_scat_file));
  if (name.find('/') != std::string::npos) return name;
  return RUN_DATA::flow_path + name;
}

[[noreturn]] void scatter_file_missing(const std::string& name) {
  const std::vector<std::string> lines = {
      free_line({"ERROR: Salinity initial condition scatter set: "}), free_line({name}), free_line({" not found "}),
      free_line({"  Check QEL-Flow card: SALINITY_IC_ASCII"})};
  for (const auto& l : lines) qel::console_write_line(l);
  for (const auto& l : lines) qel::write_diag_line(l);
  qel::console_stop({free_line({"Press any key to continue."})});
}

// The points of the scatter file: a header line, then x, y and salinity on
// every line to the end of the file (blank lines skipped). Returns the
// card-file line of every point, for messages.
std::vector<int> read_scatter_points(const std::string& name) {
  qel::text::LineFile file;
  if (!file.open(name)) scatter_file_missing(name);
  std::string record;
  file.read(record);  // header
  std::vector<float> values;
  std::vector<int> lines;
  while (file.read(record)) {
    if (qel::trim_right(record).find_first_not_of(" \t") == std::string_view::npos) continue;
    float x = 0.0f, y = 0.0f, s = 0.0f;
    if (qel::text::read_list(std::string_view(record), x, y, s) != qel::text::ListStatus::ok ||
        !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(s))
      DIAG_ERROR("Could not read salinity scatter point", "  File: " + name,
                 "  Line " + std::to_string(file.line_number()) + ": " + std::string(qel::trim_right(record)));
    if (!(s >= 0.0f && s <= sal_max_value))
      DIAG_ERROR("Salinity scatter value out of range", "  File: " + name,
                 "  Line " + std::to_string(file.line_number()) + ": " + std::string(qel::trim_right(record)),
                 "  Range: 0 to " + std::to_string(static_cast<int>(sal_max_value)) + " ppt");
    values.insert(values.end(), {x, y, s});
    lines.push_back(file.line_number());
  }
  file.close();
  nsal_scat = static_cast<int>(lines.size());
  if (nsal_scat == 0) DIAG_ERROR("Salinity initial condition scatter set holds no points", "  File: " + name);
  sal_scatpts.allocate(4, nsal_scat);
  for (int p = 1; p <= nsal_scat; ++p) {
    sal_scatpts(1, p) = values[static_cast<size_t>(3 * (p - 1))];
    sal_scatpts(2, p) = values[static_cast<size_t>(3 * (p - 1) + 1)];
    sal_scatpts(3, p) = values[static_cast<size_t>(3 * (p - 1) + 2)];
    sal_scatpts(4, p) = -1.0f;
  }
  return lines;
}

// Whether the local point (xl, yl) lies in active cell i: within half its
// sizes of its centre on Cartesian and telescoping grids, inside the
// element's polygon on a mesh (which has no cell sizes).
bool point_in_cell(int i, float xl, float yl) {
  using namespace GRID_DATA;
  if (igridtype != 2) return std::fabs(xl - x(i)) <= 0.5f * dx(i) && std::fabs(yl - y(i)) <= 0.5f * dy(i);
  const int n = ncface(i);
  std::vector<float> xp(static_cast<size_t>(n)), yp(static_cast<size_t>(n));
  for (int k = 1; k <= n; ++k) {
    xp[static_cast<size_t>(k - 1)] = xnode(cell2node(k, i));
    yp[static_cast<size_t>(k - 1)] = ynode(cell2node(k, i));
  }
  return POINT_IN_POLYGON(xl, yl, n, n, xp.data(), yp.data());
}

// Points into the grid's local frame, and the active cell of each.
void locate_points(const std::string& name, const std::vector<int>& lines) {
  using namespace GRID_DATA;
  const float a = grid_angle * 0.017453292f;
  const float ca = std::cos(a), sa = std::sin(a);
  for (int p = 1; p <= nsal_scat; ++p) {
    const float dx0 = sal_scatpts(1, p) - xorigin, dy0 = sal_scatpts(2, p) - yorigin;
    const float xl = ca * dx0 + sa * dy0;
    const float yl = ca * dy0 - sa * dx0;
    sal_scatpts(1, p) = xl;
    sal_scatpts(2, p) = yl;
    int cell = 0;
    for (int i = 1; i <= ncells && cell == 0; ++i)
      if (point_in_cell(i, xl, yl)) cell = i;
    if (cell == 0)
      DIAG_ERROR("Measurement point outside of grid", "  File: " + name,
                 "  Line " + std::to_string(lines[static_cast<size_t>(p - 1)]));
    sal_scatpts(4, p) = static_cast<float>(cell);
    // A mesh element has no column and row: its number alone.
    if (igridtype == 2) {
      qel::console_write_line(free_line({GRID_INPUT_CELL(cell)}));
    } else {
      qel::console_write_line(free_line({cell, cell_i(cell), cell_j(cell)}));
    }
  }
}

// Every cell, ghosts included, takes the inverse-square-distance mean of the points.
void interpolate_points() {
  using namespace GRID_DATA;
  const int n = ncellsd, np = nsal_scat;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    float sw = 0.0f, swv = 0.0f;
    for (int p = 1; p <= np; ++p) {
      const float ddx = x(i) - sal_scatpts(1, p), ddy = y(i) - sal_scatpts(2, p);
      const float w = 1.0f / (ddx * ddx + 1.0e-15f + ddy * ddy);
      sw += w;
      swv += w * sal_scatpts(3, p);
    }
    sal(i) = swv / sw;
  }
}

// The old levels and the boundary cells' start values from the field sal
// (nothing below its last digit).
void start_from_field() {
  const int ncd = GRID_DATA::ncellsd;
  for (int i = 1; i <= ncd; ++i) {
    sal_old(i) = sal(i);
    sal_rem(i) = sal_old_rem(i) = 0.0f;
  }
  if (sal_old2.allocated()) {
    for (int i = 1; i <= ncd; ++i) sal_old2(i) = sal_old(i);
    sal_old2_rem.fill(0.0f);
  }
  for (int b = 1; b <= nsal_bnd; ++b) {
    sal_bnd_rec& r = sal_bnd(b);
    for (int j = 1; j <= r.ncells; ++j) r.cellval(j) = sal(r.cells(j));
  }
}

// While it lives, the solves of equation 5 are not under-relaxed.
class UnrelaxedSolves {
 public:
  UnrelaxedSolves() : kept_(FLOW_DATA::relax(5)) { FLOW_DATA::relax(5) = 1.0f; }
  ~UnrelaxedSolves() { FLOW_DATA::relax(5) = kept_; }
  UnrelaxedSolves(const UnrelaxedSolves&) = delete;
  UnrelaxedSolves& operator=(const UnrelaxedSolves&) = delete;

 private:
  float kept_;
};

// A fixed cell of the smoothing operator: no face coefficients, diagonal 1,
// right-hand side its value.
void fix_cell(int i, float value) {
  for (int k = 1; k <= GRID_DATA::nmaxfaces; ++k) FLOW_DATA::acoef(k, i) = 0.0f;
  FLOW_DATA::sp(i) = -1.0f;
  FLOW_DATA::su(i) = value;
}

}  // namespace

void SAL_INIT() {
  const int ncd = GRID_DATA::ncellsd;
  SAL_BND_INIT();
  for (auto* a : {&sal, &sal_old, &sal_rem, &sal_old_rem, &dsalx, &dsaly, &sal_stor1, &sal_stor2, &sal_held, &rsal}) {
    a->allocate(ncd);
    a->fill(0.0f);
  }
  if (sal_ic_kind == 1) {
    sal.fill(sal_ic_value);
  } else if (sal_ic_kind == 2) {
    int status = 0;
    READ_XMDF_SCALAR(sal_ic_file, sal_ic_path, sal, status);
    if (status != 0)
      DIAG_ERROR("Check path for salinity initial concentration dataset",
                 "  File: " + std::string(qel::trim_right(sal_ic_file)),
                 "  Path: " + std::string(qel::trim_right(sal_ic_path)));
  } else {
    SAL_IC_SCATTER();
  }
  // The level before the previous one, kept when the flow keeps its own
  // (the test under which the end of each step copies it).
  sal_old2.deallocate();
  sal_old2_rem.deallocate();
  if (FLOW_DATA::impl_weight > 1e-4f && FLOW_DATA::sol_scheme == 0) {
    sal_old2.allocate(ncd);
    sal_old2_rem.allocate(ncd);
  }
  for (int b = 1; b <= nsal_bnd; ++b) sal_bnd(b).cellval.allocate(std::max(sal_bnd(b).ncells, 0));
  start_from_field();
  SAL_DEFICIT_ROWS_INIT();
  SAL_HELD_BOUND_INIT();
}

void SAL_IC_SCATTER() {
  const std::string name = scatter_file_name();
  if (!qel::file_exists(name)) scatter_file_missing(name);
  const std::vector<int> lines = read_scatter_points(name);
  locate_points(name, lines);
  interpolate_points();
  sal_scatter_smoothing_due = !HOTSTART_DATA::cold_start;
  if (!sal_scatter_smoothing_due) SAL_IC_SMOOTH();
}

void SAL_IC_SMOOTH_AT_START() {
  if (!sal_scatter_smoothing_due) return;
  sal_scatter_smoothing_due = false;
  SAL_IC_SMOOTH();
  start_from_field();
}

void SAL_IC_SMOOTH() {
  SAL_BND_EVAL();
  qel::console_write_line(free_line({"Salinity Initial Condition"}));
  qel::console_write_line(free_line({"          itersal  ResidueSal"}));
  const int sweeps = 3 * sal_maxiter;
  float res = 0.0f;
  const UnrelaxedSolves unrelaxed;
  for (int s = 1; s <= sweeps; ++s) {
    SAL_IC_COEF();
    SAL_IC_FIXED_CELLS();
    SOLVE(FLOW_DATA::acoef, FLOW_DATA::su, FLOW_DATA::sp, rsal, sal, 5);
    if (FLOW_DATA::flow_status == 0) qel::stop_run(1);  // SOLVE has named the cell
    FLOW_DATA::flow_status = 1;
    res = FLOW_DATA::resnorm(5);
    if (s % 5 == 0)
      qel::console_write_line("     " + qel::text::fmt_i(s, 10) + "    " + qel::text::fmt_e(res, 13, 4, 0, 2));
    if (res <= sal_tol) break;
  }
  // The field of the last sweep stands; the modeller is told it is less
  // smooth than the tolerance asks, and how to give it more sweeps.
  if (sweeps > 0 && !(res <= sal_tol)) {
    DIAG_WARNING("Salinity initial condition: the smoothing sweeps ended above their tolerance",
                 free_line({"  Sweeps:", sweeps, " (three times SALINITY_MAX_ITERATIONS)"}),
                 "  Residual: " + qel::text::short_real(res) + ", tolerance: " + qel::text::short_real(sal_tol),
                 "  The field of the last sweep is used; a larger SALINITY_MAX_ITERATIONS smooths it further");
  }
  BND_GHOST_COPY(sal);
}

void SAL_IC_COEF() {
  using namespace GRID_DATA;
  const int n = ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    for (int k = 1; k <= ncface(i); ++k) FLOW_DATA::acoef(k, i) = dsxy(k, i);
    FLOW_DATA::su(i) = 0.0f;
    FLOW_DATA::sp(i) = 0.0f;
  }
}

void SAL_IC_FIXED_CELLS() {
  using namespace GRID_DATA;
  using FLOW_DATA::iwet;
  const int n = ncells;
  // Dry cells at 0 ppt; wet cells lose their faces to dry neighbours.
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    if (iwet(i) == 0) {
      sal(i) = 0.0f;
      fix_cell(i, 0.0f);
    } else if (iwet(i) == 1) {
      for (int k = 1; k <= ncface(i); ++k)
        if (iwet(cell2cell(k, i)) == 0) FLOW_DATA::acoef(k, i) = 0.0f;
    }
  }
  for (int b = 1; b <= nsal_bnd; ++b) {
    const sal_bnd_rec& r = sal_bnd(b);
    for (int j = 1; j <= r.ncells; ++j)
      if (r.cells(j) != 0) fix_cell(r.cells(j), r.val);
  }
  // The last point in a cell wins.
  for (int p = 1; p <= nsal_scat; ++p) fix_cell(static_cast<int>(sal_scatpts(4, p)), sal_scatpts(3, p));
}
