// column_solvers.h - the solvers of the column system of one segment and
// frequency (built by WAVE_COEF in the work of the calling thread).
#pragma once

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
}  // namespace qel::wave
