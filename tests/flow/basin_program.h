// Test helper: Cartesian basins run by the qel program, and what their
// outputs say about the water they hold. Not part of the model.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/h5_read.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

namespace qel::test {

inline constexpr double pi = 3.14159265358979323846;

// A Cartesian basin of ni x nj cells of dx x dy m; depth(i, j) below the
// datum, zb = -depth. The initial level, when given, goes into ic.dat (input
// cells in order, i fastest) and the cards read it.
struct Basin {
  int ni, nj;
  float dx, dy;
  std::function<float(int, int)> depth;
  std::function<double(int, int)> level = nullptr;

  int cells() const { return ni * nj; }
  // The cell (i, j) in the order of the grid and of every dataset.
  size_t at(int i, int j) const { return static_cast<size_t>(i - 1 + ni * (j - 1)); }
  double area() const { return static_cast<double>(dx) * dy; }
};

inline std::string ascii_level(const Basin& b) {
  std::ostringstream text;
  text << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " << b.cells() << "\nNC " << b.cells()
       << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  text.precision(9);
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) text << b.level(i, j) << "\n";
  return text.str() + "ENDDS\n";
}

// Writes the grid, the initial level and the card file run.qelcards with
// `cards` into `dir` (a TempDir or RunDir), then runs qel there.
template <class Dir>
ProgramResult run_basin(const Dir& dir, const Basin& b, const std::string& cards) {
  write_grid_file(dir.file("run_grid.h5"), uniform_grid(b.ni, b.nj, b.dx, b.dy, b.depth));
  std::string all = "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                    "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
                    "STARTING_DATE_TIME 2011-07-21 00:00:00\n" + cards;
  if (b.level) {
    dir.write("ic.dat", ascii_level(b));
    all += "INITIAL_CONDITION_FILE ic.dat\n";
  }
  dir.write("run.qelcards", all + "END_PARAMETERS\n");
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

// The steps of a dataset of the solution file, one vector per output time.
template <class Dir>
std::vector<std::vector<float>> dataset_steps(const Dir& dir, const std::string& name) {
  const std::string file = dir.file("run_sol.h5");
  const std::string path = "/Simulation/" + name + "/Values";
  const auto shape = h5::dims(file, path);
  const auto all = h5::values<float>(file, path);
  const size_t n = all.size() / shape[0];
  std::vector<std::vector<float>> out;
  for (size_t t = 0; t < shape[0]; ++t)
    out.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(t * n),
                     all.begin() + static_cast<std::ptrdiff_t>((t + 1) * n));
  return out;
}

template <class Dir>
std::vector<std::vector<float>> levels(const Dir& dir) {
  return dataset_steps(dir, "Water_Elevation");
}

// The output times of the solution file's level dataset, in hours.
template <class Dir>
std::vector<double> output_hours(const Dir& dir) {
  return h5::values<double>(dir.file("run_sol.h5"), "/Simulation/Water_Elevation/Times");
}

// The values of every dataset of a run's solution file run_sol.h5, in the
// order of its group.
template <class Dir>
std::vector<std::vector<float>> solution_values(const Dir& dir) {
  const std::string file = dir.file("run_sol.h5");
  std::vector<std::vector<float>> values;
  for (const std::string& name : h5::children(file, "/Simulation"))
    values.push_back(h5::values<float>(file, "/Simulation/" + name + "/Values"));
  return values;
}

// Two runs wrote the same datasets (at least two), to the last bit.
inline void expect_same_values(const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b) {
  ASSERT_GE(a.size(), 2u);
  ASSERT_EQ(b.size(), a.size());
  for (size_t k = 0; k < a.size(); ++k) {
    ASSERT_EQ(a[k].size(), b[k].size());
    EXPECT_EQ(std::memcmp(a[k].data(), b[k].data(), a[k].size() * sizeof(float)), 0) << k;
  }
}

// A run and the run continued from its hot-start file end with the same
// last output of each dataset of `names`, to the last bit.
template <class Dir>
void expect_same_last_outputs(const Dir& whole, const Dir& continued, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    const auto a = dataset_steps(whole, name), b = dataset_steps(continued, name);
    ASSERT_FALSE(a.empty()) << name;
    ASSERT_FALSE(b.empty()) << name;
    EXPECT_EQ(a.back(), b.back()) << name;
  }
}

