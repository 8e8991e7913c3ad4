// The ASCII super file, its point set and text datasets, the global ASCII
// output and the debug datasets of a mesh: golden text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "OUTPUT_DATA.h"
#include "flow/flow.h"
#include "output/ascii_output.h"
#include "output/debug_output.h"
#include "output/output.h"
#include "base/text_format.h"
#include "output_test_support.h"
#include "support/grid_fixtures.h"

using qel::test::DiagFileScope;
using qel::test::read_file;

namespace {

// Three cells in a row, 10 m wide, centres (5, 5), (15, 5), (25, 5).
class AsciiOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    qel::test::reset_other_modules();
    qel::test::grid_cart(3, 1, {10, 20, 30}, {10}, {1, 1, 1}, {1, 1, 1});
    FLOW_DEFAULTS();
    ALLOCATE_FLOW_ARRAYS();
    FLOW_DATA::reftime = 2451545.25;
    FLOW_DATA::timehrs = 0.0f;
    OUTPUT_DATA::ascii_files_started.clear();
    prefix = diag.dir().file("bay");
  }
  void TearDown() override {
    RELEASE_FLOW_ARRAYS();
    qel::test::reset_other_modules();
  }
  qel::Array1<float> values(float a, float b, float c) {
    qel::Array1<float> v(GRID_DATA::ncellsd);
    v(1) = a;
    v(2) = b;
    v(3) = c;
    return v;
  }
  DiagFileScope diag;
  std::string prefix;
};

}  // namespace

TEST_F(AsciiOutput, ScalarDatasetOfTwoStepsEndsOnce) {
  WRITE_SUPER_FILE(prefix);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  WRITE_SCALAR_DAT(prefix, "Water_Elevation", "eta", values(1.5f, -0.25f, nan));
  FLOW_DATA::timehrs = 1.0f;
  WRITE_SCALAR_DAT(prefix, "Water_Elevation", "eta", values(2.0f, 0.0f, 123456.0f));
  EXPECT_EQ(read_file(prefix + "_eta.dat"),
            "DATASET\n"
            "OBJTYPE \"scat2d\"\n"
            "BEGSCL\n"
            "OBJID 17255\n"
            "ND      3\n"
            "NC      3\n"
            "NAME \"Water_Elevation\"\n"
            "RT_JULIAN     2451545.250\n"
            "TIMEUNITS hours\n"
            "TS 0       0.0000\n"
            " 1.50000E+00\n"
            "-2.50000E-01\n"
            "       -999.\n"
            "TS 0       1.0000\n"
            " 2.00000E+00\n"
            " 0.00000E+00\n"
            " 1.23456E+05\n"
            "ENDDS\n");
  EXPECT_EQ(read_file(prefix + "_sol.sup"),
            "SUPER\nSCAT2D\t\"" + prefix + ".xy\"\nDATA    \"" + prefix + "_eta.dat\"\n");
}

// Vectors are turned to world axes; a NaN x component nulls the pair.
TEST_F(AsciiOutput, VectorDatasetInWorldAxes) {
  GRID_DATA::grid_angle = 90.0f;
  WRITE_SUPER_FILE(prefix);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  WRITE_VECTOR_DAT(prefix, "Current_Velocity", "vel", values(1.0f, nan, 0.5f), values(0.0f, 2.0f, -1.0f));
  const float c = std::cos(90.0f * 0.017453292f), s = std::sin(90.0f * 0.017453292f);
  const std::string text = read_file(prefix + "_vel.dat");
  EXPECT_EQ(text.substr(0, text.find("NAME")), "DATASET\nOBJTYPE \"scat2d\"\nBEGVEC\nOBJID 17255\nND      3\nNC      3\n");
  const std::string first = qel::text::fmt_es(c * 1.0f, 12, 5, 2) + " " + qel::text::fmt_es(s * 1.0f, 12, 5, 2);
  const std::string third = qel::text::fmt_es(c * 0.5f + s, 12, 5, 2) + " " + qel::text::fmt_es(s * 0.5f - c, 12, 5, 2);
  EXPECT_NE(text.find("TS 0       0.0000\n" + first + "\n       -999.       -999.\n" + third + "\nENDDS\n"),
            std::string::npos)
      << text;
  EXPECT_NE(first.find("1.00000E+00"), std::string::npos) << "a quarter turn puts x along the world's y";
}

TEST_F(AsciiOutput, ScatterSetFromTheLastPointToTheFirst) {
  GRID_DATA::xorigin = 1000.0f;
  GRID_DATA::yorigin = 2000.0f;
  WRITE_SCATTER_SET(prefix, "bay");
  EXPECT_EQ(read_file(prefix + ".xy"),
            "SCAT2D\n"
            "BEGSET\n"
            "NAME  \"bay\"\n"
            "ID 17255\n"
            "DELEV 0.0\n"
            "IXY      3\n"
            "3 1025.000 2005.000\n"
            "2 1015.000 2005.000\n"
            "1 1005.000 2005.000\n"
            "ENDSET\n");
  // With debug mode the ghost cells follow the active ones.
  FLOW_DATA::debug_mode = true;
  WRITE_SCATTER_SET(prefix, "bay");
  EXPECT_NE(read_file(prefix + ".xy").find("IXY " + qel::text::fmt_i(GRID_DATA::ncellsd, 6) + "\n"),
            std::string::npos);
}

