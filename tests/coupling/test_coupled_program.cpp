// Coupled runs of the qel program end to end: the flow model steering the
// wave model inline (run mode 3) over a beach written by the test, and the
// flow model reading wave datasets from its grid file (run mode 4).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "io/xmdf.h"
#include "output/h5_read.h"
#include "support/full_disk.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/wave_cases.h"
#include "support/xmdf_fixture.h"

using qel::test::qel_program;
using qel::test::read_file;
using qel::test::run_program;
using qel::test::TempDir;

namespace {

// Breaking, radiation stress and the XMDF output on; nothing else written.
constexpr const char* wave_options = "1 0 1 1 0 0 0 0 0 0 1.0 0.0 0.5 0.3 2 0 0 0 0 0 0 1 1 0 0\n";

// A 6 x 4 bay of 100 m cells, 2 to 3.25 m deep, and over it a beach of
// 31 x 11 cells of 20 m shoaling from 3 m to 0.4 m, where waves of 0.8 m break
// (0.8 m in every record of the spectrum file unless `records` asks for
// records growing by 0.1 m from one to the next). The run lasts `hours`;
// `extra` holds more cards. The roller and both mass fluxes are on unless
// `roller` is false.
void inline_case(const TempDir& dir, const std::string& threads, const std::string& hours = "1",
                 const std::string& extra = {}, int records = 1, bool roller = true) {
  dir.write("bay.tel", qel::test::tel_grid_text(6, 4));
  qel::test::BeachCase beach;
  beach.ni = 31;
  beach.nj = 11;
  beach.dx = 20.0f;
  beach.depth_offshore = 3.0f;
  beach.depth_shore = 0.4f;
  beach.hs = 0.8f;
  beach.tp = 6.0f;
  beach.nfreq = 15;
  beach.ndir = 15;
  beach.options = wave_options;
  beach.records = records;
  if (records > 1) beach.hs_step = 0.1f;
  qel::test::write_beach_case(dir.dir(), beach);
  dir.write("bay.qelcards", "HYDRO_TIMESTEP 600 sec\nDURATION_RUN " + hours + " hrs\nWAVE_SIM_FILE case.sim\n"
                   "STARTING_DATE_TIME 2011-07-21 08:30:00\nSTEERING_INTERVAL 0.5 hrs\n" +
                   (roller ? "CALC_ROLLER ON\nWAVE_MASS_FLUX ON\nROLLER_MASS_FLUX ON\n" : "") + "NUM_THREADS " +
                   threads + "\n" + extra + "END_PARAMETERS\n");
}

// The 3 x 2 grid file g.h5 of the fixture with wave datasets of `steps`
// steps `spacing` s apart (stamps in seconds, TimeUnits "Seconds"):
// step k has height k, period 5 + k, direction 90 degrees, dissipation 10 k
// and forcing (0.01 k, 0).
// With `in_hours` the same stamps are written in hours, TimeUnits "Hours".
void dataset_case(const std::string& dir, int steps, const std::string& hours = "1", const std::string& extra = {},
                  double spacing = 1800.0, bool in_hours = false) {
  const std::string file = dir + "g.h5";
  qel::test::GridFixture grid;
  grid.depth = {5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};  // deep enough for the heights (cap 0.88 h)
  qel::test::write_grid_file(file, grid);
  std::vector<double> times;
  std::vector<std::vector<float>> h, t, d, q, f;
  auto stamped = [&](qel::test::DatasetFixture ds) { return in_hours ? ds : qel::test::in_seconds(std::move(ds)); };
  for (int k = 1; k <= steps; ++k) {
    const float a = static_cast<float>(k);
    times.push_back(in_hours ? spacing * (k - 1) / 3600.0 : spacing * (k - 1));
    h.emplace_back(6, a);
    t.emplace_back(6, 5.0f + a);
    d.emplace_back(6, 90.0f);
    q.emplace_back(6, 10.0f * a);
    std::vector<float> v;
    for (int c = 0; c < 6; ++c) v.push_back(0.01f * a), v.push_back(0.0f);
    f.push_back(v);
  }
  qel::test::write_dataset(file, stamped(qel::test::scalar_dataset("MyGrid/Datasets/Wave_Height", times, h)));
  qel::test::write_dataset(file, stamped(qel::test::scalar_dataset("MyGrid/Datasets/Wave_Period", times, t)));
  qel::test::write_dataset(file, stamped(qel::test::scalar_dataset("MyGrid/Datasets/Wave_Direction", times, d)));
  qel::test::write_dataset(file, stamped(qel::test::scalar_dataset("MyGrid/Datasets/Wave_Dissipation", times, q)));
  qel::test::write_dataset(file, stamped(qel::test::vector_dataset("MyGrid/Datasets/Wave_Forcing", times, f)));
  std::ofstream(dir + "run.qelcards") <<
            ("GRID_FILE g.h5\nBATHYMETRY_DATASET g.h5 MyGrid/Datasets/Depth\n"
            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nHYDRO_TIMESTEP 600 sec\nDURATION_RUN " + hours + " hrs\n"
            "RAMP_DURATION 0.5 hrs\n"
            "WAVE_HEIGHT_DATASET g.h5 MyGrid/Datasets/Wave_Height\n"
            "WAVE_PERIOD_DATASET g.h5 MyGrid/Datasets/Wave_Period\n"
            "WAVE_DIRECTION_DATASET g.h5 MyGrid/Datasets/Wave_Direction\n"
            "WAVE_DISS_DATASET g.h5 MyGrid/Datasets/Wave_Dissipation\n"
            "WAVE_RSTRESS_DATASET g.h5 MyGrid/Datasets/Wave_Forcing\n"
            "TIME_LIST_1 1 0 " + hours + " 0.5\nWAVE_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n" +
             extra + "END_PARAMETERS\n");
}

// A beach 400 m long and 60 m wide on a telescoping grid, cells of 20 m for
// x < 200 m and of 10 m beyond, its bed from 4 m deep offshore (west, level 0
// on the first column) to 0.5 m above the datum at the shore, at a step of
// 10 s, ramp 0.1 h, Manning 0.025, under waves of Hs 0.8 m, Tp 8 s coming 20
// degrees from the beach normal, the wave model steered every 36 s (breaking,
// radiation stress, the XMDF output). Its south and north rows, from the
// second column, are cross-shore strings when `open`, walls otherwise.
void oblique_beach(const TempDir& dir, bool open, const std::string& hours) {
  constexpr int coarse = 10, fine = 20, rows = 3;  // 20 m columns, 10 m columns, 20 m rows
  auto coarse_id = [](int c, int r) { return 1 + c + r * coarse; };
  auto fine_id = [](int c, int r) { return 1 + coarse * rows + c + r * fine; };
  auto bed = [](double x) { return std::to_string(4.0 - 4.5 * x / 400.0); };
  auto cell = [](int id, double x, double y, double size, std::array<int, 8> nb, const std::string& depth) {
    std::string line = std::to_string(id) + ' ' + std::to_string(x) + ' ' + std::to_string(y) + ' ' +
                       std::to_string(size) + ' ' + std::to_string(size);
    for (const int n : nb) line += ' ' + std::to_string(n);
    return line + ' ' + depth + "\n";
  };
  std::string grid = "Beach\n0.0 0.0 0.0 " + std::to_string(coarse * rows + fine * 2 * rows) + "\n";
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < coarse; ++c) {
      // East: the next coarse cell, or the two fine cells (north one first).
      const int e1 = c + 1 < coarse ? coarse_id(c + 1, r) : fine_id(0, 2 * r + 1);
      const int e2 = c + 1 < coarse ? 0 : fine_id(0, 2 * r);
      grid += cell(coarse_id(c, r), 20.0 * c + 10.0, 20.0 * r + 10.0, 20.0,
                   {r + 1 < rows ? coarse_id(c, r + 1) : 0, 0, e1, e2, r > 0 ? coarse_id(c, r - 1) : 0, 0,
                    c > 0 ? coarse_id(c - 1, r) : 0, 0},
                   bed(20.0 * c + 10.0));
    }
  for (int r = 0; r < 2 * rows; ++r)
    for (int c = 0; c < fine; ++c)
      grid += cell(fine_id(c, r), 200.0 + 10.0 * c + 5.0, 10.0 * r + 5.0, 10.0,
                   {r + 1 < 2 * rows ? fine_id(c, r + 1) : 0, 0, c + 1 < fine ? fine_id(c + 1, r) : 0, 0,
                    r > 0 ? fine_id(c, r - 1) : 0, 0, c > 0 ? fine_id(c - 1, r) : coarse_id(coarse - 1, r / 2), 0},
                   bed(200.0 + 10.0 * c + 5.0));
  std::vector<int> offshore, south, north;
  for (int r = 0; r < rows; ++r) offshore.push_back(coarse_id(0, r));
  for (int c = 1; c < coarse; ++c) south.push_back(coarse_id(c, 0)), north.push_back(coarse_id(c, rows - 1));
  for (int c = 0; c < fine; ++c) south.push_back(fine_id(c, 0)), north.push_back(fine_id(c, 2 * rows - 1));
  dir.write("beach.tel", grid);
  dir.write("beach.bid", qel::test::bid_text({offshore, south, north}));
  // The wave model's grid: 40 x 6 cells of 10 m over the same bed.
  qel::test::BeachCase waves;
  waves.ni = 40;
  waves.nj = 6;
  waves.dx = 10.0f;
  waves.depth_offshore = 4.0f - 4.5f * 5.0f / 400.0f;
  waves.depth_shore = 4.0f - 4.5f * 395.0f / 400.0f;
  waves.hs = 0.8f;
  waves.tp = 8.0f;
  waves.direction = 20.0f;
  waves.nfreq = 15;
  waves.ndir = 15;
  waves.options = "1 1 1 1 0 0 0 0 0 0 0.0 0.0 0.5 0.3 0 0 0 0 0 0 0 1 1 0 0\n";
  qel::test::write_beach_case(dir.dir(), waves);
  dir.write("beach.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 10 sec\nDURATION_RUN " + hours +
                " hrs\nAVERAGE_LATITUDE 30.5\nMANNINGS_N_CONSTANT 0.025\nRAMP_DURATION 0.1 hrs\n"
                "WAVE_SIM_FILE case.sim\nSTEERING_INTERVAL 0.01 hrs\nNUM_THREADS 1\n"
                "TIME_LIST_1 1 " + hours + " " + hours + " 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n" +
                std::string(open ? "CROSS-SHORE_CELLSTRING beach.bid 2\nCROSS-SHORE_CELLSTRING beach.bid 3\n" : "") +
                "BOUNDARY_BEGIN\n  CELLSTRING beach.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\n"
                "BOUNDARY_END\nEND_PARAMETERS\n");
}

}  // namespace

