// A basin whose north and south walls flare eastward, through the qel
// program: 10 x 6 elements of 500 m along its axis, its west side 3 km wide
// and open (a cell string of its six west elements), its walls leaving the
// side's ends at `corner` degrees (135 to 165: the walls turned 45 to 75
// degrees off the axis), 5 m deep, as quads or each quad cut along one of
// its diagonals, and turned in the plane about the south-west corner. The
// elements of the outer rows are strongly skewed: the line between two
// centres across a face between columns stands 55.3 degrees off the face's
// normal at 150 degrees, 39.8 at 135.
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
enum class Cut { none, sw_ne, se_nw };  // quads, or each cut along that diagonal

FlaredBasin flared_basin(double corner, double turn, Cut cut) {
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
      if (cut == Cut::sw_ne) {
        element({{i, j}, {i + 1, j}, {i + 1, j + 1}});
        west = element({{i, j}, {i + 1, j + 1}, {i, j + 1}});
      } else if (cut == Cut::se_nw) {
        west = element({{i, j}, {i + 1, j}, {i, j + 1}});
        element({{i + 1, j}, {i + 1, j + 1}, {i, j + 1}});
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

// Writes the basin and a run of `hours` at `step` seconds under an M2 tide
// of 1 m on its west string, `extra` cards after the boundary block; runs it.
std::string run_basin(const TempDir& dir, const FlaredBasin& b, const std::string& hours,
                      const std::string& extra = {}, const std::string& step = "300") {
  dir.write("mesh.2dm", b.text);
  dir.write("run.bid", qel::test::bid_text({b.west}));
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nHYDRO_TIMESTEP " + step + " sec\nDURATION_RUN " + hours +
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

// The basin turned 10, 17, 30, 45 and 90 degrees in the plane carries the
// flow of the unturned one over 6 h of tide at 150 s: every element's
// current, turned back, within 0.2 % of the unturned basin's mean speed, and
// the discharge through the open side (the change of the water held, each
// half hour) within 0.05 % of its largest; at corners of 150 and 165
// degrees, on quads and on triangles cut either way (their corner elements,
// of angles up to 165 degrees, run at up to 3 m/s as the tide comes in).
// The turned basins stood within 4e-4 of the mean speed at every element.
// A water-level string and a wall friction that sorted a mesh's faces by
// the axes, the faces square to one taking a form of their own, held the
// turns of 10 to 45 degrees apart from the unturned basin, whose open side
// and faces between columns stand square to the x axis, by the largest
// share of the mean speed at one element (and the mean of all): quads 1.4 %
// (0.07 %) at both corners, triangles cut south-west / north-east 45 %
// (0.50 %) and 55 % (1.05 %) at 150 and 165 degrees, cut the other way 92 %
// (1.17 %) and 138 % (3.7 %). A quarter turn, which keeps the sorting, agreed.
// (At 300 s the triangles halve their steps as the tide comes in, turned or
// not, and whether a halved step is doubled again turns on a residual within
// round-off of its bound: a basin decided so differs from itself by up to a
// per cent of the mean speed, however it stands; at 150 s none is halved.)
// Split offsets found only where neither line was parallel to an axis, as
// before, stood 20 % of the mean speed apart on quads turned 10 degrees.
struct TurnedRow {
  double corner;
  Cut cut;
};

static std::string turned_row_name(const TurnedRow& r) {
  const char* cut = r.cut == Cut::none ? "Quads" : r.cut == Cut::sw_ne ? "TrianglesSwNe" : "TrianglesSeNw";
  return cut + std::to_string(static_cast<int>(r.corner));
}
static void PrintTo(const TurnedRow& r, std::ostream* out) { *out << turned_row_name(r); }

class TurnedFlaredBasin : public ::testing::TestWithParam<TurnedRow> {};

TEST_P(TurnedFlaredBasin, CarriesTheFlowOfTheUnturnedOne) {
  const TurnedRow& row = GetParam();
  Series u0, v0, eta0;
  double speed = 0.0;
  std::vector<double> area;
  int steps0 = 0;
  for (const double turn : {0.0, 10.0, 17.0, 30.0, 45.0, 90.0}) {
    SCOPED_TRACE("turned " + std::to_string(turn));
    TempDir dir;
    const FlaredBasin b = flared_basin(row.corner, turn, row.cut);
    std::string observed = "TIME_SERIES_INCREMENT 1800\nTIME_SERIES_OBS_CELLS_BEGIN\n";
    for (int e = 1; e <= static_cast<int>(b.area.size()); ++e) observed += std::to_string(e) + "\n";
    observed += "ELEV_OBS_CELLS_END\n";
    // The steps the run took, halved ones included: the same turned or not.
    const std::string diag = run_basin(dir, b, "6", observed, "150");
    int steps = 0;
    for (size_t at = diag.find("ntime="); at != std::string::npos; at = diag.find("ntime=", at + 1)) ++steps;
    const Series u = qel::test::written_levels(dir.file("run_u.txt"));
    const Series v = qel::test::written_levels(dir.file("run_v.txt"));
    const Series eta = qel::test::written_levels(dir.file("run_eta.txt"));
    ASSERT_EQ(u.times.size(), 13u);
    const size_t records = u.times.size() - 1, elements = b.area.size();
    if (turn == 0.0) {
      u0 = u, v0 = v, eta0 = eta, area = b.area, steps0 = steps;
      for (size_t r = 1; r <= records; ++r)
        for (int e = 1; e <= static_cast<int>(elements); ++e) speed += std::hypot(u.at(r, e), v.at(r, e));
      speed /= static_cast<double>(records * elements);
      ASSERT_GT(speed, 0.1);
      continue;
    }
    EXPECT_EQ(steps, steps0);
    const double c = std::cos(turn * pi / 180.0), s = std::sin(turn * pi / 180.0);
    double largest = 0.0, discharge = 0.0, discharge_apart = 0.0;
    for (size_t r = 1; r <= records; ++r) {
      double held = 0.0, held0 = 0.0;
      for (int e = 1; e <= static_cast<int>(elements); ++e) {
        const double back_u = c * u.at(r, e) + s * v.at(r, e), back_v = -s * u.at(r, e) + c * v.at(r, e);
        largest = std::max(largest, std::hypot(back_u - u0.at(r, e), back_v - v0.at(r, e)));
        held += area[e - 1] * (eta.at(r, e) - eta.at(r - 1, e));
        held0 += area[e - 1] * (eta0.at(r, e) - eta0.at(r - 1, e));
      }
      discharge = std::max(discharge, std::fabs(held0) / 1800.0);
      discharge_apart = std::max(discharge_apart, std::fabs(held - held0) / 1800.0);
    }
    EXPECT_LE(largest, 0.002 * speed) << "mean speed " << speed;
    EXPECT_LE(discharge_apart, 0.0005 * discharge) << "largest discharge " << discharge;
  }
}

INSTANTIATE_TEST_SUITE_P(FlaredBasinProgram, TurnedFlaredBasin,
                         ::testing::Values(TurnedRow{150.0, Cut::none}, TurnedRow{150.0, Cut::sw_ne},
                                           TurnedRow{150.0, Cut::se_nw}, TurnedRow{165.0, Cut::none},
                                           TurnedRow{165.0, Cut::sw_ne}, TurnedRow{165.0, Cut::se_nw}),
                         [](const ::testing::TestParamInfo<TurnedRow>& info) { return turned_row_name(info.param); });

// The open side's end elements at the corners of 135 and 150 degrees give
// their west faces alone, turned or not, as quads and as triangles (the
// north-west triangle holds the north wall's first face): the boundary
// summary counts six cells. The end elements opened the wall beside them
// where its normal stood more than 45 degrees off the line from their
// neighbour's centre: at 150 degrees always (8 on quads, 7 on triangles), at
// 135 as the round-off of the turn fell (quads 8, 7, 8, 7, 8 turned 0, 10,
// 20, 45, 90 degrees; triangles 7, 6, 7, 7, 7). The skewness warning of each
// turn is the unturned mesh's: it counts the faces whose terms weigh past the
// bound, split offsets and all, and gives the largest angle in that same
// measure (quads 78.2 degrees at 150, 64.4 at 135, where the mesh's own
// largest angles between a line of centres and its face normal are 55.3 and
// 39.8: given those, the warning counted 10 faces past 50 degrees beside a
// largest angle of 39.8). The quads were warned of 18 faces at 55.3 degrees
// unturned and 46 at 78.2 turned at 150, of none unturned and 10 faces at
// 64.4 turned at 135: the angle of the split offsets, found on the turned
// meshes only.
TEST(FlaredBasinProgram, EndCellsAtWideCornersOpenTheirOpenSideOnly) {
  const struct {
    double corner;
    const char* quads_warning;
  } basins[] = {
      {150.0, "Skewness correction limited on 46 faces of the mesh\n"
              "  Largest weighed angle between centre line and face normal: 78.2 deg"},
      {135.0, "Skewness correction limited on 10 faces of the mesh\n"
              "  Largest weighed angle between centre line and face normal: 64.4 deg"},
  };
  for (const auto& basin : basins)
    for (const bool triangles : {false, true}) {
      std::string unturned;
      for (const double turn : {0.0, 10.0, 20.0, 45.0, 90.0}) {
        SCOPED_TRACE(std::string(triangles ? "triangles" : "quads") + ", corners of " +
                     std::to_string(basin.corner) + " degrees, turned " + std::to_string(turn));
        TempDir dir;
        const std::string diag = run_basin(dir, flared_basin(basin.corner, turn, triangles ? Cut::sw_ne : Cut::none), "0.25");
        EXPECT_EQ(boundary_cells(diag), 6);
        if (turn == 0.0) unturned = skewness_warning(diag);
        EXPECT_EQ(skewness_warning(diag), triangles ? unturned : basin.quads_warning);
      }
    }
}
