// column_sources.cpp - breaking formulas of the column rows and the
// forward-reflection lookups.
//
// Every formula gives a rate D (1/s) that enters the diagonal of the column
// system for all direction bins of the row, and records the cell's breaking
// flag and dissipation for the outputs. The common function
// Q(q) = (1 + pi q / 4) exp(-pi q / 4) (0 beyond q = 25) is the share of
// waves higher than a height whose squared ratio to the row's height is q.
#include "wave/march/column_sources.h"

#include <algorithm>
#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "coupling/breaking_dissipation.h"
#include "wave/march/wavenumbers.h"

namespace W = WAVE_MODEL_DATA;

namespace {

constexpr float g = 9.806f;

float share_above(float q) {
  if (q > 25.0f) return 0.0f;
  const float a = W::pi * q / 4.0f;
  return (1.0f + a) * std::exp(-a);
}

// D from the breaking height Hb and its change over the step delta.
float rate_from_band(float hb, float delta, int k, int r) {
  const float hp = (hb + delta) * 1.6f / W::hrow(r), hm = (hb - delta) * 1.6f / W::hrow(r);
  const float qp = share_above(hp * hp), qm = share_above(hm * hm);
  return (qm - qp) / (1.0f - qp) * W::cpmr(k) / W::dxs;
}

}  // namespace

void BREAK_DISS_SLOPE(float& d, int code, int i, int k, int r, float u, float v) {
  (void)code;
  const float s = W::slpr(k);
  if (s < 0.0f) {
    d = 0.0f;
    W::ibrk(i, r) = 0;
    W::dissw(i, r) = 0.0f;
    return;
  }
  const float l0 = W::wlen0, tp = W::tpeak;
  float gamma = 1.0f;
  if (u < 0.0f) {
    // An opposing current lowers the breaker height.
    const float x = std::sqrt(u * u + v * v) * l0 * std::pow(s, 0.25f) / (96.15763f * tp * tp * tp);
    if (x >= 0.0005f) gamma = x < 0.0024f ? 1.13f - 260.0f * x : 0.506f;
  }
  const float slope_term = 1.0f + 15.0f * std::pow(s, 4.0f / 3.0f);
  const float e = std::exp(-4.712389f * W::hmr(k) * slope_term / l0);
  const float hb = 0.17f * l0 * (1.0f - e) * gamma;
  const float delta = 0.1275f * W::pi * W::dxs * slope_term * s * e * gamma;
  d = rate_from_band(hb, delta, k, r);
  const float hrms = W::hrow(r) / 1.4142135f;
  if (d > 1.0e-10f) {
    W::dissw(i, r) = -0.125f * g * d * hrms * hrms;
    W::ibrk(i, r) = 1;
  } else {
    W::dissw(i, r) = 0.0f;
    W::ibrk(i, r) = 0;
  }
}

void BREAK_DISS_STEEP(float& d, int code, int i, int k, int r) {
  const float l = W::wlmr(k);
  d = 0.0f;
  if (l <= 0.0f || W::ibref == 1 || code >= 6) {
    W::dissw(i, r) = 0.0f;
    W::ibrk(i, r) = 0;
    return;
  }
  const float s = W::slpr(k);
  const float f = s <= 0.1f ? 0.8f + 5.0f * s : 1.3f;
  const float x = std::min(7.14f * f * W::hmr(k) / l, 10.0f);
  const float hm = 0.14f * l * std::tanh(x);
  const float hrms = W::hrow(r) / 1.4142135f;
  if (hm >= hrms) {
    W::ibrk(i, r) = 0;
    // Breaking goes on while the same row of the previous column broke.
    if (W::ibrk(std::max(i - 1, 1), r) != 1) {
      W::dissw(i, r) = 0.0f;
      return;
    }
  }
  const float ch = std::cosh(x);
  const float delta = 0.5f * s * W::dxs * f / (ch * ch);
  d = rate_from_band(hm, delta, k, r);
  W::dissw(i, r) = -0.125f * g * d * hrms * hrms;
  W::ibrk(i, r) = 1;
}

