// wavenumbers.h - the linear dispersion relation with a current, and the
// wave numbers and propagation speeds of a column segment.
#pragma once

#include <cmath>

// Phase speed c and group velocity cg (relative to the water), intrinsic
// frequency sg and wave number wk of direction th (rad), depth h (m), current
// (u, v) (m/s) and absolute angular frequency om (rad/s): sg^2 = g k tanh(k h)
// with sg = om - k un, on the branch of travelling waves (sg > 0, cg + un > 0).
// Never fails outward: where the current blocks the waves (no such root) the
// current-free answer is returned.
void WAVENUMBER_CUR(float th, float h, float u, float v, float om, float& c, float& cg, float& sg, float& wk);

// sig, wkn of column i and sigp of column i - 1 for the rows js..je of a
// segment, frequency index f.
void COLUMN_WAVENUMBERS(int i, int js, int je, int f);

// Phase and group speeds on the two corner lines of column i for frequency
// fr (Hz), and the values of each row for its mean wave direction.
void COLUMN_CELERITIES(int i, int js, int je, float fr);

namespace qel::wave {

// A current slower than this (m/s) leaves the wave numbers as in still water.
constexpr float still_water_current = 0.01f;
inline bool still_water(float u, float v) { return std::sqrt(u * u + v * v) < still_water_current; }

// cg / c of k h: 1/2 + k h / sinh(2 k h), tending to 1/2 in deep water.
float group_ratio(float kh);

// The parts of WAVENUMBER_CUR, for callers that solve many directions of one
// depth and frequency: the current-free part once, then each direction.
struct Dispersion {
  float h = 0.0f, om = 0.0f;
  float kh0 = 0.0f, k0 = 0.0f;                 // current-free start
  float c_a = 0.0f, cg_a = 0.0f, sg_a = 0.0f;  // k0 through the relation (no iteration)
  float c_b = 0.0f, cg_b = 0.0f, sg_b = 0.0f;  // the current-free answer (sg = om)
};
// Which answer a direction took: k0 through the relation, the current-free
// answer, or the iterated wave number.
enum class WavePath { start, current_free, iterated };

void current_free(float h, float om, Dispersion& d);
// True when the current (u, v) changes the answer of no direction: every
// direction then takes k0 through the relation (the `start` answer).
bool same_for_all_directions(const Dispersion& d, float u, float v);
WavePath with_current(const Dispersion& d, float th, float cos_th, float sin_th, float u, float v, float& c, float& cg,
                      float& sg, float& wk);

// The two halves of COLUMN_CELERITIES: the corner speeds (for the frequency)
// and the row values (which depend on the row's period, not on the frequency).
void corner_celerities(int i, int js, int je, float fr);
void row_celerities(int i, int js, int je);

// The period of the values of row r in column i (its celerity, wave length
// and frequency for the breaking, the period of its sources): in column 1
// the peak period of the spectrum (1 s without water); further on the peak
// period of the previous column, or that column's energy period Tm-1,0 where
// it is longer. A sea of two peaks, a swell under a young wind sea, has its
// largest bin in the wind sea's top frequencies as soon as that sea outgrows
// the swell's peak bin: with the peak period alone the row would be held to
// the short sea's wave length, and the breaking limit of a seventh of it
// would strip the whole spectrum, swell included. The energy period weighs
// both seas by their energy and does not flip. The backward-reflection march
// keeps the forward march's periods.
float row_period(int i, int r);


}  // namespace qel::wave
