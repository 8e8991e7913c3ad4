// Every boundary kind and every subsystem on a 2dm mesh through the qel
// program, as a new user would set them up: the kinds on the west side of the
// quad, triangle and mixed meshes by cell string and of the quad mesh by node
// string; the subsystems on each mesh. Every row runs to its end and checks a
// number of its own against an independent reckoning: the volume a flux
// delivers, the tide at the boundary, the parent's levels at the boundary
// centres, the same cards on a telescoping grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bnd_file_fixture.h"
#include "mesh_kinds_fixture.h"
#include "output/h5_read.h"
#include "parent_fixture.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/thread_summary.h"
#include "tdb_fixture.h"

using qel::test::KindsMesh;
using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

constexpr double pi = 3.14159265358979323846;

// A run of `hours` that writes the level of every element every quarter hour.
std::string observed_run(const KindsMesh& m, const std::string& hours) {
  return "DURATION_RUN " + hours + " hrs\n" + qel::test::every_element_observed(m, 900);
}

std::string boundary(const KindsMesh& m, const std::string& body) {
  return "BOUNDARY_BEGIN\n  " + m.string_card() + "\n" + body + "BOUNDARY_END\n";
}

// The volume above the initial level: sum of area times level.
double volume(const qel::test::WrittenLevels& w, size_t record, const KindsMesh& m) {
  double v = 0.0;
  for (int e = 1; e <= m.elements(); ++e) v += m.area[static_cast<size_t>(e - 1)] * w.at(record, e);
  return v;
}

// The record written at `hours`.
size_t record_at(const qel::test::WrittenLevels& w, double hours) {
  for (size_t k = 0; k < w.times.size(); ++k)
    if (std::fabs(w.times[k] - hours) < 1e-6) return k;
  ADD_FAILURE() << "no record at " << hours << " hrs";
  return 0;
}

// A synthetic parent run of this model under the child at x 1000 .. 2000 m,
// y 300 .. 600 m: 30 x 10 cells of 100 m from 06:00 to 18:00, a record every
// quarter hour; its level is linear in place and time, its current uniform.
float parent_level(double x, double y, double hours_after_six) {
  return static_cast<float>(0.1 + 1e-4 * (x - 1000.0) + 2e-4 * (y - 300.0) + 0.02 * hours_after_six);
}

void write_parent(const TempDir& dir) {
  qel::test::ParentRun p;
  p.ni = 30;
  p.nj = 10;
  p.start = "2026-03-15 06:00:00";
  p.hours.clear();
  for (int k = 0; k <= 48; ++k) p.hours.push_back(0.25 * k);
  p.level = [](float x, float y, double t) { return parent_level(x, y, t); };
  p.current = [](float, float, double) { return std::make_pair(0.2f, -0.1f); };
  qel::test::write_parent_run(dir, p);
}

std::string nested_body(bool velocity) {
  return std::string("  WSE_BEGIN\n    WSE_NEST\n    WSE_OUTPUT ON\n  WSE_END\n") +
         (velocity ? "  VEL_BEGIN\n    VEL_NEST\n    VEL_OUTPUT ON\n  VEL_END\n" : "") +
         "  PARENT_BEGIN\n    CONTROL_FILE parent.qelcards\n" + qel::test::utm_block + "  PARENT_END\n";
}

// LeProvost files for M2 and K1 over 89 W .. 60 W, 30 N .. 40 N, amplitudes
// and phases varying with the grid point, and an ADCIRC-format database over
// 76 W .. 74 W, 35 N .. 37 N with currents.
void write_databases(const TempDir& dir) {
  std::filesystem::create_directories(dir.file("db"));
  qel::test::TideGridFile g;
  g.lon0 = -89.0f;
  g.lat0 = 30.0f;
  g.nlat = 11;
  g.value = [](int i, int j) { return std::make_pair(40.0f + i + 0.5f * j, 20.0f + 2.0f * i + j); };
  dir.write("db/M2.legi", qel::test::tide_grid_text(g));
  g.value = [](int i, int j) { return std::make_pair(10.0f + 0.5f * i + j, 50.0f + i + 3.0f * j); };
  dir.write("db/K1.legi", qel::test::tide_grid_text(g));
  std::filesystem::create_directories(dir.file("adc"));
  qel::test::AdcircDatabase d = qel::test::adcirc_lattice({"M2", "S2"});
  d.value = [](int node, int c, int comp) {
    return std::make_pair(comp == 0 ? 0.3f / c + 0.01f * node : 0.1f * comp, 10.0f * c + 20.0f * comp + node);
  };
  dir.write("adc/zembra.grd", qel::test::adcirc_grid_text(d));
  dir.write("adc/zembra.tdb", qel::test::adcirc_tdb_text(d));
}

