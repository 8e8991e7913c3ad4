// Rain and evaporation under both time schemes, run by the qel program: the
// water held (counted from the restart block, with the share the three-level
// time term carries) changes by what fell less what evaporated, the balance books that change, and the volume residual a
// modeller sees does not count the rain as an error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "flow/basin_program.h"
#include "support/mesh_fixtures.h"
#include "support/tidal_mesh_case.h"

using namespace qel::test;

namespace {

// An all-dry plain of 10 x 3 cells of 100 m, its bed 1 m above the datum.
Basin dry_plain() {
  return Basin{10, 3, 100.0f, 100.0f, [](int, int) { return -1.0f; }, [](int, int) { return -2.0; }};
}

// A flat basin of 10 x 3 cells of 100 m, 0.12 to 0.30 m deep from west to
// east, which evaporation empties.
Basin shallow_flat() {
  return Basin{10, 3, 100.0f, 100.0f, [](int i, int) { return 0.12f + 0.02f * static_cast<float>(i - 1); },
               [](int, int) { return 0.0; }};
}

}  // namespace

// The three-level time term read each step's rain in the last level change
// and extrapolated a third of it again, step after step: the basin stored
// 1.5 times the rain (114.88 of 76.80 m^3) and an evaporating flat lost all
// its water while the balance booked two thirds of it. Under both schemes,
// at the datum and far below it, on wetting shores and on dry land, the
// water held changes by what the balance books as fallen less evaporated,
// the balance's storage is that change, and rain alone is that which fell.
TEST(RainProgram, BothSchemesStoreWhatFellLessWhatEvaporated) {
  struct Case {
    const char* name;
    Basin basin;
    std::string cards;
    double rate;  // m/hr, rain less evaporation
    double hours;
  };
  const std::string basin_cards = "HYDRO_TIMESTEP 10\nMANNINGS_N_CONSTANT 0.025\n";
  const std::string beach_cards = "HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.02\n";
  const Case cases[] = {
      {"basin, 1 mm/h", datum_basin(0.0), basin_cards + "RAIN_VALUE 0.001 m/hr\n", 0.001, 0.5},
      {"basin at -100 m, 1 mm/h", datum_basin(-100.0), basin_cards + "RAIN_VALUE 0.001 m/hr\n", 0.001, 0.5},
      {"basin at -100 m, 36 mm/h", datum_basin(-100.0), basin_cards + "RAIN_VALUE 0.036 m/hr\n", 0.036, 0.5},
      {"beach, 36 mm/h", beach(), beach_cards + "RAIN_VALUE 0.036 m/hr\n", 0.036, 1.0},
      {"beach, evaporation 36 mm/h", beach(), beach_cards + "EVAPORATION_VALUE 0.036 m/hr\n", -0.036, 2.0},
      {"dry plain, 50 mm/h", dry_plain(), beach_cards + "RAIN_VALUE 0.05 m/hr\n", 0.05, 2.0},
  };
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + scheme);
      const Basin& b = c.basin;
      TempDir dir;
      const std::string hours = std::to_string(c.hours);
      const auto result = run_basin(dir, b,
                                    c.cards + "TEMPORAL_SCHEME " + scheme + "\nDURATION_RUN " + hours +
                                        "\nWATER_BALANCE ON\nTIME_LIST_1 1 0 " + hours + " " + hours +
                                        "\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME " + hours + "\n");
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const double fell = c.rate * b.area() * b.cells() * c.hours;
      const std::string hot = dir.file("Hot_Start.h5");
      const bool three_level = std::string(scheme) == "THREE-LEVEL";
      const double change = held_water(b, hot) + (three_level ? three_level_share(b, hot) : 0.0) - starting_water(b);
      const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
      ASSERT_EQ(balance.cumulative.size(), 5u);
      const double storage = balance.cumulative[0], evaporated = balance.cumulative[2];
      const double precipitation = balance.cumulative[3];
      // The balance prints four digits.
      const double printed = 6e-4 * std::fabs(fell);
      EXPECT_NEAR(storage, change, printed);
      EXPECT_NEAR(change, precipitation + evaporated, printed);
      EXPECT_LT(std::fabs(balance.percent), 1e-3);
      if (c.rate > 0.0) {
        EXPECT_NEAR(change, fell, 1e-5 * fell);
      } else {
        // Evaporation takes only the water there is.
        EXPECT_LE(evaporated, 0.0);
        EXPECT_GE(change, fell - printed);
      }
    }
  }
}

