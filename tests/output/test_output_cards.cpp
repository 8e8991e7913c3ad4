// The output cards through the card chain of the flow start-up: every
// keyword and synonym, the time lists, the observation-cell lists and the
// save points.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OUTPUT_DATA.h"
#include "output_test_support.h"

using namespace OUTPUT_DATA;
using qel::test::DiagFileScope;
using qel::test::fresh_output;
using qel::test::run_cards;
using qel::test::run_expecting_stop;

namespace {

class OutputCards : public ::testing::Test {
 protected:
  void SetUp() override { fresh_output(); }
  void TearDown() override {
    fresh_output();
    RUN_DATA::flow_path.clear();
    RUN_DATA::flow_name.clear();
  }
  // The cards of `text`, then END_PARAMETERS; the console must name no card.
  void read(const std::string& text) {
    const std::string console = run_cards(diag, text + "END_PARAMETERS\n");
    EXPECT_EQ(console.find("not found"), std::string::npos) << text << console;
  }
  // The cards of `text` end the run with the error `message` naming `card`.
  void expect_stop(const std::string& text, const std::string& message, const std::string& card) {
    fresh_output();
    EXPECT_EQ(run_expecting_stop([&] { run_cards(diag, text); }), 1) << text;
    EXPECT_NE(diag.text().find("ERROR: " + message + "\n" + card + "\n"), std::string::npos) << diag.text();
  }
  DiagFileScope diag;
};

std::vector<double> times_of(const time_list_rec& list) {
  std::vector<double> out;
  for (int k = 1; k <= list.ntimes; ++k) out.push_back(list.times(k));
  return out;
}

}  // namespace

TEST_F(OutputCards, DefaultsWithoutCards) {
  read("");
  EXPECT_EQ(sim_label, "Simulation");
  EXPECT_EQ(out_path, "/runs/bay/");
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(time_list(n).ntimes, 0);
  for (int g = 1; g <= 13; ++g) EXPECT_EQ(out_group(g).list_no, 0);
  EXPECT_EQ(xmdf_compression, 0);
  EXPECT_TRUE(out_vel_mag && out_conc && out_capac && out_morph);
  EXPECT_FALSE(obs_on || save_points_on || super_on || tecplot_on);

  // The save-point groups carry their fixed variables.
  struct Var {
    int g, j;
    const char *name, *unit;
    int kind;
  };
  const Var vars[] = {{1, 1, "eta", "m", 1},        {1, 2, "uv", "m/sec", 2},         {1, 3, "flux", "m^2/sec", 2},
                      {1, 4, "totdep", "m", 1},     {2, 1, "susp_conc", "kg/m^3", 1}, {2, 2, "trans", "kg/m/sec", 2},
                      {2, 3, "susp_epsv", "m^2/sec", 1}, {2, 4, "susp_beta", "-", 1}, {3, 1, "salt", "ppt", 1},
                      {4, 1, "height", "m", 1}, {4, 2, "period", "sec", 1},     {4, 3, "hgt-vec", "m", 2},
                      {4, 4, "diss", "N/m/s", 1}};
  const char* names[] = {"HYDRO", "SEDIMENT", "SALINITY", "WAVES"};
  const int nvars[] = {4, 4, 1, 4};
  for (int g = 1; g <= 4; ++g) {
    EXPECT_EQ(save_point_group(g).name, names[g - 1]);
    EXPECT_EQ(save_point_group(g).nvars, nvars[g - 1]);
    EXPECT_FALSE(save_point_group(g).on);
    EXPECT_EQ(save_point_group(g).interval, 0.0f);
  }
  for (const Var& v : vars) {
    EXPECT_EQ(save_point_group(v.g).var_names(v.j), v.name);
    EXPECT_EQ(save_point_group(v.g).var_units(v.j), v.unit);
    EXPECT_EQ(save_point_group(v.g).var_kinds(v.j), v.kind);
  }
}

TEST_F(OutputCards, OutputPathIsBlankBesideACardFileWithoutDirectory) {
  fresh_output("");
  EXPECT_EQ(out_path, "");
}

