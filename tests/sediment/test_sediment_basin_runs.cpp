// Closed basins with sediment, run in process from the program's own
// start-up (card file and grid written by the test) through its time loop,
// set in motion by a tilted water level as an initial condition would set
// it. One size: the sediment mass (bed plus suspension) is kept, every step
// writes one iteration header and summary, the results are the same on one
// and four threads. Three classes in five layers: no negative
// concentration, fractions within 0..1 adding up to 1 in every layer, each
// class's mass kept without avalanching and the total with it, no face
// steeper than the angle of repose after a step, one and four threads alike.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "flow/flow_parallel.h"
#include "io/xmdf.h"
#include "run/flow_init.h"
#include "output/h5_read.h"
#include "sediment/sediment.h"
#include "solver/kernels.h"
#include "support/flow_run_helpers.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "sediment_balance_text.h"
#include "support/xmdf_fixture.h"

using namespace SED_DATA;
using qel::test::TempDir;
namespace h5 = qel::test::h5;
using qel::test::labelled_lines;

namespace {

constexpr int ni = 12, nj = 5;
float cell_size = 50.0f;  // m

// The basin's grid of cells of `size` m (depths by input cell) and its card
// file; the time step of 10 s resolves the basin's seiche.
template <class Dir>
void write_basin(const Dir& dir, float size, const std::vector<float>& depths, const std::string& cards) {
  cell_size = size;
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= ni; ++i) grid.coords_i.push_back(cell_size * i);
  for (int j = 1; j <= nj; ++j) grid.coords_j.push_back(cell_size * j);
  grid.cell_types = std::vector<int>(ni * nj, 1);
  grid.depth = depths;
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  dir.write("run.qelcards", "QEL_VERSION 1.0\nHYDRO_TIMESTEP 10 sec\nDURATION_RUN 0.2 hrs\nDURATION_RAMP 0\n"
                            "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nMANNINGS_N_CONSTANT 0.02\n"
                            "CALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA WU\n" +
                                cards + "END_PARAMETERS\n");
}

// A bed deepening from 0.6 m in the west to 1.4 m in the east.
std::vector<float> sloping_bed() {
  std::vector<float> d;
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) d.push_back(0.6f + 0.8f * (i - 1) / (ni - 1));
  return d;
}

// The suspended mass of class k, kg: A h Ctk / btk over the wet cells.
double suspended(int k) {
  double m = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    if (FLOW_DATA::iwet(i) != 0) m += double(GRID_DATA::areap(i)) * FLOW_DATA::h(i) * Ctk(i, k) / btk(i, k);
  return m;
}

// The bed mass a bed change of dz m over cell i stands for, kg.
double bed_mass(int i, double dz) { return dz * GRID_DATA::areap(i) * (1.0 - porosity) * rhosed; }

struct BasinRun {
  std::vector<double> bed;        // per class: sum over steps and cells of the bed mass change, kg
                                  // (one class: the model's change since the start)
  std::vector<double> exchanged;  // per class: sum of its absolute value
  std::vector<double> stored0, stored;  // per class: suspended mass at the start and the end
  double bed_total = 0.0, exchanged_total = 0.0;
  std::vector<float> zb, conc;  // the final bed and concentrations, for comparing runs
  std::string diag;
  int steps = 0;
};

