// Tide-gate operation and the structure cells in the wetting and drying: the
// open state of the four operation types, the wet flags of gate and weir
// cells, and the ponding keep list.
#include <gtest/gtest.h>

#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STRUCT_DATA.h"
#include "structures/struct_state_fixture.h"

using namespace STRUCT_DATA;

namespace {

class StructGates : public qel::test::StructStateTest {
 protected:
  // A 5 x 3 state with one method-1 gate on the middle cell, facing east
  // (back side west).
  void SetUp() override {
    make_state(5, 3);
    gate = cell(3, 2);
    one_gate({gate}, 2, 0.6f, 0.6f, 1.0f, -2.0f, 1);
  }
  // The gate's schedule: operation type and values.
  void schedule(int type, std::vector<float> values) {
    tg_optype(1) = type;
    tg_schptr(1) = static_cast<int>(values.size());
    tg_sched.allocate(tg_schptr(1));
    for (int k = 1; k <= tg_schptr(1); ++k) tg_sched(k) = values[static_cast<size_t>(k - 1)];
  }
  int open_at(float hours) {
    FLOW_DATA::timehrs = hours;
    FLOW_DATA::timesec = hours * 3600.0f;
    STRUCT_GATE_STATE();
    return tg_open(1);
  }
  int gate = 0;
};

}  // namespace

TEST_F(StructGates, OpenStateOfTheFourOperationTypes) {
  struct Case {
    int type;
    std::vector<float> values;
    float hours;
    int open;
  };
  const std::vector<Case> cases = {
      // Regular: start 0, period 12 h, open 2 h at the start of every period.
      {1, {0.0f, 12.0f, 2.0f}, 1.0f, 1},
      {1, {0.0f, 12.0f, 2.0f}, 5.0f, 0},
      {1, {0.0f, 12.0f, 2.0f}, 11.5f, 0},
      {1, {0.0f, 12.0f, 2.0f}, 13.0f, 1},
      {1, {0.0f, 12.0f, 2.0f}, 25.5f, 1},
      // Before its start a regular gate is open.
      {1, {3.0f, 12.0f, 2.0f}, 1.0f, 1},
      {1, {3.0f, 12.0f, 2.0f}, 5.5f, 0},
      // Designated: open from 5 h for 1 h, both ends included.
      {2, {5.0f, 1.0f}, 4.9f, 0},
      {2, {5.0f, 1.0f}, 5.0f, 1},
      {2, {5.0f, 1.0f}, 5.5f, 1},
      {2, {5.0f, 1.0f}, 6.0f, 1},
      {2, {5.0f, 1.0f}, 6.01f, 0},
      {2, {5.0f, 1.0f, 30.0f, 0.5f}, 30.25f, 1},
      // An odd last value is ignored.
      {2, {5.0f, 1.0f, 8.0f}, 8.5f, 0},
      // Always open.
      {4, {}, 100.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.hours << " h");
    schedule(c.type, c.values);
    EXPECT_EQ(open_at(c.hours), c.open);
  }
}

TEST_F(StructGates, EbbGateOpensOnlyWhenTheBackSideStandsHigher) {
  schedule(3, {});
  struct Case {
    float back, forward;
    int open;
  };
  for (const Case& c : {Case{0.2f, 0.1f, 1}, Case{0.1f, 0.1f, 0}, Case{0.1f, 0.3f, 0}}) {
    set_level(west(gate), c.back);
    set_level(east(gate), c.forward);
    EXPECT_EQ(open_at(1.0f), c.open) << c.back << " " << c.forward;
  }
  // A gate of two cells takes the mean of all its back and all its forward
  // neighbours: (0.5 + 0.0) / 2 > (0.2 + 0.2) / 2.
  STRUCT_DEFAULT();
  const int lower = cell(3, 1);
  one_gate({gate, lower}, 2, 0.6f, 0.6f, 1.0f, -2.0f, 1);
  schedule(3, {});
  set_level(west(gate), 0.5f);
  set_level(west(lower), 0.0f);
  set_level(east(gate), 0.2f);
  set_level(east(lower), 0.2f);
  EXPECT_EQ(open_at(1.0f), 1);
  EXPECT_EQ(tg_open(2), 1);  // wholly open
  set_level(west(gate), 0.3f);
  EXPECT_EQ(open_at(1.0f), 0);
  EXPECT_EQ(tg_open(2), 0);
}