namespace {

// A closed basin of 20 x 20 squares of 100 m, its level at `datum` at rest,
// the bed of each column `bed(x)` m above the datum at the column's west
// (x) and east (x + 100 m) sides: on a Cartesian grid the cell's bed is the
// mean of the two; on a 2dm mesh of quads the nodes of each side stand
// there and a cell takes the mean of its corners.
struct ClosedBasin {
  bool mesh;
  double datum;
  std::function<double(double x)> bed;
  Basin basin() const {
    const double d = datum;
    const auto z = bed;
    return Basin{20, 20, 100.0f, 100.0f,
                 [=](int i, int) { return static_cast<float>(-d - 0.5 * (z(100.0 * (i - 1)) + z(100.0 * i))); },
                 [=](int, int) { return d; }};
  }
  std::string name() const { return std::string(mesh ? "mesh" : "grid") + " at " + std::to_string(datum) + " m"; }
};

// Runs the closed basin under `cards`, from its level at rest or, when
// `start` is given, from that hot-start file.
template <class Dir>
ProgramResult run_closed_basin(const Dir& dir, const ClosedBasin& c, const std::string& cards,
                               const std::string& start = "") {
  Basin b = c.basin();
  std::string initial;
  if (!start.empty()) {
    std::filesystem::copy_file(start, dir.file("start.h5"), std::filesystem::copy_options::overwrite_existing);
    b.level = nullptr;
    initial = "INITIAL_CONDITION_FILE start.h5\n";
  }
  if (!c.mesh) return run_basin(dir, b, cards + initial);
  const double d = c.datum;
  const auto z = c.bed;
  dir.write("mesh.2dm", mesh_quad_text(20, 20, 100.0, [=](double x) { return -d - z(x); }));
  if (start.empty()) {
    dir.write("ic.dat", ascii_level(Basin{21, 21, 100.0f, 100.0f, b.depth, b.level}));
    initial = "INITIAL_CONDITION_FILE ic.dat\n";
  }
  dir.write("run.qelcards", "GRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n" + cards + initial +
                                "END_PARAMETERS\n");
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

// 20 mm/h of rain under a ramp of 1 h on the closed basin, salt at 20 ppt.
std::string closed_basin_rain(const std::string& scheme, int step, double hours) {
  std::ostringstream s;
  s.precision(10);
  s << "HYDRO_TIMESTEP " << step << "\nTEMPORAL_SCHEME " << scheme << "\nDURATION_RUN " << hours
    << "\nDURATION_RAMP 1 hrs\nMANNINGS_N_CONSTANT 0.025\nRAIN_VALUE 0.02 m/hr\nWATER_BALANCE ON\n"
       "CALC_SALINITY ON\nSALINITY_IC 20\nTIME_LIST_1 1 0 "
    << hours << " " << hours << "\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\n";
  return s.str();
}

// What fell on the closed basin by `hours` at steps of `step` s, as a depth:
// each step brings 20 mm/h times the ramp at its end.
double rain_on_closed_basin(int step, double hours) {
  double fell = 0.0;
  for (int n = 1; n * step <= hours * 3600.0 + 1e-6; ++n) {
    const double t = n * step / 3600.0;
    fell += 0.02 * (0.5 - 0.5 * std::cos(pi * std::min(t, 1.0))) * step / 3600.0;
  }
  return fell;
}

// The water the restart block holds, with the three-level time term's share.
double closed_basin_water(const Basin& b, const std::string& hot, bool three_level) {
  return held_water(b, hot) + (three_level ? three_level_share(b, hot) : 0.0);
}

}  // namespace

// Land dry at the start holds the water its level gives it, none where the
// level lies below its bed: it held the film, the drying depth of 0.05 m,
// which became water when the land wetted. A closed basin of dry land under
// 110.8 mm of rain ended every cell 160.8 mm deep, the balance reading 0 %;
// with its western half 2 m deep it ended 100,033 m^3 above its water and
// the rain. Now the dry basin ends at the depth of the rain the balance
// booked, within 1 mm, in every cell, on the grid and the mesh, under both
// schemes, at 300 and 600 s, at the datum and 100 m below; the half-dry one
// holds its water and the rain, its salt (none in the rain, none on the dry
// land) kept, and continues from its hot start at 3 h as the whole run.
TEST(RainProgram, DryLandHoldsTheWaterOfItsLevelNotTheFilm) {
  const auto dry = [](double) { return 1.0; };
  const auto half = [](double x) { return x < 1000.0 ? -2.0 : 0.0; };
  for (const bool mesh : {false, true})
    for (const double datum : {0.0, -100.0})
      for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"})
        for (const int step : {300, 600}) {
          const ClosedBasin c{mesh, datum, dry};
          SCOPED_TRACE("dry " + c.name() + ", " + scheme + ", " + std::to_string(step) + " s");
          TempDir dir;
          const auto result = run_closed_basin(dir, c, closed_basin_rain(scheme, step, 6.0) + "HOT_START_TIME 6\n");
          ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
          const Basin b = c.basin();
          const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
          ASSERT_EQ(balance.cumulative.size(), 5u);
          const double booked = balance.cumulative[3] / (b.area() * b.cells());
          EXPECT_NEAR(booked, rain_on_closed_basin(step, 6.0), 1e-4);
          const auto held = held_state(b, dir.file("Hot_Start.h5"));
          for (int j = 1; j <= b.nj; ++j)
            for (int i = 1; i <= b.ni; ++i) ASSERT_NEAR(held.depth[b.at(i, j)], booked, 1e-3) << i << " " << j;
        }
  for (const bool mesh : {false, true})
    for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
      const ClosedBasin c{mesh, 0.0, half};
      SCOPED_TRACE("half-dry " + c.name() + ", " + scheme);
      const bool three_level = std::string(scheme) == "THREE-LEVEL";
      TempDir root;
      const RunDir whole(root, "whole"), second(root, "second");
      const auto result = run_closed_basin(whole, c, closed_basin_rain(scheme, 300, 6.0) + "HOT_START_TIME 3\n");
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const auto next = run_closed_basin(second, c, closed_basin_rain(scheme, 300, 6.0) + "HOT_START_TIME 6\n",
                                         whole.file("Hot_Start.h5"));
      ASSERT_EQ(next.exit_status, 0) << next.output.substr(next.output.size() > 2000 ? next.output.size() - 2000 : 0);
      expect_same_last_outputs(whole, second, {"Water_Elevation", "Salinity"});
      const Basin b = c.basin();
      const std::string hot = second.file("Hot_Start.h5");
      const double start = starting_water(b);
      const double fell = rain_on_closed_basin(300, 6.0) * b.area() * b.cells();
      EXPECT_NEAR(closed_basin_water(b, hot, three_level) - start, fell, 1e-6 * start);
      EXPECT_NEAR(held_salt(b, hot, three_level), 20.0 * start, 1e-6 * 20.0 * start);
    }
}

// A hot-start file whose restart block holds no held depths (written by a
// build before the block kept them, and without the mark of held water):
// its dry cells hold the water of the level the file writes for them, none
// where it writes them dry, not the film nor the level it carries over dry
// land. The dry basin written after its first step (its rain then some
// 3e-5 m, held by its dry cells) and continued from such a file ends at the
// depth of the rain that fell after it, to 2e-6 m (it ended at the depth of
// all its rain, to 1e-3 m, when its dry cells held their carried level).
TEST(RainProgram, HotStartWithoutHeldDepthsGivesDryLandItsLevelsWater) {
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    SCOPED_TRACE(scheme);
    const ClosedBasin c{false, 0.0, [](double) { return 1.0; }};
    TempDir root;
    const RunDir first(root, "first"), second(root, "second");
    const auto result = run_closed_basin(first, c, closed_basin_rain(scheme, 300, 300.0 / 3600.0) +
                                                       "HOT_START_TIME 0.0833333333\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    {
      h5::Handle f(H5Fopen(first.file("Hot_Start.h5").c_str(), H5F_ACC_RDWR, H5P_DEFAULT), H5Fclose);
      ASSERT_GE(H5Ldelete(f.get(), "/Restart/Flow/hdry", H5P_DEFAULT), 0);
      ASSERT_GE(H5Ldelete(f.get(), "/Restart/Flow/held_water", H5P_DEFAULT), 0);
      ASSERT_GE(H5Ldelete(f.get(), "/Restart/Flow/field_list", H5P_DEFAULT), 0);
    }
    const auto next = run_closed_basin(second, c, closed_basin_rain(scheme, 300, 6.0) + "HOT_START_TIME 6\n",
                                       first.file("Hot_Start.h5"));
    ASSERT_EQ(next.exit_status, 0) << next.output.substr(next.output.size() > 2000 ? next.output.size() - 2000 : 0);
    const Basin b = c.basin();
    const double fell = rain_on_closed_basin(300, 6.0) - rain_on_closed_basin(300, 300.0 / 3600.0);
    const auto held = held_state(b, second.file("Hot_Start.h5"));
    for (int j = 1; j <= b.nj; ++j)
      for (int i = 1; i <= b.ni; ++i) ASSERT_NEAR(held.depth[b.at(i, j)], fell, 2e-6) << i << " " << j;
  }
}