// Runs the basin of `dir` on `threads` threads from a level tilted by
// +-`tilt` m, calling `after_step` after each sediment step.
BasinRun run_basin(const TempDir& dir, int threads, float tilt, const std::function<void()>& after_step = [] {}) {
  qel::test::set_flow_run_files(dir.dir(), "run");
  FLOW_INIT();
  omp_set_num_threads(threads);  // the start-up sets the card's count
  const float length = ni * cell_size;
  qel::test::set_initial_level([&](float x, float) { return tilt * (1.0f - 2.0f * x / length); });
  BasinRun run;
  run.bed.assign(static_cast<size_t>(nsed), 0.0);
  run.exchanged.assign(static_cast<size_t>(nsed), 0.0);
  for (int k = 1; k <= nsed; ++k) run.stored0.push_back(suspended(k));
  using namespace FLOW_DATA;
  while (tstop > timesec) {
    ADVANCE_TIME_STEP();
    FLOW_IMP();
    EXPECT_NE(flow_status, 0);
    SED_IMP();
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      const double total = bed_mass(i, dzb(i));
      run.bed_total += total;
      run.exchanged_total += std::fabs(total);
      for (int k = 1; k <= nsed; ++k) {
        const double m = nsed == 1 ? total : bed_mass(i, dzbk(i, k));
        run.bed[static_cast<size_t>(k - 1)] += m;
        run.exchanged[static_cast<size_t>(k - 1)] += std::fabs(m);
      }
    }
    after_step();
    FLOW_UPDATE();
    ++run.steps;
  }
  for (int k = 1; k <= nsed; ++k) run.stored.push_back(suspended(k));
  // The total bed change is the model's own change since the start (the
  // sum of the steps above, formed in the test, would hide a bed that
  // drops part of a step's change).
  run.bed_total = 0.0;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) run.bed_total += bed_mass(i, BED_CHANGE_SINCE_START(i));
  if (nsed == 1) run.bed[0] = run.bed_total;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    run.zb.push_back(GRID_DATA::zb(i));
    for (int k = 1; k <= nsed; ++k) run.conc.push_back(Ctk(i, k));
  }
  RUN_DATA::diag_unit.close();
  run.diag = qel::test::read_file(dir.file("QEL_DIAG.txt"));
  return run;
}

// The mass balance of class k (0-based; -1 the total): the bed change plus
// the change of suspended mass, relative to the suspended mass plus the
// mass exchanged with the bed.
double imbalance(const BasinRun& r, int k) {
  double bed = r.bed_total, exch = r.exchanged_total, s0 = 0.0, s1 = 0.0;
  for (size_t c = 0; c < r.stored.size(); ++c) {
    if (k >= 0 && static_cast<int>(c) != k) continue;
    s0 += r.stored0[c];
    s1 += r.stored[c];
  }
  if (k >= 0) {
    bed = r.bed[static_cast<size_t>(k)];
    exch = r.exchanged[static_cast<size_t>(k)];
  }
  return std::fabs(bed + s1 - s0) / (std::max(s0, s1) + exch);
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SedimentBasin : public qel::test::ThreadedRunTest {};

}  // namespace

TEST_F(SedimentBasin, SingleSizeKeepsItsMassAndRunsAlikeOnOneAndFourThreads) {
  BasinRun runs[2];
  int n = 0;
  for (int threads : {1, 4}) {
    TempDir dir;
    write_basin(dir, 50.0f, sloping_bed(), "SEDIMENT_GRAIN_SIZE 0.2\n");
    runs[n++] = run_basin(dir, threads, 0.3f);
  }
  const BasinRun& r = runs[0];
  ASSERT_EQ(r.steps, 72);
  EXPECT_EQ(count(r.diag, " Sediment: iter      Ctk_res\n"), 72u);
  EXPECT_GT(r.exchanged_total, 0.0) << "the sand moves";
  EXPECT_LT(imbalance(r, -1), 1e-6) << "bed " << r.bed_total << " kg, suspended " << r.stored0[0] << " -> "
                                     << r.stored[0] << " kg, exchanged " << r.exchanged_total << " kg";
  EXPECT_EQ(runs[0].zb, runs[1].zb);
  EXPECT_EQ(runs[0].conc, runs[1].conc);
  EXPECT_EQ(qel::test::without_clock_lines(runs[0].diag), qel::test::without_clock_lines(runs[1].diag));
}

namespace {

// The largest bed slope across a face between two active cells, as a
// tangent.
float steepest_face() {
  using namespace GRID_DATA;
  float s = 0.0f;
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k) {
      const int nb = cell2cell(k, i);
      if (nb < 1 || nb > ncells) continue;
      s = std::max(s, std::fabs(zb(nb) - zb(i)) / dcc(k, i));
    }
  return s;
}

// Every concentration non-negative; every fraction within 0..1 and every
// layer adding up to 1.
void expect_sound_bed(int step) {
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    for (int k = 1; k <= nsed; ++k) ASSERT_GE(Ctk(i, k), 0.0f) << "step " << step << " cell " << i;
    for (int l = 1; l <= nlay; ++l) {
      double sum = 0.0;
      for (int k = 1; k <= nsed; ++k) {
        ASSERT_GE(pbk(i, k, l), 0.0f) << "step " << step << " cell " << i << " layer " << l;
        ASSERT_LE(pbk(i, k, l), 1.0f) << "step " << step << " cell " << i << " layer " << l;
        sum += pbk(i, k, l);
      }
      ASSERT_NEAR(sum, 1.0, 1e-5) << "step " << step << " cell " << i << " layer " << l;
    }
  }
}

