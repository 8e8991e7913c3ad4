// bnd_init_nest.cpp - the parents of nested boundaries and the nested
// boundaries themselves during the boundary initialisation: each parent's
// kind, grid, projection, time scale and start, and its windows of solution
// records; each nested boundary's cells, windows and the fixed weights that
// carry the parent's values to its cells.
//
// A parent of this model keeps its cells in its own grid frame; the boundary
// cells are brought into the parent's projection and then into that frame
// (origin and angle) to find the parent cells around them. An ADCIRC
// parent's nodes are brought into this grid's projection.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/strings.h"
#include "boundary/bnd_init.h"
#include "boundary/bnd_strings.h"
#include "boundary/parent_runs.h"
#include "grid/cell_maps.h"
#include "grid/interp_cart.h"
#include "grid/grid_cards.h"
#include "grid/interp_mesh.h"
#include "io/adcirc_files.h"
#include "io/projection.h"

using namespace BND_DATA;

namespace {

constexpr float search_radius = 1.0e6f;  // m: the taper of points outside the parent grid

bool not_given(double v) { return std::fabs(v + 999.0) < 0.0001; }

void zeroed(qel::Array1<float>& a, int n) {
  a.allocate(n);
  a.fill(0.0f);
}

void zeroed(qel::Array2<float>& a, int n1, int n2) {
  a.allocate(n1, n2);
  a.fill(0.0f);
}

// Geographic coordinates must be longitudes and latitudes.
void check_geographic(const parent_sim_rec& p, const qel::Array1<float>& x, const qel::Array1<float>& y, float x0,
                      float y0, float angle) {
  if (p.proj.hsystem != 0) return;
  const float a = angle * 0.017453292f, ca = std::cos(a), sa = std::sin(a);
  for (int k = 1; k <= p.npts_parent; ++k) {
    const float xw = x0 + x(k) * ca - y(k) * sa, yw = y0 + x(k) * sa + y(k) * ca;
    if (std::fabs(xw) > 360.0f || std::fabs(yw) > 90.0f)
      DIAG_ERROR("Parent grid coordinates do not fit its declared projection", "  Parent grid file: " + p.grid_file,
                 "  Declared projection: " + parent_projection_text(p.proj),
                 "  Geographic coordinates lie within 360 degrees of longitude and 90 of latitude");
  }
}

// The card line of the first nested boundary driven by parent `index`.
int first_boundary_line(int index) {
  int line = 0;
  auto take = [&](int parent, int card_line) {
    if (parent == index && (line == 0 || card_line < line)) line = card_line;
  };
  for (int b = 1; b <= n_nest_wse_bnd; ++b) take(nest_wse_bnd(b).parent, nest_wse_bnd(b).card_line);
  for (int b = 1; b <= n_nest_wsevel_bnd; ++b) take(nest_wsevel_bnd(b).parent, nest_wsevel_bnd(b).card_line);
  return line;
}

void parent_of_this_model(parent_sim_rec& p, int index) {
  p.parent_type = 1;
  double card_start = -999.0;
  READ_PARENT_CARD_FILE(p.ctl_file, card_start, p.grid_file, p.proj, p.proj_given, p.celltypes_path, p.origin_x,
                        p.origin_y, p.angle, p.telescoping, p.wse_file, p.wse_path, p.has_vel ? &p.vel_file : nullptr,
                        p.has_vel ? &p.vel_path : nullptr);
  // A parent's levels are read from the cells of a Cartesian or telescoping
  // grid; a run on a 2dm mesh writes them on elements no parent reader
  // takes, and its grid file is no grid of cells.
  if (qel::grid::is_2dm_file(p.grid_file)) PARENT_ON_A_MESH(p.grid_file, first_boundary_line(index));
  const parent_grid g{p.npts_active, p.npts_parent, p.x, p.y, p.dx, p.dy, p.nbr, p.nbr_dir, p.nface, p.active};
  if (p.telescoping) {
    p.max_faces = 6;
    READ_PARENT_GRID(p.grid_file, g);
  } else {
    p.max_faces = 4;
    READ_PARENT_GRID_CART(p.grid_file, p.celltypes_path, g);
  }
  check_geographic(p, p.x, p.y, p.origin_x, p.origin_y, p.angle);
  p.time_scale = 1.0f;  // solution times in hours

  // The start: the parent block's, else the card file's; a run of this model
  // always has one.
  if (p.start_form == 0) {
    if (not_given(card_start))
      DIAG_ERROR("Parent simulation has no start date", "  Parent control file: " + p.ctl_file,
                 "  Give STARTING_DATE_TIME in its card file or in the PARENT block");
    p.start_day = card_start;
    p.start_form = 1;
  }
}

void adcirc_parent(parent_sim_rec& p) {
  p.parent_type = 2;
  p.max_faces = 3;
  qel::Array1<float> depth;
  READ_ADCIRC_GRID(p.grid_file, p.nelem, p.npts_parent, p.x, p.y, depth, p.elem);
  if (p.proj.hdatum == 2) {
    DIAG_WARNING("No horizontal projection defined for ADCIRC grid", "   Assuming Geographic, NAD83, Degrees");
    bnd_assume_geographic(p.proj);
  }
  check_geographic(p, p.x, p.y, 0.0f, 0.0f, 0.0f);
  CONVERT_PROJECTION(p.proj, GRID_DATA::grid_proj, p.npts_parent, p.x, p.y);
  p.time_scale = 1.0f / 3600.0f;  // solution times in seconds
  if (p.start_form == 0)
    DIAG_ERROR("ADCIRC parent simulation has no start", "  Parent grid file: " + p.grid_file,
               "  Give STARTING_DATE_TIME or RELATIVE_START_TIME in the PARENT block");
}

// Whether the point (x, y) of this grid's projection, brought into the
// frame of a parent of this model, lies in one of the parent's active cells.
bool in_parent_cell(const parent_sim_rec& p, float x, float y) {
  float xl = 0.0f, yl = 0.0f;
  qel::interp::world_to_frame(p.origin_x, p.origin_y, p.angle, x, y, xl, yl);
  for (int c = 1; c <= p.npts_parent; ++c)
    if (p.active(c) == 1 && 2.0f * std::fabs(p.x(c) - xl) <= p.dx(c) && 2.0f * std::fabs(p.y(c) - yl) <= p.dy(c))
      return true;
  return false;
}

// The weights of a nested boundary's cells from its parent's points, and the
// check that the boundary meets the parent grid: none of its cells inside
// stops the run; some outside are said once. A cell without weights takes no
// level from the parent, and each step fills it along the string from the
// cells that have them (NEST_FILL_GAPS). Outside counts a cell whose centre
// lies outside the parent's cells: one in an outer cell of the parent,
// beyond the outer centres, has no weights either, but it lies inside the
// parent grid and takes the fill unsaid.
template <class Rec>
void nested_weights(Rec& r, const parent_sim_rec& p) {
  const int nb = r.nbcells;
  r.ncoef = p.parent_type == 1 ? 4 : 3;
  r.icoef.allocate(0, r.ncoef, 1, nb);
  r.wcoef.allocate(r.ncoef, nb);
  r.icoef.fill(0);
  r.wcoef.fill(0.0f);
  // The boundary cells in the parent's projection.
  qel::Array1<float> x = r.xb, y = r.yb;
  if (p.parent_type == 1) {
    // The parent's neighbours with the face first, as the interpolation
    // reads them.
    CONVERT_PROJECTION(GRID_DATA::grid_proj, p.proj, nb, x, y);
    qel::Array2<int> nbr(p.max_faces, p.npts_parent), dir(p.max_faces, p.npts_parent);
    for (int c = 1; c <= p.npts_parent; ++c)
      for (int k = 1; k <= p.max_faces; ++k) {
        nbr(k, c) = p.nbr(c, k);
        dir(k, c) = p.nbr_dir(c, k);
      }
    MESH2PTS_COEF(p.npts_parent, p.npts_parent, p.max_faces, p.origin_x, p.origin_y, p.angle, p.x, p.y, p.dx, p.dy,
                  nbr, dir, p.nface, nb, x, y, search_radius, r.icoef, r.wcoef);
  } else {
    TRI2PTS_COEF(p.nelem, p.npts_parent, p.x, p.y, p.elem, nb, r.xb, r.yb, search_radius, r.icoef, r.wcoef);
  }
  std::vector<unsigned char> beyond(static_cast<size_t>(nb) + 1, 0);
  for (int k = 1; k <= nb; ++k)
    beyond[static_cast<size_t>(k)] = r.icoef(0, k) == 0 && !(p.parent_type == 1 && in_parent_cell(p, x(k), y(k)));
  int outside = 0, first = 0;
  for (int k = nb; k >= 1; --k)
    if (beyond[static_cast<size_t>(k)]) {
      ++outside;
      first = k;
    }
  if (outside == 0) return;
  if (outside == nb)
    DIAG_ERROR("No cell of a nested boundary lies inside its parent grid",
               "  Boundary defined on line " + std::to_string(r.card_line) + " of the card file",
               "  Parent grid file: " + p.grid_file, "  Declared projection: " + parent_projection_text(p.proj));
  const std::string cell = GRID_DATA::igridtype == 2 ? "element " : "cell ";
  DIAG_WARNING("Boundary cells outside the parent grid", "  Boundary defined on line " + std::to_string(r.card_line),
               "  Cells: " + std::to_string(outside) + " of " + std::to_string(nb),
               "  First: " + cell + std::to_string(GRID_INPUT_CELL(r.cells(first))),
               "  They take the level of the nearest cell inside");
}

// What both nested kinds prepare for their level.
template <class Rec>
void nested_level(Rec& r) {
  READ_BOUNDARY_STRINGS(r.bid_file, r.bid_path, r.string_type, r.id, r.nbcells, r.cells, r.faces);
  const int nb = r.nbcells;
  r.xb.allocate(nb);
  r.yb.allocate(nb);
  const grid_world_centres centre = GRID_WORLD_CENTRES();
  for (int k = 1; k <= nb; ++k) {
    r.xb(k) = centre.x(r.cells(k));
    r.yb(k) = centre.y(r.cells(k));
  }
  zeroed(r.times, r.interp_order + 1);
  zeroed(r.wse, nb);
  zeroed(r.wse0, nb);
  zeroed(r.wse_win, nb, r.interp_order + 1);
  zeroed(r.wse_held, nb);
  zeroed(r.out_row, nb);
  r.gap.allocate(nb);
  r.gap.fill(0);
  r.filled = false;
}

bool parent_solution_is_xmdf(const std::string& file) {
  std::string ext;
  FILE_EXTENSION(file, ext);
  return ext.substr(0, 2) == "h5";
}

// The records of an XMDF parent against this run, checked once its time
// list is read (a list that cannot be read is left to the first record read,
// which names the dataset): the last record must not come before the run's
// end; a first record after the run's start is kept (the boundary holds that
// record until then) but said.
void check_record_times(const parent_sim_rec& p, const std::string& file, const std::string& path,
                        const std::vector<double>& list) {
  if (list.empty()) return;
  const float first = static_cast<float>(list.front()) * p.time_scale + p.start_hrs;
  const float last = static_cast<float>(list.back()) * p.time_scale + p.start_hrs;
  if (last + 1.0f / 3600.0f < FLOW_DATA::duration) PARENT_RECORDS_END(file, path, last, FLOW_DATA::duration);
  if (first > 1.0f / 3600.0f) PARENT_RECORDS_LATE(file, path, first);
}

// A window of order n needs n + 1 records. A parent of fewer records (two at
// least) is interpolated at the order its records allow, said once; each of
// its boundaries takes that order at most. A single record gives no window.
int fitted_order(const std::string& file, const std::string& path, const std::vector<double>& list, int order) {
  const int records = static_cast<int>(list.size());
  if (records == 0 || records > order) return order;
  const std::string file_line = "  Parent solution file: " + std::string(qel::trim_right(file));
  const std::string path_line = "  Path: " + std::string(qel::trim_right(path));
  const std::string records_line = "  Records: " + std::to_string(records);
  if (records == 1)
    DIAG_ERROR("Parent run holds a single record", file_line, path_line, records_line,
               "  Interpolation in time needs two records at least");
  DIAG_WARNING("Parent run holds fewer records than its interpolation order needs", file_line, path_line,
               records_line, "  Interpolation order given: " + std::to_string(order),
               "  Interpolation order used:  " + std::to_string(records - 1));
  return records - 1;
}

// The order of every nested boundary of parent `index` held to `order`.
void limit_boundary_orders(int index, int order, bool velocity) {
  for (int b = 1; b <= n_nest_wse_bnd; ++b) {
    nest_wse_bnd_rec& r = nest_wse_bnd(b);
    if (r.parent == index && !velocity) r.interp_order = std::min(r.interp_order, order);
  }
  for (int b = 1; b <= n_nest_wsevel_bnd; ++b) {
    nest_wsevel_bnd_rec& r = nest_wsevel_bnd(b);
    if (r.parent != index) continue;
    if (velocity) r.vel_interp_order = std::min(r.vel_interp_order, order);
    else r.interp_order = std::min(r.interp_order, order);
  }
}

}  // namespace