// Every ON/OFF card of the switch table turns its switch away from its default.
TEST_F(OutputCards, EverySwitchCardAndSynonym) {
  struct Row {
    bool* value;
    bool default_value;
    std::vector<const char*> cards;
  };
  const std::vector<Row> rows = {
      {&tecplot_on, false, {"GLOBAL_TECPLOT_FILES"}},
      {&super_on, false, {"GLOBAL_SUPER_FILES", "GLOBAL_SUPER_ASCII"}},
      {&ascii_inputs_on, false, {"WRITE_ASCII_INPUT_FILES"}},
      {&wave_details_on, false, {"OUTPUT_WAVE_DETAILS", "WAVE_OUTPUT_DETAILS"}},
      {&out_cell_area, false, {"CELL_AREA_OUTPUT", "OUTPUT_CELL_AREA", "OUTPUT_AREA", "AREA_OUTPUT"}},
      {&out_cell2cell, false, {"CELL_TO_CELL_OUTPUT", "OUTPUT_CELL_TO_CELL"}},
      {&out_cellfromcell, false, {"CELL_FROM_CELL_OUTPUT", "OUTPUT_CELL_FROM_CELL"}},
      {&out_cell2node, false, {"CELL_TO_NODE_OUTPUT", "OUTPUT_CELL_TO_NODE"}},
      {&out_node2cell, false, {"NODE_TO_CELL_OUTPUT", "OUTPUT_NODE_TO_CELL"}},
      {&out_geometry, false, {"GEOMETRY_OUTPUT", "OUTPUT_GEOMETRY", "GEO_CELLS_OUTPUT", "OUTPUT_GEO_CELLS"}},
      {&out_vel_mag, true, {"VEL_MAG_OUTPUT", "OUTPUT_VELOCITY_MAGNITUDE", "VELOCITY_MAGNITUDE_OUTPUT"}},
      {&out_total_vel,
       false,
       {"TOTAL_VEL_OUTPUT", "OUTPUT_TOTAL_VELOCITY", "TOTAL_FLUX_VELOCITY_OUTPUT", "TOTAL_FLUX_VEL_OUTPUT"}},
      {&out_total_vel_mag,
       false,
       {"TOTAL_VEL_MAG_OUTPUT", "OUTPUT_TOTAL_VELOCITY_MAGNITUDE", "TOTAL_FLUX_VELOCITY_MAG_OUTPUT",
        "TOTAL_FLUX_VEL_MAG_OUTPUT"}},
      {&out_pressure, false, {"PRESSURE_OUTPUT", "WATER_PRESSURE_OUTPUT", "OUTPUT_PRESSURE", "PRES_OUTPUT"}},
      {&out_pres_grad,
       false,
       {"PRESSURE_GRADIENT_OUTPUT", "WATER_PRES_GRAD_OUTPUT", "OUTPUT_PRESSURE_GRADIENT", "PRES_GRAD_OUTPUT"}},
      {&out_depth,
       false,
       {"TOTAL_DEPTH_OUTPUT", "WATER_DEPTH_OUTPUT", "TOTAL_WATER_DEPTH_OUTPUT", "OUTPUT_WATER_DEPTH"}},
      {&out_pred_depth,
       false,
       {"PRED_WATER_DEPTH_OUTPUT", "PREDICTED_TOTAL_WATER_DEPTH_OUTPUT", "PREDICTED_WATER_DEPTH_OUTPUT"}},
      {&out_pred_wse,
       false,
       {"PREDICTED_WATER_LEVEL_OUTPUT", "PREDICTED_WATER_ELEVATION_OUTPUT", "PRED_WATER_LEVEL_OUTPUT",
        "PREDICTED_WATER_SURFACE_ELEVATION_OUTPUT"}},
      {&out_pred_vel, false, {"PRED_CUR_VEL_OUTPUT", "PREDICTED_CURRENT_VELOCITY_OUTPUT"}},
      {&out_vel_curv, false, {"VELOCITY_CURVATURE_OUTPUT", "OUTPUT_VELOCITY_CURVATURE"}},
      {&out_vel_grad, false, {"VELOCITY_GRADIENT_OUTPUT", "OUTPUT_VELOCITY_GRADIENT"}},
      {&out_stream_curv, false, {"STREAMWISE_CURVATURE_OUTPUT", "OUTPUT_STREAMWISE_CURVATURE"}},
      {&out_wse_grad, false, {"WATER_LEVEL_GRADIENT_OUTPUT", "OUTPUT_WATER_LEVEL_GRADIENT"}},
      {&out_pres_cor,
       false,
       {"PRESSURE_CORRECTION_OUTPUT", "PRES_COR_OUTPUT", "OUTPUT_PRES_COR", "OUTPUT_PRESSURE_CORRECTION"}},
      {&out_pres_cor_grad,
       false,
       {"PRESSURE_CORRECTION_GRADIENT_OUTPUT", "PRES_COR_GRAD_OUTPUT", "OUTPUT_PRES_COR_GRAD",
        "OUTPUT_PRESSURE_CORRECTION_GRADIENT"}},
      {&out_vol_res,
       false,
       {"VOL_RES_OUTPUT", "VOLUME_RESIDUAL_OUTPUT", "OUTPUT_VOLUME_RESIDUAL", "VOLUME_BALANCE_OUTPUT",
        "OUTPUT_VOLUME_BALANCE"}},
      {&out_pres_res, false, {"PRESSURE_RESIDUALS_OUTPUT", "OUTPUT_PRESSURE_RESIDUALS"}},
      {&out_vel_res, false, {"VELOCITY_RESIDUALS_OUTPUT", "OUTPUT_VELOCITY_RESIDUALS"}},
      {&out_conc, true, {"CONC_OUTPUT"}},
      {&out_capac, true, {"CAPAC_OUTPUT"}},
      {&out_morph, true, {"MORPH_OUTPUT"}},
      {&out_frac_susp, false, {"FRAC_SUSP_OUTPUT", "SUSP_FRAC_OUTPUT", "FRACTION_SUSPENDED_OUTPUT"}},
      {&out_wave_diss,
       false,
       {"WAVE_DISS_OUTPUT", "WAVE_DISSIP_OUTPUT", "WAVE_BREAK_DISS_OUTPUT", "WAVE_DISSIPATION_OUTPUT"}},
      {&out_wave_rad, false, {"WAVE_RAD_OUTPUT", "WAVE_STRESS_OUTPUT", "WAVE_RADIATION_STRESS_OUTPUT"}},
      {&out_wave_break_index, false, {"WAVE_BREAK_INDEX_OUTPUT", "WAVE_BREAKING_INDEX_OUTPUT"}},
      {&out_wave_frac_break, false, {"WAVE_FRAC_BREAK_OUTPUT"}},
      {&out_wave_diss_coef, false, {"WAVE_DISSIP_COEF_OUTPUT", "WAVE_DISSIP_COEFF_OUTPUT"}},
      {&out_wave_orb_vel, false, {"WAVE_BOT_ORB_VEL_OUTPUT", "WAVE_ORB_VEL_OUTPUT"}},
      {&out_wave_length, false, {"WAVE_LENGTH_OUTPUT", "OUTPUT_WAVE_LENGTH"}},
      {&out_wave_vel,
       false,
       {"WAVE_VELOCITY_OUTPUT", "OUTPUT_WAVE_VELOCITY", "WAVE_VEL_OUTPUT", "WAVE_FLUX_VELOCITY_OUTPUT"}},
      {&out_wave_vel_mag,
       false,
       {"WAVE_VELOCITY_MAGNITUDE_OUTPUT", "OUTPUT_WAVE_VELOCITY_MAGNITUDE", "WAVE_VEL_MAG_OUTPUT",
        "WAVE_FLUX_VELOCITY_MAG_OUTPUT", "WAVE_FLUX_VEL_MAG_OUTPUT"}},
      {&out_roller_energy, false, {"ROLLER_ENERGY_OUTPUT", "OUTPUT_ROLLER_ENERGY"}},
      {&out_roller_stress, false, {"ROLLER_STRESS_OUTPUT", "OUTPUT_ROLLER_STRESS"}},
      {&out_roller_diss, false, {"ROLLER_DISSIPATION_OUTPUT", "OUTPUT_ROLLER_DISSIPATION"}},
      {&out_wind_vel, false, {"OUTPUT_WIND_VELOCITY", "WIND_VELOCITY_OUTPUT"}},
      {&out_wind_mag,
       false,
       {"WIND_MAG_OUTPUT", "OUTPUT_WIND_MAG", "WIND_MAGNITUDE_OUTPUT", "OUTPUT_WIND_MAGNITUDE"}},
      {&out_wind_stress, false, {"WIND_STRESS_OUTPUT", "OUTPUT_WIND_STRESS"}},
      {&out_wind_stress_mag, false, {"WIND_STRESS_MAG_OUTPUT", "OUTPUT_WIND_STRESS_MAG"}},
      {&out_atm_pres, false, {"ATM_PRESS_OUTPUT", "OUTPUT_ATM_PRESS", "ATM_PRES_OUTPUT", "OUTPUT_ATM_PRES"}},
      {&out_mean_shear, false, {"MEAN_BED_SHEAR_STRESS_OUTPUT", "OUTPUT_MEAN_BED_SHEAR_STRESS"}},
      {&out_norm_rough,
       false,
       {"NORMALIZED_BED_ROUGHNESS_OUTPUT", "NORMALIZED_ROUGHNESS_OUTPUT", "NORM_BED_ROUGH_OUTPUT"}},
      {&out_norm_app_rough, false, {"NORMALIZED_APPARENT_ROUGHNESS_OUTPUT", "NORM_BED_APP_ROUGH_OUTPUT"}},
  };
  int cards = 0;
  for (const Row& row : rows) {
    for (const char* card : row.cards) {
      fresh_output();
      EXPECT_EQ(*row.value, row.default_value) << card;
      // Lower-case values are accepted by the ON/OFF cards.
      read(std::string(card) + (row.default_value ? " off\n" : " On\n"));
      EXPECT_EQ(*row.value, !row.default_value) << card;
      ++cards;
    }
  }
  EXPECT_EQ(cards, 137);
}