const std::string three_classes =
    "MULTIPLE_GRAIN_SIZES 3 0.1 0.2 0.4\nBED_LAYERS_MAX_NUMBER 5\nSEDIMENT_SIZE_CLASS_FRACTIONS 3 1 1 1\n";

}  // namespace

TEST_F(SedimentBasin, ThreeClassesKeepEachClassAndASoundBed) {
  TempDir dir;
  write_basin(dir, 50.0f, sloping_bed(), three_classes + "USE_AVALANCHING OFF\n");
  int step = 0;
  const BasinRun r = run_basin(dir, 1, 0.3f, [&] { expect_sound_bed(++step); });
  ASSERT_EQ(r.steps, 72);
  EXPECT_EQ(count(r.diag, " Sediment: iter      Ctk_res       errpbk\n"), 72u);
  EXPECT_GT(r.exchanged_total, 0.0);
  // Each class balances to about 1e-6 of what it exchanges: the bed change
  // of a class and its fractions are single precision.
  EXPECT_LT(imbalance(r, -1), 1e-6);
  for (int k = 0; k < 3; ++k)
    EXPECT_LT(imbalance(r, k), 5e-6) << "class " << k + 1 << ": bed " << r.bed[static_cast<size_t>(k)]
                                     << " kg, suspended " << r.stored0[static_cast<size_t>(k)] << " -> "
                                     << r.stored[static_cast<size_t>(k)] << " kg";
}

TEST_F(SedimentBasin, AvalanchingKeepsTheSlopesAndTheTotalAlikeOnOneAndFourThreads) {
  // A pit 2 m deeper than the bed around it: its faces slope at 0.5 (about
  // 27 degrees) with the default angle of repose of 32 degrees; a repose
  // angle of 20 degrees makes the sweeps work at every step the bed moves.
  std::vector<float> depths = sloping_bed();
  depths[static_cast<size_t>(5 + ni * 2)] += 2.0f;
  BasinRun runs[2];
  int n = 0;
  const float repose = std::tan(20.0f * 3.14159265f / 180.0f);
  for (int threads : {1, 4}) {
    TempDir dir;
    write_basin(dir, 4.0f, depths, three_classes + "USE_AVALANCHING ON\nREPOSE_ANGLE 20\n");
    int step = 0;
    runs[n++] = run_basin(dir, threads, 0.15f, [&] {
      ++step;
      expect_sound_bed(step);
      ASSERT_LE(steepest_face(), repose + 1e-4f) << "step " << step;
    });
  }
  EXPECT_LT(imbalance(runs[0], -1), 1e-6);
  EXPECT_EQ(runs[0].zb, runs[1].zb);
  EXPECT_EQ(runs[0].conc, runs[1].conc);
  EXPECT_EQ(qel::test::without_clock_lines(runs[0].diag), qel::test::without_clock_lines(runs[1].diag));
}

namespace {

// The tilted level as an ASCII initial-condition file of water elevations,
// about `datum` m.
std::string tilted_level(float tilt, float datum = 0.0f) {
  std::string text = "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " + std::to_string(ni * nj) + "\nNC " +
                     std::to_string(ni * nj) + "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) text += std::to_string(datum + tilt * (1.0f - 2.0f * (i - 0.5f) / ni)) + "\n";
  return text + "ENDDS\n";
}

// The last step of a scalar dataset of the solution file (empty when absent).
std::vector<float> last_step(const std::string& file, const std::string& name) {
  std::vector<float> values;
  hid_t fid = -1, did = -1;
  if (xmdf::open_file(file, true, fid) < 0) return values;
  int nt = 0, n = 0;
  if (xmdf::open_group(fid, "Simulation/" + name, did) >= 0 && xmdf::num_timesteps(did, nt) >= 0 &&
      xmdf::num_values(did, n) >= 0 && nt > 0) {
    values.resize(static_cast<size_t>(n));
    xmdf::read_scalar_timestep(did, nt, n, values.data());
  }
  xmdf::close_file(fid);
  return values;
}

std::vector<std::string> bed_datasets() {
  std::vector<std::string> names = {"Morphology_Change", "D50"};
  for (const char* k : {"01", "02", "03"}) {
    names.push_back(std::string("Concentration_") + k);
    for (int l = 1; l <= 5; ++l) names.push_back(std::string("Fraction_") + k + " (" + std::to_string(l) + ")");
  }
  for (int l = 1; l <= 5; ++l) names.push_back("Thickness (" + std::to_string(l) + ")");
  return names;
}

}  // namespace

