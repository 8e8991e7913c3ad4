// A salinity estuary run for a day under a turning wind, through the qel
// program: past the hour its upper banks beside the river flood, the run
// goes on to its end under both time schemes, its steps never kept above
// their maximum residuals, its water and salt kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "flow/basin_program.h"

using namespace qel::test;

namespace {

// An estuary 3 km long and 600 m wide: a channel in the middle rows (150 <
// y < 450 m) 6 m deep at the sea to 2 m at the river, banks 1.5 m deep at
// the sea rising to 0.6 m above the datum at the river (they dry at low
// water and the upper ones flood from the river); all `datum` lower.
double estuary_depth(double x, double y, double datum) {
  return (y > 150.0 && y < 450.0 ? 6.0 - 4.0 * x / 3000.0 : 1.5 - 2.1 * x / 3000.0) - datum;
}

// A cell of the telescoping grid: centre and side.
struct Square {
  double x, y, size;
};

// The text of a telescoping grid of squares, each side's neighbours found
// from the edges they share (up to two, in order along the side).
std::string telescoping_text(const std::vector<Square>& cells, double datum) {
  constexpr double eps = 1e-6;
  std::ostringstream tel;
  tel.precision(10);
  tel << "Estuary\n0.0 0.0 0.0 " << cells.size() << "\n";
  for (size_t k = 0; k < cells.size(); ++k) {
    const Square& c = cells[k];
    std::vector<std::pair<double, int>> sides[4];  // north, east, south, west: (position along, id)
    for (size_t m = 0; m < cells.size(); ++m) {
      const Square& o = cells[m];
      if (m == k) continue;
      const double reach = 0.5 * (c.size + o.size) - eps;
      const bool along_x = std::fabs(o.x - c.x) < reach, along_y = std::fabs(o.y - c.y) < reach;
      const int id = static_cast<int>(m) + 1;
      if (along_x && std::fabs((o.y - 0.5 * o.size) - (c.y + 0.5 * c.size)) < eps) sides[0].push_back({o.x, id});
      if (along_y && std::fabs((o.x - 0.5 * o.size) - (c.x + 0.5 * c.size)) < eps) sides[1].push_back({o.y, id});
      if (along_x && std::fabs((o.y + 0.5 * o.size) - (c.y - 0.5 * c.size)) < eps) sides[2].push_back({o.x, id});
      if (along_y && std::fabs((o.x + 0.5 * o.size) - (c.x - 0.5 * c.size)) < eps) sides[3].push_back({o.y, id});
    }
    tel << k + 1 << ' ' << c.x << ' ' << c.y << ' ' << c.size << ' ' << c.size;
    for (auto& side : sides) {
      std::sort(side.begin(), side.end());
      side.resize(2, {0.0, 0});
      tel << ' ' << side[0].second << ' ' << side[1].second;
    }
    tel << ' ' << estuary_depth(c.x, c.y, datum) << "\n";
  }
  return tel.str();
}

// The estuary's forcing: at the west string an M2 tide of 1 m and a K1 of
// 0.25 m (120 degrees) bringing 30 ppt, at the east string a river of 30
// m^3/s at 0 ppt; salinity 15 ppt at the start, Manning's n 0.025,
// latitude 30.5, a ramp of 1 h; two wind stations, at (200, 300) 3.6
// rising to 12 m/s by 2 h, 12 to 6 h, easing to 6 at 100 h, from 270
// degrees turning to 250 by 2 h, 200 by 6 h, 180 at 100 h; at (2800, 300)
// 6 rising to 15.6 m/s by 4 h, easing to 12 at 100 h, from 300 turning to
// 280 by 4 h, 260 at 100 h. Water balance on, a day at `dt` s, the levels
// and salinity written every half hour.
template <class Dir>
std::string estuary_cards(const Dir& dir, const std::vector<int>& west, const std::vector<int>& east, double datum,
                          const char* scheme, int dt) {
  write_xmdf_groups(dir.file("strings.h5"),
                    {{"West", west, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {30.0f, 30.0f}}}},
                     {"East", east, {}, {{"Sal_Times", {0.0f, 100.0f}}, {"Salinity", {0.0f, 0.0f}}}}});
  dir.write("s0.xys", "XYS 1 4\n0 3.6\n2 12\n6 12\n100 6\n");
  dir.write("d0.xys", "XYS 2 4\n0 270\n2 250\n6 200\n100 180\n");
  dir.write("s1.xys", "XYS 3 3\n0 6\n4 15.6\n100 12\n");
  dir.write("d1.xys", "XYS 4 3\n0 300\n4 280\n100 260\n");
  std::ostringstream offset;
  offset << "    WSE_OFFSET " << datum << "\n";
  return "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 30.5\nWATER_BALANCE ON\nCALC_SALINITY ON\nSALINITY_IC 15\n"
         "TEMPORAL_SCHEME " + std::string(scheme) + "\nHYDRO_TIMESTEP " + std::to_string(dt) +
         " sec\nDURATION_RUN 24 hrs\nDURATION_RAMP 1 hrs\nTIME_LIST_1 1 0 24 0.5\nWSE_OUT_TIMES_LIST 1\n"
         "SALT_OUT_TIMES_LIST 1\n"
         "MET_STATION_BEGIN\n  NAME west\n  WIND_SPEED_CURVE s0.xys\n  WIND_DIRECTION_CURVE d0.xys\n"
         "  COORDINATES 200 300\nMET_STATION_END\n"
         "MET_STATION_BEGIN\n  NAME east\n  WIND_SPEED_CURVE s1.xys\n  WIND_DIRECTION_CURVE d1.xys\n"
         "  COORDINATES 2800 300\nMET_STATION_END\n"
         "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 West\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n" +
         (datum != 0.0 ? offset.str() : std::string()) +
         "  WSE_END\n  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n    CONSTITUENT K1 0.250 120.0\n"
         "  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
         "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 East\n  FLUX_BEGIN\n    FLUX_VALUE 30.0 m^3/s\n  FLUX_END\n"
         "BOUNDARY_END\n";
}

