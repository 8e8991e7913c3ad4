// Structures in the sediment step, run by the program's own start-up and
// time loop in process: two basins joined by an open gate or a weir, the
// west one higher and holding sand in suspension, with a rubble mound in
// the west basin. The gate and weir cells keep their bed, the rubble-mound
// cells change by the exchange with the water divided by the mound's
// porosity, and one and four threads give the same bed and concentrations.
// The currents are too weak to carry 0.2 mm sand (no capacity, so none of
// the load counts as suspended): the sand reaches the structure cell with
// the water but the structure passes none of it to the east basin, as the
// structure terms have it for a side without suspended load.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "STRUCT_DATA.h"
#include "flow/flow_parallel.h"
#include "run/flow_init.h"
#include "sediment/sediment.h"
#include "solver/kernels.h"
#include "structures/structures.h"
#include "struct_basin_fixture.h"
#include "support/flow_run_helpers.h"
#include "support/run_helpers.h"

using qel::test::TempDir;
using namespace qel::test::structures;
using namespace SED_DATA;

namespace {

// Sand of 0.2 mm that settles through an adaptation time, so that still
// water exchanges with the bed too.
const std::string sediment_cards =
    "CALC_SEDIMENT_TRANSPORT ON\nSEDIMENT_GRAIN_SIZE 0.2\nTRANSPORT_FORMULA WU\n"
    "ADAPTATION_METHOD_TOTAL CONSTANT_TIME\nADAPTATION_TIME_TOTAL 30\n"
    "RUBBLE_MOUND 1 2 3 4 0.5 0.4 1\nDURATION_RUN 0.1\n";

struct SedimentRun {
  std::vector<float> zb, conc;  // at the end
  double east_load = 0.0;       // sand east of the structure at the end, kg
  float upstream_conc = 0.0f;   // concentration west of the structure cell at the end
};

// The bed change the exchange with the water gives cell i in the step just
// run: what settles in excess of the capacity, as bed volume. The step's
// concentrations were rescaled by the depth change after the bed update;
// this undoes it.
float exchange_bed_change(int i) {
  using FLOW_DATA::h;
  const float h0 = std::max(FLOW_DATA::p(i) * 0.101936795f - zb1(i), FLOW_DATA::drydep);
  const float wet = 2.0f * FLOW_DATA::drydep;
  const float c = h(i) > wet && h0 > wet ? Ctk(i, 1) * h(i) / h0 : Ctk(i, 1);
  const float fac = morph_fac * FLOW_DATA::dt / (1.0f - porosity) / rhosed;
  return (alphat(i) * wsfall(1) * (c - Ctkstar(i, 1)) + Sb(i, 1)) * fac;
}

SedimentRun run_case(const std::string& structure, int threads) {
  TempDir dir;
  write_basins(dir, {17}, sediment_cards + structure);
  const int saved = omp_get_max_threads();
  qel::test::set_flow_run_files(dir.dir(), "run");
  FLOW_INIT();
  omp_set_num_threads(threads);
  qel::test::set_initial_level([](float x, float) { return column_at(x) < 6 ? 0.2f : 0.0f; });
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    const bool west = i <= GRID_DATA::ncells && column(i) < 6;
    Ctk(i, 1) = Ctk1(i, 1) = west ? 0.3f : 0.0f;
  }
  const int gate = GRID_DATA::full2act(17);
  const float gate_bed = GRID_DATA::zb(gate);
  int step = 0;
  qel::test::time_loop([&] {
    SED_IMP();
    ++step;
    // The structure cell keeps its bed; its neighbours do not.
    EXPECT_EQ(dzb(gate), 0.0f) << "step " << step;
    EXPECT_EQ(GRID_DATA::zb(gate), gate_bed) << "step " << step;
    // Rubble-mound cells: the exchange over the porosity of 0.4.
    for (int f : {3, 4}) {
      const int i = GRID_DATA::full2act(f);
      const float expected = exchange_bed_change(i) / 0.4f;
      EXPECT_NEAR(dzb(i), expected, 1e-4f * std::fabs(expected) + 1e-12f) << "step " << step << " cell " << f;
    }
  });
  omp_set_num_threads(saved);
  RUN_DATA::diag_unit.close();
  SedimentRun run;
  run.upstream_conc = Ctk(GRID_DATA::full2act(16), 1);
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    run.zb.push_back(GRID_DATA::zb(i));
    run.conc.push_back(Ctk(i, 1));
    if (column(i) > 6)
      run.east_load += double(GRID_DATA::areap(i)) * FLOW_DATA::h(i) * Ctk(i, 1) / btk(i, 1);
  }
  return run;
}

class StructSediment : public qel::test::ThreadedRunTest {
 protected:
  void TearDown() override {
    ThreadedRunTest::TearDown();
    STRUCT_DEFAULT();
  }
};

}  // namespace

TEST_F(StructSediment, GateAndWeirKeepTheirBedAndTheMoundChangesThroughItsPores) {
  const char* cases[] = {
      "TIDE_GATE 1 1 17 1.0 2 0.6 0.6 0.05 -0.5 1\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n",
      "WEIR 1 1 17 0.25 2 1 0.6 0.6 -0.1 1\n",
  };
  for (const char* structure : cases) {
    SCOPED_TRACE(structure);
    const SedimentRun one = run_case(structure, 1);
    const SedimentRun four = run_case(structure, 4);
    // The structure cell takes no part in the transport (its links are cut
    // both ways): the sand stands at its west side.
    EXPECT_GT(one.upstream_conc, 0.0f) << "sand reached the structure";
    EXPECT_EQ(one.east_load, 0.0) << "no suspended load passes";
    EXPECT_EQ(one.zb, four.zb);
    EXPECT_EQ(one.conc, four.conc);
  }
}
