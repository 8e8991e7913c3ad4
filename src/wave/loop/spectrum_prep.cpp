// spectrum_prep.cpp - the preparation of the input spectrum.
//
// The file holds an energy density E(f, m) per frequency and direction bin;
// its significant height is H = 4 sqrt(m0), m0 = dtheta * sum E(f, m) df(f)
// over the bins in use. Every step of the preparation works on the density
// and writes its result on the console, so that a run log shows how each
// spectrum was changed. Its last step turns the density into the energy of
// each bin, E df dtheta, the quantity the march carries (a row's height is
// then 4 sqrt of its bin sum).
#include "wave/loop/spectrum_prep.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/text_format.h"
#include "wave/wave_io.h"
#include "wave/wave_storage.h"

namespace W = WAVE_MODEL_DATA;
using qel::text::free_line;
using qel::text::Value;

namespace {

// The wind-sea frequency of the parametric sea the wind lays, Hz.
float laid_peak() { return std::min(0.33f, 3.0f * std::min(1.0f, 0.9f * W::grav / (W::twopi * W::wspd))); }

// True for the bins the parametric wind sea fills (wdir in radians).
bool laid_bin(int j) { return std::fabs(j * W::dtheta - W::pi_half - W::dtheta / 2.0f - W::wdir / 2.0f) < W::pi_half; }

// The density of the parametric wind sea at frequency f in bin j, laid on
// frequencies whose top spacing is `top`.
float laid_density(float f, int j, float f0, float top) {
  const float omega = W::twopi * f;
  const float r = f0 / f;
  const float x = std::exp(0.74f * std::min(r * r * r * r, 10.0f)) * std::pow(omega, 5.0f) / (W::dtheta * top);
  return 2000.0f * W::grav * W::wsdir(j) / x;
}

// The one-dimensional spectrum S(i) over the bins in use.
std::vector<float> one_d_spectrum() {
  std::vector<float> s(static_cast<std::size_t>(W::nfreq) + 1, 0.0f);
  for (int i = 1; i <= W::nfreq; ++i)
    for (int j = W::ith1; j <= W::ith2; ++j) s[i] += W::spectrum_energy(i, j);
  return s;
}

// The first index of the largest value of S.
int peak_index(const std::vector<float>& s) {
  int p = 1;
  for (int i = 2; i <= W::nfreq; ++i)
    if (s[i] > s[p]) p = i;
  return p;
}

// A label followed by the frequencies in use, or by S normalised by `norm`.
std::string frequency_line(const char* label) {
  std::vector<Value> v{label};
  for (int i = 1; i <= W::nfreq; ++i) v.emplace_back(W::freq(i));
  return free_line(v);
}

std::string normalised_line(const std::vector<float>& s, float norm) {
  std::vector<Value> v{"Normalized 1-D spec ="};
  for (int i = 1; i <= W::nfreq; ++i) v.emplace_back(s[i] / norm);
  return free_line(v);
}

// Sums E over the frequencies and the bins in use.
float energy_sum() {
  float e = 0.0f;
  for (int i = 1; i <= W::nfreq; ++i)
    for (int j = W::ith1; j <= W::ith2; ++j) e += W::spectrum_energy(i, j);
  return e;
}

void shift_frequencies_down(int lo) {
  // Row lo becomes row 1.
  for (int i = lo; i <= W::nfreq; ++i) {
    W::freq(i - lo + 1) = W::freq(i);
    W::dfreq(i - lo + 1) = W::dfreq(i);
    for (int j = 1; j <= W::ndir; ++j) W::spectrum_energy(i - lo + 1, j) = W::spectrum_energy(i, j);
  }
}

// Inserts a frequency of zero energy in front of the list.
void insert_first_frequency(float f) {
  for (int i = W::nfreq; i >= 1; --i) {
    W::freq(i + 1) = W::freq(i);
    for (int j = 1; j <= W::ndir; ++j) W::spectrum_energy(i + 1, j) = W::spectrum_energy(i, j);
  }
  W::freq(1) = f;
  for (int j = 1; j <= W::ndir; ++j) W::spectrum_energy(1, j) = 0.0f;
  ++W::nfreq;
}

void fast_mode() {
  qel::wave::screen({"********************** ", "* FAST MODE SELECTED * ", "********************** "});
  float sd = 0.0f, sa = 0.0f, sa2 = 0.0f;
  for (int j = 1; j <= W::ndir; ++j) {
    float d = 0.0f;
    for (int i = 1; i <= W::nfreq; ++i) d += W::spectrum_energy(i, j);
    const float a = j * W::dtheta - W::pi_half;
    sd += d;
    sa += d * a;
    sa2 += d * a * a;
  }
  const float mean = sa / (sd + 1.0e-6f);
  const float spread = std::sqrt(std::fabs(sa2 / (sd + 1.0e-6f) - mean * mean));
  if (spread < 0.2f && W::wspd < 0.1f) {
    // A narrow swell: a window of seven bins around its direction.
    const int c = std::max(1, static_cast<int>((mean + W::pi_half) / W::dtheta));
    int first, last;
    if (std::abs(c - 18) > 6) {
      first = c > 10 ? c - 6 : c;
      last = c > 10 ? c : c + 6;
    } else {
      const int cp = std::max(1, c - 3);
      first = cp;
      last = cp + 6;
      if (cp + 6 >= 36) {
        first = 29;
        last = 35;
      }
    }
    W::ith1 = first;
    W::ith2 = last;
    W::iwindow = 1;
    qel::wave::screen(free_line({"New Bin Indices =", W::ith1, W::ith2}));
    const float h = qel::wave::spectrum_height(W::spectrum_energy);
    if (h > 0.01f) {
      const float scale = (W::hs_in / h) * (W::hs_in / h);
      for (int i = 1; i <= W::nfreq; ++i)
        for (int j = W::ith1; j <= W::ith2; ++j) W::spectrum_energy(i, j) *= scale;
    }
    return;
  }
  const int k = W::wspd >= 0.1f ? 7 : 5;
  qel::wave::regroup_bins(W::spectrum_energy, k);
  W::ith2 = k;
  W::dtheta = W::iview >= 1 ? W::pi / k : W::pi / (k + 1);
  W::iwindow = 2;
  qel::wave::screen(free_line({"New Total Direction Bins =", k}));
}

}  // namespace

