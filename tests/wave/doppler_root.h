// The reference wave numbers of the tests of waves on a current, solved in
// double precision apart from the model: the Doppler relation
// (om - k ua)^2 = g k tanh(k h), ua the current along the waves, on its
// branch of positive intrinsic frequency.
//
// Not part of the model.
#pragma once

#include <cmath>

namespace qel::test {

constexpr double wave_gravity = 9.806;

// The smallest root k > 0 with om - k ua > 0, 0 when there is none (waves
// blocked). A following current has one root below om / ua. Against the
// current the relation has two roots or none; they are bracketed on a
// geometric scan (steps of 0.5 %) from well below the still-water root, and
// where the scan steps over a narrow positive stretch between two nearly
// equal roots the largest value near the scan's peak is found by golden
// section. Past g / ua^2 the current term alone exceeds g k: no root lies there.
inline double doppler_root(double om, double h, double ua) {
  const double g = wave_gravity;
  auto f = [&](double k) { return g * k * std::tanh(k * h) - (om - k * ua) * (om - k * ua); };
  auto halve = [&](double lo, double hi) {  // f(lo) < 0 < f(hi)
    for (int n = 0; n < 200 && hi - lo > 1e-15 * hi; ++n) {
      const double mid = 0.5 * (lo + hi);
      (f(mid) > 0.0 ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
  };
  if (ua >= 0.0) {
    const double top = ua > 0.0 ? om / ua : 1e3 * (om * om / g + om / std::sqrt(g * h));
    return halve(0.0, top);
  }
  const double k_still = om / std::sqrt(g * h) + om * om / g;  // above the still-water root
  const double top = g / (ua * ua);
  double prev = 1e-3 * k_still, best = prev, fbest = f(prev);
  for (double k = prev * 1.005; k <= top * 1.005; prev = k, k *= 1.005) {
    const double fk = f(k);
    if (fk > 0.0) return halve(prev, k);
    if (fk > fbest) {
      best = k;
      fbest = fk;
    }
  }
  // The peak lies within a step either side of the best scan point.
  double a = best / 1.005, b = best * 1.005;
  const double r = 0.5 * (std::sqrt(5.0) - 1.0);
  for (int n = 0; n < 200 && b - a > 1e-15 * b; ++n) {
    const double c = b - r * (b - a), d = a + r * (b - a);
    if (f(c) > f(d)) {
      b = d;
    } else {
      a = c;
    }
  }
  const double peak = 0.5 * (a + b);
  return f(peak) > 0.0 ? halve(best / 1.005, peak) : 0.0;
}

// Group velocity relative to the water of wave number k at depth h.
inline double group_velocity_of(double k, double h) {
  const double sigma = std::sqrt(wave_gravity * k * std::tanh(k * h));
  const double kh = k * h;
  return sigma / k * (0.5 + (kh > 300.0 ? 0.0 : kh / std::sinh(2.0 * kh)));
}

}  // namespace qel::test
