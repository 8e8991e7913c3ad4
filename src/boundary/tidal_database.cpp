// tidal_database.cpp - the set-up of a boundary forced by a tidal database:
// the boundary cells brought into the database's coordinates, the database
// read and interpolated to them, and every constituent given its speed,
// nodal factor and equilibrium argument for the run's start year, so that the
// forcing can sum
//   f A cos(speed (t + t0) + V0+u - phase)
// at every step. Angles are stored in radians, speeds in radians per hour.
#include <array>
#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/series_smooth.h"
#include "base/text_format.h"
#include "boundary/bnd_init.h"
#include "boundary/tidal_database.h"
#include "boundary/tidal_table.h"
#include "io/projection.h"

using qel::text::free_field;
using qel::text::free_line;

namespace {

constexpr float deg2rad = 0.017453292f;

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

enum class family { adcirc, leprovost_fes };

// The database family of a name (leading characters, first match wins). A
// name that holds a path separator is refused: it names files written beside
// the card file. "TPXO" databases have no format this model reads.
family database_family(std::string_view db_name, const tdb_boundary_ref& ref) {
  const std::string name(qel::trim_right(db_name));
  if (name.find_first_of("/\\") == std::string::npos) {
    if (starts_with(name, "ZEMBRA") || starts_with(name, "KORVALINE")) return family::adcirc;
    if (starts_with(name, "LEPROVOST") || starts_with(name, "FES95") || starts_with(name, "FES2004"))
      return family::leprovost_fes;
  }
  tdb_invalid_name(name, ref);
}

// Cells the LeProvost and FES grids left without values (land all around)
// take, in string order, the values of the nearest cell of the boundary that
// has them (the lowest position on a tie); a cell filled so serves later
// ones too. A boundary without any cell with values cannot be forced.
void fill_missing_cells(int nbcells, const qel::Array1<float>& x, const qel::Array1<float>& y, int ndb,
                        qel::Array2<float>& amp, qel::Array2<float>& phase, const tdb_boundary_ref& ref) {
  auto missing = [&](int c) {
    for (int j = 1; j <= ndb; ++j)
      if (amp(c, j) < -900.0f) return true;
    return false;
  };
  int n_missing = 0;
  for (int c = 1; c <= nbcells; ++c) n_missing += missing(c) ? 1 : 0;
  if (n_missing == 0) return;
  if (n_missing == nbcells)
    DIAG_ERROR("No tidal database values at any cell of the boundary", "  Boundary: " + ref.label,
               "  The database grid has no data around its cells");
  for (int c = 1; c <= nbcells; ++c) {
    if (!missing(c)) continue;
    int nearest = 0;
    float best = 0.0f;
    for (int o = 1; o <= nbcells; ++o) {
      if (o == c || missing(o)) continue;
      const float d = (x(o) - x(c)) * (x(o) - x(c)) + (y(o) - y(c)) * (y(o) - y(c));
      if (nearest == 0 || d < best) {
        nearest = o;
        best = d;
      }
    }
    for (int j = 1; j <= ndb; ++j) {
      amp(c, j) = amp(nearest, j);
      phase(c, j) = phase(nearest, j);
    }
  }
  DIAG_WARNING("Tidal database has no data around some boundary cells", "  Boundary: " + ref.label,
               "  Cells: " + std::to_string(n_missing), "  They take the values of the nearest boundary cell with data");
}

// Smooths every constituent of an (nbcells, ndb) pair along the string, as
// vectors of length amp and direction phase (radians).
void smooth_along_string(int iter, int& width, int nbcells, int ndb, qel::Array2<float>& amp,
                         qel::Array2<float>& phase) {
  for (int j = 1; j <= ndb; ++j) SMOOTH_VECTOR_SERIES(iter, width, nbcells, amp.column(j), phase.column(j));
}

void to_radians(qel::Array2<float>& a) {
  for (size_t k = 0; k < a.size(); ++k) a.data()[k] *= deg2rad;
}

// A projection as its name tables give it: "GEOGRAPHIC, datum NAD83, DEGREES".
std::string projection_text(const proj_rec& p) {
  using namespace GRID_DATA;
  const auto name = [](const qel::Array1<std::string>& table, int code) {
    const bool known = table.allocated() && code >= table.lbound() && code <= table.ubound();
    return known ? std::string(qel::trim_right(table(code))) : "code " + std::to_string(code);
  };
  return name(proj_names, p.hsystem) + ", datum " + name(hdatum_names, p.hdatum) + ", " +
         name(hunit_names, p.hunits);
}

// The boundary's cells are brought into the database's projection, which
// needs the grid's datum: a grid of another datum (a local grid among them)
// cannot take the database's values. The stop names the boundary and both
// projections.
void require_one_datum(const proj_rec& db_proj, const tdb_boundary_ref& ref) {
  const proj_rec& grid = GRID_DATA::grid_proj;
  if (grid.hdatum == db_proj.hdatum) return;
  DIAG_ERROR("Cannot convert between different Horizontal Projections", "  Boundary: " + ref.label,
             "  Grid projection: " + projection_text(grid), "  Tidal database projection: " + projection_text(db_proj),
             "  A tidal database forces a grid on its own datum: the card file's HORIZONTAL_PROJECTION_BEGIN",
             "  block gives the grid's projection");
}

}  // namespace