namespace qel::wave {

void compute_dfreq() {
  const int n = W::nfreq;
  for (int k = 2; k <= n - 1; ++k) W::dfreq(k) = (W::freq(k + 1) - W::freq(k - 1)) / 2.0f;
  if (n >= 3) {
    W::dfreq(1) = W::dfreq(2);
    W::dfreq(n) = W::dfreq(n - 1);
  } else if (n == 2) {
    // Two frequencies: both bins as wide as their spacing.
    W::dfreq(1) = W::dfreq(2) = W::freq(2) - W::freq(1);
  } else if (n == 1) {
    W::dfreq(1) = W::freq(1);
  }
}

float spectrum_height(const qel::Array2<float>& e) {
  float m0 = 0.0f;
  for (int i = 1; i <= W::nfreq; ++i)
    for (int j = W::ith1; j <= W::ith2; ++j) m0 += e(i, j) * W::dfreq(i);
  return 4.0f * std::sqrt(W::dtheta * m0);
}

void regroup_bins(qel::Array2<float>& e, int k) {
  const int n = W::ndir / k;
  std::vector<float> row(static_cast<std::size_t>(W::ndir) + 1);
  const float scale = static_cast<float>(k + 1) / static_cast<float>(W::ndir + 1);
  for (int i = 1; i <= W::nfreq; ++i) {
    std::fill(row.begin(), row.end(), 0.0f);
    for (int j = 1; j <= W::ndir; ++j) {
      const int g = (j - 1) / n + 1;
      if (g <= W::ndir) row[g] += e(i, j);
    }
    for (int j = 1; j <= W::ndir; ++j) e(i, j) = row[j] * scale;
  }
}

void prepare_spectrum_first() {
  // 1. Bin width, direction range, height.
  const float width_deg = W::iview >= 1 ? 180.0f / W::ndir : 180.0f / (W::ndir + 1);
  W::dtheta = width_deg * W::deg2rad;
  if (W::wdir > 270.0f) W::wdir -= 360.0f;
  if (W::wdir < -270.0f) W::wdir += 360.0f;
  compute_dfreq();
  W::hs_in = spectrum_height(W::spectrum_energy);
  // 2. A nearly empty spectrum gets a low peak frequency.
  if (W::hs_in < 0.01f && W::fp > W::freq(1)) W::fp = 0.04f;
  // 3. Wind only: no frequency below 0.1 Hz (the energy rows stay where they are).
  if (W::ibnd < 1 && W::hs_in < 0.02f && W::wspd >= 0.1f) {
    int first = 1;
    while (first <= W::nfreq && W::freq(first) < 0.1f) ++first;
    const int n = W::nfreq - first + 1;
    for (int k = 1; k <= n; ++k) W::freq(k) = W::freq(first + k - 1);
    W::nfreq = n;
    if (n < 1 || W::freq(1) != 0.1f) {
      for (int k = W::nfreq; k >= 1; --k) W::freq(k + 1) = W::freq(k);
      W::freq(1) = 0.1f;
      ++W::nfreq;
    }
    compute_dfreq();
  }
  // 4. Light winds are raised to 4 m/s.
  const bool light = W::wspd > 0.01f && W::wspd < 3.99f;
  if ((W::hs_in < 0.01f && light) || (W::iview >= 1 && light)) W::wspd = 4.0f;
  // 5. Fast mode.
  if (W::iprp_w == -1 && W::ndir == 35) fast_mode();
  // 6. Bin directions on the grid: from -pi/2 (along -y) to +pi/2.
  for (int j = 1; j <= W::ith2; ++j) {
    W::theta(j) = j * W::dtheta - W::pi_half;
    if (W::iview >= 1) W::theta(j) -= W::dtheta / 2.0f;
    W::cth(j) = std::cos(W::theta(j));
    W::sth(j) = std::sin(W::theta(j));
  }
  // 7. An empty spectrum gets a seed above the wind-sea frequency.
  if (energy_sum() < 1.0e-4f) {
    const float fstar = std::min(0.36f, 0.9f * W::grav / W::wspd);
    W::wsdir(0) = fstar;
    int istar = W::nfreq;
    for (int i = 1; i <= W::nfreq; ++i)
      if (W::freq(i) > fstar) {
        istar = i;
        break;
      }
    W::spectrum_energy(istar, (W::ith1 + W::ith2) / 2) = 0.0001f;
  }
}

bool cap_incident_height() {
  // The peak direction: the bin of the largest frequency sum.
  int best = W::ith1;
  float emax = -1.0f;
  for (int j = W::ith1; j <= W::ith2; ++j) {
    float d = 0.0f;
    for (int i = 1; i <= W::nfreq; ++i) d += W::spectrum_energy(i, j);
    if (d > emax) {
      emax = d;
      best = j;
    }
  }
  W::dir_inc = W::theta(best);
  const float h = spectrum_height(W::spectrum_energy);
  W::hs_in = h;
  if (W::hs_cap < 1.0e-4f) W::hs_cap = h;
  if ((W::ibnd > 0 || h > W::hs_cap) && h > 0.0f) {
    const float scale = (W::hs_cap / h) * (W::hs_cap / h);
    for (int i = 1; i <= W::nfreq; ++i)
      for (int j = 1; j <= W::ndir; ++j) W::spectrum_energy(i, j) *= scale;
    W::hs_in = W::hs_cap;
  }
  if (W::ipass == 2) return false;
  screen_log(free_line({"Original 4*sqrt(E) :", W::hs_in, "m"}));
  screen(free_line({"isteer,iidate =", W::isteer, W::iidate}));
  if (W::wind_on > 0) W::wspd = 1.0f;
  if (!(W::wspd < 0.1f && W::isteer == 0 && W::hs_in < W::calm_hs)) return false;

  // A calm sea: nothing to solve.
  W::ncol = W::ni;
  W::nrow = W::nj;
  shape_march_planes(W::ncol, W::nrow);
  for (int j = 1; j <= W::nj; ++j)
    for (int i = 1; i <= W::ni; ++i) {
      W::dep(i, j) = W::depth(i, j) + W::tide;
      W::hwave(i, j) = 0.01f;
      W::twave(i, j) = 1.0f;
      W::dwave(i, j) = 0.0f;
      W::hwave1(i, j) = 0.0f;
      W::twave1(i, j) = 1.0f;
      W::dwave1(i, j) = 0.0f;
    }
  for (int i = 1; i <= W::ni; ++i) {
    screen(qel::text::format("(A,I0)", {"Column ", i})[0]);
    screen(qel::text::format("(A,F10.4)", {"Average wave height = ", 0.01f})[0]);
  }
  return true;
}

int prepare_spectrum_head() {
  const bool coupled_first = coupled() && STEER_DATA::steer_count == 1;
  auto report = [&](const std::string& line) {
    screen(line);
    if (coupled_first) log_line(line);
  };
  // 9. Still empty: a seed at the highest frequency, in the wind's bin.
  if (W::hs_in < 1.0e-4f) {
    int k = (W::ith2 + 1) / 2;
    if (W::wspd >= 0.1f) {
      k = static_cast<int>((W::wdir * W::deg2rad + W::pi_half) / W::dtheta);
      k = std::clamp(k, W::ith1, W::ith2);
    }
    W::spectrum_energy(W::nfreq, k) = 0.0001f;
    W::fp = W::freq(W::nfreq);
  }
  // 10. Report of the spectrum as it stands.
  std::vector<float> s = one_d_spectrum();
  int p = peak_index(s);
  report(free_line({"Total frequency bin =", W::nfreq}));
  report(frequency_line("exist frequency bin ="));
  report(normalised_line(s, s[p]));
  report(free_line({"Peak Index=", p, W::fp, W::freq(p)}));
  if (W::fp == 0.0f) W::fp = W::freq(p);
  if (W::wspd > 10.0f || W::wind_on > 0) W::iwvbk = 2;
  W::wdir *= W::deg2rad;

  // 11. The wind-sea levels per bin; a parametric wind sea when the swell is small.
  W::sea_from_wind = false;
  if (W::wspd >= 0.1f) {
    W::wsdir(0) = std::min(W::twopi, 0.9f * W::grav / W::wspd);
    for (int j = W::ith1; j <= W::ith2; ++j) {
      const float c = std::cos((W::theta(j) - W::wdir) / 2.0f);
      W::wsdir(j) = 2.666e-4f * (W::grav / W::pi) * c * c * c * c;
    }
    if (W::hs_in < 0.05f) {
      W::sea_from_wind = true;
      const float f0 = laid_peak(), top = W::freq(W::nfreq) - W::freq(W::nfreq - 1);
      for (int i = 1; i <= W::nfreq; ++i)
        for (int j = W::ith1; j <= W::ith2; ++j)
          if (laid_bin(j)) W::spectrum_energy(i, j) = laid_density(W::freq(i), j, f0, top);
    }
  }

  // 12. Without wind, the tails of 5 % of the peak or less are folded into the
  // peak bin (energy kept: each moved bin is scaled by its width over the peak's).
  W::hs_pretrim = W::hs_in;
  s = one_d_spectrum();
  p = peak_index(s);
  if (W::wspd < 0.1f) {
    const float smax = s[p];
    int lo = 1, hi = W::nfreq;
    float moved = 0.0f;
    auto fold = [&](int i) {
      const float w = W::dfreq(i) / W::dfreq(p);
      for (int j = W::ith1; j <= W::ith2; ++j) W::spectrum_energy(p, j) += W::spectrum_energy(i, j) * w;
      return s[i] * w;
    };
    while (lo - 1 < p - 2 && s[lo] / smax <= 0.05f) moved += fold(lo++);
    while (W::nfreq - hi < W::nfreq - p - 1 && s[hi] / (smax + moved) <= 0.05f) fold(hi--);
    if (hi - lo + 1 < W::nfreq) {
      const float h_kept = [&] {
        float m0 = 0.0f;
        for (int i = lo; i <= hi; ++i)
          for (int j = W::ith1; j <= W::ith2; ++j) m0 += W::spectrum_energy(i, j) * W::dfreq(i);
        return 4.0f * std::sqrt(W::dtheta * m0);
      }();
      shift_frequencies_down(lo);
      W::nfreq = hi - lo + 1;
      p = p - lo + 1;
      s = one_d_spectrum();
      screen("");
      screen(free_line({"Renew frequency bin =", W::nfreq}));
      screen(frequency_line("Write frequency bin ="));
      screen(normalised_line(s, s[peak_index(s)]));
      screen(free_line({"New Peak Index=", p, W::freq(p)}));
      if (W::ibnd > 0) W::fp = W::freq(p);
      screen(free_line({"Truncated 4*sqrt(E) =", h_kept, "m"}));
    } else {
      screen("NO CHANGE OF INPUT SPECTRUM");
    }
  }

  return p;
}

namespace {

// Step 13 merges the frequencies of the spectrum in threes.
bool merges_frequencies() {
  compute_dfreq();
  return W::nfreq > 17 && W::dfreq(2) <= 2.0f && !W::sea_from_wind && !W::keep_frequencies;
}

// A sea given in the input under a wind: the sea the wind lays on a calm
// start, which a row of the given sea takes where it stands near its limit
// (column_coef.cpp), and its peak, against which a given sea is told older
// than the wind's (hold_seas_to_limit). Its height is that of the calm
// start's prepared spectrum: on the frequencies of the file from 0.1 Hz up
// (0.1 Hz in front), laid by their top spacing, and one more frequency above
// them at half the density of the last. Its energy per bin is laid on the
// frequencies in use here, by the same spacing; nothing below 0.1 Hz, and the
// frequency added above the file's the half of the one below it, as the calm
// start has it.
void lay_wind_sea_under_given_sea() {
  W::wind_sea_height = 0.0f;
  W::wind_sea_peak = 0.0f;
  if (W::wspd < 0.1f || W::sea_from_wind) return;
  static std::vector<float> f;  // kept between calls
  f.clear();
  for (int k = 1; k <= W::nfreq_in; ++k)
    if (!(W::freq_in(k) < 0.1f)) f.push_back(W::freq_in(k));
  if (f.empty() || f.front() != 0.1f) f.insert(f.begin(), 0.1f);
  if (f.size() < 2) return;
  const std::size_t n = f.size();
  const float f0 = laid_peak(), top = f[n - 1] - f[n - 2];
  f.push_back(2.0f * f[n - 1] - f[n - 2]);
  double m0 = 0.0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const std::size_t a = std::clamp<std::size_t>(i, 1, f.size() - 2);
    const float df = (f[a + 1] - f[a - 1]) / 2.0f;
    const float fi = i + 1 < f.size() ? f[i] : f[n - 1];
    const float share = i + 1 < f.size() ? 1.0f : 0.5f;
    for (int j = W::ith1; j <= W::ith2; ++j)
      if (laid_bin(j)) m0 += share * laid_density(fi, j, f0, top) * df;
  }
  W::wind_sea_height = 4.0f * std::sqrt(static_cast<float>(m0) * W::dtheta);
  // The laid density, f^-5 exp(-0.74 (f0 / f)^4), peaks at f0 (0.592)^(1/4).
  W::wind_sea_peak = 0.8772f * f0;
  const float last = W::freq_in(W::nfreq_in);
  for (int i = 1; i <= W::nfreq; ++i) {
    const float fi = W::freq(i) > last ? last : W::freq(i);
    const float share = W::freq(i) > last ? 0.5f : 1.0f;
    for (int j = 1; j <= W::ndir; ++j)
      W::wind_sea_energy(i, j) = W::freq(i) < 0.1f || j < W::ith1 || j > W::ith2 || !laid_bin(j)
                                     ? 0.0f
                                     : share * laid_density(fi, j, f0, top) * W::dfreq(i) * W::dtheta;
  }
}

}  // namespace