// The estuary on 6 x 3 cells of 200 m joined 1:2 to 18 x 6 cells of 100 m
// at x = 1.2 km, the level starting at the datum.
template <class Dir>
ProgramResult run_joint_estuary(const Dir& dir, double datum, const char* scheme, int dt) {
  std::vector<Square> cells;
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 6; ++i) cells.push_back({200.0 * i - 100.0, 200.0 * j - 100.0, 200.0});
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 18; ++i) cells.push_back({1150.0 + 100.0 * i, 100.0 * j - 50.0, 100.0});
  dir.write("run.tel", telescoping_text(cells, datum));
  std::ostringstream level;
  level << "DATASET\nOBJTYPE \"grid2d\"\nBEGSCL\nND " << cells.size() << "\nNC " << cells.size()
        << "\nNAME \"Water_Elevation\"\nTS 0 0.0\n";
  for (size_t c = 0; c < cells.size(); ++c) level << datum << "\n";
  dir.write("ic.dat", level.str() + "ENDDS\n");
  const std::string cards = estuary_cards(dir, {1, 7, 13}, {36, 54, 72, 90, 108, 126}, datum, scheme, dt);
  dir.write("run.qelcards", "QEL_VERSION 1.0\nTELESCOPING run.tel\nSTARTING_DATE_TIME 2011-07-21 00:00:00\n"
                            "INITIAL_CONDITION_FILE ic.dat\n" + cards + "END_PARAMETERS\n");
  return run_program(qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

// The estuary on a Cartesian grid of 30 x 6 cells of 100 m.
template <class Dir>
ProgramResult run_cartesian_estuary(const Dir& dir, double datum, const char* scheme, int dt) {
  const Basin b{30, 6, 100.0f, 100.0f,
                [datum](int i, int j) { return static_cast<float>(estuary_depth(100.0 * i - 50.0, 100.0 * j - 50.0, datum)); },
                [datum](int, int) { return datum; }};
  std::vector<int> west, east;
  for (int j = 1; j <= 6; ++j) {
    west.push_back(1 + 30 * (j - 1));
    east.push_back(30 * j);
  }
  return run_basin(dir, b, estuary_cards(dir, west, east, datum, scheme, dt));
}

}  // namespace

