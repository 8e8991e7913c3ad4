// GRID_GEOMETRY - face geometry of Cartesian and telescoping grids.
//
// Runs once on the main thread during initialisation; every later reader only
// reads the arrays. Each check ends the run at its first failure, so no array
// is built from a faulty earlier one.
#include "grid/geometry_cart.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"

namespace {

// Face directions of Cartesian and telescoping cells.
constexpr int kNorth = 1;
constexpr int kEast = 2;
constexpr int kSouth = 3;
constexpr int kWest = 4;

// Degrees to radians as the grid has always turned its coordinates (single precision).
constexpr float kDegToRad = 0.017453292f;

// The input-grid number of a cell for messages; a ghost cell has none (0).
int input_number(int cell) {
  using namespace GRID_DATA;
  if (cell < 1 || cell > ncells) return 0;
  return act2full(cell);
}

// Name of a code in a table, without trailing blanks; a code outside the table
// gives an empty name rather than a read beyond it.
std::string table_name(const qel::Array1<std::string>& table, int code) {
  if (code < table.lbound() || code > table.ubound()) return {};
  return std::string(qel::trim_right(table(code)));
}

void check_units() {
  if (GRID_DATA::grid_proj.hunits != 2) DIAG_ERROR("Input horizontal units must be meters");
}

// Cell areas and their mean and minimum over the active cells.
void build_areas() {
  using namespace GRID_DATA;
  areap.allocate(ncellsd);
  for (int i = 1; i <= ncellsd; ++i) areap(i) = dx(i) * dy(i);
  qel::grid_area_statistics();
}

// The face of the neighbour that leads back to the cell. A ghost cell's faces
// are numbered by direction, so its back face is the opposite direction.
void build_face_back() {
  using namespace GRID_DATA;
  face_back.allocate(nmaxfaces, ncellsd);
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      if (n >= 1 && n <= ncells) {
        for (int m = 1; m <= ncface(n); ++m)
          if (cell2cell(m, n) == i) face_back(k, i) = m;  // the last match wins
      } else if (n > ncells && n <= ncellsd) {
        switch (idirface(k, i)) {
          case kNorth: face_back(k, i) = kSouth; break;
          case kSouth: face_back(k, i) = kNorth; break;
          case kEast: face_back(k, i) = kWest; break;
          case kWest: face_back(k, i) = kEast; break;
          default: break;
        }
      }
      // A face without a neighbour (n = 0 or beyond the grid) keeps 0 and is reported below.
      // Cells are named by their number in the grid file; a telescoping cell
      // whose neighbour does not list it back lands here.
      if (face_back(k, i) == 0)
        DIAG_ERROR("Problem is calculating backwards cell to cell connectivity",
                   "  File: " + std::string(qel::trim_right(igridtype == 1 ? tel_file : grid_file)),
                   "  Cell: " + qel::text::free_field(act2full(i)),
                   "  Neighbor: " + qel::text::free_field(n >= 1 && n <= ncells ? act2full(n) : n));
    }
  }
}

// Face length: the shorter of the two cell sides along the face, so the face
// between a large and a small telescoping cell takes the small cell's side.
void build_face_lengths() {
  using namespace GRID_DATA;
  ds.allocate(nmaxfaces, ncellsd);
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      const int dir = idirface(k, i);
      if (dir == kNorth || dir == kSouth)
        ds(k, i) = std::min(dx(i), dx(n));
      else if (dir == kEast || dir == kWest)
        ds(k, i) = std::min(dy(i), dy(n));
      if (ds(k, i) < 1e-20f) {
        const std::string cell = "  Cell: " + qel::text::free_field(input_number(i));
        const std::string face = "  Face: " + qel::text::free_field(k);
        const std::string neighbour = "  Neighbor: " + qel::text::free_field(input_number(n));
        DIAG_ERROR("Problem in calculating cell face length at: ", cell, face, neighbour);
      }
    }
  }
}