// The constituent tables of the first tidal-database boundary in the
// diagnostic file.
std::string database_tables(const std::string& diag) {
  const size_t from = diag.find("      Number of Constituents");
  if (from == std::string::npos) return "no tidal-database tables";
  const size_t to = diag.find("      WSE Forcing Correction", from);
  return diag.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

const std::string leprovost_body =
    "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL_DATABASE\n  WSE_END\n"
    "  TIDAL_DATABASE_BEGIN\n    NAME LEPROVOST\n    PATH db\n    CONSTITUENTS 2 M2 K1\n  TIDAL_DATABASE_END\n";
const std::string zembra_body =
    "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL_DATABASE\n  WSE_END\n"
    "  VEL_BEGIN\n    VEL_CONSTITUENTS TIDAL_DATABASE\n  VEL_END\n"
    "  TIDAL_DATABASE_BEGIN\n    NAME ZEMBRA\n    PATH adc\n  TIDAL_DATABASE_END\n";
const std::string utm_cards = "STARTING_DATE_TIME 2026-03-15 06:00:00\n" + qel::test::utm_block;

// The tidal-database tables a telescoping 10 x 3 grid of the same cells at the
// same coordinates prints for `body`.
std::string database_tables_on_the_grid(const std::string& body) {
  TempDir dir("grid");
  write_databases(dir);
  qel::test::write_grid_case(dir, "DURATION_RUN 0.5 hrs\nGRID_ORIGIN_X 500000.0\nGRID_ORIGIN_Y 4000000.0\n" +
                                      utm_cards + "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n" + body + "BOUNDARY_END\n");
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  return database_tables(read_file(dir.file("QEL_DIAG.txt")));
}

// strings.h5: the west elements of `m` as XMDF cell strings, "Inflow" with a
// salinity series of 20 ppt, "West" with levels of 0.2 m and currents of
// 0.1 m/s east and 0.05 m/s north (the means of the Left and Right, Top and
// Bottom face values).
void write_west_strings(const TempDir& dir, const KindsMesh& m) {
  qel::test::XmdfGroupFixture inflow{
      "Inflow", m.west, {}, {{"Sal_Times", {0.0f, 10.0f}}, {"Salinity", {20.0f, 20.0f}}}};
  qel::test::XmdfGroupFixture west{"West", m.west, {0.0f, 10.0f}, {}};
  for (int e : m.west) {
    const std::string n = std::to_string(e);
    west.properties.push_back({"WSE/WaterLevel_" + n, {0.2f, 0.2f}});
    for (const char* side : {"Left", "Right"})
      west.properties.push_back({std::string(side) + "/Velocity_" + n, {0.1f, 0.1f}});
    for (const char* side : {"Top", "Bottom"})
      west.properties.push_back({std::string(side) + "/Velocity_" + n, {0.05f, 0.05f}});
  }
  qel::test::write_xmdf_groups(dir.file("strings.h5"), {inflow, west});
}

// One row of the kind table: what it writes beside the card file, its cards
// (the boundary block included), and its own check of the finished run.
struct KindRow {
  const char* kind;
  double x0 = 0.0, y0 = 0.0;  // where the mesh lies
  std::function<void(const TempDir&)> files;
  std::function<std::string(const KindsMesh&)> cards;
  std::function<void(const TempDir&, const KindsMesh&)> check;
};

void no_files(const TempDir&) {}

// A flux of 5 m^3/s: after the ramp the volume grows by 5 m^3 every second.
void check_flux_volume(const TempDir& dir, const KindsMesh& m) {
  const auto w = qel::test::written_levels(dir.file("run_eta.txt"));
  ASSERT_EQ(w.values.back().size(), static_cast<size_t>(m.elements()));
  const double gained = volume(w, record_at(w, 2.0), m) - volume(w, record_at(w, 0.5), m);
  EXPECT_NEAR(gained / (5.0 * 1.5 * 3600.0), 1.0, 1e-5) << gained;
}

std::vector<KindRow> kind_rows() {
  std::vector<KindRow> rows;
  const std::string flux = "  FLUX_BEGIN\n    FLUX_VALUE 5 m^3/s\n  FLUX_END\n";
  const std::string flux_east = "  FLUX_BEGIN\n    FLUX_VALUE 5 m^3/s\n    INFLOW_DIRECTION 90\n  FLUX_END\n";
  rows.push_back({"flux with a direction", 0, 0, no_files,
                  [=](const KindsMesh& m) { return observed_run(m, "2") + boundary(m, flux_east); },
                  check_flux_volume});
  // Without a direction the flow enters along the inward normal of the west
  // side: east, as the direction given above.
  rows.push_back({"flux without a direction", 0, 0, no_files,
                  [=](const KindsMesh& m) { return observed_run(m, "2") + boundary(m, flux); },
                  [=](const TempDir& dir, const KindsMesh& m) {
                    check_flux_volume(dir, m);
                    TempDir east("east");
                    qel::test::write_kinds_case(east, m, observed_run(m, "2") + boundary(m, flux_east));
                    ASSERT_EQ(run_program(qel_program(), {east.file("run.qelcards")}, "", east.dir()).exit_status, 0);
                    const auto a = qel::test::written_levels(dir.file("run_eta.txt"));
                    const auto b = qel::test::written_levels(east.file("run_eta.txt"));
                    EXPECT_EQ(a.values, b.values);
                  }});
  // Levels held at the west elements once the start's swell has passed
  // (from the first hour): the multiple level and velocity form of an XMDF
  // file, a constant, a series of an xys curve, the tide of
  // one constituent (no start date: no nodal corrections, 0.3 cos(wt - 40
  // deg) with t from the start). The elements follow a changing tide a few
  // hundredths of a millimetre behind.
  const struct {
    const char* kind;
    std::string body;
    std::function<double(double)> level;
    double tolerance;
  } levels[] = {
      // Its current drives water into the closed mesh against the level it
      // holds: the elements stand a few tenths of a millimetre off it.
      {"multiple level and velocity from an XMDF file", "", [](double) { return 0.2; }, 1e-3},
      {"level constant", "  WSE_BEGIN\n    WSE_CONSTANT 0.3\n  WSE_END\n", [](double) { return 0.3; }, 1e-5},
      {"level from an xys series", "  WSE_BEGIN\n    WSE_CURVE level.xys\n  WSE_END\n",
       [](double t) { return 0.1 + 0.05 * t; }, 1e-5},
      {"tidal constituents",
       "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n"
       "    CONSTITUENT M2 0.3 40\n  TIDAL_CONSTITUENTS_END\n",
       [](double t) { return 0.3 * std::cos((28.9841042 * t - 40.0) * pi / 180.0); }, 5e-5},
  };
  for (const auto& l : levels) {
    rows.push_back({l.kind, 0, 0, [](const TempDir& dir) { dir.write("level.xys", "XYS 1 2\n0.0 0.1\n10.0 0.6\n"); },
                    [body = l.body](const KindsMesh& m) {
                      // The multiple form is a card of its own on an XMDF cell string.
                      return observed_run(m, "2") +
                             (body.empty() ? "MULTI_HVDRIVER_CELLSTRING strings.h5 West\n" : boundary(m, body));
                    },
                    [level = l.level, tolerance = l.tolerance](const TempDir& dir, const KindsMesh& m) {
                      const auto w = qel::test::written_levels(dir.file("run_eta.txt"));
                      ASSERT_GE(w.times.size(), 8u);
                      double miss = 0.0;
                      for (size_t k = 0; k < w.times.size(); ++k) {
                        if (w.times[k] < 1.0) continue;
                        for (int e : m.west) miss = std::max(miss, std::fabs(w.at(k, e) - level(w.times[k])));
                      }
                      EXPECT_LT(miss, tolerance);
                    }});
  }
  // Nested in the synthetic parent: the child starts at 08:00 and runs 4 h;
  // its west elements follow the parent's level at their centres.
  for (bool velocity : {false, true}) {
    rows.push_back({velocity ? "nested level and velocity" : "nested level", 1000.0, 300.0, write_parent,
                    [=](const KindsMesh& m) {
                      return observed_run(m, "4") + "STARTING_DATE_TIME 2026-03-15 08:00:00\n" + qel::test::utm_block +
                             boundary(m, nested_body(velocity));
                    },
                    [=](const TempDir& dir, const KindsMesh& m) {
                      // What the steps took from the parent, written at each of its
                      // records (seconds from this run's start, then a level per cell).
                      const auto levels = qel::test::time_series_rows(dir.file("Nest_bnd_wse1.tsd"));
                      ASSERT_GE(levels.size(), 16u);
                      double miss = 0.0;
                      for (const auto& row : levels) {
                        ASSERT_EQ(row.size(), 1 + m.west.size());
                        for (size_t k = 0; k < m.west.size(); ++k) {
                          const size_t i = static_cast<size_t>(m.west[k] - 1);
                          const double expected = parent_level(m.cx[i], m.cy[i], 2.0 + row[0] / 3600.0);
                          miss = std::max(miss, std::fabs(row[k + 1] - expected));
                        }
                      }
                      EXPECT_LT(miss, 1e-4);
                      if (velocity) {
                        const auto currents = qel::test::time_series_rows(dir.file("Nest_bnd_vel1.tsd"));
                        ASSERT_GE(currents.size(), 2u);
                        for (const auto& row : currents) {
                          ASSERT_EQ(row.size(), 1 + 2 * m.west.size());
                          for (size_t k = 1; k < row.size(); ++k) EXPECT_NEAR(row[k], k % 2 ? 0.2f : -0.1f, 1e-6f);
                        }
                      }
                    }});
  }
  // The tidal databases at UTM 500,000 / 4,000,000 (zone 18): the tables of
  // the summary are those of the telescoping grid at the same place.
  for (const std::string* body : {&leprovost_body, &zembra_body}) {
    const bool velocity = body == &zembra_body;
    rows.push_back({velocity ? "tidal database, level and velocity" : "tidal database, level", 500000.0, 4000000.0,
                    write_databases,
                    [=](const KindsMesh& m) { return "DURATION_RUN 0.5 hrs\n" + utm_cards + boundary(m, *body); },
                    [=](const TempDir& dir, const KindsMesh&) {
                      static const std::string on_grid[2] = {database_tables_on_the_grid(leprovost_body),
                                                             database_tables_on_the_grid(zembra_body)};
                      EXPECT_EQ(database_tables(read_file(dir.file("QEL_DIAG.txt"))), on_grid[velocity ? 1 : 0]);
                    }});
  }
  return rows;
}

// One row of the kind table run on mesh m and checked.
void run_row(const KindRow& row, const KindsMesh& m) {
  SCOPED_TRACE(std::string(row.kind) + " on the " + m.name);
  TempDir dir;
  row.files(dir);
  write_west_strings(dir, m);
  qel::test::write_kinds_case(dir, m, row.cards(m));
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  if (result.exit_status == 0) row.check(dir, m);
}

}  // namespace