void BREAK_DISS_RMS(float& d, int code, int i, int k, int r) {
  (void)code;
  const float kappa = W::twopi / W::wlmr(k);
  if (kappa < 0.0f) {
    d = 0.0f;
    W::dissw(i, r) = 0.0f;
    W::ibrk(i, r) = 0;
    return;
  }
  const float hrms = W::hrow(r) / 1.4142135f;
  if (hrms < 1.0e-4f) {  // no wave: nothing to dissipate (and no division by a zero energy)
    d = 0.0f;
    W::dissw(i, r) = 0.0f;
    W::ibrk(i, r) = 0;
    return;
  }
  const float t = std::tanh(W::hmr(k) * kappa);
  const float a = kappa / t;
  const float m = 1.0f + (hrms * a / 0.6f) * (hrms * a / 0.6f);
  const float o = 0.02116f * kappa * std::sqrt(g * a) * (a / 0.6f) * (a / 0.6f) * (1.0f - std::pow(m, -2.5f)) *
                  std::pow(hrms, 5.0f);
  d = 8.0f * o / (g * hrms * hrms);
  W::dissw(i, r) = -o;
  W::ibrk(i, r) = o > 1.0e-6f ? 1 : 0;
}

float REFL_COEF(int i, int r) {
  for (int n = 0; n < W::nfref; ++n)
    if (W::fref_i[n] == i && W::fref_j[n] == r) return W::fref_c(n + 1);
  return 0.0f;
}

float REFL_ANGLE(int i, int r) {
  for (int n = 0; n < W::nfref; ++n)
    if (W::fref_i[n] == i && W::fref_j[n] == r) return W::fref_dir(n + 1);
  return 0.0f;
}

