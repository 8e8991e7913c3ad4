// Resistance structures (a rubble mound, a gate or weir of method 2) in a
// steady channel, run by the qel program: the flow they pass is the one
// their drag allows, nearly the same at every time step and under either
// scheme, and it leaves them spread over the channel's rows as it came;
// one and four threads agree.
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

// The channel: 30 cells of 100 m by `rows` across, 3 m deep, Manning's n
// 0.025, its level held at 0.3 m on column 1 and at -0.5 m on column 30,
// ramped over half an hour.
Basin channel_of(int rows) { return Basin{30, rows, 100.0f, 100.0f, [](int, int) { return 3.0f; }}; }
const Basin channel = channel_of(3);

// The flow of a steady 1-D balance of the same cells (3 rows): from the
// level 0.3 m of column 1, each cell's slope n^2 u|u| / h^(4/3) plus the
// structure's drag carries the level to the next, and the flow is the one
// that ends at -0.5 m on column 30. The mound's Forchheimer drag (a +
// b|u|)u per unit length (a = 0.00891 s/m, b = 1.3251 s^2/m^2 for 0.5 m
// rock at porosity 0.4) stands whole in its cell and half in the cells
// across its faces; a method-2 structure's C^2 u|u| / h^(4/3) (C = 0.6) in
// its cell and the two across its forward and back faces, over the bed the
// structure raises (-2 m under the gate, -1 m under the weir).
double drag_law(const std::string& kind) {
  const auto end_level = [&](double Q) {
    double eta = 0.3;
    for (int i = 1; i <= 29; ++i) {
      const double z = kind == "gate" && i == 16 ? -2.0 : kind == "weir" && i == 16 ? -1.0 : -3.0;
      const double h = eta - z;
      if (h <= 0.01) return -1e9;
      const double u = Q / (300.0 * h);
      double s = 0.025 * 0.025 * u * std::fabs(u) / std::pow(h, 4.0 / 3.0);
      if (kind == "mound") s += (i == 15 ? 1.0 : i == 14 || i == 16 ? 0.5 : 0.0) * (0.00891 + 1.3251 * std::fabs(u)) * u;
      if (kind != "mound" && i >= 15 && i <= 17) s += 0.36 * u * std::fabs(u) / std::pow(h, 4.0 / 3.0);
      eta -= 100.0 * s;
    }
    return eta;
  };
  double lo = 0.0, hi = 5000.0;
  for (int n = 0; n < 100; ++n) (end_level(0.5 * (lo + hi)) > -0.5 ? lo : hi) = 0.5 * (lo + hi);
  return lo;
}

// The cards of the channel run for `hours`, at the latitude given, with
// its restart block written at the end.
std::string channel_cards(const std::string& structure, int levels, int dt, int hours = 6,
                          const std::string& latitude = "30.5") {
  const std::string h = std::to_string(hours);
  return "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE " + latitude + "\nDURATION_RUN " + h +
         " hrs\nDURATION_RAMP 0.5 hrs\n" +
         (levels == 3 ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "TEMPORAL_SCHEME TWO-LEVEL\n") + "HYDRO_TIMESTEP " +
         std::to_string(dt) + " sec\n" + structure +
         "BOUNDARY_BEGIN\n CELLSTRING run.bid 1\n WSE_BEGIN\n  WSE_CONSTANT 0.3\n WSE_END\nBOUNDARY_END\n"
         "BOUNDARY_BEGIN\n CELLSTRING run.bid 2\n WSE_BEGIN\n  WSE_CONSTANT -0.5\n WSE_END\nBOUNDARY_END\n"
         "TIME_LIST_1 1 0 " + h + " " + h + "\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\nHOT_START_TIME " + h + "\n";
}

// A structure across every row of one column: its card's cells, and for a
// gate or weir one distribution factor of 1 per cell.
std::string across(int column, int rows, bool factors) {
  std::string cells = std::to_string(rows), ones;
  for (int j = 1; j <= rows; ++j) {
    cells += " " + std::to_string(column + 30 * (j - 1));
    ones += " 1.0";
  }
  return cells + (factors ? ones : "");
}
std::string mound_of(int rows) { return "RUBBLE_MOUND 1 " + across(15, rows, false) + " 0.5 0.4 1\n"; }
std::string gate_of(int rows) {
  return "TIDE_GATE 1 " + across(16, rows, true) + " 2 0.6 0.6 1.0 -2.0 2\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n";
}
std::string weir_of(int rows) { return "WEIR 1 " + across(16, rows, true) + " 2 1 0.6 0.6 -1.0 2\n"; }
const std::string mound = mound_of(3);
const std::string gate = gate_of(3);