// A dataset whose first step comes after 0 h: a cold start writes it anew
// (an earlier run's file is not continued); a continued run appends to the
// earlier file or starts a missing one, with its DATA line.
TEST_F(AsciiOutput, DatasetFirstWrittenAfterTheStart) {
  WRITE_SUPER_FILE(prefix);
  diag.dir().write("bay_eta.dat", "DATASET\nearlier run\nENDDS\n");
  FLOW_DATA::timehrs = 2.5f;
  WRITE_SCALAR_DAT(prefix, "Water_Elevation", "eta", values(1, 2, 3));
  std::string text = read_file(prefix + "_eta.dat");
  EXPECT_EQ(text.find("earlier run"), std::string::npos);
  EXPECT_EQ(text.rfind("TIMEUNITS hours\nTS 0       2.5000\n", std::string::npos) != std::string::npos, true);

  // A continued run.
  HOTSTART_DATA::cold_start = false;
  OUTPUT_DATA::ascii_files_started.clear();
  FLOW_DATA::timehrs = 3.0f;
  WRITE_SCALAR_DAT(prefix, "Water_Elevation", "eta", values(4, 5, 6));
  text = read_file(prefix + "_eta.dat");
  EXPECT_NE(text.find("TS 0       2.5000\n 1.00000E+00\n 2.00000E+00\n 3.00000E+00\nTS 0       3.0000\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.substr(text.size() - 6), "ENDDS\n");
  EXPECT_EQ(text.find("ENDDS"), text.size() - 6) << "one closing line";
  WRITE_SCALAR_DAT(prefix, "Depth", "dep", values(4, 5, 6));
  EXPECT_EQ(read_file(prefix + "_dep.dat").substr(0, 8), "DATASET\n");
  EXPECT_EQ(read_file(prefix + "_sol.sup"), "SUPER\nSCAT2D\t\"" + prefix + ".xy\"\nDATA    \"" + prefix +
                                                "_eta.dat\"\nDATA    \"" + prefix + "_dep.dat\"\n");
}

// The debug dump of a mesh writes the main flow fields as text datasets whose
// names never meet those of the solution's.
TEST_F(AsciiOutput, DebugDatasetNames) {
  RUN_DATA::flow_path = diag.dir().dir();
  RUN_DATA::flow_name = "bay";
  WRITE_SUPER_FILE(prefix);
  DEBUG_ASCII();
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(diag.dir().path()))
    if (entry.path().extension() == ".dat") files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"bay_depth_Debug.dat", "bay_dpx_Debug.dat", "bay_dpy_Debug.dat",
                                             "bay_pp_Debug.dat", "bay_pres_Debug.dat", "bay_rsp_Debug.dat",
                                             "bay_rsu_Debug.dat", "bay_rsv_Debug.dat", "bay_totdep_Debug.dat",
                                             "bay_vel_Debug.dat", "bay_vis_Debug.dat"}));
  EXPECT_NE(read_file(prefix + "_vel_Debug.dat").find("NAME \"Current_Velocity_Debug\"\n"), std::string::npos);
}

// The global ASCII output: its datasets and short names, the level in every
// cell from the pressure, and the model's own level left alone.
TEST_F(AsciiOutput, GlobalAsciiOutput) {
  qel::test::fresh_output(diag.dir().dir());
  FLOW_DATA::dt = 600.0f;
  FLOW_DATA::wave_flux_on = true;
  FLOW_DATA::iwet.fill(1);
  FLOW_DATA::iwet(2) = 0;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    FLOW_DATA::p(i) = 9.81f * i;
    FLOW_DATA::eta(i) = -999.0f;
  }
  qel::test::run_cards(diag,
                       "GLOBAL_SUPER_FILES ON\nTIME_LIST_1 1 0 1 1\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n"
                       "EDDY_OUT_TIMES_LIST 1\nTOTAL_VEL_OUTPUT ON\nWATER_LEVEL_GRADIENT_OUTPUT ON\n"
                       "END_PARAMETERS\n");
  qel::ConsoleCapture console;
  OUTPUT_FILES_INIT();
  OUTPUT_STEP();
  EXPECT_EQ(read_file(prefix + "_sol.sup"),
            "SUPER\nSCAT2D\t\"" + prefix + ".xy\"\n" + "DATA    \"" + prefix + "_eta.dat\"\nDATA    \"" + prefix +
                "_detax.dat\"\nDATA    \"" + prefix + "_detay.dat\"\nDATA    \"" + prefix + "_vel.dat\"\nDATA    \"" +
                prefix + "_totvel.dat\"\nDATA    \"" + prefix + "_vis.dat\"\n");
  // The dry cell 2 holds its level; the model's eta is untouched.
  EXPECT_NE(read_file(prefix + "_eta.dat").find("TS 0       0.0000\n 1.00000E+00\n 2.00000E+00\n 3.00000E+00\n"),
            std::string::npos);
  EXPECT_EQ(FLOW_DATA::eta(2), -999.0f);
  // One progress line for the pass, though two writers wrote.
  EXPECT_EQ(console.text(), "\n WRITING GLOBAL OUTPUT -     0.0000 hrs.\n");
  EXPECT_TRUE(std::filesystem::exists(prefix + ".xy"));
}
