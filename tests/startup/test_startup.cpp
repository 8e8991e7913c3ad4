// The start-up of a flow run: the order in which FLOW_INIT calls the
// routines of every module, and its last steps (the first wet/dry state with
// its ponding repeat, the previous-level flags, the first water-surface
// elevations, the water-balance depth, the bed slopes).
//
// Every routine FLOW_INIT calls is wrapped at link time (the linker's --wrap,
// the list in wrapped_routines.cmake): the wrapper below records its name,
// then calls the routine itself. Only calls made by FLOW_INIT itself are
// recorded (a routine called from inside a wrapped routine is not), so the
// record stays the same when the stand-ins become the real routines. A test
// may replace the wet/dry pass, and may keep a routine from running.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "coupling/steering.h"
#include "flow/flow.h"
#include "flow/old_level.h"
#include "grid/face_interp.h"
#include "numerics/der_settings.h"
#include "run/flow_init.h"
#include "run/run_files.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

namespace {

std::vector<std::string> record;  // the calls FLOW_INIT made, in order
int depth = 0;                    // wrapped routines running
std::set<std::string> held;       // routines recorded but not run
// Replaces the wet/dry pass when set.
std::function<void()> wetdry;
// The card word whose offers to the card routines are recorded.
std::string recorded_card;
// Runs after the grid is read (the switches of the conditional steps).
std::function<void()> after_grid;

// Records a call made by FLOW_INIT itself and tells whether the routine runs.
class Call {
 public:
  explicit Call(const char* name, bool record_it = true) : name_(name) {
    if (depth == 0 && record_it) record.emplace_back(name);
    ++depth;
  }
  ~Call() { --depth; }
  bool runs() const { return held.count(name_) == 0; }

 private:
  std::string name_;
};

}  // namespace

// The wrappers: __wrap_X is called in place of X, __real_X is X itself.
#define QEL_WRAP(mangled, name)                 \
  extern "C" void __real_##mangled();           \
  extern "C" void __wrap_##mangled() {          \
    Call call(name);                            \
    if (call.runs()) __real_##mangled();        \
  }
#define QEL_WRAP_CARD(mangled, name)                                              \
  extern "C" void __real_##mangled(std::string_view, bool&);                      \
  extern "C" void __wrap_##mangled(std::string_view card, bool& found) {          \
    Call call(name, std::string(qel::trim_right(card)) == recorded_card);          \
    __real_##mangled(card, found);                                                \
  }
#define QEL_WRAP_GRID(mangled, name)            \
  extern "C" void __real_##mangled();           \
  extern "C" void __wrap_##mangled() {          \
    Call call(name);                            \
    __real_##mangled();                         \
    if (after_grid) after_grid();               \
  }

QEL_WRAP(_Z13GRID_DEFAULTSv, "GRID_DEFAULTS")
QEL_WRAP(_Z13FLOW_DEFAULTSv, "FLOW_DEFAULTS")
QEL_WRAP(_Z15SOLVER_DEFAULTSv, "SOLVER_DEFAULTS")
QEL_WRAP(_Z12FRIC_DEFAULTv, "FRIC_DEFAULT")
QEL_WRAP(_Z11BND_DEFAULTv, "BND_DEFAULT")
QEL_WRAP(_Z14STRUCT_DEFAULTv, "STRUCT_DEFAULT")
QEL_WRAP(_Z11HOT_DEFAULTv, "HOT_DEFAULT")
QEL_WRAP(_Z17SEDIMENT_DEFAULTSv, "SEDIMENT_DEFAULTS")
QEL_WRAP(_Z11SAL_DEFAULTv, "SAL_DEFAULT")
QEL_WRAP(_Z11MET_DEFAULTv, "MET_DEFAULT")
QEL_WRAP(_Z11ROL_DEFAULTv, "ROL_DEFAULT")
QEL_WRAP(_Z14OUTPUT_DEFAULTv, "OUTPUT_DEFAULT")
QEL_WRAP(_Z19STATISTICS_DEFAULTSv, "STATISTICS_DEFAULTS")
QEL_WRAP(_Z12DER_DEFAULTSv, "DER_DEFAULTS")