// The cell strings of the held levels: column 1 and column 30.
std::string channel_bid(int rows) {
  std::vector<int> west, east;
  for (int j = 1; j <= rows; ++j) {
    west.push_back(1 + 30 * (j - 1));
    east.push_back(30 * j);
  }
  return bid_text({west, east});
}

// The flow through column i at the last output from the written cell
// velocities, sum of u h dy, m^3/s.
double column_flow(const RunDir& dir, const Basin& b, int i) {
  const auto eta = levels(dir).back();
  const auto vel = dataset_steps(dir, "Current_Velocity").back();
  double q = 0.0;
  for (int j = 1; j <= b.nj; ++j) {
    const size_t c = b.at(i, j);
    q += vel[2 * c] * (double(eta[c]) + 3.0) * 100.0;
  }
  return q;
}

// The discharges through the east faces of column i from the restart
// block (the face fluxes the salt and the sediment move with), by row.
std::vector<double> east_discharges(const RunDir& dir, const Basin& b, int i) {
  const std::string hot = dir.file("Hot_Start.h5");
  const auto flux = h5::values<float>(hot, "/Restart/Flow/flux");
  const size_t faces = flux.size() / h5::values<int>(hot, "/Restart/Flow/iwet").size();
  EXPECT_EQ(faces, 4u);  // per cell, north, east, south, west
  std::vector<double> q;
  for (int j = 1; j <= b.nj; ++j) q.push_back(flux.at(b.at(i, j) * faces + 1));
  return q;
}

}  // namespace

// The steady channel with a rubble mound across column 15, or a method-2
// gate or weir across column 16, on 3 rows and on 9 (900 m wide), run for
// 2 h, steady from 1.5 h (under three levels, whose slosh of the channel
// decays slowly, 3 h, and 4 h at steps of 30 and 60 s, where the flow
// still swings by 8 % at 2 h and by 1 % at 4 h):
// - the flow through it is nearly the same at steps of 30 to 600 s under
//   either scheme (within 2 %: the mound 46.6 to 47.1 m^3/s, the gate 114.7
//   to 115.2, the weir 45.8 to 46.7 on 3 rows) and the flow its drag allows:
//   against the test's own 1-D law (drag_law: each cell's slope taken at its
//   upstream level), the mound 0.985 to 0.996 of it, the gate 0.925 to
//   0.929, the weir 0.735 to 0.750 (over the weir, where the depth halves
//   within the cell, the model's cell stands at its middle level, whose drag
//   passes less). Each flow is held within 1 % of those ratios' middle (the
//   weir within 2 %), so that a drag 3 % off is seen;
// - each row's discharge through every east face from the first column
//   past the drag to column 27 is within 10 % of the column's mean, and at
//   latitude 0, where the held levels do not lean across the channel, on
//   every column; the written velocities agree with the flow at columns 5,
//   10 and 25 to 3 % (within two cells of the structure their columns read
//   0.82 to 1.25 of it, the weir's cells beside its crest 1.5: the cells'
//   velocities there are not its discharge).
// The first cell past the drag took half the structure's fall across their
// shared face into its pressure gradient, which no drag held back: at a
// step of 600 s it ran at 0.45 m/s where 0.06 crossed, and the plain faces
// downstream carried its momentum on as a jet along one row with reverse
// flow beside it (the mound's middle row 112.6 m^3/s on column 17, each
// wall row -32.0; shares -2.2 to 7.4 on 3 rows, three jets on 9), from a
// step of 120 s, more as the step grew. Before that, the structures' drag
// stood only in the momentum's own sinks, not in the diagonal the pressure
// correction and the face fluxes read, and the faces passed 2 to 8 times
// the drag's flow.
TEST(StructDragProgram, ResistanceStructuresPassTheFlowTheirDragAllowsAtEveryStep) {
  struct Case {
    const char* name;
    std::string cards;
    double law;        // m^3/s
    double ratio;      // the flow over the law, the middle of those of every step and scheme
    double tolerance;  // of the flow over that
    int rows;
    const char* latitude;
    std::vector<int> steps;  // s
    int first, last;         // the columns whose east faces share the flow evenly
  };
  const std::vector<int> every{30, 60, 120, 300, 600};
  const double mound_law = drag_law("mound"), gate_law = drag_law("gate"), weir_law = drag_law("weir");
  const Case cases[] = {
      {"mound", mound, mound_law, 0.9905, 0.01, 3, "30.5", every, 17, 27},
      {"gate", gate, gate_law, 0.9269, 0.01, 3, "30.5", every, 18, 27},
      {"weir", weir_of(3), weir_law, 0.7422, 0.02, 3, "30.5", every, 18, 27},
      {"mound9", mound_of(9), 3.0 * mound_law, 0.9908, 0.01, 9, "30.5", every, 17, 27},
      {"gate9", gate_of(9), 3.0 * gate_law, 0.9268, 0.01, 9, "30.5", every, 18, 27},
      {"mound9_lat0", mound_of(9), 3.0 * mound_law, 0.9884, 0.01, 9, "0", {30, 600}, 1, 29},
  };
  TempDir root;
  for (const Case& k : cases) {
    const Basin b = channel_of(k.rows);
    for (int levels : {2, 3}) {
      std::vector<double> flows;
      for (int dt : k.steps) {
        const std::string name = std::string(k.name) + "_" + std::to_string(levels) + "_" + std::to_string(dt);
        SCOPED_TRACE(name);
        RunDir dir(root, name);
        dir.write("run.bid", channel_bid(k.rows));
        const int hours = levels == 2 ? 2 : dt <= 60 ? 4 : 3;
        const auto result = run_basin(dir, b, channel_cards(k.cards, levels, dt, hours, k.latitude));
        ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
        const double q = column_flow(dir, b, 5);
        for (int i : {10, 25}) EXPECT_NEAR(column_flow(dir, b, i) / q, 1.0, 0.03) << "column " << i;
        EXPECT_NEAR(q / k.law / k.ratio, 1.0, k.tolerance) << q << " m^3/s against " << k.law;
        flows.push_back(q);
        double least = 1e9, most = -1e9;  // of the rows' shares
        for (int i = k.first; i <= k.last; ++i) {
          const auto rows = east_discharges(dir, b, i);
          double mean = 0.0;
          for (const double r : rows) mean += r / k.rows;
          for (const double r : rows) {
            least = std::min(least, r / mean);
            most = std::max(most, r / mean);
          }
        }
        EXPECT_GT(least, 0.9) << "rows' shares " << least << " to " << most << " on columns " << k.first << " to "
                              << k.last;
        EXPECT_LT(most, 1.1) << "rows' shares " << least << " to " << most << " on columns " << k.first << " to "
                             << k.last;
      }
      const auto [least, most] = std::minmax_element(flows.begin(), flows.end());
      EXPECT_LT(*most / *least - 1.0, 0.02) << k.name << " under " << levels << " levels: " << *least << " to " << *most;
    }
  }
}