TEST_F(OutputCards, InvalidOnOffValueWarnsAndKeepsTheSwitch) {
  const std::string console = run_cards(diag, "TOTAL_DEPTH_OUTPUT YES\nEND_PARAMETERS\n");
  EXPECT_FALSE(out_depth);
  EXPECT_NE(console.find("WARNING: Invalid value for card:\nTOTAL_DEPTH_OUTPUT\n"), std::string::npos) << console;
}

// The time-list and file-name cards of every group.
TEST_F(OutputCards, GroupListAndFileCards) {
  struct Row {
    int group;
    std::vector<const char*> list_cards, file_cards;
  };
  const std::vector<Row> rows = {
      {1, {"WSE_OUT_TIMES_LIST"}, {"GLOBAL_WATER_LEVEL_OUTPUT", "WSE_OUT_FILE", "WSE_SOL_FILE"}},
      {2, {"VEL_OUT_TIMES_LIST"}, {"GLOBAL_VELOCITY_OUTPUT", "VEL_OUT_FILE", "VEL_SOL_FILE"}},
      {3,
       {"EDDY_OUT_TIMES_LIST", "VISC_OUT_TIMES_LIST", "EDDY_VISCOSITY_OUT_TIMES_LIST"},
       {"GLOBAL_EDDY_VISCOSITY_OUTPUT", "EDDY_VISCOSITY_OUT_FILE", "EDDY_OUT_FILE", "VISC_OUT_FILE",
        "VISC_SOL_FILE"}},
      {4, {"SED_OUT_TIMES_LIST"}, {"SED_OUT_FILE", "SED_SOL_FILE", "SEDIMENT_OUTPUT_FILE"}},
      {5, {"MORPH_OUT_TIMES_LIST"}, {"GLOBAL_MORPHOLOGY_OUTPUT", "MORPH_OUT_FILE", "MORPHOLOGY_OUTPUT_FILE"}},
      {6, {"SALT_OUT_TIMES_LIST"}, {"GLOBAL_SALINITY_OUTPUT", "SAL_OUT_FILE", "SALT_OUT_FILE", "SALINITY_OUTPUT_FILE"}},
      {7,
       {"WAVE_OUT_TIMES_LIST", "WAVES_OUT_TIMES_LIST"},
       {"GLOBAL_WAVES_OUTPUT", "GLOBAL_WAVE_OUTPUT", "WAVE_OUT_FILE", "WAVES_OUT_FILE", "WAVE_SOL_FILE"}},
      {8, {"WIND_OUT_TIMES_LIST"}, {"GLOBAL_WIND_OUTPUT", "WIND_OUT_FILE", "WIND_SOL_FILE", "WIND_OUTPUT_FILE"}},
      {9, {"TRANS_OUT_TIMES_LIST"}, {"GLOBAL_TRANS_RATE_OUTPUT", "TRANS_OUT_FILE", "TRANSPORT_OUTPUT_FILE"}},
      {10,
       {"BED_OUT_TIMES_LIST", "BEDCOMP_OUT_TIMES_LIST"},
       {"BED_OUT_FILE", "BED_SOL_FILE", "BEDCOMP_OUT_FILE", "BEDCOMP_SOL_FILE"}},
      {11, {"SEDMIX_OUT_TIMES_LIST"}, {"SEDMIX_OUT_FILE"}},
      {12, {"WAVE_DETAILS_OUT_TIMES_LIST"}, {"WAVEADV_OUT_FILE", "WAVEADV_OUTPUT_FILE"}},
      {13,
       {"STRESS_OUT_TIMES_LIST", "BED_SHEAR_STRESS_OUT_TIMES_LIST", "ROUGHNESS_OUT_TIMES_LIST",
        "ROUGHNESS_STRESS_OUT_TIMES_LIST"},
       {"BED_SHEAR_STRESS_OUT_FILE", "SHEAR_OUT_FILE", "ROUGHNESS_OUT_FILE", "ROUGHNESS_OUTPUT_FILE"}},
  };
  for (const Row& row : rows) {
    for (const char* card : row.list_cards) {
      fresh_output();
      read(std::string(card) + " 3\n");
      EXPECT_EQ(out_group(row.group).list_no, 3) << card;
    }
    for (const char* card : row.file_cards) {
      fresh_output();
      read(std::string(card) + " runs/other_name.h5\n");
      EXPECT_EQ(out_group(row.group).file, "runs/other_name.h5") << card;
    }
  }
}