bool merges_sea_under_wind() { return W::wspd >= 0.1f && merges_frequencies(); }

void prepare_spectrum_tail(int p) {
  std::vector<float> s;
  // 13. Many frequencies: merged in groups of three around centres that include the peak.
  // A sea laid from the wind keeps its frequencies: its peak is the wind's own,
  // so each wind would get its groups placed differently, bins some 40 % apart,
  // and a sea held at its limit lengthens its period only as the next lower bin
  // grows; where the bins fall would then decide its height more than the wind
  // does, and a stronger wind could end below a weaker one. A sea given in the
  // input under a wind keeps them too once its rows stand near their limit
  // (the spectrum loop solves it again so).
  W::frequencies_merged = merges_frequencies();
  if (W::frequencies_merged) {
    const int n = W::nfreq;
    auto w = [](int k) { return (W::freq(k + 1) - W::freq(k - 1)) / 2.0f; };
    int r = p % 3;
    if (r == 0) {
      for (int j = W::ith1; j <= W::ith2; ++j) W::spectrum_energy(2, j) += W::spectrum_energy(1, j);
      r = 3;
    }
    const int groups = (n - r + 3) / 3;
    const auto& e = W::spectrum_energy;
    qel::Array2<float> grouped;
    grouped.allocate(1, groups, 1, W::ndir);
    std::vector<float> gfreq(static_cast<std::size_t>(groups) + 1);
    for (int g = 1; g <= groups; ++g) {
      const int k = r + 3 * (g - 1);
      gfreq[g] = W::freq(k);
      if (k == 1) {
        for (int j = W::ith1; j <= W::ith2; ++j) grouped(g, j) = (e(1, j) + e(2, j)) / 3.0f;
      } else if (k == n) {
        for (int j = W::ith1; j <= W::ith2; ++j) grouped(g, j) = (e(n - 1, j) + e(n, j)) / 3.0f;
      } else {
        const float a = k == 2 ? w(k) : w(k - 1);
        const float b = w(k);
        const float c = k == n - 1 ? w(k) : w(k + 1);
        const float sum = a + b + c;
        for (int j = W::ith1; j <= W::ith2; ++j)
          grouped(g, j) = (a * e(k - 1, j) + b * e(k, j) + c * e(k + 1, j)) / sum;
        if (g == groups && k == n - 2)
          for (int j = W::ith1; j <= W::ith2; ++j) grouped(g, j) += c / sum * e(n, j);
      }
    }
    for (int g = 1; g <= groups; ++g) {
      W::freq(g) = gfreq[g];
      for (int j = 1; j <= W::ndir; ++j) W::spectrum_energy(g, j) = j >= W::ith1 && j <= W::ith2 ? grouped(g, j) : 0.0f;
    }
    W::nfreq = groups;
    p = std::min((p - r) / 3 + 1, groups);
    s = one_d_spectrum();
    screen("");
    screen(free_line({"New group total frequency bin =", groups}));
    screen(frequency_line("New group fixed frequency bin ="));
    screen(normalised_line(s, s[p]));
    screen(free_line({"New Peak Index=", p, W::freq(p)}));
    if (W::ibnd > 0) W::fp = W::freq(p);
  }

  // 14. With wind: one more frequency at the top, and a low one in a storm,
  // each one spacing beyond the ends. A single frequency has no spacing to
  // extend by and stays alone.
  if (W::wspd >= 0.1f && W::nfreq >= 2) {
    const int n = W::nfreq;
    W::freq(n + 1) = 2.0f * W::freq(n) - W::freq(n - 1);
    for (int j = 1; j <= W::ndir; ++j) W::spectrum_energy(n + 1, j) = 0.5f * W::spectrum_energy(n, j);
    W::nfreq = n + 1;
    const float low = 2.0f * W::freq(1) - W::freq(2);
    if (W::wspd >= 25.0f && low > 0.001f && W::freq(1) > 0.1f) {
      insert_first_frequency(low);
      ++p;
    }
    s = one_d_spectrum();
    screen("");
    screen(free_line({"Final total frequency bin =", W::nfreq}));
    screen(frequency_line("Final fixed frequency bin ="));
    screen(normalised_line(s, s[peak_index(s)]));
    screen(free_line({"New Peak Index=", p, W::freq(p)}));
    if (W::ibnd > 0) W::fp = W::freq(p);
  }

  // 15. Final height; a swell smaller than the local wind sea is raised to it.
  compute_dfreq();
  W::hs_in = spectrum_height(W::spectrum_energy);
  screen("");
  screen(free_line({"Check 4*sqrt(E) =", W::hs_in, "m"}));
  if (W::hs_pretrim > 0.01f && W::ibnd == 0 && W::wspd >= 5.0f) {
    float es = 0.0f, ec = 0.0f;
    for (int i = 1; i <= W::nfreq; ++i)
      for (int j = W::ith1; j <= W::ith2; ++j) {
        es += W::spectrum_energy(i, j) * W::sth(j);
        ec += W::spectrum_energy(i, j) * W::cth(j);
      }
    const float tm = std::atan2(es, ec);
    const float hw = std::pow(W::wspd, 1.5f) / (17.8f * std::sqrt(W::grav * W::fp)) * std::cos(W::wdir - tm) *
                     std::fabs(std::sin(W::wdir));
    if (W::hs_in < hw) {
      screen(free_line({"Max Windwave(m) =", hw, "m, wind speed =", W::wspd}));
      screen("*** Inflat incident wave ***");
      const float scale = (hw / W::hs_in) * (hw / W::hs_in);
      for (int i = 1; i <= W::nfreq; ++i)
        for (int j = 1; j <= W::ndir; ++j) W::spectrum_energy(i, j) *= scale;
      W::hs_in = hw;
      float dmax = 0.0f;
      for (int j = 1; j <= W::nrow; ++j) dmax = std::max(dmax, std::fabs(W::dep(1, j)));
      if (dmax > 0.0f)
        for (int j = 1; j <= W::nrow; ++j) W::srow(j) *= std::pow(std::fabs(W::dep(1, j)) / dmax, 0.25f);
    }
  }

  // 16. Reference heights, the report's end, the peak period and deep-water length.
  for (int j = W::xrow.lbound(); j <= W::xrow.ubound(); ++j) W::xrow(j) = W::hs_in;
  screen("");
  if (W::ipass <= 1 || W::second_spectrum_on == 1) screen({"*** Completion of Reading Spectrum ***", ""});
  W::weta.fill(0.0f);
  W::tpeak = 1.0f / W::fp;
  const float ts = W::tpeak / 1.05f;
  screen(free_line({"TS(=TP/1.05)", ts}));
  screen("");
  W::wlen0 = 1.56f * ts * ts;
  // 17. The frequency nearest the peak.
  W::kpk = 1;
  float best = std::fabs(W::freq(1) - W::fp);
  for (int k = 2; k <= W::nfreq; ++k)
    if (std::fabs(W::freq(k) - W::fp) < best) {
      best = std::fabs(W::freq(k) - W::fp);
      W::kpk = k;
    }

  // The densities become the energy of each bin.
  for (int i = 1; i <= W::nfreq; ++i)
    for (int j = 1; j <= W::ndir; ++j) W::spectrum_energy(i, j) *= W::dfreq(i) * W::dtheta;
  lay_wind_sea_under_given_sea();
}

void prepare_spectrum_second() { prepare_spectrum_tail(prepare_spectrum_head()); }

}  // namespace qel::wave
