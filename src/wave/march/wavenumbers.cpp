// wavenumbers.cpp - wave numbers with a current.
//
// With a current U the intrinsic frequency is sigma = omega - k un (un the
// current along the wave direction) and sigma^2 = g k tanh(k h). The
// current-free wave number comes from an explicit approximation
// k0 h = x^2 / (1 - exp(-x^2.5))^0.4, x = omega sqrt(h / g); with a current
// along the waves (|cos| >= 0.5) of at least 0.01 m/s an iteration with the
// slope of the start goes on from there to the relation itself, in deep water
// as well; where it does not settle on the root of travelling waves (strong
// currents against the waves, short of blocking) that root is bracketed.
// Across the current (|cos| < 0.5) k0 stands without iteration (up to about
// 10 % off at 0.5 m/s, more on stronger currents: see docs/wave-numbers.md),
// and a wave blocked by the current keeps its current-free speeds. Without a
// current the result does not depend on the direction,
// so a column evaluates the current-free part once per depth and frequency
// and the direction only through the current (the same arithmetic as
// WAVENUMBER_CUR, so the results are the same bit for bit).
#include "wave/march/wavenumbers.h"

#include <algorithm>
#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "wave/march/wave_column.h"

namespace W = WAVE_MODEL_DATA;

using qel::wave::Dispersion;
using qel::wave::WavePath;

namespace {

constexpr float g = 9.806f;

}  // namespace

namespace qel::wave {

// n = cg / c = 1/2 + k h / sinh(2 k h), with k h held at 20: beyond it the
// second term (below 1e-15) is nothing, and sinh(40) still fits a float. The
// cap holds k h in the numerator as in the sinh, so that n tends to 1/2 in
// deep water rather than growing with k h.
float group_ratio(float kh) {
  const float q = std::min(kh, 20.0f);
  return 0.5f + q / std::sinh(2.0f * q);
}

}  // namespace qel::wave

namespace {

// Phase speed, group velocity and intrinsic frequency of a wave number.
void from_wavenumber(float k, float h, float& c, float& cg, float& sg) {
  const float q = std::min(k * h, 10.0f);
  sg = std::sqrt(g * k * std::tanh(q));
  c = sg / k;
  cg = qel::wave::group_ratio(k * h) * c;
}

}  // namespace

namespace qel::wave {

void current_free(float h, float om, Dispersion& d) {
  d.h = h;
  d.om = om;
  const float x = om * std::sqrt(h / g);
  d.kh0 = x * x / std::pow(1.0f - std::exp(-std::pow(x, 2.5f)), 0.4f);
  d.k0 = d.kh0 / h;
  from_wavenumber(d.k0, h, d.c_a, d.cg_a, d.sg_a);
  d.sg_b = om;
  d.c_b = om / d.k0;
  d.cg_b = group_ratio(d.kh0) * d.c_b;
}

bool same_for_all_directions(const Dispersion& d, float u, float v) {
  // Below 0.01 m/s no iteration runs, and a current component along any
  // direction (at most |u| + |v| < 2 U) cannot block waves of speed cg > 2 U.
  const float U = std::sqrt(u * u + v * v);
  return U < still_water_current && d.k0 >= 1.0e-5f && d.cg_a > 2.0f * U;
}

}  // namespace qel::wave

