// Boundary strings: cell strings from ".bid" and XMDF files on Cartesian and
// telescoping grids (an end cell gives its own open faces that face the way
// its neighbour's do) and on meshes (an end cell gives the face that
// continues its neighbour's open faces, not the coast beside it), node
// strings on a mesh, the string number taken from the text, and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "boundary/bnd_strings.h"
#include "bnd_file_fixture.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

using qel::test::run_expecting_stop;

namespace {

using qel::test::bid_text;
using qel::test::east;
using qel::test::north;
using qel::test::south;
using qel::test::west;

int face(int c, int dir) { return qel::test::face_of(c, dir); }

using Entries = std::vector<std::pair<int, int>>;  // (cell, face)

Entries entries(int n, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  Entries e;
  for (int k = 1; k <= n; ++k) e.emplace_back(cells(k), faces(k));
  return e;
}

void write_cellstring(const std::string& file, const std::string& group, const std::vector<int>& cells) {
  qel::test::XmdfGroupFixture g;
  g.group = group;
  g.cells = cells;
  qel::test::write_xmdf_groups(file, {g});
}

class BoundaryStrings : public ::testing::Test {
 protected:
  void SetUp() override { qel::test::grid_cart_uniform(5, 5, 100.0f); }
  Entries resolve(const std::string& file, const std::string& path, int type, int& id) {
    int n = 0;
    qel::Array1<int> cells, faces;
    READ_BOUNDARY_STRINGS(file, path, type, id, n, cells, faces);
    return entries(n, cells, faces);
  }
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

}  // namespace

// On a 5 x 5 grid of 100 m cells (cell = i + 5 (j - 1)), strings along and
// near the west side, whose ghosts lie behind the west faces of column 1 and
// the south faces of row 1.
TEST_F(BoundaryStrings, CellStringFaces) {
  // The two ghost faces of the corner cell 1, in face order.
  const int lo = std::min(face(1, south), face(1, west)), hi = std::max(face(1, south), face(1, west));
  const struct {
    const char* what;
    std::vector<int> cells;
    Entries expected;
  } cases[] = {
      {"straight side", {6, 11, 16}, {{6, face(6, west)}, {11, face(11, west)}, {16, face(16, west)}}},
      // The corner cell takes only the side its neighbour along the string has outside.
      {"corner end", {1, 6, 11}, {{1, face(6, west)}, {6, face(6, west)}, {11, face(6, west)}}},
      // The corner in the middle gives two entries; each end gives its own
      // open face on the side of the corner's: 6 the west, 2 the south.
      {"corner inside", {6, 1, 2}, {{6, face(6, west)}, {1, lo}, {1, hi}, {2, face(2, south)}}},
      {"two cells", {6, 11}, {{6, face(11, west)}, {11, face(6, west)}}},
  };
  ASSERT_EQ(face(1, south), face(2, south));
  std::vector<std::vector<int>> strings;
  for (const auto& c : cases) strings.push_back(c.cells);
  diag.dir().write("strings.bid", bid_text(strings));
  for (size_t s = 0; s < std::size(cases); ++s) {
    int id = static_cast<int>(s) + 1;
    EXPECT_EQ(resolve(diag.dir().file("strings.bid"), "", 1, id), cases[s].expected) << cases[s].what;
  }
}

// A two-level telescoping basin: 20 x 2 cells of 500 m on the west (1-20 the
// south row), 40 x 4 cells of 250 m on the east (41-80 the south row). Cell
// 20 is the south joint cell: faces north, two east (41 and 81), south and
// west, so the face numbers of its neighbours are not its own. Every string
// along the south side gives the south face of each of its cells.
TEST_F(BoundaryStrings, EndCellsOnATelescopingGridTakeTheirOwnFaces) {
  qel::test::grid_tel_two_level(20, 20, 2, 250.0f);
  ASSERT_EQ(GRID_DATA::ncface(20), 5);
  const std::vector<std::vector<int>> strings = {
      {16, 17, 18}, {18, 19, 20}, {19, 20, 41, 42}, {18, 19, 20, 41, 42, 43}};
  diag.dir().write("basin.bid", bid_text(strings));
  for (size_t s = 0; s < strings.size(); ++s) {
    Entries expected;
    for (int c : strings[s]) expected.emplace_back(c, face(c, south));
    int id = static_cast<int>(s) + 1;
    EXPECT_EQ(resolve(diag.dir().file("basin.bid"), "", 1, id), expected) << "string " << id;
  }
}

// A string along a diagonal open edge is a staircase of cells that touch at
// corners only: on a 4 x 4 grid whose cells below the diagonal are inactive,
// each diagonal cell gives its east and south faces, the ends as well.
TEST_F(BoundaryStrings, StaircaseAlongADiagonalEdge) {
  std::vector<int> types;
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 4; ++i) types.push_back(j >= i ? 1 : 0);
  qel::test::grid_cart(4, 4, {100, 200, 300, 400}, {100, 200, 300, 400}, types, std::vector<float>(16, 1.0f));
  diag.dir().write("stairs.bid", bid_text({{6, 11}}));
  const int a = GRID_DATA::full2act(6), b = GRID_DATA::full2act(11);
  ASSERT_LT(face(a, east), face(a, south));
  int id = 1;
  EXPECT_EQ(resolve(diag.dir().file("stairs.bid"), "", 1, id),
            (Entries{{a, face(a, east)}, {a, face(a, south)}, {b, face(b, east)}, {b, face(b, south)}}));
}

