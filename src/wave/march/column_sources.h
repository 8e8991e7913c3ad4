// column_sources.h - the breaking formulas of the column solution and the
// forward-reflection lookups of its edge rows.
#pragma once

// Breaking dissipation rate d (1/s, >= 0) of row k of the row values (grid row
// r, cell code `code`, column i); each sets dissw and ibrk of the cell.
void BREAK_DISS_SLOPE(float& d, int code, int i, int k, int r, float u, float v);  // by the bed slope
void BREAK_DISS_STEEP(float& d, int code, int i, int k, int r);                    // by the steepness
void BREAK_DISS_RMS(float& d, int code, int i, int k, int r);                      // of the rms height

// Coefficient and angle (degrees) of the forward-reflection cell (i, r); 0
// when the cell is not in the list.
float REFL_COEF(int i, int r);
float REFL_ANGLE(int i, int r);

namespace qel::wave {

// The peak frequency and the period of the sea of row r of the column just
// solved (the period of its breaking limit).
struct RowPeriod {
  float fp = 0.0f;      // peak frequency, between the bins, Hz
  float period = 0.0f;  // energy period Tm-1,0, s
};
RowPeriod row_period_of_column(int r);

// The breaking rate of every row of a segment by the formula of iwvbk, in dbrk.
void row_breaking(int i, int js, int je);

// The rows of a segment that row_breaking marks as held to their limit (where
// steepness sets it, or the bed does not rise), once column i is solved: the
// kernel weighs the column's own height against the limit of its sea's
// period, and its loss is taken from the sea's peak up (the forward face and
// a swell below keep their energy), no lower than where breaking starts.
void hold_seas_to_limit(int i, int js, int je);

// How far a sea given in the input runs with the wind of direction wdir
// (radians): cos^10 of half the angle between the given sea's peak and the
// wind; 1 along the wind, 0.24 at 60 degrees (1 less it, how far it crosses).
float given_sea_along(float wdir);

}  // namespace qel::wave