namespace {

void answer_b(const Dispersion& d, float& c, float& cg, float& sg, float& wk) {
  wk = d.k0;
  sg = d.sg_b;
  c = d.c_b;
  cg = d.cg_b;
}

// Iteration on F(k) = (k U a - om)^2 - g k tanh(k h) = 0 with the slope of F
// taken at the current-free start and kept (its hyperbolic terms fixed); false
// when it fails.
bool iterate(const Dispersion& d, float U, float a, float un, float& k) {
  const float h = d.h, om = d.om;
  const float q = std::min(d.k0 * h, 10.0f);
  const float T = g * std::tanh(q);
  const float ch = std::cosh(q);
  const float S = ch * ch;
  k = d.k0;
  for (int n = 1; n <= 40; ++n) {
    const float f1 = 2.0f * (k * U * a - om) * un - T - k * g * h / S;
    if (std::fabs(f1) < 1.0e-10f) return false;
    const float r = k * U * a - om;
    const float knew = k - (r * r - k * g * std::tanh(std::min(k * h, 10.0f))) / f1;
    if (std::fabs(knew - k) / knew < 1.0e-5f) {
      k = knew;
      return true;
    }
    // No give-up at a large k h: the hyperbolic arguments are capped, and in
    // deep water against a current the root lies far above the current-free k.
    if (knew * h <= 0.0f) return false;
    k = knew;
  }
  return false;
}

// The root of the relation on the branch of travelling waves (sigma > 0),
// found by bracketing where the iteration does not settle on it: against a
// strong current its chord slope from k0 can lead away from a root that
// exists. In double precision, since near blocking the two terms of the
// relation nearly cancel. ua = U a, the current along the waves. A following
// current (ua > 0) has one root, below om / ua, where sigma reaches 0 and the
// relation is positive. Against the current the relation is negative from 0
// up to the first root, rises to a peak and falls for good (the current term
// grows with k^2): there are two roots or none, the larger one on the
// blocked branch. The scan climbs from below k0 (below the first root) until
// the relation turns positive or has passed its peak; a peak between two scan
// points is found by golden section. False when there is no root.
bool bracket_root(const Dispersion& d, float ua_f, float& k_out) {
  const double h = d.h, om = d.om, ua = ua_f, gd = g;
  auto rel = [&](double k) { return gd * k * std::tanh(std::min(k * h, 10.0)) - (om - k * ua) * (om - k * ua); };
  double lo, hi;
  if (ua > 0.0) {
    lo = 0.0;
    hi = om / ua;
  } else {
    // Beyond g / ua^2 the current term alone exceeds g k: no root lies there.
    constexpr double step = 1.02;
    const double top = gd / (ua * ua);
    // The scan climbs by factors: it needs a start above 0.
    if (!(d.k0 > 0.0f)) return false;
    double k2 = 0.0, k1 = 0.9 * static_cast<double>(d.k0), f1 = rel(k1);
    bool rose = false, found = false;
    while (!found && k1 <= top) {
      const double k = k1 * step, fk = rel(k);
      if (fk > 0.0) {
        lo = k1;
        hi = k;
        found = true;
      } else if (rose && fk < f1) {
        // Past the peak, which lies between k2 and k: the largest value there.
        double a = k2, b = k;
        const double r = 0.5 * (std::sqrt(5.0) - 1.0);
        for (int m = 0; m < 100 && b - a > 1e-13 * b; ++m) {
          const double c = b - r * (b - a), e = a + r * (b - a);
          if (rel(c) > rel(e)) {
            b = e;
          } else {
            a = c;
          }
        }
        const double peak = 0.5 * (a + b);
        if (!(rel(peak) > 0.0)) return false;
        lo = k2;
        hi = peak;
        found = true;
      } else {
        rose = rose || fk > f1;
        k2 = k1;
        k1 = k;
        f1 = fk;
      }
    }
    if (!found) return false;
  }
  for (int n = 0; n < 200 && hi - lo > 1e-12 * hi; ++n) {
    const double mid = 0.5 * (lo + hi);
    (rel(mid) > 0.0 ? hi : lo) = mid;
  }
  k_out = static_cast<float>(0.5 * (lo + hi));
  return k_out >= 1.0e-5f;
}

}  // namespace

namespace qel::wave {

WavePath with_current(const Dispersion& d, float th, float cos_th, float sin_th, float u, float v, float& c, float& cg,
                      float& sg, float& wk) {
  const float U = std::sqrt(u * u + v * v);
  const float un = u * cos_th + v * sin_th;
  float k = d.k0;
  if (U >= still_water_current) {
    const float a = std::cos(th - std::atan2(v, u));
    if (std::fabs(a) >= 0.5f) {
      if (iterate(d, U, a, un, k) && k >= 1.0e-5f) {
        from_wavenumber(k, d.h, c, cg, sg);
        if (un + cg > 0.0f) {
          wk = k;
          return WavePath::iterated;
        }
      }
      // Not settled, or settled on the blocked branch: the root of the
      // travelling waves by bracketing, unless the current blocks them.
      if (!bracket_root(d, U * a, k)) {
        answer_b(d, c, cg, sg, wk);
        return WavePath::current_free;
      }
      from_wavenumber(k, d.h, c, cg, sg);
      if (un + cg <= 0.0f) {
        answer_b(d, c, cg, sg, wk);
        return WavePath::current_free;
      }
      wk = k;
      return WavePath::iterated;
    }
  }
  if (k < 1.0e-5f) {
    answer_b(d, c, cg, sg, wk);
    return WavePath::current_free;
  }
  // No iteration: k0 through the relation, unless the waves cannot travel
  // against the current.
  if (un + d.cg_a <= 0.0f) {
    answer_b(d, c, cg, sg, wk);
    return WavePath::current_free;
  }
  wk = d.k0;
  sg = d.sg_a;
  c = d.c_a;
  cg = d.cg_a;
  return WavePath::start;
}

}  // namespace qel::wave

using qel::wave::current_free;
using qel::wave::with_current;

void WAVENUMBER_CUR(float th, float h, float u, float v, float om, float& c, float& cg, float& sg, float& wk) {
  Dispersion d;
  current_free(h, om, d);
  with_current(d, th, std::cos(th), std::sin(th), u, v, c, cg, sg, wk);
}

