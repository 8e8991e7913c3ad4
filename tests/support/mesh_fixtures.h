// Test helper: small 2dm meshes written as files at test time and read by the
// model's own mesh reader, so every array is laid out exactly as in a run.
//
// Two triangles on the square (0,0)-(h,h), split along the diagonal from
// (0,0) to (h,h):
//
//   4 (0,h) +------+ 3 (h,h)        E3T 1: 1 2 3  (below the diagonal)
//           |  2 / |                E3T 2: 1 3 4  (above it)
//           |  /  1|
//   1 (0,0) +------+ 2 (h,0)
//
// Triangle/quad mesh (m):
//
//   4 (0,10) +------+ 5 (10,10) +------+ 6 (20,10)
//            |      |         /        |     E4Q 1: 1 2 5 4
//            |  1   |   3   /    2     |     E3T 2: 2 3 6
//            |      |     /            |     E3T 3: 2 6 5
//   1 (0,0)  +------+ 2 (10,0) -------+ 3 (20,0)
//   node string "NS 3 -6" along the right edge
//
// Its connectivity: cell2cell (1..4, 1) = 5 3 6 7; (., 2) = 8 4 3;
// (., 3) = 2 9 1; string ghost 4 on edge 3-6 serves cell 2; wall ghosts 5
// (edge 1-2), 6 (5-4), 7 (4-1) serve cell 1, 8 (2-3) cell 2, 9 (6-5) cell 3.
//
// Not part of the model.
#pragma once

#include <functional>
#include <string>

#include "support/run_helpers.h"

namespace qel::test {

// The text of the two-triangle mesh; with_string adds the node string
// "NS 1 -2" along the bottom edge. Node depths z are 1, 2, 3, 4.
std::string mesh_two_triangles_text(float h, bool with_string = false);

// The text of the triangle/quad mesh above (node depths 1..6).
std::string mesh_tri_quad_text();

// A mesh of nx x ny squares of side `size`; every second square (in a
// checkerboard) is split into two triangles along its rising diagonal.
std::string mesh_grid_text(int nx, int ny, float size);

// A mesh of nx x ny squares of side `size`, numbered row by row from the
// south-west like the cells of a Cartesian grid, each node `depth(x)` deep.
std::string mesh_quad_text(int nx, int ny, double size, const std::function<double(double x)>& depth);

// The same squares each cut into two triangles along its south-west /
// north-east diagonal, the south-east triangle first: elements 2k - 1 and
// 2k for the k-th square; the north-west triangle of a square in the first
// column holds its west side (elements 2 (j nx) + 2, j = 0 .. ny - 1).
std::string mesh_triangle_text(int nx, int ny, double size, const std::function<double(double x)>& depth);

// The same mesh with every node moved by up to `jitter` times the side in x
// and y (a fixed pseudo-random pattern; boundary nodes too), then turned by
// `angle` degrees about the origin: cells of every shape, whose boundary faces
// have centroids off their normals.
std::string mesh_jittered_text(int nx, int ny, float size, float jitter, float angle);

// Resets the grid module and the boundary string list, writes `text` to
// dir/mesh.2dm, names dir/ and "mesh" as flow_path and flow_name (so the debug
// files land in dir), and reads it with READ_GRID_2DM; then, unless asked
// otherwise, GRID_GEOMETRY_2DM.
void read_mesh(const TempDir& dir, const std::string& text, bool with_geometry = true);

}  // namespace qel::test