// Evaporation faster than a shallow flat holds water: a wet cell gives no
// more than the water above its bed. Its level went below the bed, the flat
// ended holding -149 m^3 of its 63,000 and the balance booked 561 m^3 more
// evaporation than the water lost. (Cells kept wet by a neighbour at their
// bed are drained below it and given back the difference as they dry, some
// 40 m^3 here, which the balance books as an error of 0.05 %.)
TEST(RainProgram, EvaporationTakesNoMoreThanTheWaterThere) {
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    SCOPED_TRACE(scheme);
    const Basin b = shallow_flat();
    TempDir dir;
    const auto result = run_basin(dir, b,
                                  std::string("HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.02\nEVAPORATION_VALUE 0.2 m/hr\n"
                                              "DURATION_RUN 1.5\nWATER_BALANCE ON\nTIME_LIST_1 1 0 1.5 1.5\n"
                                              "WSE_OUT_TIMES_LIST 1\nHOT_START_TIME 1.5\nTEMPORAL_SCHEME ") +
                                      scheme + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const double start = starting_water(b), end = held_water(b, dir.file("Hot_Start.h5"));
    EXPECT_GE(end, -1e-6 * start);
    const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
    ASSERT_EQ(balance.cumulative.size(), 5u);
    EXPECT_NEAR(balance.cumulative[2], end - start, 1e-3 * start);
  }
}

// The volume residual written for each cell books the rain where the level
// took it: it counted one step's rain in every cell (7.3e-3 % at 36 mm/h
// against 5.6e-7 % without rain), under both schemes.
TEST(RainProgram, VolumeResidualDoesNotCountTheRain) {
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    double largest[2] = {0.0, 0.0};
    for (const int rain : {0, 1}) {
      SCOPED_TRACE(std::string(scheme) + (rain ? ", rain" : ", dry weather"));
      TempDir dir;
      const auto result = run_basin(dir, datum_basin(0.0),
                                    std::string(rain ? "RAIN_VALUE 0.036 m/hr\n" : "") + "TEMPORAL_SCHEME " + scheme +
                                        "\nHYDRO_TIMESTEP 10\nDURATION_RUN 0.5\nMANNINGS_N_CONSTANT 0.025\n"
                                        "TIME_LIST_1 1 0 0.5 0.05\nWSE_OUT_TIMES_LIST 1\nVOL_RES_OUTPUT ON\n");
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      for (const auto& step : dataset_steps(dir, "Vol_Per_Err"))
        for (const float r : step) largest[rain] = std::max(largest[rain], std::fabs(double(r)));
    }
    EXPECT_GT(largest[0], 0.0) << scheme;
    EXPECT_LE(largest[1], 2.0 * largest[0]) << scheme << ": " << largest[0] << " " << largest[1];
  }
}

namespace {

// The beach under 36 mm/h of rain, three levels, with salt and sediment,
// for `hours`, an output at its middle and end: its shore wets and dries as
// the rain runs off.
std::string rainy_beach_cards(const std::string& hours, const std::string& half) {
  return "HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.02\nTEMPORAL_SCHEME THREE-LEVEL\nRAIN_VALUE 0.036 m/hr\n"
         "CALC_SALINITY ON\nSALINITY_IC 20\nCALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\n"
         "SEDIMENT_GRAIN_SIZE 0.15 mm\nGLOBAL_SEDIMENT_BALANCE ON\nWATER_BALANCE ON\nDURATION_RUN " + hours +
         "\nTIME_LIST_1 1 0 " + hours + " " + half +
         "\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n";
}

// The lines of the last water balance of a diagnostic file, and of the
// sediment balance after it when there is one.
std::string last_balances(const std::string& diag) {
  const size_t from = diag.rfind(" Water Balance Volumes");
  if (from == std::string::npos) return std::string();
  size_t end = diag.find(" Cumulative Sediment Percent Mass Error:", from);
  if (end == std::string::npos) end = diag.find(" Cumulative Water Percent Mass Error:", from);
  const size_t to = end == std::string::npos ? std::string::npos : diag.find('\n', end);
  return to == std::string::npos ? std::string() : diag.substr(from, to - from);
}

std::vector<std::vector<float>> all_datasets(const std::string& file) {
  std::vector<std::vector<float>> values;
  for (const std::string& name : h5::children(file, "/Simulation"))
    values.push_back(h5::values<float>(file, "/Simulation/" + name + "/Values"));
  return values;
}

// The restart fields that carry rain, wetting and the held contents.
std::vector<std::vector<float>> restart_fields(const std::string& file) {
  std::vector<std::vector<float>> values;
  for (const char* name : {"/Restart/Flow/p", "/Restart/Flow/prem", "/Restart/Flow/p2", "/Restart/Flow/prem2",
                           "/Restart/Flow/hdry", "/Restart/Salinity/sal", "/Restart/Salinity/sal_rem",
                           "/Restart/Salinity/sal_held", "/Restart/Flow/hrain"})
    values.push_back(h5::values<float>(file, name));
  return values;
}

}  // namespace

namespace {

// A beach of a 2dm mesh: 40 x 12 squares of 100 m, each cut along its
// south-west/north-east diagonal (the south-east triangle first), the bed
// from 2 m deep at the west side to 4 m above the datum at the east; an M2
// tide of 0.8 m on the west elements, an XMDF cell string bringing 30 ppt.
// The cards of the run follow `cards`.
template <class Dir>
void write_triangle_beach(const Dir& dir, const std::string& cards) {
  write_tidal_mesh_case(dir, mesh_triangle_text(40, 12, 100.0, [](double x) { return 2.0 - 6.0 * x / 4000.0; }),
                        triangle_mesh_west(40, 12), 30.0f, "HYDRO_TIMESTEP 60 sec\n" + cards);
}

// The water the restart block of the triangle beach says it holds, m^3,
// with the share the three-level time term carries: each element 5,000
// m^2, its bed the mean of its nodes'.
double triangle_beach_water(const std::string& hot_file, bool three_level) {
  const auto iwet = h5::values<int>(hot_file, "/Restart/Flow/iwet");
  const auto p = h5::values<float>(hot_file, "/Restart/Flow/p");
  const auto prem = h5::values<float>(hot_file, "/Restart/Flow/prem");
  const auto hdry = h5::values<float>(hot_file, "/Restart/Flow/hdry");
  const std::vector<double> area(960, 5000.0);
  std::vector<double> bed;
  double v = 0.0;
  for (int e = 0; e < 960; ++e) {
    const int i = (e / 2) % 40;  // its column of squares
    bed.push_back(-(2.0 - 6.0 * (i + (e % 2 == 0 ? 2.0 / 3.0 : 1.0 / 3.0)) / 40.0));
    const size_t c = static_cast<size_t>(e);
    v += area[c] * (iwet[c] == 1 ? (double(p[c]) + prem[c]) * level_per_pressure - bed[c] : double(hdry[c]));
  }
  return v + (three_level ? three_level_share(area, bed, hot_file) : 0.0);
}

// A run written to a hot-start file at `hot` hours and its continuation to
// `end` from that file, under a rain of the same or another rate: on the
// closed beach of 40 x 3 cells (dt 30 s, no ramp unless the cards give one)
// or on the triangle beach (dt 60 s, ramp 0.5 h).
struct Continuation {
  std::string name;
  bool mesh;
  std::string scheme;
  std::string cards;        // both runs'
  double rain, then_rain;   // m/hr, before and after the hot start
  double ramp_hours;        // of the beach's rain
  double hot, end;          // hours
};

std::string rain_card(double rate) {
  if (rate == 0.0) return "";
  std::ostringstream s;
  s << "RAIN_VALUE " << rate << " m/hr\n";
  return s.str();
}

std::vector<Continuation> continuations() {
  std::vector<Continuation> rows;
  const std::string salt_and_sediment = "CALC_SALINITY ON\nSALINITY_IC 20\nCALC_SEDIMENT_TRANSPORT ON\n"
                                        "TRANSPORT_FORMULA VAN_RIJN\nSEDIMENT_GRAIN_SIZE 0.15 mm\n"
                                        "GLOBAL_SEDIMENT_BALANCE ON\n";
  const std::string beach_cards = "HYDRO_TIMESTEP 30\nMANNINGS_N_CONSTANT 0.02\nWATER_BALANCE ON\n";
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    // Written mid-run while the rain runs off a drying shore, salt and
    // sediment in the water.
    rows.push_back({"beach with salt and sediment", false, scheme, beach_cards + salt_and_sediment, 0.036, 0.036, 0.0,
                    0.3, 0.6});
    // 36 mm/h for 1 h, then none or 10 mm/h for 1 h.
    for (const double then : {0.0, 0.01})
      rows.push_back({"beach", false, scheme, beach_cards, 0.036, then, 0.0, 1.0, 2.0});
    // Rain whose ramp runs on across the hot start.
    rows.push_back({"beach under a 0.5 h ramp", false, scheme, beach_cards + "DURATION_RAMP 0.5 hrs\n", 0.036, 0.036,
                    0.5, 0.25, 1.0});
    // 20 mm/h on the tide, written at 3 h and continued to 6 h (under two
    // levels at 1 h, to 2 h).
    const double hot = std::string(scheme) == "THREE-LEVEL" ? 3.0 : 1.0;
    rows.push_back({"triangle beach with salt and sediment", true, scheme,
                    "CALC_SALINITY ON\nSALINITY_IC 30\nCALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\n", 0.02,
                    0.02, 0.5, hot, 2.0 * hot});
    for (const double then : {0.0, 0.01})
      rows.push_back({"triangle beach with salt", true, scheme, "CALC_SALINITY ON\nSALINITY_IC 30\n", 0.02, then, 0.5,
                      0.5, 1.0});
  }
  return rows;
}