TEST_F(OutputCards, ListNumberOutsideTheListsIsFatal) {
  for (const char* line : {"WSE_OUT_TIMES_LIST 5\n", "VEL_OUT_TIMES_LIST -1\n"})
    EXPECT_EQ(run_expecting_stop([&] { run_cards(diag, line); }), 1) << line;
  EXPECT_NE(diag.text().find("ERROR: Invalid value for card:\nWSE_OUT_TIMES_LIST\n"
                             "  Value must be a time list number from 0 to 4\n"),
            std::string::npos)
      << diag.text();
  EXPECT_NE(diag.text().find("ERROR: Invalid value for card:\nVEL_OUT_TIMES_LIST\n"), std::string::npos);
}

TEST_F(OutputCards, TextAndNumberCards) {
  read("SIMULATION_LABEL 'Bay run 3'\n"
       "OUTPUT_PATH /data/out/\n"
       "SAVE_POINT_LABEL \"Gauges, north bay\"\n"
       "TIME_SERIES_INCREMENT 600\n"
       "FLOW_RATE_INCREMENT 1200.5\n"
       "Q_TRANS_RATE_INCREMENT 60\n"
       "BED_COMPOSITION_INCREMENT 3600\n"
       "GLBL_CONC_CAPAC_OUTPUT ON\n"
       "GLBL_CONCENTRATION_OUTPUT ON\n"
       "U_TIME_SERIES_OUTPUT ON\n"
       "V_TIME_SERIES_OUTPUT ON\n"
       "ETA_TIME_SERIES_OUTPUT ON\n"
       "X_FLOW_RATE_OUTPUT ON\n"
       "Y_FLOW_RATE_OUTPUT ON\n"
       "QX_TRANS_RATE_OUTPUT ON\n"
       "QY_TRANS_RATE_OUTPUT ON\n"
       "ELEV_OBS_CELLS_END\n"
       "FLOW_OBS_CELLS_END\n"
       "Q_TRANS_OBS_CELLS_END\n"
       "BED_OBS_CELLS_END\n");
  EXPECT_EQ(sim_label, "Bay run 3");
  EXPECT_EQ(out_path, "/data/out/");
  EXPECT_EQ(save_point_label, "Gauges, north bay");
  EXPECT_FLOAT_EQ(obs_group(1).increment, 600.0f);
  EXPECT_FLOAT_EQ(obs_group(2).increment, 1200.5f);
  EXPECT_FLOAT_EQ(obs_group(3).increment, 60.0f);
  EXPECT_FLOAT_EQ(obs_group(4).increment, 3600.0f);
  EXPECT_FALSE(obs_on);
}

