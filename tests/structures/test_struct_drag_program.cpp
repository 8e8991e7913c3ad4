// Resistance structures (a rubble mound, a gate or weir of method 2) in a
// steady channel, run by the qel program: the flow they pass is the one
// their drag allows, nearly the same at every time step and under either
// scheme; one and four threads agree.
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

// The channel: 30 x 3 cells of 100 m, 3 m deep, Manning's n 0.025, its
// level held at 0.3 m on column 1 and at -0.5 m on column 30, ramped over
// half an hour, run for 6 h.
const Basin channel{30, 3, 100.0f, 100.0f, [](int, int) { return 3.0f; }};

// The flow of a steady 1-D balance of the same cells: from the level 0.3 m
// of column 1, each cell's slope n^2 u|u| / h^(4/3) plus the structure's
// drag carries the level to the next, and the flow is the one that ends at
// -0.5 m on column 30. The mound's Forchheimer drag (a + b|u|)u per unit
// length (a = 0.00891 s/m, b = 1.3251 s^2/m^2 for 0.5 m rock at porosity
// 0.4) stands whole in its cell and half in the cells across its faces; a
// method-2 structure's C^2 u|u| / h^(4/3) (C = 0.6) in its cell and the
// two across its forward and back faces, over the bed the structure raises
// (-2 m under the gate, -1 m under the weir).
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

std::string channel_cards(const std::string& structure, int levels, int dt) {
  return std::string("MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 30.5\nDURATION_RUN 6 hrs\nDURATION_RAMP 0.5 hrs\n") +
         (levels == 3 ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "TEMPORAL_SCHEME TWO-LEVEL\n") + "HYDRO_TIMESTEP " +
         std::to_string(dt) + " sec\n" + structure +
         "BOUNDARY_BEGIN\n CELLSTRING run.bid 1\n WSE_BEGIN\n  WSE_CONSTANT 0.3\n WSE_END\nBOUNDARY_END\n"
         "BOUNDARY_BEGIN\n CELLSTRING run.bid 2\n WSE_BEGIN\n  WSE_CONSTANT -0.5\n WSE_END\nBOUNDARY_END\n"
         "TIME_LIST_1 1 0 6 6\nWSE_OUT_TIMES_LIST 1\nVEL_OUT_TIMES_LIST 1\n";
}

const std::string mound = "RUBBLE_MOUND 1 3 15 45 75 0.5 0.4 1\n";
const std::string gate = "TIDE_GATE 1 3 16 46 76 1.0 1.0 1.0 2 0.6 0.6 1.0 -2.0 2\nTIDE_GATE_OPERATION_SCHEDULE 4 0\n";
const std::string weir = "WEIR 1 3 16 46 76 1.0 1.0 1.0 2 1 0.6 0.6 -1.0 2\n";

// The flow through column i at the last output, sum of u h dy, m^3/s.
double column_flow(const RunDir& dir, int i) {
  const auto eta = levels(dir).back();
  const auto vel = dataset_steps(dir, "Current_Velocity").back();
  double q = 0.0;
  for (int j = 1; j <= 3; ++j) {
    const size_t c = channel.at(i, j);
    q += vel[2 * c] * (double(eta[c]) + 3.0) * 100.0;
  }
  return q;
}

}  // namespace