TEST(MeshKindsProgram, EveryBoundaryKindRunsOnEveryMesh) {
  for (const KindRow& row : kind_rows())
    for (const KindsMesh& m : qel::test::kinds_meshes(row.x0, row.y0)) run_row(row, m);
}

// A flux without a direction on a node string along the west side of the
// triangles enters along the side's inward normal, as the flux given the
// direction east does, to the last bit. It entered along the offset of the
// reference triangle's face from its centroid, 27 degrees off the normal,
// and drove a current along the side (0.0018 m/s north in the west
// triangles, a quarter of the inflow's own).
TEST(MeshKindsProgram, FluxWithoutADirectionOnANodeStringOfTriangles) {
  for (const KindRow& row : kind_rows())
    if (std::string(row.kind) == "flux without a direction")
      run_row(row, qel::test::kinds_mesh(qel::test::MeshShape::tri, true));
}

namespace {

// The run's salinity lines: every one lies within [low, high] on average, at
// its largest and at its smallest, and names elements of the mesh.
void check_salinity_lines(const std::string& output, const KindsMesh& m, float low, float high) {
  int lines = 0;
  for (const std::string& line : qel::test::lines_of(output)) {
    if (line.rfind("   salavg=", 0) != 0) continue;
    ++lines;
    int max_at = 0, min_at = 0;
    float avg = 0.0f, max = 0.0f, min = 0.0f;
    ASSERT_EQ(
        std::sscanf(line.c_str(), "   salavg=%f, salmax(%d)=%f, salmin(%d)=%f", &avg, &max_at, &max, &min_at, &min), 5)
        << line;
    for (float value : {avg, max, min}) {
      EXPECT_GE(value, low) << line;
      EXPECT_LE(value, high) << line;
    }
    for (int e : {max_at, min_at}) {
      EXPECT_GE(e, 1) << line;
      EXPECT_LE(e, m.elements()) << line;
    }
  }
  EXPECT_GE(lines, 12) << output;
}

// Two stations of a steady wind from the east, 10 m/s at the west end and
// 6 m/s at the east end: every element takes its own mix by its distances.
const std::string station_cards =
    "MET_STATION_BEGIN\n  NAME West\n  WIND_SPEED_CURVE speed.xys\n  WIND_DIRECTION_CURVE direction.xys\n"
    "  COORDINATES 0 150\nMET_STATION_END\n"
    "MET_STATION_BEGIN\n  NAME East\n  WIND_SPEED_CURVE slower.xys\n  WIND_DIRECTION_CURVE direction.xys\n"
    "  COORDINATES 1000 150\nMET_STATION_END\n";
// The same wind everywhere: what sets the grids apart without the stations.
const std::string uniform_wind_cards = "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n";

// A wind field of hourly snapshots on 5 x 13 nodes 100 m apart over x -100
// .. 1100 m, y 0 .. 400 m: a westward wind of 6 m/s at x = 0 growing to
// 10 m/s at x = 1000 m.
const std::string field_cards =
    "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 5 13 400 -100 100 100\n"
    "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n";

void write_wind_curves(const TempDir& dir) {
  dir.write("speed.xys", "XYS 1 2\n0.0 10.0\n1000.0 10.0\n");
  dir.write("slower.xys", "XYS 1 2\n0.0 6.0\n1000.0 6.0\n");
  dir.write("direction.xys", "XYS 2 2\n0.0 90.0\n1000.0 90.0\n");
  std::ostringstream field;
  for (int k = 0; k <= 3; ++k)
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 13; ++j) field << -(6.0 + 0.004 * (100.0 * (j - 2))) << " 0 101325\n";
  dir.write("field.txt", field.str());
}

// The last levels a closed run of `cards` writes at every cell: on the mesh
// `m`, or (without one) on the telescoping 10 x 3 grid of the same cells.
std::vector<float> wind_levels(const std::string& cards, const KindsMesh* m) {
  TempDir dir(m ? "mesh" : "grid");
  write_wind_curves(dir);
  // The grid's cells are numbered as the quad mesh's elements.
  const KindsMesh quads = qel::test::kinds_mesh(qel::test::MeshShape::quad);
  const std::string run = "DURATION_RUN 2 hrs\n" + qel::test::every_element_observed(m ? *m : quads, 900) + cards;
  if (m) {
    qel::test::write_kinds_case(dir, *m, run);
  } else {
    qel::test::write_grid_case(dir, run);
  }
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output;
  const auto w = qel::test::written_levels(dir.file("run_eta.txt"));
  return w.values.empty() ? std::vector<float>{} : w.values.back();
}

// The set-up: the mean level of the east column of cells less that of the
// west column (elements by their centres; the grid's cells are the quads).
float setup(const KindsMesh& m, const std::vector<float>& levels) {
  auto column = [&](double x0) {
    double sum = 0.0, area = 0.0;
    for (int e = 1; e <= m.elements() && static_cast<size_t>(e) <= levels.size(); ++e) {
      const size_t i = static_cast<size_t>(e - 1);
      if (m.cx[i] < x0 || m.cx[i] > x0 + 100.0) continue;
      sum += m.area[i] * levels[i];
      area += m.area[i];
    }
    return sum / area;
  };
  return static_cast<float>(column(900.0) - column(0.0));
}

// The element whose centre lies nearest (x, y).
int nearest_element(const KindsMesh& m, double x, double y) {
  int best = 1;
  for (int e = 1; e <= m.elements(); ++e) {
    const size_t i = static_cast<size_t>(e - 1), b = static_cast<size_t>(best - 1);
    if (std::hypot(m.cx[i] - x, m.cy[i] - y) < std::hypot(m.cx[b] - x, m.cy[b] - y)) best = e;
  }
  return best;
}

// The element in the middle of the mesh, and a save point at its centre.
int middle_element(const KindsMesh& m) { return nearest_element(m, 450.0, 150.0); }

std::string save_point(const KindsMesh& m) {
  const size_t i = static_cast<size_t>(middle_element(m) - 1);
  char card[120];
  std::snprintf(card, sizeof card, "SAVE_POINT Middle %d %.4f %.4f HYDRO\n", middle_element(m), m.cx[i], m.cy[i]);
  return card;
}