// The run's cards: its rain, its outputs (at the hot start and at the end)
// and `more`.
std::string continuation_cards(const Continuation& c, double rain, const std::string& more) {
  std::ostringstream s;
  s << "TEMPORAL_SCHEME " << c.scheme << "\n" << c.cards << rain_card(rain) << "DURATION_RUN " << c.end
    << "\nTIME_LIST_1 1 0 " << c.end << " " << c.hot
    << "\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n" << more;
  return s.str();
}

template <class Dir>
ProgramResult run_continuation(const Dir& dir, const Continuation& c, double rain, const std::string& more) {
  if (c.mesh) {
    write_triangle_beach(dir, continuation_cards(c, rain, more));
    return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  }
  Basin b = beach();
  if (more.find("INITIAL_CONDITION_FILE") != std::string::npos) b.level = nullptr;
  return run_basin(dir, b, continuation_cards(c, rain, more));
}

// What fell on the closed beach by `hours`, m^3: each step of 30 s brings
// its rate times the ramp at its end (half a cosine over the ramp).
double fell_on_beach(const Continuation& c, double hours) {
  double v = 0.0;
  for (int n = 1; n * 30.0 <= hours * 3600.0 + 1e-6; ++n) {
    const double t = n * 30.0 / 3600.0;
    const double ramp = c.ramp_hours > 0.0 ? 0.5 - 0.5 * std::cos(pi * std::min(t, c.ramp_hours) / c.ramp_hours) : 1.0;
    v += (t <= c.hot + 1e-9 ? c.rain : c.then_rain) * ramp * 30.0 / 3600.0;
  }
  return v * beach().area() * beach().cells();
}

}  // namespace

// A run continued from its hot-start file ends as the whole run, salt and
// sediment with it: the older level with the previous step's rain, the held
// salt and load and the salinity gradient a mesh's next step reads are in
// the restart state (without the gradient a triangle beach continued at 3 h
// wrote 2-4e-6 ppt apart at 1-3 nodes an output, under either scheme).
// Continued without rain, the first step carried the last rainy step's rise
// forward once more under three levels: the beach held 36 m^3 (a step's
// rain over its wet cells times tcoef3) more than fell, and the balance did
// not book it. Every continuation stores what fell, and the balance's
// storage is what the restart block holds.
TEST(RainProgram, RainyThreeLevelBeachContinuesBitForBit) {
  for (const Continuation& c : continuations()) {
    SCOPED_TRACE(c.name + ", " + c.scheme + ", then " + std::to_string(c.then_rain) + " m/hr");
    TempDir root;
    const RunDir whole(root, "whole"), second(root, "second");
    // A continuation under another rain is compared with the run at its hot start.
    const bool same = c.then_rain == c.rain;
    Continuation until_hot = c;
    if (!same) until_hot.end = c.hot;
    const auto first = run_continuation(whole, until_hot, c.rain, "HOT_START_TIME " + std::to_string(c.hot) + "\n");
    ASSERT_EQ(first.exit_status, 0) << first.output.substr(first.output.size() > 2000 ? first.output.size() - 2000 : 0);
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
    const auto next = run_continuation(second, c, c.then_rain,
                                       "INITIAL_CONDITION_FILE restart.h5\nHOT_START_TIME " + std::to_string(c.end) +
                                           "\n");
    ASSERT_EQ(next.exit_status, 0) << next.output.substr(next.output.size() > 2000 ? next.output.size() - 2000 : 0);
    const std::string diag = read_file(second.file("QEL_DIAG.txt"));
    if (same) {
      expect_same_last_outputs(whole, second, {"Water_Elevation"});
      if (c.cards.find("SALINITY") != std::string::npos) expect_same_last_outputs(whole, second, {"Salinity"});
      if (c.cards.find("SEDIMENT") != std::string::npos)
        expect_same_last_outputs(whole, second, {"Concentration", "Morphology_Change"});
      const std::string balances = last_balances(read_file(whole.file("QEL_DIAG.txt")));
      EXPECT_FALSE(balances.empty());
      EXPECT_EQ(last_balances(diag), balances);
    }
    const std::string hot = second.file("Hot_Start.h5");
    const auto balance = last_balance(diag);
    ASSERT_EQ(balance.cumulative.size(), 5u);
    if (c.mesh) {
      // Water crosses the open side: over the continuation the restart
      // block's water changes by what the balance books, as printed (four
      // digits).
      if (same) continue;
      const auto at_hot = last_balance(read_file(whole.file("QEL_DIAG.txt")));
      ASSERT_EQ(at_hot.cumulative.size(), 5u);
      const bool three_level = c.scheme == "THREE-LEVEL";
      const double change =
          triangle_beach_water(hot, three_level) - triangle_beach_water(second.file("restart.h5"), three_level);
      const double booked = balance.cumulative[0] - at_hot.cumulative[0];
      EXPECT_NEAR(change, booked, 6e-4 * (std::fabs(balance.cumulative[0]) + std::fabs(at_hot.cumulative[0])));
      // What the steps' sweeps leave: +-0.05 m^3 of the 7,000 a step moves.
      EXPECT_LT(std::fabs(balance.percent), 2e-4);
      continue;
    }
    const Basin b = beach();
    const bool three_level = c.scheme == "THREE-LEVEL";
    const double held = held_water(b, hot) + (three_level ? three_level_share(b, hot) : 0.0) - starting_water(b);
    const double fell = fell_on_beach(c, c.end);
    EXPECT_NEAR(held, fell, 1e-6 * fell);
    EXPECT_NEAR(balance.cumulative[0], held, 6e-4 * fell);
    EXPECT_NEAR(balance.cumulative[3], fell, 6e-4 * fell);
  }
}