// The steady channel with a rubble mound across column 15, or a method-2
// gate or weir across column 16: the flow through it at 6 h is nearly the
// same at steps of 30 to 600 s under either scheme (within 3 %), nearly
// the same at columns 5, 10 and 25 (the cells' velocities, within 3 %;
// downstream of the structure the water leaves in a jet along the middle
// row, whose cell velocities sum to less than the faces pass), and the flow
// the drag law allows: the mound
// and the gate within 10 % of it, the weir between 0.6 and 1.1 times it
// (the law takes each cell's slope at its upstream level; over the weir,
// where the depth halves within the cell, the model's cell stands at its
// middle level, whose drag passes 0.74 of the law's flow). The structures'
// drag stood only in the momentum's own sinks, not in the diagonal the
// pressure correction and the face fluxes read: the faces passed what the
// time term alone held back, 2 to 8 times the drag's flow, more as the
// step grew (the mound 124.9 m^3/s at 30 s and 376.4 at 600 s, the gate
// 191.0 and 401.6, the weir 189.8 and 395.7; the law 47.3, 124.0, 62.3).
TEST(StructDragProgram, ResistanceStructuresPassTheFlowTheirDragAllowsAtEveryStep) {
  struct Kind {
    const char* name;
    const std::string& cards;
    double low, high;  // of the flow over the drag law's
  };
  const Kind kinds[] = {{"mound", mound, 0.9, 1.1}, {"gate", gate, 0.9, 1.1}, {"weir", weir, 0.6, 1.1}};
  TempDir root;
  for (const Kind& k : kinds) {
    const double law = drag_law(k.name);
    for (int levels : {2, 3}) {
      std::vector<double> flows;
      for (int dt : {30, 120, 600}) {
        const std::string name = std::string(k.name) + "_" + std::to_string(levels) + "_" + std::to_string(dt);
        SCOPED_TRACE(name);
        RunDir dir(root, name);
        dir.write("run.bid", bid_text({{1, 31, 61}, {30, 60, 90}}));
        const auto result = run_basin(dir, channel, channel_cards(k.cards, levels, dt));
        ASSERT_EQ(result.exit_status, 0) << result.output.substr(result.output.size() > 2000 ? result.output.size() - 2000 : 0);
        const double q = column_flow(dir, 5);
        for (int i : {10, 25}) EXPECT_NEAR(column_flow(dir, i) / q, 1.0, 0.03) << "column " << i;
        EXPECT_GE(q / law, k.low) << q << " m^3/s against " << law;
        EXPECT_LE(q / law, k.high) << q << " m^3/s against " << law;
        flows.push_back(q);
      }
      const auto [least, most] = std::minmax_element(flows.begin(), flows.end());
      EXPECT_LT(*most / *least - 1.0, 0.03) << k.name << " under " << levels << " levels: " << *least << " to " << *most;
    }
  }
}

// One and four threads (the loops on the team) write the same fields for
// the mound channel and the gate channel.
TEST(StructDragProgram, StructureChannelsAreTheSameOnOneAndFourThreads) {
  const TeamOnEveryGrid team;
  TempDir root;
  for (const std::string* structure : {&mound, &gate}) {
    std::vector<std::vector<float>> fields[2];
    for (int run = 0; run < 2; ++run) {
      const std::string threads = run == 0 ? "1" : "4";
      RunDir dir(root, (structure == &mound ? "mound_" : "gate_") + threads);
      dir.write("run.bid", bid_text({{1, 31, 61}, {30, 60, 90}}));
      const auto result = run_basin(dir, channel, "NUM_THREADS " + threads + "\n" + channel_cards(*structure, 2, 120));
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
// at their porosity.
TEST(StructDragProgram, TideThroughARubbleMoundKeepsItsWaterInTheBalance) {
  TempDir root;
  for (const int scheme : {2, 3})
    for (const int dt : {60, 300}) {
      const std::string name = std::to_string(scheme) + "_" + std::to_string(dt);
      SCOPED_TRACE(name);
      RunDir dir(root, name);
      dir.write("run.bid", bid_text({{1, 31, 61}}));
      const auto result = run_basin(
          dir, channel,
          mound + "MANNINGS_N_CONSTANT 0.025\nAVERAGE_LATITUDE 30.5\nDURATION_RUN 13 hrs\nDURATION_RAMP 0.5 hrs\n" +
              (scheme == 3 ? "TEMPORAL_SCHEME THREE-LEVEL\n" : "TEMPORAL_SCHEME TWO-LEVEL\n") + "HYDRO_TIMESTEP " +
              std::to_string(dt) +
              " sec\nWATER_BALANCE ON\nTIME_LIST_1 1 0 13 13\nWSE_OUT_TIMES_LIST 1\n"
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