constexpr float dry_level = -999.0f;
inline bool written_wet(float level) { return level > -998.0f; }

// The lowest and highest value written wet over every output of a dataset
// (1e9 and -1e9 where none is).
struct WrittenRange {
  float low = 1e9f, high = -1e9f;
};
inline WrittenRange written_wet_range(const std::vector<std::vector<float>>& steps) {
  WrittenRange r;
  for (const auto& step : steps)
    for (const float s : step)
      if (written_wet(s)) {
        r.low = std::min(r.low, s);
        r.high = std::max(r.high, s);
      }
  return r;
}

// The water of a basin without dry cells at one output: sum of area x depth.
inline double water(const Basin& b, const std::vector<float>& level) {
  double v = 0.0;
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) v += b.area() * (level[b.at(i, j)] + b.depth(i, j));
  return v;
}

// The water a basin holds at one output, counted from the level dataset: a
// wet cell its depth, a dry one (level -999) the `film` m it holds.
inline double water_with_film(const Basin& b, const std::vector<float>& level, double film) {
  double v = 0.0;
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) {
      const float eta = level[b.at(i, j)];
      v += b.area() * (written_wet(eta) ? static_cast<double>(eta) + b.depth(i, j) : film);
    }
  return v;
}

// The model's level per unit of its pressure p = 9.81 x level: the single-
// precision 1/9.81 it divides by.
constexpr double level_per_pressure = 0.101936795f;

// What the restart block of a hot-start file says each cell holds: a wet
// cell its level p + prem (the remainder below p's last digit) over its bed,
// a dry one the depth hdry it keeps.
struct HeldState {
  std::vector<int> wet;
  std::vector<double> depth;  // m
};

inline HeldState held_state(const Basin& b, const std::string& hot_file) {
  const auto iwet = h5::values<int>(hot_file, "/Restart/Flow/iwet");
  const auto p = h5::values<float>(hot_file, "/Restart/Flow/p");
  const auto prem = h5::values<float>(hot_file, "/Restart/Flow/prem");
  const auto hdry = h5::values<float>(hot_file, "/Restart/Flow/hdry");
  HeldState s;
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) {
      const size_t c = b.at(i, j);
      s.wet.push_back(iwet[c]);
      s.depth.push_back(iwet[c] == 1 ? (static_cast<double>(p[c]) + prem[c]) * level_per_pressure + b.depth(i, j) : hdry[c]);
    }
  return s;
}

// The water the restart block says the basin holds, m^3.
inline double held_water(const Basin& b, const std::string& hot_file) {
  double v = 0.0;
  for (const double d : held_state(b, hot_file).depth) v += b.area() * d;
  return v;
}

// The water the three-level time term holds beyond the levels: tcoef3 times
// the last step's change of level that the flow made (the change less the
// rain the level took), over the wet cells; the old level of a cell that
// has just wetted is the depth it held dry. A cell that dries keeps this
// share in its held depth. After a step taken on two levels (the restart
// block's count of steps since the step last changed is 1) the time term
// holds the water alone. `area` and `bed` (m above the datum): of each cell,
// in the order of the restart block.
inline double three_level_share(const std::vector<double>& area, const std::vector<double>& bed,
                                const std::string& hot_file) {
  const auto iwet = h5::values<int>(hot_file, "/Restart/Flow/iwet");
  const auto iwet1 = h5::values<int>(hot_file, "/Restart/Flow/iwet1");
  const auto p = h5::values<float>(hot_file, "/Restart/Flow/p");
  const auto p1 = h5::values<float>(hot_file, "/Restart/Flow/p1");
  const auto prem = h5::values<float>(hot_file, "/Restart/Flow/prem");
  const auto prem1 = h5::values<float>(hot_file, "/Restart/Flow/prem1");
  const auto hdry = h5::values<float>(hot_file, "/Restart/Flow/hdry");
  const double tcoef3 = h5::values<float>(hot_file, "/Restart/Clock/tcoef3").at(0);
  const auto rain = h5::values<float>(hot_file, "/Restart/Flow/hrain");
  if (h5::values<int>(hot_file, "/Restart/Clock/ndtsteps").at(0) == 1) return 0.0;
  double share = 0.0;
  for (size_t c = 0; c < area.size(); ++c) {
    if (iwet[c] != 1) continue;
    const double rise = iwet1[c] == 1
                            ? ((double(p[c]) - p1[c]) + (double(prem[c]) - prem1[c])) * level_per_pressure
                            : (double(p[c]) + prem[c]) * level_per_pressure - bed[c] - hdry[c];
    share += area[c] * (rise - rain[c]);
  }
  return tcoef3 * share;
}
// The same on a basin.
inline double three_level_share(const Basin& b, const std::string& hot_file) {
  std::vector<double> bed;
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) bed.push_back(-static_cast<double>(b.depth(i, j)));
  return three_level_share(std::vector<double>(static_cast<size_t>(b.cells()), b.area()), bed, hot_file);
}