namespace {

// The exponential kernel breaks nothing until its fraction of breaking waves
// passes 0.02, where the rms height is this share of the breaking height (the
// root of 15.7053 exp(-2.754 / x^1.342) = 0.02), and there its rate jumps to
// some 0.15 f per second.
const float onset_share = std::pow(2.754f / std::log(15.7053f / 0.02f), 1.0f / 1.342f);

// The share of frequency f of a sea peaking at fp that its limit takes from:
// all from the peak up, none below 0.8 of it, so that the forward face below
// the peak (and a swell under the sea) grows on or keeps its energy.
float sea_share(float f, float fp) { return std::clamp((f / fp - 0.8f) / 0.2f, 0.0f, 1.0f); }

// A row whose sea stands within this share of the height where breaking
// starts keeps the period of its limit for the next column (a young sea grown
// from a calm start, whose period shortens as it outgrows the start, stands
// well below the limit of the longer period it leaves).
constexpr float near_limit = 0.8f;

// A young sea's energy period stands below its peak period by its tail: some
// 0.9 Tp for a young sea alone, less over the tail of a given sea or with the
// transfer filling its frequencies to 1 Hz, and the shorter the more the wind
// lays on the tail. The period of its limit is held to no less than this share
// of its peak period, so that a stronger wind, whose young sea peaks lower,
// has the higher limit.
constexpr float young_limit_of_peak = 0.8f;

// The two periods of a young sea's limit are joined in a smooth maximum,
// (a^p + b^p)^(1/p), which stands above the larger by up to 3 % where they
// are equal. Taken as the larger alone, a young sea whose peak stood by the
// given sea's peak was held at 0.8 of that peak whatever the wind, and the
// stronger wind, whose tail pulls its peak up a little, stood a little lower
// (a 0.5 m, 4 s sea to 1 Hz with the transfer: 20 m/s 7 mm below 15 m/s at
// 4 km); there the stronger wind's energy period is the longer (its forward
// face the fuller), and the smooth maximum weighs it. Joined more softly
// (p = 12, up to 6 %), the energy period weighed where the young sea stands
// held below its peak period, and there a stronger wind, which fills the
// tail the more, has the shorter energy period though its peak lies lower:
// a 1 m, 5 s sea along the wind over 50 m, to 1 Hz with the transfer, stood
// 10 mm lower under 20 m/s than under 15 m/s at 7.9 km, and the same sea 30
// degrees off the wind over 20 m 11 mm at 9.3 km (at 20 m/s 0.224 Hz and
// 3.29 s near 7.5 km, at 15 m/s 0.225 Hz and 3.40 s).
constexpr float young_period_power = 24.0f;

// The row of a sea given in the input weighs no shorter a period than this
// share of its peak period. Its energy period is shortened by the tail a
// stronger wind fills the more, and a stronger wind's row stood at a lower
// limit than a weaker one's, also below a weaker wind's merged march, which
// never came near its limit (a 1 m, 5 s sea to 1 Hz with the transfer:
// 20 m/s held at 1.93 m from 4 to 17 km, 15 m/s at 2.01 m, 10 m/s growing on
// to 2.16 m); its peak lies lower under the stronger wind.
//
// Nor is the peak it weighs so taken above the given sea's own peak: the
// wind's young sea over it adds energy, and is held to its own steepness by
// its own limit. The row's peak, weighed by the fourth power of each
// frequency's energy, lies between the given sea's and the young sea's, and
// a stronger wind's young sea pulls it up the more: a 1.5 m, 5 s sea over
// 8 m (cells of 100 m, to 0.5 Hz with the transfer) first stood near its
// limit at 0.220 Hz under 25 m/s and at 0.226 Hz under 30 m/s, and the row
// kept the limit of that period (4.10 and 3.98 s) until its energy period
// outgrew it: 30 m/s stood at 2.446 m from 2 to 5 km, 0.123 m below 25 m/s
// at 3.7 km. Held no lower than at the given sea's energy period instead,
// a young sea that had outgrown the given sea's peak stood at the limit of
// that period for a kilometre whatever its own growth (a 0.5 m, 4 s sea
// over 20 m, to 0.5 Hz without the transfer: 20 m/s at 2.172 m from 11 to
// 12 km, 25 m/s at 2.171 to 2.176 m from 8 to 9 km).
//
// Nor is that peak read over the whole row: up to the given sea's peak only,
// the row's peak is that of its forward face, which a stronger wind fills the
// more. Read over the whole row, the peak of a row held at the given sea's
// peak stayed there while a stronger wind's young sea beyond it pulled it up:
// a 1.5 m, 5 s sea over 20 m (cells of 50 m, to 1 Hz without the transfer)
// stood under 35 m/s at 2.897 m from 3.3 to 6.7 km, held at the limit of the
// given sea's peak (0.211 Hz), while under 30 m/s its peak fell below it
// (0.209 Hz) and the row grew on, 70 mm above 35 m/s at 6 km.
constexpr float given_limit_of_peak = 0.9f;

// The energy of the bins lo..hi of e, their energy period and their peak
// frequency (row_period_of_column).
struct Band {
  float energy = 0.0f;
  qel::wave::RowPeriod period;
};
Band band_of(const float* e, int lo, int hi) {
  float sum_e = 0.0f, sum_ef = 0.0f, largest = 0.0f;
  for (int f = lo; f <= hi; ++f) {
    sum_e += e[f];
    sum_ef += e[f] / W::freq(f);
    largest = std::max(largest, e[f]);
  }
  if (!(largest > 0.0f)) return {};
  float w_sum = 0.0f, wf_sum = 0.0f;
  for (int f = lo; f <= hi; ++f) {
    const float x = e[f] / largest, w = (x * x) * (x * x);
    w_sum += w;
    wf_sum += w * W::freq(f);
  }
  return {sum_e, {wf_sum / w_sum, sum_ef / sum_e}};
}

// How much older a given sea is than the wind's sea (0 to 1) over the
// given sea's largest energy per frequency: 0 where its peak (read as the
// fourth-power mean) lies at or above the peak of the sea the wind lays on a
// calm start, 1 where it lies at 0.8 of it or below, linear in the ratio of
// the two peaks between.
float older_given(const float* given_in) {
  if (!(W::wind_sea_peak > 0.0f)) return 0.0f;
  const Band given = band_of(given_in, 1, W::nfreq);
  const float top = given_in[W::given_peak_f];
  if (!(given.energy > 0.0f) || !(top > 0.0f)) return 0.0f;
  const float ratio = W::wind_sea_peak / given.period.fp;
  return std::clamp((ratio - 1.0f) / 0.25f, 0.0f, 1.0f) / top;
}

}  // namespace