// Save-point intervals: hours without a unit word, stored in seconds.
TEST_F(OutputCards, SavePointIntervals) {
  struct Case {
    std::string line;
    int group;
    float seconds;
  };
  const Case cases[] = {{"HYDRO_OUTPUT_INTERVAL 0.5", 1, 1800.0f},
                        {"HYDRO_OUTPUT_INTERVAL 30 min", 1, 1800.0f},
                        {"FLOW_OUTPUT_INTERVAL 2 ! every two hours", 1, 7200.0f},
                        {"SEDIMENT_OUTPUT_INTERVAL 90 sec", 2, 90.0f},
                        {"SALINITY_OUTPUT_INTERVAL 1", 3, 3600.0f},
                        {"WAVE_OUTPUT_INTERVAL 0.25 hrs", 4, 900.0f}};
  for (const Case& c : cases) {
    fresh_output();
    read(c.line + "\n");
    EXPECT_FLOAT_EQ(save_point_group(c.group).interval, c.seconds) << c.line;
  }
}

// The compression word is compared case-sensitively on its first three characters.
TEST_F(OutputCards, CompressionWord) {
  struct Case {
    std::string lines;
    int expected;
  };
  const Case cases[] = {{"XMDF_COMPRESSION ON\n", 1},
                        {"XMDF_COMPRESSION on\n", 0},
                        {"XMDF_COMPRESSION ON\nXMDF_COMPRESSION OFF\n", 0},
                        {"XMDF_COMPRESSION ON\nXMDF_COMPRESSION off\n", 1},
                        {"XMDF_COMPRESSION ONE\n", 0},
                        {"XMDF_COMPRESSION ON\nXMDF_COMPRESSION OFFSET\n", 0}};
  for (const Case& c : cases) {
    fresh_output();
    read(c.lines);
    EXPECT_EQ(xmdf_compression, c.expected) << c.lines;
  }
}

