// Salinity across a refinement joint of a telescoping grid, through the qel
// program: an estuary between the sea and a fresh river keeps its salinity
// within what they bring, and a closed basin keeps its salt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "flow/basin_program.h"

using namespace qel::test;

namespace {

// An estuary 3 km long and 600 m wide: 6 x 3 cells of 200 m (x 0 to 1.2
// km) joined 1:2 to 18 x 6 cells of 100 m; a channel in the middle rows
// (150 < y < 450 m) 6 m deep at the sea to 2 m at the east end, banks 1.5 m
// deep at the sea rising to 0.6 m above the datum (they dry at low water);
// all `datum` lower, the level starting at the datum. Manning's n 0.025,
// latitude 30.5, a ramp of 1 h. Unless `closed`, the west string (the three
// 200 m cells) holds an M2 tide of 1 m and a K1 of 0.25 m (120 degrees) and
// brings 30 ppt, the east string (the six 100 m cells at x = 3 km) lets in a
// river of 30 m^3/s at 0 ppt. Two wind stations: at (200, 300) 3.6 rising
// to 12 m/s by 2 h from 270 degrees, turning to 200 by 6 h; at (2800, 300)
// 6 rising to 15.6 m/s by 4 h from 300 turning to 280. run.tel, ic.dat,
// strings.h5, the curves and run.qelcards (then `cards`).
constexpr int joint_cells = 126;

int coarse(int i, int j) { return i + 6 * (j - 1); }
int fine(int i, int j) { return 18 + i + 18 * (j - 1); }

double estuary_depth(double x, double y) {
  return y > 150.0 && y < 450.0 ? 6.0 - 4.0 * x / 3000.0 : 1.5 - 2.1 * x / 3000.0;
}

struct JointCell {
  double x, y, size;
};

std::vector<JointCell> joint_layout() {
  std::vector<JointCell> cells;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 6; ++i) cells.push_back({200.0 * i - 100.0, 200.0 * j - 100.0, 200.0});
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 18; ++i) cells.push_back({1150.0 + 100.0 * i, 100.0 * j - 50.0, 100.0});
  return cells;
}

template <class Dir>
void write_joint_estuary(const Dir& dir, double datum, bool closed, const std::string& cards) {
  std::ostringstream tel;
  tel.precision(10);
  tel << "Estuary across a joint\n0.0 0.0 0.0 " << joint_cells << "\n";
  const std::vector<JointCell> layout = joint_layout();
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 6; ++i) {
      const int n = j < 3 ? coarse(i, j + 1) : 0, s = j > 1 ? coarse(i, j - 1) : 0, w = i > 1 ? coarse(i - 1, j) : 0;
      const int e1 = i < 6 ? coarse(i + 1, j) : fine(1, 2 * j), e2 = i < 6 ? 0 : fine(1, 2 * j - 1);
      const JointCell& c = layout[static_cast<size_t>(coarse(i, j) - 1)];
      tel << coarse(i, j) << ' ' << c.x << ' ' << c.y << " 200 200 " << n << " 0 " << e1 << ' ' << e2 << ' ' << s
          << " 0 " << w << " 0 " << estuary_depth(c.x, c.y) - datum << "\n";
    }
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 18; ++i) {
      const int n = j < 6 ? fine(i, j + 1) : 0, s = j > 1 ? fine(i, j - 1) : 0, e = i < 18 ? fine(i + 1, j) : 0;
      const int w = i > 1 ? fine(i - 1, j) : coarse(6, (j + 1) / 2);
      const JointCell& c = layout[static_cast<size_t>(fine(i, j) - 1)];
      tel << fine(i, j) << ' ' << c.x << ' ' << c.y << " 100 100 " << n << " 0 " << e << " 0 " << s << " 0 " << w
          << " 0 " << estuary_depth(c.x, c.y) - datum << "\n";
    }
  dir.write("run.tel", tel.str());
  std::ostringstream level;
  level << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " << joint_cells << "\nNC " << joint_cells
        << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (int c = 1; c <= joint_cells; ++c) level << datum << "\n";
  dir.write("ic.dat", level.str() + "ENDDS\n");
  dir.write("s0.xys", "XYS 1 4\n0 3.6\n2 12\n6 12\n100 12\n");
  dir.write("d0.xys", "XYS 2 4\n0 270\n2 250\n6 200\n100 200\n");
  dir.write("s1.xys", "XYS 3 3\n0 6\n4 15.6\n100 15.6\n");
  dir.write("d1.xys", "XYS 4 3\n0 300\n4 280\n100 280\n");
  std::string all =
      "QEL_VERSION 1.0\nTELESCOPING run.tel\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nDURATION_RAMP 1 hrs\n"
      "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 30.5\nINITIAL_CONDITION_FILE ic.dat\nWATER_BALANCE ON\n"
      "CALC_SALINITY ON\n"
      "MET_STATION_BEGIN\n  NAME west\n  WIND_SPEED_CURVE s0.xys\n  WIND_DIRECTION_CURVE d0.xys\n"
      "  COORDINATES 200 300\nMET_STATION_END\n"
      "MET_STATION_BEGIN\n  NAME east\n  WIND_SPEED_CURVE s1.xys\n  WIND_DIRECTION_CURVE d1.xys\n"
      "  COORDINATES 2800 300\nMET_STATION_END\n" + cards;
  if (!closed) {
    std::vector<int> river;
    for (int j = 1; j <= 6; ++j) river.push_back(fine(18, j));
    write_xmdf_groups(dir.file("strings.h5"),
                      {{"West", {coarse(1, 1), coarse(1, 2), coarse(1, 3)}, {},
                        {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {30.0f, 30.0f}}}},
                       {"East", river, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {0.0f, 0.0f}}}}});
    std::ostringstream offset;
    offset << "    WSE_OFFSET " << datum << "\n";
    all += "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n" +
           (datum != 0.0 ? offset.str() : std::string()) +
           "  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n    CONSTITUENT K1 0.250 120.0\n"
           "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
           "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 East\n  FLUX_BEGIN\n    FLUX_VALUE 30.0 m^3/s\n  FLUX_END\n"
           "BOUNDARY_END\n";
  }
  dir.write("run.qelcards", all + "END_PARAMETERS\n");
}

