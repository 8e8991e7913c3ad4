// column_solvers.h - the solvers of the column system of one segment and
// frequency (built by WAVE_COEF in the work of the calling thread).
#pragma once

#include "base/team_choice.h"

// Each writes the solution into wcol for the rows js..je and the active bins,
// or leaves wcol at the incoming action and sets iflag (1 a structural fault,
// 2 no convergence or a non-finite solution) with a console line. i is used
// only in those lines.
void GSR(int i, int js, int je, int nunk, int& iflag);        // Gauss-Seidel relaxation by blocks of rows
void GSM_SOLVE(int i, int js, int je, int nunk, int& iflag);  // serial Gauss-Seidel
void ADI_SOLVE(int i, int js, int je, int nunk, int& iflag);  // line solves along bins, then rows

namespace qel::wave {
// Rows of a block of GSR's sweep (the partition does not depend on the thread count).
inline constexpr int gsr_block_rows = 16;
// Systems of fewer unknowns sweep their blocks on the calling thread. A
// sweep of a few thousand unknowns takes microseconds, about what it takes
// to wake the threads and meet them at its end. Measured with
// qel_bench_wave_serial_frequencies on a quiet machine, four threads gained
// only from about 18,000 unknowns (500 rows of 35 bins) on.
inline constexpr int gsr_parallel_unknowns_default = 16384;
inline int gsr_parallel_unknowns = gsr_parallel_unknowns_default;
// The team of a larger system's sweeps: chosen by the times of the solves
// before (per unknown and sweep), since on a machine shared with other work a team
// that waits at the end of every sweep for a thread without a core makes
// the sweep several times slower than one thread.
inline qel::TeamChoice gsr_choice{qel::TeamChoice::Ladder::quarters};
// Columns of less work (rows x active bins x frequencies) solve their
// frequencies on the calling thread; larger columns share them among a team
// chosen by the times of the columns before (per unit of that work).
inline constexpr int column_share_min_work_default = 4096;
inline int column_share_min_work = column_share_min_work_default;
inline qel::TeamChoice column_choice{qel::TeamChoice::Ladder::quarters};
// The largest team that shared the frequencies of a column or the sweeps of a
// solve in the current wave model call (1: every column ran on one thread).
// A run alone under the team setting of the tests reports it at its end.
inline int largest_team = 1;
inline void note_team(int team) { largest_team = team > largest_team ? team : largest_team; }
}  // namespace qel::wave