// One thread and four on the team give the same datasets and restart state
// (its first twelve steps, in which the shore dries).
TEST(RainProgram, RainyThreeLevelBeachIsTheSameOnOneAndFourThreads) {
  TeamOnEveryGrid team;
  std::vector<std::vector<float>> datasets[2], restart[2];
  for (const int threads : {1, 4}) {
    TempDir dir(std::to_string(threads));
    const auto result =
        run_basin(dir, beach(), rainy_beach_cards("0.1", "0.05") + "HOT_START_TIME 0.1\nNUM_THREADS " +
                                    std::to_string(threads) + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("QEL_TEAM_MIN_CELLS"), std::string::npos);
    datasets[threads == 1 ? 0 : 1] = all_datasets(dir.file("run_sol.h5"));
    restart[threads == 1 ? 0 : 1] = restart_fields(dir.file("Hot_Start.h5"));
  }
  ASSERT_GE(datasets[0].size(), 4u);
  EXPECT_EQ(datasets[0], datasets[1]);
  EXPECT_EQ(restart[0], restart[1]);
}

namespace {

// The closed rain beach: 12 x 4 km, the bed from 10 m deep at the west to
// 1.5 m above the datum at the east (10 - 11.5 x / 12 km), the water at the
// datum from rest, so that its eastern 1.6 km start dry; 20 mm/h of rain
// under a ramp of 1 h. On a Cartesian grid of 60 x 20 cells of 200 m, or on
// a 2dm mesh of 60 x `rows` node cells whose columns shrink from 370 m at
// the west to 92 m at the east, quads in the western 16 columns, each other
// cell cut into two triangles.
Basin rain_beach_grid() {
  return Basin{60, 20, 200.0f, 200.0f,
               [](int i, int) { return 10.0f - 11.5f * (200.0f * static_cast<float>(i) - 100.0f) / 12000.0f; }};
}

// The x of the rain beach mesh's 61 node columns: 60 columns shrinking
// from 370 m at the west to 92 m at the east over 12 km.
std::vector<double> rain_beach_columns() {
  constexpr int nx = 60;
  std::vector<double> x{0.0};
  double total = 0.0;
  for (int i = 0; i < nx; ++i) total += 370.0 * std::pow(92.0 / 370.0, i / (nx - 1.0));
  for (int i = 0; i < nx; ++i) x.push_back(x.back() + 370.0 * std::pow(92.0 / 370.0, i / (nx - 1.0)) * 12000.0 / total);
  return x;
}

std::string rain_beach_mesh(int rows) {
  constexpr int nx = 60;
  const std::vector<double> x = rain_beach_columns();
  auto node = [&](int i, int j) { return 1 + i + j * (nx + 1); };
  std::ostringstream s;
  s.precision(10);
  s << "MESH2D\n";
  int e = 0;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      if (i < 16) {
        s << "E4Q " << ++e << ' ' << a << ' ' << b << ' ' << c << ' ' << d << " 1\n";
      } else {
        s << "E3T " << ++e << ' ' << a << ' ' << b << ' ' << c << " 1\n";
        s << "E3T " << ++e << ' ' << a << ' ' << c << ' ' << d << " 1\n";
      }
    }
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= nx; ++i)
      s << "ND " << node(i, j) << ' ' << x[static_cast<size_t>(i)] << ' ' << 4000.0 * j / rows << ' '
        << 10.0 - 11.5 * x[static_cast<size_t>(i)] / 12000.0 << "\n";
  return s.str();
}

// The closed rain beach under `cards`, on the mesh or on the Cartesian grid.
ProgramResult run_rain_beach(const TempDir& dir, bool mesh, const std::string& cards) {
  if (!mesh) return run_basin(dir, rain_beach_grid(), cards);
  dir.write("mesh.2dm", rain_beach_mesh(30));
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n" + cards + "END_PARAMETERS\n");
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

// The balance of each step, as its first current line prints it: storage,
// efflux, evaporation, precipitation, balance.
std::vector<std::vector<double>> step_balances(const std::string& diag) {
  std::vector<std::vector<double>> steps;
  const std::string label = " Water Balance Volumes, cu m";
  for (size_t at = diag.find(label); at != std::string::npos; at = diag.find(label, at + 1))
    steps.push_back(numbers_on(diag, diag.find("\n Current ", at), "Current"));
  return steps;
}

}  // namespace

// A step whose outer iterations end between their targets and their
// maxima is kept only when it keeps its water; else it is taken again with
// half the step. On the rain beach at 600 s the second step, its residuals
// rising as the rain wets the whole dry beach at once, was kept with 126
// m^3 of the 40,000 that fell in it missing on the mesh (26.6 on the
// Cartesian grid), to the end of the run. Every step now keeps what fell,
// to the round-off of the printed balance, under both schemes.
TEST(RainProgram, RainBeachKeepsItsWaterInEveryStep) {
  struct Case {
    const char* name;
    bool mesh;
    const char* step;
  };
  const Case cases[] = {{"grid, 600 s", false, "600"}, {"grid, 300 s", false, "300"}, {"mesh, 600 s", true, "600"}};
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + scheme);
      TempDir dir;
      const std::string cards = std::string("HYDRO_TIMESTEP ") + c.step + "\nDURATION_RUN 0.5\nDURATION_RAMP 1 hrs\n" +
                                "MANNINGS_N_CONSTANT 0.025\nRAIN_VALUE 0.02 m/hr\nWATER_BALANCE ON\nTEMPORAL_SCHEME " +
                                scheme + "\n";
      const ProgramResult result = run_rain_beach(dir, c.mesh, cards);
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
      const auto steps = step_balances(diag);
      ASSERT_GE(steps.size(), 3u);
      // The balance sums each step's volumes in single precision: over
      // these cells of equal rain it rounds by up to some 4e-5 of a step's.
      double fell = 0.0;
      for (const auto& step : steps) {
        ASSERT_EQ(step.size(), 5u);
        fell += step[3];
        EXPECT_LE(std::fabs(step[4]), 1e-4 * step[3] + 1e-3) << step[3];
      }
      const auto balance = last_balance(diag);
      ASSERT_EQ(balance.cumulative.size(), 5u);
      EXPECT_LE(std::fabs(balance.cumulative[4]), 1e-5 * fell);
    }
}