void TIDAL_DATABASE_FORCING(std::string_view db_name, std::string_view db_path, proj_rec& proj, int nbcells,
                            const qel::Array1<float>& xb, const qel::Array1<float>& yb, int ssmooth_iter,
                            int& ssmooth_width, int nconst, const qel::Array1<std::string>& cname, int& ndb,
                            qel::Array1<std::string>& db_cname, qel::Array1<float>& speed,
                            qel::Array1<float>& nodal_f, qel::Array1<float>& eq_arg, qel::Array2<float>& db_amp,
                            qel::Array2<float>& db_phase, const tdb_velocity_arrays* vel, float* grid_rad,
                            const tdb_boundary_ref& ref) {
  // 1. The constituent table of the start year.
  std::array<std::string, ntide_const> names;
  std::array<float, ntide_const> table_speed, table_f, table_arg;
  std::array<int, ntide_const> species;
  TIDAL_CONSTITUENT_TABLE(FLOW_DATA::start_date[0], names, table_speed, species, table_f, table_arg);

  // The name first: a name of no database ends the run whatever the
  // projections are.
  const family fam = database_family(db_name, ref);

  // 2. A database without a projection is taken as geographic NAD83 degrees.
  if (proj.hdatum == 2) {
    DIAG_WARNING("Tidal Database Horizontal Projection not specified",
                 " Assuming Projection: Geographic, NAD83, degrees");
    bnd_assume_geographic(proj);
  }

  // 3. The cells in the database's coordinates (the record keeps its own).
  qel::Array1<float> x(nbcells), y(nbcells);
  for (int k = 1; k <= nbcells; ++k) {
    x(k) = xb(k);
    y(k) = yb(k);
  }
  require_one_datum(proj, ref);
  CONVERT_PROJECTION(GRID_DATA::grid_proj, proj, nbcells, x, y);

  // 4. The database, read and interpolated to the cells. The block's list of
  // names selects the constituents of either family.
  if (fam == family::adcirc) {
    ndb = nconst;
    READ_ADCIRC_TIDAL_DATABASE(db_name, db_path, nbcells, x, y, nconst, cname, ndb, db_cname, speed, db_amp,
                               db_phase, vel, ref);
  } else {
    SELECT_TIDAL_DATABASE(db_name, db_path, nbcells, x, y, nconst, cname, ndb, db_cname, db_amp, db_phase, ref);
    fill_missing_cells(nbcells, x, y, ndb, db_amp, db_phase, ref);
    speed.allocate(ndb);
    speed.fill(-1.0f);  // no speed in these files: the table gives it
  }

  // 5, 6. Each constituent in the table: index k >= 1, 0 for the steady part,
  // -1 when not there.
  nodal_f.allocate(ndb);
  eq_arg.allocate(ndb);
  for (int i = 1; i <= ndb; ++i) {
    const std::string name(qel::trim_right(db_cname(i)));
    int index = -1;
    if (name == names[0]) index = 1;
    else if (name == "STEADY") index = 0;
    else
      for (int k = 2; k <= ntide_const && index < 0; ++k)
        if (name == names[static_cast<size_t>(k - 1)]) index = k;

    if (index <= 0) {
      nodal_f(i) = 1.0f;
      eq_arg(i) = 0.0f;
      if (index < 0) {
        // Without a speed (LeProvost and FES give none) it cannot force.
        if (fam == family::leprovost_fes)
          DIAG_ERROR("Tidal constituent not found", "  Name: " + name, "  Boundary: " + ref.label,
                     "  The LEPROVOST and FES databases give no speed: only constituents of the table can be used");
        DIAG_WARNING("Tidal constituent not found", "  Name: " + name, "  Speed: " + free_field(speed(i)),
                     "  Setting nodal factor to 1.0", "  Setting equilibrium argument to 0.0");
      }
      continue;
    }
    const size_t t = static_cast<size_t>(index - 1);
    nodal_f(i) = table_f[t];
    eq_arg(i) = table_arg[t];
    if (speed(i) < 0.0f) {
      speed(i) = table_speed[t];
    } else if (std::fabs(speed(i) - table_speed[t]) > 0.0001f) {
      DIAG_ERROR("Invalid tidal constituent ", "  speed found in tidal database", "  Name: " + name,
                 "  Speed: " + free_field(speed(i)));
    }
  }

  // 7. Radians: arguments, speeds (rad/h) and phases.
  for (int i = 1; i <= ndb; ++i) {
    eq_arg(i) *= deg2rad;
    speed(i) *= deg2rad;
  }
  to_radians(db_phase);

  // 8. Smoothing along the string.
  const bool smooth = ssmooth_iter >= 1 && ssmooth_width >= 3;
  if (smooth) smooth_along_string(ssmooth_iter, ssmooth_width, nbcells, ndb, db_amp, db_phase);

  // 9. Velocities: the grid orientation that turns east/north components
  // into the grid's axes, phases in radians, the same smoothing.
  if (grid_rad != nullptr) *grid_rad = GRID_DATA::grid_angle * deg2rad;
  if (vel != nullptr) {
    to_radians(*vel->u_phase);
    to_radians(*vel->v_phase);
    if (smooth) {
      smooth_along_string(ssmooth_iter, ssmooth_width, nbcells, ndb, *vel->u_amp, *vel->u_phase);
      smooth_along_string(ssmooth_iter, ssmooth_width, nbcells, ndb, *vel->v_amp, *vel->v_phase);
    }
  }
}