// The lowest and highest salinity of the steps' summary lines (three
// decimals), and how many lines.
struct Printed {
  float low = 1e9f, high = -1e9f;
  int lines = 0;
};

Printed printed_salinity(const std::string& output) {
  Printed p;
  for (const std::string& line : lines_of(output)) {
    int at_max = 0, at_min = 0;
    float mean = 0.0f, largest = 0.0f, smallest = 0.0f;
    if (std::sscanf(line.c_str(), "   salavg=%f, salmax(%d)=%f, salmin(%d)=%f", &mean, &at_max, &largest, &at_min,
                    &smallest) != 5)
      continue;
    ++p.lines;
    p.low = std::min(p.low, smallest);
    p.high = std::max(p.high, largest);
  }
  return p;
}

const char* const rain_and_sand = "RAIN_VALUE 0.01 m/hr\nEVAPORATION_VALUE 0.004 m/hr\nCALC_SEDIMENT_TRANSPORT ON\n"
                                  "TRANSPORT_FORMULA VAN_RIJN\nSEDIMENT_GRAIN_SIZE 0.15 mm\n";

}  // namespace

// Beside the joint the skewness correction moves the face values of the
// joint cells by the salinity gradient; the gradient it read was limited
// on the cells of a mesh alone, and the joint cells' reached past their
// neighbours: under two levels the south bank's first 100 m cells beside the
// 200 m cells (19 to 23) stayed above the sea's 30 ppt from 5 h until the
// bank dried, 30.79 written at 6.5 h at dt 300 s (30.89 at 30 s, 30.69 at
// 600 s; with rain, evaporation and sand 30.37), where a uniform grid of 100
// m keeps 29.9992. The joint cells' gradient is now limited as the class
// gradients are: two levels write and print salinities within 0..30 ppt at
// every step, datum and forcing; three levels no more than the uniform
// grid's figures (29.9992, 29.9995 and 30.014 at 30, 300 and 600 s) and
// 1e-3 ppt; the water within 1e-5 %.
TEST(SalJointProgram, TwoLevelEstuaryAcrossAJointStaysWithinItsInputs) {
  struct Row {
    const char* scheme;
    int dt;
    double datum;
    const char* cards;
    float at_most;  // of every salinity, written and printed
    double water = 1e-5;  // percent
  };
  const Row rows[] = {{"TWO-LEVEL", 300, 0.0, "", 30.0f},
                      {"TWO-LEVEL", 30, 0.0, "", 30.0f},
                      {"TWO-LEVEL", 600, 0.0, "", 30.0f},
                      {"TWO-LEVEL", 300, 0.0, rain_and_sand, 30.0f},
                      {"TWO-LEVEL", 300, -100.0, "", 30.0f},
                      // The flow halves some of its steps of 600 s here: the
                      // water to 1.5e-5 %.
                      {"TWO-LEVEL", 600, -100.0, rain_and_sand, 30.0f, 2e-5},
                      {"THREE-LEVEL", 30, 0.0, "", 30.0f + 1e-3f},
                      {"THREE-LEVEL", 300, 0.0, "", 30.0f + 1e-3f},
                      {"THREE-LEVEL", 600, 0.0, "", 30.015f},
                      {"THREE-LEVEL", 300, -100.0, rain_and_sand, 30.0f + 1e-3f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.scheme) + ", dt " + std::to_string(row.dt) + ", datum " + std::to_string(row.datum) +
                 (*row.cards != '\0' ? ", rain, evaporation and sand" : ""));
    TempDir dir;
    write_joint_estuary(dir, row.datum, false,
                        "HYDRO_TIMESTEP " + std::to_string(row.dt) + " sec\nTEMPORAL_SCHEME " + row.scheme +
                            "\nDURATION_RUN 12.5\nSALINITY_IC 15\nTIME_LIST_1 1 0 12.5 0.5\nWSE_OUT_TIMES_LIST 1\n"
                            "SALT_OUT_TIMES_LIST 1\n" + row.cards);
    const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
    const auto salinity = dataset_steps(dir, "Salinity");
    ASSERT_EQ(salinity.size(), 26u);
    const auto [low, high] = written_wet_range(salinity);
    EXPECT_LT(low, 5.0f) << "the river reached the estuary";
    EXPECT_GT(high, 29.0f) << "the sea came in";
    EXPECT_GE(low, -1e-4f);
    EXPECT_LE(high, row.at_most + 1e-4f);
    const Printed printed = printed_salinity(result.output);
    EXPECT_GE(printed.lines, 45000 / row.dt);  // more where a step was halved
    EXPECT_GE(printed.low, 0.0f);
    EXPECT_LE(printed.high, row.at_most);
    const BalanceReport water = last_balance(read_file(dir.file("QEL_DIAG.txt")));
    EXPECT_LT(std::fabs(water.percent), row.water);
  }
}