TEST_F(OutputCards, TimeLists) {
  // The times 0, dt, 2 dt, ... of a range row, `n` of them.
  auto steps_of = [](double dt, int n) {
    std::vector<double> t;
    for (int k = 0; k < n; ++k) t.push_back(static_cast<double>(k) * dt);
    return t;
  };
  struct Case {
    std::string lines;
    int list;
    std::vector<double> times;
  };
  const Case cases[] = {
      // The 10 of the second row duplicates the end of the first.
      {"TIME_LIST_1 2 0 10 5 10 20 5\n", 1, {0, 5, 10, 15, 20}},
      // trunc(1 / 0.4) + 1 = 3 times: the end itself is not reached.
      {"TIME_LIST_2 1 0 1 0.4\n", 2, {0, 0.4, 0.8}},
      // An end a whole count of increments from the start is reached, though
      // the quotient falls a hair short of it in binary.
      {"TIME_LIST_2 1 0 0.3 0.1\n", 2, {0, 0.1, 0.2, 0.30000000000000004}},
      {"TIME_LIST_3 1 0 0.7 0.1\n", 3, steps_of(0.1, 8)},
      {"TIME_LIST_4 1 0 1.2 0.05\n", 4, steps_of(0.05, 25)},
      {"TIME_LIST_1 1 0 2.3 0.1\n", 1, steps_of(0.1, 24)},
      // Further than a millionth of an increment short of a whole count: truncated.
      {"TIME_LIST_1 1 0 0.29999 0.1\n", 1, steps_of(0.1, 3)},
      // Overlapping rows merge in order.
      {"TIME_LIST_3 2 0 4 2 1 3 1\n", 3, {0, 1, 2, 3, 4}},
      // A zero increment gives the start alone.
      {"TIME_LIST_1 2 7 100 0 2 2 1\n", 1, {2, 7}},
      // A time within 1/100 of its own row's increment of the one before is dropped.
      {"TIME_LIST_1 2 1.0 1.0 0.1 1.005 1.005 1\n", 1, {1.0}},
      {"TIME_LIST_1 2 1.0 1.0 1 1.005 1.005 0.1\n", 1, {1.0, 1.005}},
      // Explicit times out of order are sorted (with a warning).
      {"TIME_SERIES_3 3 0 12 6\n", 3, {0, 6, 12}},
      {"TIME_SERIES_2 3 2 1 0.5\n", 2, {0.5, 1, 2}},
      {"TIME_SERIES_4 0\n", 4, {}},
      {"TIME_SERIES_4 -2 1 2\n", 4, {}},
      // Values missing from the line are taken from the following lines.
      {"TIME_SERIES_2 4 1 2\n 3\n 4 5\n", 2, {1, 2, 3, 4}},
      {"TIME_LIST_4 1 0\n  6 3\n", 4, {0, 3, 6}},
      // The last card of a list wins.
      {"TIME_LIST_1 1 0 10 5\nTIME_SERIES_1 2 4 8\n", 1, {4, 8}},
      {"TIME_SERIES_1 2 4 8\nTIME_LIST_1 1 0 10 5\n", 1, {0, 5, 10}},
  };
  for (const Case& c : cases) {
    fresh_output();
    read(c.lines);
    EXPECT_EQ(times_of(time_list(c.list)), c.times) << c.lines;
    EXPECT_EQ(time_list(c.list).ntimes, static_cast<int>(c.times.size()));
  }
}

// A list cut short by the next card or by the end of the file, or a value
// that is no number, ends the run naming the card.
TEST_F(OutputCards, TimeListWithoutItsValuesIsFatal) {
  const std::pair<std::string, std::string> cases[] = {
      {"TIME_LIST_1 2 0 10 5\nWSE_OUT_TIMES_LIST 1\n", "TIME_LIST_1"},
      {"TIME_SERIES_2 3 1 2", "TIME_SERIES_2"},
      {"TIME_SERIES_3 2 1 x\n", "TIME_SERIES_3"},
      {"TIME_LIST_4\n", "TIME_LIST_4"},
  };
  for (const auto& [text, card] : cases) expect_stop(text, "Could not read value of card:", card);
}

// A range row that ends before it starts lists nothing anyone meant: the run
// ends naming the card and the row.
TEST_F(OutputCards, TimeListEndingBeforeItsStartIsFatal) {
  const std::pair<std::string, std::string> cases[] = {
      {"TIME_LIST_2 1 3 0 0.5\n", "TIME_LIST_2"},
      {"TIME_LIST_1 2 0 1 0.5 2 1.5 1\n", "TIME_LIST_1"},
  };
  for (const auto& [text, card] : cases) expect_stop(text, "Output times end before they start in card:", card);
  EXPECT_NE(diag.text().find("  Row 2: start      2.0000 hrs, end      1.5000 hrs"), std::string::npos) << diag.text();
}

// Explicit times out of order are sorted and the card is named.
TEST_F(OutputCards, TimeSeriesOutOfOrderIsSortedWithAWarning) {
  fresh_output();
  read("TIME_SERIES_2 3 2 1 0.5\n");
  EXPECT_NE(diag.text().find("WARNING: Output times out of order in card: TIME_SERIES_2\n"), std::string::npos)
      << diag.text();
}

// A list whose count would size it beyond any usable list ends the run
// naming the card, also when a slash leaves its values to be zeros.
TEST_F(OutputCards, TimeListCountBeyondTheLimitIsFatal) {
  const std::pair<std::string, std::string> cases[] = {
      {"TIME_LIST_1 2000000000 /\n", "TIME_LIST_1"},
      {"TIME_LIST_3 40000000 /\n", "TIME_LIST_3"},
      {"TIME_SERIES_2 2000000000 /\n", "TIME_SERIES_2"},
      {"TIME_SERIES_4 100000001 /\n", "TIME_SERIES_4"},
  };
  for (const auto& [text, card] : cases) expect_stop(text, "Too many output times in card:", card);
}

// A million rows of zeros (the slash leaves them so) all give the time 0,
// kept once.
TEST_F(OutputCards, TimeListOfManyRowsMerges) {
  fresh_output();
  read("TIME_LIST_2 1000000 /\n");
  EXPECT_EQ(times_of(time_list(2)), std::vector<double>{0.0});
}