void build_centre_distances() {
  using namespace GRID_DATA;
  dcc.allocate(nmaxfaces, ncellsd);
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      const float ddx = x(i) - x(n);
      const float ddy = y(i) - y(n);
      dcc(k, i) = std::sqrt(ddx * ddx + ddy * ddy);
    }
  }
}

// A cell at a refinement transition (a neighbour whose side along the shared
// face differs by more than 20 %) is joint; the gradient operators treat joint
// and simple cells differently. Ghost neighbours do not count.
void classify_cells() {
  using namespace GRID_DATA;
  std::vector<char> joint(static_cast<std::size_t>(ncellsd) + 1, 0);
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      if (n > ncells) continue;
      const int dir = idirface(k, i);
      const float r = (dir == kEast || dir == kWest) ? dy(i) / dy(n) : dx(i) / dx(n);
      if (r > 1.2f || r < 0.8f) {
        joint[static_cast<std::size_t>(i)] = 1;
        joint[static_cast<std::size_t>(n)] = 1;
      }
    }
  }
  ncelljoint = 0;
  for (int i = 1; i <= ncells; ++i)
    if (joint[static_cast<std::size_t>(i)]) ++ncelljoint;
  ncellsimple = ncells - ncelljoint;
  idcellsimple.allocate(ncellsimple);
  idcelljoint.allocate(ncelljoint);
  int ns = 0;
  int nj_ = 0;
  for (int i = 1; i <= ncells; ++i) {
    if (joint[static_cast<std::size_t>(i)])
      idcelljoint(++nj_) = i;
    else
      idcellsimple(++ns) = i;
  }
}

// Every face is listed once, by the first cell that reaches it in cell order:
// a face between two active cells belongs to the lower-numbered one, a face
// towards a ghost cell to its active cell.
void build_owned_faces() {
  using namespace GRID_DATA;
  nface_own.allocate(ncellsd);
  nface_x.allocate(ncellsd);
  nface_y.allocate(ncellsd);
  face_own.allocate(nmaxfaces, ncellsd);
  face_x.allocate(nmaxfdir, ncellsd);
  face_y.allocate(nmaxfdir, ncellsd);
  qel::Array2<char> unclaimed(nmaxfaces, ncellsd);
  unclaimed.fill(1);
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      if (!unclaimed(k, i)) continue;
      const int n = cell2cell(k, i);
      unclaimed(k, i) = 0;
      unclaimed(face_back(k, i), n) = 0;
      face_own(++nface_own(i), i) = k;
      const int dir = idirface(k, i);
      if (dir == kEast || dir == kWest)
        face_x(++nface_x(i), i) = k;
      else
        face_y(++nface_y(i), i) = k;
    }
  }
}

