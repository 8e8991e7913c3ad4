// A basin whose north and south walls flare eastward, through the qel
// program: 10 x 6 elements of 500 m along its axis, its west side 3 km wide
// and open (a cell string of its six west elements), its walls leaving the
// side's ends at `corner` degrees (135 or 150: the walls turned 45 or 60
// degrees off the axis), 5 m deep, as quads or each quad cut along its
// south-west / north-east diagonal, and turned in the plane about the
// south-west corner. The elements of the outer rows are strongly skewed: the
// line between two centres across a face between columns stands 55.3
// degrees off the face's normal at 150 degrees, 39.8 at 135.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "bnd_file_fixture.h"
#include "mesh_kinds_fixture.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int nx = 10, ny = 6;

struct FlaredBasin {
  std::string text;         // the 2dm file
  std::vector<int> west;    // the elements on the west side, south to north
  std::vector<double> area; // per element, from 1 at index 0
};

// Node (i, j) lies at x = 500 i on the axis, y = 1500 + (500 j - 1500)
// (1 + x tan(corner - 90) / 1500): the rows of nodes fan out from the west
// side; turned, to the micrometre (a quarter turn is exact). Written with
// twelve digits.
FlaredBasin flared_basin(double corner, double turn, bool triangles) {
  const double t = std::tan((corner - 90.0) * pi / 180.0);
  const double c = std::cos(turn * pi / 180.0), s = std::sin(turn * pi / 180.0);
  auto node = [](int i, int j) { return 1 + i + j * (nx + 1); };
  auto at = [&](int i, int j) {
    const double x = 500.0 * i, y = 1500.0 + (500.0 * j - 1500.0) * (1.0 + x * t / 1500.0);
    auto micrometres = [](double v) { return std::round(v * 1e6) / 1e6; };
    return std::make_pair(micrometres(c * x - s * y), micrometres(s * x + c * y));
  };
  FlaredBasin b;
  std::ostringstream out;
  out.precision(12);
  out << "MESH2D\n";
  auto element = [&](const std::vector<std::pair<int, int>>& corners) {
    out << (corners.size() == 4 ? "E4Q " : "E3T ") << b.area.size() + 1;
    double twice = 0.0;
    for (size_t k = 0; k < corners.size(); ++k) {
      out << ' ' << node(corners[k].first, corners[k].second);
      const auto p = at(corners[k].first, corners[k].second);
      const auto q = at(corners[(k + 1) % corners.size()].first, corners[(k + 1) % corners.size()].second);
      twice += p.first * q.second - q.first * p.second;
    }
    out << " 1\n";
    b.area.push_back(0.5 * twice);
    return static_cast<int>(b.area.size());
  };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      int west = 0;
      if (triangles) {
        element({{i, j}, {i + 1, j}, {i + 1, j + 1}});
        west = element({{i, j}, {i + 1, j + 1}, {i, j + 1}});
      } else {
        west = element({{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}});
      }
      if (i == 0) b.west.push_back(west);
    }
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      const auto p = at(i, j);
      out << "ND " << node(i, j) << ' ' << p.first << ' ' << p.second << " 5\n";
    }
  b.text = out.str();
  return b;
}

// Writes the basin and a run of `hours` at 300 s under an M2 tide of 1 m on
// its west string, `extra` cards after the boundary block; runs it.
std::string run_basin(const TempDir& dir, const FlaredBasin& b, const std::string& hours,
                      const std::string& extra = {}) {
  dir.write("mesh.2dm", b.text);
  dir.write("run.bid", qel::test::bid_text({b.west}));
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nHYDRO_TIMESTEP 300 sec\nDURATION_RUN " + hours +
                " hrs\nDURATION_RAMP 0.25 hrs\nMANNINGS_N_CONSTANT 0.025\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n"
                "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n"
                "    CONSTITUENT M2 1.0 0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n" +
                extra + "END_PARAMETERS\n");
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  return read_file(dir.file("QEL_DIAG.txt"));
}

// The lines from the skewness warning on ("" when there is none).
std::string skewness_warning(const std::string& diag) {
  const size_t at = diag.find("Skewness correction limited");
  if (at == std::string::npos) return "";
  const size_t first_end = diag.find('\n', at);
  return diag.substr(at, diag.find('\n', first_end + 1) - at);
}

// The cells of the boundary summary's first string (-1 when there is none).
int boundary_cells(const std::string& diag) {
  const std::string label = "Boundary Cells:";
  const size_t at = diag.find(label);
  return at == std::string::npos ? -1 : std::stoi(diag.substr(at + label.size()));
}

// The observed series of every element: per record, one value per element.
using Series = qel::test::WrittenLevels;

}  // namespace