// ---- Observation cells ---------------------------------------------------------------

TEST_F(OutputCards, ObservationListsAndTheirEndings) {
  // Ended by its closing card, which the list reader takes.
  fresh_output();
  read("TIME_SERIES_OBS_CELLS_BEGIN\n 12\n\n 40 first cell\n7,8\nELEV_OBS_CELLS_END\nTIME_LIST_1 1 0 1 1\n");
  EXPECT_TRUE(obs_on);
  const obs_group_rec& g1 = obs_group(1);
  EXPECT_EQ(g1.name, "Time_Series");
  EXPECT_TRUE(g1.on);
  ASSERT_EQ(g1.nobs, 3);
  EXPECT_EQ(g1.obs_cells(1), 12);
  EXPECT_EQ(g1.obs_cells(2), 40);
  EXPECT_EQ(g1.obs_cells(3), 7);
  ASSERT_EQ(g1.nvars, 4);
  EXPECT_EQ(g1.var_names(4), "velpro");
  EXPECT_EQ(time_list(1).ntimes, 2);

  // Ended by a line "0", which the card reader reads again.
  fresh_output();
  std::string console = run_cards(diag, "FLOW_OBS_CELLS_BEGIN\n5\n6\n0\nEND_PARAMETERS\n");
  EXPECT_EQ(console, " 0 not found\n");
  EXPECT_EQ(obs_group(2).nobs, 2);
  EXPECT_EQ(obs_group(2).var_names(2), "Qy");

  // A comment ends the list; the cells below it are lost to the card reader.
  fresh_output();
  console = run_cards(diag, "Q_TRANS_OBS_CELLS_BEGIN\n5\n! more\n6\nEND_PARAMETERS\n");
  EXPECT_EQ(console, " 6 not found\n");
  EXPECT_EQ(obs_group(3).nobs, 1);
  EXPECT_EQ(obs_group(3).nvars, 5);
  EXPECT_EQ(obs_group(3).var_names(5), "Csuspro");

  // An empty list opens the group but lists no cell.
  fresh_output();
  read("BED_OBS_CELLS_BEGIN\nBED_OBS_CELLS_END\n");
  EXPECT_TRUE(obs_group(4).on);
  EXPECT_EQ(obs_group(4).name, "Bed_Composition");
  EXPECT_EQ(obs_group(4).nobs, 0);
  EXPECT_FALSE(obs_on);
}

TEST_F(OutputCards, ObservationListsTakeAnyLengthAndAreReplacedWhenOpenedAgain) {
  std::string text = "ELEV_OBS_CELLS_BEGIN\n";
  for (int i = 1; i <= 1500; ++i) text += std::to_string(i) + "\n";
  text += "ELEV_OBS_CELLS_END\nHYDRO_OBS_CELLS_BEGIN\n9\n3\nELEV_OBS_CELLS_END\n";
  fresh_output();
  read(text);
  ASSERT_EQ(obs_group(1).nobs, 2);
  EXPECT_EQ(obs_group(1).obs_cells(1), 9);
  EXPECT_EQ(obs_group(1).obs_cells(2), 3);

  fresh_output();
  read(text.substr(0, text.find("HYDRO_OBS")));
  ASSERT_EQ(obs_group(1).nobs, 1500);
  EXPECT_EQ(obs_group(1).obs_cells(1500), 1500);
}

// ---- Save points ----------------------------------------------------------------------

TEST_F(OutputCards, SavePointLine) {
  read("SAVE_POINT P1 120 1000.0 2000.0 HYDRO SAL\n");
  EXPECT_TRUE(save_points_on);
  for (int g : {1, 3}) {
    const save_point_group_rec& grp = save_point_group(g);
    EXPECT_TRUE(grp.on);
    ASSERT_EQ(grp.npoints, 1);
    EXPECT_EQ(grp.point_names(1), "\"P1\"");
    EXPECT_EQ(grp.cells(1), 120);
    EXPECT_FLOAT_EQ(grp.point_x(1), 1000.0f);
    EXPECT_FLOAT_EQ(grp.point_y(1), 2000.0f);
  }
  EXPECT_EQ(save_point_group(2).npoints, 0);
  EXPECT_EQ(save_point_group(4).npoints, 0);
}