TEST(SedimentBasinProgram, ThreeClassesWithAvalanchingContinueBitForBit) {
  // The basin with a pit 20 m deep (its faces slope at 0.4, steeper than
  // the repose angle of 20 degrees), set in motion by a tilted level read as
  // an initial condition, three classes in five layers, for 0.1 h, about
  // datum 0 and 102 m down: a run started from the hot-start file of 0.05 h
  // ends as the whole run, on one thread and on four, and the two thread
  // counts agree with the loops on the team (QEL_TEAM_MIN_CELLS 0: without
  // it a grid this small runs them on one thread).
  const qel::test::TeamOnEveryGrid team;
  for (const float datum : {0.0f, -102.0f}) {
    SCOPED_TRACE(datum);
    std::vector<float> depths = sloping_bed();
    depths[static_cast<size_t>(5 + ni * 2)] += 20.0f;
    for (float& d : depths) d -= datum;
    const std::string cards = three_classes +
                              "DURATION_RUN 0.1 hrs\nUSE_AVALANCHING ON\nREPOSE_ANGLE 20\nTIME_LIST_1 1 0 0.1 0.05\n"
                              "MORPH_OUT_TIMES_LIST 1\nBED_OUT_TIMES_LIST 1\nSEDMIX_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\n"
                              "SED_STATISTICS 0 0.1 0.025\n";
    std::map<std::string, std::vector<float>> results[2];
    int run = 0;
    for (const char* threads : {"1", "4"}) {
      SCOPED_TRACE(threads);
      TempDir root;
      const qel::test::RunDir whole(root, "whole"), second(root, "second");
      const std::string common = cards + "NUM_THREADS " + threads + "\n";
      write_basin(whole, 50.0f, depths, common + "INITIAL_CONDITION_FILE ic.dat\nHOT_START_TIME 0.05\n");
      whole.write("ic.dat", tilted_level(0.3f, datum));
      const auto first = qel::test::run_program(qel::test::qel_program(), {whole.file("run.qelcards")});
      ASSERT_EQ(first.exit_status, 0) << first.output;
      EXPECT_NE(qel::test::read_file(whole.file("QEL_DIAG.txt")).find("Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells"),
                std::string::npos);
      write_basin(second, 50.0f, depths, common + "INITIAL_CONDITION_FILE restart.h5\n");
      std::filesystem::copy_file(whole.file("Hot_Start.h5"), second.file("restart.h5"));
      const auto continued = qel::test::run_program(qel::test::qel_program(), {second.file("run.qelcards")});
      ASSERT_EQ(continued.exit_status, 0) << continued.output;
      std::vector<std::string> names = bed_datasets();
      names.push_back("Water_Elevation");
      for (const std::string& name : names) {
        const std::vector<float> a = last_step(whole.file("run_sol.h5"), name);
        ASSERT_EQ(a.size(), static_cast<size_t>(ni * nj)) << name;
        EXPECT_EQ(last_step(second.file("run_sol.h5"), name), a) << name;
        results[run][name] = a;
      }
      // The sediment statistics, sampled at the hot start's time too.
      const auto statistics = h5::children(whole.file("run_stat.h5"), "/Simulation");
      EXPECT_GE(statistics.size(), 5u);
      for (const std::string& name : statistics)
        EXPECT_EQ(h5::values<float>(second.file("run_stat.h5"), "/Simulation/" + name + "/Values"),
                  h5::values<float>(whole.file("run_stat.h5"), "/Simulation/" + name + "/Values"))
            << name;
      ++run;
    }
    std::map<std::string, std::vector<float>>& r = results[0];
    float moved = 0.0f;
    for (float dz : r["Morphology_Change"]) moved = std::max(moved, std::fabs(dz));
    EXPECT_GT(moved, 1.0f) << "the pit fills";
    for (size_t i = 0; i < static_cast<size_t>(ni * nj); ++i) {
      for (const char* k : {"01", "02", "03"}) EXPECT_GE(r[std::string("Concentration_") + k][i], 0.0f);
      for (int l = 1; l <= 5; ++l) {
        double sum = 0.0;
        for (const char* k : {"01", "02", "03"}) sum += r[std::string("Fraction_") + k + " (" + std::to_string(l) + ")"][i];
        EXPECT_NEAR(sum, 1.0, 1e-5) << "cell " << i + 1 << " layer " << l;
      }
    }
    EXPECT_EQ(results[0], results[1]);
  }
}