// The water a basin holds at the start, counted as the restart block counts
// it: the model's level is 9.81 x the level read, in single precision, over
// the bed; a cell whose level lies less than `drydep` above its bed is dry
// and holds what its level gives it (none below its bed).
inline double starting_water(const Basin& b, float drydep = 0.05f) {
  double v = 0.0;
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) {
      const float p = 9.81f * static_cast<float>(b.level(i, j));
      const float zb = -b.depth(i, j);
      const bool wet = p * static_cast<float>(level_per_pressure) - zb >= drydep;
      const double depth = static_cast<double>(p) * level_per_pressure - zb;
      v += b.area() * (wet ? depth : std::max(depth, 0.0));
    }
  return v;
}

// The percent errors of the water balance printed in the diagnostic file.
inline std::vector<double> percent_errors(const std::string& diag, const std::string& which) {
  std::vector<double> found;
  const std::regex line(" " + which + " Water Percent Mass Error:  ([ -]\\d\\.\\d{3}E[+-]\\d{2})");
  for (auto it = std::sregex_iterator(diag.begin(), diag.end(), line); it != std::sregex_iterator(); ++it)
    found.push_back(std::stod((*it)[1]));
  return found;
}

// The numbers on the diagnostic file's line that starts at `at` with
// "\n " + `label`.
inline std::vector<double> numbers_on(const std::string& diag, size_t at, const std::string& label) {
  std::vector<double> numbers;
  if (at == std::string::npos) return numbers;
  const size_t from = at + 2 + label.size();
  std::istringstream line(diag.substr(from, diag.find('\n', from) - from));
  for (double x; line >> x;) numbers.push_back(x);
  return numbers;
}

// The last report of the water balance: its first cumulative line
// (storage, efflux through the open boundaries, evaporation, precipitation,
// balance) and its cumulative percent error.
struct BalanceReport {
  std::vector<double> cumulative;
  double percent = NAN;
};

inline BalanceReport last_balance(const std::string& diag) {
  BalanceReport r;
  const std::string error_label = "Cumulative Water Percent Mass Error:";
  const size_t error_at = diag.rfind("\n " + error_label);
  if (error_at == std::string::npos) return r;
  const auto percent = numbers_on(diag, error_at, error_label);
  if (percent.size() == 1) r.percent = percent[0];
  const size_t faces_at = diag.rfind("\n Cumulative ", error_at - 1);
  r.cumulative = numbers_on(diag, diag.rfind("\n Cumulative ", faces_at - 1), "Cumulative");
  return r;
}

// How many times a run halved its step, as its console says.
inline int halvings(const std::string& output) {
  int n = 0;
  for (size_t at = output.find("Time Step Reduced"); at != std::string::npos; at = output.find("Time Step Reduced", at + 1))
    ++n;
  return n;
}

// The outer iterations of each step: the iteration number of the last
// iteration line the diagnostic file holds after each step line.
inline std::vector<int> outer_iterations(const std::string& diag) {
  std::vector<int> counts;
  const std::regex step("\nntime=");
  const std::regex iteration("\n +(\\d+) +-?\\d\\.\\d{4}E[+-]\\d{2} +-?\\d\\.\\d{4}E[+-]\\d{2}");
  std::vector<size_t> starts;
  for (auto it = std::sregex_iterator(diag.begin(), diag.end(), step); it != std::sregex_iterator(); ++it)
    starts.push_back(static_cast<size_t>(it->position()));
  starts.push_back(diag.size());
  for (size_t s = 0; s + 1 < starts.size(); ++s) {
    const std::string part = diag.substr(starts[s], starts[s + 1] - starts[s]);
    int last = 0;
    for (auto it = std::sregex_iterator(part.begin(), part.end(), iteration); it != std::sregex_iterator(); ++it)
      last = std::stoi((*it)[1]);
    counts.push_back(last);
  }
  return counts;
}