// One and four threads (the loops on the team) write the same fields for
// the mound channel and the gate channel at a step of 120 s, and for the
// mound across 9 rows at 300 s, where the discharge left it as jets.
TEST(StructDragProgram, StructureChannelsAreTheSameOnOneAndFourThreads) {
  const TeamOnEveryGrid team;
  TempDir root;
  struct Case {
    const char* name;
    std::string cards;
    int rows, dt, hours;
  };
  const Case cases[] = {{"mound", mound, 3, 120, 6}, {"gate", gate, 3, 120, 6}, {"mound9", mound_of(9), 9, 300, 3}};
  for (const Case& c : cases) {
    std::vector<std::vector<float>> fields[2];
    for (int run = 0; run < 2; ++run) {
      const std::string threads = run == 0 ? "1" : "4";
      RunDir dir(root, std::string(c.name) + "_" + threads);
      dir.write("run.bid", channel_bid(c.rows));
      const auto result = run_basin(dir, channel_of(c.rows),
                                    "NUM_THREADS " + threads + "\n" + channel_cards(c.cards, 2, c.dt, c.hours));
      ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
      EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find("Team Threshold (QEL_TEAM_MIN_CELLS):  0 cells"),
                std::string::npos);
      fields[run] = solution_values(dir);
    }
    expect_same_values(fields[0], fields[1]);
  }
}