void BND_INIT_PARENTS() {
  for (int i = 1; i <= n_parent_sim; ++i) {
    parent_sim_rec& p = parent_sim(i);
    std::string ext;
    FILE_EXTENSION(p.ctl_file, ext);
    if (ext.substr(0, 8) == "qelcards") parent_of_this_model(p, i);
    else adcirc_parent(p);

    // The start as a day number and in hours after this run's start, the one
    // the block gave deciding (taken against this run's final start).
    if (p.start_form == 2) p.start_day = static_cast<double>(p.start_hrs) / 24.0 + FLOW_DATA::startjdate;
    else p.start_hrs = static_cast<float>((p.start_day - FLOW_DATA::startjdate) * 24.0);

    // An XMDF parent's record times, read once for the run; its last record
    // must not come before this run's end.
    if (parent_solution_is_xmdf(p.wse_file)) {
      PARENT_TIME_LIST(p.wse_file, p.wse_path, p.wse_time_list);
      p.wse_interp_order = fitted_order(p.wse_file, p.wse_path, p.wse_time_list, p.wse_interp_order);
      check_record_times(p, p.wse_file, p.wse_path, p.wse_time_list);
      limit_boundary_orders(i, p.wse_interp_order, false);
    }
    if (p.has_vel && parent_solution_is_xmdf(p.vel_file)) {
      PARENT_TIME_LIST(p.vel_file, p.vel_path, p.vel_time_list);
      p.vel_interp_order = fitted_order(p.vel_file, p.vel_path, p.vel_time_list, p.vel_interp_order);
      check_record_times(p, p.vel_file, p.vel_path, p.vel_time_list);
      limit_boundary_orders(i, p.vel_interp_order, true);
    }

    // Windows of order + 1 records, empty until the first step.
    const int nw = p.wse_interp_order + 1, nv = p.vel_interp_order + 1;
    zeroed(p.wse_times, nw);
    zeroed(p.wse_sol, p.npts_parent, nw);
    p.wse_nread = 0;
    if (p.has_vel) {
      zeroed(p.vel_times, nv);
      zeroed(p.u_sol, p.npts_parent, nv);
      zeroed(p.v_sol, p.npts_parent, nv);
      p.vel_nread = 0;
    }
  }
}