namespace qel::wave {

// The period of the sea is its energy period Tm-1,0 = sum(E/f) / sum(E),
// which moves smoothly as the sea grows: its forward face raises it long
// before a lower frequency bin holds the most energy. Its peak frequency is
// the mean of the frequencies weighed by the fourth power of their energy,
// which moves smoothly too, also when a second maximum overtakes the first
// (the largest bin alone jumps then). Leaves the energy per frequency in
// freq_work.
RowPeriod row_period_of_column(int r) {
  float* e = W::freq_work.data() - 1;  // e[f], f = 1..nfreq
  const int nf = W::nfreq;
  for (int f = 1; f <= nf; ++f) {
    float sum = 0.0f;
    for (int m = W::ith1; m <= W::ith2; ++m) sum += W::ecol(r, f, m);
    e[f] = sum;
  }
  const Band row = band_of(e, 1, nf);
  if (!(row.energy > 0.0f)) return {W::freq(nf), 1.0f / W::freq(nf)};
  return row.period;
}

void row_breaking(int i, int js, int je) {
  for (int r = js; r <= je; ++r) {
    const int k = r;  // the row values are kept by grid row
    const int code = W::icode(i, r);
    float d = 0.0f;
    W::brk_limit(k) = 0;
    switch (W::iwvbk) {
      case 1: BREAK_DISS_STEEP(d, code, i, k, r); break;
      case 2:
        BREAK_DISS_EXP(d, code, i, k, r);
        if (W::ibackw == 0 && (W::twopi / W::wlmr(k) * W::hmr(k) >= 0.5f * W::pi || W::slpr(k) <= 0.0f)) {
          // Where steepness sets the limit (k h >= pi/2 for the row's period:
          // the depth lowers the limit 0.88 / k by 1 % or less), or the bed
          // does not rise under the row, the sea is held to its limit once
          // solved (hold_seas_to_limit). A row that breaks by depth on a
          // rising bed, a beach, keeps the kernel as written.
          W::brk_limit(k) = 1;
          d = 0.0f;
        }
        break;
      case 3: BREAK_DISS_RMS(d, code, i, k, r); break;
      case 4: BREAK_DISS_ERF(d, code, i, k, r); break;
      default: BREAK_DISS_SLOPE(d, code, i, k, r, W::ucur(i, r), W::vcur(i, r)); break;
    }
    W::dbrk(k) = d;
  }
}

// The kernel's rate came from the previous column's height and acted on the
// whole column in one implicit step, where a row keeps cx / (cx + D) of its
// energy (cx = cg / dx). At the onset D / cx is some 0.19 f^2 dx in deep
// water, so a steep young wind sea lost 20 to 50 % of its energy in one
// column, by the cell size, fell well under the onset, stopped breaking and
// grew back, in a saw-tooth; and a swell under it, weighed with it as one
// row, was stripped with it. Here the kernel weighs the column's own height
// against the limit of its own period once it is solved, and takes its loss
// from the sea's peak up, one share of each frequency, no more than leaves
// the row where breaking starts: the sea is held at its limit, whatever the
// cell size, while its forward face grows on under the wind, lengthens its
// period and raises its limit.
//
// The loss shortens the sea a little (its energy period rises as the energy
// above its peak goes), so that the next column would weigh a longer period
// and a higher limit, keep its energy, and the one after the shorter one
// again: a sea held to its limit would rise and fall from column to column.
// A row whose sea stands near its limit therefore keeps the period of its
// limit for the next column, and the limit there is the higher of the limits
// of that period and of the sea's own (both at the next column's depth and
// current).
void hold_seas_to_limit(int i, int js, int je) {
  constexpr float grav = 9.806f;
  const float* e = W::freq_work.data() - 1;  // the row's energy per frequency
  const int nf = W::nfreq;
  // A sea given in the input (not a sea laid from the wind): the wind's young
  // sea over it is what a row holds beyond the given sea's energy of each
  // frequency as it came in. On frequencies merged in threes, bins some 40 %
  // apart, the two cannot be told apart: that row is held as one sea, and is
  // solved again on its own frequencies once it stands near its limit.
  const bool given_sea = !W::sea_from_wind && !W::frequencies_merged && W::hs_in > 0.0f;
  // On merged frequencies a given sea is held as one sea, to the limit of the
  // row's period, the given sea's, which the wind's young sea over a swell
  // never nears: there the young sea is told from it as well, only to say
  // that the row stands near its limit (the march ends and the sea is solved
  // again on its own frequencies, where the young sea is held to its own
  // limit). Left on the merged ones, the young sea over a 1 m, 14 s swell
  // 60 degrees off 10 m/s (20 m, to 1 Hz with the transfer) grew unheld to a
  // peak of 2 s and the row to 2.01 m at 10 km, above 15 m/s (1.85 m, solved
  // again); solved again itself, 1.47 m. So along the wind: told only where
  // the given sea's largest bin was not the wind's, the same swell along
  // 10 m/s stood at 1.98 / 2.35 m at 10 / 20 km, its young sea 2.13 m at
  // 2.72 s (a steepness H / 1.56 T^2 of 0.18, the calm start's 0.076 at
  // 20 km), and turned 5 degrees off the wind, solved again, at 1.76 /
  // 2.11 m, 4.73 s.
  const bool young_told_on_merged = !W::sea_from_wind && W::frequencies_merged && W::hs_in > 0.0f &&
                                    W::wspd >= 0.1f;
  const float* given_in = W::given_work.data() - 1;  // summed once a march (march)
  float* young_e = W::young_work.data() - 1;
  const float older = (given_sea || young_told_on_merged) ? older_given(given_in) : 0.0f;
  for (int r = js; r <= je; ++r) {
    const int k = r;
    const float held_period = W::brk_period(k), held_young = W::brk_young_period(k);
    W::brk_period(k) = 0.0f;
    W::brk_young_period(k) = 0.0f;
    if (W::brk_limit(k) != 1) continue;
    W::dissw(i, r) = 0.0f;
    W::ibrk(i, r) = 0;
    const RowPeriod own = row_period_of_column(r);
    const float h = W::hmr(k), energy = W::etot(r), hrms = std::sqrt(8.0f * energy);
    struct Limit {
      float period, hmax, cg, f;
    };
    auto limit_of = [&](float period, float held) {
      auto one = [&](float p) {
        float c, cg, sg, kw, hmax;
        WAVENUMBER_CUR(W::dirrow(r), h, W::ucur(i, r), W::vcur(i, r), W::twopi / p, c, cg, sg, kw);
        BREAK_HEIGHT_MAX(h, W::slpr(k), kw, hmax);
        return Limit{p, hmax, cg, sg / W::twopi};
      };
      Limit limit = one(period);
      if (held > 0.0f) {
        const Limit kept = one(held);
        if (kept.hmax > limit.hmax) limit = kept;
      }
      return limit;
    };
    const float row_period =
        given_sea ? std::max(own.period, given_limit_of_peak / std::min(own.fp, band_of(e, 1, W::given_peak_f).period.fp))
                  : own.period;
    const Limit limit = limit_of(row_period, held_period);
    // The sea held: the whole row from its peak up, to the limit of its
    // period; or, over a given sea, the young sea from its own peak up, to the
    // given sea's energy and the young sea's own limit, where that is the
    // lower (a young sea over a swell or a storm sea is as steep as it is on
    // its own, long before the row as one sea nears the limit of its longer
    // period; once the young sea has grown into the given one the row is
    // held as one sea).
    const float whole_onset = onset_share * limit.hmax;  // rms
    Limit rule = limit;
    float onset_height = whole_onset;
    double onset = static_cast<double>(onset_height) * onset_height / 8.0;  // its energy
    float cut_peak = own.fp;
    // The wind's young sea over a given sea, and the period of its limit:
    // its energy period and young_limit_of_peak of its peak period joined in
    // a smooth maximum.
    //
    // A given sea that peaks below the peak of the sea the wind lays on a
    // calm start (wind_sea_peak) is older than the wind's sea, and what a
    // row holds beyond it in its own band is that sea grown under the wind
    // (a wind faster than a swell feeds it), not the young sea: it counts
    // toward the young sea's energy, but the period of the young sea's
    // limit is read from each frequency's share beyond the given sea's
    // band, 1 - w E_given(f) / E_given(peak), w rising from 0 where the
    // given sea peaks at the wind's sea's peak to 1 where it peaks 0.8 of
    // it or lower (older_given). Read over the whole row, a 0.5 m, 8 s
    // swell along 20 m/s over 50 m (to 1 Hz without the transfer), grown
    // to some 1.1 m in its own band by 20 km, lengthened the young sea's
    // energy period to 0.94 of its peak period (0.81 on a calm start),
    // raised its limit, and the young sea outgrew the calm start's (2.87
    // against 2.17 m at 20 km) while peaking a frequency above it (4.73
    // against 5.29 s). A given sea at or above the wind's sea's peak is the
    // wind's sea's own band, which the young sea grows into: read so, a
    // 0.5 m, 4 s sea under 20 m/s (to 0.5 Hz with the transfer) was held
    // 9 % lower at 1 km.
    Band young;
    if (given_sea || young_told_on_merged) {
      float young_energy = 0.0f;
      for (int f = 1; f <= nf; ++f) {
        const float beyond = std::max(0.0f, e[f] - given_in[f] * W::srow(r));
        young_energy += beyond;
        young_e[f] = beyond * (1.0f - older * given_in[f]);
      }
      young = band_of(young_e, 1, nf);
      if (!(young.energy > 0.0f)) {
        // All of it lies at the given sea's peak: the young sea is what lies there.
        for (int f = 1; f <= nf; ++f) young_e[f] = std::max(0.0f, e[f] - given_in[f] * W::srow(r));
        young = band_of(young_e, 1, nf);
      }
      young.energy = young_energy;
    }
    auto young_limit_of = [&](float held) {
      const float period = std::pow(std::pow(young.period.period, young_period_power) +
                                        std::pow(young_limit_of_peak / young.period.fp, young_period_power),
                                    1.0f / young_period_power);
      return limit_of(period, held);
    };
    if (young_told_on_merged && young.energy > 0.0f) {
      const float young_onset = onset_share * young_limit_of(0.0f).hmax;
      if (std::sqrt(8.0f * young.energy) >= near_limit * young_onset) W::brk_period(k) = limit.period;
    }
    if (given_sea && young.energy > 0.0f) {
      const Limit young_limit = young_limit_of(held_young);
      const float young_onset = onset_share * young_limit.hmax;
      if (std::sqrt(8.0f * young.energy) >= near_limit * young_onset) W::brk_young_period(k) = young_limit.period;
      const float allowed = energy - young.energy + young_onset * young_onset / 8.0f;
      if (allowed < whole_onset * whole_onset / 8.0f) {
        onset_height = std::sqrt(8.0f * allowed);
        onset = allowed;
        rule = Limit{young_limit.period, onset_height / onset_share, young_limit.cg, young_limit.f};
        cut_peak = young.period.fp;
      }
    }
    float qb = 0.0f, diss = 0.0f, rate = 0.0f;
    int flag = 0;
    BREAK_KERNEL_EXP(rule.hmax, hrms, rule.f, qb, diss, flag, rate);
    if (hrms >= near_limit * whole_onset) W::brk_period(k) = limit.period;
    if (flag != 1) continue;
    W::ibrk(i, r) = 1;
    double sea = 0.0;
    for (int f = 1; f <= nf; ++f) sea += sea_share(W::freq(f), cut_peak) * e[f];
    if (!(sea > 0.0)) continue;
    // The kernel's share of the sea over the column (a rate D on the diagonal
    // keeps cx / (cx + D), cx = cg / dx), or the smaller one that leaves the
    // row where breaking starts.
    const double cx = rule.cg / W::dxs;
    const double share = std::min({rate / (cx + rate), std::max(0.0, (energy - onset) / sea), 1.0});
    float sum = 0.0f;
    double lost = 0.0;
    for (int f = 1; f <= nf; ++f) {
      const float cut = static_cast<float>(share) * sea_share(W::freq(f), cut_peak);
      for (int m = W::ith1; m <= W::ith2; ++m) {
        float& b = W::ecol(r, f, m);
        if (cut > 0.0f) {
          lost += cut * b;
          b *= 1.0f - cut;
        }
        sum += b;
      }
    }
    W::etot(r) = sum;
    // The energy lost over the column, per second of its travel across it.
    W::dissw(i, r) = -grav * static_cast<float>(cx * lost);
  }
}

float given_sea_along(float wdir) {
  const float h = std::cos((W::given_peak_dir - wdir) / 2.0f), h2 = h * h, h4 = h2 * h2;
  return h4 * h4 * h2;
}

}  // namespace qel::wave
