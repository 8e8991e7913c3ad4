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

// The peak and the period of row r of the column just solved.
struct RowPeriod {
  float fp = 0.0f;      // peak frequency, placed between the bins, Hz
  float period = 0.0f;  // s
};

// The row's period is the longer of its peak period and its energy period
// Tm-1,0 = sum(E/f) / sum(E), as for the row values of the next column, but
// with the peak placed between the frequencies by a parabola through the
// largest bin and its neighbours: a sea whose two top bins hold about the
// same energy would flip its peak between them from column to column, and its
// limit with it. Leaves the energy per frequency in freq_work.
RowPeriod row_period_of_column(int r) {
  float* e = W::freq_work.data() - 1;  // e[f], f = 1..nfreq
  const int nf = W::nfreq;
  int peak = nf;
  float best = -1.0f, sum_e = 0.0f, sum_ef = 0.0f;
  for (int f = nf; f >= 1; --f) {
    float sum = 0.0f;
    for (int m = W::ith1; m <= W::ith2; ++m) sum += W::ecol(r, f, m);
    e[f] = sum;
    sum_e += sum;
    sum_ef += sum / W::freq(f);
    if (sum > best) {  // ties keep the higher frequency
      best = sum;
      peak = f;
    }
  }
  float fp = W::freq(peak);
  if (peak > 1 && peak < nf) {
    const float curve = e[peak - 1] - 2.0f * e[peak] + e[peak + 1];
    if (curve < 0.0f) {
      const float shift = 0.5f * (e[peak - 1] - e[peak + 1]) / curve;  // -1/2 .. 1/2 of a bin
      fp += shift * (shift > 0.0f ? W::freq(peak + 1) - fp : fp - W::freq(peak - 1));
    }
  }
  return {fp, std::max(1.0f / fp, sum_e > 0.0f ? sum_ef / sum_e : 0.0f)};
}

}  // namespace

namespace qel::wave {

void row_breaking(int i, int js, int je) {
  for (int r = js; r <= je; ++r) {
    const int k = r;  // the row values are kept by grid row
    const int code = W::icode(i, r);
    float d = 0.0f;
    W::brk_deep(k) = 0;
    switch (W::iwvbk) {
      case 1: BREAK_DISS_STEEP(d, code, i, k, r); break;
      case 2:
        BREAK_DISS_EXP(d, code, i, k, r);
        if (W::ibackw == 0 && W::twopi / W::wlmr(k) * W::hmr(k) >= W::pi) {
          // Deep water (k h >= pi: a limit of steepness, 0.88 / k whatever the
          // depth): the sea is held to its limit once solved (cap_deep_water_seas).
          W::brk_deep(k) = 1;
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

}  // namespace qel::wave

namespace qel::wave {

// The kernel's rate came from the previous column's height and acted on the
// whole column in one implicit step, where a row keeps cx / (cx + D) of its
// energy (cx = cg / dx). In deep water D / cx is some 0.19 f^2 dx at the onset
// (f the row's frequency), so a steep young wind sea lost 20 to 50 % of its
// energy in one column, by the cell size, fell well under the onset, stopped
// breaking and grew back, in a saw-tooth; and a swell under it, weighed with
// it as one row, was stripped with it, which shortened the row's period,
// lowered its limit and stripped more. Here the kernel weighs the column's own
// height and period once it is solved; the loss is taken from the sea's peak
// up, as a rate on the diagonal would take it, and no more than leaves the
// row where breaking starts: the sea is held at its limit, whatever the cell
// size, and its forward face (and a swell under it) grows on or keeps its
// energy.
void cap_deep_water_seas(int i, int js, int je) {
  constexpr float grav = 9.806f;
  const float* e = W::freq_work.data() - 1;  // the row's energy per frequency
  auto& cx = W::brk_cx;
  auto& share = W::brk_share;
  for (int r = js; r <= je; ++r) {
    const int k = r;
    if (W::brk_deep(k) != 1) continue;
    W::dissw(i, r) = 0.0f;
    W::ibrk(i, r) = 0;
    // The kernel on the column's own height and period.
    const RowPeriod own = row_period_of_column(r);
    const float h = W::hmr(k), energy = W::etot(r), hrms = std::sqrt(8.0f * energy);
    float c, cg, sg, kw;
    WAVENUMBER_CUR(W::dirrow(r), h, W::ucur(i, r), W::vcur(i, r), W::twopi / own.period, c, cg, sg, kw);
    float hmax, qb = 0.0f, diss = 0.0f, rate = 0.0f;
    int flag = 0;
    BREAK_HEIGHT_MAX(h, W::slpr(k), kw, hmax);
    BREAK_KERNEL_EXP(hmax, hrms, sg / W::twopi, qb, diss, flag, rate);
    if (flag != 1) continue;
    W::ibrk(i, r) = 1;
    // The sea's frequencies, from its peak up, keep cx / (cx + w D) of their
    // energy over the column, cx = cg / dx of the frequency, as under a rate
    // D on the diagonal; w is 1 above the peak and falls to 0 over the bin
    // below it, so that the share moves smoothly with the peak. The forward
    // face below the peak grows on, and a swell below the sea keeps its energy.
    double below = 0.0;
    for (int f = 1; f <= W::nfreq; ++f) {
      float weight = 1.0f;
      if (W::freq(f) <= own.fp)
        weight = f < W::nfreq && own.fp < W::freq(f + 1)
                     ? 1.0f - (own.fp - W::freq(f)) / (W::freq(f + 1) - W::freq(f))
                     : (W::freq(f) == own.fp ? 1.0f : 0.0f);
      share(f) = weight;
      if (weight > 0.0f) {
        Dispersion wave;
        current_free(h, W::twopi * W::freq(f), wave);
        cx(f) = wave.cg_a / W::dxs;
      } else {
        below += e[f];
      }
    }
    auto kept = [&](double d) {
      double sum = below;
      for (int f = 1; f <= W::nfreq; ++f)
        if (share(f) > 0.0f) sum += e[f] * cx(f) / (cx(f) + share(f) * d);
      return sum;
    };
    // The kernel's rate, or the smaller one that leaves the row at the onset.
    const double onset = static_cast<double>(onset_share * hmax) * (onset_share * hmax) / 8.0;
    double d = rate;
    if (kept(d) < onset && below < onset) {
      double lo = 0.0, hi = d;
      for (int n = 0; n < 60; ++n) {
        const double mid = 0.5 * (lo + hi);
        (kept(mid) < onset ? hi : lo) = mid;
      }
      d = lo;
    }
    float sum = 0.0f, lost = 0.0f;
    for (int f = 1; f <= W::nfreq; ++f) {
      const bool sea = share(f) > 0.0f;
      const float keep = sea ? static_cast<float>(cx(f) / (cx(f) + share(f) * d)) : 1.0f;
      for (int m = W::ith1; m <= W::ith2; ++m) {
        float& b = W::ecol(r, f, m);
        if (sea) {
          b *= keep;
          lost += share(f) * b;
        }
        sum += b;
      }
    }
    W::etot(r) = sum;
    // Lost at the rate w D from the energy each frequency keeps.
    W::dissw(i, r) = -grav * static_cast<float>(d) * lost;
  }
}

}  // namespace qel::wave