// The check of a wind row of `cards`: the set-up across the mesh stands to
// that of the telescoping grid of the same cells as it does under a uniform
// wind.
std::function<void(const TempDir&, const KindsMesh&, const std::string&)> setup_as_on_the_grid(
    const std::string& cards) {
  return [cards](const TempDir& dir, const KindsMesh& m, const std::string&) {
    const KindsMesh quads = qel::test::kinds_mesh(qel::test::MeshShape::quad);
    static const float grid_uniform = setup(quads, wind_levels(uniform_wind_cards, nullptr));
    const float grid_wind = setup(quads, wind_levels(cards, nullptr));
    const auto w = qel::test::written_levels(dir.file("run_eta.txt"));
    ASSERT_FALSE(w.values.empty());
    const float mesh_wind = setup(m, w.values.back());
    const float mesh_uniform = setup(m, wind_levels(uniform_wind_cards, &m));
    EXPECT_GT(std::fabs(grid_wind), 1e-4f) << "the wind sets the water up";
    EXPECT_NEAR((mesh_wind / grid_wind) / (mesh_uniform / grid_uniform), 1.0f, 0.01f)
        << mesh_wind << " " << grid_wind << " " << mesh_uniform << " " << grid_uniform;
  };
}

struct SubsystemRow {
  const char* what;
  std::function<void(const TempDir&)> files;
  std::string cards;
  std::function<void(const TempDir&, const KindsMesh&, const std::string& output)> check;
};

}  // namespace

// Closed meshes with a subsystem on: each runs to its end and checks a number
// of its own.
TEST(MeshKindsProgram, EverySubsystemRunsOnEveryMesh) {
  const SubsystemRow rows[] = {
      // Salinity in a closed mesh stays at its initial 30 ppt everywhere; the
      // summary line of each sweep names elements.
      {"salinity, closed", no_files, "DURATION_RUN 1 hrs\nCALC_SALINITY ON\nSALINITY_IC_CONSTANT 30\n",
       [](const TempDir&, const KindsMesh& m, const std::string& output) {
         check_salinity_lines(output, m, 30.0f, 30.0f);
       }},
      // Salinity from two measured points, 20 ppt in the west and 30 ppt in
      // the east: each is found in the element that holds it, and the
      // elements start between the two.
      {"salinity from scatter points",
       [](const TempDir& dir) { dir.write("pts.txt", "x y salinity\n150 150 20\n850 150 30\n"); },
       "DURATION_RUN 1 hrs\nCALC_SALINITY ON\nSALINITY_IC_ASCII pts.txt\n",
       [](const TempDir&, const KindsMesh& m, const std::string& output) {
         check_salinity_lines(output, m, 20.0f, 30.0f);
       }},
      // Water of 20 ppt let in through the west side by a flux whose cell
      // string (strings.h5, "Inflow") carries "Sal_Times" and "Salinity":
      // the mesh freshens from 30 ppt, never beyond the two.
      {"salinity, open through an XMDF cell string", no_files,
       "DURATION_RUN 1 hrs\nCALC_SALINITY ON\nSALINITY_IC_CONSTANT 30\nBOUNDARY_BEGIN\n"
       "  CELLSTRING strings.h5 Inflow\n  FLUX_BEGIN\n    FLUX_VALUE 20 m^3/s\n  FLUX_END\nBOUNDARY_END\n",
       [](const TempDir&, const KindsMesh& m, const std::string& output) {
         check_salinity_lines(output, m, 20.0f, 30.0f);
         const size_t last = output.rfind("salmin(");
         ASSERT_NE(last, std::string::npos);
         EXPECT_LT(std::stof(output.substr(output.find(")=", last) + 2)), 29.0f) << output.substr(last);
       }},
      // Two stations: the set-up across the mesh stands to that of the
      // telescoping grid of the same cells as it does under a uniform wind.
      {"met stations", write_wind_curves, "DURATION_RUN 2 hrs\n" + station_cards, setup_as_on_the_grid(station_cards)},
      // A wind field over the mesh: likewise.
      {"wind field", write_wind_curves, "DURATION_RUN 2 hrs\n" + field_cards, setup_as_on_the_grid(field_cards)},
      // Sediment brought in by the water a level of 1 m draws in: the
      // sediment balance since the start closes to a thousandth of what moved.
      {"sediment with a level boundary", no_files,
       "DURATION_RUN 1 hrs\nCALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\nGLOBAL_SEDIMENT_BALANCE ON\n"
       "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 1.0\n  WSE_END\nBOUNDARY_END\n",
       [](const TempDir& dir, const KindsMesh&, const std::string&) {
         // Storage, net efflux, erosion, deposition, balance (m^3 of grains).
         const std::vector<double> cum =
             qel::test::last_line_values(read_file(dir.file("QEL_DIAG.txt")), " Cumulative ");
         ASSERT_EQ(cum.size(), 5u);
         const double moved = std::max({std::fabs(cum[1]), std::fabs(cum[2]), std::fabs(cum[3])});
         EXPECT_GT(moved, 1.0) << "the inflow brings sediment in";
         EXPECT_LE(std::fabs(cum[4]), 1e-3 * moved)
             << cum[0] << " " << cum[1] << " " << cum[2] << " " << cum[3] << " " << cum[4];
       }},
      // A hot start written at 1 h and continued in a fresh directory ends
      // with the levels of the run it came from.
      {"hot start written and continued", no_files,
       "DURATION_RUN 2 hrs\nHOT_START_TIME 1\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n"
       "    WSE_CONSTANT 0.3\n  WSE_END\nBOUNDARY_END\n",
       [](const TempDir& dir, const KindsMesh& m, const std::string&) {
         TempDir second("second");
         std::string cards = read_file(dir.file("run.qelcards"));
         cards.replace(cards.find("HOT_START_TIME 1"), 16, "INITIAL_CONDITION_FILE restart.h5");
         qel::test::write_kinds_case(second, m, "");
         second.write("run.qelcards", cards);
         std::filesystem::copy_file(dir.file("Hot_Start.h5"), second.file("restart.h5"));
         const auto continued = run_program(qel_program(), {second.file("run.qelcards")}, "", second.dir());
         ASSERT_EQ(continued.exit_status, 0) << continued.output;
         const auto whole = qel::test::written_levels(dir.file("run_eta.txt"));
         const auto rest = qel::test::written_levels(second.file("run_eta.txt"));
         ASSERT_FALSE(rest.values.empty());
         EXPECT_EQ(rest.times.back(), 2.0);
         EXPECT_EQ(rest.values.back(), whole.values.back());
       }},
      // A save point at the centre of an element in the middle of the mesh
      // names that element, and no other is found nearer.
      {"save point at an element centre", no_files, "DURATION_RUN 1 hrs\n",
       [](const TempDir& dir, const KindsMesh& m, const std::string& output) {
         const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
         char line[80];
         std::snprintf(line, sizeof line, "    Cell:                     %7d\n", middle_element(m));
         EXPECT_NE(diag.find(std::string("  Point ID:                    \"Middle\"\n") + line), std::string::npos)
             << diag;
         EXPECT_EQ(output.find("Save Point may be incorrect"), std::string::npos) << output;
       }},
  };
  for (const SubsystemRow& row : rows) {
    for (const qel::test::MeshShape shape :
         {qel::test::MeshShape::quad, qel::test::MeshShape::tri, qel::test::MeshShape::mixed}) {
      const KindsMesh m = qel::test::kinds_mesh(shape);
      SCOPED_TRACE(std::string(row.what) + " on the " + m.name);
      TempDir dir;
      row.files(dir);
      write_west_strings(dir, m);
      qel::test::write_kinds_case(dir, m, qel::test::every_element_observed(m, 900) + row.cards + save_point(m));
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      EXPECT_EQ(result.exit_status, 0) << result.output;
      if (result.exit_status == 0) row.check(dir, m, result.output);
    }
  }
}