// A rubble mound across column 15 of the channel closed at its east end,
// under an M2 tide of 0.5 m for 13 h at steps of 60 and 300 s: the mound's
// rock holds no water, so its cells store the rise of their level over the
// porosity's share of their area (0.4), as continuity has them store it.
// The water balance counted their whole area, and reported the tide's
// filling and emptying of the rock as an error of the step (-0.17 % of the
// water moved). The balance closes under either scheme, and the storage it
// prints under two levels is that of the written levels, the mound's cells
// at their porosity. Under rain of 36 mm/h and evaporation of 12 mm/h the
// same: the rain falls on the whole of a mound cell, rock and pores, and
// fills its pores, whose level rises by the rain over the porosity, and
// the evaporation leaves the pores' surface. (The level rose by the rain
// alone, as in open water, so that the pores took 0.4 of what fell on the
// rock and the rest was lost, and the balance booked the evaporation over
// the rock too: it was short by 0.6 of the rain on the mound.)
TEST(StructDragProgram, TideThroughARubbleMoundKeepsItsWaterInTheBalance) {
  TempDir root;
  for (const bool rain : {false, true})
    for (const int scheme : {2, 3})
      for (const int dt : {60, 300}) {
        const std::string name = std::string(rain ? "rain_" : "") + std::to_string(scheme) + "_" + std::to_string(dt);
        SCOPED_TRACE(name);
        RunDir dir(root, name);
        dir.write("run.bid", bid_text({{1, 31, 61}}));
        const auto result = run_basin(
            dir, channel,
            mound + "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 30.5\nDURATION_RUN 13 hrs\nDURATION_RAMP 0.5 hrs\n" +
                (scheme == 3 ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "TEMPORAL_SCHEME TWO-LEVEL\n") + "HYDRO_TIMESTEP " +
                std::to_string(dt) + (rain ? " sec\nRAIN_VALUE 0.036 m/hr\nEVAPORATION_VALUE 0.012 m/hr" : " sec") +
                "\nWATER_BALANCE ON\nTIME_LIST_1 1 0 13 13\nWSE_OUT_TIMES_LIST 1\n"
                "BOUNDARY_BEGIN\n  CELLSTRING run.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
                "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 0.5 0.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n");
        ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
        const std::string diag = read_file(dir.file("QEL_DIAG.txt"));
        const auto balance = last_balance(diag);
        ASSERT_EQ(balance.cumulative.size(), 5u);
        // The water the tide moved through the boundary, both ways.
        double moved = 0.0;
        {
          std::istringstream lines(diag);
          bool first = true;
          for (std::string line; std::getline(lines, line);)
            if (line.rfind(" Current ", 0) == 0 && line.find("Percent") == std::string::npos) {
              std::istringstream v(line.substr(9));
              double s, e;
              v >> s >> e;
              if (!first) moved += std::fabs(e);
              first = !first;
            }
        }
        ASSERT_GT(moved, 1.0e6);
        EXPECT_NEAR(balance.cumulative[4], 0.0, 1e-6 * moved) << "of " << moved << " m^3 moved";
        // Under three levels the printed storage is the time term's, which
        // holds a share of the last step's change beyond the levels.
        if (scheme == 3) continue;
        const auto eta = levels(dir);
        ASSERT_EQ(eta.size(), 2u);
        double stored = 0.0;
        for (int j = 1; j <= 3; ++j)
          for (int i = 1; i <= 30; ++i) {
            const size_t c = channel.at(i, j);
            stored += (i == 15 ? 0.4 : 1.0) * channel.area() * (double(eta[1][c]) - eta[0][c]);
          }
        EXPECT_NEAR(balance.cumulative[0], stored, 1e-3 * std::fabs(stored) + 1.0) << "storage printed and written";
      }
}

// The channel closed, with the mound across column 15, released from a
// level tilted by 0.3 m cos(pi x / L) at the datum and 100 m below it, for
// 3 h at steps of 60 and 300 s under either scheme: the water balance
// closes to round-off of the 9e6 and 9e7 m^3 it holds. The mound's
// correction of continuity formed its cells' change of level from the
// pressures without the remainders below their last digits (under three
// levels as tcoef1 p - tcoef2 p1 + tcoef3 p2, whose products cancel), so
// that 100 m below the datum their water walked by the round-off of a
// pressure near 1000: 0.78 m^3 in 3 h under three levels at 60 s.
TEST(StructDragProgram, ClosedChannelWithARubbleMoundKeepsItsWaterAtAnyDatum) {
  TempDir root;
  for (const double datum : {0.0, -100.0})
    for (const int scheme : {2, 3})
      for (const int dt : {60, 300}) {
        const std::string name =
            std::to_string(static_cast<int>(-datum)) + "_" + std::to_string(scheme) + "_" + std::to_string(dt);
        SCOPED_TRACE(name);
        RunDir dir(root, name);
        const Basin b{30, 3, 100.0f, 100.0f, [=](int, int) { return static_cast<float>(3.0 - datum); },
                      [=](int i, int) { return datum + 0.3 * std::cos(pi * (i - 0.5) / 30.0); }};
        const auto result = run_basin(dir, b,
                                      mound + "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 30.5\nDURATION_RUN 3 hrs\n" +
                                          (scheme == 3 ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "TEMPORAL_SCHEME TWO-LEVEL\n") +
                                          "HYDRO_TIMESTEP " + std::to_string(dt) + " sec\nWATER_BALANCE ON\n");
        ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
        const auto balance = last_balance(read_file(dir.file("QEL_DIAG.txt")));
        ASSERT_EQ(balance.cumulative.size(), 5u);
        EXPECT_NEAR(balance.cumulative[4], 0.0, 0.05) << "m^3 of " << 9e4 * (3.0 - datum);
      }
}
