// The regression corpus of bad input: small cases, each of which once
// crashed the program, hung it, took all the memory or ran on a value no run
// can use without a word, run through qel. Every case must end the run with
// exit status 1 and its message, from "ERROR: " on, on the console and in the
// diagnostic file.
//
// Adding a case: one row in the table below. Its card file is written as
// "run.qelcards" (END_PARAMETERS is added); text files are written beside it
// ("run.tel" is the grid a card file without grid cards reads); binary files
// are made by `make`. A '@' in a message line stands for the case's directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "io/xmdf.h"
#include "support/xmdf_fixture.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;

namespace {

// Two telescoping cells of 10 m, 1.5 and 2.5 m deep.
const std::string two_cells_tel =
    "two cells\n0 0 0 2\n1 5 5 10 10 0 0 2 0 0 0 0 0 1.5\n2 15 5 10 10 0 0 0 0 0 0 1 0 2.5\n";
const std::pair<std::string, std::string> tel_grid = {"run.tel", two_cells_tel};

// The Cartesian grid file "g.h5" and the cards that read it.
const std::string cartesian_cards =
    "GRID_FILE g.h5\nBATHYMETRY_DATASET g.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n";

// A Cartesian grid file of ni x nj cells of 10 m whose cell types (or depths)
// are a chunked dataset of which only `written_chunks` chunks of 1000 values
// were ever written: the rest reads back as fill values.
std::function<void(const qel::test::TempDir&)> unwritten_grid(int ni, int nj, bool types, int written_chunks) {
  return [=](const qel::test::TempDir& dir) {
    const std::string file = dir.file("g.h5");
    qel::test::write_grid_file(file, qel::test::uniform_grid(ni, nj, 10.0f, 10.0f, [](int, int) { return 2.0f; }));
    const unsigned long long n = static_cast<unsigned long long>(ni) * static_cast<unsigned long long>(nj);
    if (types) {
      qel::test::declare_unwritten_dataset(file, "MyGrid/PROPERTIES/CellTypes", true, {n}, 1000, written_chunks);
    } else {
      qel::test::declare_unwritten_dataset(file, "MyGrid/Datasets/Depth/Values", false, {1, n}, 1000,
                                           written_chunks);
    }
  };
}

// A huge Cartesian grid named by a small file: only its edges are stored.
std::function<void(const qel::test::TempDir&)> huge_unwritten_grid(int ni, int nj) {
  return [=](const qel::test::TempDir& dir) {
    const std::string file = dir.file("g.h5");
    qel::test::GridFixture g = qel::test::uniform_grid(ni, 1, 10.0f, 10.0f, [](int, int) { return 2.0f; });
    g.coords_j = g.coords_i;
    g.coords_j.resize(static_cast<size_t>(nj));
    qel::test::write_grid_file(file, g);
    const unsigned long long n = static_cast<unsigned long long>(ni) * static_cast<unsigned long long>(nj);
    qel::test::declare_unwritten_dataset(file, "MyGrid/PROPERTIES/CellTypes", true, {n}, 100000);
    qel::test::declare_unwritten_dataset(file, "MyGrid/Datasets/Depth/Values", false, {1, n}, 100000);
  };
}

// The lines of a value refused at its card by the range check.
std::vector<std::string> out_of_range(const std::string& card, const std::string& value, const std::string& range) {
  return {"Value of card out of range:", card, "  Value: " + value, "  Range: " + range};
}

// A time step and a duration, for the cases refused as the run is set up.
const std::string timed = "HYDRO_TIMESTEP 60\nDURATION_RUN 1\n";

// Sediment transport of one grain size, and the cards that read the series
// of group "In" of the explicit flux string file "s.h5".
const std::string sediment_on = "CALC_SEDIMENT_TRANSPORT ON\n";
const std::string flux_string_cards =
    timed + sediment_on + "SEDIMENT_GRAIN_SIZE 0.2\nSEDIMENT_FLUX_CELLSTRING s.h5 In\n";

const std::string grain_range = "  A grain size must lie between 0.001 and 1000 mm";
const std::string adaptation_rule = "  An adaptation length or time must be finite and larger than 0";

// The file "s.h5" of one flux string whose total inflow series holds `rates`
// at 0, 1, 2, ... hours.
std::function<void(const qel::test::TempDir&)> inflow_series(std::vector<float> rates) {
  return [=](const qel::test::TempDir& dir) {
    hid_t fid = -1, gid = -1;
    ASSERT_EQ(xmdf::create_file(dir.file("s.h5"), true, fid), 0);
    ASSERT_EQ(xmdf::create_group(fid, "In", gid), 0);
    std::vector<float> times;
    for (size_t n = 0; n < rates.size(); ++n) times.push_back(static_cast<float>(n));
    const int count = static_cast<int>(rates.size());
    xmdf::write_property_float(gid, "Sed_Times", count, times.data());
    xmdf::write_property_float(gid, "Sediment", count, rates.data());
    const int cells[] = {1};
    xmdf::write_property_int(gid, "Cells", 1, cells);
    xmdf::close_group(gid);
    xmdf::close_file(fid);
  };
}

// A water-level boundary along the east side of a 2 x 2 grid, string
// "Mouth" of "b.h5", whose salinity series holds `values` at 0, 1, 2, ...
// hours; salinity is computed.
const std::pair<std::string, std::string> square_grid = {"run.tel", qel::test::tel_grid_text(2, 2)};
const std::string salt_mouth_cards = timed +
                                     "CALC_SALINITY ON\nSALINITY_IC 30\nBOUNDARY_BEGIN\n  CELLSTRING b.h5 Mouth\n"
                                     "  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\nBOUNDARY_END\n";
std::function<void(const qel::test::TempDir&)> salt_mouth(std::vector<float> values) {
  return [=](const qel::test::TempDir& dir) {
    hid_t fid = -1, gid = -1;
    ASSERT_EQ(xmdf::create_file(dir.file("b.h5"), true, fid), 0);
    ASSERT_EQ(xmdf::create_group(fid, "Mouth", gid), 0);
    std::vector<float> times;
    for (size_t n = 0; n < values.size(); ++n) times.push_back(static_cast<float>(n));
    const int count = static_cast<int>(values.size());
    xmdf::write_property_float(gid, "Sal_Times", count, times.data());
    xmdf::write_property_float(gid, "Salinity", count, values.data());
    const int cells[] = {2, 4};
    xmdf::write_property_int(gid, "Cells", 2, cells);
    xmdf::close_group(gid);
    xmdf::close_file(fid);
  };
}

// The hot-start file "restart.h5" of the two cells run for three steps of
// 60 s, then changed by `edit` (given the open file); and the cards that
// continue from it.
const std::string continued_cards = timed + "INITIAL_CONDITION_FILE restart.h5\n";
std::function<void(const qel::test::TempDir&)> hot_start(std::function<void(hid_t)> edit) {
  return [=](const qel::test::TempDir& dir) {
    const std::filesystem::path writer = dir.path() / "writer";
    std::filesystem::create_directories(writer);
    std::ofstream((writer / "run.tel").string()) << two_cells_tel;
    std::ofstream((writer / "run.qelcards").string())
        << "HYDRO_TIMESTEP 60\nDURATION_RUN 0.05\nHOT_START_TIME 0.05\nEND_PARAMETERS\n";
    const auto written = run_program(qel_program(), {(writer / "run.qelcards").string()}, "", writer.string() + "/");
    ASSERT_EQ(written.exit_status, 0) << written.output;
    std::filesystem::copy_file(writer / "Hot_Start.h5", dir.file("restart.h5"));
    std::filesystem::remove_all(writer);
    hid_t fid = -1;
    ASSERT_GE(xmdf::open_file(dir.file("restart.h5"), false, fid), 0);
    edit(fid);
    xmdf::close_file(fid);
  };
}

// The field `name` of restart block `block` given `value` (in its first
// place, for an array).
template <class T>
std::function<void(const qel::test::TempDir&)> restart_value(const std::string& block, const std::string& name,
                                                              T value) {
  return hot_start([=](hid_t fid) {
    hid_t group = -1;
    ASSERT_GE(xmdf::open_group(fid, "Restart/" + block, group), 0);
    int count = 0;
    ASSERT_GE(xmdf::property_length(group, name, count), 0) << name;
    if constexpr (std::is_same_v<T, int>) {
      std::vector<int> values(static_cast<size_t>(count));
      ASSERT_GE(xmdf::read_property_int(group, name, count, values.data()), 0);
      values[0] = value;
      ASSERT_GE(xmdf::write_property_int(group, name, count, values.data()), 0);
    } else {
      std::vector<float> values(static_cast<size_t>(count));
      ASSERT_GE(xmdf::read_property_float(group, name, count, values.data()), 0);
      values[0] = value;
      ASSERT_GE(xmdf::write_property_float(group, name, count, values.data()), 0);
    }
    xmdf::close_group(group);
  });
}
template <class T>
std::function<void(const qel::test::TempDir&)> restart_clock(const std::string& name, T value) {
  return restart_value("Clock", name, value);
}

// The restart field at `path` (below "Restart/") deleted.
std::function<void(const qel::test::TempDir&)> restart_without(const std::string& path) {
  return hot_start([=](hid_t fid) { ASSERT_GE(H5Ldelete(fid, ("Restart/" + path).c_str(), H5P_DEFAULT), 0); });
}

// The time of the hot-start water level given `hours`.
std::function<void(const qel::test::TempDir&)> state_time(double hours) {
  return hot_start([=](hid_t fid) {
    const hid_t times = H5Dopen2(fid, "Datasets/Water_Elevation/Times", H5P_DEFAULT);
    ASSERT_GE(times, 0);
    std::vector<double> t(1);
    ASSERT_GE(H5Dread(times, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, t.data()), 0);
    t.back() = hours;
    ASSERT_GE(H5Dwrite(times, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, t.data()), 0);
    H5Dclose(times);
  });
}

std::vector<std::string> missing_field(const std::string& block, const std::string& field) {
  return {"A field of the restart state is missing", "  File: @restart.h5", "  Block: " + block, "  Field: " + field};
}

// Small 2dm meshes: a square of two triangles (nodes 1 to 4) and elements
// added to it; node 5 to 7 a triangle's corners 100 m away.
const std::string mesh_cards = "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 1\nGRID_FILE mesh.2dm\n";
std::pair<std::string, std::string> mesh(const std::string& elements, const std::string& nodes =
                                                                          "ND 1 0 0 2\nND 2 10 0 2\nND 3 10 10 2\n"
                                                                          "ND 4 0 10 2\nND 5 100 0 2\n"
                                                                          "ND 6 110 0 2\nND 7 110 10 2\n") {
  return {"mesh.2dm", "MESH2D\n" + elements + nodes};
}
// Two quadrilaterals side by side, nodes 1 to 3 along y = 0 and 4 to 6 along
// y = 10; node 5 at `y5`.
std::string quad_nodes(const std::string& y5) {
  return "ND 1 0 0 2\nND 2 10 0 2\nND 3 20 0 2\nND 4 0 10 2\nND 5 10 " + y5 + " 2\nND 6 20 10 2\n";
}
std::vector<std::string> bad_element(int line, int element, const std::string& why) {
  const auto field = [](int n) { return std::string(13 - std::to_string(n).size(), ' ') + std::to_string(n); };
  return {"Problem reading 2dm file", "  File: @mesh.2dm", "  Line:" + field(line), "  Element:" + field(element),
          why};
}

// Wind field files: a 2 x 2 field grid over the two cells, one snapshot an
// hour.
const std::string field_grid = "WIND_PRESSURE_GRID_PARAM 2 2 100 -100 200 400\nWIND_PRESSURE_TIME_INCREMENT 1 hrs\n";

std::vector<std::string> unusable_clock(const std::string& field) {
  return {"The restart state holds a value no run can use", "  File: @restart.h5", "  Block: Clock",
          "  Field: " + field};
}

struct Case {
  std::string name;
  std::string cards;                                       // the card file "run.qelcards"
  std::vector<std::pair<std::string, std::string>> files;  // further text files
  std::function<void(const qel::test::TempDir&)> make;     // further binary files
  std::vector<std::string> lines;                          // the message, from "ERROR: " on
  int memory_limit_mb = 0;                                 // the run's address space, when limited
};

const std::vector<Case>& corpus() {
  static const std::vector<Case> cases = {
      // Output time lists named by the salinity and meteorological cards.
      {"salinity list number at the largest integer", "SALT_OUT_TIMES_LIST 2147483647\n", {tel_grid}, nullptr,
       {"Invalid value for card:", "SALT_OUT_TIMES_LIST", "  Value must be a time list number from 0 to 4"}},
      {"salinity list number beyond the lists", "SALT_OUT_TIMES_LIST 5\n", {tel_grid}, nullptr,
       {"Invalid value for card:", "SALT_OUT_TIMES_LIST", "  Value must be a time list number from 0 to 4"}},
      {"wind list number negative", "WIND_OUT_TIMES_LIST -1\n", {tel_grid}, nullptr,
       {"Invalid value for card:", "WIND_OUT_TIMES_LIST", "  Value must be a time list number from 0 to 4"}},
      {"wind list number beyond the lists", "WIND_OUT_TIMES_LIST 7\n", {tel_grid}, nullptr,
       {"Invalid value for card:", "WIND_OUT_TIMES_LIST", "  Value must be a time list number from 0 to 4"}},

      // Counts that would size arrays beyond what the file holds.
      {"Cartesian grid of 10000 x 10000 cells never written", cartesian_cards, {},
       huge_unwritten_grid(10000, 10000),
       {"Problem reading grid file", "  File: @g.h5", "  Object: MyGrid/PROPERTIES/CellTypes",
        "  Cells: 100000000", "  The file holds no values for some of the cells"}},
      {"Cartesian cell types written in part", cartesian_cards, {}, unwritten_grid(100, 30, true, 2),
       {"Problem reading grid file", "  File: @g.h5", "  Object: MyGrid/PROPERTIES/CellTypes", "  Cells: 3000",
        "  The file holds no values for some of the cells"}},
      {"Cartesian depths written in part", cartesian_cards, {}, unwritten_grid(100, 30, false, 1),
       {"Problem reading grid file", "  File: @g.h5", "  Object: MyGrid/Datasets/Depth", "  Cells: 3000",
        "  The file holds no values for some of the cells"}},
      {"wind grid of 12 x 2147483647 nodes",
       "WIND_PRESSURE_SINGLE_FILE wind.txt\nWIND_PRESSURE_GRID_PARAM 12 2147483647 100 0 10 10\n",
       {tel_grid, {"wind.txt", "0 0 1013\n"}}, nullptr,
       {"Wind grid too large: 12 rows x 2147483647 columns", "  Card: WIND_PRESSURE_GRID_PARAM",
        "  A wind grid has at most 50000000 nodes"}},
      {"wind grid of 100000 x 100000 nodes",
       "WIND_PRESSURE_SINGLE_FILE wind.txt\nWIND_GRID_PARAMETERS 100000 100000 100 0 10 10\n",
       {tel_grid, {"wind.txt", "0 0 1013\n"}}, nullptr,
       {"Wind grid too large: 100000 rows x 100000 columns", "  Card: WIND_GRID_PARAMETERS",
        "  A wind grid has at most 50000000 nodes"}},
      // A list of a hundred million times, cut short by a slash, in an address
      // space of 600 MB: the memory runs out while the card is read.
      {"memory running out while a card is read", "TIME_SERIES_1 100000000 /\n", {tel_grid}, nullptr,
       {"Not enough memory", "  While reading card TIME_SERIES_1 on line 1 of the card file @run.qelcards"}, 600},

      // Values no run can use, refused at their card or file.
      {"negative run duration", "DURATION_RUN -5\n", {tel_grid}, nullptr,
       out_of_range("DURATION_RUN", "-5.000000", "0.0000000E+00 or more")},
      {"Manning's n beyond any bed", "MANNINGS_N_CONSTANT 1e5\n", {tel_grid}, nullptr,
       out_of_range("MANNINGS_N_CONSTANT", "100000.0", "above 0.0000000E+00 to 1.000000")},
      {"Manning's n of 0", "MANNINGS_N_CONSTANT 0\n", {tel_grid}, nullptr,
       out_of_range("MANNINGS_N_CONSTANT", "0.0000000E+00", "above 0.0000000E+00 to 1.000000")},
      {"negative Manning's n", "MANNINGS_N_CONSTANT -0.02\n", {tel_grid}, nullptr,
       out_of_range("MANNINGS_N_CONSTANT", "-2.0000000E-02", "above 0.0000000E+00 to 1.000000")},
      {"negative roughness height", "ROUGHNESS_HEIGHT_CONSTANT -2 mm\n", {tel_grid}, nullptr,
       out_of_range("ROUGHNESS_HEIGHT_CONSTANT", "-2.0000001E-03", "0.0000000E+00 or more")},
      {"negative friction coefficient", "BOTTOM_FRICTION_COEF_CONSTANT -0.003\n", {tel_grid}, nullptr,
       out_of_range("BOTTOM_FRICTION_COEF_CONSTANT", "-3.0000000E-03", "0.0000000E+00 or more")},
      {"negative drying depth", "DRYING_DEPTH -0.1\n", {tel_grid}, nullptr,
       out_of_range("DRYING_DEPTH", "-0.1000000", "0.0000000E+00 or more")},
      {"ramp beyond a million hours", "DURATION_RAMP 1e5\n", {tel_grid}, nullptr,
       out_of_range("DURATION_RAMP", "100000.0 days", "0.0000000E+00 to 41666.67 days")},
      // A value that is not a finite number is not read as a value at all.
      {"ramp not a number", "DURATION_RAMP nan\n", {tel_grid}, nullptr,
       {"Could not read value of card:", "DURATION_RAMP"}},
      {"grain size beyond 1000 mm", sediment_on + "SEDIMENT_GRAIN_SIZE 1500 mm\n", {tel_grid}, nullptr,
       {"Invalid grain size: SEDIMENT_GRAIN_SIZE", "   Diameter (mm):    1500.000", grain_range}},
      {"grain size below 0.001 mm", sediment_on + "SEDIMENT_GRAIN_SIZE 0.0001 mm\n", {tel_grid}, nullptr,
       {"Invalid grain size: SEDIMENT_GRAIN_SIZE", "   Diameter (mm):   9.9999997E-05", grain_range}},
      {"one of several grain sizes beyond 1000 mm", sediment_on + "MULTIPLE_GRAIN_SIZES 2 0.2 2000\n", {tel_grid},
       nullptr, {"Invalid grain size: MULTIPLE_GRAIN_SIZES", "   Diameter (mm):    2000.000", grain_range}},
      {"adaptation time of 0", sediment_on + "ADAPTATION_TIME_TOTAL 0\n", {tel_grid}, nullptr,
       {"Invalid value for card: ADAPTATION_TIME_TOTAL", "   Value:   0.0000000E+00", adaptation_rule}},
      {"negative adaptation length", sediment_on + "ADAPTATION_LENGTH_SUSPENDED -10\n", {tel_grid}, nullptr,
       {"Invalid value for card: ADAPTATION_LENGTH_SUSPENDED", "   Value:   -10.00000", adaptation_rule}},
      {"infinite adaptation length", sediment_on + "ADAPTATION_LENGTH_TOTAL inf\n", {tel_grid}, nullptr,
       {"Could not read value of card:", "ADAPTATION_LENGTH_TOTAL"}},
      {"inflow series rate not a number", flux_string_cards, {tel_grid}, inflow_series({1.0f, NAN}),
       {"Invalid input format for sediment boundary condition", "  File: @s.h5", "  Group: In",
        "  Property Sediment at position 2 is not a finite rate of 0 or more: NaN"}},
      {"inflow series rate infinite", flux_string_cards, {tel_grid}, inflow_series({INFINITY, 1.0f}),
       {"Invalid input format for sediment boundary condition", "  File: @s.h5", "  Group: In",
        "  Property Sediment at position 1 is not a finite rate of 0 or more: Infinity"}},
      {"inflow series rate negative", flux_string_cards, {tel_grid}, inflow_series({1.0f, 1.0f, -0.5f}),
       {"Invalid input format for sediment boundary condition", "  File: @s.h5", "  Group: In",
        "  Property Sediment at position 3 is not a finite rate of 0 or more: -0.5000000"}},
      {"salinity scatter value beyond 1000 ppt", timed + "CALC_SALINITY ON\nSALINITY_IC_ASCII pts.txt\n",
       {tel_grid, {"pts.txt", "points\n5 5 10\n15 5 1013\n"}}, nullptr,
       {"Salinity scatter value out of range", "  File: @pts.txt", "  Line 3: 15 5 1013", "  Range: 0 to 1000 ppt"}},
      {"negative salinity scatter value", timed + "CALC_SALINITY ON\nSALINITY_IC_ASCII pts.txt\n",
       {tel_grid, {"pts.txt", "points\n5 5 -0.5\n"}}, nullptr,
       {"Salinity scatter value out of range", "  File: @pts.txt", "  Line 2: 5 5 -0.5", "  Range: 0 to 1000 ppt"}},
      // A salinity boundary series holds salinities as the scatter values do.
      {"salinity boundary value not a number", salt_mouth_cards, {square_grid}, salt_mouth({30.0f, NAN}),
       {"Salinity boundary series value out of range", "  File: b.h5", "  Path: Mouth", "  Boundary: water level",
        "  Time 2: NaN", "  Range: 0 to 1000 ppt"}},
      {"salinity boundary value infinite", salt_mouth_cards, {square_grid}, salt_mouth({-INFINITY, 30.0f}),
       {"Salinity boundary series value out of range", "  File: b.h5", "  Path: Mouth", "  Boundary: water level",
        "  Time 1: -Infinity", "  Range: 0 to 1000 ppt"}},
      {"salinity boundary value beyond 1000 ppt", salt_mouth_cards, {square_grid}, salt_mouth({30.0f, 30.0f, 1e30f}),
       {"Salinity boundary series value out of range", "  File: b.h5", "  Path: Mouth", "  Boundary: water level",
        "  Time 3: 1.0000000E+30", "  Range: 0 to 1000 ppt"}},
      // A restart clock whose counts cannot grow by a step, or whose time a
      // step cannot move on.
      {"restart step count at the largest integer", continued_cards, {tel_grid},
       restart_clock("ntime", 2147483647), unusable_clock("ntime")},
      {"restart steps since a step change at the largest integer", continued_cards, {tel_grid},
       restart_clock("ndtsteps", 2147483647), unusable_clock("ndtsteps")},
      {"restart time that a step cannot move", continued_cards, {tel_grid}, restart_clock("timesec", -3.4e38f),
       unusable_clock("timesec")},
      {"rain beyond 1000 mm/h", "RAIN 1.5 m/hr\n", {tel_grid}, nullptr,
       out_of_range("RAIN", "1.500000", "-1.000000 to 1.000000")},
      {"evaporation beyond 1000 mm/h", "EVAPORATION_VALUE -2\n", {tel_grid}, nullptr,
       out_of_range("EVAPORATION_VALUE", "-2.000000", "-1.000000 to 1.000000")},
      {"wind grid spacing of 0", "WIND_PRESSURE_GRID_PARAM 3 4 1000 0 0 500\n", {tel_grid}, nullptr,
       {"Value of card out of range:", "WIND_PRESSURE_GRID_PARAM", "  Grid spacing in y", "  Value: 0.0000000E+00"}},
      {"negative wind grid spacing", "WIND_PRESSURE_BEGIN\n  GRID_PARAMETERS 3 4 1000 0 500 -500\nWIND_PRESSURE_END\n",
       {tel_grid}, nullptr,
       {"Value of card out of range:", "GRID_PARAMETERS", "  Grid spacing in x", "  Value: -500.0000"}},

      // A run whose end the single-precision clock never reaches by its steps.
      {"duration whose end is no number", "HYDRO_TIMESTEP 60\nDURATION_RUN 1e35\n", {tel_grid}, nullptr,
       {"The run never reaches its end: DURATION_RUN"}},
      {"duration beyond the reach of the clock", "HYDRO_TIMESTEP 60\nDURATION_RUN 1e8\n", {tel_grid}, nullptr,
       {"The run never reaches its end: DURATION_RUN"}},
      {"duration of twenty digits", "HYDRO_TIMESTEP 60\nDURATION_RUN 99999999999999999999\n", {tel_grid}, nullptr,
       {"The run never reaches its end: DURATION_RUN"}},

      // Mesh elements that are no part of one mesh.
      {"2dm element sharing no edge", mesh_cards, {mesh("E3T 1 1 2 3\nE3T 2 1 3 4\nE3T 3 5 6 7\n")}, nullptr,
       bad_element(4, 3, "  Element shares no edge with another element")},
      {"2dm of one element", mesh_cards, {mesh("E3T 1 1 2 3\n", "ND 1 0 0 2\nND 2 10 0 2\nND 3 10 10 2\n")},
       nullptr, bad_element(2, 1, "  Element shares no edge with another element")},
      {"2dm element listed clockwise", mesh_cards, {mesh("E3T 1 1 2 3\nE3T 2 1 4 3\n")}, nullptr,
       bad_element(3, 2, "  Its corners run clockwise, those of its neighbour           1 the other way round")},

      {"2dm triangle lying on a quadrilateral", mesh_cards,
       {mesh("E4Q 1 1 2 5 4\nE4Q 2 2 3 6 5\nE3T 3 2 5 4\n", quad_nodes("10"))}, nullptr,
       bad_element(2, 1, "  Element overlaps element           3 across their shared edge")},
      {"2dm quadrilateral whose sides cross", mesh_cards,
       {mesh("E4Q 1 1 2 3 4\nE3T 2 2 5 3\n", "ND 1 0 0 2\nND 2 10 0 2\nND 3 0 10 2\nND 4 20 20 2\nND 5 10 10 2\n")},
       nullptr, bad_element(2, 1, "  Element is folded: its sides cross")},

      // A hot-start state at a time no run can go on from.
      {"hot-start level at the largest float of hours", continued_cards, {tel_grid}, state_time(3.4e38),
       {"The time of the initial condition is no time a run can go on from", "  File: @restart.h5",
        "  Dataset: Datasets/Water_Elevation"}},
      {"hot-start level at a billion hours", continued_cards, {tel_grid}, state_time(1.0e9),
       {"The time of the initial condition is no time a run can go on from", "  File: @restart.h5",
        "  Dataset: Datasets/Water_Elevation"}},

      // Wind field files without one whole snapshot.
      {"empty single wind field file", timed + "WIND_PRESSURE_SINGLE_FILE field.txt\n" + field_grid,
       {tel_grid, {"field.txt", ""}}, nullptr, {"Wind field file holds no whole snapshot", "  File: @field.txt"}},
      {"empty fleet wind file", timed + "WIND_FLEET_FILE field.txt\nWIND_GRID_PARAMETERS 2 2 100 -100 200 400\n",
       {tel_grid, {"field.txt", ""}}, nullptr, {"Wind field file holds no whole snapshot", "  File: @field.txt"}},
      {"fleet wind file cut within its first snapshot",
       timed + "WIND_FLEET_FILE field.txt\nWIND_GRID_PARAMETERS 2 2 100 -100 200 400\n",
       {tel_grid, {"field.txt", "2010030100\n1\n1\n1\n1\n270\n"}}, nullptr,
       {"Wind field file holds no whole snapshot", "  File: @field.txt"}},

      // Restart fields lost from their block, or beyond any run.
      {"restart clock without its time", continued_cards, {tel_grid}, restart_without("Clock/timesec"),
       missing_field("Clock", "timesec")},
      {"restart flow without a gradient", continued_cards, {tel_grid}, restart_without("Flow/dux"),
       missing_field("Flow", "dux")},
      {"restart pressure gradient beyond any run", continued_cards, {tel_grid}, restart_value("Flow", "dpx", 1e30f),
       {"The restart state holds a value no run can use", "  File: @restart.h5", "  Block: Flow", "  Field: dpx"}},
      {"restart depth beyond any run", continued_cards, {tel_grid}, restart_value("Flow", "h", 1e6f),
       {"The restart state holds a value no run can use", "  File: @restart.h5", "  Block: Flow", "  Field: h"}},

      // Directions and phases beyond a million degrees.
      {"inflow direction at the largest integer",
       "BOUNDARY_BEGIN\nCELLSTRING b.h5 Mouth\nFLUX_BEGIN\nFLUX_VALUE 1.0\nINFLOW_DIRECTION 2147483647\nFLUX_END\n"
       "BOUNDARY_END\n",
       {square_grid}, salt_mouth({30.0f}), out_of_range("INFLOW_DIRECTION", "2.1474836E+09", "-1000000. to 1000000.")},
      {"incident direction beyond a million degrees",
       "BOUNDARY_BEGIN\nCELLSTRING b.h5 Mouth\nTIDAL_BEGIN\nINCIDENT_DIRECTION -2e6\nCONSTITUENT M2 1.0 0.0\n"
       "TIDAL_END\nBOUNDARY_END\n",
       {square_grid}, salt_mouth({30.0f}), out_of_range("INCIDENT_DIRECTION", "-2000000.", "-1000000. to 1000000.")},
      {"constituent phase beyond a million degrees",
       "BOUNDARY_BEGIN\nCELLSTRING b.h5 Mouth\nTIDAL_BEGIN\nCONSTITUENT M2 1.0 2147483648\nTIDAL_END\n"
       "BOUNDARY_END\n",
       {square_grid}, salt_mouth({30.0f}), {"Value of card out of range:", "CONSTITUENT"}},
      {"harmonic phase beyond a million degrees",
       "BOUNDARY_BEGIN\nCELLSTRING b.h5 Mouth\nHARMONIC_BEGIN\nHARMONIC 28.9841 0.5 -3e7\nHARMONIC_END\n"
       "BOUNDARY_END\n",
       {square_grid}, salt_mouth({30.0f}), {"Value of card out of range:", "HARMONIC"}},

      // Structure values beyond any structure.
      {"weir flow coefficient at the largest integer", "WEIR 1 1 1 1.0 2 1 0.6 2147483648 0.0 1\n", {tel_grid},
       nullptr,
       {"Invalid back flow coefficient of weir 1: 2.14748e+09", "  Card: WEIR", "  Line 1 of the card file",
        "  The back flow coefficient must be 0 or more and at most 100"}},
      {"tide gate open height at the largest integer", "TIDE_GATE 1 1 1 1.0 2 0.6 0.6 2147483647 0.0 1\n",
       {tel_grid}, nullptr,
       {"Invalid open height of tide gate 1: 2.14748e+09", "  Card: TIDE_GATE", "  Line 1 of the card file",
        "  The open height must be larger than 0 and at most 10000"}},
  };
  return cases;
}

// Inputs a run can go on with, but whose modeller must be told.
struct WarningCase {
  std::string name;
  std::string cards;
  std::vector<std::pair<std::string, std::string>> files;
  std::function<void(const qel::test::TempDir&)> make;
  std::vector<std::string> lines;  // the warning, from "WARNING: " on, said once
};

const std::vector<WarningCase>& warnings() {
  static const std::vector<WarningCase> cases = {
      {"hot start after the end of the run", "HYDRO_TIMESTEP 30\nDURATION_RUN 0.02\nINITIAL_CONDITION_FILE restart.h5\n",
       {tel_grid}, hot_start([](hid_t) {}),
       {"The hot start time lies at or after the end of the run: no step is run",
        "  Hot start time:      0.0500 hrs, end of the run:      0.0200 hrs"}},
      // One node's pressure, another's wind beyond any atmosphere.
      {"single file values out of range", "HYDRO_TIMESTEP 60\nDURATION_RUN 0.5\nWIND_PRESSURE_SINGLE_FILE field.txt\n" +
                                              field_grid,
       {tel_grid, {"field.txt", "1 2 101000\n1 2 1e30\n1e8 2 101000\n1 2 -1\n"}}, nullptr,
       {"Field values out of range are taken as missing", "  File: @field.txt", "  Snapshot time:       0.0000 hrs",
        "  Values dropped: 3"}},
      {"fleet speed at the smallest integer",
       "HYDRO_TIMESTEP 60\nDURATION_RUN 0.5\nSTARTING_DATE_TIME 2010-03-01 00:00:00\nWIND_FLEET_FILE field.txt\n"
       "WIND_GRID_PARAMETERS 2 2 100 -100 200 400\n",
       {tel_grid, {"field.txt", "2010030100\n1\n-2147483648\n1\n1\n270\n270\n270\n270\n"}}, nullptr,
       {"Field values out of range are taken as missing", "  File: @field.txt", "  Snapshot time:       0.0000 hrs",
        "  Values dropped: 1"}},
  };
  return cases;
}

// The names in the directory of a run.
std::vector<std::string> names_in(const qel::test::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string expected_text(const std::string& lead, const std::vector<std::string>& lines,
                          const qel::test::TempDir& dir) {
  std::string expected = lead;
  for (std::string line : lines) {
    if (const auto at = line.find('@'); at != std::string::npos) line.replace(at, 1, dir.dir());
    expected += line + "\n";
  }
  return expected;
}

}  // namespace

TEST(BadInputCorpus, EveryCaseEndsTheRunWithItsMessage) {
  for (const Case& c : corpus()) {
    SCOPED_TRACE(c.name);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves far more address space than any limit.
    if (c.memory_limit_mb > 0) continue;
#endif
    qel::test::TempDir dir;
    dir.write("run.qelcards", c.cards + "END_PARAMETERS\n");
    for (const auto& [name, text] : c.files) dir.write(name, text);
    if (c.make) c.make(dir);
    std::string program = qel_program();
    std::vector<std::string> args = {dir.file("run.qelcards")};
    if (c.memory_limit_mb > 0) {
      args.insert(args.begin(), {"--as=" + std::to_string(c.memory_limit_mb * 1024LL * 1024LL), program});
      program = "/usr/bin/prlimit";
    }
    std::vector<std::string> before = names_in(dir);
    const auto result = run_program(program, args, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    const std::string expected = expected_text("\nERROR: ", c.lines, dir);
    EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(expected), std::string::npos)
        << read_file(dir.file("QEL_DIAG.txt"));
    // Where the run stops, it has written its diagnostic file and nothing else.
    before.push_back("QEL_DIAG.txt");
    std::sort(before.begin(), before.end());
    EXPECT_EQ(names_in(dir), before);
  }
}

TEST(BadInputCorpus, InputsARunGoesOnWithAreSaidOnce) {
  for (const WarningCase& c : warnings()) {
    SCOPED_TRACE(c.name);
    qel::test::TempDir dir;
    dir.write("run.qelcards", c.cards + "END_PARAMETERS\n");
    for (const auto& [name, text] : c.files) dir.write(name, text);
    if (c.make) c.make(dir);
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 0) << result.output;
    const std::string expected = expected_text("\nWARNING: ", c.lines, dir);
    const size_t at = result.output.find(expected);
    EXPECT_NE(at, std::string::npos) << result.output;
    if (at != std::string::npos) {
      EXPECT_EQ(result.output.find(expected, at + 1), std::string::npos) << result.output;
    }
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(expected), std::string::npos)
        << read_file(dir.file("QEL_DIAG.txt"));
  }
}