QEL_WRAP_CARD(_Z11STEER_CARDSSt17basic_string_viewIcSt11char_traitsIcEERb, "STEER_CARDS")
QEL_WRAP_CARD(_Z10GRID_CARDSSt17basic_string_viewIcSt11char_traitsIcEERb, "GRID_CARDS")
QEL_WRAP_CARD(_Z15READ_HYDRO_CARDSt17basic_string_viewIcSt11char_traitsIcEERb, "READ_HYDRO_CARD")
QEL_WRAP_CARD(_Z8BND_CARDSt17basic_string_viewIcSt11char_traitsIcEERb, "BND_CARD")
QEL_WRAP_CARD(_Z11STRUCT_CARDSt17basic_string_viewIcSt11char_traitsIcEERb, "STRUCT_CARD")
QEL_WRAP_CARD(_Z9FRIC_CARDSt17basic_string_viewIcSt11char_traitsIcEERb, "FRIC_CARD")
QEL_WRAP_CARD(_Z9HOT_CARDSSt17basic_string_viewIcSt11char_traitsIcEERb, "HOT_CARDS")
QEL_WRAP_CARD(_Z18READ_SEDIMENT_CARDSt17basic_string_viewIcSt11char_traitsIcEERb, "READ_SEDIMENT_CARD")
QEL_WRAP_CARD(_Z8SAL_CARDSt17basic_string_viewIcSt11char_traitsIcEERb, "SAL_CARD")
QEL_WRAP_CARD(_Z9MET_CARDSSt17basic_string_viewIcSt11char_traitsIcEERb, "MET_CARDS")
QEL_WRAP_CARD(_Z9ROL_CARDSSt17basic_string_viewIcSt11char_traitsIcEERb, "ROL_CARDS")
QEL_WRAP_CARD(_Z12OUTPUT_CARDSSt17basic_string_viewIcSt11char_traitsIcEERb, "OUTPUT_CARDS")
QEL_WRAP_CARD(_Z9DER_CARDSSt17basic_string_viewIcSt11char_traitsIcEERb, "DER_CARDS")
QEL_WRAP_CARD(_Z20READ_STATISTICS_CARDSt17basic_string_viewIcSt11char_traitsIcEERb, "READ_STATISTICS_CARD")

QEL_WRAP_GRID(_Z14READ_GRID_CARTv, "READ_GRID_CART")
QEL_WRAP_GRID(_Z13READ_GRID_TELv, "READ_GRID_TEL")
QEL_WRAP_GRID(_Z13READ_GRID_2DMv, "READ_GRID_2DM")
QEL_WRAP(_Z13GRID_GEOMETRYv, "GRID_GEOMETRY")
QEL_WRAP(_Z17GRID_GEOMETRY_2DMv, "GRID_GEOMETRY_2DM")

QEL_WRAP(_Z8BND_INITv, "BND_INIT")
QEL_WRAP(_Z11STRUCT_INITv, "STRUCT_INIT")
QEL_WRAP(_Z21PREPARE_SOLVER_ARRAYSv, "PREPARE_SOLVER_ARRAYS")
QEL_WRAP(_Z12PREPARE_FLOWv, "PREPARE_FLOW")
QEL_WRAP(_Z19INTERP_WEIGHTS_INITv, "INTERP_WEIGHTS_INIT")
QEL_WRAP(_Z8DER_INITv, "DER_INIT")
QEL_WRAP(_Z9FRIC_INITv, "FRIC_INIT")
QEL_WRAP(_Z8MET_INITv, "MET_INIT")
QEL_WRAP(_Z16PREPARE_SEDIMENTv, "PREPARE_SEDIMENT")
QEL_WRAP(_Z8SAL_INITv, "SAL_INIT")
QEL_WRAP(_Z17OUTPUT_FILES_INITv, "OUTPUT_FILES_INIT")
QEL_WRAP(_Z14OBS_CELL_FILESv, "OBS_CELL_FILES")
QEL_WRAP(_Z16SAVE_POINT_FILESv, "SAVE_POINT_FILES")
QEL_WRAP(_Z18PREPARE_STATISTICSv, "PREPARE_STATISTICS")