TEST(SedimentBasinProgram, SuspensionSettlesOntoTheBedInBalance) {
  // The basin at rest, started with 0.5 kg/m^3 of 0.2 mm sand in suspension
  // from an initial-condition file: the sand settles, the storage the water
  // column loses is the deposition, and both balances close. Still water
  // exchanges with the bed only through an adaptation time (a length gives
  // no exchange without a current).
  TempDir root;
  const qel::test::RunDir dir(root, "settle");
  write_basin(dir, 50.0f, sloping_bed(),
              "SEDIMENT_GRAIN_SIZE 0.2\nADAPTATION_METHOD_TOTAL CONSTANT_TIME\nADAPTATION_TIME_TOTAL 30\n"
              "GLOBAL_SEDIMENT_BALANCE ON\nDURATION_RUN 0.05 hrs\n"
              "INITIAL_CONDITION_FILE ic.h5\nTIME_LIST_1 1 0 0.05 0.05\nMORPH_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\n");
  qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Water_Elevation", {0.0},
                                                                         {std::vector<float>(ni * nj, 0.0f)}));
  qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Concentration", {0.0},
                                                                         {std::vector<float>(ni * nj, 0.5f)}));
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")});
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = qel::test::read_file(dir.file("QEL_DIAG.txt"));
  // Every step: the balance lines; storage and deposition opposite and equal.
  std::istringstream in(diag);
  std::string line;
  int steps = 0;
  double storage = 0.0, deposition = 0.0;
  while (std::getline(in, line)) {
    if (line.rfind(" Cumulative ", 0) == 0 && line.find("Percent") == std::string::npos) {
      std::istringstream values(line.substr(12));
      double efflux = 0.0, erosion = 0.0;
      values >> storage >> efflux >> erosion >> deposition;
      EXPECT_EQ(efflux, 0.0);
    }
    // The step balance closes to 1e-3 %; the cumulative one takes the bed
    // change as zb - zb0 in single precision, whose last digit on a bed 1 m
    // deep is some 0.02 % of the 0.3 mm that settle.
    const std::string current = " Current Sediment Percent Mass Error:";
    const std::string cumulative = " Cumulative Sediment Percent Mass Error:";
    if (line.rfind(current, 0) == 0) {
      EXPECT_LT(std::fabs(std::stod(line.substr(current.size()))), 1e-3) << line;
      ++steps;
    }
    if (line.rfind(cumulative, 0) == 0) {
      EXPECT_LT(std::fabs(std::stod(line.substr(cumulative.size()))), 0.05) << line;
    }
  }
  EXPECT_EQ(steps, 18);
  EXPECT_LT(storage, 0.0);
  EXPECT_GT(deposition, 0.0);
  EXPECT_NEAR(-storage, deposition, 1e-3 * deposition);  // four digits printed
  // The bed rose everywhere, the water column holds little of the sand.
  for (float dz : last_step(dir.file("run_sol.h5"), "Morphology_Change")) EXPECT_GT(dz, 0.0f);
  for (float c : last_step(dir.file("run_sol.h5"), "Concentration")) EXPECT_LT(c, 0.25f);
}