namespace {

// The card file and mesh of the parent run below.
void write_mesh_parent_run(const TempDir& dir) {
  constexpr int nx = 32, ny = 10;
  std::ostringstream mesh;
  mesh << "MESH2D\n";
  auto node = [](int i, int j) { return 1 + i + j * (nx + 1); };
  int e = 0;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      mesh << "E3T " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << " 1\n";
      mesh << "E3T " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << " 1\n";
    }
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) mesh << "ND " << node(i, j) << ' ' << 100 * i << ' ' << 100 * j << " 5\n";
  mesh << "NS 1 34 67 100 133 166 199 232 265 298\nNS -331\n";
  dir.write("parent.2dm", mesh.str());
  dir.write("parent.qelcards",
            "QEL_VERSION 1.0\nGRID_FILE parent.2dm\nSTARTING_DATE_TIME 2026-03-15 06:00:00\n" + qel::test::utm_block +
                "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 3 hrs\nTIME_LIST_1 1 0 3 0.25\nWSE_OUT_TIMES_LIST 1\n"
                "BOUNDARY_BEGIN\n  NODESTRING parent.2dm 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
                "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
                "END_PARAMETERS\n");
}

// A parent run on a mesh of 32 x 10 squares of 100 m, each cut into two
// triangles, under the child at x 1000 .. 2000 m, y 300 .. 600 m: its card
// file parent.qelcards (a tide on its west side, 3 h from 06:00, levels every
// 15 min),
// its mesh parent.2dm and its solution parent_sol.h5, run once and copied
// into `dir`.
void write_mesh_parent(const TempDir& dir) {
  static const TempDir parent("parent");
  static const bool ran = [] {
    write_mesh_parent_run(parent);
    const auto result = run_program(qel_program(), {parent.file("parent.qelcards")}, "", parent.dir());
    EXPECT_EQ(result.exit_status, 0) << result.output;
    return true;
  }();
  (void)ran;
  for (const char* name : {"parent.qelcards", "parent.2dm", "parent_sol.h5"})
    std::filesystem::copy_file(parent.file(name), dir.file(name));
}

}  // namespace

// What a mesh cannot carry stops at set-up with its message, the card and its
// line, and refusals of the input name the element: exit status 1 and
// nothing written but the diagnostic file.
TEST(MeshKindsProgram, KindsWithoutAMeshFormStop) {
  const struct {
    const char* what;
    std::string cards;
    std::vector<std::string> lines;
  } rows[] = {
      {"cross-shore string",
       "DURATION_RUN 1 hrs\nCROSS_SHORE_CELLSTRING run.bid 1\n",
       {"ERROR: Cross-shore boundary condition not supported\n",
        "  Card: CROSS_SHORE_CELLSTRING on line 7 of the card file\n",
        "  Cross-shore boundaries need a Cartesian or telescoping grid, not a 2dm mesh\n"}},
      {"weir",
       "DURATION_RUN 1 hrs\nWEIR_BEGIN\n  NUMBER_WEIRS 1\n  NUM_CELL_WEIRS 1\n  CELLS 5\n  ORIENTATION 4\n"
       "  DISTRIBUTION_COEFFICIENT 1\n  FLOW_COEFFICIENT 0.6 0.6\n  CREST_ELEVATION 0.5\n  METH 2\nWEIR_END\n",
       {"ERROR: Structures are not available on a 2dm mesh\n", "  Card: WEIR_BEGIN on line 7 of the card file\n"}},
      {"salinity point off the mesh",
       "DURATION_RUN 1 hrs\nCALC_SALINITY ON\nSALINITY_IC_ASCII pts.txt\n",
       {"ERROR: Measurement point outside of grid\n", "  Line 3\n"}},
      // A sediment string of two elements in the middle of the north side,
      // which has no open face: the refusal names the first ({e}).
      {"sediment string off the open boundary",
       "DURATION_RUN 1 hrs\nCALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\n"
       "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 0.3\n  WSE_END\nBOUNDARY_END\n"
       "SEDIMENT_FLUX_CELLSTRING sed.h5 Middle\n",
       {"ERROR: Invalid input format for sediment boundary condition\n", "  Group: Middle\n",
        "  Cell {e} has no face on an open boundary\n"}},
      {"observation cell beyond the mesh",
       "DURATION_RUN 1 hrs\nTIME_SERIES_OBS_CELLS_BEGIN\n5\n91\nELEV_OBS_CELLS_END\n",
       {"ERROR: Observation cell is not an active cell\n"}},
      // Nested in a parent run on a triangle mesh (parent.qelcards and
      // parent.2dm): a parent's levels are read from a Cartesian or
      // telescoping grid only. The boundary block opens on line 14.
      {"parent run on a mesh",
       "DURATION_RUN 1 hrs\nSTARTING_DATE_TIME 2026-03-15 08:00:00\n" + qel::test::utm_block +
           "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_NEST\n  WSE_END\n  PARENT_BEGIN\n"
           "    CONTROL_FILE parent.qelcards\n    GRID_FILE parent.2dm\n" +
           qel::test::utm_block + "  PARENT_END\nBOUNDARY_END\n",
       {"ERROR: Parent run on a 2dm mesh cannot drive a nested boundary\n", "  Parent grid file: parent.2dm\n",
        "  Boundary defined on line 14 of the card file\n",
        "  Parent runs must use a Cartesian or telescoping grid, or be ADCIRC runs\n"}},
      // The same parent named by its card file alone: the grid its card file
      // names, not one derived from the card file's name (parent_grid.h5,
      // which no run wrote).
      {"parent run on a mesh named by its card file",
       "DURATION_RUN 1 hrs\nSTARTING_DATE_TIME 2026-03-15 08:00:00\n" + qel::test::utm_block +
           "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_NEST\n  WSE_END\n  PARENT_BEGIN\n"
           "    CONTROL_FILE parent.qelcards\n" +
           qel::test::utm_block + "  PARENT_END\nBOUNDARY_END\n",
       {"ERROR: Parent run on a 2dm mesh cannot drive a nested boundary\n", "  Parent grid file: parent.2dm\n",
        "  Boundary defined on line 14 of the card file\n",
        "  Parent runs must use a Cartesian or telescoping grid, or be ADCIRC runs\n"}},
  };
  for (const auto& row : rows) {
    for (const qel::test::MeshShape shape :
         {qel::test::MeshShape::quad, qel::test::MeshShape::tri, qel::test::MeshShape::mixed}) {
      const KindsMesh m = qel::test::kinds_mesh(shape);
      SCOPED_TRACE(std::string(row.what) + " on the " + m.name);
      TempDir dir;
      dir.write("pts.txt", "x y salinity\n150 150 20\n1150 150 30\n");
      qel::test::XmdfGroupFixture middle;
      middle.group = "Middle";
      middle.cells = {nearest_element(m, 450.0, 280.0), nearest_element(m, 550.0, 280.0)};
      middle.properties = {{"Sed_Times", {0.0f}}, {"Sediment", {1.0f}}};
      qel::test::write_xmdf_groups(dir.file("sed.h5"), {middle});
      write_mesh_parent(dir);
      qel::test::write_kinds_case(dir, m, row.cards);
      const auto before = qel::test::files_in(dir.path());
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      EXPECT_EQ(result.exit_status, 1) << result.output;
      const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
      for (std::string line : row.lines) {
        if (const size_t at = line.find("{e}"); at != std::string::npos)
          line.replace(at, 3, std::to_string(nearest_element(m, 450.0, 280.0)));
        EXPECT_NE(diag.find(line), std::string::npos) << line << diag;
      }
      auto after = before;
      after.push_back("QEL_DIAG.txt");
      std::sort(after.begin(), after.end());
      EXPECT_EQ(qel::test::files_in(dir.path()), after);
    }
  }
}