QEL_WRAP(_Z13STEER_SUMMARYv, "STEER_SUMMARY")
QEL_WRAP(_Z12GRID_SUMMARYv, "GRID_SUMMARY")
QEL_WRAP(_Z21REPORT_HYDRO_SETTINGSv, "REPORT_HYDRO_SETTINGS")
QEL_WRAP(_Z9BND_PRINTv, "BND_PRINT")
QEL_WRAP(_Z12STRUCT_PRINTv, "STRUCT_PRINT")
QEL_WRAP(_Z10FRIC_PRINTv, "FRIC_PRINT")
QEL_WRAP(_Z9MET_PRINTv, "MET_PRINT")
QEL_WRAP(_Z24REPORT_SEDIMENT_SETTINGSv, "REPORT_SEDIMENT_SETTINGS")
QEL_WRAP(_Z9SAL_PRINTv, "SAL_PRINT")
QEL_WRAP(_Z12OUTPUT_PRINTv, "OUTPUT_PRINT")
QEL_WRAP(_Z17REPORT_STATISTICSv, "REPORT_STATISTICS")
QEL_WRAP(_Z11ROL_SUMMARYv, "ROL_SUMMARY")
QEL_WRAP(_Z11HOT_SUMMARYv, "HOT_SUMMARY")

QEL_WRAP(_Z14HOT_CHECK_FILEv, "HOT_CHECK_FILE")
QEL_WRAP(_Z8HOT_READv, "HOT_READ")
QEL_WRAP(_Z8HOT_INITv, "HOT_INIT")
QEL_WRAP(_Z11FLOW_UPDATEv, "FLOW_UPDATE")
QEL_WRAP(_Z11STEER_STARTv, "STEER_START")
QEL_WRAP(_Z17DER_WETDRY_UPDATEv, "DER_WETDRY_UPDATE")
QEL_WRAP(_Z14SED_HELD_STARTv, "SED_HELD_START")
QEL_WRAP(_Z15SED_START_TOTALv, "SED_START_TOTAL")
QEL_WRAP(_Z22SAL_IC_SMOOTH_AT_STARTv, "SAL_IC_SMOOTH_AT_START")
QEL_WRAP(_Z14SAL_HELD_STARTv, "SAL_HELD_START")
QEL_WRAP(_Z16FLOW_GRAD_INTERPv, "FLOW_GRAD_INTERP")
QEL_WRAP(_Z13FLOW_CONVFLUXv, "FLOW_CONVFLUX")
QEL_WRAP(_Z9FRIC_EVALv, "FRIC_EVAL")
QEL_WRAP(_Z12FLOW_EDDYVISv, "FLOW_EDDYVIS")

extern "C" void __real__Z11FLOW_WETDRYi(int);
extern "C" void __wrap__Z11FLOW_WETDRYi(int mode) {
  Call call("FLOW_WETDRY");
  if (wetdry) {
    wetdry();
  } else if (call.runs()) {
    __real__Z11FLOW_WETDRYi(mode);
  }
}

extern "C" void __real__Z13DER_GRAD_EVALRK10der_op_reciRKN3qel6Array1IfEERS4_S7_(
    const der_op_rec&, int, const qel::Array1<float>&, qel::Array1<float>&, qel::Array1<float>&);
extern "C" void __wrap__Z13DER_GRAD_EVALRK10der_op_reciRKN3qel6Array1IfEERS4_S7_(
    const der_op_rec& op, int option, const qel::Array1<float>& phi, qel::Array1<float>& gx, qel::Array1<float>& gy) {
  Call call("DER_GRAD_EVAL");
  __real__Z13DER_GRAD_EVALRK10der_op_reciRKN3qel6Array1IfEERS4_S7_(op, option, phi, gx, gy);
}

extern "C" void __real__Z21INTERP_SCAL_CELL2FACERKN3qel6Array1IfEEiPS2_S4_RNS_6Array2IfEE(
    const qel::Array1<float>&, int, const qel::Array1<float>*, const qel::Array1<float>*, qel::Array2<float>&);
extern "C" void __wrap__Z21INTERP_SCAL_CELL2FACERKN3qel6Array1IfEEiPS2_S4_RNS_6Array2IfEE(
    const qel::Array1<float>& phi, int iopt, const qel::Array1<float>* gx, const qel::Array1<float>* gy,
    qel::Array2<float>& phik) {
  Call call("INTERP_SCAL_CELL2FACE");
  __real__Z21INTERP_SCAL_CELL2FACERKN3qel6Array1IfEEiPS2_S4_RNS_6Array2IfEE(phi, iopt, gx, gy, phik);
}