// The rain beach's mesh at 600 s under three levels, whose steps are taken
// again where they would not keep their water, gives the same datasets and
// restart state on one thread and on four, its loops on the team. Over 6 h:
// in the first 2 h it took a step again (near 1.9 h, as the rain wets the
// whole beach at once) while a dry cell that its neighbours' water reached
// waited for half a drying depth more; wetting at the drying depth, it
// takes none again there (it halves 6 times in 6 h).
TEST(RainProgram, RainBeachStepsTakenAgainAreTheSameOnOneAndFourThreads) {
  TeamOnEveryGrid team;
  std::vector<std::vector<float>> values[2], restart[2];
  for (const int threads : {1, 4}) {
    TempDir dir(std::to_string(threads));
    dir.write("mesh.2dm", rain_beach_mesh(30));
    dir.write("run.qelcards",
              "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 600\n"
              "DURATION_RUN 6\nDURATION_RAMP 1 hrs\nMANNINGS_N_CONSTANT 0.025\nRAIN_VALUE 0.02 m/hr\n"
              "WATER_BALANCE ON\nTEMPORAL_SCHEME THREE-LEVEL\nTIME_LIST_1 1 0 6 0.5\nWSE_OUT_TIMES_LIST 1\n"
              "VEL_OUT_TIMES_LIST 1\nHOT_START_TIME 6\nNUM_THREADS " +
                  std::to_string(threads) + "\nEND_PARAMETERS\n");
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_NE(result.output.find("Recalculating"), std::string::npos);
    values[threads == 1 ? 0 : 1] = solution_values(dir);
    for (const char* name : {"/Restart/Flow/p", "/Restart/Flow/prem", "/Restart/Flow/hdry", "/Restart/Flow/u"})
      restart[threads == 1 ? 0 : 1].push_back(h5::values<float>(dir.file("Hot_Start.h5"), name));
  }
  expect_same_values(values[0], values[1]);
  EXPECT_EQ(restart[0], restart[1]);
}

// Rain falling on the beach runs off as a sheet at the drying depth, where
// the bed friction outweighs the time term many times over. With the
// friction's speed lagged by an outer iteration, the iterations swung about
// the sheet's velocity and ended between their targets and maxima step
// after step, and each such step halved the next: on the Cartesian grid
// 6 h took 79 steps for the card's 72 at 300 s under two levels, and 67
// for 36 at 600 s under three (30 of them taken again). On the mesh the
// sheet's cells went dry and wet again step after step, each entering its
// step without friction: 130 steps for 72 under two levels, 116 under
// three. The runs now take the card's steps (the mesh under two levels
// halves once, where the rain wets the whole beach at once), and every
// step keeps its water.
TEST(RainProgram, RainBeachTakesTheCardsSteps) {
  struct Case {
    bool mesh;
    const char* scheme;
    int step;  // s
    int halvings;  // the most allowed
  };
  const Case cases[] = {{false, "TWO-LEVEL", 300, 0},
                        {false, "THREE-LEVEL", 300, 0},
                        {false, "THREE-LEVEL", 600, 0},
                        {true, "THREE-LEVEL", 300, 0},
                        {true, "TWO-LEVEL", 300, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mesh ? "mesh, " : "grid, ") + c.scheme + ", " + std::to_string(c.step) + " s");
    TempDir dir;
    const std::string cards = "HYDRO_TIMESTEP " + std::to_string(c.step) +
                              "\nDURATION_RUN 6\nDURATION_RAMP 1 hrs\nMANNINGS_N_CONSTANT 0.025\n"
                              "RAIN_VALUE 0.02 m/hr\nWATER_BALANCE ON\nTEMPORAL_SCHEME " +
                              c.scheme + "\n";
    const ProgramResult result = run_rain_beach(dir, c.mesh, cards);
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_LE(halvings(result.output), c.halvings);
    const auto steps = step_balances(read_file(dir.file("QEL_DIAG.txt")));
    if (c.halvings == 0) {
      EXPECT_EQ(steps.size(), static_cast<size_t>(6 * 3600 / c.step));
    }
    for (const auto& step : steps) {
      ASSERT_EQ(step.size(), 5u);
      EXPECT_LE(std::fabs(step[4]), 1e-4 * step[3] + 1e-3) << step[3];
    }
  }
}

// A closed basin of 20 x 8 squares of 500 m, 5 m deep below `datum`, its
// water at the datum at rest, as a Cartesian grid or a 2dm mesh of the
// squares each cut into two triangles; 1 mm/h of rain raises it evenly and
// should move nothing. The ghost cell behind a wall took the wall cell's
// level but not its remainder below p's last digit, so each wall face met
// half the wall cell's remainder as a step in the gradient: 100 m below the
// datum, where that digit is 6e-5 m^2/s^2, a push of up to 6e-8 m/s^2 on
// every wall cell (the triangles moved at 3.3e-4 to 7.5e-4 m/s after 12 h
// under either scheme; at the datum 4e-7 m/s). The Cartesian cells, whose
// wall faces take the cell's level without its gradient, keep 8e-8 m/s.
TEST(RainProgram, RainOnAClosedBasinFarBelowTheDatumMovesNothing) {
  struct Case {
    const char* name;
    bool triangles;
    double datum;
    int step;  // s
  };
  const Case cases[] = {
      {"grid at -100 m", false, -100.0, 300},
      {"triangles at the datum", true, 0.0, 300},
      {"triangles at -100 m", true, -100.0, 300},
      {"triangles at -100 m at 600 s", true, -100.0, 600},
  };
  const int ni = 20, nj = 8;
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + scheme);
      TempDir dir;
      const std::string cards = "RAIN_VALUE 0.001 m/hr\nMANNINGS_N_CONSTANT 0.025\nHYDRO_TIMESTEP " +
                                std::to_string(c.step) + "\nDURATION_RUN 12\nHOT_START_TIME 12\nTEMPORAL_SCHEME " +
                                scheme + "\nTIME_LIST_1 1 0 12 12\nWSE_OUT_TIMES_LIST 1\n";
      int ncells = ni * nj;
      ProgramResult result;
      if (c.triangles) {
        std::ostringstream mesh;
        mesh.precision(12);
        mesh << "MESH2D\n";
        auto node = [&](int i, int j) { return 1 + i + j * (ni + 1); };
        int e = 0;
        for (int j = 0; j < nj; ++j)
          for (int i = 0; i < ni; ++i) {
            mesh << "E3T " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << " 1\n";
            mesh << "E3T " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j + 1) << ' ' << node(i, j + 1) << " 1\n";
          }
        for (int j = 0; j <= nj; ++j)
          for (int i = 0; i <= ni; ++i)
            mesh << "ND " << node(i, j) << ' ' << 500 * i << ' ' << 500 * j << ' ' << 5.0 - c.datum << "\n";
        ncells = e;
        std::ostringstream level;
        const int nodes = (ni + 1) * (nj + 1);
        level << "DATASET\nOBJTYPE \"mesh2d\"\nBEGSCL\nND " << nodes << "\nNC " << nodes
              << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
        for (int k = 0; k < nodes; ++k) level << c.datum << "\n";
        level << "ENDDS\n";
        dir.write("mesh.2dm", mesh.str());
        dir.write("ic.dat", level.str());
        dir.write("run.qelcards", "GRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n"
                                  "INITIAL_CONDITION_FILE ic.dat\n" + cards + "END_PARAMETERS\n");
        result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      } else {
        const double datum = c.datum;
        const Basin b{ni, nj, 500.0f, 500.0f, [=](int, int) { return static_cast<float>(5.0 - datum); },
                      [=](int, int) { return datum; }};
        result = run_basin(dir, b, cards);
      }
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const std::string hot = dir.file("Hot_Start.h5");
      const auto u = h5::values<float>(hot, "/Restart/Flow/u"), v = h5::values<float>(hot, "/Restart/Flow/v");
      ASSERT_GE(u.size(), static_cast<size_t>(ncells));
      float fastest = 0.0f;
      for (int cell = 0; cell < ncells; ++cell) fastest = std::max(fastest, std::hypot(u[cell], v[cell]));
      EXPECT_LT(fastest, 1e-6f);
    }
  }
}