// Under oblique waves a cross-shore cell whose face flux is near zero kept
// switching between its inflow and outflow ties from one outer iteration to
// the next, and its steps failed to converge: the beach with strings cut its
// step five times and took 383 steps for the hour, where the walled beach
// takes none and 360. Each cell's branch now holds for the step: the beach
// with strings runs the hour at its card step as the walled beach does (its
// set-up and longshore current at 1 h within 4e-5 of the run with steps cut).
TEST(CoupledProgram, CrossShoreStringsUnderObliqueWavesRunAtTheCardStep) {
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "strings" : "walls");
    TempDir dir;
    oblique_beach(dir, open, "1");
    const auto result = run_program(qel_program(), {dir.file("beach.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0);
    size_t reductions = 0;
    for (size_t at = result.output.find("Time Step Reduced"); at != std::string::npos;
         at = result.output.find("Time Step Reduced", at + 1))
      ++reductions;
    EXPECT_LE(reductions, 1u);
    EXPECT_NE(result.output.find("ntime=     360,  dt=  10.000, time= 3.60000E+03"), std::string::npos);
    if (!open) continue;
    // Open to the beach beyond its rows, the strings carry the longshore
    // current the oblique waves drive (some 0.28 m/s inside the surf zone)
    // and keep the set-up and the current uniform along the shore: on each
    // wet column of 10 m cells the six rows agree to 1e-3 m and 5e-3 m/s.
    const auto level = qel::test::h5::values<float>(dir.file("beach_sol.h5"), "/Simulation/Water_Elevation/Values");
    const auto velocity = qel::test::h5::values<float>(dir.file("beach_sol.h5"), "/Simulation/Current_Velocity/Values");
    constexpr std::size_t cells = 150, first_fine = 30;  // 0-based index of the first 10 m cell
    ASSERT_GE(level.size(), cells);
    ASSERT_GE(velocity.size(), 2 * cells);
    const float* z = level.data() + (level.size() - cells);
    const float* uv = velocity.data() + (velocity.size() - 2 * cells);
    float fastest = 0.0f;
    for (std::size_t c = 0; c < 20; ++c) {
      if (z[first_fine + c] < -900.0f) continue;  // dry
      for (std::size_t r = 1; r < 6; ++r) {
        const std::size_t id = first_fine + c + 20 * r;
        EXPECT_NEAR(z[id], z[first_fine + c], 1e-3) << "column " << c + 1 << " row " << r + 1;
        EXPECT_NEAR(uv[2 * id + 1], uv[2 * (first_fine + c) + 1], 5e-3) << "column " << c + 1 << " row " << r + 1;
      }
      fastest = std::max(fastest, uv[2 * (first_fine + c) + 1]);
    }
    EXPECT_GT(fastest, 0.2f);
  }
}

// Wave datasets of four steps: the run reads steps 1 to 3 as the flow time
// passes their stamps and writes the wave fields of the stamps at 0.5 h and
// 1 h (the ramp is over by then; at 0 h it is 0), the direction turned into
// the grid's axes.
TEST(CoupledProgram, WaveDatasetsSteerTheFlowRun) {
  namespace h5 = qel::test::h5;
  TempDir dir;
  dataset_case(dir.dir(), 4);
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_NE(diag.find("Input Version:                  0.00\n"
                      "Wave Height Dataset:            MyGrid/Datasets/Wave_Height\n"),
            std::string::npos)
      << diag;
  const std::string sol = dir.file("run_sol.h5");
  EXPECT_EQ(h5::values<double>(sol, "/Simulation/Wave_Height/Times"), (std::vector<double>{0.0, 0.5, 1.0}));
  const std::vector<float> height = h5::values<float>(sol, "/Simulation/Wave_Height/Values");
  const std::vector<float> period = h5::values<float>(sol, "/Simulation/Wave_Period/Values");
  const std::vector<float> vec = h5::values<float>(sol, "/Simulation/Wave_Height_Vec/Values");
  ASSERT_EQ(height.size(), 18u);
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(height[c], 0.0f) << c;
    EXPECT_NEAR(height[6 + c], 2.0f, 1e-6) << c;
    EXPECT_NEAR(height[12 + c], 3.0f, 1e-6) << c;
    EXPECT_NEAR(period[6 + c], 7.0f, 1e-6) << c;
    EXPECT_NEAR(vec[2 * (6 + c)], 0.0f, 1e-6) << c;
    EXPECT_NEAR(vec[2 * (6 + c) + 1], 2.0f, 1e-6) << c;
  }
}

// Datasets stamped in hours (as the program's own solution files are) run
// as the same datasets stamped in seconds, and the summary gives the unit;
// a wave dataset without its card stops the start naming the card.
TEST(CoupledProgram, WaveDatasetTimesTakeTheirUnits) {
  TempDir seconds_dir, hours_dir;
  dataset_case(seconds_dir.dir(), 4);
  dataset_case(hours_dir.dir(), 4, "1", {}, 1800.0, true);
  const auto a = run_program(qel_program(), {seconds_dir.file("run.qelcards")}, "", seconds_dir.dir());
  const auto b = run_program(qel_program(), {hours_dir.file("run.qelcards")}, "", hours_dir.dir());
  ASSERT_EQ(a.exit_status, 0) << a.output;
  ASSERT_EQ(b.exit_status, 0) << b.output;
  for (const char* name : {"Wave_Height", "Water_Elevation", "Current_Velocity"}) {
    const std::string path = std::string("/Simulation/") + name + "/Values";
    EXPECT_EQ(qel::test::h5::values<float>(seconds_dir.file("run_sol.h5"), path),
              qel::test::h5::values<float>(hours_dir.file("run_sol.h5"), path))
        << name;
  }
  EXPECT_NE(read_file(hours_dir.file("QEL_DIAG.txt")).find("Wave Dataset Time Units:        Hours (x 3600 s)\n"), std::string::npos);

  TempDir missing;
  dataset_case(missing.dir(), 4);
  std::string cards = read_file(missing.file("run.qelcards"));
  const std::string diss = "WAVE_DISS_DATASET g.h5 MyGrid/Datasets/Wave_Dissipation\n";
  cards.erase(cards.find(diss), diss.size());
  missing.write("run.qelcards", cards);
  const auto c = run_program(qel_program(), {missing.file("run.qelcards")}, "", missing.dir());
  EXPECT_EQ(c.exit_status, 1);
  EXPECT_NE(c.output.find("ERROR: Missing card: WAVE_DISS_DATASET\n"), std::string::npos) << c.output;
}