TEST_F(StructGates, WetFlagsOfGateAndWeirCells) {
  using FLOW_DATA::iwet;
  schedule(4, {});
  // Method 1: dry whatever the water around it.
  set_level(west(gate), 1.0f);
  STRUCT_GATE_STATE();
  EXPECT_EQ(iwet(gate), 0);
  // Method 2, open: wet when a wet neighbour stands above bed + mindep.
  tg_meth(1) = 2;
  GRID_DATA::zb(gate) = -0.5f;
  for (int n : {east(gate), north(gate), south(gate)}) set_level(n, -1.0f);  // below the gate bed
  FLOW_DATA::mindep = 0.05f;
  set_level(west(gate), -0.4f);  // 0.1 m above the bed
  STRUCT_GATE_STATE();
  EXPECT_EQ(iwet(gate), 1);
  set_level(west(gate), -0.46f);  // 0.04 m: not enough
  STRUCT_GATE_STATE();
  EXPECT_EQ(iwet(gate), 0);
  set_level(west(gate), 1.0f);
  iwet(west(gate)) = 0;  // high water on a dry cell counts for nothing
  STRUCT_GATE_STATE();
  EXPECT_EQ(iwet(gate), 0);
  iwet(west(gate)) = 1;
  // Closed: dry.
  schedule(2, {50.0f, 1.0f});
  STRUCT_GATE_STATE();
  EXPECT_EQ(iwet(gate), 0);
}

TEST_F(StructGates, AStructureCellMadeWetEarlierCountsAsAWetNeighbour) {
  using FLOW_DATA::iwet;
  // Two method-2 weir cells in a row, west to east; only the western one
  // has a wet neighbour (its west one), the eastern one's others are dry.
  STRUCT_DEFAULT();
  const int a = cell(2, 2), b = cell(3, 2);
  one_weir({a, b}, 1, 0.6f, 0.6f, 2);
  for (int c = 1; c <= GRID_DATA::ncells; ++c) iwet(c) = 0;
  iwet(west(a)) = 1;
  set_level(west(a), 0.0f);
  set_level(a, 0.0f);  // the level the weir cell stands at
  STRUCT_GATE_STATE();
  EXPECT_EQ(iwet(a), 1);
  EXPECT_EQ(iwet(b), 1);
  // In the other order the eastern cell sees a dry neighbour first.
  STRUCT_DEFAULT();
  one_weir({b, a}, 1, 0.6f, 0.6f, 2);
  iwet(a) = iwet(b) = 0;  // dry by their depths
  STRUCT_GATE_STATE();
  EXPECT_EQ(iwet(b), 0);
  EXPECT_EQ(iwet(a), 1);
}

TEST_F(StructGates, KeepListOfThePondingPass) {
  const int nd = GRID_DATA::ncellsd;
  qel::Array1<int> src(nd), dst(nd);
  src.fill(0);
  dst.fill(0);
  // Gate cell dry; its west neighbour wet, its east neighbour dry.
  src(west(gate)) = 1;
  // A culvert from a dry cell to a wet one far away.
  one_culvert(cell(1, 1), cell(5, 3));
  src(cell(5, 3)) = 1;
  STRUCT_WETDRY(src, dst);
  std::vector<int> kept;
  for (int c = 1; c <= nd; ++c)
    if (dst(c) == 1) kept.push_back(c);
  EXPECT_EQ(kept, (std::vector<int>{west(gate), cell(5, 3)}));
  // The structure cells keep their own flags, even over a flag set before.
  dst.fill(1);
  STRUCT_WETDRY(src, dst);
  EXPECT_EQ(dst(gate), 0);
  EXPECT_EQ(dst(cell(1, 1)), 0);
  EXPECT_EQ(dst(east(gate)), 1);  // not the gate's to clear
}
