// The structure flow output of a step (the gate and weir series files beside
// the card file, the culvert lines in the diagnostic file and on the
// console) and the eddy viscosity at rubble-mound faces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STRUCT_DATA.h"
#include "structures/struct_state_fixture.h"

using namespace STRUCT_DATA;
using qel::test::read_file;

namespace {

class StructFlowOut : public qel::test::StructStateTest {
 protected:
  void SetUp() override {
    make_state(5, 3);
    RUN_DATA::flow_path = diag.dir().dir();
    RUN_DATA::flow_name = "bay";
  }
  void TearDown() override {
    StructStateTest::TearDown();
    RUN_DATA::flow_path.clear();
    RUN_DATA::flow_name.clear();
  }
  std::string series(const std::string& name) const { return read_file(diag.dir().file("bay_" + name + ".txt")); }
};

}  // namespace

TEST_F(StructFlowOut, CulvertLinesInTheDiagnosticFileAndOnTheConsole) {
  ncv = 2;
  cv_q.allocate(2);
  cv_q(1) = -2.5f;
  cv_q(2) = 1234567.0f;  // wider than its twelve columns
  STRUCT_FLOW_OUT();
  const std::string lines = "   Culvert    1 Flow    -2.50000 m^3/s\n"
                            "   Culvert    2 Flow************ m^3/s\n";
  EXPECT_EQ(diag.text(), lines);
  EXPECT_EQ(console.text(), lines);
}

TEST_F(StructFlowOut, WithoutCulvertsTheDiagnosticFileIsNotOpened) {
  STRUCT_FLOW_OUT();
  EXPECT_FALSE(std::filesystem::exists(RUN_DATA::diag_file));
  EXPECT_EQ(console.text(), "");
}

TEST_F(StructFlowOut, SeriesOfGatesAndWeirsByMethod) {
  // Gate 1 (method 1) on the middle cell facing east; gate 2 (method 1) on two
  // cells, one of them closed; gate 3 (method 2); a method-1 weir.
  const int a = cell(3, 2), b = cell(2, 2), c = cell(4, 2), d = cell(3, 3);
  ntg = 3;
  tg_ptr.allocate(0, 3);
  tg_ptr(1) = 1;
  tg_ptr(2) = 3;
  tg_ptr(3) = 4;
  tg_cell.allocate(4);
  tg_cell(1) = a;
  tg_cell(2) = b;
  tg_cell(3) = c;
  tg_cell(4) = d;
  tg_open.allocate(4);
  tg_open.fill(1);
  tg_open(3) = 0;
  tg_meth.allocate(3);
  tg_meth(1) = tg_meth(2) = 1;
  tg_meth(3) = 2;
  tg_dirbk.allocate(3);
  tg_dirbk.fill(4);
  tg_q.allocate(3);
  // Method 1: the flow per unit width the side cells took in the last
  // continuity solve through the back faces, x 10 m of face: the water that
  // passed, not the law's flow at the levels that solve ended with.
  // Method 2: the inflow through the back faces, -flux.
  FLOW_DATA::flux(4, d) = -3.0f;
  one_weir({cell(3, 1)}, 1, 0.6f, 0.6f, 1);  // back direction south (sizes the passed flows)
  wr_qcell(1) = 9.0f;
  weir_passes(1, -0.1f);
  tg_qcell.allocate(4);
  tg_qcell.fill(9.0f);
  tg_qpass.fill(0.0f);
  const float passed[] = {0.5f, 0.25f, 7.0f};  // the third closed: not counted
  for (int j = 1; j <= 3; ++j)
    for (int k = 1; k <= GRID_DATA::ncface(tg_cell(j)); ++k)
      if (GRID_DATA::idirface(k, tg_cell(j)) == 4) tg_qpass(k, j) = passed[j - 1];
  FLOW_DATA::timesec = 1800.0f;
  STRUCT_FLOW_OUT();
  FLOW_DATA::timesec = 3600.0f;
  STRUCT_FLOW_OUT();
  EXPECT_FLOAT_EQ(tg_q(1), 5.0f);
  EXPECT_FLOAT_EQ(tg_q(2), 2.5f);
  EXPECT_FLOAT_EQ(tg_q(3), 3.0f);
  EXPECT_FLOAT_EQ(wr_q(1), -1.0f);
  for (qel::TextUnit& unit : flow_series) unit.close();
  EXPECT_EQ(series("tide_gates_method1"),
            " 0.5000000 5.000000\n 0.5000000 2.500000\n 1.000000 5.000000\n 1.000000 2.500000\n");
  EXPECT_EQ(series("tide_gates_method2"), " 0.5000000 3.000000\n 1.000000 3.000000\n");
  EXPECT_EQ(series("weirs_method1"), " 0.5000000 -1.000000\n 1.000000 -1.000000\n");
  EXPECT_FALSE(std::filesystem::exists(diag.dir().file("bay_weirs_method2.txt")));
}

TEST_F(StructFlowOut, NoEddyViscosityAcrossRubbleMoundFaces) {
  FLOW_DATA::visk.fill(1.0f);
  const int c = cell(3, 2);
  one_rubble_mound({c}, 0.4f);
  STRUCT_EDDYVIS();
  using FLOW_DATA::visk;
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(visk(k, c), 0.0f);
  EXPECT_EQ(visk(4, east(c)), 0.0f);
  EXPECT_EQ(visk(2, west(c)), 0.0f);
  EXPECT_EQ(visk(3, north(c)), 0.0f);
  EXPECT_EQ(visk(1, south(c)), 0.0f);
  EXPECT_EQ(visk(2, east(c)), 1.0f);
  EXPECT_EQ(visk(1, north(c)), 1.0f);
}