namespace {

// The basin of 16 x 6 cells of 40 m whose bed falls 0.1 m per column from
// datum + 1.0 m in the west to datum - 0.5 m in the east, under a level
// tilted from datum + 2.375 m to datum + 1.625 m (0.05 m per column) by an
// initial-condition file: van Rijn's load of 0.15 mm sand, half an hour of
// sloshing. Moving the datum moves everything alike; far from 0 the spacing
// of single-precision numbers at the bed (7.6e-6 m at 100 m) is larger than
// most steps' bed change.
struct DatumRun {
  std::string diag;
  std::map<std::string, std::vector<std::vector<float>>> data;  // dataset: its two times
};

constexpr int di = 16, dj = 6;
constexpr float dsize = 40.0f;

std::vector<std::vector<float>> both_steps(const std::string& file, const std::string& name) {
  std::vector<std::vector<float>> steps;
  hid_t fid = -1, did = -1;
  if (xmdf::open_file(file, true, fid) < 0) return steps;
  int nt = 0, n = 0;
  if (xmdf::open_group(fid, "Simulation/" + name, did) >= 0 && xmdf::num_timesteps(did, nt) >= 0 &&
      xmdf::num_values(did, n) >= 0)
    for (int k = 1; k <= nt; ++k) {
      std::vector<float> v(static_cast<size_t>(n));
      xmdf::read_scalar_timestep(did, k, n, v.data());
      steps.push_back(v);
    }
  xmdf::close_file(fid);
  return steps;
}

float datum_bed(float datum, int i) { return datum + 1.0f - 0.1f * static_cast<float>(i - 1); }

template <class Dir>
DatumRun run_at_datum(const Dir& dir, float datum, const std::string& cards, const std::string& start) {
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= di; ++i) grid.coords_i.push_back(dsize * i);
  for (int j = 1; j <= dj; ++j) grid.coords_j.push_back(dsize * j);
  grid.cell_types = std::vector<int>(di * dj, 1);
  std::vector<float> level;
  grid.depth.clear();
  for (int j = 1; j <= dj; ++j)
    for (int i = 1; i <= di; ++i) {
      grid.depth.push_back(-datum_bed(datum, i));
      level.push_back(datum + 2.375f - 0.05f * static_cast<float>(i - 1));
    }
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  if (start == "ic.h5")
    qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Water_Elevation", {0.0}, {level}));
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nHYDRO_TIMESTEP 10 sec\nDURATION_RUN 0.5 hrs\nDURATION_RAMP 0\n"
            "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\nGRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
            "MANNINGS_N_CONSTANT 0.025\nCALC_SEDIMENT_TRANSPORT ON\nTRANSPORT_FORMULA VAN_RIJN\n"
            "SEDIMENT_GRAIN_SIZE 0.15 mm\nTOTAL_LOAD_CORR_FACTOR_CONSTANT 1\nGLOBAL_SEDIMENT_BALANCE ON\n"
            "TIME_LIST_1 1 0 0.5 0.5\nWSE_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\n"
            "INITIAL_CONDITION_FILE " + start + "\n" + cards + "END_PARAMETERS\n");
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")});
  EXPECT_EQ(result.exit_status, 0) << result.output;
  DatumRun run;
  run.diag = qel::test::read_file(dir.file("QEL_DIAG.txt"));
  for (const char* name : {"Morphology_Change", "Concentration", "Water_Elevation"})
    run.data[name] = both_steps(dir.file("run_sol.h5"), name);
  return run;
}

// The sediment of the basin at output time t (0 or 1), m^3 of grains: the
// bed change since the start and the suspension (level - bed) C / rhosed.
double counted(const DatumRun& r, float datum, size_t t) {
  const double area = double(dsize) * dsize, solid = 1.0 - 0.4, rho_s = 2650.0;
  const auto& morph = r.data.at("Morphology_Change")[t];
  const auto& conc = r.data.at("Concentration")[t];
  const auto& level = r.data.at("Water_Elevation")[t];
  double v = 0.0;
  for (int j = 1; j <= dj; ++j)
    for (int i = 1; i <= di; ++i) {
      const size_t c = static_cast<size_t>(i - 1 + di * (j - 1));
      const double bed = double(datum_bed(datum, i)) + morph[c];
      v += area * (morph[c] * solid + conc[c] * (level[c] - bed) / rho_s);
    }
  return v;
}

}  // namespace

