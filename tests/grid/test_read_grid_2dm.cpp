// READ_GRID_2DM: counts, node strings, ghost numbering, connectivity and the
// debug files of small meshes, and the refusal of broken files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "OUTPUT_DATA.h"
#include "grid/read_grid_2dm.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

namespace {

using qel::test::read_file;
using qel::test::read_mesh;
using qel::test::run_expecting_stop;
using qel::test::TempDir;

// Column k of an integer face array, k = 1..n.
std::vector<int> col(const qel::Array2<int>& a, int i, int n) {
  std::vector<int> v;
  for (int k = 1; k <= n; ++k) v.push_back(a(k, i));
  return v;
}

std::vector<int> faces(const qel::Array2<int>& a, int i) { return col(a, i, GRID_DATA::ncface(i)); }

class ReadGrid2dm : public ::testing::Test {
 protected:
  void TearDown() override {
    OUTPUT_DATA::out_cell2cell = OUTPUT_DATA::out_cell2node = OUTPUT_DATA::out_node2cell = false;
  }
  qel::test::DiagFileScope diag;
  TempDir dir;
};

TEST_F(ReadGrid2dm, TwoTrianglesGetFourWallGhosts) {
  read_mesh(dir, qel::test::mesh_two_triangles_text(2.0f), false);
  using namespace GRID_DATA;
  EXPECT_EQ(ncells, 2);
  EXPECT_EQ(ncellpoly, 2);
  EXPECT_EQ(nnodes, 4);
  EXPECT_EQ(ncellsfull, 4);
  EXPECT_EQ(nmaxfaces, 3);
  EXPECT_EQ(ncellsd, 6);
  // Triangle 1 (1 2 3): bottom edge -> ghost 3, right edge -> ghost 4, diagonal -> triangle 2.
  EXPECT_EQ(faces(cell2cell, 1), (std::vector<int>{3, 4, 2}));
  EXPECT_EQ(faces(cell2cell, 2), (std::vector<int>{1, 5, 6}));
  EXPECT_EQ(faces(face_back, 1), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(faces(face_back, 2), (std::vector<int>{3, 1, 1}));
  for (int g = 3; g <= 6; ++g) EXPECT_EQ(ncface(g), 1);
  EXPECT_EQ(col(cell2node, 3, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(col(cell2node, 4, 2), (std::vector<int>{2, 3}));
  EXPECT_EQ(col(cell2node, 5, 2), (std::vector<int>{3, 4}));
  EXPECT_EQ(col(cell2node, 6, 2), (std::vector<int>{4, 1}));
  // The node lists hold the ghosts too, in ascending cell number.
  EXPECT_EQ(col(node2cell, 1, nncell(1)), (std::vector<int>{1, 2, 3, 6}));
  EXPECT_EQ(col(node2cell, 3, nncell(3)), (std::vector<int>{1, 2, 4, 5}));
  EXPECT_EQ(nncellmax, 8);
  EXPECT_EQ(BND_DATA::n_grid_strings, 0);
}

TEST_F(ReadGrid2dm, StringAlongAnOuterEdgeComesFirstAmongTheGhosts) {
  read_mesh(dir, qel::test::mesh_two_triangles_text(2.0f, true), false);
  using namespace GRID_DATA;
  EXPECT_EQ(ncellsd, 6);
  EXPECT_EQ(faces(cell2cell, 1), (std::vector<int>{3, 4, 2}));
  EXPECT_EQ(col(cell2node, 3, 2), (std::vector<int>{1, 2}));  // the string ghost
  EXPECT_EQ(col(cell2node, 4, 2), (std::vector<int>{2, 3}));  // then three wall ghosts
  EXPECT_EQ(faces(cell2cell, 2), (std::vector<int>{1, 5, 6}));
  ASSERT_EQ(BND_DATA::n_grid_strings, 1);
  const auto& s = BND_DATA::grid_strings(1);
  EXPECT_EQ(s.nnodes, 2);
  EXPECT_EQ(s.ncells, 1);
  EXPECT_EQ(s.nodes(1), 1);
  EXPECT_EQ(s.nodes(2), 2);
  EXPECT_EQ(s.cells.size(), 1);
  EXPECT_EQ(s.faces.size(), 1);
}

TEST_F(ReadGrid2dm, TriangleQuadMeshConnectivityAndNodes) {
  read_mesh(dir, qel::test::mesh_tri_quad_text(), false);
  using namespace GRID_DATA;
  EXPECT_EQ(nmaxfaces, 4);
  EXPECT_EQ(ncells, 3);
  EXPECT_EQ(ncellsd, 9);
  EXPECT_EQ(faces(cell2cell, 1), (std::vector<int>{5, 3, 6, 7}));
  EXPECT_EQ(faces(cell2cell, 2), (std::vector<int>{8, 4, 3}));
  EXPECT_EQ(faces(cell2cell, 3), (std::vector<int>{2, 9, 1}));
  const std::vector<int> ghost_of{0, 0, 0, 0, 2, 1, 1, 1, 2, 3};
  for (int g = 4; g <= 9; ++g) EXPECT_EQ(cell2cell(1, g), ghost_of[g]) << g;
  EXPECT_EQ(faces(face_back, 1), (std::vector<int>{1, 3, 1, 1}));
  EXPECT_EQ(faces(face_back, 2), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(faces(face_back, 3), (std::vector<int>{3, 1, 2}));
  const std::vector<int> back_of_ghost{0, 0, 0, 0, 2, 1, 3, 4, 1, 2};
  for (int g = 4; g <= 9; ++g) EXPECT_EQ(face_back(1, g), back_of_ghost[g]) << g;
  EXPECT_EQ(col(node2cell, 2, nncell(2)), (std::vector<int>{1, 2, 3, 5, 8}));
  EXPECT_EQ(col(node2cell, 6, nncell(6)), (std::vector<int>{2, 3, 4, 9}));
  EXPECT_FLOAT_EQ(xnode(6), 20.0f);
  EXPECT_FLOAT_EQ(ynode(6), 10.0f);
  EXPECT_FLOAT_EQ(znode(3), -3.0f);  // bed elevation is minus the depth
}

// Free-form integers: one blank, then each number in 12 columns.
std::string ints(std::vector<int> v) {
  std::string s = " ";
  char buf[32];
  for (int x : v) {
    std::snprintf(buf, sizeof buf, "%12d", x);
    s += buf;
  }
  return s + "\n";
}

TEST_F(ReadGrid2dm, DebugFilesListTheConnectivity) {
  OUTPUT_DATA::out_cell2cell = OUTPUT_DATA::out_cell2node = OUTPUT_DATA::out_node2cell = true;
  read_mesh(dir, qel::test::mesh_tri_quad_text(), false);
  EXPECT_EQ(read_file(dir.file("mesh_cell2node.txt")),
            "i,(cell2node(j,i),j=1,ncface(i))\n" + ints({1, 1, 2, 5, 4}) + ints({2, 2, 3, 6}) + ints({3, 2, 6, 5}) +
                ints({4, 3, 6}) + ints({5, 1, 2}) + ints({6, 5, 4}) + ints({7, 4, 1}) + ints({8, 2, 3}) +
                ints({9, 6, 5}));
  EXPECT_EQ(read_file(dir.file("mesh_cell2cell.txt")),
            "i,(cell2cell(j,i),j=1,ncface(i))\n" + ints({1, 5, 3, 6, 7}) + ints({2, 8, 4, 3}) + ints({3, 2, 9, 1}) +
                ints({4, 2}) + ints({5, 1}) + ints({6, 1}) + ints({7, 1}) + ints({8, 2}) + ints({9, 3}));
  // The second build of the node lists (with the wall ghosts) is the one kept.
  EXPECT_EQ(read_file(dir.file("mesh_node2cell.txt")),
            "j,(node2cell(i,j),i=1,nncell(j))\n"
            "     1       1       5       7\n"
            "     2       1       2       3       5       8\n"
            "     3       2       4       8\n"
            "     4       1       6       7\n"
            "     5       1       3       6       9\n"
            "     6       2       3       4       9\n");
}

TEST_F(ReadGrid2dm, NoDebugFilesUnlessAsked) {
  read_mesh(dir, qel::test::mesh_tri_quad_text(), false);
  for (const char* f : {"mesh_cell2node.txt", "mesh_cell2cell.txt", "mesh_node2cell.txt"})
    EXPECT_FALSE(qel::file_exists(dir.file(f))) << f;
}

TEST_F(ReadGrid2dm, NodeStringsOnAStrip) {
  // 11 squares in a row: bottom nodes 1..12 at (j-1, 0), top nodes 13..24.
  std::string text;
  for (int j = 1; j <= 11; ++j)
    text += "E4Q " + std::to_string(j) + " " + std::to_string(j) + " " + std::to_string(j + 1) + " " +
            std::to_string(j + 13) + " " + std::to_string(j + 12) + "\n";
  for (int j = 1; j <= 12; ++j) text += "ND " + std::to_string(j) + " " + std::to_string(j - 1) + " 0 0\n";
  for (int j = 1; j <= 12; ++j) text += "ND " + std::to_string(j + 12) + " " + std::to_string(j - 1) + " 1 0\n";
  // A string of 12 nodes spans two lines (ten ids on the first); "13 -14"
  // closes after two ids; a name after the closing id is not read.
  text +=
      "NS 1 2 3 4 5 6 7 8 9 10\n"
      "NS 11 -12 bottom\n"
      "NS 13,-14 top\n";
  read_mesh(dir, text, false);
  using namespace GRID_DATA;
  ASSERT_EQ(BND_DATA::n_grid_strings, 2);
  const auto& a = BND_DATA::grid_strings(1);
  ASSERT_EQ(a.nnodes, 12);
  EXPECT_EQ(a.ncells, 11);
  for (int j = 1; j <= 12; ++j) EXPECT_EQ(a.nodes(j), j);
  const auto& b = BND_DATA::grid_strings(2);
  ASSERT_EQ(b.nnodes, 2);
  EXPECT_EQ(b.nodes(1), 13);
  EXPECT_EQ(b.nodes(2), 14);
  // String ghosts first (11 along the bottom, 1 on top of square 1), then the
  // 12 remaining boundary edges as wall ghosts.
  EXPECT_EQ(ncells, 11);
  EXPECT_EQ(ncellsd, 11 + 24);
  for (int j = 1; j <= 11; ++j) EXPECT_EQ(cell2cell(1, j), 11 + j) << j;
  EXPECT_EQ(cell2cell(3, 1), 23);
  EXPECT_EQ(cell2cell(4, 1), 24);  // first wall ghost: the west side of square 1
}

TEST_F(ReadGrid2dm, CountsAndBedElevation) {
  read_mesh(dir, "E3T 1 1 2 3\nE3T 2 2 4 3\nND 1 0 0 2.5\nND 2 1 0 0\nND 3 0 1 -1\nND 4 1 1 0\n", false);
  EXPECT_EQ(GRID_DATA::nmaxfaces, 3);
  EXPECT_FLOAT_EQ(GRID_DATA::znode(1), -2.5f);
  EXPECT_FLOAT_EQ(GRID_DATA::znode(3), 1.0f);
}

// The geometry takes either order of corners: a mesh listed clockwise, or a
// mesh of two parts each listed its own way round, is read with every cell's
// area.
TEST_F(ReadGrid2dm, EitherOrderOfCornersOfAWholePartIsRead) {
  const std::string nodes = "ND 1 0 0 1\nND 2 10 0 1\nND 3 10 10 1\nND 4 0 10 1\n"
                            "ND 5 100 0 1\nND 6 110 0 1\nND 7 110 10 1\nND 8 100 10 1\n";
  for (const std::string& elements : {std::string("E3T 1 1 3 2\nE3T 2 1 4 3\n"),
                                      std::string("E3T 1 1 2 3\nE3T 2 1 3 4\nE3T 3 5 7 6\nE3T 4 5 8 7\n")}) {
    SCOPED_TRACE(elements);
    read_mesh(dir, elements + nodes, true);
    for (int e = 1; e <= GRID_DATA::ncells; ++e) EXPECT_FLOAT_EQ(GRID_DATA::areap(e), 50.0f) << e;
  }
}

// A busy node widens the node lists instead of stopping the run.
TEST_F(ReadGrid2dm, NodeWithManyCellsWidensTheLists) {
  std::string text = "ND 1 0 0 1\n";
  const int n = 11;
  for (int k = 0; k < n; ++k) {
    const double a = 6.283185307179586 * k / n;
    text += "ND " + std::to_string(k + 2) + " " + std::to_string(10 * std::cos(a)) + " " +
            std::to_string(10 * std::sin(a)) + " 1\n";
  }
  for (int k = 0; k < n; ++k)
    text += "E3T " + std::to_string(k + 1) + " 1 " + std::to_string(k + 2) + " " + std::to_string((k + 1) % n + 2) +
            "\n";
  read_mesh(dir, text, false);
  EXPECT_EQ(GRID_DATA::nncell(1), 11);
  EXPECT_EQ(GRID_DATA::nncellmax, 11);
}

struct BadMesh {
  const char* name;
  std::string text;
  std::vector<std::string> lines;  // expected message lines after "ERROR: "
};

TEST_F(ReadGrid2dm, BrokenFilesEndTheRunNamingTheFile) {
  const std::string nodes = "ND 1 0 0 0\nND 2 1 0 0\nND 3 0 1 0\nND 4 1 1 0\n";
  const std::string file = "  File: " + dir.file("mesh.2dm");
  // A number in free form: 12 columns.
  auto num = [](int n) { return std::string(12 - std::to_string(n).size(), ' ') + std::to_string(n); };
  auto line = [&](int n) { return "  Line: " + num(n); };
  const std::vector<BadMesh> cases = {
      {"rectangular element", "E3T 1 1 2 3\nE4R 2 1 2 3 4\n" + nodes,
       {"Element kind E4R cannot be used in a 2dm flow grid", file, line(2),
        "  Only triangles (E3T) and quadrilaterals (E4Q) are supported"}},
      {"joint element", "E5J 1 1 2 3 4 5\n" + nodes,
       {"Element kind E5J cannot be used in a 2dm flow grid", file, line(1),
        "  Only triangles (E3T) and quadrilaterals (E4Q) are supported"}},
      {"element id beyond the count", "E3T 1 1 2 3\nE3T 3 2 4 3\n" + nodes,
       {"Problem reading 2dm file", file, line(2), "  Element: " + num(3),
        "  Elements in file: " + num(2)}},
      {"element id twice", "E3T 1 1 2 3\nE3T 1 2 4 3\n" + nodes,
       {"Problem reading 2dm file", file, line(2), "  Element defined twice: " + num(1)}},
      {"node id beyond the count", "E3T 1 1 2 5\n" + nodes,
       {"Problem reading 2dm file", file, line(1), "  Node: " + num(5), "  Nodes in file: " + num(4)}},
      {"short element line", "E3T 1 1 2\nE3T 2 2 4 3\n" + nodes, {"Problem reading 2dm file", file, line(1)}},
      {"node out of order", "E3T 1 1 2 3\nND 1 0 0 0\nND 3 1 0 0\nND 2 0 1 0\n",
       {"Problem reading 2dm file", file, line(3), "  Node: " + num(3), "  Expected node: " + num(2)}},
      {"string not closed", "E3T 1 1 2 3\n" + nodes + "NS 1 2 3\n",
       {"Problem reading 2dm file", file, line(6), "  Node string not closed by a negative node id"}},
      // Ten ids fill a line: an eleventh ran the string on past the end of
      // the file, or into the string of the next line.
      {"string line of eleven ids", "E3T 1 1 2 3\n" + nodes + "NS 1 2 3 1 2 3 1 2 3 1 -2\n",
       {"Problem reading 2dm file", file, line(6), "  More than 10 node ids on a node string line",
        "  A line holds at most 10 ids; a longer string goes on on the next NS line"}},
      {"string line of eleven ids before another", "E3T 1 1 2 3\n" + nodes + "NS 1 2 3 1 2 3 1 2 3 1 -2\nNS 2 -3\n",
       {"Problem reading 2dm file", file, line(6), "  More than 10 node ids on a node string line",
        "  A line holds at most 10 ids; a longer string goes on on the next NS line"}},
      {"string node beyond the count", "E3T 1 1 2 3\n" + nodes + "NS 1 -9\n",
       {"Problem reading 2dm file", file, "  Node string: " + num(1), "  Node: " + num(9),
        "  Nodes in file: " + num(4)}},
      // A string segment must be an edge of one element: not the edge two
      // elements share, nor two nodes that share no edge.
      {"interior string", "E3T 1 1 2 4\nE3T 2 1 4 3\n" + nodes + "NS 1 -4\n",
       {"Problem reading 2dm file", file, "  Node string: " + num(1), "  Nodes: " + num(1) + num(4),
        "  Node string segment is not an edge of the mesh boundary"}},
      {"string nodes sharing no edge", "E3T 1 1 2 4\nE3T 2 1 4 3\n" + nodes + "NS 1 2 -3\n",
       {"Problem reading 2dm file", file, "  Node string: " + num(1), "  Nodes: " + num(2) + num(3),
        "  Node string segment is not an edge of the mesh boundary"}},
      {"second string along an interior edge", "E3T 1 1 2 4\nE3T 2 1 4 3\n" + nodes + "NS 1 -2\nNS 4 -1\n",
       {"Problem reading 2dm file", file, "  Node string: " + num(2), "  Nodes: " + num(4) + num(1),
        "  Node string segment is not an edge of the mesh boundary"}},
      // Degenerate elements would give NaN centres, normals and face weights.
      {"repeated node", "E3T 1 1 2 3\nE3T 2 2 4 4\n" + nodes,
       {"Problem reading 2dm file", file, line(2), "  Element: " + num(2),
        "  Element has no area: its corners coincide or lie on one line"}},
      {"corners on one line", "E3T 1 1 2 5\n" + nodes + "ND 5 2 0 0\n",
       {"Problem reading 2dm file", file, line(1), "  Element: " + num(1),
        "  Element has no area: its corners coincide or lie on one line"}},
      {"quadrilateral with two corners at one point", "E4Q 1 1 2 4 5\n" + nodes + "ND 5 1 1 0\n",
       {"Problem reading 2dm file", file, line(1), "  Element: " + num(1),
        "  Element has no area: its corners coincide or lie on one line"}},
      {"node coordinate not a number", "E3T 1 1 2 3\nND 1 0 0 0\nND 2 nan 0 0\nND 3 0 1 0\n",
       {"Problem reading 2dm file", file, line(3)}},
      {"node depth infinite", "E3T 1 1 2 3\nND 1 0 0 0\nND 2 1 0 0\nND 3 0 1 -inf\n",
       {"Problem reading 2dm file", file, line(4)}},
      {"node depth overflowing", "E3T 1 1 2 3\nND 1 0 0 0\nND 2 1 0 0\nND 3 0 1 1e39\n",
       {"Problem reading 2dm file", file, line(4)}},
      // The most negative int closes a string but has no positive node id.
      {"string closed by the most negative id", "E3T 1 1 2 3\n" + nodes + "NS 1 -2147483648\n",
       {"Problem reading 2dm file", file, line(6), "  Node:  -2147483648"}},
      // Nothing the reader knows as an element: no cell to compute on.
      {"no element", nodes, {"Grid has no active cells", file}},
      {"empty file", "", {"Grid has no active cells", file}},
      {"binary file", std::string("\x89HDF\r\n\x1a\n\0\0\0\0\x01\0", 14), {"Grid has no active cells", file}},
  };
  for (const auto& c : cases) {
    qel::ConsoleCapture console;
    EXPECT_EQ(run_expecting_stop([&] { read_mesh(dir, c.text, false); }), 1) << c.name;
    std::string expected = "\nERROR: ";
    for (const auto& l : c.lines) expected += l + "\n";
    EXPECT_EQ(console.text().substr(0, expected.size()), expected) << c.name;
  }
}

// Strings that were in the list before the mesh was read (another mesh's)
// get no ghost cells in this one.
TEST_F(ReadGrid2dm, GhostsComeOnlyFromTheStringsOfThisMesh) {
  read_mesh(dir, qel::test::mesh_tri_quad_text(), false);  // its string runs along nodes 3 and 6
  ASSERT_EQ(BND_DATA::n_grid_strings, 1);
  dir.write("plain.2dm", qel::test::mesh_two_triangles_text(2.0f));
  GRID_DATA::grid_file = dir.file("plain.2dm");
  READ_GRID_2DM();
  using namespace GRID_DATA;
  EXPECT_EQ(BND_DATA::n_grid_strings, 1);
  EXPECT_EQ(ncellsd, 6);  // four wall ghosts, no string ghost
  EXPECT_EQ(col(cell2node, 3, 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(col(cell2node, 6, 2), (std::vector<int>{4, 1}));
}

TEST_F(ReadGrid2dm, MissingFile) {
  GRID_DATA::grid_file = dir.file("none.2dm");
  qel::ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop([] { READ_GRID_2DM(); }), 1);
  EXPECT_NE(console.text().find("ERROR: Could not open 2dm file:\n" + dir.file("none.2dm") + "\n"), std::string::npos);
}

}  // namespace