namespace {

// A mesh of 3 x `ny` squares of 500 m (4 rows unless said), as quads or each
// cut along one diagonal, its nodes placed by `place` and written with six
// digits, as a plain writer gives them; with the elements on its west side
// (x = 0 before placing), south to north, and those nodes.
enum class Cut { quads, south_west, north_west };

struct Placed {
  std::string text;
  std::vector<int> west, west_nodes;
};

Placed placed_mesh(Cut cut, const std::function<std::pair<double, double>(double, double)>& place, int ny = 4) {
  constexpr int nx = 3;
  constexpr double side = 500.0;
  const auto node = [](int i, int j) { return 1 + i + j * (nx + 1); };
  Placed m;
  std::ostringstream s;
  s << "MESH2D\n";
  int e = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int sw = node(i, j), se = node(i + 1, j), ne = node(i + 1, j + 1), nw = node(i, j + 1);
      if (cut == Cut::quads) {
        s << "E4Q " << ++e << ' ' << sw << ' ' << se << ' ' << ne << ' ' << nw << " 1\n";
        if (i == 0) m.west.push_back(e);
      } else if (cut == Cut::south_west) {
        s << "E3T " << ++e << ' ' << sw << ' ' << se << ' ' << ne << " 1\n";
        s << "E3T " << ++e << ' ' << sw << ' ' << ne << ' ' << nw << " 1\n";
        if (i == 0) m.west.push_back(e);
      } else {
        s << "E3T " << ++e << ' ' << sw << ' ' << se << ' ' << nw << " 1\n";
        if (i == 0) m.west.push_back(e);
        s << "E3T " << ++e << ' ' << se << ' ' << ne << ' ' << nw << " 1\n";
      }
    }
  for (int j = 0; j <= ny; ++j) {
    m.west_nodes.push_back(node(0, j));
    for (int i = 0; i <= nx; ++i) {
      const auto [x, y] = place(side * i, side * j);
      s << "ND " << node(i, j) << ' ' << x << ' ' << y << " 4\n";
    }
  }
  m.text = s.str();
  return m;
}

// The three ways of cutting the squares, named for the tests' traces.
const struct {
  const char* name;
  Cut cut;
} all_cuts[] = {{"quads", Cut::quads}, {"triangles cut south-west", Cut::south_west},
                {"triangles cut north-west", Cut::north_west}};

// The face of mesh cell c joining two nodes of `nodes` (0 if none does).
int face_between(int c, const std::vector<int>& nodes) {
  using namespace GRID_DATA;
  const auto on = [&](int n) { return std::find(nodes.begin(), nodes.end(), n) != nodes.end(); };
  for (int k = 1; k <= ncface(c); ++k)
    if (on(cell2node(k, c)) && on(cell2node(k == ncface(c) ? 1 : k + 1, c))) return k;
  return 0;
}

}  // namespace