// The closed basin of the datum cases: 16 x 6 cells of 40 m, 1.0 m deep in
// the west to 2.5 m in the east in steps of 0.1 m, the level tilted from
// +0.375 to -0.375 m; everything shifted by `datum`.
inline Basin datum_basin(double datum) {
  return Basin{16, 6, 40.0f, 40.0f,
               [=](int i, int) { return static_cast<float>(-datum) + 1.0f + 0.1f * static_cast<float>(i - 1); },
               [=](int i, int) { return datum + 0.375 - 0.05 * (i - 1); }};
}

// The dam break: 100 x 3 cells of 10 m on a flat bed at `datum`, 1 m of
// water west of the dam at x = 500 m, dry land east of it.
inline Basin dam_break(double datum = 0.0) {
  return Basin{100, 3, 10.0f, 10.0f, [=](int, int) { return static_cast<float>(-datum); },
               [=](int i, int) { return datum + (i <= 50 ? 1.0 : -1.0); }};
}
inline const std::string dam_break_cards = "BOTTOM_FRICTION_COEF_CONSTANT 0\nUSE_WALL_FRICTION OFF\nWATER_PONDING ON\n";

// The closed beach: 40 x 3 cells of 100 m, the bed from 2.95 m deep to
// 0.95 m above the datum, the level tilted by 0.4 cos(pi x / L) at rest.
inline Basin beach() {
  return Basin{40, 3, 100.0f, 100.0f, [](int i, int) { return 2.95f - 0.1f * static_cast<float>(i - 1); },
               [](int i, int) { return 0.4 * std::cos(pi * (i - 0.5) / 40.0); }};
}

// A sea wall overtopped: 60 x nj cells of 50 m, a sea 3 m deep for
// x < 1500 m, a crest 0.5 m above the datum to 1600 m and a polder with its
// bed 0.5 m below the datum beyond, dry at the start; the sea starts at
// `from`.
inline Basin overtopping(int nj, double from) {
  return Basin{60, nj, 50.0f, 50.0f, [](int i, int) { return i <= 30 ? 3.0f : i <= 32 ? -0.5f : 0.5f; },
               [=](int i, int) { return i <= 30 ? from : -1.0; }};
}

// ---- The storm basin ----
// A closed basin of 24 x 8 cells of 100 m, its level at the datum: column i
// is 5 - 4.9 (i - 1) / 17 m deep for i <= 18, then 0.1 - 0.08 (i - 19):
// columns 19 and 20 are 0.1 and 0.02 m deep, columns 21 to 24 land rising to
// 0.3 m above the datum. A wind of 25 m/s turns every half hour between
// blowing towards the east and towards the west, so that the shore dries
// and wets, and drains cells below their beds. Everything is shifted by
// `datum`. On the 2dm mesh of squares on the same nodes (numbered like the
// grid's cells) the node depths run linearly between the cell centres'
// depths, and a cell takes the mean of its corners.
inline double storm_column_depth(double i) { return i <= 18 ? 5.0 - (i - 1) * 4.9 / 17.0 : 0.1 - (i - 19) * 0.08; }

struct StormBasin {
  double datum = 0.0;
  bool mesh = false;
  Basin basin() const {
    const double d = datum;
    if (!mesh)
      return Basin{24, 8, 100.0f, 100.0f, [=](int i, int) { return static_cast<float>(storm_column_depth(i) - d); },
                   [=](int, int) { return d; }};
    return Basin{24, 8, 100.0f, 100.0f,
                 [=](int i, int) {
                   return static_cast<float>(0.5 * (storm_column_depth(i - 0.5) + storm_column_depth(i + 0.5)) - d);
                 },
                 [=](int, int) { return d; }};
  }
  std::string name() const { return std::string(mesh ? "mesh" : "grid") + " at " + std::to_string(datum) + " m"; }
};

