// Test helper: two basins side by side written as a qel case, for the runs
// of the structures and the salinity from the program's start-up in
// process, and the fixture those runs share. Not part of the model.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "STRUCT_DATA.h"
#include "flow/flow_parallel.h"
#include "structures/structures.h"
#include "support/run_helpers.h"
#include "support/xmdf_fixture.h"

namespace qel::test {

inline constexpr int basin_ni = 11, basin_nj = 3;
inline constexpr float basin_cell = 20.0f;

// 11 x 3 cells of 20 m, 2 m deep: the west basin is columns 1-5, the east
// basin columns 7-11; column 6 is land but for the cells in `open_cells`
// (input cell numbers), or water throughout with `all_water`. Card file
// run.qelcards (steps of 20 s, Manning's n 0.02) with `cards`.
inline void write_basins(const TempDir& dir, const std::vector<int>& open_cells, const std::string& cards,
                         bool all_water = false) {
  GridFixture grid;
  grid.coords_i.clear();
  grid.coords_j.clear();
  for (int i = 1; i <= basin_ni; ++i) grid.coords_i.push_back(basin_cell * static_cast<float>(i));
  for (int j = 1; j <= basin_nj; ++j) grid.coords_j.push_back(basin_cell * static_cast<float>(j));
  grid.cell_types = std::vector<int>(basin_ni * basin_nj, 1);
  for (int j = 1; j <= basin_nj && !all_water; ++j) {
    const int f = 6 + basin_ni * (j - 1);
    if (std::find(open_cells.begin(), open_cells.end(), f) == open_cells.end()) grid.cell_types[f - 1] = 0;
  }
  grid.depth = std::vector<float>(basin_ni * basin_nj, 2.0f);
  write_grid_file(dir.file("run_grid.h5"), grid);
  dir.write("run.qelcards", "BATHYMETRY_DATASET run_grid.h5 MyGrid/Datasets/Depth\n"
                            "GRID_CELL_TYPES MyGrid/PROPERTIES/CellTypes\n"
                            "HYDRO_TIMESTEP 20\n"
                            "MANNINGS_N_CONSTANT 0.02\n" +
                                cards + "END_PARAMETERS\n");
}

// The structures joining the basins: an open tide gate and a weir in the
// middle cell of column 6 (input cell 17, to be opened), and a culvert from
// the middle of the west basin (cell 14) to the middle of the east (20).
struct BasinStructure {
  const char* name;
  std::vector<int> open_cells;
  std::string cards;
};
inline const BasinStructure basin_structures[] = {
    {"gate", {17}, "TIDE_GATE 1 1 17 1.0 2 0.6 0.6 0.05 -0.5 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n"},
    {"weir", {17}, "WEIR 1 1 17 0.25 2 1 0.6 0.6 -0.1 1\n"},
    {"culvert", {}, "CULVERT 1 14 20 2 0 1.0 1.0 -1.8 -1.8 100 0.5 1.0 0.5 1.0 0.04 0.02 0 180\n"},
};

// Runs whose loops are threaded at any size; afterwards the structures
// module and the driver's settings as they were.
class BasinRunTest : public ::testing::Test {
 protected:
  void SetUp() override { qel::flow::parallel_min = 0; }
  void TearDown() override {
    RUN_DATA::diag_unit.close();
    STEER_DATA::run_mode = 3;
    qel::flow::parallel_min = saved_min;
    STRUCT_DEFAULT();
  }
  int saved_min = qel::flow::parallel_min;
};

}  // namespace qel::test