// The basin of 150 degrees turned 10, 20, 30, 45 and 90 degrees in the
// plane carries the flow of the unturned one over 3 h of the rising tide:
// on quads every element's current, turned back, within 1 % of the unturned
// basin's mean speed, and the discharge through the open side (the change
// of the water held, each half hour) within 0.5 % of its largest; on
// triangles the mean of the elements' currents within 1 % and the discharge
// within 0.5 % (their corner elements, of angles up to 150 degrees, run at
// up to 3 m/s as the tide comes in, in steps the run halves three times,
// turned or not: one of them stands up to a third of the mean speed apart
// then). A face's offsets are split where the normal from its midpoint
// leaves a skewed element before it comes level with the centre; that was
// found only where neither line was parallel to an axis, so that the
// unturned meshes split none of the faces between columns and the turned
// ones split them: quads turned 10 degrees stood 20 % of the mean speed
// apart on the mean (one element 80 %) and 7.4 % in discharge, triangles 32
// % (one element 3.4 times the mean speed) and 20 %. (The basin of 135
// degrees is left out: unturned or turned 90 degrees its first step is
// halved three times, which the turned basins' is not, since the outer
// iterations' V residual starts from round-off in a flow along an axis and
// the convergence test takes its growth against that start for divergence;
// its currents stand 0.8 of the mean speed apart at 0.5 h, 1 % from 3 h on.)
TEST(FlaredBasinProgram, ATurnedSkewedMeshCarriesTheFlowOfTheUnturnedOne) {
  for (const bool triangles : {false, true}) {
    Series u0, v0, eta0;
    double speed = 0.0;
    std::vector<double> area;
    for (const double turn : {0.0, 10.0, 20.0, 30.0, 45.0, 90.0}) {
      SCOPED_TRACE(std::string(triangles ? "triangles" : "quads") + ", turned " + std::to_string(turn));
      TempDir dir;
      const FlaredBasin b = flared_basin(150.0, turn, triangles);
      std::string observed = "TIME_SERIES_INCREMENT 1800\nTIME_SERIES_OBS_CELLS_BEGIN\n";
      for (int e = 1; e <= static_cast<int>(b.area.size()); ++e) observed += std::to_string(e) + "\n";
      observed += "ELEV_OBS_CELLS_END\n";
      run_basin(dir, b, "3", observed);
      const Series u = qel::test::written_levels(dir.file("run_u.txt"));
      const Series v = qel::test::written_levels(dir.file("run_v.txt"));
      const Series eta = qel::test::written_levels(dir.file("run_eta.txt"));
      ASSERT_EQ(u.times.size(), 7u);
      const size_t records = u.times.size() - 1, elements = b.area.size();
      if (turn == 0.0) {
        u0 = u, v0 = v, eta0 = eta, area = b.area;
        for (size_t r = 1; r <= records; ++r)
          for (int e = 1; e <= static_cast<int>(elements); ++e) speed += std::hypot(u.at(r, e), v.at(r, e));
        speed /= static_cast<double>(records * elements);
        ASSERT_GT(speed, 0.1);
        continue;
      }
      const double c = std::cos(turn * pi / 180.0), s = std::sin(turn * pi / 180.0);
      double largest = 0.0, mean = 0.0, discharge = 0.0, discharge_apart = 0.0;
      for (size_t r = 1; r <= records; ++r) {
        double held = 0.0, held0 = 0.0;
        for (int e = 1; e <= static_cast<int>(elements); ++e) {
          const double back_u = c * u.at(r, e) + s * v.at(r, e), back_v = -s * u.at(r, e) + c * v.at(r, e);
          const double apart = std::hypot(back_u - u0.at(r, e), back_v - v0.at(r, e));
          largest = std::max(largest, apart);
          mean += apart / static_cast<double>(records * elements);
          held += area[e - 1] * (eta.at(r, e) - eta.at(r - 1, e));
          held0 += area[e - 1] * (eta0.at(r, e) - eta0.at(r - 1, e));
        }
        discharge = std::max(discharge, std::fabs(held0) / 1800.0);
        discharge_apart = std::max(discharge_apart, std::fabs(held - held0) / 1800.0);
      }
      EXPECT_LE(triangles ? mean : largest, 0.01 * speed) << "mean speed " << speed;
      EXPECT_LE(discharge_apart, 0.005 * discharge) << "largest discharge " << discharge;
    }
  }
}

// The open side's end elements at the corners of 135 and 150 degrees give
// their west faces alone, turned or not, as quads and as triangles (the
// north-west triangle holds the north wall's first face): the boundary
// summary counts six cells. The end elements opened the wall beside them
// where its normal stood more than 45 degrees off the line from their
// neighbour's centre: at 150 degrees always (8 on quads, 7 on triangles), at
// 135 as the round-off of the turn fell (quads 8, 7, 8, 7, 8 turned 0, 10,
// 20, 45, 90 degrees; triangles 7, 6, 7, 7, 7). The skewness warning of each
// turn is the unturned mesh's: it counts the faces whose terms weigh past the
// bound, split offsets and all, and gives the mesh's own largest angle
// between a line of centres and its face normal (quads 55.3 degrees at 150,
// 39.8 at 135). The quads were warned of 18 faces at 55.3 degrees unturned
// and 46 at 78.2 turned at 150, of none unturned and 10 faces at 64.4 turned
// at 135: the angle of the split offsets, found on the turned meshes only.
TEST(FlaredBasinProgram, EndCellsAtWideCornersOpenTheirOpenSideOnly) {
  const struct {
    double corner;
    const char* quads_warning;
  } basins[] = {
      {150.0, "Skewness correction limited on 46 faces of the mesh\n"
              "  Largest angle between centre line and face normal: 55.3 deg"},
      {135.0, "Skewness correction limited on 10 faces of the mesh\n"
              "  Largest angle between centre line and face normal: 39.8 deg"},
  };
  for (const auto& basin : basins)
    for (const bool triangles : {false, true}) {
      std::string unturned;
      for (const double turn : {0.0, 10.0, 20.0, 45.0, 90.0}) {
        SCOPED_TRACE(std::string(triangles ? "triangles" : "quads") + ", corners of " +
                     std::to_string(basin.corner) + " degrees, turned " + std::to_string(turn));
        TempDir dir;
        const std::string diag = run_basin(dir, flared_basin(basin.corner, turn, triangles), "0.25");
        EXPECT_EQ(boundary_cells(diag), 6);
        if (turn == 0.0) unturned = skewness_warning(diag);
        EXPECT_EQ(skewness_warning(diag), triangles ? unturned : basin.quads_warning);
      }
    }
}
