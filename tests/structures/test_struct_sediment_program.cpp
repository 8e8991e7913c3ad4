// Sediment through a weir, through the qel program: a 30 x 3 channel of
// 100 m cells, 3 m deep, the level held at 0.3 m beyond its west end and at
// -0.5 m beyond its east end, a three-cell weir across column 15 (input
// cells 15, 45 and 75) and 0.2 mm sand that the flow over the weir erodes.
// The weir cells are dry; the structure terms cut their links to the sides
// and hold their rows: every class solve has a finite residual, no NaN is
// written, the bed moves downstream of the weir and not under it.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "output/h5_read.h"
#include "support/run_helpers.h"
#include "support/run_program.h"
#include "support/xmdf_fixture.h"

namespace h5 = qel::test::h5;

TEST(StructSedimentProgram, WeirChannelErodesWithFiniteResiduals) {
  qel::test::TempDir dir;
  constexpr int ni = 30, nj = 3;
  qel::test::GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= ni; ++i) grid.coords_i.push_back(100.0f * static_cast<float>(i));
  for (int j = 1; j <= nj; ++j) grid.coords_j.push_back(100.0f * static_cast<float>(j));
  grid.cell_types = std::vector<int>(ni * nj, 1);
  grid.depth = std::vector<float>(ni * nj, 3.0f);
  qel::test::write_grid_file(dir.file("run_grid.h5"), grid);
  dir.write("run.bid", qel::test::bid_text({{1, 31, 61}, {30, 60, 90}}));
  dir.write("run.qelcards",
            "QEL_VERSION 1.0\nBATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\nMANNINGS_N_CONSTANT 0.025\n"
            "HYDRO_TIMESTEP 60 sec\nDURATION_RUN 1 hrs\nDURATION_RAMP 0.25 hrs\n"
            "WEIR 1 3 15 45 75 1.0 1.0 1.0 2 1 0.6 0.6 -1.0 1\n"
            "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2 mm\nTRANSPORT_FORMULA VAN_RIJN\n"
            "GLOBAL_SEDIMENT_BALANCE ON\n"
            "TIME_LIST_1 1 0 1 0.5\nSED_OUT_TIMES_LIST 1\nMORPH_OUT_TIMES_LIST 1\nWSE_OUT_TIMES_LIST 1\n"
            "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTANT 0.3\n  WSE_END\nBOUNDARY_END\n"
            "BOUNDARY_BEGIN\n  CELLSTRING run.bid 2\n  WSE_BEGIN\n    WSE_CONSTANT -0.5\n  WSE_END\nBOUNDARY_END\n"
            "END_PARAMETERS\n");
  const auto result = qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
  ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0);
  const std::string diag = qel::test::read_file(dir.file("QEL_DIAG.txt"));
  EXPECT_EQ(diag.find("NaN"), std::string::npos);
  EXPECT_EQ(diag.find("Infinity"), std::string::npos);
  // The result line after every " Sediment: iter      Ctk_res" header: a
  // finite residual, every step.
  std::istringstream in(diag);
  int steps = 0;
  for (std::string line; std::getline(in, line);) {
    if (line != " Sediment: iter      Ctk_res") continue;
    std::string result_line;
    ASSERT_TRUE(static_cast<bool>(std::getline(in, result_line)));
    std::istringstream values(result_line);
    int iter = 0;
    double residual = -1.0;
    values >> iter >> residual;
    EXPECT_TRUE(std::isfinite(residual) && residual >= 0.0) << result_line;
    ++steps;
  }
  EXPECT_EQ(steps, 60);
  const auto morph = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Morphology_Change/Values");
  const auto conc = h5::values<float>(dir.file("run_sol.h5"), "/Simulation/Concentration/Values");
  ASSERT_EQ(morph.size(), 3u * ni * nj);
  const size_t last = 2u * ni * nj;
  float eroded = 0.0f;
  for (size_t c = 0; c < static_cast<size_t>(ni * nj); ++c) {
    EXPECT_TRUE(std::isfinite(morph[last + c])) << c + 1;
    EXPECT_TRUE(std::isfinite(conc[last + c]) || conc[last + c] == -999.0f) << c + 1;
    eroded = std::min(eroded, morph[last + c]);
  }
  EXPECT_LT(eroded, -1.0e-4f) << "the sand moves";
  for (int f : {15, 45, 75}) EXPECT_EQ(morph[last + static_cast<size_t>(f - 1)], 0.0f) << "weir cell " << f;
}
