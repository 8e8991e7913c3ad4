// Test helper: small 2dm meshes (see mesh_fixtures.h).
#include "support/mesh_fixtures.h"

#include <cmath>
#include <sstream>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "grid/geometry_2dm.h"
#include "grid/grid_defaults.h"
#include "grid/read_grid_2dm.h"

namespace qel::test {

std::string mesh_two_triangles_text(float h, bool with_string) {
  std::ostringstream s;
  s << "MESH2D\n"
    << "E3T 1 1 2 3 1\n"
    << "E3T 2 1 3 4 1\n"
    << "ND 1 0 0 1\n"
    << "ND 2 " << h << " 0 2\n"
    << "ND 3 " << h << " " << h << " 3\n"
    << "ND 4 0 " << h << " 4\n";
  // The minus sign marks the last node of a string in the 2dm format.
  if (with_string) s << "NS 1 -2 bottom\n";
  return s.str();
}

// Besides elements and nodes this text has a MESHNAME record and a closing BEGPARAMDEF line, so
// the reader meets those as well.
std::string mesh_tri_quad_text() {
  return "MESH2D\n"
         "MESHNAME \"tri_quad\"\n"
         "E4Q 1 1 2 5 4 1\n"
         "E3T 2 2 3 6 1\n"
         "E3T 3 2 6 5 1\n"
         "ND 1 0.0 0.0 1.0\n"
         "ND 2 10.0 0.0 2.0\n"
         "ND 3 20.0 0.0 3.0\n"
         "ND 4 0.0 10.0 4.0\n"
         "ND 5 10.0 10.0 5.0\n"
         "ND 6 20.0 10.0 6.0\n"
         "NS 3 -6\n"
         "BEGPARAMDEF\n";
}

std::string mesh_grid_text(int nx, int ny, float size) {
  std::ostringstream s;
  s << "MESH2D\n";
  auto node = [&](int i, int j) { return 1 + i + j * (nx + 1); };
  int e = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      // Split squares use up two element numbers, so an element number is not a square number: in
      // a 2 x 2 mesh the quads are 1 and 6, the triangles 2 to 5.
      if ((i + j) % 2 == 0) {
        s << "E4Q " << ++e << ' ' << a << ' ' << b << ' ' << c << ' ' << d << " 1\n";
      } else {
        s << "E3T " << ++e << ' ' << a << ' ' << b << ' ' << c << " 1\n";
        s << "E3T " << ++e << ' ' << a << ' ' << c << ' ' << d << " 1\n";
      }
    }
  // Nodes must stay behind all the elements, because mesh_jittered_text cuts this text at the
  // first node record and appends its own.
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i)
      s << "ND " << node(i, j) << ' ' << size * i << ' ' << size * j << ' ' << 1 + 0.1 * (i + j) << '\n';
  return s.str();
}

namespace {

// A mesh of nx x ny squares of side `size` whose nodes lie `depth(x)` deep,
// each square cut into triangles or kept whole.
std::string square_mesh_text(int nx, int ny, double size, const std::function<double(double x)>& depth,
                             bool triangles) {
  std::ostringstream s;
  // The stream's default of six significant digits would round larger coordinates, such as
  // 1234.567 to 1234.57.
  s.precision(12);
  s << "MESH2D\n";
  auto node = [&](int i, int j) { return 1 + i + j * (nx + 1); };
  int e = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      if (triangles) {
        s << "E3T " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << " 1\n";
        s << "E3T " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << " 1\n";
      } else {
        s << "E4Q " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' '
          << node(i, j + 1) << " 1\n";
      }
    }
  // The depth is a function of x only, so every row of nodes repeats the same profile; an empty
  // function would throw here.
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) s << "ND " << node(i, j) << ' ' << size * i << ' ' << size * j << ' ' << depth(size * i) << "\n";
  return s.str();
}

}  // namespace

std::string mesh_quad_text(int nx, int ny, double size, const std::function<double(double x)>& depth) {
  return square_mesh_text(nx, ny, size, depth, false);
}

std::string mesh_triangle_text(int nx, int ny, double size, const std::function<double(double x)>& depth) {
  return square_mesh_text(nx, ny, size, depth, true);
}

std::string mesh_jittered_text(int nx, int ny, float size, float jitter, float angle) {
  std::string text = mesh_grid_text(nx, ny, size);
  const std::string nodes_from = "ND ";
  // Element records do not contain the search text, so the first match is node 1. The elements
  // stay valid because the loop below numbers the nodes in the same way.
  text.erase(text.find(nodes_from));  // the elements, without their nodes
  std::ostringstream s;
  s.precision(9);
  s << text;
  const double a = angle * 3.14159265358979323846 / 180.0;
  // The state starts afresh on each call, so equal arguments give equal text.
  unsigned state = 12345u;
  auto next = [&] {  // uniform in [-1, 1], a fixed sequence
    state = state * 1103515245u + 12345u;
    // Sixteen bits give 0 to 65535, which map to -1 and 1 at the ends.
    return static_cast<double>((state >> 8) & 0xFFFF) / 32767.5 - 1.0;
  };
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      // Two numbers are drawn per node, x before y, so changing the loop order or adding a draw
      // changes the whole pattern. With size 10 and jitter 0.2, a node of column 3 lands between
      // 28 and 32.
      const double x = size * (i + jitter * next()), y = size * (j + jitter * next());
      // A positive angle turns counterclockwise. The depth comes from the node's indices, not its
      // moved position, so it equals that in mesh_grid_text.
      s << "ND " << 1 + i + j * (nx + 1) << ' ' << std::cos(a) * x - std::sin(a) * y << ' '
        << std::sin(a) * x + std::cos(a) * y << ' ' << 1 + 0.1 * (i + j) << '\n';
    }
  return s.str();
}

void read_mesh(const TempDir& dir, const std::string& text, bool with_geometry) {
  GRID_DEFAULTS();
  GRID_DATA::igridtype = 2;
  // The count and the array are cleared together, so that strings of a mesh read earlier in the
  // same process do not linger.
  BND_DATA::n_grid_strings = 0;
  BND_DATA::grid_strings.deallocate();
  dir.write("mesh.2dm", text);
  GRID_DATA::grid_file = dir.file("mesh.2dm");
  RUN_DATA::flow_path = dir.dir();
  RUN_DATA::flow_name = "mesh";
  // The reader takes no arguments, so the file must be written and the module variables set before
  // this call.
  READ_GRID_2DM();
  if (with_geometry) GRID_GEOMETRY_2DM();
}

}  // namespace qel::test