// The mixed mesh driven by the tide, the triangle mesh by a flux without a
// direction and the triangles of 132 degrees (their skewness correction
// limited) by the tide write the same files on one thread and on four, with
// the cell loops on the team whatever the mesh's size; each summary reports
// the thread count the run was given.
TEST(MeshKindsProgram, OneAndFourThreadsWriteTheSameFiles) {
  const qel::test::TeamOnEveryGrid team(1);
  const std::string tide =
      "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n"
      "    CONSTITUENT M2 0.3 40\n  TIDAL_CONSTITUENTS_END\n";
  const struct {
    qel::test::MeshShape shape;
    std::string body;
    qel::test::NodeMove move;
  } rows[] = {
      {qel::test::MeshShape::mixed, tide, nullptr},
      {qel::test::MeshShape::tri, "  FLUX_BEGIN\n    FLUX_VALUE 5 m^3/s\n  FLUX_END\n", nullptr},
      {qel::test::MeshShape::tri, tide, qel::test::odd_rows_moved(90.0)},
  };
  for (const auto& row : rows) {
    const KindsMesh m = qel::test::kinds_mesh(row.shape, false, 0.0, 0.0, row.move);
    SCOPED_TRACE(m.name);
    std::string text[2];
    std::vector<float> values[2];
    for (int n : {0, 1}) {
      const int threads = n == 0 ? 1 : 4;
      TempDir dir(std::to_string(threads));
      qel::test::write_kinds_case(dir, m,
                                  observed_run(m, "1") +
                                      "TIME_LIST_1 1 0 1 0.5\nWSE_OUT_TIMES_LIST 1\n"
                                      "VEL_OUT_TIMES_LIST 1\nNUM_THREADS " +
                                      std::to_string(threads) + "\n" + boundary(m, row.body));
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output;
      EXPECT_TRUE(qel::test::summary_reports_threads(read_file(dir.file("QEL_DIAG.txt")), threads));
      text[n] = read_file(dir.file("run_eta.txt"));
      for (const char* path : {"/Simulation/Water_Elevation/Values", "/Simulation/Current_Velocity/Values"}) {
        const auto v = qel::test::h5::values<float>(dir.file("run_sol.h5"), path);
        values[n].insert(values[n].end(), v.begin(), v.end());
      }
    }
    EXPECT_FALSE(values[0].empty());
    EXPECT_EQ(text[0], text[1]);
    EXPECT_EQ(values[0], values[1]);
  }
}

namespace {

const std::string m2_tide =
    "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n"
    "    CONSTITUENT M2 0.3 40\n  TIDAL_CONSTITUENTS_END\n";
const std::string five_cubic_metres = "  FLUX_BEGIN\n    FLUX_VALUE 5 m^3/s\n  FLUX_END\n";

// The largest distance of the west elements' levels from the M2 tide of
// m2_tide, from the first hour on.
double tide_miss(const TempDir& dir, const KindsMesh& m) {
  const auto w = qel::test::written_levels(dir.file("run_eta.txt"));
  double miss = 0.0;
  for (size_t k = 0; k < w.times.size(); ++k) {
    if (w.times[k] < 1.0) continue;
    const double tide = 0.3 * std::cos((28.9841042 * w.times[k] - 40.0) * pi / 180.0);
    for (int e : m.west) miss = std::max(miss, std::fabs(w.at(k, e) - tide));
  }
  return miss;
}

// How often `what` stands in `text`.
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// The warning of a mesh whose faces stand too far off their lines of centres.
std::string limited_warning(int faces, const char* angle) {
  return "Skewness correction limited on " + std::to_string(faces) +
         " faces of the mesh\n  Largest weighed angle between centre line and face normal: " + angle + " deg\n";
}

}  // namespace

// The meshes of obtuse elements: the triangle and mixed meshes with the rows
// of nodes at y = 100 and 300 m moved 90 m east (triangles of 132 degrees).
// Driven by the M2 tide for 6 h or by a flux of 5 m^3/s for 2 h, each run
// takes the steps its card asks for, keeps its water, and delivers what an
// independent reckoning says: the tide at the west elements within 0.1 mm,
// the flux's volume to 1e-5 of it. Unlimited, their iterations diverged: 42
// halved steps of 327 and 5.7e-3 % of the water (triangles, tide), 28 of 278
// (mixed, tide), 7 and 4 halved (flux). With the terms limited but the
// correction's gradient still reconstructed on the last iteration's, the
// triangles under the tide halved the step once where the ramp ends (74
// steps, 9.6e-4 % of the water).
TEST(MeshKindsProgram, ObtuseElementsKeepTheirStepAndWater) {
  const struct {
    qel::test::MeshShape shape;
    bool tide;
    int steps;  // the card's: 6 h or 2 h at 300 s
  } rows[] = {{qel::test::MeshShape::tri, true, 72},
              {qel::test::MeshShape::tri, false, 24},
              {qel::test::MeshShape::mixed, true, 72},
              {qel::test::MeshShape::mixed, false, 24}};
  for (const auto& row : rows) {
    const KindsMesh m = qel::test::kinds_mesh(row.shape, false, 0.0, 0.0, qel::test::odd_rows_moved(90.0));
    SCOPED_TRACE(m.name + (row.tide ? ", tide" : ", flux"));
    TempDir dir;
    const std::string hours = row.tide ? "6" : "2";
    qel::test::write_kinds_case(
        dir, m, observed_run(m, hours) + "WATER_BALANCE ON\n" + boundary(m, row.tide ? m2_tide : five_cubic_metres));
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    EXPECT_EQ(count_of(result.output, "Time Step Reduced"), 0);
    EXPECT_EQ(count_of(result.output, "ntime="), row.steps);
    const std::vector<double> error =
        qel::test::last_line_values(read_file(dir.file("QEL_DIAG.txt")), " Cumulative Water Percent Mass Error:");
    ASSERT_EQ(error.size(), 1u);
    EXPECT_LE(std::fabs(error[0]), 1e-5);
    if (row.tide) {
      EXPECT_LT(tide_miss(dir, m), 1e-4);
    } else {
      check_flux_volume(dir, m);
    }
  }
}