// A string of the four elements along the west side of a mesh whose corners
// at both ends of the side are coast: each element gives its west face and
// no other, on quads and on triangles cut either way (the south-west corner
// element of a south-west / north-east cut holds the north coast at the
// string's north end, the other cut the south coast at its south end),
// turned 0, 30 and 45 degrees in the plane, with the side leaning 23 degrees
// (corners of 67 and 113 degrees) either way, bowed 300 m seaward (corners of
// 115 degrees), with the coasts leaving the side's ends at 135 and 150
// degrees, turned or not, and as a saw-tooth whose faces turn 84 degrees from
// cell to cell, of four elements or three (where the coast beside an end
// face stands nearer the neighbour's face, 48 degrees, than the end face
// does). An end cell gave every open face within 90 degrees of its
// neighbour's: the coast at an obtuse corner always, at a right corner by the
// sign of the round-off a turn leaves in a zero cosine (the south-west quad
// turned 30 degrees gave its south coast too); later every such face but one
// within 45 degrees of the line from the neighbour's centre: the coast at
// 150 degrees always, at 135 by the round-off.
TEST_F(BoundaryStrings, EndCellsOfAMeshStringOpenNoCoastAtTheirCorners) {
  constexpr double pi = 3.14159265358979323846;
  using Place = std::function<std::pair<double, double>(double, double)>;
  const auto turned = [](double degrees) -> Place {
    const double a = degrees * pi / 180.0;
    return [a](double x, double y) {
      return std::pair{std::cos(a) * x - std::sin(a) * y, std::sin(a) * x + std::cos(a) * y};
    };
  };
  // The west side's nodes moved along x by `lean` times their height
  // (from the middle) or by a bow, falling to nothing at the east side.
  const auto leaning = [](double lean) -> Place {
    return [lean](double x, double y) { return std::pair{x + lean * (y - 1000.0) * (1.0 - x / 1500.0), y}; };
  };
  const Place bowed = [](double x, double y) {
    return std::pair{x - 300.0 * std::sin(pi * y / 2000.0) * (1.0 - x / 1500.0), y};
  };
  // The south and north sides leave the west side's ends at 90 + `degrees`
  // (the nodes fan out from its middle, y = 1000 m).
  const auto flaring = [](double degrees) -> Place {
    const double t = std::tan(degrees * pi / 180.0);
    return [t](double x, double y) { return std::pair{x, 1000.0 + (y - 1000.0) * (1.0 + x * t / 1000.0)}; };
  };
  const Place saw_tooth = [](double x, double y) {
    return std::pair{x + (static_cast<int>(y / 500.0 + 0.5) % 2 == 1 ? 450.0 : 0.0), y};
  };
  const double lean = std::tan(23.0 * pi / 180.0);
  const struct {
    const char* name;
    Place place;
    int rows = 4;
  } places[] = {
      {"unturned", turned(0.0)},
      {"turned 30 degrees", turned(30.0)},
      {"turned 45 degrees", turned(45.0)},
      {"leaning: acute south-west corner, obtuse north-west", leaning(lean)},
      {"leaning: obtuse south-west corner, acute north-west", leaning(-lean)},
      {"bowed seaward: both corners obtuse", bowed},
      {"bowed and turned 30 degrees", [&](double x, double y) {
         const auto [bx, by] = bowed(x, y);
         return turned(30.0)(bx, by);
       }},
      {"corners of 135 degrees", flaring(45.0)},
      {"corners of 150 degrees", flaring(60.0)},
      {"corners of 150 degrees, turned 20 degrees", [&](double x, double y) {
         const auto [fx, fy] = flaring(60.0)(x, y);
         return turned(20.0)(fx, fy);
       }},
      // The second and fourth rows of nodes moved 450 m east: the side's
      // faces lean 42 degrees one way and the other from cell to cell.
      {"a saw-tooth side", saw_tooth},
      {"a saw-tooth side of three elements", saw_tooth, 3},
  };
  for (const auto& p : places)
    for (const auto& c : all_cuts) {
      SCOPED_TRACE(std::string(c.name) + ", " + p.name);
      const Placed mesh = placed_mesh(c.cut, p.place, p.rows);
      qel::test::read_mesh(diag.dir(), mesh.text);
      diag.dir().write("west.bid", bid_text({mesh.west}));
      Entries expected;
      for (const int e : mesh.west) expected.emplace_back(e, face_between(e, mesh.west_nodes));
      int id = 1;
      EXPECT_EQ(resolve(diag.dir().file("west.bid"), "", 1, id), expected);
    }
}