void COLUMN_WAVENUMBERS(int i, int js, int je, int f) {
  auto& w = qel::wave::work();
  const float om = W::twopi * W::freq(f);
  float c, cg;
  for (int j = js; j <= je; ++j) {
    Dispersion d;
    current_free(std::max(W::dep(i, j), 0.01f), om, d);
    const float u = W::ucur(i, j), v = W::vcur(i, j);
    if (qel::wave::same_for_all_directions(d, u, v)) {
      for (int m = W::ith1; m <= W::ith2; ++m) {
        w.sig(j, m) = d.sg_a;
        W::wkn(j, f, m) = d.k0;
      }
    } else {
      for (int m = W::ith1; m <= W::ith2; ++m)
        with_current(d, W::theta(m), W::cth(m), W::sth(m), u, v, c, cg, w.sig(j, m), W::wkn(j, f, m));
    }
    if (i >= 2) {
      // The previous column's intrinsic frequencies: its depth, and the
      // current of the column the step starts from (the same column unless
      // the march jumps; a jump keeps the depth but must see the whole change
      // of the current along it).
      Dispersion dp;
      current_free(std::max(W::dep(i - 1, j), 0.01f), om, dp);
      const int from = std::max(i - W::nstep, 1);
      const float up = W::ucur(from, j), vp = W::vcur(from, j);
      if (qel::wave::same_for_all_directions(dp, up, vp)) {
        for (int m = W::ith1; m <= W::ith2; ++m) w.sigp(j, m) = dp.sg_a;
      } else {
        float kp;
        for (int m = W::ith1; m <= W::ith2; ++m)
          with_current(dp, W::theta(m), W::cth(m), W::sth(m), up, vp, c, cg, w.sigp(j, m), kp);
      }
    } else {
      for (int m = W::ith1; m <= W::ith2; ++m) w.sigp(j, m) = w.sig(j, m);
    }
  }
}

namespace qel::wave {

void corner_celerities(int i, int js, int je, float fr) {
  auto& w = work();
  const float om = W::twopi * fr;
  float sg, wk;
  // The inflow line of a jump takes the current of the line the jump starts
  // from (see COLUMN_WAVENUMBERS).
  const int from = std::max(i - W::nstep + 1, 1);
  for (int k = 0; k <= je - js + 1; ++k)
    for (int s = 1; s <= 2; ++s) {
      const int ci = i + s - 1, cj = js + k, cu = s == 1 ? from : ci;
      Dispersion d;
      current_free(std::max(W::depn(ci, cj), 0.01f), om, d);
      const float u = W::ucurn(cu, cj), v = W::vcurn(cu, cj);
      if (same_for_all_directions(d, u, v)) {
        for (int m = W::ith1; m <= W::ith2; ++m) {
          w.cnl(k, s, m) = d.c_a;
          w.cgnl(k, s, m) = d.cg_a;
        }
        continue;
      }
      for (int m = W::ith1; m <= W::ith2; ++m)
        with_current(d, W::theta(m), W::cth(m), W::sth(m), u, v, w.cnl(k, s, m), w.cgnl(k, s, m), sg, wk);
    }
}

float row_period(int i, int r) {
  if (i < 2) return W::hmax1 < 0.01f ? 1.0f : W::tpeak;
  const float peak = W::twave(i - 1, r);
  return W::ibackw == 0 ? std::max(peak, W::tmrow(r)) : peak;
}

void row_celerities(int i, int js, int je) {
  // The row values are kept by grid row (k = r), so that the rows of every
  // segment of the column hold theirs at once.
  for (int r = js; r <= je; ++r) {
    const int k = r;
    const float om = W::twopi / row_period(i, r);
    const float d1 = std::max(W::depn(i, r), 0.01f), d2 = std::max(W::depn(i, r + 1), 0.01f);
    const float d3 = std::max(W::depn(i + 1, r), 0.01f), d4 = std::max(W::depn(i + 1, r + 1), 0.01f);
    float depth = (d1 + d2 + d3 + d4) / 4.0f;
    if (W::refl_f_on == 1 && W::icode(i, r) >= 4) depth = W::dep(i, r);
    if (W::refl_b_on == 1 && W::dep(i, r) > 0.01f && W::dep(i + 1, r) <= 0.0f) depth = W::dep(i, r);
    depth = std::max(depth, 0.01f);
    W::hmr(k) = depth;
    float c, cg, sg, wk;
    WAVENUMBER_CUR(W::dirrow(r), depth, W::ucur(i, r), W::vcur(i, r), om, c, cg, sg, wk);
    W::sgmr(k) = sg;
    W::cpmr(k) = c;
    W::wlmr(k) = W::twopi / wk;
    // Bed slope along the mean direction, positive where the water gets shallower.
    if (W::icode(i, r) >= 6) {
      W::slpr(k) = 0.0f;
    } else {
      W::slpr(k) = ((d1 + d2) - (d3 + d4)) / (W::dxc(i) + W::dxc(i + 1)) * std::cos(W::dirrow(r)) +
                   ((d1 + d3) - (d2 + d4)) / (W::dyr(r) + W::dyr(r + 1)) * std::sin(W::dirrow(r));
    }
  }
}

}  // namespace qel::wave

void COLUMN_CELERITIES(int i, int js, int je, float fr) {
  qel::wave::corner_celerities(i, js, je, fr);
  qel::wave::row_celerities(i, js, je);
}