TEST(SedimentBasinProgram, NoSedimentIsLostInTheBedAtAnyDatum) {
  // Near 0 m and 100 m down: the balance closes, the two datums agree to a
  // small part of what the water exchanged with the bed, and so does a
  // count from each solution file; one and four threads write the same with
  // the loops on the team, and a run continued from the hot-start file of
  // 0.25 h ends bit for bit.
  const qel::test::TeamOnEveryGrid team;
  const float datums[] = {0.0f, -102.0f};
  DatumRun runs[2];
  double balance[2], count_error[2], exchanged = 0.0;
  for (int d = 0; d < 2; ++d) {
    SCOPED_TRACE(datums[d]);
    TempDir root;
    const qel::test::RunDir one(root, "one"), four(root, "four"), second(root, "second");
    runs[d] = run_at_datum(one, datums[d], "NUM_THREADS 1\nHOT_START_TIME 0.25\n", "ic.h5");
    const DatumRun& r = runs[d];
    ASSERT_EQ(r.data.at("Morphology_Change").size(), 2u);
    const auto errors = labelled_lines(r.diag, " Cumulative Sediment Percent Mass Error:");
    ASSERT_EQ(errors.size(), 180u);
    EXPECT_LT(std::fabs(errors.back().at(0)), 0.01) << "percent";
    const auto cumulative = labelled_lines(r.diag, " Cumulative ");
    balance[d] = cumulative[cumulative.size() - 2].at(4);  // the last balance line before the errors
    if (d == 0)
      for (const auto& row : labelled_lines(r.diag, " Current   ")) exchanged += std::fabs(row.at(2)) + std::fabs(row.at(3));
    count_error[d] = counted(r, datums[d], 1) - counted(r, datums[d], 0);

    const DatumRun threads = run_at_datum(four, datums[d], "NUM_THREADS 4\n", "ic.h5");
    EXPECT_EQ(threads.data, r.data);
    std::filesystem::copy_file(one.file("Hot_Start.h5"), second.file("restart.h5"));
    const DatumRun continued = run_at_datum(second, datums[d], "NUM_THREADS 1\n", "restart.h5");
    for (const char* name : {"Morphology_Change", "Concentration", "Water_Elevation"}) {
      ASSERT_FALSE(continued.data.at(name).empty()) << name;
      EXPECT_EQ(continued.data.at(name).back(), r.data.at(name).back()) << name;
    }
  }
  ASSERT_GT(exchanged, 1.0) << "m^3 exchanged with the bed";
  EXPECT_LT(std::fabs(balance[0] - balance[1]), 1e-5 * exchanged) << balance[0] << " " << balance[1];
  EXPECT_LT(std::fabs(count_error[0] - count_error[1]), 1e-5 * exchanged) << count_error[0] << " " << count_error[1];
}

TEST(SedimentBasinProgram, AnInitialConditionDepthIsTheStartBed) {
  // The basin at datum 0 from an initial-condition file that also gives the
  // depth, 0.5 m deeper than the grid's everywhere: the bed read is the bed
  // the morphology change and the balance count from (they counted from
  // the grid's, a change of -0.5 m at the start and a mass error of -100 %).
  TempDir root;
  const qel::test::RunDir dir(root, "depth");
  std::vector<float> depth;
  for (int j = 1; j <= dj; ++j)
    for (int i = 1; i <= di; ++i) depth.push_back(-datum_bed(0.0f, i) + 0.5f);
  qel::test::write_dataset(dir.file("ic.h5"), qel::test::scalar_dataset("Datasets/Depth", {0.0}, {depth}));
  const DatumRun r = run_at_datum(dir, 0.0f, "", "ic.h5");
  ASSERT_EQ(r.data.at("Morphology_Change").size(), 2u);
  for (float dz : r.data.at("Morphology_Change")[0]) EXPECT_EQ(dz, 0.0f);
  float moved = 0.0f;
  for (float dz : r.data.at("Morphology_Change")[1]) moved = std::max(moved, std::fabs(dz));
  EXPECT_GT(moved, 0.0f) << "the bed changes";
  EXPECT_LT(moved, 0.1f) << "from the bed read";
  const auto errors = labelled_lines(r.diag, " Cumulative Sediment Percent Mass Error:");
  ASSERT_FALSE(errors.empty());
  for (const auto& e : errors) EXPECT_LT(std::fabs(e.at(0)), 0.01) << "percent";
}