// Beside the river the wind held the water that floods the upper bank (the
// first cells past its edge) against the bank's slope, and the face form of
// a fall let each bank cell below that water pass it on up over the edge,
// the wind's push on the upper cell drawing it from the lower one, which
// held none: the cell was kept wet by the water above it and its level
// fell 1.2 m below its bed in eight hours, the balance booking the hole.
// When the channel beside it rose to the bank at 14.2 h its water poured
// into the hole through a face as deep as the channel, the outer iterations
// swung about it however short the step, and the run stopped "Model is
// divergent" (a pressure norm of 1.0978e-3 standing still against its
// maximum of 1e-3 at 2.344 s) on every grid. Water climbs over a fall's
// edge only from the water the lower cell holds over its own bed. The
// estuary runs its day on the joint and the Cartesian grid, under both
// schemes, at the card's 300 s and at 600 s, and 100 m below the datum:
// no step kept above its maxima, the water within 1e-5 % (1.5e-5 % at 600
// s under two levels on the Cartesian grid, where steps ended at their
// targets leave up to 0.3 m^3 each and one ended between its targets and
// maxima 0.8: 1.07e-5 % measured), the salinity written within what the sea
// and the river bring (three levels at 600 s within the 30.02 ppt their
// time term reaches on the Cartesian grid at 2 h as the sea's front
// crosses the first cells in a step or two: 30.0143 with this face's mend
// alone, 30.0156 once the held salt's bound and the face depth over a
// fall passed in proportion joined it).
TEST(EstuaryDayProgram, BanksFloodingBesideTheRiverRunTheirDay) {
  struct Row {
    bool joint;
    const char* scheme;
    int dt;
    double datum;
    double water = 1e-5;  // percent
  };
  const Row rows[] = {{true, "TWO-LEVEL", 300, 0.0},        {true, "TWO-LEVEL", 600, 0.0},
                      {true, "THREE-LEVEL", 300, 0.0},      {true, "THREE-LEVEL", 600, 0.0},
                      {false, "TWO-LEVEL", 300, 0.0},       {false, "TWO-LEVEL", 600, 0.0, 1.5e-5},
                      {false, "THREE-LEVEL", 300, 0.0},     {false, "THREE-LEVEL", 600, 0.0},
                      {true, "THREE-LEVEL", 600, -100.0},   {false, "TWO-LEVEL", 300, -100.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.joint ? "joint" : "Cartesian") + ", " + row.scheme + ", dt " + std::to_string(row.dt) +
                 ", datum " + std::to_string(row.datum));
    TempDir dir;
    const ProgramResult result = row.joint ? run_joint_estuary(dir, row.datum, row.scheme, row.dt)
                                           : run_cartesian_estuary(dir, row.datum, row.scheme, row.dt);
    ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 3000 ? result.output.size() - 3000 : 0);
    const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
    for (const std::string* text : {&result.output, &diag})
      EXPECT_EQ(text->find("above their maximum residuals"), std::string::npos) << "a step kept above its maxima";
    EXPECT_LT(std::fabs(last_balance(diag).percent), row.water);
    const auto salinity = dataset_steps(dir, "Salinity");
    ASSERT_EQ(salinity.size(), 49u) << "every half hour to 24 h";
    const float most = std::string(row.scheme) == "THREE-LEVEL" && row.dt == 600 ? 30.02f : 30.0f + 1e-4f;
    const auto [low, high] = written_wet_range(salinity);
    EXPECT_GE(low, -1e-4f);
    EXPECT_LE(high, most);
    EXPECT_GT(high, 29.0f) << "the sea came in";
    EXPECT_LT(low, 5.0f) << "the river came down";
    // The bank cell at x = 2.75 km, y = 150 m (the one that held a hole)
    // is written wet at high water and dry at low water.
    const auto wse = levels(dir);
    int bank_wet = 0, bank_dry = 0;
    const size_t bank = row.joint ? 51 : 57;
    for (const auto& step : wse) (written_wet(step[bank]) ? bank_wet : bank_dry) += 1;
    EXPECT_GT(bank_wet, 0);
    EXPECT_GT(bank_dry, 0);
  }
}