// A string turning round the south-west corner of quads turned 30 degrees
// gives the corner both its open faces and each end the side it runs along;
// and where the open side bends 60 degrees at the string's last element, that
// element still gives its open face, not the coast beside it.
TEST_F(BoundaryStrings, MeshStringsRoundACornerAndAlongABend) {
  constexpr double pi = 3.14159265358979323846;
  const double a = 30.0 * pi / 180.0;
  const Placed turned = placed_mesh(Cut::quads, [a](double x, double y) {
    return std::pair{std::cos(a) * x - std::sin(a) * y, std::sin(a) * x + std::cos(a) * y};
  });
  qel::test::read_mesh(diag.dir(), turned.text);
  // Elements 4 (north of the corner), 1 (the corner) and 2 (east of it).
  diag.dir().write("corner.bid", bid_text({{4, 1, 2}}));
  const std::vector<int> south_nodes = {1, 2, 3, 4}, west_nodes = turned.west_nodes;
  const int west = face_between(1, west_nodes), south = face_between(1, south_nodes);
  int id = 1;
  EXPECT_EQ(resolve(diag.dir().file("corner.bid"), "", 1, id),
            (Entries{{4, face_between(4, west_nodes)},
                     {1, std::min(west, south)},
                     {1, std::max(west, south)},
                     {2, face_between(2, south_nodes)}}));
  // The west side's top node moved 866 m west: the north-west quad's west
  // face turns 60 degrees from its neighbour's.
  const Placed bent = placed_mesh(Cut::quads, [](double x, double y) {
    return std::pair{x == 0.0 && y == 2000.0 ? -500.0 * std::sqrt(3.0) : x, y};
  });
  qel::test::read_mesh(diag.dir(), bent.text);
  diag.dir().write("bent.bid", bid_text({bent.west}));
  Entries expected;
  for (const int e : bent.west) expected.emplace_back(e, face_between(e, bent.west_nodes));
  EXPECT_EQ(resolve(diag.dir().file("bent.bid"), "", 1, id), expected);
}

// The river end of a funnel: the mesh's banks (its south and north sides)
// close toward the string on its west side at `degrees` to the axis, the
// corners between a bank and the string 90 + `degrees`. An end element opens
// its west face, which continues the open side from its neighbour's, and not
// its bank edge, which meets the neighbour's faces nowhere, at any angle but
// one within a few degrees of the west face's, where the bank runs on in line
// with the open side (87 degrees, a corner of 177). Quads and triangles cut
// either way (an end triangle without a bank edge gives its west face only).
// The end elements opened a bank edge whose normal stood more than 45 degrees
// off the line from their neighbour's centre: from 45 degrees on (corners of
// 135 degrees, where the round-off decided, and wider); before that, every
// edge within 90 degrees of the neighbour's (6 faces for the 4 quads at 8.5
// and 30 degrees).
TEST_F(BoundaryStrings, AFunnelsRiverEndOpensItsBanksOnlyInLineWithTheOpenSide) {
  constexpr double pi = 3.14159265358979323846;
  const std::vector<int> south_nodes = {1, 2, 3, 4}, north_nodes = {17, 18, 19, 20};
  const struct {
    double degrees;
    bool banks;
  } rows[] = {{0.0, false},  {8.5, false},  {30.0, false}, {40.0, false}, {45.0, false},
              {50.0, false}, {60.0, false}, {80.0, false}, {87.0, true}};
  for (const auto& r : rows)
    for (const auto& c : all_cuts) {
      SCOPED_TRACE(std::string(c.name) + ", banks at " + std::to_string(r.degrees) + " degrees");
      const double t = std::tan(r.degrees * pi / 180.0);
      // Half a width of 1 km at the string, widening eastward.
      const Placed mesh = placed_mesh(c.cut, [t](double x, double y) {
        return std::pair{x, 1000.0 + (y - 1000.0) * (1.0 + x * t / 1000.0)};
      });
      qel::test::read_mesh(diag.dir(), mesh.text);
      diag.dir().write("funnel.bid", bid_text({mesh.west}));
      Entries expected;
      for (const int e : mesh.west) {
        std::vector<int> own = {face_between(e, mesh.west_nodes)};
        if (r.banks && e == mesh.west.front() && face_between(e, south_nodes) > 0)
          own.push_back(face_between(e, south_nodes));
        if (r.banks && e == mesh.west.back() && face_between(e, north_nodes) > 0)
          own.push_back(face_between(e, north_nodes));
        std::sort(own.begin(), own.end());
        for (const int k : own) expected.emplace_back(e, k);
      }
      int id = 1;
      EXPECT_EQ(resolve(diag.dir().file("funnel.bid"), "", 1, id), expected);
    }
}