void BND_INIT_NEST_WSE() {
  for (int i = 1; i <= n_nest_wse_bnd; ++i) {
    nest_wse_bnd_rec& r = nest_wse_bnd(i);
    nested_level(r);
    nested_weights(r, parent_sim(r.parent));
  }
}

void BND_INIT_NEST_WSEVEL() {
  for (int i = 1; i <= n_nest_wsevel_bnd; ++i) {
    nest_wsevel_bnd_rec& r = nest_wsevel_bnd(i);
    nested_level(r);
    const int nb = r.nbcells, nv = r.vel_interp_order + 1;
    zeroed(r.vel_times, nv);
    for (auto* a : {&r.ubnd0, &r.ubnd, &r.vbnd0, &r.vbnd}) zeroed(*a, nb);
    zeroed(r.u_win, nb, nv);
    zeroed(r.v_win, nb, nv);
    zeroed(r.vel_row, 2 * nb);
    r.vel_filled = false;
    nested_weights(r, parent_sim(r.parent));
  }
}

void BND_RELEASE_PARENT_GRIDS() {
  for (int i = 1; i <= n_parent_sim; ++i) {
    parent_sim_rec& p = parent_sim(i);
    if (p.parent_type == 1) {
      p.nbr.deallocate();
      p.nbr_dir.deallocate();
      p.nface.deallocate();
      p.dx.deallocate();
      p.dy.deallocate();
      p.active.deallocate();
    } else {
      p.elem.deallocate();
    }
  }
}