// Datasets of one step: the start cannot read step 2 and the run ends with
// the reader's message and status 1.
TEST(CoupledProgram, WaveDatasetsOfOneStepStopTheRun) {
  TempDir dir;
  dataset_case(dir.dir(), 1);
  const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 1) << result.output;
  EXPECT_NE(result.output.find("MyGrid/Datasets/Wave_Height"), std::string::npos) << result.output;
  EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("ERROR: "), std::string::npos);
}

// The datasets of run mode 4 are read from the grid file whatever file the
// dataset cards name. A card naming another file is warned of, naming the
// card and both files, before the grid file is read: with the datasets in
// the grid file the run goes on; in the file of the cards only, beside a
// telescoping grid, the run stops as the default grid file cannot be opened,
// after the warning. Cards naming the grid file are not warned of.
TEST(CoupledProgram, DatasetCardNamingAnotherFileIsWarnedOf) {
  struct Case {
    const char* what;
    bool tel_grid;        // the bay's telescoping grid in place of GRID_FILE g.h5
    const char* file;     // the file item of the WAVE_HEIGHT_DATASET card
    int exit_status;
  };
  const Case cases[] = {
      {"grid file named", false, "g.h5", 0},
      {"another file named, datasets in the grid file", false, "wave.h5", 0},
      {"datasets in the named file only", true, "wave.h5", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dataset_case(dir.dir(), 4);
    std::string cards = read_file(dir.file("run.qelcards"));
    cards.replace(cards.find("WAVE_HEIGHT_DATASET g.h5"), 24, std::string("WAVE_HEIGHT_DATASET ") + c.file);
    if (c.tel_grid) {
      std::filesystem::copy_file(dir.file("g.h5"), dir.file("wave.h5"));
      std::filesystem::remove(dir.file("g.h5"));
      cards.erase(0, cards.find("HYDRO_TIMESTEP"));
      for (const char* other : {"PERIOD", "DIRECTION", "DISS", "RSTRESS"}) {
        const std::string card = std::string("WAVE_") + other + "_DATASET g.h5";
        cards.replace(cards.find(card), card.size(), std::string("WAVE_") + other + "_DATASET wave.h5");
      }
      dir.write("run.tel", qel::test::tel_grid_text(3, 2));
    }
    dir.write("run.qelcards", cards);
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, c.exit_status) << result.output;
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    const std::string warning =
        "WARNING: The wave datasets are read from the grid file, not from the file on the card: WAVE_HEIGHT_DATASET\n"
        "  File on the card: " + dir.file("wave.h5") + "\n  Grid file:        " +
        dir.file(c.tel_grid ? "run_grid.h5" : "g.h5") + "\n";
    const size_t at = diag.find(warning);
    if (std::string(c.file) == "g.h5") {
      EXPECT_EQ(diag.find("WARNING: The wave datasets are read from the grid file"), std::string::npos) << diag;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << diag;
    EXPECT_NE(result.output.find(warning), std::string::npos) << result.output;
    // One warning for each card naming another file.
    EXPECT_EQ(diag.find("WARNING: The wave datasets are read", at + 1) == std::string::npos, !c.tel_grid) << diag;
    if (c.tel_grid) {
      EXPECT_NE(diag.find("ERROR: Could not open file:\n" + dir.file("run_grid.h5"), at), std::string::npos) << diag;
    } else {
      EXPECT_TRUE(std::filesystem::exists(dir.file("run_sol.h5")));
    }
  }
}

// Three wave runs (the start, 0.5 h and 1 h), with the wave and roller mass
// flux, each followed by a roller run
// whose four datasets sit beside the wave model's own in its XMDF file, with
// the run's reference time; one thread or four give the same files.
TEST(CoupledProgram, InlineWavesWithTheRoller) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  namespace h5 = qel::test::h5;
  std::string diag[2];
  std::vector<float> energy[2];
  int n = 0;
  for (const char* threads : {"1", "4"}) {
    TempDir dir;
    inline_case(dir, threads);
    const auto result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    diag[n] = read_file(dir.file("QEL_DIAG.txt"));
    const std::string& d = diag[n];
    // The summaries, the wave model's set-up lines and echo, the roller runs.
    for (const char* line : {"\nSteering Mode:                  ON\n", "\nRoller Model:                   ON\n",
                             "\n  Transport Scheme:             UPWIND1\n",
                             "\n  Mass Flux:                    ON\n", "\n isolv   ixmdf   iproc   iview   iroll\n",
                             "\nCalculating flow-to-wave interpolation coefficients\n"})
      EXPECT_NE(d.find(line), std::string::npos) << line;
    std::size_t roller_runs = 0;
    for (auto p = d.find("*** Starting Roller ****"); p != std::string::npos; p = d.find("*** Starting Roller ****", p + 1))
      ++roller_runs;
    EXPECT_EQ(roller_runs, 3u);
    EXPECT_EQ(result.output.find("Roller Model Divergent"), std::string::npos);

    // Named after the last key line of the simulation file.
    const std::string out = dir.file("spectra_out.h5");
    const std::vector<std::string> wave = h5::children(out, "/Dataset");
    for (const char* name : {"Height", "Period", "Direction", "Roller_Energy", "Roller_Stress_Mag", "Dissipation",
                             "Roller_Stress"})
      EXPECT_NE(std::find(wave.begin(), wave.end(), name), wave.end()) << name;
    // Without sediment transport the bed never changes: the wave grid keeps
    // its own, the summary says so, and no step of the wave file holds a depth.
    EXPECT_EQ(std::find(wave.begin(), wave.end(), "Depth"), wave.end());
    EXPECT_NE(d.find("      zb(wave_grid) = zb(wave_grid)\n"), std::string::npos);
    const std::vector<double> times = {0.0, 0.5, 1.0};
    EXPECT_EQ(h5::values<double>(out, "/Dataset/Roller_Energy/Times"), times);
    EXPECT_EQ(h5::values<double>(out, "/Dataset/Height/Times"), times);
    EXPECT_EQ(h5::dims(out, "/Dataset/Roller_Stress/Values"), (std::vector<hsize_t>{3, 31 * 11, 2}));
    hid_t file = -1, id = -1;
    ASSERT_GE(xmdf::open_file(out, true, file), 0);
    ASSERT_GE(xmdf::open_group(file, "Dataset/Roller_Stress", id), 0);
    double reftime = 0.0;
    int li = 0, lj = 0;
    EXPECT_EQ(xmdf::read_reftime(id, reftime), xmdf::OK);
    // The Julian day of the start date: 4219 days after 2000-01-01 (JD 2451544.5), 08:30.
    EXPECT_NEAR(reftime, 2451544.5 + 4219.0 + 8.5 / 24.0, 1e-6);
    xmdf::read_vector_data_locations(id, li, lj);
    EXPECT_EQ(li, 3);
    EXPECT_EQ(lj, 4);
    xmdf::close_group(id);
    ASSERT_GE(xmdf::open_group(file, "Dataset/Roller_Energy", id), 0);
    int loc = -1;
    xmdf::read_scalar_data_location(id, loc);
    EXPECT_EQ(loc, 0);
    xmdf::close_group(id);
    xmdf::close_file(file);
    energy[n] = h5::values<float>(out, "/Dataset/Roller_Energy/Values");
    // Waves break on the beach: the roller holds energy there.
    EXPECT_GT(*std::max_element(energy[n].begin(), energy[n].end()), 0.0f);
    ++n;
  }
  EXPECT_EQ(qel::test::without_clock_lines(diag[0]), qel::test::without_clock_lines(diag[1]));
  EXPECT_EQ(energy[0], energy[1]);
}

// Dataset steps 600 s apart, one read per flow step of 600 s: at each flow
// time the new level is the step of that stamp. The run written as a hot
// start at 2400 s (step 5 read) and continued from it in a fresh directory
// goes on reading from step 6 (a start from the datasets alone would read
// steps 1 and 2 again and lag behind) and ends with the same fields.
TEST(CoupledProgram, WaveDatasetRunContinuesFromItsHotStart) {
  namespace h5 = qel::test::h5;
  TempDir root;
  const std::string whole = root.dir() + "whole/", second = root.dir() + "second/";
  std::filesystem::create_directories(whole);
  std::filesystem::create_directories(second);
  dataset_case(whole, 10, "1.5", "HOT_START_TIME 0.65\n", 600.0);
  auto result = run_program(qel_program(), {whole + "run.qelcards"}, "", whole);
  ASSERT_EQ(result.exit_status, 0) << result.output;
  ASSERT_TRUE(h5::exists(whole + "Hot_Start.h5", "/Restart/Steering"));
  dataset_case(second, 10, "1.5", "INITIAL_CONDITION_FILE restart.h5\n", 600.0);
  std::filesystem::copy_file(whole + "Hot_Start.h5", second + "restart.h5");
  result = run_program(qel_program(), {second + "run.qelcards"}, "", second);
  ASSERT_EQ(result.exit_status, 0) << result.output;
  for (const auto& [name, per_cell] : {std::pair{"Wave_Height", 1}, std::pair{"Wave_Period", 1},
                                       std::pair{"Water_Elevation", 1}, std::pair{"Current_Velocity", 2}}) {
    const auto a = h5::values<float>(whole + "run_sol.h5", std::string("/Simulation/") + name + "/Values");
    const auto b = h5::values<float>(second + "run_sol.h5", std::string("/Simulation/") + name + "/Values");
    const std::size_t n = 6u * static_cast<std::size_t>(per_cell);
    ASSERT_GE(b.size(), n);
    EXPECT_EQ(std::vector<float>(a.end() - static_cast<std::ptrdiff_t>(n), a.end()),
              std::vector<float>(b.end() - static_cast<std::ptrdiff_t>(n), b.end()))
        << name;
  }
  // At 1.5 h the period is step 10's (stamp 5400 s): 5 + 10.
  const auto period = h5::values<float>(second + "run_sol.h5", "/Simulation/Wave_Period/Values");
  EXPECT_NEAR(period.back(), 15.0f, 1e-6);
}