namespace {

// The calls of FLOW_INIT in the order of its steps, with a card word that no
// module takes (offered to every card routine in the chain's order) and the
// conditional initialisations where they stand.
std::vector<std::string> expected_calls(bool conditional_steps, const std::vector<std::string>& wetdry_steps,
                                        int bed_slope_evaluations) {
  std::vector<std::string> calls = {
      // 2. defaults
      "GRID_DEFAULTS", "FLOW_DEFAULTS", "SOLVER_DEFAULTS", "FRIC_DEFAULT", "BND_DEFAULT", "STRUCT_DEFAULT",
      "HOT_DEFAULT", "SEDIMENT_DEFAULTS", "SAL_DEFAULT", "MET_DEFAULT", "ROL_DEFAULT", "OUTPUT_DEFAULT",
      "STATISTICS_DEFAULTS", "DER_DEFAULTS",
      // 3. the card chain
      "STEER_CARDS", "GRID_CARDS", "READ_HYDRO_CARD", "BND_CARD", "STRUCT_CARD", "FRIC_CARD", "HOT_CARDS",
      "READ_SEDIMENT_CARD", "SAL_CARD", "MET_CARDS", "ROL_CARDS", "OUTPUT_CARDS", "DER_CARDS",
      "READ_STATISTICS_CARD",
      // 5. the grid
      "READ_GRID_TEL", "GRID_GEOMETRY",
      // the initial-condition file is checked before any output file is opened
      "HOT_CHECK_FILE",
      // 6. initialisation
      "BND_INIT", "STRUCT_INIT", "PREPARE_SOLVER_ARRAYS", "PREPARE_FLOW", "INTERP_WEIGHTS_INIT", "DER_INIT",
      "FRIC_INIT", "MET_INIT"};
  if (conditional_steps) calls.insert(calls.end(), {"PREPARE_SEDIMENT", "SAL_INIT"});
  calls.emplace_back("OUTPUT_FILES_INIT");
  if (conditional_steps) calls.insert(calls.end(), {"OBS_CELL_FILES", "SAVE_POINT_FILES"});
  calls.insert(calls.end(), {"PREPARE_STATISTICS",
                             // 7. summaries
                             "STEER_SUMMARY", "GRID_SUMMARY", "REPORT_HYDRO_SETTINGS", "BND_PRINT", "STRUCT_PRINT",
                             "FRIC_PRINT", "MET_PRINT", "REPORT_SEDIMENT_SETTINGS", "SAL_PRINT", "OUTPUT_PRINT",
                             "REPORT_STATISTICS", "ROL_SUMMARY", "HOT_SUMMARY"});
  // 8. initial condition
  if (conditional_steps) calls.insert(calls.end(), {"HOT_READ", "HOT_INIT", "FLOW_UPDATE"});
  // 9. the coupling, 10. the wet/dry state, 14. the bed slopes, 15. the first face values
  calls.emplace_back("STEER_START");
  calls.insert(calls.end(), wetdry_steps.begin(), wetdry_steps.end());
  for (int n = 0; n < bed_slope_evaluations; ++n) calls.emplace_back("DER_GRAD_EVAL");
  calls.insert(calls.end(),
               {"INTERP_SCAL_CELL2FACE", "FLOW_GRAD_INTERP", "FLOW_CONVFLUX", "FRIC_EVAL", "FLOW_EDDYVIS"});
  // then a scatter salinity smoothed over the start's wet cells, and the
  // salt and sediment of the water the dry cells hold
  if (conditional_steps)
    calls.insert(calls.end(), {"SAL_IC_SMOOTH_AT_START", "SED_HELD_START", "SED_START_TOTAL", "SAL_HELD_START"});
  return calls;
}

// The bundled example, with one card no module takes put first, run through
// FLOW_INIT in this process.
void run_flow_init(const qel::test::TempDir& dir) {
  std::string cards = qel::test::read_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/bay.qelcards");
  dir.write("bay.qelcards", "NO_SUCH_CARD 1\n" + cards);
  for (const char* name : {"bay.tel", "bay.bid"})
    std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/bay/" + name, dir.file(name));
  qel::ConsoleCapture console;
  STEERING_DEFAULTS();
  GET_RUN_FILES({dir.file("bay.qelcards")});
  recorded_card = "NO_SUCH_CARD";
  record.clear();
  FLOW_INIT();
  RUN_DATA::diag_unit.close();
}

void reset_hooks() {
  wetdry = nullptr;
  after_grid = nullptr;
  held.clear();
  recorded_card.clear();
  record.clear();
}

void set_all_wet(int flag) {
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) FLOW_DATA::iwet(i) = flag;
}

}  // namespace