// The estuary closed, its banks drying under the wind, the salinity 30 ppt
// at the west end falling to 0 at the east (scattered points): the salt the
// restart block holds at 6 h, and its three-level share, is what it held
// after the first step, to 1e-7 of it; one thread and four on the team write
// the same datasets and restart fields.
TEST(SalJointProgram, ClosedBasinAcrossAJointKeepsItsSalt) {
  TeamOnEveryGrid team;
  const std::vector<JointCell> layout = joint_layout();
  std::vector<double> area, bed;
  for (const JointCell& c : layout) {
    area.push_back(c.size * c.size);
    bed.push_back(-double(static_cast<float>(estuary_depth(c.x, c.y))));
  }
  for (const char* scheme : {"TWO-LEVEL", "THREE-LEVEL"}) {
    SCOPED_TRACE(scheme);
    const bool three_level = std::string(scheme) == "THREE-LEVEL";
    double first = 0.0;
    std::vector<std::vector<float>> written[2];
    std::vector<std::vector<double>> restart[2];
    int n = 0;
    for (const char* hours : {"0.08333333333333333", "6", "6"}) {
      const int threads = n == 2 ? 4 : 1;
      TempDir dir(std::to_string(n));
      dir.write("points.txt", "x y salinity\n100 300 30\n1500 300 15\n2950 300 0\n");
      write_joint_estuary(dir, 0.0, true,
                          "HYDRO_TIMESTEP 300 sec\nTEMPORAL_SCHEME " + std::string(scheme) +
                              "\nSALINITY_IC_ASCII points.txt\nDURATION_RUN " + hours + "\nHOT_START_TIME " + hours +
                              "\nTIME_LIST_1 1 0 6 1\nWSE_OUT_TIMES_LIST 1\nSALT_OUT_TIMES_LIST 1\nNUM_THREADS " +
                              std::to_string(threads) + "\n");
      const auto result = run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      const std::string hot = dir.file("Hot_Start.h5");
      const double salt = restart_salt(hot, bed, area, three_level);
      if (n == 0) first = salt;
      EXPECT_NEAR(salt, first, 1e-7 * first) << hours << " h, " << threads << " threads";
      if (n > 0) {
        written[n - 1] = dataset_steps(dir, "Salinity");
        int dry = 0;
        for (const auto& step : levels(dir))
          for (const float eta : step) dry += written_wet(eta) ? 0 : 1;
        EXPECT_GT(dry, 0) << "bank cells written dry";
        for (const auto& [path, values] : restart_fields(hot, {"Flow", "Salinity"})) restart[n - 1].push_back(values);
      }
      ++n;
    }
    EXPECT_FALSE(written[0].empty());
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(restart[0], restart[1]);
  }
}