// The correction is limited only where a face stands beyond the bound of 50
// degrees: the regular meshes, the triangles of 117 degrees (48.4), the
// parallelograms of the quad mesh moved 90 m (42) and meshes whose nodes
// moved up to 20 m (quads 25 m) by a fixed pattern keep it whole and say
// nothing; the meshes of 132-degree triangles, and triangles whose nodes
// moved up to 25 m, say once how many faces and how far, in the one measure
// the bound is taken in: the angle between a line of centres and its face
// normal, or more where a face's offsets are split where the normal from its
// middle leaves its triangle. (The triangles moved 25 m give 56.5 degrees,
// the most the terms of their two faces weigh, one of them a face whose
// offsets are split; the mesh's own largest angle is 55.9.)
TEST(MeshKindsProgram, SkewnessLimitedOnlyBeyondTheBound) {
  using qel::test::MeshShape;
  const struct {
    const char* what;
    MeshShape shape;
    qel::test::NodeMove move;
    int faces;
    const char* angle;
  } rows[] = {
      {"regular", MeshShape::tri, nullptr, 0, ""},
      {"regular", MeshShape::mixed, nullptr, 0, ""},
      {"117-degree triangles", MeshShape::tri, qel::test::odd_rows_moved(50.0), 0, ""},
      {"117-degree triangles", MeshShape::mixed, qel::test::odd_rows_moved(50.0), 0, ""},
      {"parallelograms", MeshShape::quad, qel::test::odd_rows_moved(90.0), 0, ""},
      {"jittered 25 m", MeshShape::quad, qel::test::jittered(25.0), 0, ""},
      {"jittered 20 m", MeshShape::tri, qel::test::jittered(20.0), 0, ""},
      {"jittered 20 m", MeshShape::mixed, qel::test::jittered(20.0), 0, ""},
      {"jittered 25 m", MeshShape::tri, qel::test::jittered(25.0), 2, "56.5"},
      {"132-degree triangles", MeshShape::tri, qel::test::odd_rows_moved(90.0), 18, "61.0"},
      {"132-degree triangles", MeshShape::mixed, qel::test::odd_rows_moved(90.0), 18, "51.6"},
  };
  for (const auto& row : rows) {
    const KindsMesh m = qel::test::kinds_mesh(row.shape, false, 0.0, 0.0, row.move);
    SCOPED_TRACE(std::string(row.what) + ", " + m.name);
    TempDir dir;
    qel::test::write_kinds_case(dir, m, "DURATION_RUN 0.25 hrs\n" + boundary(m, m2_tide));
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    if (row.faces == 0) {
      EXPECT_EQ(count_of(diag, "Skewness correction limited"), 0) << diag;
    } else {
      EXPECT_EQ(count_of(diag, "Skewness correction limited"), 1) << diag;
      EXPECT_NE(diag.find(limited_warning(row.faces, row.angle)), std::string::npos) << diag;
    }
  }
}

// Cards that change nothing are said once at set-up, naming the card and
// its line, and the run goes on: the slope limiters MINMOD .. MUSCL limit
// the simple and joint cells of a grid, which a mesh has none of, and the
// flow is never averaged across the columns of a grid. Under the tide for
// 3 h each such run writes the levels and velocities of the run without
// it; BJ limits mesh cells and is not warned.
TEST(MeshKindsProgram, CardsWithoutEffectAreWarned) {
  using qel::test::MeshShape;
  const struct {
    const char* what;
    bool mesh;  // else the telescoping grid of the quads' cells
    MeshShape shape;
    std::string card, plain;  // the card, and what stands in its place in the run it matches
    std::string warning;       // from "WARNING: " on; none when empty
  } rows[] = {
      {"minmod limiter on triangles", true, MeshShape::tri, "SLOPE_LIMITER MINMOD\n", "SLOPE_LIMITER NONE\n",
       "Card has no effect on a 2dm mesh: SLOPE_LIMITER MINMOD\n  Card on line 6\n"
       "  The limiters BJ, BJV, LCD and LCDV act on mesh cells\n"},
      {"muscl limiter on quads", true, MeshShape::quad, "SLOPE_LIMITER MUSCL\n", "",
       "Card has no effect on a 2dm mesh: SLOPE_LIMITER MUSCL\n  Card on line 6\n"
       "  The limiters BJ, BJV, LCD and LCDV act on mesh cells\n"},
      {"BJ limiter on triangles", true, MeshShape::tri, "SLOPE_LIMITER BJ\n", "", ""},
      {"flow made 1D on quads", true, MeshShape::quad, "MAKE_FLOW_1D 1\n", "",
       "Card has no effect: MAKE_FLOW_1D\n  Card on line 6\n"},
      {"flow made 1D on the grid", false, MeshShape::quad, "MAKE_FLOW_1D 1\n", "",
       "Card has no effect: MAKE_FLOW_1D\n  Card on line 5\n"},
      {"flow left 2D on the grid", false, MeshShape::quad, "MAKE_FLOW_1D 0\n", "", ""},
  };
  for (const auto& row : rows) {
    const KindsMesh m = qel::test::kinds_mesh(row.shape);
    SCOPED_TRACE(std::string(row.what));
    std::string levels[2];
    std::vector<float> values[2];
    std::string diag;
    for (int n : {0, 1}) {
      TempDir dir(n == 0 ? "card" : "plain");
      const std::string cards = (n == 0 ? row.card : row.plain) + observed_run(m, "3") +
                                "TIME_LIST_1 1 0 3 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n" +
                                boundary(m, m2_tide);
      if (row.mesh) {
        qel::test::write_kinds_case(dir, m, cards);
      } else {
        qel::test::write_grid_case(dir, cards);
      }
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output;
      if (n == 0) diag = read_file(dir.file("QEL_DIAG.txt"));
      levels[n] = read_file(dir.file("run_eta.txt"));
      for (const char* path : {"/Simulation/Water_Elevation/Values", "/Simulation/Current_Velocity/Values"}) {
        const auto v = qel::test::h5::values<float>(dir.file("run_sol.h5"), path);
        values[n].insert(values[n].end(), v.begin(), v.end());
      }
    }
    EXPECT_FALSE(values[0].empty());
    if (row.warning.empty()) {
      EXPECT_EQ(count_of(diag, "Card has no effect"), 0) << diag;
    } else {
      EXPECT_EQ(count_of(diag, "Card has no effect"), 1) << diag;
      EXPECT_NE(diag.find("\nWARNING: " + row.warning), std::string::npos) << diag;
    }
    // The BJ limiter acts on the mesh's cells: its levels are its own.
    const bool acts = row.card.rfind("SLOPE_LIMITER BJ", 0) == 0;
    EXPECT_EQ(values[0] == values[1], !acts);
    EXPECT_EQ(levels[0] == levels[1], !acts);
  }
}

