// nest_setup.cpp - the nesting of one set of boundary points in a parent run
// prepared on its own, without the parent record: the stand-alone forms of
// what the boundary initialisation does for nested boundaries. No step of a
// run calls them.
#include <string>

#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "boundary/bnd_init.h"
#include "boundary/parent_runs.h"
#include "grid/interp_mesh.h"
#include "io/adcirc_files.h"
#include "io/projection.h"

namespace {

constexpr float deg2rad = 0.017453292f;
constexpr float search_radius = 1.0e6f;

// A parent solution file must exist; an XMDF file without a path gets the
// ADCIRC export's default dataset path, with a warning; a text file has none.
void parent_solution(std::string& file, std::string& path, const char* missing, const char* unnamed,
                     const char* default_path, const char* text_ext) {
  if (!qel::file_exists(qel::trim_right(file))) DIAG_ERROR(missing, file);
  std::string ext;
  FILE_EXTENSION(file, ext);
  if (ext.substr(0, 2) == text_ext) {
    path.clear();
  } else if (ext.substr(0, 2) == "h5" && qel::trim_right(path).empty()) {
    path = default_path;
    DIAG_WARNING(unnamed, "  Setting path to default: " + path);
  }
}

}  // namespace

void NEST_SETUP_GRID(std::string_view ctl_file, double& start_day, std::string& grid_file, int& npts, proj_rec& proj,
                     int npoints, const qel::Array1<float>& xpts, const qel::Array1<float>& ypts, int& ncoef,
                     qel::Array2<int>& icoef, qel::Array2<float>& wcoef, std::string& wse_file, std::string& wse_path,
                     std::string* vel_file, std::string* vel_path, float* angle) {
  std::string celltypes;
  float ox = 0.0f, oy = 0.0f, parent_angle = 0.0f;
  bool telescoping = false;
  const bool with_vel = vel_file != nullptr && vel_path != nullptr;
  READ_PARENT_CARD_FILE(ctl_file, start_day, grid_file, proj, false, celltypes, ox, oy, parent_angle, telescoping,
                        wse_file, wse_path, with_vel ? vel_file : nullptr, with_vel ? vel_path : nullptr);
  if (angle != nullptr) *angle = (GRID_DATA::grid_angle - parent_angle) * deg2rad;

  int nactive = 0;
  qel::Array1<float> x, y, dx, dy;
  qel::Array2<int> nbr, dir;
  qel::Array1<int> nface, active;
  const parent_grid g{nactive, npts, x, y, dx, dy, nbr, dir, nface, active};
  const int slots = telescoping ? 6 : 4;
  if (telescoping) READ_PARENT_GRID(grid_file, g);
  else READ_PARENT_GRID_CART(grid_file, celltypes, g);

  // The points in the parent's projection, then in its frame; the parent's
  // neighbours with the face first.
  qel::Array1<float> px = xpts, py = ypts;
  CONVERT_PROJECTION(GRID_DATA::grid_proj, proj, npoints, px, py);
  qel::Array2<int> nbr_t(slots, npts), dir_t(slots, npts);
  for (int c = 1; c <= npts; ++c)
    for (int k = 1; k <= slots; ++k) {
      nbr_t(k, c) = nbr(c, k);
      dir_t(k, c) = dir(c, k);
    }
  ncoef = 4;
  icoef.allocate(0, ncoef, 1, npoints);
  wcoef.allocate(ncoef, npoints);
  MESH2PTS_COEF(npts, npts, slots, ox, oy, parent_angle, x, y, dx, dy, nbr_t, dir_t, nface, npoints, px, py,
                search_radius, icoef, wcoef);
}

void NEST_SETUP_ADCIRC(std::string_view grid_file, int& npts, proj_rec& proj, int npoints,
                       const qel::Array1<float>& xpts, const qel::Array1<float>& ypts, int& ncoef,
                       qel::Array2<int>& icoef, qel::Array2<float>& wcoef, std::string& wse_file, std::string& wse_path,
                       std::string* vel_file, std::string* vel_path, float* angle) {
  int nelem = 0;
  qel::Array1<float> x, y, depth;
  qel::Array2<int> elem;
  READ_ADCIRC_GRID(grid_file, nelem, npts, x, y, depth, elem);
  if (proj.hdatum == 2) {
    DIAG_WARNING("No horizontal projection defined for ADCIRC grid", "   Assuming Geographic, NAD83, Degrees");
    bnd_assume_geographic(proj);
  }
  CONVERT_PROJECTION(proj, GRID_DATA::grid_proj, npts, x, y);
  ncoef = 3;
  icoef.allocate(0, ncoef, 1, npoints);
  wcoef.allocate(ncoef, npoints);
  TRI2PTS_COEF(nelem, npts, x, y, elem, npoints, xpts, ypts, search_radius, icoef, wcoef);

  parent_solution(wse_file, wse_path, "Could not find parent water level solution file: ",
                  "Path not specified for water surface elevation in XMDF file",
                  "Datasets/Water Surface Elevation (63)", "63");
  if (vel_file != nullptr && vel_path != nullptr)
    parent_solution(*vel_file, *vel_path, "Could not find parent current velocity solution file: ",
                    "Path not specified for depth-averaged current velocity in XMDF file",
                    "Datasets/Depth-averaged Velocity (64)", "64");
  if (angle != nullptr) *angle = GRID_DATA::grid_angle * deg2rad;
}