TEST(StartupOrder, FlowInitCallsEveryModuleInItsOrder) {
  struct Case {
    std::string name;
    bool conditional_steps;  // sediment, salinity, observation cells, save points, initial condition
    bool starts_dry;         // every cell dry after the first pass
  };
  const std::vector<Case> cases = {
      {"cold start, nothing else switched on", false, false},
      {"every conditional step switched on", true, false},
      {"every cell dry after the first pass", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qel::test::TempDir dir;
    reset_hooks();
    wetdry = [&] { set_all_wet(c.starts_dry && !FLOW_DATA::ponding_on ? 0 : 1); };
    if (c.conditional_steps) {
      after_grid = [] {
        SED_DATA::sed_on = true;
        SAL_DATA::calc_salinity = true;
        OUTPUT_DATA::obs_on = true;
        OUTPUT_DATA::save_points_on = true;
        HOTSTART_DATA::cold_start = false;
      };
      // Their routines need cards this case does not give: only their place is checked.
      held = {"PREPARE_SEDIMENT", "SAL_INIT", "OBS_CELL_FILES", "SAVE_POINT_FILES", "HOT_CHECK_FILE", "HOT_READ", "HOT_INIT", "FLOW_UPDATE",
              "REPORT_SEDIMENT_SETTINGS", "SAL_PRINT", "OUTPUT_PRINT", "HOT_SUMMARY", "SAL_IC_SMOOTH_AT_START",
              "SED_HELD_START", "SED_START_TOTAL", "SAL_HELD_START"};
    }
    run_flow_init(dir);
    const std::vector<std::string> one_pass = {"FLOW_WETDRY", "DER_WETDRY_UPDATE"};
    // The example grid has no joint cell: one evaluation of the bed slopes.
    // A set-up pass of PREPARE_FLOW that dries every cell already lets the
    // water pond and passes again, so the first state passes once; its own
    // repeat is shown by StartupSteps.
    EXPECT_EQ(record, expected_calls(c.conditional_steps, one_pass, 1));
    EXPECT_EQ(FLOW_DATA::ponding_on, c.starts_dry);
    SED_DATA::sed_on = false;
    SAL_DATA::calc_salinity = false;
    OUTPUT_DATA::obs_on = false;
    OUTPUT_DATA::save_points_on = false;
    HOTSTART_DATA::cold_start = true;
  }
  reset_hooks();
}

// ---- The last steps of the start-up, on fixture grids ----

namespace {

// The flow state of the grid in GRID_DATA, every cell wet, with the gradient
// operators and face weights built; the routines of the flow model that the
// last steps call are held (their own tests are elsewhere).
void prepare_state() {
  FLOW_DEFAULTS();
  FLOW_DATA::ponding_on = false;
  ALLOCATE_FLOW_ARRAYS();
  INTERP_WEIGHTS_INIT();
  DER_DEFAULTS();
  DER_INIT();
  held = {"FLOW_GRAD_INTERP", "FLOW_CONVFLUX", "FRIC_EVAL", "FLOW_EDDYVIS"};
  record.clear();
}

}  // namespace

// The first wet/dry pass is repeated with ponding only when every active cell
// is dry; the wet-cell gradient operator is refreshed after each pass; the
// previous-level flags copy the flags of every cell, ghosts included; dry
// cells start with a water-surface elevation of -999; the water-balance
// depth is a wet cell's depth and the water a dry cell's level gives it.
TEST(StartupSteps, WetDryStateElevationsAndWaterBalanceDepth) {
  struct Case {
    std::string name;
    std::vector<int> first_pass;  // flags of the active cells after the first pass
    bool water_balance;
    bool ponding;
  };
  const std::vector<Case> cases = {
      {"all wet", {1, 1, 1, 1, 1, 1}, false, false},
      {"one dry cell, water balance", {1, 1, 0, 1, 1, 1}, true, false},
      {"one wet cell", {0, 0, 0, 0, 1, 0}, true, false},
      {"all dry: ponding and a second pass", {0, 0, 0, 0, 0, 0}, true, true},
  };
  // After the second pass, with ponding, cells 2 and 4 hold water.
  const std::vector<int> ponded = {0, 1, 0, 1, 0, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_hooks();
    qel::test::grid_cart_all_active();  // 6 active cells, 10 ghosts
    prepare_state();
    using namespace FLOW_DATA;
    const int nd = GRID_DATA::ncellsd;
    for (int i = 1; i <= nd; ++i) {
      p(i) = 9.81f * 0.25f * static_cast<float>(i);
      h(i) = 0.01f * static_cast<float>(i);
      iwet1(i) = -1;
    }
    mindep = 0.05f;
    water_balance_on = c.water_balance;
    if (water_balance_on) {
      hwb0.allocate(nd);
      hwb0.fill(-7.0f);
    }
    int passes = 0;
    wetdry = [&] {
      ++passes;
      const std::vector<int>& flags = ponding_on ? ponded : c.first_pass;
      for (int i = 1; i <= GRID_DATA::ncells; ++i) iwet(i) = flags[static_cast<std::size_t>(i - 1)];
      for (int g = GRID_DATA::ncells + 1; g <= nd; ++g) iwet(g) = g % 2;
    };
    qel::first_flow_state();

    EXPECT_EQ(ponding_on, c.ponding);
    EXPECT_EQ(passes, c.ponding ? 2 : 1);
    std::vector<std::string> expected = {"FLOW_WETDRY", "DER_WETDRY_UPDATE"};
    if (c.ponding) expected.insert(expected.end(), {"FLOW_WETDRY", "DER_WETDRY_UPDATE"});
    expected.insert(expected.end(), {"DER_GRAD_EVAL", "INTERP_SCAL_CELL2FACE", "FLOW_GRAD_INTERP", "FLOW_CONVFLUX",
                                     "FRIC_EVAL", "FLOW_EDDYVIS"});
    EXPECT_EQ(record, expected);
    for (int i = 1; i <= nd; ++i) {
      EXPECT_EQ(iwet1(i), iwet(i)) << "cell " << i;
      const float expected_eta = iwet(i) == 1 ? 0.25f * static_cast<float>(i) : -999.0f;
      EXPECT_NEAR(eta(i), expected_eta, 1e-5f) << "cell " << i;
      // The operator follows the flags: a dry cell has lost its stencil.
      if (i <= GRID_DATA::ncells && iwet(i) == 0) {
        EXPECT_EQ(DER_LIB::der_op_wet.nstenx(i), 0) << "cell " << i;
        EXPECT_EQ(DER_LIB::der_op_wet.nsteny(i), 0) << "cell " << i;
      }
      // The water each cell holds at the start: a wet cell (or a ghost) its
      // depth, a dry active cell the water its level gives it, none where
      // the level lies below its bed (held as the minimum depth, that film
      // was water made when the cell wetted).
      if (water_balance_on) {
        const bool dry = i <= GRID_DATA::ncells && iwet(i) == 0;
        const float held = static_cast<float>(std::max(qel::flow::level_depth(i), 0.0));
        EXPECT_EQ(hwb0(i), dry ? held : 0.01f * static_cast<float>(i)) << "cell " << i;
        if (dry) {
          EXPECT_EQ(hdry(i), held) << "cell " << i;
        }
      }
    }
    water_balance_on = false;
    hwb0.deallocate();
  }
  reset_hooks();
}

// The bed slopes of a linear bed are its slopes at every active cell, also at
// the joint cells of a telescoping transition, whose lagged reconstruction
// term must have settled: one evaluation leaves them about 8 % off there.
// The face bed elevations of the simple faces lie on the plane.
TEST(StartupSteps, BedSlopesOfALinearBedAreExact) {
  const float a = 3.0f, bx = 0.02f, by = -0.035f;
  struct Case {
    std::string name;
    void (*grid)(bool);
    int evaluations_at_most;
  };
  const std::vector<Case> cases = {
      {"Cartesian", qel::test::grid_cart_all_active, 1},
      {"telescoping with joint cells", qel::test::grid_tel_transition, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_hooks();
    c.grid(true);
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) GRID_DATA::zb(i) = a + bx * GRID_DATA::x(i) + by * GRID_DATA::y(i);
    prepare_state();
    wetdry = [] {};
    qel::first_flow_state();
    int evaluations = 0;
    for (const auto& r : record) evaluations += r == "DER_GRAD_EVAL" ? 1 : 0;
    EXPECT_GE(evaluations, 1);
    EXPECT_LE(evaluations, c.evaluations_at_most);
    for (int i = 1; i <= GRID_DATA::ncells; ++i) {
      EXPECT_NEAR(GRID_DATA::dzbx(i), bx, 1e-6f * std::fabs(bx) + 1e-7f) << "cell " << i;
      EXPECT_NEAR(GRID_DATA::dzby(i), by, 1e-6f * std::fabs(by) + 1e-7f) << "cell " << i;
    }
  }
  reset_hooks();
}