TEST_F(BoundaryStrings, IdFromTheTextAndCapitalExtensions) {
  diag.dir().write("STRINGS.BID", bid_text({{1, 2}, {21, 22, 23}, {10, 15}}));
  int id = 0;
  const Entries e = resolve(diag.dir().file("STRINGS.BID"), "3", 1, id);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(e, (Entries{{10, face(15, east)}, {15, face(10, east)}}));
  // Strings before the one asked for are skipped whatever their layout.
  id = 2;
  EXPECT_EQ(resolve(diag.dir().file("STRINGS.BID"), "", 1, id).size(), 3u);
}

TEST_F(BoundaryStrings, XmdfCellString) {
  const std::string file = diag.dir().file("strings.h5");
  write_cellstring(file, "Strings/North", {21, 22, 23, 24, 25});
  int id = 1;
  const Entries e = resolve(file, "Strings/North", 1, id);
  ASSERT_EQ(e.size(), 5u);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(e[static_cast<size_t>(k)], std::make_pair(21 + k, face(23, north)));
}

TEST_F(BoundaryStrings, NodeStringsOnAMesh) {
  // Bottom edge of the triangle/quad mesh: nodes 1, 2, 3 bound cell 1 (edge 1-2,
  // its first face) and cell 2 (edge 2-3, its first face).
  qel::test::read_mesh(diag.dir(), qel::test::mesh_tri_quad_text());
  diag.dir().write("nodes.bid", bid_text({{1, 2, 3}, {3, 2, 1}, {1, 3}, {4}}));
  const std::string bid = diag.dir().file("nodes.bid");
  int id = 1;
  EXPECT_EQ(resolve(bid, "", 2, id), (Entries{{1, 1}, {2, 1}}));
  id = 2;
  EXPECT_EQ(resolve(bid, "", 2, id), (Entries{{2, 1}, {1, 1}}));
  // The mesh's own node string 3-6: the second edge of triangle 2 (2 3 6).
  id = 0;
  EXPECT_EQ(resolve(diag.dir().file("mesh.2dm"), "1", 2, id), (Entries{{2, 2}}));
  EXPECT_EQ(id, 1);
  int n = 0;
  qel::Array1<int> nodes;
  GET_GRID_NODESTRING(1, n, nodes);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(nodes(1), 3);
  EXPECT_EQ(nodes(2), 6);
  // Nodes 1 and 3 share no edge; a single node is no segment at all.
  for (int bad : {3, 4}) {
    id = bad;
    EXPECT_EQ(run_expecting_stop([&] { resolve(bid, "", 2, id); }), 1);
  }
  EXPECT_NE(diag.text().find("ERROR: Node string segment bounds no active cell\n  File: " + bid +
                             "\n  String: 3\n  Nodes: 1 3\n"),
            std::string::npos)
      << diag.text();
  EXPECT_NE(diag.text().find("ERROR: Boundary string has no open face\n  File: " + bid + "\n  String: 4\n"),
            std::string::npos);
}