// Every numeric field of the named groups of a hot-start file's restart
// block (read as double), by path; a field of text (a group's list of its
// fields) is not read.
inline std::map<std::string, std::vector<double>> restart_fields(const std::string& hot_file,
                                                                 std::initializer_list<const char*> groups) {
  std::map<std::string, std::vector<double>> fields;
  for (const char* group : groups)
    for (const std::string& name : h5::children(hot_file, std::string("/Restart/") + group)) {
      const std::string path = std::string("/Restart/") + group + "/" + name;
      try {
        fields[path] = h5::values<double>(hot_file, path);
      } catch (const std::runtime_error&) {
      }
    }
  return fields;
}

// Writes the wind curves (speed.xys, direction.xys) and three salinity
// points (points.txt: 30, 25 and 20 ppt along the middle row) into `dir`;
// the wind's cards.
template <class Dir>
std::string storm_weather(const Dir& dir) {
  std::ostringstream direction, speed;
  direction << "XYS 2 18\n";
  speed << "XYS 1 18\n";
  for (int k = 0; k < 9; ++k) {
    const double from = k * 0.5 + (k > 0 ? 0.01 : 0.0), to = k * 0.5 + 0.5;
    const int towards = k % 2 == 1 ? 90 : 270;
    direction << from << " " << towards << "\n" << to << " " << towards << "\n";
    speed << from << " 25\n" << to << " 25\n";
  }
  dir.write("speed.xys", speed.str());
  dir.write("direction.xys", direction.str());
  dir.write("points.txt", "x y salinity\n250 400 30\n1200 400 25\n2300 400 20\n");
  return "WIND_SPEED_CURVE speed.xys\nWIND_DIRECTION_CURVE direction.xys\n";
}