namespace {

// The tidal rain beach: the rain beach's mesh (60 x 30 node cells over 12 x
// 4 km, columns from 370 m at the west to 92 m at the east, quads in the
// western 16) with its inner nodes moved by up to a quarter cell and a
// tenth of its other cells cut along the longer diagonal, drawn from a
// fixed sequence; an M2 tide of 0.5 m at 30 ppt on the west elements, a
// river of 100 m^3/s of fresh water through the north-edge triangles
// between x = 8.4 and 9.36 km, 10 m/s of wind from 225 degrees, 10 mm/h of
// rain, salinity from 30; run under `cards`.
ProgramResult run_tidal_rain_beach(const TempDir& dir, const std::string& cards) {
  constexpr int nx = 60, rows = 30;
  uint64_t state = 1;
  const auto draw = [&state] {
    state = (state * 1103515245u + 12345u) % 2147483648u;
    return static_cast<double>(state) / 2147483648.0;
  };
  const std::vector<double> x = rain_beach_columns();
  const double dy = 4000.0 / rows;
  const auto node = [](int i, int j) { return 1 + i + j * (nx + 1); };
  std::vector<double> X((nx + 1) * (rows + 1) + 1), Y(X.size());
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= nx; ++i) {
      double xx = x[static_cast<size_t>(i)], yy = dy * j;
      if (0 < i && i < nx && 0 < j && j < rows) {
        const double cw = std::min(x[static_cast<size_t>(i)] - x[static_cast<size_t>(i - 1)],
                                   x[static_cast<size_t>(i + 1)] - x[static_cast<size_t>(i)]);
        xx += (-0.25 + 0.5 * draw()) * cw;
        yy += (-0.25 + 0.5 * draw()) * dy;
      }
      X[static_cast<size_t>(node(i, j))] = xx;
      Y[static_cast<size_t>(node(i, j))] = yy;
    }
  const auto dist = [&](int p, int q) {
    return std::hypot(X[static_cast<size_t>(p)] - X[static_cast<size_t>(q)], Y[static_cast<size_t>(p)] - Y[static_cast<size_t>(q)]);
  };
  std::ostringstream s;
  s.precision(10);
  s << "MESH2D\n";
  std::vector<int> west, river;
  int e = 0;
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < nx; ++i) {
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), d = node(i, j + 1);
      if (i < 16) {
        s << "E4Q " << ++e << ' ' << a << ' ' << b << ' ' << c << ' ' << d << " 1\n";
        if (i == 0) west.push_back(e);
        continue;
      }
      const bool shorter_ac = dist(a, c) <= dist(b, d);
      const bool longer = draw() < 0.1;
      if (shorter_ac != longer) {
        s << "E3T " << ++e << ' ' << a << ' ' << b << ' ' << c << " 1\n";
        s << "E3T " << ++e << ' ' << a << ' ' << c << ' ' << d << " 1\n";
      } else {
        s << "E3T " << ++e << ' ' << a << ' ' << b << ' ' << d << " 1\n";
        s << "E3T " << ++e << ' ' << b << ' ' << c << ' ' << d << " 1\n";
      }
      const double middle = 0.5 * (x[static_cast<size_t>(i)] + x[static_cast<size_t>(i + 1)]);
      if (j == rows - 1 && middle >= 8400.0 && middle <= 9360.0) river.push_back(e);
    }
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= nx; ++i) {
      const auto n = static_cast<size_t>(node(i, j));
      s << "ND " << n << ' ' << X[n] << ' ' << Y[n] << ' ' << 10.0 - 11.5 * X[n] / 12000.0 << "\n";
    }
  dir.write("mesh.2dm", s.str());
  write_xmdf_groups(dir.file("strings.h5"),
                    {{"West", west, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {30.0f, 30.0f}}}},
                     {"River", river, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {0.0f, 0.0f}}}}});
  dir.write("speed.xys", "XYS 1 2\n0 10\n100 10\n");
  dir.write("direction.xys", "XYS 2 2\n0 225\n100 225\n");
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nGRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nDURATION_RAMP 1 hrs\n"
            "MANNINGS_N_CONSTANT 0.025\nRAIN_VALUE 0.01 m/hr\nWATER_BALANCE ON\nWIND_SPEED_CURVE speed.xys\n"
            "WIND_DIRECTION_CURVE direction.xys\nCALC_SALINITY ON\nSALINITY_IC_CONSTANT 30\n" + cards +
            "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
            "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 0.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
            "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 River\n  FLUX_BEGIN\n    FLUX_VALUE 100.0\n  FLUX_END\nBOUNDARY_END\n"
            "END_PARAMETERS\n");
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

// Each step of the diagnostic file as its last outer iteration left it:
// whether it was kept (the next step has a later number), and its pressure
// and largest velocity norms.
struct StepEnd {
  int number;
  bool kept;
  double rp, rvel;
};
std::vector<StepEnd> step_ends(const std::string& diag) {
  std::vector<StepEnd> steps;
  for (size_t at = diag.find("ntime="); at != std::string::npos; at = diag.find("ntime=", at + 1)) {
    std::istringstream line(diag.substr(at + 6, diag.find('\n', at) - at - 6));
    StepEnd s{};
    line >> s.number;
    const size_t next = diag.find('\n', at) + 1;
    std::istringstream norms(diag.substr(next, diag.find('\n', next) - next));
    int iteration = 0;
    double ru = 0.0, rv = 0.0;
    norms >> iteration >> s.rp >> ru >> rv;
    s.rvel = std::max(ru, rv);
    if (!steps.empty()) steps.back().kept = steps.back().number < s.number;
    s.kept = true;
    steps.push_back(s);
  }
  return steps;
}

}  // namespace

