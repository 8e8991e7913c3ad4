// Closed basins on 2dm meshes through the qel program, left to settle at a
// latitude after a bump of 1 mm: on triangles cut either way, on bands of
// quads and triangles and on a mesh whose nodes are jittered, the rest stays
// at rest. And a steady wind over a shelf of bed steps on triangles cut
// alternately.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "flow/basin_program.h"
#include "output/h5_read.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

namespace h5 = qel::test::h5;
using qel::test::qel_program;
using qel::test::read_file;
using qel::test::RunDir;
using qel::test::TempDir;

namespace {

enum class Cut { south_west, north_west, bands, jittered, alternate };

// A mesh of nx x ny squares of 500 m, 10 m deep: each square cut along its
// south-west / north-east diagonal (or the other), bands of five columns of
// quads and of cut squares from the west, or every inner node moved by up
// to 0.15 of a side in x and y and each square cut along a diagonal chosen
// at random (a fixed pattern), or the two diagonals alternating from square
// to square; `depth` gives a column of nodes its depth. Its text and its
// nodes.
struct Mesh {
  std::string text;
  std::vector<double> x, y;
};

Mesh basin_mesh(int nx, int ny, Cut cut, double (*depth)(int column) = nullptr) {
  constexpr double size = 500.0;
  unsigned state = 12345u;
  const auto noise = [&] {  // 0..1
    state = state * 1664525u + 1013904223u;
    return ((state >> 8) & 0xFFFFFFu) / double(0x1000000);
  };
  const auto node = [&](int i, int j) { return 1 + i + j * (nx + 1); };
  Mesh m;
  std::ostringstream mesh;
  mesh << "MESH2D\n";
  int e = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      if (cut == Cut::bands && (i / 5) % 2 == 0) {
        mesh << "E4Q " << ++e << ' ' << a << ' ' << b << ' ' << c << ' ' << d << " 1\n";
      } else if (cut == Cut::north_west || (cut == Cut::jittered && noise() < 0.5) ||
                 (cut == Cut::alternate && (i + j) % 2 == 1)) {
        mesh << "E3T " << ++e << ' ' << a << ' ' << b << ' ' << d << " 1\n";
        mesh << "E3T " << ++e << ' ' << b << ' ' << c << ' ' << d << " 1\n";
      } else {
        mesh << "E3T " << ++e << ' ' << a << ' ' << b << ' ' << c << " 1\n";
        mesh << "E3T " << ++e << ' ' << a << ' ' << c << ' ' << d << " 1\n";
      }
    }
  mesh.precision(10);
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      double x = size * i, y = size * j;
      if (cut == Cut::jittered && i > 0 && i < nx && j > 0 && j < ny) {
        x += 0.15 * size * (2.0 * noise() - 1.0);
        y += 0.15 * size * (2.0 * noise() - 1.0);
      }
      m.x.push_back(x);
      m.y.push_back(y);
      mesh << "ND " << node(i, j) << ' ' << x << ' ' << y << ' ' << (depth ? depth(i) : 10.0) << "\n";
    }
  m.text = mesh.str();
  return m;
}

// The level at the nodes as an ASCII dataset.
std::string node_levels(const std::vector<double>& level) {
  std::ostringstream text;
  text.precision(10);
  text << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " << level.size() << "\nNC " << level.size()
       << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (const double z : level) text << z << "\n";
  return text.str() + "ENDDS\n";
}

template <class Dir>
void write_case(const Dir& dir, const Mesh& mesh, const std::vector<double>& level, const std::string& cards) {
  dir.write("mesh.2dm", mesh.text);
  dir.write("ic.dat", node_levels(level));
  dir.write("run.qelcards", "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nGRID_FILE mesh.2dm\n"
                            "INITIAL_CONDITION_FILE ic.dat\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\n" +
                                cards + "END_PARAMETERS\n");
}

// What the restart block holds at the end of a run: the largest element
// speed and face discharge, and the state, for comparing runs.
struct End {
  float fastest = 0.0f, largest = 0.0f;
  std::vector<float> state;
};

template <class Dir>
End end_state(const Dir& dir, int elements) {
  const std::string hot = dir.file("Hot_Start.h5");
  End end;
  const auto u = h5::values<float>(hot, "/Restart/Flow/u"), v = h5::values<float>(hot, "/Restart/Flow/v");
  const auto flux = h5::values<float>(hot, "/Restart/Flow/flux");
  for (int i = 0; i < elements; ++i) end.fastest = std::max(end.fastest, std::hypot(u[i], v[i]));
  for (const float q : flux) end.largest = std::max(end.largest, std::fabs(q));
  for (const char* name : {"u", "v", "p", "prem", "flux"}) {
    const auto part = h5::values<float>(hot, std::string("/Restart/Flow/") + name);
    end.state.insert(end.state.end(), part.begin(), part.end());
  }
  return end;
}

int elements(Cut cut, int nx, int ny) { return cut == Cut::bands ? nx * ny * 3 / 2 : 2 * nx * ny; }

}  // namespace