// A nested child partly outside its parent: the quad mesh and the telescoping
// grid of its cells at y 900 .. 1200 m, where the synthetic parent ends at
// y 1000. The two west cells beyond it get no level from the parent (the
// boundary's record of the parent's levels holds -999 for them, the inside
// one the parent's level at its centre) and take that of the inside one:
// said once, with the count and the first of them. Wholly inside (y 300 ..
// 600 m), nothing is said. A child reaching the parent's edge, its end cell's
// centre in the parent's outer cell beyond the outer centres (y 960 of the
// cells to 1000, or y 30 of the cells from 0), lies inside the parent grid:
// that cell too takes no level from the parent and the fill from its
// neighbour, unsaid (it was counted outside: "Cells: 1 of 3").
TEST(MeshKindsProgram, ChildPartlyOutsideItsParentIsWarned) {
  const struct {
    const char* what;
    bool mesh;
    double y0;
    std::string warning;      // from "WARNING: " on, with {line} for the boundary's line
    std::vector<bool> given;  // the west cells, south to north, that take the parent's level
  } rows[] = {
      {"mesh partly outside", true, 900.0,
       "Boundary cells outside the parent grid\n  Boundary defined on line {line}\n  Cells: 2 of 3\n"
       "  First: element 11\n  They take the level of the nearest cell inside\n",
       {true, false, false}},
      {"grid partly outside", false, 900.0,
       "Boundary cells outside the parent grid\n  Boundary defined on line {line}\n  Cells: 2 of 3\n"
       "  First: cell 11\n  They take the level of the nearest cell inside\n",
       {true, false, false}},
      {"mesh inside", true, 300.0, "", {true, true, true}},
      {"grid inside", false, 300.0, "", {true, true, true}},
      {"mesh reaching the parent's north edge", true, 710.0, "", {true, true, false}},
      {"grid reaching the parent's north edge", false, 710.0, "", {true, true, false}},
      {"mesh reaching the parent's south edge", true, -20.0, "", {false, true, true}},
      {"grid reaching the parent's south edge", false, -20.0, "", {false, true, true}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const KindsMesh m = qel::test::kinds_mesh(qel::test::MeshShape::quad, false, 1000.0, row.y0);
    TempDir dir;
    write_parent(dir);
    const std::string cards = observed_run(m, "4") + "STARTING_DATE_TIME 2026-03-15 08:00:00\n" +
                              qel::test::utm_block + boundary(m, nested_body(false));
    if (row.mesh) {
      qel::test::write_kinds_case(dir, m, cards);
    } else {
      char origin[80];
      std::snprintf(origin, sizeof origin, "GRID_ORIGIN_X 1000.0\nGRID_ORIGIN_Y %.1f\n", row.y0);
      qel::test::write_grid_case(dir, origin + cards);
    }
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_EQ(count_of(diag, "Could not fill-in gap"), 0) << diag;
    if (row.warning.empty()) {
      EXPECT_EQ(count_of(diag, "outside the parent grid"), 0) << diag;
    } else {
      int line = 0;
      const auto card_lines = qel::test::lines_of(read_file(dir.file("run.qelcards")));
      for (size_t k = 0; k < card_lines.size() && line == 0; ++k)
        if (card_lines[k] == "BOUNDARY_BEGIN") line = static_cast<int>(k) + 1;
      std::string warning = row.warning;
      warning.replace(warning.find("{line}"), 6, std::to_string(line));
      EXPECT_EQ(count_of(diag, "outside the parent grid"), 1) << diag;
      EXPECT_NE(diag.find("\nWARNING: " + warning), std::string::npos) << diag;
    }
    // What the steps took from the parent: a cell that has its weights the
    // parent's level at its centre, none (-999) the others.
    const auto levels = qel::test::time_series_rows(dir.file("Nest_bnd_wse1.tsd"));
    ASSERT_GE(levels.size(), 16u);
    for (const auto& r : levels) {
      ASSERT_EQ(r.size(), 4u);
      for (size_t k = 0; k < 3; ++k) {
        const size_t e = static_cast<size_t>(m.west[k] - 1);
        if (row.given[k]) {
          EXPECT_NEAR(r[k + 1], parent_level(m.cx[e], m.cy[e], 2.0 + r[0] / 3600.0), 1e-4) << k;
        } else {
          EXPECT_EQ(r[k + 1], -999.0) << k;
        }
      }
    }
  }
}

// A child nested 100 m below the datum in a parent whose levels stand there
// too (the synthetic parent less 100 m) runs as it does at the datum, less
// 100 m: on the quad mesh and on the telescoping grid of its cells, under
// both schemes, its boundary takes the parent's levels and every element's
// level is that at the datum less 100 m within 1 mm at every record. Only
// -999 is no level. (Parent levels of -90 m or lower were taken as none:
// every boundary cell was a gap at every record, "Could not fill-in gap",
// and the child's west cells stayed at their start level.)
TEST(MeshKindsProgram, ChildBelowTheDatumTakesItsParentsLevels) {
  const struct {
    bool mesh;
    const char* scheme;
  } rows[] = {{true, "TWO-LEVEL"}, {false, "TWO-LEVEL"}, {true, "THREE-LEVEL"}, {false, "THREE-LEVEL"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.mesh ? "mesh, " : "grid, ") + row.scheme);
    qel::test::WrittenLevels written[2];
    std::vector<std::vector<float>> taken[2];
    for (const int datum : {0, -100}) {
      SCOPED_TRACE(datum);
      KindsMesh m = qel::test::kinds_mesh(qel::test::MeshShape::quad, false, 1000.0, 300.0);
      const std::string depth = " " + std::to_string(2 - datum) + "\n";
      for (size_t at = m.text.find(" 2\n"); at != std::string::npos; at = m.text.find(" 2\n", at + depth.size()))
        m.text.replace(at, 3, depth);  // the nodes `datum` lower
      TempDir dir;
      qel::test::ParentRun p;
      p.ni = 30;
      p.nj = 10;
      p.start = "2026-03-15 06:00:00";
      p.hours.clear();
      for (int k = 0; k <= 48; ++k) p.hours.push_back(0.25 * k);
      p.level = [datum](float x, float y, double t) { return parent_level(x, y, t) + static_cast<float>(datum); };
      p.current = [](float, float, double) { return std::make_pair(0.2f, -0.1f); };
      qel::test::write_parent_run(dir, p);
      // At rest 0.1 m above the datum: the nodes of the mesh, the cells of
      // the grid.
      const int values = row.mesh ? 44 : 30;
      std::string ic = "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " + std::to_string(values) + "\nNC " +
                       std::to_string(values) + "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
      for (int k = 0; k < values; ++k) ic += (datum == 0 ? "0.1\n" : "-99.9\n");
      dir.write("ic.dat", ic + "ENDDS\n");
      const std::string cards = observed_run(m, "2") + "STARTING_DATE_TIME 2026-03-15 08:00:00\nTEMPORAL_SCHEME " +
                                row.scheme + "\nINITIAL_CONDITION_FILE ic.dat\n" + qel::test::utm_block +
                                boundary(m, nested_body(false));
      if (row.mesh) {
        qel::test::write_kinds_case(dir, m, cards);
      } else {
        qel::test::write_grid_case(dir, "GRID_ORIGIN_X 1000.0\nGRID_ORIGIN_Y 300.0\n" + cards);
        dir.write("run.tel", qel::test::tel_grid_text(10, 3, [datum](int) { return 2.0 - datum; }));
      }
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output;
      const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
      EXPECT_EQ(count_of(diag, "Could not fill-in gap"), 0);
      EXPECT_EQ(count_of(diag, "WARNING"), 0) << diag.substr(0, 3000);
      // The parent's level at each boundary cell's centre.
      const auto levels = qel::test::time_series_rows(dir.file("Nest_bnd_wse1.tsd"));
      ASSERT_GE(levels.size(), 8u);
      for (const auto& r : levels) {
        ASSERT_EQ(r.size(), 4u);
        for (size_t k = 0; k < 3; ++k) {
          const size_t e = static_cast<size_t>(m.west[k] - 1);
          EXPECT_NEAR(r[k + 1], parent_level(m.cx[e], m.cy[e], 2.0 + r[0] / 3600.0) + datum, 1e-4) << k;
        }
      }
      taken[datum == 0 ? 0 : 1] = levels;
      written[datum == 0 ? 0 : 1] = qel::test::written_levels(dir.file("run_eta.txt"));
    }
    ASSERT_EQ(written[1].times, written[0].times);
    ASSERT_GE(written[0].times.size(), 8u);
    for (size_t r = 0; r < written[0].times.size(); ++r)
      for (size_t e = 0; e < written[0].values[r].size(); ++e)
        EXPECT_NEAR(written[1].values[r][e], written[0].values[r][e] - 100.0, 1e-3) << r << " " << e;
  }
}
