// The bay with wave-driven sand through the qel program (wave_sand_bay.h):
// the sediment books hold the sand the waves carry through the open
// boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "output/h5_read.h"
#include "sediment_balance_text.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/thread_summary.h"
#include "wave_sand_bay.h"

using qel::test::read_file;
using qel::test::TempDir;
namespace h5 = qel::test::h5;

namespace {

// Runs the bay in `dir` and returns its diagnostic file.
std::string run_bay(const TempDir& dir, const qel::test::WaveSandBay& bay) {
  qel::test::write_wave_sand_bay(dir, bay);
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  EXPECT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
  return read_file(dir.file("QEL_DIAG.txt"));
}

}  // namespace

// The wave-induced transport's divergence enters the bed source, and the
// ghost behind each open face carries its boundary cell's transport, so
// sand the waves carry through the sea's string leaves or enters the bed;
// the balance booked as efflux only what the class equations carried
// through those faces. The bay under Hs 1.5 m from the west (0.2 mm sand,
// two levels at 60 s) then read 0.128 % at 1 h, 0.50 % at 6 h, rising
// evenly (the card off: -5e-5 %); its bed change equalled the exchange
// booked, and the gap the wave transport through the string. The efflux now
// holds it, as the bed source took it: the books read what the run with the
// card off reads, on the grid and on meshes, with two classes, under both
// time schemes and a morphologic factor of 10 (0.13 to 0.17 % at 2 h
// before).
TEST(WaveSandBooksProgram, BooksHoldTheSandTheWavesCarryThroughTheSea) {
  struct Row {
    const char* grid;
    int classes;
    bool three_level;
    int morph_factor;
  };
  for (const Row& row : {Row{"telescoping", 1, false, 1}, Row{"telescoping", 2, true, 10}, Row{"quads", 1, true, 1},
                         Row{"alternate", 2, false, 1}}) {
    SCOPED_TRACE(std::string(row.grid) + (row.three_level ? " three levels, " : " two levels, ") +
                 std::to_string(row.classes) + " classes, MF " + std::to_string(row.morph_factor));
    TempDir dir;
    qel::test::WaveSandBay bay;
    bay.grid = row.grid;
    bay.classes = row.classes;
    bay.three_level = row.three_level;
    bay.morph_factor = row.morph_factor;
    bay.hours = "2";
    const std::string diag = run_bay(dir, bay);
    // The waves moved sand.
    const auto moved = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Wave_Sed_Trans/Maxs");
    ASSERT_FALSE(moved.empty());
    EXPECT_GT(*std::max_element(moved.begin(), moved.end()), 1e-4f);
    const auto run = qel::test::labelled_lines(diag, " Cumulative Sediment Percent Mass Error:");
    ASSERT_EQ(run.size(), 120u);
    EXPECT_LT(std::fabs(run.back().at(0)), 1e-3);
    double worst = 0.0;
    for (const auto& step : qel::test::labelled_lines(diag, " Current Sediment Percent Mass Error:"))
      worst = std::max(worst, std::fabs(step.at(0)));
    EXPECT_LT(worst, 5e-3);
  }
}

// The wave transport and its books are formed on the calling thread: the
// bay with two classes writes the same balance and bed on one and four
// threads with the loops on the team.
TEST(WaveSandBooksProgram, BooksAreAlikeOnOneAndFourThreads) {
  const qel::test::TeamOnEveryGrid team;
  std::vector<std::string> balances;
  std::vector<std::vector<float>> beds;
  for (const int threads : {1, 4}) {
    TempDir dir(std::to_string(threads));
    qel::test::WaveSandBay bay;
    bay.classes = 2;
    bay.hours = "1";
    bay.threads = threads;
    const std::string diag = run_bay(dir, bay);
    ASSERT_TRUE(qel::test::summary_reports_threads(diag, threads));
    std::string lines;
    for (const char* label : {" Current   ", " Cumulative "})
      for (const auto& row : qel::test::labelled_lines(diag, label))
        for (const double v : row) lines += std::to_string(v) + " ";
    balances.push_back(lines);
    beds.push_back(h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Morphology_Change/Values"));
  }
  EXPECT_FALSE(beds[0].empty());
  EXPECT_EQ(beds[1], beds[0]);
  EXPECT_EQ(balances[1], balances[0]);
}
