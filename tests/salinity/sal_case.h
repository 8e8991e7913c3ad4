// A salt channel for the salinity runs: 12 x 3 telescoping cells of 100 m,
// 2 m deep at the west end and 0.25 m deeper a column, fed at its west end
// by a flux boundary and open at its east end to a water level of 0 m. Both
// boundaries are XMDF cell strings of strings.h5 ("Inflow", "Outflow") whose
// groups carry the salinity series.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "boundary/bnd_file_fixture.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

namespace qel::test {

inline constexpr int channel_ni = 12, channel_nj = 3;

// The input-grid cells of column i.
inline std::vector<int> channel_column(int i) {
  std::vector<int> cells;
  for (int j = 1; j <= channel_nj; ++j) cells.push_back(i + channel_ni * (j - 1));
  return cells;
}

using SalSeries = std::vector<std::pair<std::string, std::vector<float>>>;

// A series of salinity: "Sal_Times" and "Salinity".
inline SalSeries sal_series(std::vector<float> times, std::vector<float> values) {
  return {{"Sal_Times", std::move(times)}, {"Salinity", std::move(values)}};
}

// The channel's grid, strings.h5 with the two series, and run.qelcards with
// `cards` before the boundary blocks in `dir` (a TempDir or a RunDir).
// `inflow_string` replaces the inflow's cell-string line when given.
template <class Dir>
void write_channel(const Dir& dir, const std::string& cards, const SalSeries& inflow,
                          const SalSeries& outflow, const std::string& inflow_string = "") {
  dir.write("run.tel", tel_grid_text(channel_ni, channel_nj));
  XmdfGroupFixture in{"Inflow", channel_column(1), {}, inflow};
  XmdfGroupFixture out{"Outflow", channel_column(channel_ni), {}, outflow};
  write_xmdf_groups(dir.file("strings.h5"), {in, out});
  dir.write("run.qelcards",
            "STARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 300 sec\nDURATION_RAMP 0.25 hrs\n"
            "AVERAGE_LATITUDE 30.5\nMANNINGS_N_CONSTANT 0.025\n" +
                cards + "BOUNDARY_BEGIN\n  " +
                (inflow_string.empty() ? std::string("CELLSTRING strings.h5 Inflow") : inflow_string) +
                "\n  FLUX_BEGIN\n    FLUX_CONSTANT 60.0\n    FLUX_UNITS m^3/s\n  FLUX_END\nBOUNDARY_END\n"
                "BOUNDARY_BEGIN\n  CELLSTRING strings.h5 Outflow\n  WSE_BEGIN\n    WSE_CONSTANT 0.0\n  WSE_END\n"
                "BOUNDARY_END\nEND_PARAMETERS\n");
}

}  // namespace qel::test