// Inline waves over four records of growing height, wave runs at 0, 0.5, 1
// and 1.5 h (at the flow times 0, 600, 2400 and 4200 s). A hot start written
// at 2400 s (three conditions taken) and continued in a fresh directory takes
// up the spectrum file at the fourth record (the elapsed time alone, one
// steering interval, would put it at the third) and ends with the fields of
// the whole run; its wave file starts with the condition it solved again at
// the start. Continued in the writer's own directory after a run that stopped
// at 0.5 h, the run appends to the writer's wave file, which ends as the whole
// run's.
TEST(CoupledProgram, InlineWaveRunContinuesFromItsHotStart) {
  namespace h5 = qel::test::h5;
  const std::string outputs = "TIME_LIST_1 1 0 1.5 0.5\nWAVE_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\n"
                              "VEL_OUT_TIMES_LIST 1\n";
  TempDir whole("whole"), fresh("fresh"), same("same");
  inline_case(whole, "1", "1.5", outputs + "HOT_START_TIME 0.65\n", 4);
  auto result = run_program(qel_program(), {whole.file("bay.qelcards")}, "", whole.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  ASSERT_TRUE(h5::exists(whole.file("Hot_Start.h5"), "/Restart/Steering"));

  inline_case(fresh, "1", "1.5", outputs + "INITIAL_CONDITION_FILE restart.h5\n", 4);
  std::filesystem::copy_file(whole.file("Hot_Start.h5"), fresh.file("restart.h5"));
  result = run_program(qel_program(), {fresh.file("bay.qelcards")}, "", fresh.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  for (const auto& [name, per_cell] : {std::pair{"Wave_Height", 1}, std::pair{"Wave_Period", 1},
                                       std::pair{"Water_Elevation", 1}, std::pair{"Current_Velocity", 2}}) {
    const auto a = h5::values<float>(whole.file("bay_sol.h5"), std::string("/Simulation/") + name + "/Values");
    const auto b = h5::values<float>(fresh.file("bay_sol.h5"), std::string("/Simulation/") + name + "/Values");
    const std::size_t n = 24u * static_cast<std::size_t>(per_cell);
    ASSERT_GE(a.size(), n);
    ASSERT_GE(b.size(), n);
    EXPECT_EQ(std::vector<float>(a.end() - static_cast<std::ptrdiff_t>(n), a.end()),
              std::vector<float>(b.end() - static_cast<std::ptrdiff_t>(n), b.end()))
        << name;
  }
  const std::size_t wave_cells = 31u * 11u;
  for (const char* name : {"Height", "Roller_Energy"}) {
    const std::string values = std::string("/Dataset/") + name + "/Values";
    const std::string times = std::string("/Dataset/") + name + "/Times";
    EXPECT_EQ(h5::values<double>(whole.file("spectra_out.h5"), times), (std::vector<double>{0.0, 0.5, 1.0, 1.5}))
        << name;
    EXPECT_EQ(h5::values<double>(fresh.file("spectra_out.h5"), times), (std::vector<double>{1.0, 1.5})) << name;
    const auto a = h5::values<float>(whole.file("spectra_out.h5"), values);
    const auto b = h5::values<float>(fresh.file("spectra_out.h5"), values);
    ASSERT_EQ(a.size(), 4 * wave_cells);
    ASSERT_EQ(b.size(), 2 * wave_cells);
    EXPECT_EQ(std::vector<float>(a.begin() + 3 * wave_cells, a.end()), std::vector<float>(b.begin() + wave_cells, b.end()))
        << name;
  }
  // The heights of the records, 0.8 m to 1.1 m, reach the offshore column.
  const auto height = h5::values<float>(fresh.file("spectra_out.h5"), "/Dataset/Height/Values");
  EXPECT_NEAR(height[wave_cells], 1.1f, 0.05f);

  inline_case(same, "1", "0.5", "HOT_START_TIME 0.5\n", 4);
  result = run_program(qel_program(), {same.file("bay.qelcards")}, "", same.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  std::filesystem::copy_file(same.file("Hot_Start.h5"), same.file("restart.h5"));
  inline_case(same, "1", "1.5", "INITIAL_CONDITION_FILE restart.h5\n", 4);
  result = run_program(qel_program(), {same.file("bay.qelcards")}, "", same.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  for (const char* name : {"/Dataset/Height/Times", "/Dataset/Roller_Energy/Times"})
    EXPECT_EQ(h5::values<double>(same.file("spectra_out.h5"), name), (std::vector<double>{0.0, 0.5, 1.0, 1.5}))
        << name;
  for (const char* name : {"/Dataset/Height/Values", "/Dataset/Roller_Energy/Values"})
    EXPECT_EQ(h5::values<float>(same.file("spectra_out.h5"), name), h5::values<float>(whole.file("spectra_out.h5"), name))
        << name;
}

// A steering interval that is not above zero stops the run wherever it is
// given (a negative one would otherwise read as unset and become 3 hours).
TEST(CoupledProgram, SteeringIntervalMustBeAboveZero) {
  struct Case {
    std::string what, extra_cards;
    std::vector<std::string> args;
    std::string input, message;
  };
  const std::vector<Case> cases = {
      {"card", "STEERING_INTERVAL -0.5 hrs\n", {"bay.qelcards"}, "",
       "ERROR: Invalid value for card: STEERING_INTERVAL\n  The steering interval must be above zero\n"},
      {"card of zero", "STEERING_INTERVAL 0 sec\n", {"bay.qelcards"}, "",
       "ERROR: Invalid value for card: STEERING_INTERVAL\n  The steering interval must be above zero\n"},
      {"command line", "", {"bay.qelcards", "case.sim", "-0.5"}, "",
       " The steering interval must be above zero: -0.5\n"},
      {"prompt", "", {}, "bay.qelcards\n-0.5\n", " The steering interval must be above zero: -0.5\n"},
  };
  for (const auto& c : cases) {
    TempDir dir(c.what == "card of zero" ? "zero" : c.what.substr(0, c.what.find(' ')));
    inline_case(dir, "1", "1", c.extra_cards);
    if (c.extra_cards.empty()) {
      // Without the interval on the card, so that the prompt asks for it.
      std::string cards = read_file(dir.file("bay.qelcards"));
      cards.erase(cards.find("STEERING_INTERVAL 0.5 hrs\n"), std::string("STEERING_INTERVAL 0.5 hrs\n").size());
      dir.write("bay.qelcards", cards);
    }
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(dir.file(a));
    if (args.size() == 3) args[2] = c.args[2];
    std::string input;
    for (const auto& line : qel::test::lines_of(c.input))
      input += (line.find('.') != std::string::npos && line[0] != '-' ? dir.file(line) : line) + "\n";
    const auto result = run_program(qel_program(), args, input, dir.dir());
    EXPECT_EQ(result.exit_status, 1) << c.what << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << "\n" << result.output;
    EXPECT_EQ(result.output.find("Steering Interval:"), std::string::npos) << c.what;
  }
}

// The coupling runs the wave model at most once a flow step, and each run
// moves the wave time on by the steering interval: an interval shorter than
// HYDRO_TIMESTEP lets the wave times fall behind the flow (0.1 h against
// steps of 600 s stamped the runs at 0, 0.1 ... 0.6 h for flow times up to
// 1 h). Such an interval stops the run at set-up, naming where it was given,
// before anything but the diagnostic file is written; an interval of one
// flow step runs, one wave run a step.
TEST(CoupledProgram, SteeringIntervalShorterThanTheFlowStepStopsAtSetUp) {
  struct Case {
    std::string what, card;
    std::vector<std::string> args;
    std::string input, message;
  };
  const std::string rule = "  The steering interval must not be shorter than the flow time step\n";
  const std::vector<Case> cases = {
      {"card", "STEERING_INTERVAL 0.1 hrs\n", {"bay.qelcards"}, "",
       "ERROR: Invalid value for card: STEERING_INTERVAL\n" + rule +
           "  Steering interval: 360 sec\n  HYDRO_TIMESTEP: 600 sec\n"},
      {"tiny card", "STEERING_INTERVAL 1e-30 sec\n", {"bay.qelcards"}, "",
       "ERROR: Invalid value for card: STEERING_INTERVAL\n" + rule +
           "  Steering interval: 1e-30 sec\n  HYDRO_TIMESTEP: 600 sec\n"},
      {"command line", "", {"bay.qelcards", "case.sim", "0.1"}, "",
       "ERROR: Invalid steering interval on the command line: 0.1 hrs\n" + rule +
           "  Steering interval: 360 sec\n  HYDRO_TIMESTEP: 600 sec\n"},
      // The command line overrides the card.
      {"command line over a card", "STEERING_INTERVAL 1 hrs\n", {"bay.qelcards", "case.sim", "0.1"}, "",
       "ERROR: Invalid steering interval on the command line: 0.1 hrs\n"},
      {"prompt", "", {}, "bay.qelcards\n0.1\n3\n1\n1\n",
       "ERROR: Invalid steering interval typed at the prompt: 0.1 hrs\n" + rule +
           "  Steering interval: 360 sec\n  HYDRO_TIMESTEP: 600 sec\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    TempDir dir(std::to_string(n++));
    inline_case(dir, "1", "1");
    std::string cards = read_file(dir.file("bay.qelcards"));
    cards.replace(cards.find("STEERING_INTERVAL 0.5 hrs\n"), std::string("STEERING_INTERVAL 0.5 hrs\n").size(), c.card);
    dir.write("bay.qelcards", cards);
    const auto inputs = qel::test::files_in(dir.path());
    std::vector<std::string> args;
    for (const auto& a : c.args) args.push_back(a.find('.') != std::string::npos && a != "0.1" ? dir.file(a) : a);
    std::string input;
    for (const auto& line : qel::test::lines_of(c.input))
      input += (line.find("qelcards") != std::string::npos ? dir.file(line) : line) + "\n";
    const auto result = run_program(qel_program(), args, input, dir.dir());
    EXPECT_EQ(result.exit_status, 1) << c.what << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.what << "\n" << result.output;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(c.message), std::string::npos) << c.what;
    auto written = qel::test::files_in(dir.path());
    written.erase(std::remove(written.begin(), written.end(), "QEL_DIAG.txt"), written.end());
    EXPECT_EQ(written, inputs) << c.what;
  }
  // One flow step: a wave run at the start and after each of the six steps, 600 s apart.
  TempDir dir("step");
  inline_case(dir, "1", "1");
  std::string cards = read_file(dir.file("bay.qelcards"));
  cards.replace(cards.find("STEERING_INTERVAL 0.5 hrs\n"), std::string("STEERING_INTERVAL 0.5 hrs\n").size(),
                "STEERING_INTERVAL 600 sec\n");
  dir.write("bay.qelcards", cards);
  const auto result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const auto times = qel::test::h5::values<double>(dir.file("spectra_out.h5"), "/Dataset/Height/Times");
  ASSERT_EQ(times.size(), 7u);
  for (std::size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k] * 3600.0, 600.0 * k, 1e-3) << k;
}

namespace {

// Every dataset under `group` of the continued run's file `b` equals the
// whole run's `a`, bit for bit, at every time of `b` from `from` on, each of
// which `a` holds. `common`: the most times any dataset compared.
void expect_equal_at_common_times(const std::string& a, const std::string& b, const std::string& group, double from,
                                  std::size_t& common) {
  namespace h5 = qel::test::h5;
  const std::vector<std::string> names = h5::children(a, group);
  EXPECT_EQ(names, h5::children(b, group)) << b;
  common = 0;
  for (const std::string& name : names) {
    const std::string path = group + "/" + name;
    if (!h5::exists(b, path + "/Times")) continue;
    const auto ta = h5::values<double>(a, path + "/Times"), tb = h5::values<double>(b, path + "/Times");
    const auto va = h5::values<float>(a, path + "/Values"), vb = h5::values<float>(b, path + "/Values");
    ASSERT_FALSE(ta.empty()) << path;
    const std::size_t step = va.size() / ta.size();
    ASSERT_EQ(vb.size(), tb.size() * step) << path;
    std::size_t here = 0;
    for (std::size_t kb = 0; kb < tb.size(); ++kb) {
      if (tb[kb] < from) continue;
      const auto ka = std::find(ta.begin(), ta.end(), tb[kb]);
      if (ka == ta.end()) {
        ADD_FAILURE() << path << " at " << tb[kb] << " h is not in the whole run";
        continue;
      }
      const auto at = [step](const std::vector<float>& v, std::size_t k) {
        return std::vector<float>(v.begin() + static_cast<std::ptrdiff_t>(k * step),
                                  v.begin() + static_cast<std::ptrdiff_t>((k + 1) * step));
      };
      const auto x = at(va, static_cast<std::size_t>(ka - ta.begin())), y = at(vb, kb);
      float worst = 0.0f;
      for (std::size_t c = 0; c < step; ++c) worst = std::max(worst, std::abs(x[c] - y[c]));
      EXPECT_EQ(x, y) << path << " at " << tb[kb] << " h, largest difference " << worst;
      ++here;
    }
    common = std::max(common, here);
  }
}

}  // namespace

// Eight records of growing height, wave runs every half hour to 3 h. A hot
// start written at 1.25 h and continued in a fresh directory solves the last
// condition taken (the wave time 1.5 h) again to set the wave model up, with
// the forcing, transfer fields and roller energy the whole run solved it with,
// then goes on with the next records: every dataset of the solution file and
// of the wave model's XMDF file equals the whole run's at every time, bit for
// bit, with the roller off and on, the continuation on one thread or four. A
// file written before the block held that state (the fields removed) still
// continues: the solution as the whole run, the wave file from the next wave
// run on (the start's solve takes the depth file's forcing).
TEST(CoupledProgram, InlineWaveContinuationEqualsTheWholeRun) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  namespace h5 = qel::test::h5;
  const std::string outputs = "TIME_LIST_1 1 0 3 0.5\nWAVE_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\n"
                              "VEL_OUT_TIMES_LIST 1\n";
  struct Row {
    bool roller;
    const char* threads;  // of the continuation; the whole run takes one
    bool older_file;      // the start's solve state removed from the restart block
  };
  for (const Row& row : {Row{false, "1", false}, Row{true, "1", false}, Row{true, "4", false}, Row{true, "1", true}}) {
    SCOPED_TRACE(std::string(row.roller ? "roller on, " : "roller off, ") + row.threads + " thread(s)" +
                 (row.older_file ? ", older file" : ""));
    TempDir whole("whole"), fresh("fresh");
    inline_case(whole, "1", "3", outputs + "HOT_START_TIME 1.25\n", 8, row.roller);
    auto result = run_program(qel_program(), {whole.file("bay.qelcards")}, "", whole.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    inline_case(fresh, row.threads, "3", outputs + "INITIAL_CONDITION_FILE restart.h5\n", 8, row.roller);
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), fresh.file("restart.h5"));
    if (row.older_file) {
      const hid_t file = H5Fopen(fresh.file("restart.h5").c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
      ASSERT_GE(file, 0);
      // A file of the time before these fields kept no list of its fields.
      for (const char* name :
           {"wave_forcing", "wtotdepth", "weta", "wu", "wv", "wdepth", "rol_e2_start", "field_list"})
        EXPECT_GE(H5Ldelete(file, (std::string("/Restart/Steering/") + name).c_str(), H5P_DEFAULT), 0) << name;
      H5Fclose(file);
    }
    result = run_program(qel_program(), {fresh.file("bay.qelcards")}, "", fresh.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    // Solution outputs 1.5 h to 3 h, wave runs of the wave times 1.5 h to 3 h.
    std::size_t common = 0;
    expect_equal_at_common_times(whole.file("bay_sol.h5"), fresh.file("bay_sol.h5"), "/Simulation", 0.0, common);
    EXPECT_EQ(common, 4u);
    expect_equal_at_common_times(whole.file("spectra_out.h5"), fresh.file("spectra_out.h5"), "/Dataset",
                                 row.older_file ? 2.0 : 0.0, common);
    EXPECT_EQ(common, row.older_file ? 3u : 4u);
    EXPECT_EQ(h5::values<double>(fresh.file("spectra_out.h5"), "/Dataset/Height/Times"),
              (std::vector<double>{1.5, 2.0, 2.5, 3.0}));
  }
}

namespace {

// The water and sediment balance lines of a diagnostic file (those of the
// cumulative balance and of the percent mass errors).
std::vector<std::string> balance_lines(const std::string& diag) {
  std::vector<std::string> lines;
  for (const std::string& line : qel::test::lines_of(diag))
    if (line.find("Cumulative") != std::string::npos || line.find("Mass Error") != std::string::npos ||
        line.find("Water Balance") != std::string::npos)
      lines.push_back(line);
  return lines;
}

}  // namespace

// A continuation whose spectrum file holds fewer records than the wave
// conditions to pass over (one record, or three, for six conditions) starts
// the file again at its end, as the whole run's own reads did, and goes on
// with the record the whole run read: every dataset of the solution and wave
// files equals the whole run's, and so do the water and sediment balance
// lines of the steps after the start. Wave runs every 600 s, a hot start at
// 1 h, sand, both time schemes; the whole run on one thread, the
// continuation on four.
TEST(CoupledProgram, ContinuationPassesOverMoreSpectraThanTheFileHolds) {
  const qel::test::TeamOnEveryGrid team;  // the loops of a small grid on the threads too
  const std::string cards = "TIME_LIST_1 1 0 1.5 0.1666666666666667\nWAVE_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\n"
                            "VEL_OUT_TIMES_LIST 1\nSED_OUT_TIMES_LIST 1\nCALC_SEDIMENT_TRANSPORT ON\n"
                            "SEDIMENT_GRAIN_SIZE 0.2 mm\nWATER_BALANCE ON\nGLOBAL_SEDIMENT_BALANCE ON\n";
  const auto steered_every_step = [](const TempDir& dir) {
    std::string text = read_file(dir.file("bay.qelcards"));
    text.replace(text.find("STEERING_INTERVAL 0.5 hrs\n"), std::string("STEERING_INTERVAL 0.5 hrs\n").size(),
                 "STEERING_INTERVAL 600 sec\n");
    dir.write("bay.qelcards", text);
  };
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"})
    for (const int records : {1, 3}) {
      SCOPED_TRACE(std::string(scheme) + ", " + std::to_string(records) + " record(s)");
      const std::string run_cards = cards + "TEMPORAL_SCHEME " + scheme + "\n";
      TempDir whole("whole"), fresh("fresh");
      inline_case(whole, "1", "1.5", run_cards + "HOT_START_TIME 1\n", records, false);
      steered_every_step(whole);
      auto result = run_program(qel_program(), {whole.file("bay.qelcards")}, "", whole.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output;
      ASSERT_NE(result.output.find(" *** Reset Input Spectrum ***"), std::string::npos) << result.output;
      inline_case(fresh, "4", "1.5", run_cards + "INITIAL_CONDITION_FILE restart.h5\n", records, false);
      steered_every_step(fresh);
      std::filesystem::copy_file(whole.file("Hot_Start.h5"), fresh.file("restart.h5"));
      result = run_program(qel_program(), {fresh.file("bay.qelcards")}, "", fresh.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output;
      EXPECT_NE(result.output.find(" Skipping            6 spectra"), std::string::npos) << result.output;
      std::size_t common = 0;
      expect_equal_at_common_times(whole.file("bay_sol.h5"), fresh.file("bay_sol.h5"), "/Simulation", 0.0, common);
      EXPECT_EQ(common, 4u);
      expect_equal_at_common_times(whole.file("spectra_out.h5"), fresh.file("spectra_out.h5"), "/Dataset", 0.0,
                                   common);
      EXPECT_EQ(common, 4u);
      // The balance lines of the three steps after the start.
      const auto whole_lines = balance_lines(read_file(whole.file("QEL_DIAG.txt")));
      const auto fresh_lines = balance_lines(read_file(fresh.file("QEL_DIAG.txt")));
      ASSERT_FALSE(fresh_lines.empty());
      ASSERT_GE(whole_lines.size(), fresh_lines.size());
      EXPECT_EQ(fresh_lines,
                std::vector<std::string>(whole_lines.end() - static_cast<std::ptrdiff_t>(fresh_lines.size()),
                                         whole_lines.end()));
    }
}

// The start's wave-model forcing or a wave-grid field stored for another wave
// grid (fewer values than this grid's planes) ends the run naming the field
// and the file, before any step.
TEST(CoupledProgram, InlineWaveContinuationRefusesAStateOfAnotherWaveGrid) {
  for (const char* name : {"wave_forcing", "wtotdepth"}) {
    SCOPED_TRACE(name);
    TempDir whole("whole"), fresh("fresh");
    inline_case(whole, "1", "1.5", "HOT_START_TIME 1.25\n", 4, false);
    auto result = run_program(qel_program(), {whole.file("bay.qelcards")}, "", whole.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    inline_case(fresh, "1", "1.5", "INITIAL_CONDITION_FILE restart.h5\n", 4, false);
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), fresh.file("restart.h5"));
    hid_t file = -1, group = -1;
    ASSERT_GE(xmdf::open_file(fresh.file("restart.h5"), false, file), 0);
    ASSERT_GE(H5Ldelete(file, (std::string("/Restart/Steering/") + name).c_str(), H5P_DEFAULT), 0);
    ASSERT_GE(xmdf::open_group(file, "Restart/Steering", group), 0);
    const std::vector<float> values(10, 1.0f);
    EXPECT_GE(xmdf::write_property_float(group, name, 10, values.data()), 0);
    xmdf::close_group(group);
    xmdf::close_file(file);
    result = run_program(qel_program(), {fresh.file("bay.qelcards")}, "", fresh.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    EXPECT_NE(result.output.find(std::string("The restart state does not fit this run:\n") + name + "\n"),
              std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("restart.h5"), std::string::npos) << result.output;
    EXPECT_FALSE(std::filesystem::exists(fresh.file("bay_sol.h5")));
  }
}

// The currents of the restart state are the wave model's input at the start
// of a continued run: a cell of 1000 m/s or a field of -50 m/s (typed in
// cm/s) is no sea's current and ends the run, naming the file, the dataset,
// the cell and the value, before any step; 3 m/s runs.
TEST(CoupledProgram, InlineWaveContinuationRefusesACurrentNoSeaCarries) {
  struct Case {
    std::string what;
    float everywhere_u, cell_u, cell_v;  // the current planes: every cell, and cell (5, 3)
    std::string message;                 // empty: the run ends normally
  };
  const std::vector<Case> cases = {
      {"one cell of 1000 m/s", 0.0f, 1000.0f, 0.0f, "1000 m/s\n"},
      {"a field in cm/s", -50.0f, -50.0f, 0.0f, "50 m/s\n"},
      {"3 m/s", 3.0f, 0.0f, -3.0f, ""},
  };
  TempDir whole("whole");
  inline_case(whole, "1", "0.5", "HOT_START_TIME 0.5\n", 4, false);
  auto result = run_program(qel_program(), {whole.file("bay.qelcards")}, "", whole.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;
  const int ni = 31, nj = 11;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir fresh("fresh" + std::to_string(&c - cases.data()));
    inline_case(fresh, "1", "1", "INITIAL_CONDITION_FILE restart.h5\n", 4, false);
    std::filesystem::copy_file(whole.file("Hot_Start.h5"), fresh.file("restart.h5"));
    hid_t file = -1, group = -1;
    ASSERT_GE(xmdf::open_file(fresh.file("restart.h5"), false, file), 0);
    ASSERT_GE(xmdf::open_group(file, "Restart/Steering", group), 0);
    std::vector<float> forcing(static_cast<std::size_t>(ni * nj * 4));
    ASSERT_GE(xmdf::read_property_float(group, "wave_forcing", static_cast<int>(forcing.size()), forcing.data()), 0);
    // Planes 3 and 4, the first index fastest.
    auto at = [&](int i, int j, int plane) -> float& {
      return forcing[static_cast<std::size_t>((i - 1) + ni * (j - 1) + ni * nj * (plane - 1))];
    };
    for (int j = 1; j <= nj; ++j)
      for (int i = 1; i <= ni; ++i) {
        at(i, j, 3) = c.everywhere_u;
        at(i, j, 4) = 0.0f;
      }
    at(5, 3, 3) = c.cell_u;
    at(5, 3, 4) = c.cell_v;
    ASSERT_GE(xmdf::write_property_float(group, "wave_forcing", static_cast<int>(forcing.size()), forcing.data()), 0);
    xmdf::close_group(group);
    xmdf::close_file(file);
    result = run_program(qel_program(), {fresh.file("bay.qelcards")}, "", fresh.dir());
    if (c.message.empty()) {
      EXPECT_EQ(result.exit_status, 0) << result.output;
      continue;
    }
    EXPECT_EQ(result.exit_status, 1) << result.output;
    const std::string cell = c.everywhere_u != 0.0f ? "column 1, row 1 (u -50, v 0 m/s)" : "column 5, row 3 (u 1000, v 0 m/s)";
    const std::string message = "QEL-Wave input error: a current faster than any sea carries (above 20 m/s): " +
                                c.message + "  File: " + fresh.file("restart.h5") +
                                "\n  Dataset: Restart/Steering/wave_forcing\n  Cell: " + cell + "\n";
    EXPECT_NE(result.output.find(message), std::string::npos) << result.output;
    EXPECT_NE(read_file(fresh.file("QEL_DIAG.txt")).find(message), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(fresh.file("bay_sol.h5")));
    EXPECT_FALSE(std::filesystem::exists(fresh.file("spectra_out.h5")));
  }
}

// A disk that fills up while a coupled run writes the wave model's XMDF file
// (four wave runs): the wave fields, or with the wave model's own XMDF output
// off, the roller's fields alone. The disk is full at three quarters of the
// normal file, within a later wave run's step. The run stops with status 1,
// naming the file and the dataset on the console and in the diagnostic file,
// and every step the file lists reads back as the same step of a run on a
// normal disk.
TEST(CoupledProgram, FullDiskInTheWaveFileStopsTheRun) {
  namespace h5 = qel::test::h5;
  if (!qel::test::full_disk_usable()) GTEST_SKIP() << "no preloaded full disk here";
  struct Row {
    const char* what;
    bool roller;
    const char* options;  // the wave model's options file
  };
  const std::string roller_only = std::string(wave_options).replace(std::string(wave_options).find(" 1 1 0 0\n"), 9,
                                                                    " 0 1 0 0\n");  // ixmdf 0
  const Row rows[] = {{"waves", false, wave_options}, {"roller", true, roller_only.c_str()}};
  const std::string file = "spectra_out.h5";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const auto write_case = [&row](const TempDir& dir) {
      inline_case(dir, "1", "1.5", {}, 4, row.roller);
      dir.write("options.std", row.options);
    };
    const TempDir normal(std::string("normal_") + row.what), dir(std::string("full_") + row.what);
    write_case(normal);
    ASSERT_EQ(run_program(qel_program(), {normal.file("bay.qelcards")}, "", normal.dir()).exit_status, 0);
    const std::vector<std::string> names = h5::children(normal.file(file), "/Dataset");
    ASSERT_FALSE(names.empty());
    if (row.roller) {
      EXPECT_EQ(names.size(), 4u);  // Roller_Energy, Roller_Stress_Mag, Dissipation, Roller_Stress
    } else {
      EXPECT_NE(std::find(names.begin(), names.end(), "Height"), names.end());
    }

    write_case(dir);
    qel::test::ProgramResult result;
    {
      const qel::test::FullDisk full(file, static_cast<long long>(std::filesystem::file_size(normal.file(file))) * 3 / 4);
      result = run_program(qel_program(), {dir.file("bay.qelcards")}, "", dir.dir());
    }
    EXPECT_EQ(result.exit_status, 1) << result.output;
    const std::string message = "ERROR: Could not write XMDF dataset\n  File: " + dir.file(file) + "\n  Path: Dataset/";
    const std::size_t at = result.output.find(message);
    ASSERT_NE(at, std::string::npos) << result.output;
    const std::string named = qel::test::lines_of(result.output.substr(at + message.size()))[0];
    EXPECT_NE(std::find(names.begin(), names.end(), named), names.end()) << named;
    EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(message + named + "\n"), std::string::npos);

    std::size_t shorter = 0;
    for (const std::string& name : names) {
      const std::string path = "/Dataset/" + name;
      if (!h5::exists(dir.file(file), path + "/Times")) {
        ++shorter;
        continue;
      }
      const auto times = h5::values<double>(dir.file(file), path + "/Times");
      const auto whole_times = h5::values<double>(normal.file(file), path + "/Times");
      ASSERT_EQ(whole_times.size(), 4u) << name;
      ASSERT_LE(times.size(), whole_times.size()) << name;
      if (times.size() < whole_times.size()) ++shorter;
      EXPECT_GE(times.size(), 1u) << name;  // the disk filled in a later wave run
      EXPECT_EQ(times, std::vector<double>(whole_times.begin(), whole_times.begin() + times.size())) << name;
      const auto values = h5::values<float>(dir.file(file), path + "/Values");
      const auto whole_values = h5::values<float>(normal.file(file), path + "/Values");
      const std::size_t listed = whole_values.size() / whole_times.size() * times.size();
      ASSERT_GE(values.size(), listed) << name;
      EXPECT_EQ(std::vector<float>(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(listed)),
                std::vector<float>(whole_values.begin(), whole_values.begin() + static_cast<std::ptrdiff_t>(listed)))
          << name;
    }
    EXPECT_GT(shorter, 0u);
  }
}

namespace {

// A plane beach 300 m long and 100 m wide in 60 x 20 cells of 5 m, x
// cross-shore: the bed 4.95 m below the datum at x 2.5 m rising 1:50 (above
// the level beyond x 250 m), all of it `datum` m lower; the offshore column
// held at the datum, the south and north rows cross-shore strings, starting
// at rest at the datum, a step of 10 s, for `hours`. The wave model's grid is
// 60 x 100 cells of 5 m over the same bed, 200 m wider on each side: Hs 1 m,
// Tp 8 s, cos^100 spreading 10 degrees from the beach normal, breaking,
// radiation stress and the currents, steered every 0.1 h. The step (s) and
// the time scheme are the card's (none: the default).
void deep_datum_beach(const TempDir& dir, double datum, const std::string& hours, const std::string& step = "10",
                      const std::string& scheme = "") {
  constexpr int ni = 60, nj = 20;
  auto depth = [datum](int i) { return 4.95 - (5.0 * i - 5.0) / 50.0 - datum; };
  std::vector<int> offshore, south, north;
  for (int j = 1; j <= nj; ++j) offshore.push_back(1 + ni * (j - 1));
  for (int i = 2; i <= ni; ++i) south.push_back(i), north.push_back(i + ni * (nj - 1));
  std::string grid = "Beach\n0.0 0.0 0.0 " + std::to_string(ni * nj) + "\n";
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int id = i + ni * (j - 1);
      grid += std::to_string(id) + " " + std::to_string(5.0 * i - 2.5) + " " + std::to_string(5.0 * j - 2.5) +
              " 5.0 5.0 " + std::to_string(j < nj ? id + ni : 0) + " 0 " + std::to_string(i < ni ? id + 1 : 0) +
              " 0 " + std::to_string(j > 1 ? id - ni : 0) + " 0 " + std::to_string(i > 1 ? id - 1 : 0) + " 0 " +
              std::to_string(depth(i)) + "\n";
    }
  dir.write("beach.tel", grid);
  dir.write("beach.bid", qel::test::bid_text({offshore, south, north}));
  std::string level = "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND 1200\nNC 1200\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (int c = 0; c < ni * nj; ++c) level += std::to_string(datum) + "\n";
  dir.write("ic.dat", level + "ENDDS\n");
  qel::test::BeachCase waves;
  waves.ni = ni;
  waves.nj = 100;
  waves.dx = 5.0f;
  waves.depth_offshore = static_cast<float>(depth(1));
  waves.depth_shore = static_cast<float>(depth(ni));
  waves.hs = 1.0f;
  waves.tp = 8.0f;
  waves.spreading = 100.0f;
  waves.direction = 10.0f;
  waves.nfreq = 25;
  waves.fmax = 0.5f;
  waves.options = "1 1 1 1 0 0 0 0 0 0 0.0 0.0 0.5 0.3 0 0 0 0 0 0 0 1 1 0 0\n";
  qel::test::write_beach_case(dir.dir(), waves);
  dir.write("case.sim", "QEL       0.0 -200.0 0.0\nOPTS  options.std\nDEP   depth.dat\nSPEC  spectra.eng\n");
  dir.write("beach.qelcards",
            "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP " + step + " sec\n" +
                (scheme.empty() ? "" : "TEMPORAL_SCHEME " + scheme + "\n") + "DURATION_RUN " + hours +
                " hrs\nAVERAGE_LATITUDE 30.5\nMANNINGS_N_CONSTANT 0.025\nRAMP_DURATION 0.1 hrs\n"
                "WAVE_SIM_FILE case.sim\nSTEERING_INTERVAL 0.1 hrs\nNUM_THREADS 1\nINITIAL_CONDITION_FILE ic.dat\n"
                "TIME_LIST_1 1 " + hours + " " + hours + " 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
                "CROSS-SHORE_CELLSTRING beach.bid 2\nCROSS-SHORE_CELLSTRING beach.bid 3\n"
                "BOUNDARY_BEGIN\n  CELLSTRING beach.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT " + std::to_string(datum) +
                "\n  WSE_END\nBOUNDARY_END\nEND_PARAMETERS\n");
}

// Every dataset of the wave model's XMDF file of `continued` equals the one
// of `whole`: the same times, each once, and the same values.
void expect_same_wave_file(const TempDir& whole, const TempDir& continued) {
  namespace h5 = qel::test::h5;
  const std::string name = "spectra_out.h5";
  const auto datasets = h5::children(whole.file(name), "/Dataset");
  ASSERT_FALSE(datasets.empty());
  EXPECT_EQ(h5::children(continued.file(name), "/Dataset"), datasets);
  for (const std::string& dataset : datasets) {
    const std::string path = "/Dataset/" + dataset;
    EXPECT_EQ(h5::values<double>(continued.file(name), path + "/Times"), h5::values<double>(whole.file(name), path + "/Times"))
        << dataset;
    const auto expected = h5::values<float>(whole.file(name), path + "/Values");
    auto got = h5::values<float>(continued.file(name), path + "/Values");
    // Rows a cut write grew beyond the listed steps are no steps.
    got.resize(std::min(got.size(), expected.size()));
    EXPECT_EQ(got, expected) << dataset;
  }
}

}  // namespace

// The wave model takes its depth as the bed's depth below the datum plus the
// level the flow hands it; a dry cell was handed a level of 0. Over a beach
// 100 m below the datum its dry land became 99 m of water: the waves ran on
// across the shoreline, the last wet cell kept 0.018 m of height where the
// beach at the datum keeps 0.072 m. A dry cell now takes the level of its
// bed where that lies below the datum: the waves of the beach 100 m down
// are those of the beach at the datum, and its dry land takes none.
TEST(CoupledProgram, BeachBelowTheDatumKeepsItsDryLandDryForTheWaves) {
  namespace h5 = qel::test::h5;
  std::vector<std::vector<float>> heights;
  for (double datum : {0.0, -100.0}) {
    TempDir dir("datum" + std::to_string(static_cast<int>(-datum)));
    deep_datum_beach(dir, datum, "0.1");
    const auto result = run_program(qel_program(), {dir.file("beach.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const auto h = h5::values<float>(dir.file("spectra_out.h5"), "/Dataset/Height/Values");
    ASSERT_GE(h.size(), 6000u);
    heights.emplace_back(h.end() - 6000, h.end());  // the last wave run
  }
  for (int j : {1, 50, 100})
    for (int i = 1; i <= 60; ++i) {
      const std::size_t k = static_cast<std::size_t>((j - 1) * 60 + i - 1);
      const float at_datum = heights[0][k], below = heights[1][k];
      if (i > 50) {
        EXPECT_EQ(at_datum, 0.0f) << "column " << i << ", row " << j;
        EXPECT_EQ(below, 0.0f) << "column " << i << ", row " << j;
      } else {
        EXPECT_NEAR(below, at_datum, 0.01f * at_datum) << "column " << i << ", row " << j;
      }
    }
}

// The same beach 100 m below the datum keeps the cross-shore current of the
// beach at the datum at steps of 2 and 10 s under both time schemes. The
// cross-shore strings' ghosts held their level in a float alone: 100 m
// down, where p's last digit is 6e-5 m^2/s^2, an outflow ghost's share of
// each outer iteration's correction rounded away, and an inflow ghost took
// its cell's p without the remainder below that digit, so that the face
// between them saw half the cell's remainder as a step. The strings drew
// water in and sent it out across the offshore boundary: at 0.25 h the
// mean current through the offshore column was 9.7 to 10.0 mm/s stronger
// than at the datum at a 2 s step (1.4 to 1.9 at 10 s); at 1 h -13 mm/s
// against -0.5 (2 s, two levels).
TEST(CoupledProgram, BeachBelowTheDatumKeepsTheCurrentOfTheBeachAtTheDatum) {
  namespace h5 = qel::test::h5;
  constexpr int ni = 60, nj = 20;
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"})
    for (const char* step : {"2", "10"}) {
      SCOPED_TRACE(std::string(scheme) + ", step " + step + " s");
      double offshore[2] = {0.0, 0.0};  // mean x velocity of column 1 at 0.25 h, at the datum and 100 m below
      for (int k = 0; k < 2; ++k) {
        const double datum = k == 0 ? 0.0 : -100.0;
        TempDir dir(std::string(scheme) + "_" + step + "_" + std::to_string(k));
        deep_datum_beach(dir, datum, "0.25", step, scheme);
        const auto result = run_program(qel_program(), {dir.file("beach.qelcards")}, "", dir.dir());
        ASSERT_EQ(result.exit_status, 0) << result.output;
        const auto velocity = h5::values<float>(dir.file("beach_sol.h5"), "/Simulation/Current_Velocity/Values");
        ASSERT_GE(velocity.size(), static_cast<std::size_t>(2 * ni * nj));
        const std::size_t last = velocity.size() - 2 * ni * nj;
        for (int j = 1; j <= nj; ++j) offshore[k] += velocity[last + 2 * static_cast<std::size_t>((j - 1) * ni)] / nj;
      }
      // At the datum -5.4 to -5.8 mm/s (the waves' ramp still settling).
      EXPECT_LT(offshore[0], -0.004);
      EXPECT_NEAR(offshore[1], offshore[0], 0.0011);
    }
}

// A coupled run continued in place from its hot start (0.65 h) appends to
// the wave model's file as to the flow's: each wave and roller dataset
// takes only the times it lacks, and the file is named in the warning of
// files holding times after the hot start. Run whole first, the
// continuation wrote the steps after the hot start a second time. Killed at
// a write to that file (within a step's arrays, or between datasets), the
// run continued from its hot start reads the file back and ends with the
// whole run's file; before, every continuation stopped as the file's end
// lay short of its data.
TEST(CoupledProgram, WaveFileIsContinuedAsTheFlowFilesAre) {
  const std::string outputs = "TIME_LIST_1 1 0 1.5 0.5\nWAVE_OUT_TIMES_LIST 1\nHOT_START_TIME 0.65\n";
  TempDir whole("whole");
  inline_case(whole, "1", "1.5", outputs, 4);
  auto result = run_program(qel_program(), {whole.file("bay.qelcards")}, "", whole.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output;

  {
    SCOPED_TRACE("run whole, continued in place");
    TempDir same("same");
    inline_case(same, "1", "1.5", outputs, 4);
    result = run_program(qel_program(), {same.file("bay.qelcards")}, "", same.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    std::filesystem::copy_file(same.file("Hot_Start.h5"), same.file("restart.h5"));
    inline_case(same, "1", "1.5", outputs + "INITIAL_CONDITION_FILE restart.h5\n", 4);
    result = run_program(qel_program(), {same.file("bay.qelcards")}, "", same.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    const size_t warned = result.output.find("WARNING: Output files hold times after the hot start time:");
    ASSERT_NE(warned, std::string::npos) << result.output;
    EXPECT_NE(result.output.find("  " + same.file("spectra_out.h5") + ": last time    1.5000 hrs\n", warned),
              std::string::npos)
        << result.output;
    expect_same_wave_file(whole, same);
  }

  if (!qel::test::full_disk_usable()) GTEST_SKIP() << "no preloaded library here";
  long long count = 0;
  {
    TempDir counted("counted");
    inline_case(counted, "1", "1.5", outputs, 4);
    const qel::test::WriteCount writes("spectra_out.h5", counted.file("writes.txt"));
    ASSERT_EQ(run_program(qel_program(), {counted.file("bay.qelcards")}, "", counted.dir()).exit_status, 0);
    count = writes.count();
  }
  ASSERT_GT(count, 20);
  // Writes within the last condition (1.5 h, after the hot start written at
  // 0.6667 h, the step that solved the condition of 1 h), counted back from
  // the file's last write.
  for (const long long write : {count - count / 8, count - count / 16, count - 3, count - 1}) {
    SCOPED_TRACE("killed at write " + std::to_string(write) + " of " + std::to_string(count));
    TempDir killed("killed" + std::to_string(write));
    inline_case(killed, "1", "1.5", outputs, 4);
    {
      const qel::test::KillAtWrite kill("spectra_out.h5", write);
      result = run_program(qel_program(), {killed.file("bay.qelcards")}, "", killed.dir());
      ASSERT_EQ(result.exit_status, -1) << result.output;
    }
    std::filesystem::copy_file(killed.file("Hot_Start.h5"), killed.file("restart.h5"));
    inline_case(killed, "1", "1.5", outputs + "INITIAL_CONDITION_FILE restart.h5\n", 4);
    result = run_program(qel_program(), {killed.file("bay.qelcards")}, "", killed.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output;
    expect_same_wave_file(whole, killed);
  }
}