// Outward normals, normal distances and face-point offsets. The face point
// lies half a cell size out along the normal and, along the face, at the
// neighbour's centre coordinate: the face midpoint between equal cells, the
// midpoint of the half side from a large cell towards a small one. From a
// small cell towards a large one the shared side is the small cell's whole
// side, so the face point is its midpoint: no offset along the face. (Placing
// it at the large cell's centre coordinate would shift the face point off the
// side and bias every gradient reconstructed at a refinement transition.)
void build_normals_and_offsets() {
  using namespace GRID_DATA;
  for (auto* a : {&fnx, &fny, &dn, &rx, &ry, &rnx, &rny, &rpx, &rpy, &dnx, &dny, &dsx, &dsy, &dsxy})
    a->allocate(nmaxfaces, ncellsd);
  for (int i = 1; i <= ncells; ++i) {
    for (int k = 1; k <= ncface(i); ++k) {
      const int n = cell2cell(k, i);
      // Offset along the face: to the centre of the smaller of the two sides.
      const float along_x = dx(n) > dx(i) ? 0.0f : x(n) - x(i);
      const float along_y = dy(n) > dy(i) ? 0.0f : y(n) - y(i);
      switch (idirface(k, i)) {
        case kNorth:
          fnx(k, i) = 0.0f;
          fny(k, i) = 1.0f;
          dn(k, i) = std::fabs(y(n) - y(i));
          rx(k, i) = along_x;
          ry(k, i) = 0.5f * dy(i);
          break;
        case kEast:
          fnx(k, i) = 1.0f;
          fny(k, i) = 0.0f;
          dn(k, i) = std::fabs(x(n) - x(i));
          rx(k, i) = 0.5f * dx(i);
          ry(k, i) = along_y;
          break;
        case kSouth:
          fnx(k, i) = 0.0f;
          fny(k, i) = -1.0f;
          dn(k, i) = std::fabs(y(n) - y(i));
          rx(k, i) = along_x;
          ry(k, i) = -0.5f * dy(i);
          break;
        default:  // west; other directions were refused with the face lengths
          fnx(k, i) = -1.0f;
          fny(k, i) = 0.0f;
          dn(k, i) = std::fabs(x(n) - x(i));
          rx(k, i) = -0.5f * dx(i);
          ry(k, i) = along_y;
          break;
      }
      rnx(k, i) = std::fabs(rx(k, i)) * fnx(k, i);
      rny(k, i) = std::fabs(ry(k, i)) * fny(k, i);
      rpx(k, i) = rx(k, i) - rnx(k, i);
      rpy(k, i) = ry(k, i) - rny(k, i);
      dnx(k, i) = fnx(k, i) * dn(k, i);
      dny(k, i) = fny(k, i) * dn(k, i);
      dsx(k, i) = fnx(k, i) * ds(k, i);
      dsy(k, i) = fny(k, i) * ds(k, i);
      dsxy(k, i) = ds(k, i) / dn(k, i);
    }
  }
}

// Local grid coordinates turned by grid_angle about the origin.
void build_world_coordinates() {
  using namespace GRID_DATA;
  xglob.allocate(ncellsd);
  yglob.allocate(ncellsd);
  const float a = grid_angle * kDegToRad;
  const float ca = std::cos(a);
  const float sa = std::sin(a);
  for (int i = 1; i <= ncellsd; ++i) {
    xglob(i) = xorigin + x(i) * ca - y(i) * sa;
    yglob(i) = yorigin + x(i) * sa + y(i) * ca;
  }
}

// Readable projection texts, copied into their files by the save-point writers.
void build_projection_texts() {
  using namespace GRID_DATA;
  const std::string zone = qel::text::fmt_i(grid_proj.hzone, 4);
  hproj_text = "\"" + table_name(hdatum_names, grid_proj.hdatum) + ", " +
               table_name(proj_names, grid_proj.hsystem) + ", ZONE " + zone + ", " +
               table_name(hunit_names, grid_proj.hunits) + "\"";
  vproj_text = "\"" + table_name(vdatum_names, grid_proj.vdatum) + ", " +
               table_name(vunit_names, grid_proj.vunits) + "\"";
}

}  // namespace

void qel::grid_area_statistics() {
  using namespace GRID_DATA;
  float sum = 0.0f;
  float smallest = 0.0f;
  for (int i = 1; i <= ncells; ++i) {
    sum += areap(i);
    if (i == 1 || areap(i) < smallest) smallest = areap(i);
  }
  // A grid without active cells has no mean area; 0 instead of 0/0.
  areaavg = ncells > 0 ? sum / static_cast<float>(ncells) : 0.0f;
  areamin = smallest;
}

void GRID_GEOMETRY() {
  using namespace GRID_DATA;
  check_units();
  build_areas();
  build_face_back();
  build_face_lengths();
  build_centre_distances();
  classify_cells();
  build_owned_faces();
  build_normals_and_offsets();
  build_world_coordinates();
  build_projection_texts();
  // Bed slopes: filled later by the flow initialisation from the bed gradient.
  dzbx.allocate(ncellsd);
  dzby.allocate(ncellsd);
}