TEST_F(BoundaryStrings, Refusals) {
  const std::string d = diag.dir().dir();
  diag.dir().write("s.bid", bid_text({{6, 11}, {7}, {7, 8, 9}}));
  diag.dir().write("none.bid", "0\n");
  diag.dir().write("short.bid", "1\n4\n6 11\n");
  diag.dir().write("twice.bid", bid_text({{6, 11, 16}, {6, 11, 6}, {21, 16, 16, 11}}));
  diag.dir().write("apart.bid", bid_text({{1, 13}, {6, 11, 12}, {11, 12}, {6, 7, 11, 16}}));
  write_cellstring(d + "twice.h5", "Strings/A", {1, 2, 3, 2});
  write_cellstring(d + "s.h5", "Strings/A", {6, 11});
  write_cellstring(d + "empty.h5", "Strings/A", {});
  std::vector<int> many(26);
  for (int k = 0; k < 26; ++k) many[static_cast<size_t>(k)] = 1 + k % 25;
  write_cellstring(d + "long.h5", "Strings/A", many);
  qel::test::read_mesh(diag.dir(), qel::test::mesh_tri_quad_text(), false);
  qel::test::grid_cart_uniform(5, 5, 100.0f);
  const struct {
    std::string file, path;
    int type, id;
    std::string lines;
  } cases[] = {
      {d + "s.h5", "Strings/A", 2, 1, "ERROR: Only cellstrings allowed in *.h5 files\n"},
      {d + "mesh.2dm", "1", 1, 1, "ERROR: Only nodestrings allowed in *.2dm files\n"},
      {d + "mesh.2dm", "2", 2, 2,
       "ERROR: Boundary ID does not exist\n  File: " + d + "mesh.2dm\n  String: 2\n  Node strings in the mesh: 1\n"},
      {d + "mesh.2dm", "0", 2, 0,
       "ERROR: Boundary ID does not exist\n  File: " + d + "mesh.2dm\n  String: 0\n  Node strings in the mesh: 1\n"},
      {d + "s.bid", "", 3, 1, "ERROR: Invalid boundary string type\n"},
      {d + "s.h5", "Strings/A", 3, 1, "ERROR: Invalid boundary string type\n"},
      {d + "missing.bid", "", 1, 1, "ERROR: Could not find the Boundary ID file:\n" + d + "missing.bid\n"},
      {d + "s.bid", "", 1, 4,
       "ERROR: Boundary ID number is larger than the number of\n  strings in the Boundary ID File:\n" + d +
           "s.bid\n"},
      {d + "none.bid", "", 1, 1, "ERROR: Boundary ID number is larger than the number of\n"},
      {d + "s.bid", "0", 1, 0, "ERROR: Could not read Boundary ID File:\n" + d + "s.bid\n"},
      {d + "short.bid", "", 1, 1,
       "ERROR: Could not read Boundary ID File:\n" + d + "short.bid\n  String 1: 2 of 4 entries read\n"},
      {d + "s.bid", "", 1, 2, "ERROR: Cell string has fewer than two cells\n  File: " + d + "s.bid\n  String: 2\n"},
      {d + "s.bid", "", 1, 3, "ERROR: Boundary string has no open face\n  File: " + d + "s.bid\n  String: 3\n"},
      // A cell named twice, apart or in a row, in either kind of file.
      {d + "twice.bid", "", 1, 2,
       "ERROR: Cell string names a cell twice\n  File: " + d + "twice.bid\n  String: 2\n  Cell: 6\n"},
      {d + "twice.bid", "", 1, 3,
       "ERROR: Cell string names a cell twice\n  File: " + d + "twice.bid\n  String: 3\n  Cell: 16\n"},
      {d + "twice.h5", "Strings/A", 1, 1,
       "ERROR: Cell string names a cell twice\n  File: " + d + "twice.h5\n  Path: Strings/A\n  Cell: 2\n"},
      // Cells that do not touch; an end cell beside a cell without any open
      // face (12 and 7 lie inside the grid): that neighbour is named.
      {d + "apart.bid", "", 1, 1,
       "ERROR: Cell string joins cells that share neither a face nor a corner\n  File: " + d +
           "apart.bid\n  String: 1\n  Cells: 1 13\n"},
      {d + "apart.bid", "", 1, 2,
       "ERROR: Cell string ends on a cell without an open face along the string\n  File: " + d +
           "apart.bid\n  String: 2\n  Cell: 12\n"},
      {d + "apart.bid", "", 1, 3,
       "ERROR: Cell string ends on a cell without an open face along the string\n  File: " + d +
           "apart.bid\n  String: 3\n  Cell: 12\n"},
      {d + "apart.bid", "", 1, 4,
       "ERROR: Cell string ends on a cell without an open face along the string\n  File: " + d +
           "apart.bid\n  String: 4\n  Cell: 7\n"},
      {d + "nofile.h5", "Strings/A", 1, 1,
       "ERROR: Could not open XMDF Boundary ID File:\n" + d + "nofile.h5\n  Check the input and rerun\n"},
      {d + "s.h5", "Strings/B", 1, 1,
       "ERROR: Incorrect Boundary ID Path\n  File " + d + "s.h5\n  Path Strings/B\n  Check the input and rerun\n"},
      {d + "empty.h5", "Strings/A", 1, 1, "ERROR: Could not read the Cells of the cell string\n"},
      {d + "long.h5", "Strings/A", 1, 1,
       "ERROR: Cell string longer than the number of active cells\n  File " + d + "long.h5\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + c.path);
    std::filesystem::remove(RUN_DATA::diag_file);
    int id = c.id;
    EXPECT_EQ(run_expecting_stop([&] { resolve(c.file, c.path, c.type, id); }), 1);
    EXPECT_NE(diag.text().find("\n" + c.lines), std::string::npos) << diag.text();
  }
}

// A cell string naming a cell the grid does not have (zero, negative, beyond
// the 25 cells of the grid) or an inactive cell stops the run; the message
// names the file and the string, whichever form the string comes in.
TEST_F(BoundaryStrings, CellsTheGridDoesNotHaveAreReportedWithTheirFile) {
  const std::string d = diag.dir().dir();
  diag.dir().write("cells.bid", bid_text({{6, 11}, {6, 0}, {-11, 6}, {6, 11, 26}}));
  write_cellstring(d + "cells.h5", "Strings/A", {6, 2147483647});
  diag.dir().write("inactive.bid", bid_text({{1, 2, 3}}));
  const struct {
    std::string file, path;
    int id;
    std::string cell, reference;
  } cases[] = {
      {d + "cells.bid", "", 2, "0", "  File: " + d + "cells.bid, String: 2"},
      {d + "cells.bid", "", 3, "-11", "  File: " + d + "cells.bid, String: 3"},
      {d + "cells.bid", "", 4, "26", "  File: " + d + "cells.bid, String: 4"},
      {d + "cells.h5", "Strings/A", 1, "2147483647", "  File: " + d + "cells.h5, Path: Strings/A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.id));
    std::filesystem::remove(RUN_DATA::diag_file);
    int id = c.id;
    EXPECT_EQ(run_expecting_stop([&] { resolve(c.file, c.path, 1, id); }), 1);
    const std::string text = diag.text();
    const std::string head = "ERROR: Problem mapping cell from full grid to active\n  Cell:";
    const size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    const size_t from = text.find_first_not_of(' ', at + head.size());
    EXPECT_EQ(text.substr(from, text.find('\n', from) - from), c.cell);
    const std::string tail =
        "  Check all cell references including cell strings and structures.\n" + c.reference + "\n";
    EXPECT_NE(text.find(tail, at), std::string::npos) << text;
  }
  // An inactive cell (input cell 2 of a 3 x 2 grid): the same report.
  qel::test::grid_cart_inactive_cell();
  std::filesystem::remove(RUN_DATA::diag_file);
  int id = 1;
  EXPECT_EQ(run_expecting_stop([&] { resolve(d + "inactive.bid", "", 1, id); }), 1);
  EXPECT_NE(diag.text().find("  Check all cell references including cell strings and structures.\n  File: " + d +
                             "inactive.bid, String: 1\n"),
            std::string::npos)
      << diag.text();
}