// Runs the storm basin `s` with its weather, Manning's n 0.025, a ramp of
// half an hour and `cards`; from the hot-start file `start` of an earlier
// run when given.
template <class Dir>
ProgramResult run_storm(const Dir& dir, const StormBasin& s, const std::string& cards, const std::string& start = "") {
  Basin b = s.basin();
  std::string all = "MANNINGS_N_CONSTANT 0.025\nDURATION_RAMP 0.5 hrs\n" + storm_weather(dir) + cards;
  std::string initial = "INITIAL_CONDITION_FILE ic.dat\n";
  if (!start.empty()) {
    std::filesystem::copy_file(start, dir.file("start.h5"), std::filesystem::copy_options::overwrite_existing);
    initial = "INITIAL_CONDITION_FILE start.h5\n";
    b.level = nullptr;
    all += initial;
  }
  if (!s.mesh) return run_basin(dir, b, all);
  const double d = s.datum;
  if (start.empty()) dir.write("ic.dat", ascii_level(Basin{b.ni + 1, b.nj + 1, b.dx, b.dy, b.depth, b.level}));
  std::ostringstream mesh;
  mesh << "MESH2D\n";
  const auto node = [&](int i, int j) { return 1 + i + j * (b.ni + 1); };
  int e = 0;
  for (int j = 0; j < b.nj; ++j)
    for (int i = 0; i < b.ni; ++i)
      mesh << "E4Q " << ++e << ' ' << node(i, j) << ' ' << node(i + 1, j) << ' ' << node(i + 1, j + 1) << ' '
           << node(i, j + 1) << " 1\n";
  mesh.precision(12);
  for (int j = 0; j <= b.nj; ++j)
    for (int i = 0; i <= b.ni; ++i)
      mesh << "ND " << node(i, j) << ' ' << 100 * i << ' ' << 100 * j << ' ' << storm_column_depth(i + 0.5) - d << "\n";
  dir.write("mesh.2dm", mesh.str());
  dir.write("run.qelcards", "GRID_FILE mesh.2dm\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n" + all +
                                (start.empty() ? initial : "") + "END_PARAMETERS\n");
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

// The salt a restart block holds over the beds `bed` (m, one per cell of
// the block) of cells of the areas `area` (m^2, in the same order), ppt
// m^3: a wet cell's depth (level with remainder over its bed) times its
// salinity with its remainder, and what each cell holds outside its water
// (a dry cell all its salt, a wet one whose water evaporation took or which
// is a deficit the salt beyond its water). With `three_level`, and unless
// the last step was taken on two levels (the count of steps since the step
// last changed is 1), a wet cell also carries the share of its salt the
// time term conserves, tcoef3 (h S - h_old S_old); the old level of a cell
// that has just wetted is the depth it held dry. `held_outside`, when
// given, receives the salt wet cells hold outside their water.
inline double restart_salt(const std::string& hot_file, const std::vector<double>& bed,
                           const std::vector<double>& area, bool three_level, double* held_outside = nullptr) {
  const auto iwet = h5::values<int>(hot_file, "/Restart/Flow/iwet");
  const auto p = h5::values<float>(hot_file, "/Restart/Flow/p");
  const auto prem = h5::values<float>(hot_file, "/Restart/Flow/prem");
  const auto sal = h5::values<float>(hot_file, "/Restart/Salinity/sal");
  const auto rem = h5::values<float>(hot_file, "/Restart/Salinity/sal_rem");
  const auto held = h5::values<float>(hot_file, "/Restart/Salinity/sal_held");
  const auto depth = [&](size_t c) { return (double(p[c]) + prem[c]) * level_per_pressure - bed[c]; };
  double salt = 0.0, outside = 0.0;
  for (size_t c = 0; c < bed.size(); ++c) {
    salt += area[c] * ((iwet[c] == 1 ? depth(c) * (double(sal[c]) + rem[c]) : 0.0) + double(held[c]));
    if (iwet[c] == 1) outside += area[c] * held[c];
  }
  if (held_outside != nullptr) *held_outside = outside;
  if (!three_level || h5::values<int>(hot_file, "/Restart/Clock/ndtsteps").at(0) == 1) return salt;
  const auto iwet1 = h5::values<int>(hot_file, "/Restart/Flow/iwet1");
  const auto hdry = h5::values<float>(hot_file, "/Restart/Flow/hdry");
  const auto p1 = h5::values<float>(hot_file, "/Restart/Flow/p1");
  const auto prem1 = h5::values<float>(hot_file, "/Restart/Flow/prem1");
  const auto sal1 = h5::values<float>(hot_file, "/Restart/Salinity/sal_old");
  const auto rem1 = h5::values<float>(hot_file, "/Restart/Salinity/sal_old_rem");
  const double tcoef3 = h5::values<float>(hot_file, "/Restart/Clock/tcoef3").at(0);
  for (size_t c = 0; c < bed.size(); ++c) {
    if (iwet[c] != 1) continue;
    const double old_depth =
        iwet1[c] == 1 ? (double(p1[c]) + prem1[c]) * level_per_pressure - bed[c] : double(hdry[c]);
    salt += area[c] * tcoef3 * (depth(c) * (double(sal[c]) + rem[c]) - old_depth * (double(sal1[c]) + rem1[c]));
  }
  return salt;
}

// The same over cells of one area.
inline double restart_salt(const std::string& hot_file, const std::vector<double>& bed, double area,
                           bool three_level, double* held_outside = nullptr) {
  return restart_salt(hot_file, bed, std::vector<double>(bed.size(), area), three_level, held_outside);
}

// The salt the restart block says the basin holds, ppt m^3 (restart_salt
// over the basin's beds).
inline double held_salt(const Basin& b, const std::string& hot_file, bool three_level) {
  std::vector<double> bed(static_cast<size_t>(b.ni * b.nj));
  for (int j = 1; j <= b.nj; ++j)
    for (int i = 1; i <= b.ni; ++i) bed[b.at(i, j)] = -double(b.depth(i, j));
  return restart_salt(hot_file, bed, b.area(), three_level);
}

// The west column of `b` as a level string whose level rises linearly from
// `from` at the start to 0.7 m at `hours` (2 h unless given) and then holds:
// writes its cell string and curve into `dir`, gives its boundary cards.
template <class Dir>
std::string overtopping_boundary(const Dir& dir, const Basin& b, double from, double hours = 2.0) {
  std::string ids = "1\n" + std::to_string(b.nj) + "\n";
  for (int j = 1; j <= b.nj; ++j) ids += std::to_string(1 + b.ni * (j - 1)) + "\n";
  dir.write("west.bid", ids);
  std::ostringstream curve;
  curve << "XYS 1 3\n0 " << from << "\n" << hours << " 0.7\n" << std::max(100.0, 2.0 * hours) << " 0.7\n";
  dir.write("west.xys", curve.str());
  return "BOUNDARY_BEGIN\n  CELLSTRING west.bid 1\n  WSE_BEGIN\n    WSE_CURVE west.xys\n"
         "    TIME_INTERP_ORDER 1\n  WSE_END\nBOUNDARY_END\n";
}

}  // namespace qel::test