// A step whose last outer iteration ended above its maximum norms is taken
// again with half the step, however far its norms fell from the second
// iteration's. Kept when they fell two to ten times, the second step of the
// tidal rain beach at 600 s (its pressure norm 0.46 against a maximum of
// 0.001) carried the water uphill onto the strip that had just wetted and
// left cells up to half a metre below their beds, and the run went on at
// steps of 9 s (162 steps in 2 h); their deficits, refilled by rain and
// fresh water, later wrote salinities of -500 ppt. Both schemes: no step is
// kept above its maxima, and every step keeps its water to the
// round-off of its sweeps.
TEST(RainProgram, StepsAboveTheirMaximaAreTakenAgain) {
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    SCOPED_TRACE(scheme);
    TempDir dir;
    const auto result =
        run_tidal_rain_beach(dir, std::string("HYDRO_TIMESTEP 600\nDURATION_RUN 0.5\nTEMPORAL_SCHEME ") + scheme + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    const auto steps = step_ends(diag);
    ASSERT_GE(steps.size(), 3u);
    for (const StepEnd& s : steps) {
      if (!s.kept) continue;
      EXPECT_LE(s.rp, 1e-3) << "step " << s.number;
      EXPECT_LE(s.rvel, 1e-2) << "step " << s.number;
    }
    // What the sweeps of a step within its targets leave unbalanced: some
    // 2e-6 of the water the step moves, here up to 6e5 m^3.
    for (const auto& step : step_balances(diag)) {
      ASSERT_EQ(step.size(), 5u);
      EXPECT_LE(std::fabs(step[4]), 1e-5 * (std::fabs(step[0]) + std::fabs(step[1]) + step[3])) << step[0];
    }
  }
}

// The tidal rain beach for 12 h at 300 s. Under rain its drying strips went
// dry and wet again step after step, entering each step without friction
// at the edge of drying, and the outer iterations ended short of their
// targets: the run halved its step 48 times under two levels (242 steps
// for the card's 144) and 32 under three. It now halves as often as the
// tide alone makes it, give or take a wetting of the beach (7 and 2 times,
// 151 and 146 steps; without the rain 5 and 150 under two levels), and
// keeps its water. The gap left for a dry cell holding only its own rain
// keeps these steps: a cell that a wet neighbour's water reaches wets at
// the drying depth. (Two levels halved 5 times in 150 steps before the
// face depth over a fall passed in proportion between the two cells' water
// and water climbed over a fall's edge only from what the cell below holds.)
TEST(RainProgram, TidalRainBeachKeepsItsStep) {
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    SCOPED_TRACE(scheme);
    TempDir dir;
    const auto result =
        run_tidal_rain_beach(dir, std::string("HYDRO_TIMESTEP 300\nDURATION_RUN 12\nTEMPORAL_SCHEME ") + scheme + "\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    EXPECT_LE(halvings(result.output), 8);
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    EXPECT_LE(step_balances(diag).size(), 160u);
    const auto balance = last_balance(diag);
    ASSERT_FALSE(std::isnan(balance.percent));
    EXPECT_LT(std::fabs(balance.percent), 1e-5);
  }
}

namespace {

// The water a run's book says its cells stored since the start, m^3: the
// cumulative storage of the restart block's clock, with what it keeps below
// the total's last digit when it keeps it.
double booked_storage(const std::string& hot_file) {
  double storage = h5::values<double>(hot_file, "/Restart/Clock/wb_storage").at(0);
  for (const std::string& name : h5::children(hot_file, "/Restart/Clock"))
    if (name == "wb_storage_rem") storage += h5::values<double>(hot_file, "/Restart/Clock/wb_storage_rem").at(0);
  return storage;
}

// The water the restart block holds with the share the three-level time
// term carries, m^3.
double restart_water(const Basin& b, const std::string& hot_file) {
  return held_water(b, hot_file) + three_level_share(b, hot_file);
}

}  // namespace

// The storm shore under rain at steps of 2 s: its dry cells took each
// step's rain into their held depths in single precision, some 1e-4 of
// the held depth's last digit, rounded away step after step (0.22 to 0.26
// m^3 made in an hour), and the balance added each step's volumes to its
// running totals in single precision, whose last digit is 4e-3 m^3 at
// 5e4 m^3 (its cumulative storage 0.59 m^3 above the water the cells
// gained on the grid, the rain it booked 0.87 m^3 below what fell): the
// cumulative error read 2.8e-3 % on the grid and 1.4e-3 to 1.5e-3 % on the
// mesh, against 0 to 6e-6 % at 20 s. The water gained is counted from the
// restart blocks of the run and of its first step.
TEST(RainProgram, StormShoreBooksTheWaterItHoldsAtShortSteps) {
  struct Row {
    const char* scheme;
    StormBasin basin;
    const char* dt;
  };
  const Row rows[] = {{"THREE-LEVEL", {}, "2"},         {"TWO-LEVEL", {}, "2"},
                      {"THREE-LEVEL", {0.0, true}, "2"}, {"TWO-LEVEL", {0.0, true}, "2"},
                      {"THREE-LEVEL", {}, "20"},        {"TWO-LEVEL", {0.0, true}, "20"},
                      {"TWO-LEVEL", {-100.0, false}, "2"}};
  for (const Row& row : rows) {
    const std::string scheme = row.scheme;
    SCOPED_TRACE(scheme + ", " + row.basin.name() + ", dt " + row.dt);
    const std::string cards = "HYDRO_TIMESTEP " + std::string(row.dt) + "\nTEMPORAL_SCHEME " + scheme +
                              "\nCALC_SALINITY ON\nSALINITY_IC 20\nWATER_BALANCE ON\nRAIN_VALUE 0.036 m/hr\n";
    TempDir dir, first("first");
    const auto result = run_storm(dir, row.basin,
                                  cards + "DURATION_RUN 1\nTIME_LIST_1 1 0 1 1\nWSE_OUT_TIMES_LIST 1\nHOT_START_TIME 1\n");
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    std::ostringstream one_step;
    one_step.precision(17);
    one_step << std::stod(row.dt) / 3600.0;
    const auto started =
        run_storm(first, row.basin, cards + "DURATION_RUN " + one_step.str() + "\nHOT_START_TIME " + one_step.str() + "\n");
    ASSERT_EQ(started.exit_status, 0);
    const Basin b = row.basin.basin();
    const std::string hot = dir.file("Hot_Start.h5"), hot1 = first.file("Hot_Start.h5");
    const double start = restart_water(b, hot1) - booked_storage(hot1);
    const double gained = restart_water(b, hot) - start;
    EXPECT_NEAR(booked_storage(hot), gained, 0.05);
    // What fell: 0.036 m/h over the basin, each step's at the ramp of the
    // step's end (half a cosine over the first half hour).
    const double dt = std::stod(row.dt);
    double ramped = 0.0;  // s
    for (int n = 1; n * dt <= 3600.0 + 1e-9; ++n) ramped += dt * (n * dt >= 1800.0 ? 1.0 : 0.5 - 0.5 * std::cos(pi * n * dt / 1800.0));
    EXPECT_NEAR(gained, 0.036 / 3600.0 * b.area() * b.cells() * ramped, 0.05);
    const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
    EXPECT_LE(std::fabs(balance.percent), 1e-4);
  }
}
