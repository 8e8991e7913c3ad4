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
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "boundary/parent_fixture.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "io/xmdf.h"
#include "support/xmdf_fixture.h"
#include "met/wind_field_fixture.h"
#include "support/mesh_fixtures.h"
#include "output/h5_patch.h"
#include "output/h5_read.h"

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

// The lines of a value refused at its card by the range check, which names
// the card's line ("<CARD>" stands for the line of the case's card file
// that the card last begins).
std::vector<std::string> out_of_range(const std::string& card, const std::string& value, const std::string& range) {
  return {"Value of card out of range:", card, "  Line <" + card + "> of the card file", "  Value: " + value,
          "  Range: " + range};
}
// The same, naming where the card stands.
std::vector<std::string> placed_out_of_range(const std::string& card, const std::string& place,
                                             const std::string& value, const std::string& range) {
  return {"Value of card out of range:", card, place, "  Value: " + value, "  Range: " + range};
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

// A hot-start file "restart.h5" written by a run of `writer_cards` on the
// text files `files` (in a directory of its own), then changed by `edit`
// (given the open file).
std::function<void(const qel::test::TempDir&)> written_hot_start(
    std::vector<std::pair<std::string, std::string>> files, std::string writer_cards,
    std::function<void(hid_t)> edit) {
  return [=](const qel::test::TempDir& dir) {
    const std::filesystem::path writer = dir.path() / "writer";
    std::filesystem::create_directories(writer);
    for (const auto& [name, text] : files) std::ofstream((writer / name).string()) << text;
    std::ofstream((writer / "run.qelcards").string()) << writer_cards << "END_PARAMETERS\n";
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

// The hot-start file "restart.h5" of the two cells run for three steps of
// 60 s, then changed by `edit`; and the cards that continue from it.
const std::string continued_cards = timed + "INITIAL_CONDITION_FILE restart.h5\n";
std::function<void(const qel::test::TempDir&)> hot_start(std::function<void(hid_t)> edit) {
  return written_hot_start({tel_grid}, "HYDRO_TIMESTEP 60\nDURATION_RUN 0.05\nHOT_START_TIME 0.05\n", edit);
}
void unchanged(hid_t) {}

// The same with the flow statistics of a window open at its end (three
// samples, one a step), and the cards that continue it within the window.
const std::string statistics_window = "FLOW_STATISTICS 0 1 0.01\n";
const std::string statistics_continued = continued_cards + statistics_window;
std::function<void(const qel::test::TempDir&)> statistics_hot_start(std::function<void(hid_t)> edit) {
  return written_hot_start({tel_grid}, "HYDRO_TIMESTEP 60\nDURATION_RUN 0.05\nHOT_START_TIME 0.05\n" + statistics_window,
                           edit);
}

// Two changes of a hot-start file, one after the other.
std::function<void(hid_t)> both(std::function<void(hid_t)> first, std::function<void(hid_t)> second) {
  return [=](hid_t fid) {
    first(fid);
    second(fid);
  };
}

// The field `name` of restart block `block` given `value` (in its first
// place, for an array).
template <class T>
std::function<void(hid_t)> set_restart(const std::string& block, const std::string& name, T value) {
  return [=](hid_t fid) {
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
  };
}

// The value of cell `cell` (component `component` of a vector) at the last
// time of the dataset at `path` set to `value`.
std::function<void(hid_t)> set_dataset_value(const std::string& path, int cell, int component, float value) {
  return [=](hid_t fid) {
    const hid_t values = H5Dopen2(fid, (path + "/Values").c_str(), H5P_DEFAULT);
    ASSERT_GE(values, 0) << path;
    const hid_t space = H5Dget_space(values);
    hsize_t dims[3] = {1, 1, 1};
    const int rank = H5Sget_simple_extent_dims(space, dims, nullptr);
    H5Sclose(space);
    ASSERT_GE(rank, 2) << path;
    const size_t width = rank == 3 ? dims[2] : 1;
    std::vector<float> v(static_cast<size_t>(dims[0] * dims[1]) * width);
    ASSERT_GE(H5Dread(values, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()), 0);
    v[((dims[0] - 1) * dims[1] + static_cast<size_t>(cell - 1)) * width + static_cast<size_t>(component)] = value;
    ASSERT_GE(H5Dwrite(values, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, v.data()), 0);
    H5Dclose(values);
  };
}

template <class T>
std::function<void(const qel::test::TempDir&)> restart_value(const std::string& block, const std::string& name,
                                                              T value) {
  return hot_start(set_restart(block, name, value));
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

// A channel of 10 x 3 telescoping cells of 100 m, 2 m deep at its west
// column and 0.25 m deeper a column, fed by 5 m^3/s through the west column
// (string 1 of "run.bid": cells 1, 11, 21), carrying sand of 0.2 mm brought
// in at 0.002 kg/m/s: the run that writes a hot start at 0.25 h, and the
// cards that continue from it to 0.5 h.
const std::vector<std::pair<std::string, std::string>> channel_files = {
    {"run.tel", qel::test::tel_grid_text(10, 3)}, {"run.bid", "1\n3\n1 11 21\n"}};
const std::string channel_cards =
    "HYDRO_TIMESTEP 300 sec\nDURATION_RAMP 0.25 hrs\nMANNINGS_N_CONSTANT 0.025\nCALC_SEDIMENT_TRANSPORT ON\n"
    "SEDIMENT_GRAIN_SIZE 0.2\nSEDIMENT_INFLOW_BC INFLOW_RATE\nSEDIMENT_INFLOW_TRANSPORT_RATE 0.002\n"
    "SEDIMENT_INFLOW_LOADING_FACTOR 1\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  FLUX_BEGIN\n"
    "    FLUX_CONSTANT 5.0 m^3/s\n    INFLOW_DIRECTION 90\n  FLUX_END\nBOUNDARY_END\n";
const std::string channel_continued = channel_cards + "DURATION_RUN 0.5\nINITIAL_CONDITION_FILE restart.h5\n";
std::function<void(const qel::test::TempDir&)> channel_hot_start(std::function<void(hid_t)> edit) {
  return written_hot_start(channel_files, channel_cards + "DURATION_RUN 0.25\nHOT_START_TIME 0.25\n", edit);
}

// The same channel as a closed 2dm mesh of 10 x 3 squares, its nodes 2 m
// deep at the west end and 0.25 m deeper every 100 m.
const std::vector<std::pair<std::string, std::string>> mesh_channel_files = {
    {"mesh.2dm", qel::test::mesh_quad_text(10, 3, 100.0, [](double x) { return 2.0 + 0.0025 * x; })}};
const std::string mesh_channel_cards = "GRID_FILE mesh.2dm\nHYDRO_TIMESTEP 300 sec\nMANNINGS_N_CONSTANT 0.025\n"
                                       "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\n";
const std::string mesh_channel_continued =
    mesh_channel_cards + "DURATION_RUN 0.5\nINITIAL_CONDITION_FILE restart.h5\n";
std::function<void(const qel::test::TempDir&)> mesh_channel_hot_start(std::function<void(hid_t)> edit) {
  return written_hot_start(mesh_channel_files, mesh_channel_cards + "DURATION_RUN 0.25\nHOT_START_TIME 0.25\n",
                           edit);
}

std::vector<std::string> value_out_of_range(const std::string& dataset, const std::string& place,
                                            const std::string& value, const std::string& range) {
  return {"Initial condition value out of range", "  File: @restart.h5", "  Dataset: " + dataset, "  " + place,
          "  Value: " + value, "  Range: " + range};
}
std::vector<std::string> unusable_field(const std::string& block, const std::string& field) {
  return {"The restart state holds a value no run can use", "  File: @restart.h5", "  Block: " + block,
          "  Field: " + field};
}

// A field of the restart state whose header cannot be read, and a field
// the stop names for the line given.
std::vector<std::string> unreadable_field(const std::string& block, const std::string& field) {
  std::vector<std::string> lines = unusable_field(block, field);
  lines.push_back("  Its type or extent cannot be read");
  return lines;
}
std::vector<std::string> unusable_field(const std::string& block, const std::string& field, const std::string& why) {
  std::vector<std::string> lines = unusable_field(block, field);
  lines.push_back(why);
  return lines;
}

// The hours of the card whose clock in seconds (3600 times the hours in
// single precision, as a run's end and start are formed) lies nearest to
// `seconds`, written so that they read back as the same float.
std::string card_hours(double seconds) {
  float h = static_cast<float>(seconds / 3600.0);
  for (int k = 0; k < 4; ++k) {
    const float down = std::nextafter(h, 0.0f), up = std::nextafter(h, INFINITY);
    for (float c : {down, up})
      if (std::fabs(3600.0f * c - seconds) < std::fabs(3600.0f * h - seconds)) h = c;
  }
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", h);
  return text;
}

// The continuation of the two cells with the time cards `times` (step, end,
// start time).
std::string clock_cards(const std::string& times) { return times + "INITIAL_CONDITION_FILE restart.h5\n"; }
std::vector<std::string> never_reached(const std::string& duration, const std::string& step) {
  return {"The run never reaches its end: DURATION_RUN", "  DURATION_RUN:" + duration + " hrs, HYDRO_TIMESTEP:" + step +
                                                             " sec",
          "  At its end a step no longer moves the clock"};
}

// A harmonic level on the east column of the channel's grid (string 1 of
// "run.bid": cells 10, 20, 30), half-hour steps for 100 h, with `components`
// (speed, amplitude, phase) in the block form or in the form of its own.
const std::vector<std::pair<std::string, std::string>> harmonic_files = {
    {"run.tel", qel::test::tel_grid_text(10, 3)}, {"run.bid", "1\n3\n10 20 30\n"}};
const std::string harmonic_run = "HYDRO_TIMESTEP 1800 sec\nDURATION_RUN 100\nMANNINGS_N_CONSTANT 0.025\n";
std::string harmonic_block(const std::string& components) {
  return harmonic_run + "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  HARMONIC_BEGIN\n" + components +
         "  HARMONIC_END\nBOUNDARY_END\n";
}
std::string tidal_block(const std::string& constituents) {
  return harmonic_run + "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  TIDAL_BEGIN\n" + constituents +
         "  TIDAL_END\nBOUNDARY_END\n";
}
std::string old_harmonic(const std::string& components) {
  return harmonic_run + "HARMONIC_CELLSTRING run.bid 1\nHARMONIC_BEGIN\n" + components + "HARMONIC_END\n";
}
std::string old_tidal(const std::string& constituents) {
  return harmonic_run + "TIDAL_CELLSTRING run.bid 1\nTIDAL_CONSTITUENTS_BEGIN\n" + constituents +
         "TIDAL_CONSTITUENTS_END\n";
}

// A channel of 5 x 4 telescoping cells of 100 m (2 m deep at the west,
// 0.25 m deeper a column), 5 m^3/s in through the west column (string 1:
// 1 6 11 16) and a level of 0.3 m on the east (string 2: 5 10 15 20); a tide
// gate on cells 7 and 12 open for the first hour, a weir on cell 9 and a
// culvert from cell 1 to 15, in their blocks or on their one-line cards.
const std::vector<std::pair<std::string, std::string>> structure_files = {
    {"run.tel", qel::test::tel_grid_text(5, 4)}, {"run.bid", "2\n4\n1 6 11 16\n\n4\n5 10 15 20\n"}};
const std::string structure_run =
    "HYDRO_TIMESTEP 60 sec\nDURATION_RUN 0.5\nMANNINGS_N_CONSTANT 0.03\nWATER_BALANCE ON\n"
    "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  FLUX_BEGIN\n    FLUX_CONSTANT 5.0 m^3/s\n  FLUX_END\nBOUNDARY_END\n"
    "BOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  WSE_BEGIN\n    WSE_CONSTANT 0.3\n  WSE_END\nBOUNDARY_END\n";
std::string structure_blocks(const std::string& gate_bottom, const std::string& crest, const std::string& inverts,
                             const std::string& angles) {
  return structure_run +
         "TIDE_GATE_BEGIN\n  NUMBER_TIDE_GATE 1\n  NUM_CELL_TIDE_GATE 2\n  CELLS 7 12\n  DISTRIBUTION_COEFFICIENT 1 1\n"
         "  ORIENTATION 2\n"
         "  FLOW_COEFFICIENT 0.6 0.6\n  OPEN_HEIGHT 1\n  BOTTOM_ELEVATION " +
         gate_bottom +
         "\n  METH 1\n  SCHEDULE_BEGIN\n    OPERATION_TYPE DESIGNATED\n    NUM_CONTROL_ELEMENT 2\n"
         "    DES_START_TIME 0\n    DES_OPEN_DURATION 1\n  SCHEDULE_END\nTIDE_GATE_END\n"
         "WEIR_BEGIN\n  NUMBER_WEIRS 1\n  NUM_CELL_WEIRS 1\n  CELLS 9\n  DISTRIBUTION_COEFFICIENT 1\n  ORIENTATION 2\n"
         "  TYPE 1\n"
         "  FLOW_COEFFICIENT 0.6 0.6\n  CREST_ELEVATION " +
         crest +
         "\n  METH 2\nWEIR_END\n"
         "CULVERT_BEGIN\n  NUMBER_CULVERTS 1\n  CELLS 1 15\n  TYPE CIRCULAR\n  RADIUS 0.5\n  HEIGHT 1\n  LENGTH 30\n"
         "  INVERT_ELEVATIONS " +
         inverts + "\n  OUTFLOW_ANGLES " + angles + "\nCULVERT_END\n";
}
std::string structure_cards(const std::string& gate_bottom, const std::string& crest, const std::string& inverts,
                            const std::string& angles) {
  return structure_run + "TIDE_GATE 1 2 7 12 1.0 1.0 2 0.6 0.6 1.0 " + gate_bottom +
         " 1\nTIDE_GATE_OPERATION_SCHEDULE 2 2 0 1\nWEIR 1 1 9 1.0 2 1 0.6 0.6 " + crest +
         " 2\nCULVERT 1 1 15 1 0 1.0 1.0 " + inverts + " 30 0.5 0.5 0.5 0.5 0.04 0.02 " + angles + "\n";
}
std::vector<std::string> bad_structure_value(const std::string& what, const std::string& card, const std::string& line,
                                             const std::string& limit) {
  return {what, "  Card: " + card, line, "  The " + what.substr(8, what.find(" of ") - 8) + " must lie between -" +
                                             limit + " and " + limit};
}

// The property at `path` replaced by one of as many values whose type (of the
// class of `base`) claims 2,147,483,652 bytes a value: what one byte of the
// type's size turned from 0x00 to 0x80 makes of a four-byte type.
std::function<void(hid_t)> oversized_type(const std::string& path, hid_t base) {
  return [=](hid_t fid) {
    const hid_t old = H5Dopen2(fid, path.c_str(), H5P_DEFAULT);
    ASSERT_GE(old, 0) << path;
    const hid_t old_space = H5Dget_space(old);
    hsize_t dims[3] = {1, 1, 1};
    const int rank = H5Sget_simple_extent_dims(old_space, dims, nullptr);
    H5Sclose(old_space);
    H5Dclose(old);
    ASSERT_GE(rank, 1) << path;
    // Of fixed extent: a chunk of values of that size is more than a chunk holds.
    const hid_t space = H5Screate_simple(rank, dims, nullptr);
    ASSERT_GE(H5Ldelete(fid, path.c_str(), H5P_DEFAULT), 0);
    const hid_t type = H5Tcopy(base);
    ASSERT_GE(H5Tset_size(type, 2147483652u), 0);
    const hid_t dset = H5Dcreate2(fid, path.c_str(), type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(dset, 0) << path;
    H5Dclose(dset);
    H5Tclose(type);
    H5Sclose(space);
  };
}

// The text property at `path` replaced by the number 7: a field whose type
// is readable and no text.
std::function<void(hid_t)> number_in_place_of(const std::string& path) {
  return [=](hid_t fid) {
    ASSERT_GE(H5Ldelete(fid, path.c_str(), H5P_DEFAULT), 0) << path;
    const hsize_t dims[1] = {1};
    const hid_t space = H5Screate_simple(1, dims, nullptr);
    const hid_t dset = H5Dcreate2(fid, path.c_str(), H5T_STD_I32LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    ASSERT_GE(dset, 0) << path;
    const int seven = 7;
    EXPECT_GE(H5Dwrite(dset, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, &seven), 0);
    H5Dclose(dset);
    H5Sclose(space);
  };
}

// The dataset at `path` given the one-dimensional extent `extent` without a
// value written beyond those it held: a chunked dataset of its type whose
// first chunk holds its old values, the rest never written. One byte of a
// stored extent turned from 0x00 to 0x20 makes a field of 56 values claim
// 536,870,968.
std::function<void(hid_t)> extent_beyond_the_file(const std::string& path, hsize_t extent) {
  return [=](hid_t fid) {
    const hid_t old = H5Dopen2(fid, path.c_str(), H5P_DEFAULT);
    ASSERT_GE(old, 0) << path;
    const hid_t type = H5Dget_type(old);
    const hid_t old_space = H5Dget_space(old);
    const hssize_t n = H5Sget_simple_extent_npoints(old_space);
    ASSERT_GT(n, 0) << path;
    std::vector<char> held(static_cast<size_t>(n) * H5Tget_size(type));
    ASSERT_GE(H5Dread(old, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, held.data()), 0) << path;
    H5Sclose(old_space);
    H5Dclose(old);
    ASSERT_GE(H5Ldelete(fid, path.c_str(), H5P_DEFAULT), 0);
    const hsize_t dims[1] = {extent}, chunk[1] = {static_cast<hsize_t>(n)};
    const hid_t space = H5Screate_simple(1, dims, nullptr);
    const hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_chunk(dcpl, 1, chunk);
    const hid_t dset = H5Dcreate2(fid, path.c_str(), type, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
    ASSERT_GE(dset, 0) << path;
    const hid_t first = H5Dget_space(dset);
    const hsize_t start[1] = {0};
    H5Sselect_hyperslab(first, H5S_SELECT_SET, start, nullptr, chunk, nullptr);
    const hid_t memory = H5Screate_simple(1, chunk, nullptr);
    EXPECT_GE(H5Dwrite(dset, type, memory, first, H5P_DEFAULT, held.data()), 0) << path;
    H5Sclose(memory);
    H5Sclose(first);
    H5Dclose(dset);
    H5Pclose(dcpl);
    H5Sclose(space);
    H5Tclose(type);
  };
}

// The file `file` of one scalar dataset group at `path` (four values, one
// step) whose steps ("Times" and "Values") are given `steps` without a step
// written beyond the first: the first step reads as it was.
std::function<void(const qel::test::TempDir&)> steps_beyond_the_file(const std::string& file, const std::string& path,
                                                                      hsize_t steps) {
  return [=](const qel::test::TempDir& dir) {
    qel::test::write_dataset(dir.file(file), qel::test::scalar_dataset(path, {0.0}, {{30.0f, 30.0f, 30.0f, 30.0f}}));
    const hid_t fid = H5Fopen(dir.file(file).c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
    ASSERT_GE(fid, 0);
    const hid_t times = H5Dopen2(fid, (path + "/Times").c_str(), H5P_DEFAULT);
    ASSERT_GE(times, 0);
    const hid_t values = H5Dopen2(fid, (path + "/Values").c_str(), H5P_DEFAULT);
    ASSERT_GE(values, 0);
    const hsize_t dims[2] = {steps, 4};
    EXPECT_GE(H5Dset_extent(times, dims), 0);
    EXPECT_GE(H5Dset_extent(values, dims), 0);
    H5Dclose(values);
    H5Dclose(times);
    H5Fclose(fid);
  };
}

// `make`, then the byte at the offset `where` finds in "restart.h5" (with
// the file closed) set to `value`: one byte of a stored header damaged.
std::function<void(const qel::test::TempDir&)> patched(std::function<void(const qel::test::TempDir&)> make,
                                                        std::function<std::uint64_t(const std::string&)> where,
                                                        unsigned char value, const std::string& name = "restart.h5") {
  return [=](const qel::test::TempDir& dir) {
    make(dir);
    const std::string file = dir.file(name);
    qel::test::h5::patch_byte(file, where(file), value);
  };
}
// The byte of the size of the type of attribute `name` of the object at
// `path` (set to 0, a type of no size), and the byte of the rank of its
// dataspace (set from 0 to 2: two extents read from what follows).
std::function<std::uint64_t(const std::string&)> attribute_type_size(const std::string& path, const std::string& name) {
  return [=](const std::string& file) { return qel::test::h5::attribute_bytes(file, path, name).type + 4; };
}
std::function<std::uint64_t(const std::string&)> attribute_rank(const std::string& path, const std::string& name) {
  return [=](const std::string& file) { return qel::test::h5::attribute_bytes(file, path, name).space + 1; };
}
// The top byte of the first extent of the dataset at `path`: set to 0x80,
// an extent of 2^63 or more, which the library cannot open.
std::function<std::uint64_t(const std::string&)> top_extent_byte(const std::string& path) {
  return [=](const std::string& file) { return qel::test::h5::first_extent(file, path) + 7; };
}

// A filter this build does not have: the test registers it (passing bytes
// through) to write a field through it.
constexpr H5Z_filter_t foreign_filter = 32000;
size_t pass_through(unsigned, size_t, const unsigned[], size_t nbytes, size_t*, void**) { return nbytes; }
void register_foreign_filter() {
  static const H5Z_class2_t filter = {H5Z_CLASS_T_VERS, foreign_filter, 1, 1, "foreign", nullptr, nullptr,
                                      pass_through};
  if (H5Zfilter_avail(foreign_filter) <= 0) H5Zregister(&filter);
}

// The restart field at `path` made again as a chunked field of `extent`
// values in chunks of `chunk` (0: its own extent, one chunk), through
// deflate (`deflate`) or the foreign filter, of which only the first chunk
// (its old values first) is written: what a writer of another tool, or a
// damaged extent, leaves.
std::function<void(hid_t)> remade_field(const std::string& path, hsize_t extent, hsize_t chunk, bool deflate) {
  return [=](hid_t fid) {
    const hid_t old = H5Dopen2(fid, path.c_str(), H5P_DEFAULT);
    ASSERT_GE(old, 0) << path;
    const hid_t type = H5Dget_type(old);
    const hid_t old_space = H5Dget_space(old);
    const size_t n = static_cast<size_t>(H5Sget_simple_extent_npoints(old_space));
    std::vector<char> first(static_cast<size_t>(chunk > 0 ? chunk : n) * H5Tget_size(type), 0);
    std::vector<char> held(n * H5Tget_size(type));
    ASSERT_GE(H5Dread(old, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, held.data()), 0) << path;
    std::copy_n(held.begin(), std::min(held.size(), first.size()), first.begin());
    H5Sclose(old_space);
    H5Dclose(old);
    ASSERT_GE(H5Ldelete(fid, path.c_str(), H5P_DEFAULT), 0);
    const hsize_t dims[1] = {extent > 0 ? extent : n}, chunks[1] = {chunk > 0 ? chunk : n};
    const hid_t space = H5Screate_simple(1, dims, nullptr);
    const hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_chunk(dcpl, 1, chunks);
    if (deflate) {
      H5Pset_deflate(dcpl, 9);
    } else {
      register_foreign_filter();
      H5Pset_filter(dcpl, foreign_filter, H5Z_FLAG_MANDATORY, 0, nullptr);
    }
    const hid_t dset = H5Dcreate2(fid, path.c_str(), type, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
    ASSERT_GE(dset, 0) << path;
    const hid_t file_space = H5Dget_space(dset);
    const hsize_t start[1] = {0};
    H5Sselect_hyperslab(file_space, H5S_SELECT_SET, start, nullptr, chunks, nullptr);
    const hid_t memory = H5Screate_simple(1, chunks, nullptr);
    EXPECT_GE(H5Dwrite(dset, type, memory, file_space, H5P_DEFAULT, first.data()), 0) << path;
    H5Sclose(memory);
    H5Sclose(file_space);
    H5Dclose(dset);
    H5Pclose(dcpl);
    H5Sclose(space);
    H5Tclose(type);
  };
}

// The lines of a stop at a damaged size, and the line of the bytes claimed.
std::vector<std::string> claims(std::vector<std::string> lines, const std::string& claim) {
  lines.push_back("  Size claimed: " + claim + " bytes, more than the file can hold");
  return lines;
}

// `text` with the first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}
// `text` without its line that starts with "  `card` ".
std::string without_card(const std::string& text, const std::string& card) {
  const size_t at = text.find("\n  " + card + " ");
  if (at == std::string::npos) return text;
  return text.substr(0, at + 1) + text.substr(text.find('\n', at + 1) + 1);
}

// The sediment channel with three size classes and observation cells of
// every group: the run that writes a hot start at 0.25 h and its series
// files (copied beside "restart.h5"), and the cards that continue it to 0.5
// h with two classes, a state that does not fit.
std::string three_class_cards(const std::string& classes) {
  return replaced(channel_cards, "SEDIMENT_GRAIN_SIZE 0.2\n", classes + "BED_LAYERS_MAX_NUMBER 5\n") +
         "ELEV_OBS_CELLS_BEGIN\n5\nELEV_OBS_CELLS_END\nFLOW_OBS_CELLS_BEGIN\n5\nFLOW_OBS_CELLS_END\n"
         "Q_TRANS_OBS_CELLS_BEGIN\n5\nQ_TRANS_OBS_CELLS_END\nBED_OBS_CELLS_BEGIN\n5\nBED_OBS_CELLS_END\n";
}
const std::string three_classes = "MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\n";
const std::string two_classes = "MULTIPLE_GRAIN_SIZES 2 0.1 0.2\nSEDIMENT_SIZE_CLASS_FRACTIONS 2 1 1\n";
void three_class_hot_start(const qel::test::TempDir& dir) {
  const std::filesystem::path writer = dir.path() / "writer";
  std::filesystem::create_directories(writer);
  for (const auto& [name, text] : channel_files) std::ofstream((writer / name).string()) << text;
  std::ofstream((writer / "run.qelcards").string())
      << three_class_cards(three_classes) << "DURATION_RUN 0.25\nHOT_START_TIME 0.25\nEND_PARAMETERS\n";
  const auto written = run_program(qel_program(), {(writer / "run.qelcards").string()}, "", writer.string() + "/");
  ASSERT_EQ(written.exit_status, 0) << written.output;
  std::filesystem::copy_file(writer / "Hot_Start.h5", dir.file("restart.h5"));
  int series = 0;
  for (const auto& entry : std::filesystem::directory_iterator(writer))
    if (entry.path().extension() == ".txt" && entry.path().filename() != "QEL_DIAG.txt") {
      std::filesystem::copy_file(entry.path(), dir.path() / entry.path().filename());
      ++series;
    }
  EXPECT_EQ(series, 11);
  std::filesystem::remove_all(writer);
}

// The mesh channel with three size classes in ten bed layers (its bed
// fractions outnumber those of two classes on its grid): the run that
// writes a hot start at 0.25 h, and the cards that continue it to 0.5 h
// with `sediment` in place of its sediment cards.
const std::string mesh_sediment_cards = "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\n";
const std::string ten_layers = "BED_LAYERS_MAX_NUMBER 10\n";
std::string mesh_channel_continued_with(const std::string& sediment) {
  return replaced(mesh_channel_continued, mesh_sediment_cards, sediment);
}
const auto mesh_three_class_hot_start =
    written_hot_start(mesh_channel_files,
                      replaced(mesh_channel_cards, mesh_sediment_cards, sediment_on + three_classes + ten_layers) +
                          "DURATION_RUN 0.25\nHOT_START_TIME 0.25\n",
                      unchanged);

// The structure channel with only its tide gate (method `method`), or only
// its weir on cell 9 (orientation 2, type 1, coefficients 0.6 0.6, crest
// -1 m), in steps of `step`; each block opens on line 17.
std::string gate_only(int method, const std::string& step = "60") {
  return replaced(structure_run, "HYDRO_TIMESTEP 60", "HYDRO_TIMESTEP " + step) +
         "TIDE_GATE_BEGIN\n  NUMBER_TIDE_GATE 1\n  NUM_CELL_TIDE_GATE 2\n  CELLS 7 12\n  DISTRIBUTION_COEFFICIENT 1 1\n"
         "  ORIENTATION 2\n  FLOW_COEFFICIENT 0.6 0.6\n  OPEN_HEIGHT 1\n  BOTTOM_ELEVATION -1.5\n  METH " +
         std::to_string(method) +
         "\n  SCHEDULE_BEGIN\n    OPERATION_TYPE DESIGNATED\n    NUM_CONTROL_ELEMENT 2\n"
         "    DES_START_TIME 0\n    DES_OPEN_DURATION 1\n  SCHEDULE_END\nTIDE_GATE_END\n";
}
std::string weir_only(int method, const std::string& step = "60") {
  return replaced(structure_run, "HYDRO_TIMESTEP 60", "HYDRO_TIMESTEP " + step) +
         "WEIR_BEGIN\n  NUMBER_WEIRS 1\n  NUM_CELL_WEIRS 1\n  CELLS 9\n  DISTRIBUTION_COEFFICIENT 1\n  ORIENTATION 2\n"
         "  TYPE 1\n  FLOW_COEFFICIENT 0.6 0.6\n  CREST_ELEVATION -1\n  METH " +
         std::to_string(method) + "\nWEIR_END\n";
}
std::vector<std::string> missing_card(const std::string& card, const std::string& block) {
  return {"Missing card: " + card, "  In the " + block + " block of line 17"};
}

// The channel's grid closed, 0.5 h in steps of 300 s under a ramp of
// 0.25 h, with the water balance: the run of the wind cases.
const std::string closed_channel =
    "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 0.5\nDURATION_RAMP 0.25 hrs\nMANNINGS_N_CONSTANT 0.025\nWATER_BALANCE ON\n";
const std::pair<std::string, std::string> channel_grid = {"run.tel", qel::test::tel_grid_text(10, 3)};
// Two meteorological stations (100 100; 900 250 with a power of 2), each of
// a speed curve and a direction curve of its own (speed1.xys, dir1.xys; ...),
// the wind taken relative to the current.
const std::string station_cards =
    "MET_STATION_BEGIN\n  NAME One\n  WIND_SPEED_CURVE speed1.xys\n  WIND_DIRECTION_CURVE dir1.xys\n"
    "  COORDINATES 100 100\nMET_STATION_END\n"
    "MET_STATION_BEGIN\n  NAME Two\n  WIND_SPEED_CURVE speed2.xys\n  WIND_DIRECTION_CURVE dir2.xys\n"
    "  COORDINATES 900 250\n  POWER_PARAMETER 2\nMET_STATION_END\nWIND_REFERENCE_FRAME LAGRANGIAN\n";
// The curve files of the two stations: speeds and directions at 0 and 1000 h.
std::vector<std::pair<std::string, std::string>> station_curves(const std::string& speed1, const std::string& dir1,
                                                                const std::string& speed2, const std::string& dir2) {
  return {{"speed1.xys", "XYS 1 2\n0 " + speed1 + "\n1000 10\n"},
          {"dir1.xys", "XYS 2 2\n0 " + dir1 + "\n1000 270\n"},
          {"speed2.xys", "XYS 1 2\n0 10\n1000 " + speed2 + "\n"},
          {"dir2.xys", "XYS 2 2\n0 270\n1000 " + dir2 + "\n"}};
}
std::vector<std::pair<std::string, std::string>> with(std::vector<std::pair<std::string, std::string>> files,
                                                      const std::pair<std::string, std::string>& more) {
  files.push_back(more);
  return files;
}
std::vector<std::string> bad_wind_direction(const std::string& file, const std::string& point) {
  return {"Wind direction out of range", "  File: @" + file, "  " + point, "  Range: -1000000 to 1000000 deg"};
}
std::vector<std::string> bad_wind_speed(const std::string& file, const std::string& point) {
  return {"Wind speed out of range", "  File: @" + file, "  " + point, "  Range: 0 to 200 m/s"};
}

// A single wind file over the channel: 2 x 2 nodes, snapshots `increment`
// apart of 15 m/s from the west at 101325 Pa.
std::string single_file_cards(const std::string& increment) {
  return closed_channel + "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 2 2 1000 -1000 2000 4000\n"
                          "WIND_PRESSURE_TIME_INCREMENT " +
         increment + "\n";
}
const std::pair<std::string, std::string> three_snapshots = {
    "field.txt", "15 0 101325\n15 0 101325\n15 0 101325\n15 0 101325\n16 0 101325\n16 0 101325\n16 0 101325\n"
                 "16 0 101325\n17 0 101325\n17 0 101325\n17 0 101325\n17 0 101325\n"};

// The sediment channel with a level on its east column (string 2 of
// "run.bid": cells 10, 20, 30) and the card lines changed as `edit` says.
const std::vector<std::pair<std::string, std::string>> channel_level_files = {
    {"run.tel", qel::test::tel_grid_text(10, 3)}, {"run.bid", "2\n3\n1 11 21\n\n3\n10 20 30\n"}};
std::string channel_with_level(const std::string& level) {
  return channel_cards + "DURATION_RUN 0.5\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  WSE_BEGIN\n    WSE_CONSTANT " +
         level + "\n  WSE_END\nBOUNDARY_END\n";
}

// The same channel with the lines `wse` in the WSE sub-block of its east
// column.
std::string channel_with_wse(const std::string& wse) {
  return channel_cards + "DURATION_RUN 0.5\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  WSE_BEGIN\n" + wse +
         "  WSE_END\nBOUNDARY_END\n";
}
// The sediment channel fed through its west column by the curve `file` in
// `units`.
std::string channel_flux_curve(const std::string& file, const std::string& units = "m^3/s") {
  return replaced(channel_cards, "FLUX_CONSTANT 5.0 m^3/s", "FLUX_CURVE " + file + "\n    FLUX_UNITS " + units) +
         "DURATION_RUN 0.5\n";
}
// A boundary series of `value` at 0 and 100 h: an XYS curve, or a TSD
// series dated the start of a run that begins on 1 March 2020 (`dated`).
std::pair<std::string, std::string> xys_series(const std::string& name, const std::string& value) {
  return {name, "XYS 1 2\n0 " + value + "\n100 " + value + "\n"};
}
std::pair<std::string, std::string> tsd_series(const std::string& name, const std::string& value) {
  return {name, "TIME_SERIES\nQ \"q\" 2 2 \"03/01/2020 00:00:00\"\n0 " + value + "\n360000 " + value + "\n"};
}
const std::string dated = "STARTING_DATE_TIME 2020-03-01 00:00:00\n";
// A boundary series value beyond its bound: the message from its first line.
std::vector<std::string> bad_series_value(const std::string& what, int block_line, const std::string& file,
                                          const std::string& point, const std::string& how, const std::string& range) {
  std::vector<std::string> lines = {what + " out of range",
                                    "  Boundary block on line " + std::to_string(block_line) + " of the card file",
                                    "  File: " + file, "  " + point};
  if (!how.empty()) lines.push_back("  " + how);
  lines.push_back("  Range: " + range);
  return lines;
}
const std::string flux_range = "-1e+08 to 1e+08 m^3/s", level_range = "-10000 to 10000 m";
// The sediment channel taking in sediment at the capacity times `factor`.
std::string channel_loading(const std::string& factor) {
  return replaced(replaced(channel_cards, "SEDIMENT_INFLOW_BC INFLOW_RATE", "SEDIMENT_INFLOW_BC CAPACITY"),
                  "LOADING_FACTOR 1\n", "LOADING_FACTOR " + factor + "\n") +
         "DURATION_RUN 0.5\n";
}

// The sediment channel with a window of every statistics kind from 0 to 0.5
// h, a sample every 0.25 h: the run that writes a hot start at 0.25 h (one
// sample taken, at 0 h), changed by `edit`, and the cards that continue it.
const std::string channel_statistics = "GLOBAL_STATISTICS 0 0.5 0.25\n";
const std::string channel_statistics_continued = channel_continued + channel_statistics;
std::function<void(const qel::test::TempDir&)> channel_statistics_hot_start(std::function<void(hid_t)> edit) {
  return written_hot_start(channel_files, channel_cards + channel_statistics + "DURATION_RUN 0.25\nHOT_START_TIME 0.25\n",
                           edit);
}

// XMDF times that are no finite number, each at the place a reader takes
// its times from: the message names the file, the dataset and "Times".
std::vector<std::string> time_not_finite(const std::string& file, const std::string& dataset, const std::string& value,
                                         int step) {
  return {"Time of an XMDF dataset is not a finite number", "  File: " + file, "  Dataset: " + dataset,
          "  Times: " + value + " at step " + std::to_string(step)};
}
// The time of step `step` (from 1) of the dataset at `path` of `file`.
void set_dataset_time(const std::string& file, const std::string& path, int step, double hours) {
  const hid_t fid = H5Fopen(file.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  ASSERT_GE(fid, 0) << file;
  const hid_t times = H5Dopen2(fid, (path + "/Times").c_str(), H5P_DEFAULT);
  ASSERT_GE(times, 0) << path;
  const hid_t space = H5Dget_space(times);
  std::vector<double> t(static_cast<size_t>(H5Sget_simple_extent_npoints(space)));
  H5Sclose(space);
  ASSERT_GE(H5Dread(times, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, t.data()), 0);
  t.at(static_cast<size_t>(step - 1)) = hours;
  ASSERT_GE(H5Dwrite(times, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, t.data()), 0);
  H5Dclose(times);
  H5Fclose(fid);
}
// The sediment channel writing its levels every 0.25 h: its solution file
// up to its hot start at 0.25 h (the first time set to `first`), beside the
// hot start, and the cards that continue it under its own name.
const std::string channel_levels = "TIME_LIST_1 1 0 0.5 0.25\nWSE_OUT_TIMES_LIST 1\n";
std::function<void(const qel::test::TempDir&)> channel_solution_first_time(double first) {
  return [=](const qel::test::TempDir& dir) {
    const std::filesystem::path writer = dir.path() / "writer";
    std::filesystem::create_directories(writer);
    for (const auto& [name, text] : channel_files) std::ofstream((writer / name).string()) << text;
    std::ofstream((writer / "run.qelcards").string())
        << channel_cards << channel_levels << "DURATION_RUN 0.25\nHOT_START_TIME 0.25\nEND_PARAMETERS\n";
    const auto written = run_program(qel_program(), {(writer / "run.qelcards").string()}, "", writer.string() + "/");
    ASSERT_EQ(written.exit_status, 0) << written.output;
    std::filesystem::copy_file(writer / "Hot_Start.h5", dir.file("restart.h5"));
    std::filesystem::copy_file(writer / "run_sol.h5", dir.file("run_sol.h5"));
    std::filesystem::remove_all(writer);
    set_dataset_time(dir.file("run_sol.h5"), "Simulation/Water_Elevation", 1, first);
  };
}
// The channel's grid nested on its west column in a parent run of this
// model (12 x 6 cells of 100 m under it, levels at `hours`).
const std::string nested_cards = timed + "STARTING_DATE_TIME 2010-01-01 00:00:00\n" + qel::test::utm_block +
                                 "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_NEST\n  WSE_END\n"
                                 "  PARENT_BEGIN\n    CONTROL_FILE parent.qelcards\n" +
                                 qel::test::utm_block + "  PARENT_END\nBOUNDARY_END\n";
std::function<void(const qel::test::TempDir&)> parent_at(std::vector<double> hours) {
  return [=](const qel::test::TempDir& dir) {
    qel::test::ParentRun p;
    p.ni = 12;
    p.hours = hours;
    p.level = [](float, float, double t) { return 0.1f * static_cast<float>(std::min(t, 10.0)); };
    qel::test::write_parent_run(dir, p);
  };
}
// The two cells under a wind of the XMDF series "Wind" of "wind.h5", at
// `times` (hours); and the channel's grid fed through its west column by
// the XMDF flow series "West" of "flow.h5".
const std::string wind_series_cards = timed + "WIND_INPUT_CURVE wind.h5 Wind\n";
std::function<void(const qel::test::TempDir&)> wind_series_at(std::vector<float> times) {
  return [=](const qel::test::TempDir& dir) {
    hid_t fid = -1, gid = -1;
    ASSERT_EQ(xmdf::create_file(dir.file("wind.h5"), true, fid), 0);
    ASSERT_EQ(xmdf::create_group(fid, "Wind", gid), 0);
    const int n = static_cast<int>(times.size());
    const std::vector<float> speeds(times.size(), 5.0f), directions(times.size(), 90.0f);
    xmdf::write_property_float(gid, "Times", n, times.data());
    xmdf::write_property_float(gid, "Magnitude", n, speeds.data());
    xmdf::write_property_float(gid, "Direction", n, directions.data());
    xmdf::close_group(gid);
    xmdf::close_file(fid);
  };
}
const std::string flow_series_cards = timed + "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  FLUX_BEGIN\n"
                                              "    FLUX_CURVE flow.h5 West\n    FLUX_UNITS m^3/s\n  FLUX_END\n"
                                              "BOUNDARY_END\n";
std::function<void(const qel::test::TempDir&)> flow_series_at(std::vector<float> times) {
  return [=](const qel::test::TempDir& dir) {
    hid_t fid = -1, gid = -1;
    ASSERT_EQ(xmdf::create_file(dir.file("flow.h5"), true, fid), 0);
    ASSERT_EQ(xmdf::create_group(fid, "West", gid), 0);
    const int n = static_cast<int>(times.size());
    const std::vector<float> flows(times.size(), 0.01f);
    xmdf::write_property_float(gid, "Times", n, times.data());
    xmdf::write_property_float(gid, "Flow", n, flows.data());
    xmdf::close_group(gid);
    xmdf::close_file(fid);
  };
}
constexpr float inf_time = std::numeric_limits<float>::infinity();

// An ASCII initial condition of the two cells: a level and a current at
// 0.05 h, cell 1's given.
std::pair<std::string, std::string> ascii_state(const std::string& level, const std::string& current) {
  return {"ic.dat", "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND 2\nNC 2\nNAME \"Water_Elevation\"\nTS 0 0.05\n" + level +
                        "\n0.1\nENDDS\nBEGVEC\nND 2\nNC 2\nNAME \"Current_Velocity\"\nTS 0 0.05\n" + current +
                        " 0\n0 0\nENDDS\n"};
}
const std::string ascii_continued = "HYDRO_TIMESTEP 60\nDURATION_RUN 0.1\nINITIAL_CONDITION_FILE ic.dat\n";
std::vector<std::string> ascii_out_of_range(const std::string& dataset, const std::string& value,
                                            const std::string& range) {
  return {"Initial condition value out of range", "  File: @ic.dat", "  Dataset: " + dataset, "  Cell: 1",
          "  Value: " + value, "  Range: " + range};
}
std::vector<std::string> not_a_number(const std::string& dataset, const std::string& place) {
  return {"Initial condition value is not a number", "  File: @restart.h5", "  Dataset: " + dataset, "  " + place};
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
       out_of_range("DURATION_RUN", "-5.000000", "0 or more")},
      {"Manning's n beyond any bed", "MANNINGS_N_CONSTANT 1e5\n", {tel_grid}, nullptr,
       out_of_range("MANNINGS_N_CONSTANT", "100000.0", "above 0 to 1.000000")},
      {"Manning's n of 0", "MANNINGS_N_CONSTANT 0\n", {tel_grid}, nullptr,
       out_of_range("MANNINGS_N_CONSTANT", "0.0000000E+00", "above 0 to 1.000000")},
      {"negative Manning's n", "MANNINGS_N_CONSTANT -0.02\n", {tel_grid}, nullptr,
       out_of_range("MANNINGS_N_CONSTANT", "-2.0000000E-02", "above 0 to 1.000000")},
      {"negative roughness height", "ROUGHNESS_HEIGHT_CONSTANT -2 mm\n", {tel_grid}, nullptr,
       out_of_range("ROUGHNESS_HEIGHT_CONSTANT", "-2.0000001E-03", "0 or more")},
      {"negative friction coefficient", "BOTTOM_FRICTION_COEF_CONSTANT -0.003\n", {tel_grid}, nullptr,
       out_of_range("BOTTOM_FRICTION_COEF_CONSTANT", "-3.0000000E-03", "0 or more")},
      {"negative drying depth", "DRYING_DEPTH -0.1\n", {tel_grid}, nullptr,
       out_of_range("DRYING_DEPTH", "-0.1000000", "0 or more")},
      {"ramp beyond a million hours", "DURATION_RAMP 1e5\n", {tel_grid}, nullptr,
       out_of_range("DURATION_RAMP", "100000.0 days", "0 to 41666.67 days")},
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
       {"Value of card out of range:", "WIND_PRESSURE_GRID_PARAM", "  Grid spacing in y",
        "  Line <WIND_PRESSURE_GRID_PARAM> of the card file", "  Value: 0.0000000E+00"}},
      {"negative wind grid spacing", "WIND_PRESSURE_BEGIN\n  GRID_PARAMETERS 3 4 1000 0 500 -500\nWIND_PRESSURE_END\n",
       {tel_grid}, nullptr,
       {"Value of card out of range:", "GRID_PARAMETERS", "  Grid spacing in x", "  Line <GRID_PARAMETERS> of the card file",
        "  Value: -500.0000"}},

      // A run whose end the single-precision clock never reaches by its steps.
      {"duration whose end is no number", "HYDRO_TIMESTEP 60\nDURATION_RUN 1e35\n", {tel_grid}, nullptr,
       {"The run never reaches its end: DURATION_RUN"}},
      {"duration beyond the reach of the clock", "HYDRO_TIMESTEP 60\nDURATION_RUN 1e8\n", {tel_grid}, nullptr,
       {"The run never reaches its end: DURATION_RUN"}},
      {"duration of twenty digits", "HYDRO_TIMESTEP 60\nDURATION_RUN 99999999999999999999\n", {tel_grid}, nullptr,
       {"The run never reaches its end: DURATION_RUN"}},
      // A date whose day runs on in digits: taken as 2011-07-14 without a word.
      {"start date of digits run together", timed + "STARTING_DATE_TIME 2011-072147483647 00:00:00\n", {tel_grid},
       nullptr, {"Could not read date:", "STARTING_DATE_TIME 2011-072147483647 00:00:00"}},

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
      // A node string line of eleven ids, at the end of the file: the run
      // stopped on a line past the end, "not closed by a negative node id".
      {"2dm node string line of eleven ids", mesh_cards,
       {mesh("E3T 1 1 2 3\nE3T 2 1 3 4\n",
             "ND 1 0 0 2\nND 2 10 0 2\nND 3 10 10 2\nND 4 0 10 2\nNS 1 2 3 4 1 2 3 4 1 2 -3\n")},
       nullptr,
       {"Problem reading 2dm file", "  File: @mesh.2dm", "  Line:            8",
        "  More than 10 node ids on a node string line",
        "  A line holds at most 10 ids; a longer string goes on on the next NS line"}},

      // A hot-start state at a time no run can go on from.
      {"hot-start level at the largest float of hours", continued_cards, {tel_grid}, state_time(3.4e38),
       {"The time of the initial condition is no time a run can go on from", "  File: @restart.h5",
        "  Dataset: Datasets/Water_Elevation"}},
      {"hot-start level at a billion hours", continued_cards, {tel_grid}, state_time(1.0e9),
       {"The time of the initial condition is no time a run can go on from", "  File: @restart.h5",
        "  Dataset: Datasets/Water_Elevation"}},
      // XMDF times of inf or NaN: each was read as that time, the run going
      // on (a parent's, a series') or stopping without naming it.
      {"hot-start level at an infinite time", continued_cards, {tel_grid}, state_time(HUGE_VAL),
       time_not_finite("@restart.h5", "Datasets/Water_Elevation", "inf", 1)},
      {"hot-start level at a time of NaN", continued_cards, {tel_grid}, state_time(std::nan("")),
       time_not_finite("@restart.h5", "Datasets/Water_Elevation", "nan", 1)},
      {"solution file continued at an infinite time", channel_continued + channel_levels, channel_files,
       channel_solution_first_time(HUGE_VAL), time_not_finite("@run_sol.h5", "Simulation/Water_Elevation", "inf", 1)},
      {"parent levels at an infinite time", nested_cards, channel_files, parent_at({0, 1, HUGE_VAL, 3}),
       time_not_finite("parent_sol.h5", "Simulation/Water_Elevation", "inf", 3)},
      {"wind series at an infinite time", wind_series_cards, {tel_grid}, wind_series_at({0, 0.5f, inf_time}),
       time_not_finite("@wind.h5", "Wind", "inf", 3)},
      {"flow series at an infinite time", flow_series_cards, channel_files, flow_series_at({0, 0.5f, inf_time}),
       time_not_finite("flow.h5", "West", "inf", 3)},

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
       {"Invalid back flow coefficient of weir 1: 2.14748365e+09", "  Card: WEIR", "  Line 1 of the card file",
        "  The back flow coefficient must be 0 or more and at most 100"}},
      {"tide gate open height at the largest integer", "TIDE_GATE 1 1 1 1.0 2 0.6 0.6 2147483647 0.0 1\n",
       {tel_grid}, nullptr,
       {"Invalid open height of tide gate 1: 2.14748365e+09", "  Card: TIDE_GATE", "  Line 1 of the card file",
        "  The open height must be larger than 0 and at most 10000"}},

      // A damaged sediment hot start: a current or a level beyond any run in
      // its datasets is refused before any step (a current of 1e20 m/s once
      // crashed the sediment set-up), on the grid and on a mesh.
      {"sediment hot start with a current of 1e20 m/s", channel_continued, channel_files,
       channel_hot_start(set_dataset_value("Datasets/Current_Velocity", 1, 0, 1e20f)),
       value_out_of_range("Datasets/Current_Velocity", "Cell: 1", "1e+20", "-1000 to 1000 m/s")},
      {"sediment hot start with a current of 1e19 m/s", channel_continued, channel_files,
       channel_hot_start(set_dataset_value("Datasets/Current_Velocity", 1, 0, 1e19f)),
       value_out_of_range("Datasets/Current_Velocity", "Cell: 1", "1e+19", "-1000 to 1000 m/s")},
      {"sediment hot start with a level at the lowest float", channel_continued, channel_files,
       channel_hot_start(set_dataset_value("Datasets/Water_Elevation", 1, 0, -3.4e38f)),
       value_out_of_range("Datasets/Water_Elevation", "Cell: 1", "-3.4e+38", "-10000 to 10000 m")},
      {"mesh sediment hot start with a current of 1e20 m/s", mesh_channel_continued, mesh_channel_files,
       mesh_channel_hot_start(set_dataset_value("Datasets/Current_Velocity", 1, 0, 1e20f)),
       value_out_of_range("Datasets/Current_Velocity", "Node: 1", "1e+20", "-1000 to 1000 m/s")},
      {"mesh hot start with a level of 1e30 m", mesh_channel_continued, mesh_channel_files,
       mesh_channel_hot_start(set_dataset_value("Datasets/Water_Elevation", 1, 0, 1e30f)),
       value_out_of_range("Datasets/Water_Elevation", "Node: 1", "1e+30", "-10000 to 10000 m")},
      {"hot start with a level of 1e30 m", continued_cards, {tel_grid},
       hot_start(set_dataset_value("Datasets/Water_Elevation", 2, 0, 1e30f)),
       value_out_of_range("Datasets/Water_Elevation", "Cell: 2", "1e+30", "-10000 to 10000 m")},
      {"hot start with a level of -1e30 m", continued_cards, {tel_grid},
       hot_start(set_dataset_value("Datasets/Water_Elevation", 1, 0, -1e30f)),
       value_out_of_range("Datasets/Water_Elevation", "Cell: 1", "-1e+30", "-10000 to 10000 m")},
      {"hot start with a level at the lowest float", continued_cards, {tel_grid},
       hot_start(set_dataset_value("Datasets/Water_Elevation", 1, 0, -3.4e38f)),
       value_out_of_range("Datasets/Water_Elevation", "Cell: 1", "-3.4e+38", "-10000 to 10000 m")},

      // Restart values beyond any run: the halvings of the step (0 to 7; the
      // eighth ends a run), a step that is not the input step halved as often,
      // the sediment block's beds and other reals.
      {"restart halvings negative", continued_cards, {tel_grid}, restart_clock("ndtred", -1),
       unusable_clock("ndtred")},
      {"restart halvings of 8", continued_cards, {tel_grid}, restart_clock("ndtred", 8), unusable_clock("ndtred")},
      {"restart halvings at the largest integer", continued_cards, {tel_grid}, restart_clock("ndtred", 2147483647),
       unusable_clock("ndtred")},
      {"restart step not halved as its halvings say", continued_cards, {tel_grid}, restart_clock("ndtred", 3),
       unusable_clock("dt")},
      {"sediment restart bed of 1e30 m", channel_continued, channel_files,
       channel_hot_start(set_restart("Sediment", "zb", 1e30f)), unusable_field("Sediment", "zb")},
      {"sediment restart concentration of 1e30", channel_continued, channel_files,
       channel_hot_start(set_restart("Sediment", "Ctk", 1e30f)), unusable_field("Sediment", "Ctk")},
      {"sediment restart fraction of 1e30", channel_continued, channel_files,
       channel_hot_start(set_restart("Sediment", "pbk", 1e30f)), unusable_field("Sediment", "pbk")},
      // Flow statistics bounded as the fields they gather: at 4.16e35 the
      // run went on, writing that current and a NaN among the maxima.
      {"restart largest current of 4.16e35 m/s", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_cur_max_x", 4.16e35f)),
       unusable_field("Statistics", "Flow_cur_max_x")},
      {"restart largest northward current of 2000 m/s", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_cur_max_y", 2000.0f)),
       unusable_field("Statistics", "Flow_cur_max_y")},
      {"restart sum of currents of 4.16e35 m/s", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_cur_res_x", 4.16e35f)),
       unusable_field("Statistics", "Flow_cur_res_x")},
      {"restart sum of northward currents beyond its samples", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_cur_res_y", -6000.0f)),
       unusable_field("Statistics", "Flow_cur_res_y")},
      {"restart highest level of 1e5 m", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_water_level_max", 1e5f)),
       unusable_field("Statistics", "Flow_water_level_max")},
      {"restart flow curvature of 4e35", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_flow_curv", 4e35f)),
       unusable_field("Statistics", "Flow_flow_curv")},
      // Sample counts beyond what the window the block keeps holds by the
      // file's time (0 to 3 samples of 60 s from 0 h before 0.05 h, of the
      // window's 61 to 1 h), and wet samples beyond the count (3): the run
      // went on with them, its means divided by the count.
      // (tools/continuations.py runs every value of the family.)
      {"restart flow samples -1", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_nsamples", -1)),
       unusable_field("Statistics", "Flow_nsamples",
                      "  Samples: -1; by the file's time, 0.05 hrs, its window holds 0 to 3 samples")},
      {"restart flow samples beyond the file's time, within the window's most", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_nsamples", 4)),
       unusable_field("Statistics", "Flow_nsamples",
                      "  Samples: 4; by the file's time, 0.05 hrs, its window holds 0 to 3 samples")},
      {"restart flow samples at the largest integer", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_nsamples", 2147483647)),
       unusable_field("Statistics", "Flow_nsamples",
                      "  Samples: 2147483647; by the file's time, 0.05 hrs, its window holds 0 to 3 samples")},
      {"restart wet samples -1", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_hydroperiod", -1.0f)),
       unusable_field("Statistics", "Flow_hydroperiod", "  Wet samples: -1; of 3 samples")},
      {"restart wet samples a million", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_hydroperiod", 1.0e6f)),
       unusable_field("Statistics", "Flow_hydroperiod", "  Wet samples: 1e+06; of 3 samples")},
      {"restart sediment samples a million", channel_statistics_continued, channel_files,
       channel_statistics_hot_start(set_restart("Statistics", "Sediment_nsamples", 1000000)),
       unusable_field("Statistics", "Sediment_nsamples",
                      "  Samples: 1000000; by the file's time, 0.25 hrs, its window holds 0 to 1 samples")},
      // A grid block without its checksum: said to be missing, the run
      // stopped as one written for another grid.
      {"restart grid without its checksum", continued_cards, {tel_grid}, restart_without("Grid/centre_checksum"),
       {"Hot start file was written for another grid", "  File: @restart.h5", "  Block: Grid",
        "  Field: centre_checksum", "  The field is missing: the grid the file was written for cannot be told"}},

      // Ends the single-precision clock cannot reach by its steps: one
      // spacing of floats past the time where the step stops moving it.
      {"1 s steps to one spacing past 2^24 s",
       clock_cards("HYDRO_TIMESTEP 1\nDURATION_RUN 4660.33837890625\nINITIAL_CONDITION_TIME 4660.32\n"), {tel_grid},
       hot_start(unchanged), never_reached("   4660.3384", "          1.00")},
      {"0.5 s steps to one spacing past 2^23 s",
       clock_cards("HYDRO_TIMESTEP 0.5\nDURATION_RUN " + card_hours(8388609.0) + "\nINITIAL_CONDITION_TIME " +
                   card_hours(8388576.0) + "\n"),
       {tel_grid}, hot_start(unchanged), never_reached("   2330.1692", "          0.50")},
      {"2 s steps to one spacing past 2^25 s",
       clock_cards("HYDRO_TIMESTEP 2\nDURATION_RUN " + card_hours(33554436.0) + "\nINITIAL_CONDITION_TIME " +
                   card_hours(33554304.0) + "\n"),
       {tel_grid}, hot_start(unchanged), never_reached("   9320.6768", "          2.00")},
      // A hot start holding a halved step that no longer moves the clock.
      {"hot start with a halved step past where it moves the clock",
       clock_cards("HYDRO_TIMESTEP 60\nDURATION_RUN 298261\nINITIAL_CONDITION_TIME 149131\n"), {tel_grid},
       hot_start(both(set_restart("Clock", "ndtred", 1),
                      both(set_restart("Clock", "dt", 30.0f), set_restart("Clock", "ndtsteps", 1)))),
       {"The reduced time step no longer moves the clock: HYDRO_TIMESTEP",
        "  Time:   149131.0044 hrs, reduced step:     30.0000 sec, HYDRO_TIMESTEP:     60.0000 sec"}},

      // Tidal speeds beyond ten thousand degrees an hour and amplitudes
      // beyond a hundred metres, in every form of block.
      {"harmonic speed at the largest float", harmonic_block("    HARMONIC 3e38 0.1 -45\n    HARMONIC 28.9841 0.5 30\n"),
       harmonic_files, nullptr, out_of_range("HARMONIC", "3.0000000E+38 deg/hr", "-10000.00 to 10000.00 deg/hr")},
      {"harmonic speed of 1e5 deg/h", harmonic_block("    HARMONIC 1e5 0.1 -45\n    HARMONIC 28.9841 0.5 30\n"),
       harmonic_files, nullptr, out_of_range("HARMONIC", "100000.0 deg/hr", "-10000.00 to 10000.00 deg/hr")},
      {"harmonic amplitude of 1e30 m", harmonic_block("    HARMONIC 28.9841 1e30 30\n"), harmonic_files, nullptr,
       out_of_range("HARMONIC", "1.0000000E+30 m", "-100.0000 to 100.0000 m")},
      {"constituent amplitude of 10 km", tidal_block("    CONSTITUENT M2 10000 10.0\n"), harmonic_files, nullptr,
       out_of_range("CONSTITUENT", "10000.00 m", "-100.0000 to 100.0000 m")},
      {"old-form component speed at the largest float", old_harmonic("COMPONENT 3e38 0.1 -45\n"), harmonic_files,
       nullptr, out_of_range("HARMONIC_BEGIN", "3.0000000E+38 deg/hr", "-10000.00 to 10000.00 deg/hr")},
      {"old-form component amplitude of 1e30 m", old_harmonic("COMPONENT 28.9841 1e30 30\n"), harmonic_files, nullptr,
       out_of_range("HARMONIC_BEGIN", "1.0000000E+30 m", "-100.0000 to 100.0000 m")},
      {"old-form constituent amplitude of 10 km", old_tidal("TIDAL_CONSTITUENT_M2 10000 10.0\n"), harmonic_files,
       nullptr, out_of_range("TIDAL_CONSTITUENTS_BEGIN", "10000.00 m", "-100.0000 to 100.0000 m")},

      // Structure elevations beyond twenty kilometres and culvert outflow
      // angles beyond a million degrees, in blocks and on one-line cards.
      {"tide gate bottom at the smallest integer", structure_blocks("-2147483648", "-1", "-1.8 -1.8", "0 90"),
       structure_files, nullptr,
       bad_structure_value("Invalid bottom elevation of tide gate 1: -2.14748365e+09", "BOTTOM_ELEVATION",
                           "  Line 25 of the card file, in the TIDE_GATE_BEGIN block of line 17", "20000")},
      {"weir crest 1e30 m high", structure_blocks("-1.5", "1e30", "-1.8 -1.8", "0 90"), structure_files, nullptr,
       bad_structure_value("Invalid crest elevation of weir 1: 1e+30", "CREST_ELEVATION",
                           "  Line 42 of the card file, in the WEIR_BEGIN block of line 34", "20000")},
      {"weir crest 1e30 m deep", structure_blocks("-1.5", "-1e30", "-1.8 -1.8", "0 90"), structure_files, nullptr,
       bad_structure_value("Invalid crest elevation of weir 1: -1e+30", "CREST_ELEVATION",
                           "  Line 42 of the card file, in the WEIR_BEGIN block of line 34", "20000")},
      {"culvert inverts 1e30 m deep", structure_blocks("-1.5", "-1", "-1e30 -1e30", "0 90"), structure_files,
       nullptr,
       bad_structure_value("Invalid invert elevation at end 1 of culvert 1: -1e+30", "INVERT_ELEVATIONS",
                           "  Line 52 of the card file, in the CULVERT_BEGIN block of line 45", "20000")},
      {"culvert outflow angle at the largest integer", structure_blocks("-1.5", "-1", "-1.8 -1.8", "0 2147483647"),
       structure_files, nullptr,
       bad_structure_value("Invalid outflow angle at end 2 of culvert 1: 2.14748365e+09", "OUTFLOW_ANGLES",
                           "  Line 53 of the card file, in the CULVERT_BEGIN block of line 45", "1000000")},
      {"one-line tide gate bottom at the smallest integer", structure_cards("-2147483648", "-1", "-1.8 -1.8", "0 90"),
       structure_files, nullptr,
       bad_structure_value("Invalid bottom elevation of tide gate 1: -2.14748365e+09", "TIDE_GATE",
                           "  Line 17 of the card file", "20000")},
      {"one-line weir crest 1e30 m high", structure_cards("-1.5", "1e30", "-1.8 -1.8", "0 90"), structure_files,
       nullptr,
       bad_structure_value("Invalid crest elevation of weir 1: 1e+30", "WEIR", "  Line 19 of the card file",
                           "20000")},
      {"one-line weir crest 1e30 m deep", structure_cards("-1.5", "-1e30", "-1.8 -1.8", "0 90"), structure_files,
       nullptr,
       bad_structure_value("Invalid crest elevation of weir 1: -1e+30", "WEIR", "  Line 19 of the card file",
                           "20000")},
      {"one-line culvert inverts 1e30 m deep", structure_cards("-1.5", "-1", "-1e30 -1e30", "0 90"),
       structure_files, nullptr,
       bad_structure_value("Invalid invert elevation at end 1 of culvert 1: -1e+30", "CULVERT",
                           "  Line 20 of the card file", "20000")},
      {"one-line culvert outflow angle at the largest integer",
       structure_cards("-1.5", "-1", "-1.8 -1.8", "0 2147483647"), structure_files, nullptr,
       bad_structure_value("Invalid outflow angle at end 2 of culvert 1: 2.14748365e+09", "CULVERT",
                           "  Line 20 of the card file", "1000000")},

      // Unit words of another kind or none at all: the free-form lines of the
      // unit message, then the card and its line where a card read the word.
      {"grid origin in a flow rate unit", "GRID_ORIGIN_X 100 cfs\n", {tel_grid}, nullptr,
       {"Unit conversion error", "   \"To\" and \"from\" units do not match", "    \"To\" Units: m",
        "    \"From\" Units: cfs", "    Card GRID_ORIGIN_X, line 1"}},
      {"grid origin in a unit of no kind", "GRID_ORIGIN_X 100 furlongs\n", {tel_grid}, nullptr,
       {"Unit conversion error", "    Unknown \"from\" unit type: furlongs", "    Card GRID_ORIGIN_X, line 1"}},
      {"tidal amplitudes in a flow rate unit", tidal_block("    AMPLITUDE_UNITS cfs\n    CONSTITUENT M2 0.5 10.0\n"),
       harmonic_files, nullptr,
       {"Unit conversion error", "   \"To\" and \"from\" units do not match", "    \"To\" Units: m",
        "    \"From\" Units: cfs"}},
      {"tidal amplitudes in a unit of no kind",
       tidal_block("    AMPLITUDE_UNITS furlongs\n    CONSTITUENT M2 0.5 10.0\n"), harmonic_files, nullptr,
       {"Unit conversion error", "    Unknown \"from\" unit type: furlon"}},

      // A wind field file whose first line no run can read leaves no
      // coefficient cache behind.
      {"single wind file of a value beyond single precision", timed + "WIND_PRESSURE_SINGLE_FILE field.txt\n" +
                                                                   "WIND_PRESSURE_GRID_PARAM 2 2 1000 -1000 2000 4000\n"
                                                                   "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n",
       {tel_grid, {"field.txt", "15 0 1e39\n15 0 101000\n15 0 101000\n15 0 101000\n"}}, nullptr,
       {"Invalid format for Meteorologic Single File", "  File: @field.txt", "  Line 1: 15 0 1e39"}},
      // An earlier run's cache stays where it is.
      {"single wind file of a value beyond single precision beside a cache",
       timed + "WIND_PRESSURE_SINGLE_FILE field.txt\n" + "WIND_PRESSURE_GRID_PARAM 2 2 1000 -1000 2000 4000\n"
                                                        "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n",
       {tel_grid, {"field.txt", "15 0 1e39\n15 0 101000\n15 0 101000\n15 0 101000\n"},
        {"Intpcoef_wndfl.bin", "an earlier run's coefficients"}},
       nullptr, {"Invalid format for Meteorologic Single File", "  File: @field.txt", "  Line 1: 15 0 1e39"}},

      // Beds beyond twenty kilometres, a field increment beyond a hundred
      // thousand hours, wind directions beyond a million degrees.
      {"telescoping bed at the largest integer", "",
       {{"run.tel", "two cells\n0 0 0 2\n1 5 5 10 10 0 0 2 0 0 0 0 0 1.5\n2 15 5 10 10 0 0 0 0 0 0 1 0 2147483647\n"}},
       nullptr,
       {"Problem reading telescoping file", "  File: @run.tel", "  Line:            4", "  Cell:            2",
        "  Depth: 2.1474836E+09", "  A depth must lie between -20000 and 20000 m"}},
      {"2dm node bed at the largest integer", mesh_cards,
       {mesh("E3T 1 1 2 3\nE3T 2 1 3 4\n", "ND 1 0 0 2\nND 2 10 0 2\nND 3 10 10 2147483647\nND 4 0 10 2\n")},
       nullptr,
       {"Problem reading 2dm file", "  File: @mesh.2dm", "  Line:            6", "  Node:            3",
        "  Depth: 2.1474836E+09", "  A depth must lie between -20000 and 20000 m"}},
      {"field increment at the largest float",
       timed + "WIND_PRESSURE_SINGLE_FILE field.txt\n" + field_grid.substr(0, field_grid.find("WIND_PRESSURE_TIME")) +
           "WIND_PRESSURE_TIME_INCREMENT 3.4e38 hrs\n",
       {tel_grid, {"field.txt", "1 2 101000\n1 2 101000\n1 2 101000\n1 2 101000\n"}}, nullptr,
       out_of_range("WIND_PRESSURE_TIME_INCREMENT", "3.4000000E+38 hrs", "0 to 100000.0 hrs")},
      {"fleet direction beyond the largest integer",
       timed + "STARTING_DATE_TIME 2010-03-01 00:00:00\nWIND_FLEET_FILE field.txt\n"
               "WIND_GRID_PARAMETERS 2 2 100 -100 200 400\n",
       {tel_grid, {"field.txt", "2010030100\n1\n1\n1\n1\n270\n2147483648\n270\n270\n"}}, nullptr,
       {"Wind direction out of range", "  File: @field.txt", "  Line 7: 2147483648",
        "  Range: -1000000 to 1000000 deg"}},
      {"station direction at the largest integer",
       timed + "STARTING_DATE_TIME 2010-03-01 00:00:00\nMET_STATION_BEGIN\n  NAME st\n  COORDINATES 5 5\n"
               "MET_STATION_END\n",
       {tel_grid,
        {"sth2010.txt", "header\nheader\n2010 3 1 0 0 270 5 0 0 0 0 0 0\n2010 3 1 1 0 2147483647 5 0 0 0 0 0 0\n"}},
       nullptr,
       {"Wind direction out of range", "  File: @sth2010.txt", "  Line 4: direction 2.14748365e+09",
        "  Range: -1000000 to 1000000 deg"}},

      // A hot start whose type of a value claims 2 GiB a value (one flipped
      // byte): refused before any read, within the memory limit.
      {"mesh hot start of a restart real 2 GiB a value", mesh_channel_continued, mesh_channel_files,
       mesh_channel_hot_start(oversized_type("Restart/Clock/resnorm_old", H5T_IEEE_F32LE)),
       unusable_field("Clock", "resnorm_old"), 600},
      {"channel hot start of a restart real 2 GiB a value", channel_continued, channel_files,
       channel_hot_start(oversized_type("Restart/Clock/resnorm_old", H5T_IEEE_F32LE)),
       unusable_field("Clock", "resnorm_old"), 600},
      {"hot start of a restart integer 2 GiB a value", continued_cards, {tel_grid},
       hot_start(oversized_type("Restart/Clock/ntime", H5T_STD_I32LE)), unusable_field("Clock", "ntime"), 600},
      {"hot start of a level 2 GiB a value", continued_cards, {tel_grid},
       hot_start(oversized_type("Datasets/Water_Elevation/Values", H5T_IEEE_F32LE)),
       {"Problem reading initial condition dataset", "  File: @restart.h5", "  Dataset: Datasets/Water_Elevation"},
       600},
      {"hot start of level times 2 GiB a value", continued_cards, {tel_grid},
       hot_start(oversized_type("Datasets/Water_Elevation/Times", H5T_IEEE_F64LE)),
       {"Problem reading initial condition dataset", "  File: @restart.h5", "  Dataset: Datasets/Water_Elevation"},
       600},

      // A restart field whose extent (its top byte turned to 0x80) the
      // library cannot open is no field absent: it was read as absent, the
      // clock starting again at 0 h or the state taken from the datasets.
      {"hot start of a clock time of an extent past 2^63", continued_cards, {tel_grid},
       patched(hot_start(unchanged), top_extent_byte("Restart/Clock/timesec"), 0x80),
       unreadable_field("Clock", "timesec")},
      {"hot start of a step count of an extent past 2^63", continued_cards, {tel_grid},
       patched(hot_start(unchanged), top_extent_byte("Restart/Clock/ntime"), 0x80), unreadable_field("Clock", "ntime")},
      // The grid's checksum, so damaged, was taken for another grid's.
      {"hot start of a grid checksum of an extent past 2^63", continued_cards, {tel_grid},
       patched(hot_start(unchanged), top_extent_byte("Restart/Grid/centre_checksum"), 0x80),
       unreadable_field("Grid", "centre_checksum")},
      {"hot start of a grid checksum 2 GiB long", continued_cards, {tel_grid},
       hot_start(oversized_type("Restart/Grid/centre_checksum", H5T_C_S1)),
       claims(unusable_field("Grid", "centre_checksum"), "2147483652"), 600},
      {"hot start of a grid checksum that is a number", continued_cards, {tel_grid},
       hot_start(number_in_place_of("Restart/Grid/centre_checksum")),
       unusable_field("Grid", "centre_checksum", "  Its text cannot be read")},
      {"mesh hot start of pressures of an extent past 2^63", mesh_channel_continued, mesh_channel_files,
       patched(mesh_channel_hot_start(unchanged), top_extent_byte("Restart/Flow/p"), 0x80),
       unreadable_field("Flow", "p")},
      {"channel hot start of total-load factors of an extent past 2^63", channel_continued, channel_files,
       patched(channel_hot_start(unchanged), top_extent_byte("Restart/Sediment/btk"), 0x80),
       unreadable_field("Sediment", "btk")},
      // A continuation refused as its restart state is read leaves the
      // series files of the run it continues as they were: each of the 11
      // gained a header line before.
      {"three size classes continued with two", three_class_cards(two_classes) +
                                                    "DURATION_RUN 0.5\nINITIAL_CONDITION_FILE restart.h5\n",
       channel_files, three_class_hot_start,
       {"The restart state does not fit this run:", "Ctk",
        "  Start the run from the datasets of another file, or from a file written by this set-up",
        "  File: @restart.h5"}},
      // The same on a mesh, whose fields of three classes outnumber a field
      // of two on its grid: said to be more than a field of the grid holds,
      // "The restart state holds a value no run can use". (Continued without
      // sediment, the flow goes on: ContinuationProgram.)
      {"mesh of three size classes continued with two",
       mesh_channel_continued_with(sediment_on + two_classes + ten_layers), mesh_channel_files,
       mesh_three_class_hot_start,
       {"The restart state does not fit this run:", "Ctk",
        "  Start the run from the datasets of another file, or from a file written by this set-up",
        "  File: @restart.h5"}},
      // A restart field within the bytes its file can hold that no run
      // wrote: a million one-value chunks (30 s and 2 GB before), 13 million
      // deflated values (17 s and 1 GB), values through a filter this build
      // does not have. Refused before any read.
      {"mesh hot start of a clock field of a million one-value chunks", mesh_channel_continued, mesh_channel_files,
       mesh_channel_hot_start(remade_field("Restart/Clock/iter", 1000000, 1, true)),
       unusable_field("Clock", "iter", "  Chunks: 1000000, more than the file can hold"), 600},
      {"channel hot start of a clock field of 13 million deflated values", channel_continued, channel_files,
       channel_hot_start(remade_field("Restart/Clock/iter", 13000000, 1000000, true)),
       unusable_field("Clock", "iter", "  Values: 13000000, more than a field of this grid holds"), 600},
      {"hot start of pressures through a filter this build does not have", continued_cards, {tel_grid},
       hot_start(remade_field("Restart/Flow/p", 0, 0, false)),
       unusable_field("Flow", "p", "  Stored through a filter this build cannot read"), 600},

      // A hot start whose size of a text (one byte of the string type's size
      // turned from 0x00 to 0x80), or whose extent of a field (one byte from
      // 0x00 to 0x20), claims more than the file can hold: refused before
      // anything is allocated, within the memory limit.
      {"mesh hot start of a field list 2 GiB long", mesh_channel_continued, mesh_channel_files,
       mesh_channel_hot_start(oversized_type("Restart/Clock/field_list", H5T_C_S1)),
       claims(unusable_field("Clock", "field_list"), "2147483652"), 600},
      {"mesh hot start of a checksum 2 GiB long", mesh_channel_continued, mesh_channel_files,
       mesh_channel_hot_start(oversized_type("Restart/Checksums/Water_Pressure", H5T_C_S1)),
       claims(unusable_field("Checksums", "Water_Pressure"), "2147483652"), 600},
      {"channel hot start of a statistics field of 536870968 values",
       channel_continued + "FLOW_STATISTICS 0 0.25 0.05\n", channel_files,
       written_hot_start(channel_files, channel_cards + "FLOW_STATISTICS 0 0.25 0.05\nDURATION_RUN 0.25\nHOT_START_TIME 0.25\n",
                         extent_beyond_the_file("Restart/Statistics/Flow_cur_res_y", 536870968)),
       claims(unusable_field("Statistics", "Flow_cur_res_y"), "2147483872"), 600},
      {"channel hot start of level times 536870968 steps", channel_continued, channel_files,
       channel_hot_start([](hid_t fid) {
         const hid_t times = H5Dopen2(fid, "Datasets/Water_Elevation/Times", H5P_DEFAULT);
         ASSERT_GE(times, 0);
         const hsize_t dims[1] = {536870968};
         EXPECT_GE(H5Dset_extent(times, dims), 0);
         H5Dclose(times);
       }),
       claims({"Problem reading initial condition dataset", "  File: @restart.h5", "  Dataset: Datasets/Water_Elevation"},
              "4294967744"),
       600},
      // An initial salinity dataset whose steps claim more than its file holds
      // (its first step whole): before, the run went on from it.
      {"initial salinity of 536870968 steps", timed + "CALC_SALINITY ON\nSALINITY_IC_DATASET s0.h5 Grid/Salinity\n",
       {square_grid}, steps_beyond_the_file("s0.h5", "Grid/Salinity", 536870968),
       claims({"Could not read scalar dataset from", "   File: s0.h5", "   Path: Grid/Salinity"}, "4294967744"), 600},

      // Gates and weirs without a value the cards give no default for.
      {"tide gate without distribution coefficients", without_card(gate_only(1), "DISTRIBUTION_COEFFICIENT"),
       structure_files, nullptr, missing_card("DISTRIBUTION_COEFFICIENT", "TIDE_GATE_BEGIN")},
      {"tide gate without flow coefficients", without_card(gate_only(1), "FLOW_COEFFICIENT"), structure_files,
       nullptr, missing_card("FLOW_COEFFICIENT", "TIDE_GATE_BEGIN")},
      {"tide gate without its bottom", without_card(gate_only(1), "BOTTOM_ELEVATION"), structure_files, nullptr,
       missing_card("BOTTOM_ELEVATION", "TIDE_GATE_BEGIN")},
      {"method 2 tide gate without distribution coefficients", without_card(gate_only(2), "DISTRIBUTION_COEFFICIENT"),
       structure_files, nullptr, missing_card("DISTRIBUTION_COEFFICIENT", "TIDE_GATE_BEGIN")},
      {"method 2 tide gate without flow coefficients", without_card(gate_only(2), "FLOW_COEFFICIENT"),
       structure_files, nullptr, missing_card("FLOW_COEFFICIENT", "TIDE_GATE_BEGIN")},
      {"weir without distribution coefficients", without_card(weir_only(1), "DISTRIBUTION_COEFFICIENT"),
       structure_files, nullptr, missing_card("DISTRIBUTION_COEFFICIENT", "WEIR_BEGIN")},
      {"weir without flow coefficients", without_card(weir_only(1), "FLOW_COEFFICIENT"), structure_files, nullptr,
       missing_card("FLOW_COEFFICIENT", "WEIR_BEGIN")},
      {"weir without its crest", without_card(weir_only(1), "CREST_ELEVATION"), structure_files, nullptr,
       missing_card("CREST_ELEVATION", "WEIR_BEGIN")},
      {"method 2 weir without distribution coefficients", without_card(weir_only(2), "DISTRIBUTION_COEFFICIENT"),
       structure_files, nullptr, missing_card("DISTRIBUTION_COEFFICIENT", "WEIR_BEGIN")},
      {"method 2 weir without flow coefficients", without_card(weir_only(2), "FLOW_COEFFICIENT"), structure_files,
       nullptr, missing_card("FLOW_COEFFICIENT", "WEIR_BEGIN")},
      {"method 2 weir without its crest", without_card(weir_only(2), "CREST_ELEVATION"), structure_files, nullptr,
       missing_card("CREST_ELEVATION", "WEIR_BEGIN")},

      // Station and curve winds beyond any wind, from beyond a million
      // degrees.
      {"station direction curve at the largest integer", closed_channel + station_cards,
       with(station_curves("10", "2147483647", "10", "270"), channel_grid), nullptr,
       bad_wind_direction("dir1.xys", "Point 1 at 0 hrs: 2.14748365e+09 deg")},
      {"second station direction curve at the largest integer", closed_channel + station_cards,
       with(station_curves("10", "270", "10", "2147483647"), channel_grid), nullptr,
       bad_wind_direction("dir2.xys", "Point 2 at 1000 hrs: 2.14748365e+09 deg")},
      {"station direction just beyond a million degrees", closed_channel + station_cards,
       with(station_curves("10", "1000001", "10", "270"), channel_grid), nullptr,
       bad_wind_direction("dir1.xys", "Point 1 at 0 hrs: 1000001 deg")},
      {"station direction just beyond minus a million degrees", closed_channel + station_cards,
       with(station_curves("10", "270", "10", "-1000001"), channel_grid), nullptr,
       bad_wind_direction("dir2.xys", "Point 2 at 1000 hrs: -1000001 deg")},
      {"wind direction curve at the largest integer",
       closed_channel + "WIND_SPEED_CURVE speed1.xys\nWIND_DIRECTION_CURVE dir1.xys\n",
       with(station_curves("10", "2147483647", "10", "270"), channel_grid), nullptr,
       bad_wind_direction("dir1.xys", "Point 1 at 0 hrs: 2.14748365e+09 deg")},
      {"station speed of 1e30 m/s", closed_channel + station_cards,
       with(station_curves("1e30", "270", "10", "270"), channel_grid), nullptr,
       bad_wind_speed("speed1.xys", "Point 1 at 0 hrs: 1e+30 m/s")},
      {"station speed of 201 m/s", closed_channel + station_cards,
       with(station_curves("10", "270", "201", "270"), channel_grid), nullptr,
       bad_wind_speed("speed2.xys", "Point 2 at 1000 hrs: 201 m/s")},
      {"wind speed curve of 201 m/s", closed_channel + "WIND_SPEED_CURVE speed1.xys\nWIND_DIRECTION_CURVE dir1.xys\n",
       with(station_curves("201", "270", "10", "270"), channel_grid), nullptr,
       bad_wind_speed("speed1.xys", "Point 1 at 0 hrs: 201 m/s")},

      // A field increment below 0.
      {"field increment of -1 h", single_file_cards("-1 hrs"), {channel_grid, three_snapshots}, nullptr,
       out_of_range("WIND_PRESSURE_TIME_INCREMENT", "-1.000000 hrs", "0 to 100000.0 hrs")},
      {"field increment of -1e30 h", single_file_cards("-1e30 hrs"), {channel_grid, three_snapshots}, nullptr,
       out_of_range("WIND_PRESSURE_TIME_INCREMENT", "-1.0000000E+30 hrs", "0 to 100000.0 hrs")},

      // Levels, fluxes, morphological factors and inflow rates beyond any
      // run, after their unit.
      {"level of 20001 m", channel_with_level("20001"), channel_level_files, nullptr,
       out_of_range("WSE_CONSTANT", "20001.00 m", "-10000.00 to 10000.00 m")},
      {"level of -10001 m", channel_with_level("-10001"), channel_level_files, nullptr,
       out_of_range("WSE_CONSTANT", "-10001.00 m", "-10000.00 to 10000.00 m")},
      {"level of 1e30 m", channel_with_level("1e30"), channel_level_files, nullptr,
       out_of_range("WSE_CONSTANT", "1.0000000E+30 m", "-10000.00 to 10000.00 m")},
      {"level of 1e30 m on a mesh",
       mesh_channel_cards + "DURATION_RUN 0.5\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n"
                            "    WSE_CONSTANT 1e30\n  WSE_END\nBOUNDARY_END\n",
       with(mesh_channel_files, {"run.bid", "1\n3\n10 20 30\n"}), nullptr,
       out_of_range("WSE_CONSTANT", "1.0000000E+30 m", "-10000.00 to 10000.00 m")},
      {"flux of 1e9 m^3/s", replaced(channel_cards, "5.0 m^3/s", "1e9 m^3/s") + "DURATION_RUN 0.5\n", channel_files,
       nullptr, out_of_range("FLUX_CONSTANT", "1.0000000E+09 m^3/s", "-1.0000000E+08 to 1.0000000E+08 m^3/s")},
      {"flux of 1e30 m^3/s", replaced(channel_cards, "5.0 m^3/s", "1e30 m^3/s") + "DURATION_RUN 0.5\n",
       channel_files, nullptr,
       out_of_range("FLUX_CONSTANT", "1.0000000E+30 m^3/s", "-1.0000000E+08 to 1.0000000E+08 m^3/s")},
      {"flux of 4e9 ft^3/s", replaced(channel_cards, "5.0 m^3/s", "4e9 ft^3/s") + "DURATION_RUN 0.5\n",
       channel_files, nullptr,
       out_of_range("FLUX_CONSTANT", "1.1326739E+08 m^3/s", "-1.0000000E+08 to 1.0000000E+08 m^3/s")},
      {"morphological factor of 1e6", channel_cards + "DURATION_RUN 0.5\nMORPH_ACCEL_FACTOR 1e6\n", channel_files,
       nullptr, out_of_range("MORPH_ACCEL_FACTOR", "1000000.", "0 to 10000.00")},
      {"morphological factor of 3e38", channel_cards + "DURATION_RUN 0.5\nMORPH_ACCEL_FACTOR 3e38\n", channel_files,
       nullptr, out_of_range("MORPH_ACCEL_FACTOR", "3.0000000E+38", "0 to 10000.00")},
      {"morphological factor of 1e6 on a mesh", mesh_channel_cards + "DURATION_RUN 0.5\nMORPH_ACCEL_FACTOR 1e6\n",
       mesh_channel_files, nullptr, out_of_range("MORPH_ACCEL_FACTOR", "1000000.", "0 to 10000.00")},
      {"sediment inflow of 1e30 kg/m/s",
       replaced(channel_cards, "TRANSPORT_RATE 0.002", "TRANSPORT_RATE 1e30") + "DURATION_RUN 0.5\n", channel_files,
       nullptr,
       out_of_range("SEDIMENT_INFLOW_TRANSPORT_RATE", "1.0000000E+30 kg/m/s", "0 to 10000.00 kg/m/s")},

      // Boundary series beyond a level or a discharge as read, after their
      // unit and with their offset; offsets, levels with their offsets and
      // fluxes per cell times the string's cells.
      {"flux curve of 1e9 m^3/s", channel_flux_curve("q.xys"), with(channel_files, xys_series("q.xys", "1e9")),
       nullptr, bad_series_value("Boundary flux", 9, "q.xys", "Point 1 at 0 hrs: 1e+09 m^3/s", "", flux_range)},
      {"flux series of 1e30 m^3/s", dated + channel_flux_curve("q.tsd"),
       with(channel_files, tsd_series("q.tsd", "1e30")), nullptr,
       bad_series_value("Boundary flux", 10, "q.tsd", "Point 1 at 0 hrs: 1e+30 m^3/s", "", flux_range)},
      {"flux curve of 4e7 m^3/s a cell", channel_flux_curve("q.xys", "m^3/s/cell"),
       with(channel_files, xys_series("q.xys", "4e7")), nullptr,
       bad_series_value("Boundary flux", 9, "q.xys", "Point 1 at 0 hrs: 1.2e+08 m^3/s",
                        "The value per cell times the string's 3 cells", flux_range)},
      {"level curve of 20001 m", channel_with_wse("    WSE_CURVE h.xys\n"),
       with(channel_level_files, xys_series("h.xys", "20001")), nullptr,
       bad_series_value("Water level", 17, "h.xys", "Point 1 at 0 hrs: 20001 m", "", level_range)},
      {"level series of 1e30 m", dated + channel_with_wse("    WSE_CURVE h.tsd\n"),
       with(channel_level_files, tsd_series("h.tsd", "1e30")), nullptr,
       bad_series_value("Water level", 18, "h.tsd", "Point 1 at 0 hrs: 1e+30 m", "", level_range)},
      {"level curve of 9000 m with an offset of 2000 m", channel_with_wse("    WSE_CURVE h.xys\n    WSE_OFFSET 2000\n"),
       with(channel_level_files, xys_series("h.xys", "9000")), nullptr,
       bad_series_value("Water level", 17, "h.xys", "Point 1 at 0 hrs: 11000 m",
                        "The value with the water level offset of 2000 m", level_range)},
      {"level curve of 9999.91 m with an offset of 0.1 m",
       channel_with_wse("    WSE_CURVE h.xys\n    WSE_OFFSET 0.1\n"), with(channel_level_files, xys_series("h.xys", "9999.91")),
       nullptr,
       bad_series_value("Water level", 17, "h.xys", "Point 1 at 0 hrs: 10000.0098 m",
                        "The value with the water level offset of 0.1 m", level_range)},
      {"level of 9999.91 m with an offset of 0.1 m", channel_with_wse("    WSE_CONSTANT 9999.91\n    WSE_OFFSET 0.1\n"),
       channel_level_files, nullptr,
       {"Water level and its offset out of range", "  WSE_CONSTANT 9999.91 m and WSE_OFFSET 0.1 m",
        "  Boundary block on line 17 of the card file", "  Level with its offset: 10000.0098 m",
        "  Range: -10000 to 10000 m"}},
      {"level curve of 20001 m on a mesh",
       mesh_channel_cards + "DURATION_RUN 0.5\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n"
                            "    WSE_CURVE h.xys\n  WSE_END\nBOUNDARY_END\n",
       with(with(mesh_channel_files, {"run.bid", "1\n3\n10 20 30\n"}), xys_series("h.xys", "20001")), nullptr,
       bad_series_value("Water level", 7, "h.xys", "Point 1 at 0 hrs: 20001 m", "", level_range)},
      {"flux of 9e7 m^3/s a cell on three cells of a mesh",
       mesh_channel_cards + "DURATION_RUN 0.5\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  FLUX_BEGIN\n"
                            "    FLUX_CONSTANT 9e7\n  FLUX_END\nBOUNDARY_END\n",
       with(mesh_channel_files, {"run.bid", "1\n3\n1 11 21\n"}), nullptr,
       {"Value of card out of range:", "FLUX_CONSTANT", "  Line 10 of the card file: FLUX_CONSTANT 9e7",
        "  Boundary block on line 7 of the card file, cell string run.bid 1", "  Value: 2.7e+08 m^3/s",
        "  The value per cell times the string's 3 cells", "  Range: -1e+08 to 1e+08 m^3/s"}},
      {"level offset of 20001 m", channel_with_wse("    WSE_CONSTANT 0.3\n    WSE_OFFSET 20001\n"),
       channel_level_files, nullptr,
       placed_out_of_range("WSE_OFFSET", "  Line 21 of the card file, in the WSE_BEGIN block of line 19", "20001.00 m",
                           "-10000.00 to 10000.00 m")},
      {"level offset of 1e30 m", channel_with_wse("    WSE_OFFSET 1e30\n    WSE_CONSTANT 0.3\n"),
       channel_level_files, nullptr,
       placed_out_of_range("WSE_OFFSET", "  Line 20 of the card file, in the WSE_BEGIN block of line 19",
                           "1.0000000E+30 m", "-10000.00 to 10000.00 m")},
      {"level of 6000 m with an offset of 6000 m", channel_with_wse("    WSE_CONSTANT 6000\n    OFFSET 6000\n"),
       channel_level_files, nullptr,
       {"Water level and its offset out of range", "  WSE_CONSTANT 6000 m and OFFSET 6000 m",
        "  Boundary block on line 17 of the card file", "  Level with its offset: 12000 m",
        "  Range: -10000 to 10000 m"}},
      {"flux of 9e7 m^3/s a cell on three cells",
       replaced(channel_cards, "5.0 m^3/s", "9e7 m^3/s/cell") + "DURATION_RUN 0.5\n", channel_files, nullptr,
       {"Value of card out of range:", "FLUX_CONSTANT", "  Line 12 of the card file: FLUX_CONSTANT 9e7 m^3/s/cell",
        "  Boundary block on line 9 of the card file, cell string run.bid 1", "  Value: 2.7e+08 m^3/s",
        "  The value per cell times the string's 3 cells", "  Range: -1e+08 to 1e+08 m^3/s"}},

      // Factors that scale a bounded value: the wind speed as the forcing
      // takes it, the capacity loading of the inflow.
      {"wind curve of 10 m/s by a factor of 1000",
       closed_channel + "WIND_SPEED_CURVE speed1.xys\nWIND_DIRECTION_CURVE dir1.xys\nWIND_FACTOR 1000\n",
       with(station_curves("10", "270", "10", "270"), channel_grid), nullptr,
       {"Wind speed out of range", "  File: @speed1.xys", "  Point 1 at 0 hrs: 10 m/s, scaled to 10000 m/s",
        "  Scaled by 1000: WIND_FACTOR 1000 on line 8 of the card file", "  Range: 0 to 200 m/s"}},
      {"wind curve of 10 m/s by a factor of 1000 on a mesh",
       "GRID_FILE mesh.2dm\n" + closed_channel + "WIND_SPEED_CURVE speed1.xys\nWIND_DIRECTION_CURVE dir1.xys\nWIND_FACTOR 1000\n",
       with(station_curves("10", "270", "10", "270"), mesh_channel_files[0]), nullptr,
       {"Wind speed out of range", "  File: @speed1.xys", "  Point 1 at 0 hrs: 10 m/s, scaled to 10000 m/s",
        "  Scaled by 1000: WIND_FACTOR 1000 on line 9 of the card file", "  Range: 0 to 200 m/s"}},
      {"wind curve of 10 m/s by a factor of 1e30",
       closed_channel + "WIND_VELOCITY_FACTOR 1e30\nWIND_SPEED_CURVE speed1.xys\nWIND_DIRECTION_CURVE dir1.xys\n",
       with(station_curves("10", "270", "10", "270"), channel_grid), nullptr,
       {"Wind speed out of range", "  File: @speed1.xys", "  Point 1 at 0 hrs: 10 m/s, scaled to 1e+31 m/s",
        "  Scaled by 1e+30: WIND_VELOCITY_FACTOR 1e+30 on line 6 of the card file"}},
      {"wind curve of 10 m/s measured 1e-30 m up",
       closed_channel + "WIND_SPEED_CURVE speed1.xys\nWIND_DIRECTION_CURVE dir1.xys\nANEMOMETER_HEIGHT 1e-30\n",
       with(station_curves("10", "270", "10", "270"), channel_grid), nullptr,
       {"Wind speed out of range", "  File: @speed1.xys", "  Point 1 at 0 hrs: 10 m/s, scaled to 268269.719 m/s",
        "  Scaled by 26826.9707: ANEMOMETER_HEIGHT 1e-30 m on line 8 of the card file"}},
      {"station wind of 10 m/s by a factor of 1000",
       replaced(closed_channel + station_cards, "  POWER_PARAMETER 2\n", "  POWER_PARAMETER 2\n  WIND_FACTOR 1000\n"),
       with(station_curves("10", "270", "10", "270"), channel_grid), nullptr,
       {"Wind speed out of range", "  File: @speed2.xys", "  Point 1 at 0 hrs: 10 m/s, scaled to 10000 m/s",
        "  Scaled by WIND_FACTOR 1000 on line 18 of the card file, in the MET_STATION_BEGIN block of line 12",
        "  Range: 0 to 200 m/s"}},
      {"capacity loading factor of 1e30", channel_loading("1e30"), channel_files, nullptr,
       {"Value of card out of range:", "SEDIMENT_INFLOW_LOADING_FACTOR", "  Line 8 of the card file",
        "  Value: 1.0000000E+30"}},
      {"capacity loading factor of 1e6", channel_loading("1e6"), channel_files, nullptr,
       {"Value of card out of range:", "SEDIMENT_INFLOW_LOADING_FACTOR", "  Line 8 of the card file",
        "  Value: 1000000."}},

      // A station placed nowhere.
      {"station without its coordinates", closed_channel + replaced(station_cards, "  COORDINATES 900 250\n", ""),
       with(station_curves("10", "270", "10", "270"), channel_grid), nullptr,
       {"Missing card: COORDINATES", "  In the MET_STATION_BEGIN block of line 12"}},
      {"station of a latitude alone",
       closed_channel + replaced(station_cards, "  COORDINATES 900 250\n", "  LATITUDE 27\n"),
       with(station_curves("10", "270", "10", "270"), channel_grid), nullptr,
       {"Missing card: LONGITUDE", "  In the MET_STATION_BEGIN block of line 12"}},

      // Beds, concentrations and ASCII states beyond any run.
      {"sediment hot start with a concentration of 1e30", channel_continued, channel_files,
       channel_hot_start(set_dataset_value("Datasets/Concentration", 1, 0, 1e30f)),
       value_out_of_range("Datasets/Concentration", "Cell: 1", "1e+30", "-1e+20 to 1e+20 kg/m^3")},
      {"sediment hot start with a concentration not a number", channel_continued, channel_files,
       channel_hot_start(set_dataset_value("Datasets/Concentration", 1, 0, NAN)),
       not_a_number("Datasets/Concentration", "Cell: 1")},
      {"sediment hot start with a depth of 1e30 m", channel_continued, channel_files,
       channel_hot_start(set_dataset_value("Datasets/Depth", 1, 0, 1e30f)),
       value_out_of_range("Datasets/Depth", "Cell: 1", "1e+30", "-20000 to 20000 m")},
      {"sediment hot start with a depth not a number", channel_continued, channel_files,
       channel_hot_start(set_dataset_value("Datasets/Depth", 1, 0, NAN)), not_a_number("Datasets/Depth", "Cell: 1")},
      {"mesh sediment hot start with a concentration of 1e30", mesh_channel_continued, mesh_channel_files,
       mesh_channel_hot_start(set_dataset_value("Datasets/Concentration", 1, 0, 1e30f)),
       value_out_of_range("Datasets/Concentration", "Node: 1", "1e+30", "-1e+20 to 1e+20 kg/m^3")},
      {"mesh sediment hot start with a depth not a number", mesh_channel_continued, mesh_channel_files,
       mesh_channel_hot_start(set_dataset_value("Datasets/Depth", 1, 0, NAN)),
       not_a_number("Datasets/Depth", "Node: 1")},
      {"ASCII level of 1e30 m", ascii_continued, {tel_grid, ascii_state("1e30", "0")}, nullptr,
       ascii_out_of_range("Water_Elevation", "1e+30", "-10000 to 10000 m")},
      {"ASCII level at the lowest float", ascii_continued, {tel_grid, ascii_state("-3.4e38", "0")}, nullptr,
       ascii_out_of_range("Water_Elevation", "-3.4e+38", "-10000 to 10000 m")},
      {"ASCII level of 20001 m", ascii_continued, {tel_grid, ascii_state("20001", "0")}, nullptr,
       ascii_out_of_range("Water_Elevation", "20001", "-10000 to 10000 m")},
      {"ASCII current of 1e20 m/s", ascii_continued, {tel_grid, ascii_state("0.1", "1e20")}, nullptr,
       ascii_out_of_range("Current_Velocity", "1e+20", "-1000 to 1000 m/s")},
      {"ASCII current of 1001 m/s", ascii_continued, {tel_grid, ascii_state("0.1", "1001")}, nullptr,
       ascii_out_of_range("Current_Velocity", "1001", "-1000 to 1000 m/s")},

      // Refused values printed as given, not rounded to their bound; a unit
      // word of a block named with its card and line; a single wind file
      // refused at its second snapshot leaves no coefficient cache.
      {"culvert outflow angle one beyond a million degrees",
       structure_blocks("-1.5", "-1", "-1.8 -1.8", "-1000001 90"), structure_files, nullptr,
       bad_structure_value("Invalid outflow angle at end 1 of culvert 1: -1000001", "OUTFLOW_ANGLES",
                           "  Line 53 of the card file, in the CULVERT_BEGIN block of line 45", "1000000")},
      {"field increment of 6000001 min", single_file_cards("6000001 min"), {channel_grid, three_snapshots}, nullptr,
       out_of_range("WIND_PRESSURE_TIME_INCREMENT", "100000.023 hrs", "0 to 100000.0 hrs")},
      {"tidal amplitudes in cubic feet a second, whole",
       tidal_block("    AMPLITUDE_UNITS cfs\n    CONSTITUENT M2 0.5 10.0\n"), harmonic_files, nullptr,
       {"Unit conversion error", "   \"To\" and \"from\" units do not match", "    \"To\" Units: m",
        "    \"From\" Units: cfs", "    Card AMPLITUDE_UNITS, line 7"}},
      {"harmonic phases in a unit of no kind",
       harmonic_block("    PHASE_UNITS furlongs\n    HARMONIC 28.9841 0.5 30\n"), harmonic_files, nullptr,
       {"Unit conversion error", "    Unknown \"from\" unit type: furlon", "    Card PHASE_UNITS, line 7"}},
      {"single wind file of a value beyond single precision in its second snapshot",
       timed + "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 2 2 1000 -1000 2000 4000\n"
               "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n",
       {tel_grid, {"field.txt", "15 0 101000\n15 0 101000\n15 0 101000\n15 0 101000\n15 0 101000\n15 0 1e39\n"
                                "15 0 101000\n15 0 101000\n"}},
       nullptr, {"Invalid format for Meteorologic Single File", "  File: @field.txt", "  Line 6: 15 0 1e39"}},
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
  bool water_kept = false;         // the cards ask for the water balance: it closes to round-off
};

// Fixed-column wind and pressure files over a Cartesian grid of 6 x 4 cells
// of 100 m, 5 m deep, in UTM zone 17 near 81 W, 27 N: 5 x 5 nodes a quarter
// degree apart, three whole hourly snapshots of a uniform wind and pressure;
// the first value of snapshot `nan_snapshot` of the wind (or pressure) file
// is no number.
const std::string storm_cards =
    cartesian_cards +
    "HYDRO_TIMESTEP 600 sec\nDURATION_RUN 2 hrs\nRAMP_DURATION 0.5 hrs\nWATER_BALANCE ON\n"
    "STARTING_DATE_TIME 2010-03-01 00:00:00\nHORIZONTAL_PROJECTION_BEGIN\n  HORIZONTAL_DATUM NAD83\n"
    "  COORDINATE_SYSTEM UTM\n  COORDINATE_ZONE 17\n  HORIZONTAL_UNITS METERS\nHORIZONTAL_PROJECTION_END\n"
    "AVERAGE_LATITUDE 27\nGRID_ORIGIN_X 500000\nGRID_ORIGIN_Y 2986000\n"
    "OCEANWEATHER_WIND_FILE storm.win\nOCEANWEATHER_PRES_FILE storm.pre\n";
// The same grid without the wind files, and the cards that read it.
const std::string utm_grid_cards =
    cartesian_cards +
    "HORIZONTAL_PROJECTION_BEGIN\n  HORIZONTAL_DATUM NAD83\n  COORDINATE_SYSTEM UTM\n  COORDINATE_ZONE 17\n"
    "  HORIZONTAL_UNITS METERS\nHORIZONTAL_PROJECTION_END\nAVERAGE_LATITUDE 27\nGRID_ORIGIN_X 500000\n"
    "GRID_ORIGIN_Y 2986000\n";
void utm_grid(const qel::test::TempDir& dir) {
  qel::test::write_grid_file(dir.file("g.h5"), qel::test::uniform_grid(6, 4, 100.0f, 100.0f, [](int, int) { return 5.0f; }));
}
std::function<void(const qel::test::TempDir&)> storm_files(bool pressure, int nan_snapshot) {
  return [=](const qel::test::TempDir& dir) {
    qel::test::write_grid_file(dir.file("g.h5"),
                               qel::test::uniform_grid(6, 4, 100.0f, 100.0f, [](int, int) { return 5.0f; }));
    std::string wind = "Oceanweather WIN/PRE Format\n", pres = wind;
    for (int k = 1; k <= 3; ++k) {
      qel::test::OwHeaderText h;
      h.ny = h.nx = 5;
      h.dx = h.dy = "0.2500";
      h.ysouth = "26.500";
      h.xwest = "-81.50";
      h.date = "201003010" + std::to_string(k - 1) + "00";
      const std::string header = qel::test::ow_header_line(h) + "\n";
      std::string u = qel::test::value_lines(std::vector<float>(25, 2.0f + k));
      std::string p = qel::test::value_lines(std::vector<float>(25, 1010.0f + 2.0f * k));
      if (k == nan_snapshot) (pressure ? p : u).replace(0, (pressure ? p : u).find(' ', 1), " NaN");
      wind += header + u + qel::test::value_lines(std::vector<float>(25, -1.0f));
      pres += header + p;
    }
    dir.write("storm.win", wind);
    dir.write("storm.pre", pres);
  };
}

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
      // A value that is no number in a snapshot of a fixed-column file, the
      // first as any later one: the reader warns, and the forcing holds the
      // snapshots read before it.
      {"wind file with no number in its first snapshot", storm_cards, {}, storm_files(false, 1),
       {"Missing data in Oceanweather Wind File"}, true},
      {"wind file with no number in its second snapshot", storm_cards, {}, storm_files(false, 2),
       {"Missing data in Oceanweather Wind File"}, true},
      {"pressure file with no number in its first snapshot", storm_cards, {}, storm_files(true, 1),
       {"Missing data in Oceanweather Pressure File"}, true},
      {"pressure file with no number in its second snapshot", storm_cards, {}, storm_files(true, 2),
       {"Missing data in Oceanweather Pressure File"}, true},
      // A negative start time is read as none given: the run starts from the
      // hot start's own time, and says so.
      {"negative start time", "HYDRO_TIMESTEP 60\nDURATION_RUN 0.1\nWATER_BALANCE ON\nINITIAL_CONDITION_TIME -5\n"
                              "INITIAL_CONDITION_FILE restart.h5\n",
       {tel_grid}, hot_start(unchanged),
       {"A start time before the start of the run is taken as not given: INITIAL_CONDITION_TIME",
        "  Value:       -5.0000 hrs", "  The run starts at:      0.0500 hrs"},
       true},
      {"start time of -1e30 h", "HYDRO_TIMESTEP 60\nDURATION_RUN 0.1\nWATER_BALANCE ON\nINITIAL_CONDITION_TIME -1e30\n"
                                "INITIAL_CONDITION_FILE restart.h5\n",
       {tel_grid}, hot_start(unchanged),
       {"A start time before the start of the run is taken as not given: INITIAL_CONDITION_TIME",
        "  Value: -1000000015047466219876688855040.0000 hrs", "  The run starts at:      0.0500 hrs"},
       true},
      {"fleet speed at the smallest integer",
       "HYDRO_TIMESTEP 60\nDURATION_RUN 0.5\nSTARTING_DATE_TIME 2010-03-01 00:00:00\nWIND_FLEET_FILE field.txt\n"
       "WIND_GRID_PARAMETERS 2 2 100 -100 200 400\n",
       {tel_grid, {"field.txt", "2010030100\n1\n-2147483648\n1\n1\n270\n270\n270\n270\n"}}, nullptr,
       {"Field values out of range are taken as missing", "  File: @field.txt", "  Snapshot time:       0.0000 hrs",
        "  Values dropped: 1"}},      // Winds at their bounds: 200 m/s, and directions of a million degrees
      // either way, on the grid and on the quad mesh.
      // (On the grid such a wind dries the channel's upwind end with the step
      // halved, and the water is not kept to round-off there.)
      {"station wind of 200 m/s from a million degrees", closed_channel + station_cards,
       with(station_curves("200", "1000000", "10", "-1000000"), channel_grid), nullptr,
       {"Wind speed above 100 m/s in a meteorological time series: @speed1.xys", "  Value 200 m/s at 0 hrs",
        "  No surface wind blows so hard: check the values and their unit"}},
      {"mesh station wind of 200 m/s from a million degrees", "GRID_FILE mesh.2dm\n" + closed_channel + station_cards,
       with(station_curves("10", "-1000000", "200", "1000000"), mesh_channel_files[0]), nullptr,
       {"Wind speed above 100 m/s in a meteorological time series: @speed2.xys", "  Value 200 m/s at 1000 hrs",
        "  No surface wind blows so hard: check the values and their unit"},
       true},
      // A field increment of 0 holds the last snapshot read.
      {"field increment of 0 h", single_file_cards("0 hrs"), {channel_grid, three_snapshots}, nullptr,
       {"End of Meteorologic Single File Reached"}, true},
      // Two stations that share one speed file are told of it once.
      {"two stations sharing a speed file of 150 m/s", closed_channel + replaced(station_cards, "speed2.xys", "speed1.xys"),
       with(station_curves("150", "270", "10", "270"), channel_grid), nullptr,
       {"Wind speed above 100 m/s in a meteorological time series: @speed1.xys", "  Value 150 m/s at 0 hrs",
        "  No surface wind blows so hard: check the values and their unit"}},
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
    if (const auto at = line.find('<'), end = line.find('>'); at != std::string::npos && end != std::string::npos) {
      // The last line of the card file that the card begins.
      const std::string word = line.substr(at + 1, end - at - 1);
      std::istringstream cards(read_file(dir.file("run.qelcards")));
      int n = 0, last = 0;
      for (std::string text; std::getline(cards, text);) {
        ++n;
        std::istringstream first(text);
        std::string w;
        if (first >> w && w == word) last = n;
      }
      line.replace(at, end + 1 - at, std::to_string(last));
    }
    expected += line + "\n";
  }
  return expected;
}


// The case's card file ("run.qelcards": its cards, then `more`, then
// END_PARAMETERS), text files and binary files in `dir`.
void write_case(const qel::test::TempDir& dir, const std::string& cards,
                const std::vector<std::pair<std::string, std::string>>& files,
                const std::function<void(const qel::test::TempDir&)>& make, const std::string& more) {
  dir.write("run.qelcards", cards + more + "END_PARAMETERS\n");
  for (const auto& [name, text] : files) dir.write(name, text);
  if (make) make(dir);
}

// qel run on the card file of `dir`, in it.
qel::test::ProgramResult run_in(const qel::test::TempDir& dir) {
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

}  // namespace

namespace {

// Each case under both time schemes: the three-level card follows the case's
// own cards, so the lines its messages name stay as they are.
const std::vector<std::pair<std::string, std::string>> schemes = {
    {"two-level", ""}, {"three-level", "TEMPORAL_SCHEME THREE-LEVEL\n"}};

// A run that took a step has said the step's time on the console.
bool took_a_step(const std::string& console) { return console.find("ntime=") != std::string::npos; }

}  // namespace

TEST(BadInputCorpus, EveryCaseEndsTheRunWithItsMessage) {
  for (const Case& c : corpus()) {
    for (const auto& [scheme, scheme_card] : schemes) {
      SCOPED_TRACE(c.name + ", " + scheme);
#if defined(__SANITIZE_ADDRESS__)
      // The address sanitizer reserves far more address space than any limit.
      if (c.memory_limit_mb > 0) continue;
#endif
      qel::test::TempDir dir;
      write_case(dir, c.cards, c.files, c.make, scheme_card);
      std::string program = qel_program();
      std::vector<std::string> args = {dir.file("run.qelcards")};
      if (c.memory_limit_mb > 0) {
        args.insert(args.begin(), {"--as=" + std::to_string(c.memory_limit_mb * 1024LL * 1024LL), program});
        program = "/usr/bin/prlimit";
      }
      std::vector<std::string> before = names_in(dir);
      std::vector<std::string> contents;
      for (const std::string& name : before) contents.push_back(read_file(dir.file(name)));
      const auto result = run_program(program, args, "", dir.dir());
      EXPECT_EQ(result.exit_status, 1) << result.output;
      const std::string expected = expected_text("\nERROR: ", c.lines, dir);
      EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
      EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(expected), std::string::npos)
          << read_file(dir.file("QEL_DIAG.txt"));
      // Where the run stops, it has run no step and written its diagnostic
      // file and nothing else, and changed no file it found.
      EXPECT_FALSE(took_a_step(result.output)) << result.output;
      for (size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(read_file(dir.file(before[k])), contents[k]) << before[k];
      before.push_back("QEL_DIAG.txt");
      std::sort(before.begin(), before.end());
      EXPECT_EQ(names_in(dir), before);
    }
  }
}

TEST(BadInputCorpus, InputsARunGoesOnWithAreSaidOnce) {
  for (const WarningCase& c : warnings()) {
    for (const auto& [scheme, scheme_card] : schemes) {
      SCOPED_TRACE(c.name + ", " + scheme);
      qel::test::TempDir dir;
      write_case(dir, c.cards, c.files, c.make, scheme_card);
      const auto result = run_in(dir);
      EXPECT_EQ(result.exit_status, 0) << result.output;
      const std::string expected = expected_text("\nWARNING: ", c.lines, dir);
      const size_t at = result.output.find(expected);
      EXPECT_NE(at, std::string::npos) << result.output;
      if (at != std::string::npos) {
        EXPECT_EQ(result.output.find(expected, at + 1), std::string::npos) << result.output;
      }
      const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
      EXPECT_NE(diag.find(expected), std::string::npos) << diag;
      if (c.water_kept) {
        // Percent of the water the run moved.
        const std::vector<double> error =
            qel::test::last_line_values(diag, " Cumulative Water Percent Mass Error: ");
        EXPECT_EQ(error.size(), 1u) << diag;
        if (!error.empty()) EXPECT_LT(std::fabs(error[0]), 1e-3);
        // The run is the same on one thread and on a team of four.
        const qel::test::TeamOnEveryGrid team;
        std::vector<float> solution[2];
        for (int k = 0; k < 2; ++k) {
          qel::test::TempDir threads(k == 0 ? "one" : "four");
          write_case(threads, c.cards, c.files, c.make,
                     scheme_card + "TIME_LIST_1 1 0 100 0.05\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nNUM_THREADS " +
                         (k == 0 ? "1" : "4") + "\n");
          const auto run = run_in(threads);
          EXPECT_EQ(run.exit_status, 0) << run.output;
          for (const char* path : {"/Simulation/Water_Elevation/Values", "/Simulation/Current_Velocity/Values"}) {
            const auto values = qel::test::h5::values<float>(threads.file("run_sol.h5"), path);
            solution[k].insert(solution[k].end(), values.begin(), values.end());
          }
        }
        EXPECT_FALSE(solution[0].empty());
        EXPECT_TRUE(solution[0] == solution[1]);
      }
    }
  }
}

namespace {

// Values at the edge of what a run can use: the run goes on to its end.
struct EdgeCase {
  std::string name;
  std::string cards;
  std::vector<std::pair<std::string, std::string>> files;
  std::function<void(const qel::test::TempDir&)> make;
  std::function<void(const qel::test::TempDir&, const std::string& console)> check;
};

// The continuation of the two cells' hot start in steps of `step` s from
// the hours nearest `start` s to `end` s, writing a hot start at its end;
// and the check that it ended at `end` after the steps between the two,
// counted on from the three of the run it continues.
std::string wall_cards(double step, double start, double end) {
  char step_text[32];
  std::snprintf(step_text, sizeof step_text, "%g", step);
  return clock_cards("HYDRO_TIMESTEP " + std::string(step_text) + "\nDURATION_RUN " + card_hours(end) +
                     "\nINITIAL_CONDITION_TIME " + card_hours(start) + "\nHOT_START_TIME " + card_hours(end) + "\n");
}
std::function<void(const qel::test::TempDir&, const std::string&)> ends_at(double step, double start, double end) {
  return [=](const qel::test::TempDir& dir, const std::string&) {
    const float first = 3600.0f * std::stof(card_hours(start));
    const int steps = static_cast<int>(std::lround((end - first) / step));
    const std::string file = dir.file("Hot_Start.h5");
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(qel::test::h5::values<float>(file, "/Restart/Clock/timesec").at(0), static_cast<float>(end));
    EXPECT_EQ(qel::test::h5::values<int>(file, "/Restart/Clock/ntime").at(0), 3 + steps);
  };
}

// The water and sediment balances of a run, and the check that they close
// as at a morphological factor of 1.
const std::string balances = "WATER_BALANCE ON\nGLOBAL_SEDIMENT_BUDGET ON\n";
void balances_kept(const qel::test::TempDir& dir, const std::string&) {
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  const std::vector<double> water = qel::test::last_line_values(diag, " Cumulative Water Percent Mass Error: ");
  const std::vector<double> sediment = qel::test::last_line_values(diag, " Cumulative Sediment Percent Mass Error: ");
  ASSERT_EQ(water.size(), 1u) << diag;
  ASSERT_EQ(sediment.size(), 1u) << diag;
  EXPECT_LT(std::fabs(water[0]), 1.1e-5);
  EXPECT_LT(std::fabs(sediment[0]), 1e-5);
}
// Cards of a run of 0.5 h made one step of 300 s under a ramp of 100 h.
std::string one_long_ramped_step(const std::string& cards) {
  return replaced(replaced(cards, "DURATION_RUN 0.5", "DURATION_RUN 0.08333334"), "DURATION_RAMP 0.25 hrs",
                  "DURATION_RAMP 100 hrs");
}

// The check that the run wrote the same values into every dataset of
// `output` as the run of the cards it read, changed by `cards`, on the files
// `files` and those `make` makes (a file without the damage, a station
// placed), in a directory of its own; and that it said `said` when given.
std::function<void(const qel::test::TempDir&, const std::string&)> same_as_run_of(
    std::function<std::string(const std::string&)> cards, std::vector<std::pair<std::string, std::string>> files,
    std::function<void(const qel::test::TempDir&)> make, std::string output, std::string said = {}) {
  return [=](const qel::test::TempDir& dir, const std::string& console) {
    if (!said.empty()) EXPECT_NE(console.find(expected_text("\nWARNING: ", {said}, dir)), std::string::npos) << console;
    qel::test::TempDir other("reference");
    other.write("run.qelcards", cards(read_file(dir.file("run.qelcards"))));
    for (const auto& [name, text] : files) other.write(name, text);
    if (make) make(other);
    const auto result = run_in(other);
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const auto a = qel::test::h5::numeric_datasets(dir.file(output));
    const auto b = qel::test::h5::numeric_datasets(other.file(output));
    EXPECT_GE(a.size(), 10u);
    EXPECT_EQ(a, b);
  };
}
std::string unchanged_cards(const std::string& cards) { return cards; }

// A hot start of the two cells and of the mesh channel (whose datasets lie
// on the mesh's nodes) continued to the end of its run, writing its own.
const std::string continued_to_the_end = continued_cards + "HOT_START_TIME 1\n";
const std::string mesh_continued_to_the_end = mesh_channel_continued + "HOT_START_TIME 0.5\n";
// A lone meteorological station over the closed channel, or over the mesh,
// without a position; and the cards that place it at (100, 100).
const std::string lone_station = "MET_STATION_BEGIN\n  NAME One\n  WIND_SPEED_CURVE speed1.xys\n"
                                 "  WIND_DIRECTION_CURVE dir1.xys\nMET_STATION_END\nHOT_START_TIME 0.5\n";
std::string station_placed(const std::string& cards) {
  return replaced(cards, "  NAME One\n", "  NAME One\n  COORDINATES 100 100\n");
}
// A grid file "g.h5" whose Manning's n is a dataset (0.025 in every cell,
// with a reference time) and the cards of a run on it that writes a hot
// start at its end.
void manning_grid(const qel::test::TempDir& dir) {
  qel::test::write_grid_file(dir.file("g.h5"), qel::test::GridFixture{});
  qel::test::write_dataset(dir.file("g.h5"), qel::test::scalar_dataset("MyGrid/Datasets/Manning", {0.0},
                                                                       {std::vector<float>(6, 0.025f)}, 2455000.5));
}
const std::string manning_grid_cards =
    cartesian_cards + "MANNINGS_N_DATASET g.h5 MyGrid/Datasets/Manning\nHYDRO_TIMESTEP 60\nDURATION_RUN 0.1\n"
                      "HOT_START_TIME 0.1\n";

const std::vector<EdgeCase>& edge_cases() {
  static const std::vector<EdgeCase> cases = {
      // The neighbours of the damaged counts and times: the most samples the
      // window holds by the file's time, wet samples as many as the samples,
      // and finite times.
      {"restart flow samples at the most the file's time holds", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_nsamples", 3)), nullptr},
      {"restart wet samples as many as the samples", statistics_continued, {tel_grid},
       statistics_hot_start(set_restart("Statistics", "Flow_hydroperiod", 3.0f)), nullptr},
      {"restart sediment samples at the most the file's time holds", channel_statistics_continued, channel_files,
       channel_statistics_hot_start(set_restart("Statistics", "Sediment_nsamples", 1)), nullptr},
      {"parent levels at finite times", nested_cards, channel_files, parent_at({0, 1, 2, 3}), nullptr},
      {"wind series at finite times", wind_series_cards, {tel_grid}, wind_series_at({0, 0.5f, 2.0f}), nullptr},
      {"flow series at finite times", flow_series_cards, channel_files, flow_series_at({0, 0.5f, 2.0f}), nullptr},
      // A hot start taken while the step was halved three or four times goes
      // on with it.
      {"hot start with the step halved three times", continued_cards, {tel_grid},
       hot_start(both(set_restart("Clock", "ndtred", 3), set_restart("Clock", "dt", 7.5f))), nullptr},
      {"hot start with the step halved four times", continued_cards, {tel_grid},
       hot_start(both(set_restart("Clock", "ndtred", 4), set_restart("Clock", "dt", 3.75f))), nullptr},
      // Ends exactly where the step stops moving the single-precision clock
      // on are reached: 1 s steps to 2^24 s, 0.5 s to 2^23 s, 2 s to 2^25 s.
      {"1 s steps to 2^24 s", wall_cards(1.0, 16777150.0, 16777216.0), {tel_grid}, hot_start(unchanged),
       ends_at(1.0, 16777150.0, 16777216.0)},
      {"0.5 s steps to 2^23 s", wall_cards(0.5, 8388576.0, 8388608.0), {tel_grid}, hot_start(unchanged),
       ends_at(0.5, 8388576.0, 8388608.0)},
      {"2 s steps to 2^25 s", wall_cards(2.0, 33554304.0, 33554432.0), {tel_grid}, hot_start(unchanged),
       ends_at(2.0, 33554304.0, 33554432.0)},
      // Tidal speeds of ten thousand degrees an hour and amplitudes of a
      // hundred metres are taken, and the summary prints them.
      {"harmonic speeds and amplitudes at their bounds",
       "HYDRO_TIMESTEP 1800 sec\nDURATION_RUN 0.5\nDURATION_RAMP 100 hrs\nMANNINGS_N_CONSTANT 0.025\n"
       "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  HARMONIC_BEGIN\n    HARMONIC 10000 0.1 0\n"
       "    HARMONIC -10000 0.1 0\n    HARMONIC 28.9841 100 30\n  HARMONIC_END\nBOUNDARY_END\n",
       harmonic_files, nullptr,
       [](const qel::test::TempDir&, const std::string& console) {
         for (const char* line : {"       1   10000.00000    0.100      0.00\n",
                                  "       2   -10000.00000    0.100      0.00\n",
                                  "       3   28.98410  100.000     30.00\n"})
           EXPECT_NE(console.find(line), std::string::npos) << line << console;
         const size_t table = console.find("      Number of Harmonics:");
         ASSERT_NE(table, std::string::npos) << console;
         const std::string lines = console.substr(table, console.find("\n\n", table) - table);
         EXPECT_EQ(lines.find('*'), std::string::npos) << lines;
       }},      // Morphological factors and inflow rates at their bounds keep the water
      // and the sediment as at a factor of 1; levels and fluxes at their
      // bounds are taken for a step under a long ramp.
      {"morphological factor of 1e4", channel_cards + "DURATION_RUN 0.5\nMORPH_ACCEL_FACTOR 1e4\n" + balances,
       channel_files, nullptr, balances_kept},
      {"sediment inflow of 1e4 kg/m/s",
       replaced(channel_cards, "TRANSPORT_RATE 0.002", "TRANSPORT_RATE 1e4") + "DURATION_RUN 0.5\n" + balances,
       channel_files, nullptr, balances_kept},
      {"level of 10000 m", one_long_ramped_step(channel_with_level("10000")), channel_level_files, nullptr, nullptr},
      {"level of -10000 m", one_long_ramped_step(channel_with_level("-10000")), channel_level_files, nullptr, nullptr},
      {"flux of 1e8 m^3/s",
       one_long_ramped_step(replaced(channel_cards, "5.0 m^3/s", "1e8 m^3/s") + "DURATION_RUN 0.5\n"), channel_files,
       nullptr, nullptr},
      {"flux of -1e8 m^3/s",
       one_long_ramped_step(replaced(channel_cards, "5.0 m^3/s", "-1e8 m^3/s") + "DURATION_RUN 0.5\n"), channel_files,
       nullptr, nullptr},
      // Series, offsets and fluxes per cell at those bounds after their
      // units; a loading factor and scaled winds at theirs; stations
      // placed by latitude and longitude.
      {"flux curve of 1e8 m^3/s", one_long_ramped_step(channel_flux_curve("q.xys")),
       with(channel_files, xys_series("q.xys", "1e8")), nullptr, nullptr},
      {"flux series of -1e8 m^3/s", one_long_ramped_step(dated + channel_flux_curve("q.tsd")),
       with(channel_files, tsd_series("q.tsd", "-1e8")), nullptr, nullptr},
      {"flux of 3e7 m^3/s a cell on three cells",
       one_long_ramped_step(replaced(channel_cards, "5.0 m^3/s", "3e7 m^3/s/cell") + "DURATION_RUN 0.5\n"),
       channel_files, nullptr, nullptr},
      {"level curve of 10000 m", one_long_ramped_step(channel_with_wse("    WSE_CURVE h.xys\n")),
       with(channel_level_files, xys_series("h.xys", "10000")), nullptr, nullptr},
      {"level series of -10000 m", one_long_ramped_step(dated + channel_with_wse("    WSE_CURVE h.tsd\n")),
       with(channel_level_files, tsd_series("h.tsd", "-10000")), nullptr, nullptr},
      {"level curve of 9000 m with an offset of 1000 m",
       one_long_ramped_step(channel_with_wse("    WSE_CURVE h.xys\n    WSE_OFFSET 1000\n")),
       with(channel_level_files, xys_series("h.xys", "9000")), nullptr, nullptr},
      {"level of 5000 m with an offset of 5000 m",
       one_long_ramped_step(channel_with_wse("    WSE_CONSTANT 5000\n    WSE_OFFSET 5000\n")), channel_level_files,
       nullptr, nullptr},
      {"capacity loading factor of 1e4", channel_loading("1e4"), channel_files, nullptr, nullptr},
      {"wind curve of 10 m/s by a factor of 20",
       closed_channel + "WIND_SPEED_CURVE speed1.xys\nWIND_DIRECTION_CURVE dir1.xys\nWIND_FACTOR 20\n",
       with(station_curves("10", "270", "10", "270"), channel_grid), nullptr, nullptr},
      {"wind curve of 10 m/s measured 1 mm up",
       closed_channel + "WIND_SPEED_CURVE speed1.xys\nWIND_DIRECTION_CURVE dir1.xys\nANEMOMETER_HEIGHT 0.001\n",
       with(station_curves("10", "270", "10", "270"), channel_grid), nullptr, nullptr},
      {"station wind of 10 m/s by a factor of 20",
       replaced(closed_channel + station_cards, "  POWER_PARAMETER 2\n", "  POWER_PARAMETER 2\n  WIND_FACTOR 20\n"),
       with(station_curves("10", "270", "10", "270"), channel_grid), nullptr, nullptr},
      {"level curve of 9999.9 m with an offset of 0.1 m",
       one_long_ramped_step(channel_with_wse("    WSE_CURVE h.xys\n    WSE_OFFSET 0.1\n")),
       with(channel_level_files, xys_series("h.xys", "9999.9")), nullptr, nullptr},
      {"level of 9999.9 m with an offset of 0.1 m",
       one_long_ramped_step(channel_with_wse("    WSE_CONSTANT 9999.9\n    WSE_OFFSET 0.1\n")), channel_level_files,
       nullptr, nullptr},
      // A lone station needs no position: its weight is 1 wherever it stands.
      {"lone station without a position", closed_channel + lone_station,
       with(station_curves("10", "270", "10", "270"), channel_grid), nullptr,
       same_as_run_of(station_placed, with(station_curves("10", "270", "10", "270"), channel_grid), nullptr,
                      "Hot_Start.h5")},
      {"lone station without a position over a mesh",
       "GRID_FILE mesh.2dm\nHYDRO_TIMESTEP 300 sec\nDURATION_RUN 0.5\nMANNINGS_N_CONSTANT 0.025\n" + lone_station,
       with(station_curves("10", "270", "10", "270"), mesh_channel_files[0]), nullptr,
       same_as_run_of(station_placed, with(station_curves("10", "270", "10", "270"), mesh_channel_files[0]), nullptr,
                      "Hot_Start.h5")},
      // One damaged attribute no reader reads (a type of no size, a rank of
      // 2 where none was), in a hot start or a dataset file: the run goes on
      // as from the undamaged file (it died in the library, signal 11,
      // opening every attribute of the file to check its size). The
      // reference time is read: its warning is said.
      {"hot start whose level's data location has a type of no size", continued_to_the_end, {tel_grid},
       patched(hot_start(unchanged), attribute_type_size("Datasets/Water_Elevation", "DataLocation"), 0),
       same_as_run_of(unchanged_cards, {tel_grid}, hot_start(unchanged), "Hot_Start.h5")},
      {"hot start whose level's reference time has a rank of 2", continued_to_the_end, {tel_grid},
       patched(hot_start(unchanged), attribute_rank("Datasets/Water_Elevation", "Reftime"), 2),
       same_as_run_of(unchanged_cards, {tel_grid}, hot_start(unchanged), "Hot_Start.h5",
                      "Could not read reference time from")},
      {"mesh hot start whose currents' data location has a type of no size", mesh_continued_to_the_end,
       mesh_channel_files,
       patched(mesh_channel_hot_start(unchanged), attribute_type_size("Datasets/Current_Velocity", "DataLocationI"), 0),
       same_as_run_of(unchanged_cards, mesh_channel_files, mesh_channel_hot_start(unchanged), "Hot_Start.h5")},
      {"Manning's n dataset whose compression has a type of no size", manning_grid_cards, {},
       patched(manning_grid, attribute_type_size("MyGrid/Datasets/Manning", "DatasetCompression"), 0, "g.h5"),
       same_as_run_of(unchanged_cards, {}, manning_grid, "Hot_Start.h5")},
      {"Manning's n dataset whose reference time has a type of no size", manning_grid_cards, {},
       patched(manning_grid, attribute_type_size("MyGrid/Datasets/Manning", "Reftime"), 0, "g.h5"),
       same_as_run_of(unchanged_cards, {}, manning_grid, "Hot_Start.h5")},
      {"stations placed by latitude and longitude",
       utm_grid_cards + "HYDRO_TIMESTEP 600 sec\nDURATION_RUN 0.5\nRAMP_DURATION 0.25 hrs\n" +
           replaced(replaced(station_cards, "  COORDINATES 100 100\n", "  LATITUDE_LONGITUDE 27.001 80.999\n"),
                    "  COORDINATES 900 250\n", "  LATITUDE 27.003\n  LONGITUDE 80.995\n"),
       station_curves("10", "270", "10", "270"), utm_grid, nullptr},
  };
  return cases;
}

}  // namespace

TEST(BadInputCorpus, InputsAtTheEdgeOfTheirRangesRun) {
  for (const EdgeCase& c : edge_cases()) {
    for (const auto& [scheme, scheme_card] : schemes) {
      SCOPED_TRACE(c.name + ", " + scheme);
      qel::test::TempDir dir;
      write_case(dir, c.cards, c.files, c.make, scheme_card);
      const auto result = run_in(dir);
      EXPECT_EQ(result.exit_status, 0) << result.output;
      EXPECT_TRUE(took_a_step(result.output));
      if (c.check && result.exit_status == 0) c.check(dir, result.output);
    }
  }
}

// The structure channel at values within every bound, in steps of 6, 60 and
// 120 s: its blocks and its one-line cards describe the same structures,
// which pass the same flows, bit for bit, while the water is kept to
// round-off. Both time schemes.
TEST(BadInputCorpus, StructureChannelAtLegalValuesRuns) {
  for (const auto& [scheme, scheme_card] : schemes) {
    for (const std::string step : {"6", "60", "120"}) {
      SCOPED_TRACE(scheme + ", step " + step);
      std::vector<std::string> flows[2];
      for (const bool blocks : {true, false}) {
        qel::test::TempDir dir(blocks ? "blocks" : "cards");
        const std::string structures = blocks ? structure_blocks("-1.5", "-1", "-1.8 -1.8", "0 90")
                                              : structure_cards("-1.5", "-1", "-1.8 -1.8", "0 90");
        write_case(dir, replaced(structures, "HYDRO_TIMESTEP 60", "HYDRO_TIMESTEP " + step), structure_files,
                   nullptr, scheme_card);
        const auto result = run_in(dir);
        ASSERT_EQ(result.exit_status, 0) << result.output;
        const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
        const std::vector<double> error =
            qel::test::last_line_values(diag, " Cumulative Water Percent Mass Error: ");
        ASSERT_EQ(error.size(), 1u) << diag;
        EXPECT_LT(std::fabs(error[0]), 1e-5);
        for (const char* file : {"run_tide_gates_method1.txt", "run_weirs_method2.txt"}) {
          flows[blocks ? 0 : 1].push_back(read_file(dir.file(file)));
          EXPECT_FALSE(flows[blocks ? 0 : 1].back().empty()) << file;
        }
      }
      EXPECT_EQ(flows[0], flows[1]);
    }
  }
}

// A tide gate alone and a weir alone, every card of their blocks given, pass
// the flows they passed before those cards were required, on one thread and
// on a team of four. The flows are those of steps whose last correction,
// at the cap and where the norms stagnate before it, is solved on in short
// runs of the solver while it leaves more than a ten-billionth of the
// channel's water (0.7395517 and 0.2170339 m^3/s while it was solved only to
// the solver's own target; 0.7394915 and 0.2170437 while only the cap's was
// closed; 0.7394952 and 0.2170440 while it was solved on whenever it left
// any water; 0.7395142 and 0.2170346 while its rows were closed whole to a
// trillionth).
TEST(BadInputCorpus, GateAndWeirWithEveryCardPassTheirFlows) {
  struct Structure {
    std::string cards, file;
    double flow;  // m^3/s at 0.5 h
  };
  const qel::test::TeamOnEveryGrid team;
  for (const Structure& s : {Structure{gate_only(1), "run_tide_gates_method1.txt", 0.7395533},
                             Structure{weir_only(1), "run_weirs_method1.txt", 0.2170454}}) {
    SCOPED_TRACE(s.file);
    std::string written[2];
    for (int k = 0; k < 2; ++k) {
      qel::test::TempDir dir(k == 0 ? "one" : "four");
      write_case(dir, s.cards, structure_files, nullptr, std::string("NUM_THREADS ") + (k == 0 ? "1" : "4") + "\n");
      const auto result = run_in(dir);
      ASSERT_EQ(result.exit_status, 0) << result.output;
      written[k] = read_file(dir.file(s.file));
      const std::vector<double> last = qel::test::last_line_values(written[k], " 0.5000000 ");
      ASSERT_EQ(last.size(), 1u) << written[k];
      EXPECT_NEAR(last[0], s.flow, 5e-8);
    }
    EXPECT_EQ(written[0], written[1]);
  }
}

namespace {

// The channel fed by 5 m^3/s through its west column (`flux` more lines of
// its FLUX sub-block from line 9 on) and driven on its east column by the
// lines `east` of its second boundary block (from line 13 on, when `flux`
// is empty).
std::string tide_channel(const std::string& flux, const std::string& east) {
  return "HYDRO_TIMESTEP 300 sec\nDURATION_RUN 0.5\nDURATION_RAMP 0.25 hrs\nMANNINGS_N_CONSTANT 0.025\n"
         "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  FLUX_BEGIN\n    FLUX_CONSTANT 5.0 m^3/s\n" +
         flux + "  FLUX_END\nBOUNDARY_END\nBOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n" + east + "BOUNDARY_END\n";
}
// A tide of two constituents in centimetres and radians (lines 13 to 18;
// read in metres, they still make a tide the channel carries), and two
// harmonic components (lines 13 to 16).
const std::string two_constituents =
    "  TIDAL_CONSTITUENTS_BEGIN\n    AMPLITUDE_UNITS cm\n    PHASE_UNITS rad\n    CONSTITUENT M2 0.45 0.17\n"
    "    CONSTITUENT K1 0.1 3.3\n  TIDAL_CONSTITUENTS_END\n";
const std::string two_components =
    "  HARMONIC_BEGIN\n    HARMONIC 28.9841 0.45 10.0\n    HARMONIC 15.0 0.3 -45.0\n  HARMONIC_END\n";

// `text` with each of its lines that `lines` holds made a comment: the run
// without them, every other line where it stood.
std::string commented(std::string text, const std::string& lines) {
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) text = replaced(text, line + "\n", "!" + line + "\n");
  return text;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

}  // namespace

// A word that no reader of a boundary block or sub-block takes is said once,
// with its line and the block's (and the blocks that take it, where it
// stands outside them), and the run is the one without it: its solution,
// its summary and every other line of its diagnostic file. The salinity
// lines of a boundary, which no module takes, are said once for the block.
TEST(BadInputCorpus, WordsABoundaryBlockDoesNotTakeAreSaidOnce) {
  struct WordCase {
    std::string name;
    std::string cards;                 // with the word
    std::string lines;                 // its lines, made comments in the run without it
    std::vector<std::string> warning;  // from "WARNING: " on; none for lines passed over
  };
  const auto place = [](int line, const std::string& block, int block_line) {
    return "  Line " + std::to_string(line) + " of the card file, in the " + block + " block of line " +
           std::to_string(block_line);
  };
  const std::string salinity_from_strings =
      "  Boundary salinity comes from \"Sal_Times\" and \"Salinity\" of each open boundary's cell-string group";
  const WordCase cases[] = {
      {"amplitude unit", tide_channel("", replaced(two_constituents, "UNITS cm", "UNIT cm")),
       "    AMPLITUDE_UNIT cm\n",
       {"Card AMPLITUDE_UNIT not found", place(14, "TIDAL_CONSTITUENTS_BEGIN", 13)}},
      {"constituent", tide_channel("", replaced(two_constituents, "CONSTITUENT K1", "CONSTITUEN K1")),
       "    CONSTITUEN K1 0.1 3.3\n", {"Card CONSTITUEN not found", place(17, "TIDAL_CONSTITUENTS_BEGIN", 13)}},
      {"the same word twice", tide_channel("", replaced(replaced(two_constituents, "CONSTITUENT K1", "CONSTITUEN K1"),
                                                        "CONSTITUENT M2", "CONSTITUEN M2")),
       "    CONSTITUEN M2 0.45 0.17\n    CONSTITUEN K1 0.1 3.3\n",
       {"Card CONSTITUEN not found", place(16, "TIDAL_CONSTITUENTS_BEGIN", 13)}},
      {"harmonic component", tide_channel("", replaced(two_components, "HARMONIC 15.0", "HARMONIK 15.0")),
       "    HARMONIK 15.0 0.3 -45.0\n", {"Card HARMONIK not found", place(15, "HARMONIC_BEGIN", 13)}},
      {"inflow direction", tide_channel("    INFLOW_DIRECTON 45\n", two_constituents), "    INFLOW_DIRECTON 45\n",
       {"Card INFLOW_DIRECTON not found", place(9, "FLUX_BEGIN", 7)}},
      {"level offset", tide_channel("", "  WSE_BEGIN\n    WSE_OFSET 1.0\n  WSE_END\n" + two_constituents),
       "    WSE_OFSET 1.0\n", {"Card WSE_OFSET not found", place(14, "WSE_BEGIN", 13)}},
      {"constant level", tide_channel("", "  WSE_BEGIN\n    WSE_CONSTNT 0.3\n  WSE_END\n"), "    WSE_CONSTNT 0.3\n",
       {"Card WSE_CONSTNT not found", place(14, "WSE_BEGIN", 13)}},
      {"boundary block", tide_channel("", "  DESCRIPTION ocean side\n" + two_constituents),
       "  DESCRIPTION ocean side\n", {"Card DESCRIPTION not found", place(13, "BOUNDARY_BEGIN", 11)}},
      // Taken without a word before.
      {"salinity lines",
       tide_channel("", "  SALINITY_BLOCK\n    SALINITY_CURVE sal.xys\n    SALINITY_VALUE 30.0\n  SALINITY_END\n" +
                            two_constituents),
       "  SALINITY_BLOCK\n    SALINITY_CURVE sal.xys\n    SALINITY_VALUE 30.0\n  SALINITY_END\n",
       {"Block SALINITY_BLOCK is read and not used", place(13, "BOUNDARY_BEGIN", 11), salinity_from_strings}},
      {"salinity constant and curve", tide_channel("", "  SALINITY_CONSTANT 5\n  SALINITY_CURVE sal.xys\n" + two_constituents),
       "  SALINITY_CONSTANT 5\n  SALINITY_CURVE sal.xys\n",
       {"Card SALINITY_CONSTANT is read and not used", place(13, "BOUNDARY_BEGIN", 11), salinity_from_strings}},
      // A word of a sub-block outside it; the river's flux directly in its
      // boundary block leaves the river a wall, as the run without it.
      {"level in the flux sub-block", tide_channel("    WSE_CONSTANT 0.3\n", two_constituents), "    WSE_CONSTANT 0.3\n",
       {"Card WSE_CONSTANT not found", place(9, "FLUX_BEGIN", 7), "  WSE_CONSTANT belongs in a WSE_BEGIN block"}},
      {"flux value outside its sub-block",
       replaced(tide_channel("", two_constituents), "  FLUX_BEGIN\n    FLUX_CONSTANT 5.0 m^3/s\n  FLUX_END\n",
                "  FLUX_VALUE 5.0 m^3/s\n"),
       "  FLUX_VALUE 5.0 m^3/s\n",
       {"Card FLUX_VALUE not found", place(7, "BOUNDARY_BEGIN", 5), "  FLUX_VALUE belongs in a FLUX_BEGIN block"}},
      {"constituent outside its sub-block", tide_channel("", "  CONSTITUENT M2 0.45 0.17\n" + two_constituents),
       "  CONSTITUENT M2 0.45 0.17\n",
       {"Card CONSTITUENT not found", place(13, "BOUNDARY_BEGIN", 11),
        "  CONSTITUENT belongs in a TIDAL_CONSTITUENTS_BEGIN block or a HARMONIC_CONSTITUENTS_BEGIN block"}},
  };
  const std::string output = "TIME_LIST_1 1 0 100 0.05\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n";
  for (const WordCase& c : cases) {
    for (const auto& [scheme, scheme_card] : schemes) {
      SCOPED_TRACE(c.name + ", " + scheme);
      qel::test::TempDir dir;
      std::string diag[2], console[2], files[2];
      std::vector<float> solution[2];
      for (int k = 0; k < 2; ++k) {
        // The same folder for both runs: the diagnostic files name it alike.
        for (const std::string& name : names_in(dir)) std::filesystem::remove_all(dir.path() / name);
        write_case(dir, k == 0 ? c.cards : commented(c.cards, c.lines), channel_level_files, nullptr,
                   scheme_card + output);
        const std::vector<std::string> inputs = names_in(dir);
        const auto result = run_in(dir);
        ASSERT_EQ(result.exit_status, 0) << result.output;
        console[k] = result.output;
        diag[k] = read_file(dir.file("QEL_DIAG.txt"));
        for (const char* path : {"/Simulation/Water_Elevation/Values", "/Simulation/Current_Velocity/Values"}) {
          const auto values = qel::test::h5::values<float>(dir.file("run_sol.h5"), path);
          solution[k].insert(solution[k].end(), values.begin(), values.end());
        }
        // The text files the run wrote.
        for (const std::string& name : names_in(dir))
          if (std::find(inputs.begin(), inputs.end(), name) == inputs.end() && name.find(".h5") == std::string::npos &&
              name != "QEL_DIAG.txt")
            files[k] += name + "\n" + read_file(dir.file(name));
      }
      EXPECT_FALSE(solution[0].empty());
      EXPECT_TRUE(solution[0] == solution[1]);
      EXPECT_EQ(files[0], files[1]);
      EXPECT_EQ(count_of(diag[0], "WARNING: "), count_of(diag[1], "WARNING: ") + (c.warning.empty() ? 0u : 1u))
          << diag[0];
      EXPECT_EQ(count_of(console[0], "WARNING: "), count_of(console[1], "WARNING: ") + (c.warning.empty() ? 0u : 1u))
          << console[0];
      std::string said = diag[0];
      if (!c.warning.empty()) {
        const std::string warning = expected_text("\nWARNING: ", c.warning, dir) + "\n";
        EXPECT_EQ(count_of(console[0], warning), 1u) << console[0];
        EXPECT_EQ(count_of(said, warning), 1u) << said;
        if (said.find(warning) != std::string::npos) said.erase(said.find(warning), warning.size());
      }
      EXPECT_EQ(qel::test::without_clock_lines(said), qel::test::without_clock_lines(diag[1]));
    }
  }
}