// A closed basin of 60 x 3 squares of 500 m, 10 m deep, Manning's n 0.025,
// no wind, left at 60 N after a bump of 1 mm, 0.001 exp(-r^2 / (1 km)^2)
// about (10 km, 750 m): friction takes the bump's waves within two days and
// nothing drives the water afterwards. After three days every element
// stands below 1e-5 m/s (2.4e-6 at most; the mesh whose nodes are jittered
// 4.5e-6, its bar 2e-5), the water kept to 1e-6 %. Each cell's value
// carried along a face with its own gradient, and a wall face's with its
// own, fed a circulation that the earth's rotation turned: from the second
// day the rest grew, e-folding in 7 h, to 2.6e-3 m/s on day 3 on triangles
// cut south-west / north-east (1.2e-2 cut the other way, three levels; 1.9e-2
// and 2.5e-2 on day 4), 2.5e-3 on the jittered mesh (three levels), 9.4e-5
// on the bands at 600 s (1.1e-3 on day 4). One and four threads on the team
// alike.
TEST(MeshRestProgram, BumpSettlesAtSixtyNorthOnTrianglesBandsAndAJitteredMesh) {
  struct Row {
    const char* name;
    Cut cut;
    const char* scheme;
    int step;
    float bound;
    bool four_threads;
  };
  const Row rows[] = {
      {"triangles cut south-west / north-east", Cut::south_west, "TWO-LEVEL", 300, 1e-5f, true},
      {"triangles cut north-west / south-east, three levels", Cut::north_west, "THREE-LEVEL", 300, 1e-5f, false},
      {"bands of quads and triangles at 600 s", Cut::bands, "TWO-LEVEL", 600, 1e-5f, false},
      {"jittered triangles, three levels", Cut::jittered, "THREE-LEVEL", 300, 2e-5f, false},
  };
  const qel::test::TeamOnEveryGrid team;
  TempDir root;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Mesh mesh = basin_mesh(60, 3, r.cut);
    std::vector<double> level;
    for (size_t k = 0; k < mesh.x.size(); ++k) {
      const double dx = mesh.x[k] - 10000.0, dy = mesh.y[k] - 750.0;
      level.push_back(0.001 * std::exp(-(dx * dx + dy * dy) / 1e6));
    }
    std::vector<float> states[2];
    for (const int threads : {1, 4}) {
      if (threads == 4 && !r.four_threads) break;
      SCOPED_TRACE(threads);
      const RunDir dir(root, std::string(1, char('a' + (&r - rows))) + std::to_string(threads));
      write_case(dir, mesh, level,
                 "NUM_THREADS " + std::to_string(threads) + "\nAVERAGE_LATITUDE 60\nTEMPORAL_SCHEME " + r.scheme +
                     "\nHYDRO_TIMESTEP " + std::to_string(r.step) +
                     " sec\nDURATION_RUN 72 hrs\nHOT_START_TIME 72\nTIME_LIST_1 1 0 72 24\nWSE_OUT_TIMES_LIST 1\n");
      const auto result = qel::test::run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output;
      EXPECT_LT(std::fabs(qel::test::last_balance(read_file(dir.file("QEL_DIAG.txt"))).percent), 1e-6);
      const End end = end_state(dir, elements(r.cut, 60, 3));
      EXPECT_LT(end.fastest, r.bound);
      states[threads == 1 ? 0 : 1] = end.state;
    }
    if (!r.four_threads) continue;
    ASSERT_EQ(states[0].size(), states[1].size());
    EXPECT_EQ(std::memcmp(states[0].data(), states[1].data(), states[0].size() * sizeof(float)), 0);
  }
}

// A closed basin of 20 x 8 squares of 500 m cut alternately along either
// diagonal, its node columns 5 m deep to 7 km, 3 m at 7.5 km, 1.5 m at 8 km
// and 0.5 m beyond (elements 5, 4.3 or 3.7, 2.5 or 2, 1.2 or 0.8 and 0.5 m
// deep), Manning's n 0.025, on the equator; 10 m/s from the west, ramped in
// over an hour, for 12 h. Its set-up stands over the steps with eddies the
// steps' faces leave (up to 3.6e-2 m/s beside them, as before the level's
// face values were carried along the face). The wall triangles beside the
// steps took the mean gradient of their neighbours and of theirs to carry
// their wall faces, gradients that jump across the steps, and passed 14
// m^3/s through the faces between them (1.7 before the wall's mean
// gradient; the quads 0.03); they keep their own again there, and pass 1.3
// to 2.1 m^3/s.
TEST(MeshRestProgram, WindOverAShelfCutAlternatelyKeepsItsWallTrianglesQuietBesideTheSteps) {
  struct Row {
    const char* scheme;
    int step;
  };
  const auto shelf = [](int column) { return column <= 14 ? 5.0 : column == 15 ? 3.0 : column == 16 ? 1.5 : 0.5; };
  const Mesh mesh = basin_mesh(20, 8, Cut::alternate, +shelf);
  for (const Row& r : {Row{"TWO-LEVEL", 300}, Row{"THREE-LEVEL", 300}, Row{"TWO-LEVEL", 600}}) {
    SCOPED_TRACE(std::string(r.scheme) + " at " + std::to_string(r.step) + " s");
    TempDir dir("shelf");
    dir.write("speed.xys", "XYS 1 2\n0 10\n100 10\n");
    dir.write("direction.xys", "XYS 2 2\n0 270\n100 270\n");
    write_case(dir, mesh, std::vector<double>(mesh.x.size(), 0.0),
               "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\nAVERAGE_LATITUDE 0\n"
               "TEMPORAL_SCHEME " + std::string(r.scheme) + "\nHYDRO_TIMESTEP " + std::to_string(r.step) +
                   " sec\nDURATION_RUN 12 hrs\nDURATION_RAMP 1 hrs\nHOT_START_TIME 12\n");
    const auto result = qel::test::run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const End end = end_state(dir, elements(Cut::alternate, 20, 8));
    EXPECT_LT(end.largest, 2.5f);
    EXPECT_LT(end.fastest, 5e-2f);
    EXPECT_LT(std::fabs(qel::test::last_balance(read_file(dir.file("QEL_DIAG.txt"))).percent), 1e-5);
  }
}