TEST_F(OutputCards, SavePointLineEdgeCases) {
  struct Case {
    std::string line;
    std::vector<int> npoints;  // per group
    std::string name;          // of the first point of the first group that has one
  };
  const std::string name35(35, 'n'), name36(36, 'n');
  const Case cases[] = {
      // Group words are case-sensitive; a point named by no group is dropped.
      {"SAVE_POINT P2 5 1 2 hydro", {0, 0, 0, 0}, ""},
      // A group named twice gets the point twice; every synonym works.
      {"SAVE_POINT P3 5 1 2 FLOW HYDRO WAVES SEDIMENT", {2, 1, 0, 1}, "\"P3\""},
      {"SAVE_POINT P4 5 1 2 SED SALT SALINITY WAVE", {0, 1, 2, 1}, "\"P4\""},
      // An unreadable cell stops the read: the group words are never reached.
      {"SAVE_POINT P5 five 1 2 HYDRO", {0, 0, 0, 0}, ""},
      // A quoted name keeps its blanks; a name of 36 characters loses the closing quote.
      {"SAVE_POINT 'Pier head' 5 1 2 HYDRO", {1, 0, 0, 0}, "\"Pier head\""},
      {"SAVE_POINT " + name35 + " 5 1 2 HYDRO", {1, 0, 0, 0}, "\"" + name35 + "\""},
      {"SAVE_POINT " + name36 + " 5 1 2 HYDRO", {1, 0, 0, 0}, "\"" + name36},
  };
  for (const Case& c : cases) {
    fresh_output();
    read(c.line + "\n");
    std::string first;
    for (int g = 1; g <= 4; ++g) {
      EXPECT_EQ(save_point_group(g).npoints, c.npoints[static_cast<size_t>(g - 1)]) << c.line << " group " << g;
      if (first.empty() && save_point_group(g).npoints > 0) first = save_point_group(g).point_names(1);
    }
    EXPECT_EQ(first, c.name) << c.line;
    EXPECT_EQ(save_points_on, !c.name.empty()) << c.line;
  }
}

TEST_F(OutputCards, SavePointBlocks) {
  struct Case {
    std::string block;
    std::vector<int> npoints;
  };
  const Case cases[] = {
      // The group text is one list item: unquoted, it ends at the first blank.
      {"SAVE_POINT_BEGIN\nNAME Gauge\nCELL 4\nCOORDINATES 10 20\nGROUPS HYDRO WAVE\nSAVE_POINT_END\n", {1, 0, 0, 0}},
      {"SAVE_POINT_BEGIN\nNAME Gauge\nCELL 4\nCOORDINATES 10 20\nGROUPS \"HYDRO WAVE\"\nSAVE_POINT_END\n",
       {1, 0, 0, 1}},
      // Without GROUPS no group gets the point.
      {"SAVE_POINT_BEGIN\nNAME Gauge\nCELL 4\nSAVEPOINT_END\n", {0, 0, 0, 0}},
      // Blank lines are passed over and comments count as block lines; a
      // later card replaces an earlier one.
      {"SAVE_POINT_BEGIN\n\n\nLABEL Old\n! a comment\nLABEL New\nGROUPS SAL\nSAVE_POINT_END\n", {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    fresh_output();
    read(c.block);
    for (int g = 1; g <= 4; ++g)
      EXPECT_EQ(save_point_group(g).npoints, c.npoints[static_cast<size_t>(g - 1)]) << c.block << " group " << g;
  }
  // The point of the first block.
  fresh_output();
  read(cases[1].block);
  EXPECT_EQ(save_point_group(4).point_names(1), "\"Gauge\"");
  EXPECT_EQ(save_point_group(4).cells(1), 4);
  EXPECT_FLOAT_EQ(save_point_group(4).point_x(1), 10.0f);
  EXPECT_FLOAT_EQ(save_point_group(4).point_y(1), 20.0f);
  fresh_output();
  read(cases[3].block);
  EXPECT_EQ(save_point_group(3).point_names(1), "\"New\"");
}

TEST_F(OutputCards, SavePointBlockNameIsCutTo34Characters) {
  read("SAVE_POINT_BEGIN\nNAME " + std::string(40, 'x') + "\nGROUPS HYDRO\nSAVE_POINT_END\n");
  EXPECT_EQ(save_point_group(1).point_names(1), "\"" + std::string(34, 'x') + "\"");
}

TEST_F(OutputCards, SavePointBlockEndsAfterTenLinesAndWarnsOfUnknownCards) {
  std::string block = "SAVE_POINT_BEGIN\nGROUPS WAVES\nDEPTH 4\nDEPTH 5\n";
  for (int i = 0; i < 7; ++i) block += "! line\n";
  block += "SAVE_POINT_END\n";
  const std::string console = run_cards(diag, block + "END_PARAMETERS\n");
  EXPECT_EQ(save_point_group(4).npoints, 1);
  // The end card, after the tenth line, goes back to the card reader. An
  // unknown word is said once, with its line, on the screen and in the
  // diagnostic file.
  const std::string warning =
      " WARNING: Card DEPTH                                 not found in save point block\n"
      "   Check input QEL Card File. Skipping card.\n"
      "   Line 3 of the card file, in the SAVE_POINT_BEGIN block of line 1\n";
  // The end card is a card of a block: its line is named.
  const std::string end_card = " SAVE_POINT_END not found\n  Line 12 of the card file: a card of a block, read outside the block\n";
  EXPECT_EQ(console, warning + end_card);
  EXPECT_EQ(diag.text(), warning + end_card);
}
