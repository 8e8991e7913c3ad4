// wave_march.cpp - the march of one wave condition over the grid.
//
// Column by column from the offshore boundary: WAVE_COLUMN advances the
// spectrum, the limiters keep its growth in bounds, and each finished column
// turns its spectrum into the results of its cells: height (limited by
// depth-induced breaking), period, mean direction, swell and sea, radiation
// stresses, set-up and run-up, energy flux. In deep, unobstructed water at
// rest the march steps over up to ten columns at a time (at most 250 m) and
// fills them by linear interpolation of the spectrum; a current keeps it to
// one column at a time, and a dry or breaking column ends the stepping. Waves reflected off the shore then march back (backward_march).
#include "wave/march/wave_march.h"

#include <algorithm>
#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "base/text_format.h"
#include "coupling/breaking_formulas.h"
#include "wave/loop/orientation.h"
#include "wave/march/column_sources.h"
#include "wave/march/march_steps.h"
#include "wave/march/wave_column.h"
#include "wave/march/wavenumbers.h"
#include "wave/wave_io.h"
#include "wave/wave_storage.h"

namespace W = WAVE_MODEL_DATA;

namespace {

// Height, mean and largest height of a finished column.
struct ColumnHeights {
  int jmax = 1;
  float hmax = 0.0f, sum = 0.0f;
  int count = 0;
};

// The spectra of the selected and nest cells of column c, as densities.
void save_spectra(int c) {
  auto save = [c](int n, int ii, int jj) {
    int i, j;
    qel::wave::input_to_march(ii, jj, i, j);
    if (i != c) return;
    for (int f = 1; f <= W::nfreq; ++f)
      for (int m = W::ith1; m <= W::ith2; ++m) W::spo(n, f, m) = W::ecol(j, f, m) / W::dfreq(f) / W::dtheta;
  };
  const int nsel = static_cast<int>(W::kout_i.size());
  if (W::kout > 0)
    for (int n = 1; n <= nsel; ++n) save(n, W::kout_i[n - 1], W::kout_j[n - 1]);
  for (int n = 1; n <= static_cast<int>(W::nest_i.size()); ++n)
    save(n + std::abs(W::kout), W::nest_i[n - 1], W::nest_j[n - 1]);
}

// The wave number, in the direction of bin b, of the period of row j's own
// sea in column c (its energy period, as its limit in the column weighs it).
float own_wavenumber(int c, int j, int b) {
  const float period = qel::wave::row_period_of_column(j).period;
  float cp, cg, sg, k;
  WAVENUMBER_CUR(W::theta(b), W::dep(c, j), W::ucur(c, j), W::vcur(c, j), W::twopi / period, cp, cg, sg, k);
  return k;
}

// Step 14: the height of every wet row, limited by depth-induced breaking; a
// cell close to a dry cell is flagged as breaking.
void heights(int c, ColumnHeights& col) {
  const int ncol = W::ncol, nrow = W::nrow;
  col.jmax = std::max(1, nrow / 2);
  col.hmax = 0.0f;
  for (int j = 1; j <= nrow; ++j) {
    if (W::dep(c, j) < 0.01f) continue;
    float h = 4.0f * std::sqrt(std::max(W::etot(j), 1.0e-15f));
    bool broke = false;
    if (c >= 2) {
      const int b = std::max(1, static_cast<int>((W::pi_half + W::dwave(c, j) - W::dtheta) / W::dtheta + 1.5f));
      const float k = std::fabs(W::wkn(j, W::kpk, b));
      const float sx =
          0.5f * (W::depn(c, j) + W::depn(c, j + 1) - W::depn(c + 1, j) - W::depn(c + 1, j + 1)) / W::dxc(c);
      float hmax;
      BREAK_HEIGHT_MAX(W::dep(c, j), sx, k, hmax);
      if (h / 1.4142135f >= 1.01f * hmax) {
        // The limit of the input's peak frequency, or of the row's own sea
        // where that is higher: a wind sea grown longer than the input's
        // peak breaks at the steepness of its own waves.
        float own_max;
        BREAK_HEIGHT_MAX(W::dep(c, j), sx, own_wavenumber(c, j, b), own_max);
        hmax = std::max(hmax, own_max);
      }
      if (h / 1.4142135f >= 1.01f * hmax) {
        const float scale = (1.4142135f * hmax / h) * (1.4142135f * hmax / h);
        for (int f = 1; f <= W::nfreq; ++f)
          for (int m = W::ith1; m <= W::ith2; ++m) W::ecol(j, f, m) *= scale;
        h = 1.4142135f * hmax;
        W::ibrk(c, j) = 1;
        broke = true;
      }
    }
    if (!broke && W::ibrk(c, j) != 1) {
      // Close to a dry cell ahead or beside: the waves are taken as breaking.
      for (int cc = c; cc <= std::min(c + 3, ncol) && W::ibrk(c, j) != 1; ++cc)
        for (int jj = std::max(j - 3, 1); jj <= std::min(j + 3, nrow); ++jj) {
          if (!(W::dep(cc, jj) < 0.01f) || W::icode(cc, jj) == -1) continue;
          const int di = cc - c, dj = jj - j;
          const float dist2 = (di * W::dxc(c)) * (di * W::dxc(c)) + (dj * W::dyr(j)) * (dj * W::dyr(j));
          if (di * di + dj * dj < 3 || static_cast<float>(static_cast<int>(dist2)) <= 10.0f * h * h) {
            W::ibrk(c, j) = 1;
            break;
          }
        }
    }
    W::hwave(c, j) = h;
    if (W::ipass == 1) W::hwave1(c, j) = h;
    W::hrow(j) = h;
    if (h > col.hmax) {
      col.hmax = h;
      col.jmax = j;
    }
    if (h > 0.005f) {
      col.sum += h;
      ++col.count;
    }
  }
}

// Swell (frequencies up to the split) and sea of row j; merged with the
// opposite pass in pass 2.
void sea_and_swell(int c, int j, const float* ef) {
  int p;
  if (W::fprow(j) > 0.09f) {
    int first = 1;
    while (first <= W::nfreq && !(W::freq(first) > 0.09f)) ++first;
    p = first - 1;
  } else {
    p = 1;
    for (int f = 1; f <= W::nfreq; ++f)
      if (W::freq(f) == W::fprow(j)) p = f;
    if (p + 1 < W::nfreq && W::freq(p + 1) <= 0.11f) ++p;
  }
  auto part = [&](int f1, int f2, float t_empty, W::Plane& hp, W::Plane& tp, W::Plane& dp) {
    float m0 = 0.0f, m1 = 0.0f, es = 0.0f, ec = 0.0f;
    for (int f = f1; f <= f2; ++f) {
      m0 += ef[f];
      m1 += ef[f] * W::freq(f);
      for (int m = W::ith1; m <= W::ith2; ++m) {
        es += W::ecol(j, f, m) * W::sth(m);
        ec += W::ecol(j, f, m) * W::cth(m);
      }
    }
    const float h2 = 16.0f * m0;
    const float t = m0 > 1.0e-4f ? m0 / m1 : t_empty;
    const float d = std::atan2(es, ec) / W::deg2rad;
    if (W::ipass < 2) {
      hp(c, j) = std::sqrt(h2);
      tp(c, j) = t;
      dp(c, j) = d;
      return;
    }
    const float ho = hp(c, j), to = tp(c, j), dold = (dp(c, j) + 180.0f) * W::deg2rad, dnew = d * W::deg2rad;
    const float ho2 = ho * ho;
    hp(c, j) = std::sqrt(h2 + ho2);
    tp(c, j) = (to * ho2 + t * h2) / (h2 + 0.01f + ho2);
    dp(c, j) = std::atan2(h2 * std::sin(dnew) + ho2 * std::sin(dold), h2 * std::cos(dnew) + ho2 * std::cos(dold)) /
               W::deg2rad;
  };
  part(1, p, 10.0f, W::hswell, W::tswell, W::dswell);
  part(p + 1, W::nfreq, 1.0f, W::hsea, W::tsea, W::dsea);
}

// Step 15: period, mean and peak direction of every row.
void periods_and_directions(int c) {
  const int nrow = W::nrow;
  const bool given_sea_under_wind = !W::sea_from_wind && W::hs_in > 0.0f && W::wspd >= 0.1f;
  // The sea that comes in is a young wind sea, whose period is that of its
  // height, below 0.3 m. Under a wind, what comes in is no smaller than the
  // sea the wind lays on a calm start: a calm start under 25 m/s lays 0.32 m
  // (to 0.5 Hz) and writes its peak period, and a given sea of 0.1 m under
  // the same wind, the wind's sea all but alone, wrote the shorter period of
  // its height (a 0.1 m, 2 s sea over 20 m to 1 Hz with the transfer under
  // 25 m/s: 5.12 s at 20 km, its calm start 6.60 s).
  const bool young_sea_in = std::max(W::hs_in, W::wind_sea_height) < 0.3f;
  float* e = W::freq_work.data() - 1;  // e[f], f = 1..nfreq
  for (int j = 1; j <= nrow; ++j) {
    for (int f = 1; f <= W::nfreq; ++f) {
      float sum = 0.0f;
      for (int m = W::ith1; m <= W::ith2; ++m) sum += W::ecol(j, f, m);
      e[f] = sum;
    }
    // The energy period of the row, for the row values of the next column.
    float sum_e = 0.0f, sum_ef = 0.0f;
    for (int f = 1; f <= W::nfreq; ++f) {
      sum_e += e[f];
      sum_ef += e[f] / W::freq(f);
    }
    W::tmrow(j) = sum_e > 0.0f ? sum_ef / sum_e : 0.0f;
    W::fprow(j) = W::freq(W::nfreq);
    float best = 0.0f;
    for (int f = W::nfreq; f >= 1; --f)
      if (W::freq(f) >= 0.04f && e[f] > best) {
        best = e[f];
        W::fprow(j) = W::freq(f);
      }
    float t = 1.0f / W::fprow(j);
    if (W::float_flag == 0 && young_sea_in && W::wspd > 0.1f) {
      // A young wind sea: the period of its height.
      t = std::min(t, std::max(1.0f, 0.5f * (std::sqrt(W::hwave(c, j) / 0.04f) + 1.0f / W::freq(W::nfreq))));
      W::fprow(j) = 1.0f / t;
    }
    W::twave(c, j) = t;
    float es = 0.0f, ec = 0.0f, emax = 0.0f;
    for (int m = W::ith1; m <= W::ith2; ++m) {
      float sum = 0.0f;
      for (int f = 1; f <= W::nfreq; ++f) sum += W::ecol(j, f, m);
      W::dir_work(m) = sum;
      emax = std::max(emax, sum);
      es += sum * W::sth(m);
      ec += sum * W::cth(m);
    }
    const float a = std::atan2(es, ec);
    W::pdirrow(j) = W::wdir;
    if (emax > 0.0f) {
      int p = W::ith1;
      while (W::dir_work(p) < emax) ++p;  // the first bin of the largest energy
      W::pdirrow(j) = W::theta(p);
    }
    W::wind_sea_dir(j) = W::pdirrow(j);
    if (given_sea_under_wind) {
      // The wind's own sea in the row of a sea given in the input: the bins
      // where the row holds, on the frequencies above the given sea's peak,
      // more than twice the given sea as it came in; its direction is that
      // of the one nearest the wind. The largest of what the row holds
      // beyond the given sea is not it: a strong wind feeds a swell's own
      // bins too, where they run within some 50 degrees of it, and over a
      // 0.5 m, 8 s swell 75 degrees off 35 m/s that put the wind's sea 60
      // to 75 degrees off the wind, the weight held the young sea back, and
      // the row stood at 0.9 m from 1 to 5 km, 1.1 m below 30 m/s at 5.35 km.
      float nearest = -2.0f;
      for (int m = W::ith1; m <= W::ith2; ++m) {
        float row = 0.0f;
        for (int f = W::given_peak_f + 1; f <= W::nfreq; ++f) row += W::ecol(j, f, m);
        const float given = W::given_dir_work(m) * W::srow(j), along = std::cos(W::theta(m) - W::wdir);
        if (row > 2.0f * given && along > nearest) {
          nearest = along;
          W::wind_sea_dir(j) = W::theta(m);
        }
      }
    }
    W::dirrow(j) = a;
    if (W::ipass == 1) {
      W::dwave1(c, j) = a;
      W::twave1(c, j) = t;
    }
    W::dwave(c, j) = a / W::deg2rad;
    if (W::iwet < 0) sea_and_swell(c, j, e);
    if (W::irs >= 2) qel::wave::runup_row_statistics(c, j);
    if (W::refl_b_on == 1 && W::nbref > 0)
      for (int m = 1; m <= W::nbref; ++m)
        if (W::bref_i[static_cast<std::size_t>(m - 1)] == c && W::bref_j[static_cast<std::size_t>(m - 1)] == j)
          for (int f = 1; f <= W::nfreq; ++f)
            for (int k = W::ith1; k <= W::ith2; ++k) W::spb(m, f, k) = W::ecol(j, f, k);
  }
}

// Step 16: with wind the reference heights of the shallow rows follow their
// neighbours, then are smoothed across the rows.
void reference_heights(int c) {
  if (W::wspd < 0.1f) return;
  const int nrow = W::nrow;
  auto& l = W::work_t;
  for (int j = 1; j <= nrow; ++j) {
    const float d = W::dep(c, j);
    if (d > 2.5f) {
      l(j) = W::xrow(j);
      continue;
    }
    const float w = 5.0f / (std::max(0.01f, d) + 2.5f);
    if (j == 1) {
      l(j) = W::xrow(2) / w;
    } else if (j == nrow) {
      l(j) = W::xrow(nrow - 1) / w;
    } else {
      const float dp = W::dep(c, j - 1), dn = W::dep(c, j + 1);
      if (dp < 0.5f && dn < 0.5f) {
        l(j) = 0.0f;
      } else if (dp < 2.5f && dn < 2.5f) {
        l(j) = (W::xrow(j - 1) + W::xrow(j) + W::xrow(j + 1)) / 3.0f / w;
      } else if (dp < 2.5f) {
        l(j) = (W::xrow(j - 1) + W::xrow(j)) / 2.0f / w;
      } else if (dn < 2.5f) {
        l(j) = (W::xrow(j + 1) + W::xrow(j)) / 2.0f / w;
      } else {
        l(j) = W::xrow(j);
      }
    }
  }
  for (int j = 2; j <= nrow - 1; ++j) W::xrow(j) = (l(j - 1) + l(j) + l(j + 1)) / 3.0f;
  if (nrow >= 2) {
    W::xrow(1) = (l(1) + l(2)) / 2.0f;
    W::xrow(nrow) = (l(nrow - 1) + l(nrow)) / 2.0f;
  }
}

// Steps 11 to 20 for column c.
void finish_column(int c, ColumnHeights& col) {
  using qel::text::format;
  qel::wave::transmit_structures(c);
  save_spectra(c);
  const std::string column_line = format("(A,I0)", {"Column ", c})[0];
  qel::wave::screen(column_line);
  heights(c, col);
  periods_and_directions(c);
  reference_heights(c);
  const float mean = col.count > 0 ? col.sum / static_cast<float>(col.count) : 0.0f;
  const std::string mean_line =
      format("(A,F10.4)", {W::ipass == 2 ? "Seaward wave height = " : "Average wave height = ", mean})[0];
  qel::wave::screen(mean_line);
  if (c % 10 == 0) {
    qel::wave::log_line(column_line);
    qel::wave::log_line(mean_line);
  }
  if (W::irs > 0) COLUMN_RSTRESS(c);
  if (W::irs >= 2) qel::wave::setup_and_runup(c);
  qel::wave::mound_cells_ahead(c);
  if (W::ibk == 2) COLUMN_ENERGY_FLUX(c);
  // A dry or breaking inner row ends the stepping over columns for this march.
  for (int j = 2; j <= W::nrow - 1 && W::noskip == 0; ++j)
    if (W::icode(c, j) != -1 && (W::dep(c, j) < 0.01f || W::ibrk(c, j) == 1)) W::noskip = 1;
}

// True when every inner row of column c carries the current of that row in
// column start, as the wave numbers measure a current: the size of the
// (u, v) difference below 0.01 m/s, or water at rest (below 0.01 m/s) in
// both.
bool same_current(int c, int start) {
  using qel::wave::still_water;
  for (int j = 2; j <= W::nrow - 1; ++j) {
    const float u = W::ucur(c, j), v = W::vcur(c, j), us = W::ucur(start, j), vs = W::vcur(start, j);
    if (!still_water(u - us, v - vs) && !(still_water(u, v) && still_water(us, vs))) return false;
  }
  return true;
}

}  // namespace

namespace qel::wave {

// The columns jumped over are filled by interpolation, and the column solved
// at the end of a jump takes its inflow with the depth of the column just
// before it and the current of the column the jump starts from: a jump sees
// no change of the depth within it. Deep water (25 m and more) changes the
// waves' speeds little, and so does a current that is the same in every
// column of the jump; a current that changes does not (against a current
// growing over deep water the waves steepen). So every column a jump
// touches, row by row, carries the current of the column it starts from,
// within 0.01 m/s (the size of the (u, v) difference, as the wave numbers
// measure a current), or the row is at rest in both: water at rest, a
// uniform tidal or across-shore current, a slow ramp over a few columns.
int next_step(int i) {
  const int ncol = W::ncol, nrow = W::nrow;
  int s = 1;
  if (W::noskip == 0 && (i + 1 > ncol || same_current(i + 1, i))) {
    for (int c = i + 2; c <= ncol && c < W::istr1; ++c) {
      bool deep = true;
      for (int j = 2; j <= nrow - 1 && deep; ++j) deep = (W::icode(c, j) == -1 ? 10.0f : W::dep(c, j)) >= 25.0f;
      if (!deep || !same_current(c, i)) break;
      ++s;
    }
    if (W::wspd >= 0.1f) s = std::min(s, 10);
    if (W::wspd >= 10.0f) {
      s = W::dmincol(i) < 30.0f ? 2 : std::min(s, 3);
      if (W::dmincol(i) < 20.0f || i < 20) s = 1;
    }
  }
  s = std::min(s, ncol - i);
  float length = 0.0f;
  for (int k = 0; k < s; ++k) length += W::dxc(i + k);
  if (length > 250.0f && s >= 2) {
    int fit = 0;
    float run = 0.0f;
    while (fit < s && run + W::dxc(i + fit) <= 250.0f) run += W::dxc(i + fit++);
    s = std::max(1, fit);
  }
  return s;
}

}  // namespace qel::wave

namespace {

// A row of the column just solved stands near its limit.
bool row_near_limit() {
  for (int j = 1; j <= W::nrow; ++j)
    if (W::brk_period(j) > 0.0f) return true;
  return false;
}

// The march; with stop_near_limit it ends, returning false, as soon as a row
// of a solved column stands near its limit, before that column is finished.
bool march(int& ndeep, bool stop_near_limit) {
  const int ncol = W::ncol, nrow = W::nrow;
  // 1 to 4: the planes of the march.
  for (int j = 0; j <= nrow + 1; ++j)
    for (int i = 0; i <= ncol + 1; ++i) W::icode_saved(i, j) = static_cast<float>(W::icode(i, j));
  const float t0 = 1.0f / W::freq(W::nfreq);
  W::hwave.fill(0.0f);
  W::dwave.fill(0.0f);
  W::spo.fill(0.0f);
  qel::wave::shape_weta(ncol, nrow);
  W::weta.fill(0.0f);
  W::twave.fill(t0);
  if (W::ipass < 2) {
    W::hwave1.fill(0.0f);
    W::dwave1.fill(0.0f);
    W::twave1.fill(t0);
  }
  for (auto* a : {&W::rus1, &W::rus2, &W::rus3}) a->fill(W::hs_in);
  W::noskip = 0;
  W::brk_period.fill(0.0f);
  W::brk_young_period.fill(0.0f);
  // The spectrum as it came in, per frequency and per direction bin, which
  // the march does not change: the given sea the wind's young sea is told
  // from (hold_seas_to_limit, and the direction of the wind's own sea in a
  // row), its peak frequency (the highest peak a row of it weighs) and the
  // direction of its largest bin (the crossing of its reference height,
  // WAVE_COEF).
  for (int f = 1; f <= W::nfreq; ++f) {
    float sum = 0.0f;
    for (int m = W::ith1; m <= W::ith2; ++m) sum += W::spectrum_energy(f, m);
    W::given_work(f) = sum;
  }
  W::given_peak_f = 1;
  for (int f = 2; f <= W::nfreq; ++f)
    if (W::given_work(f) > W::given_work(W::given_peak_f)) W::given_peak_f = f;
  float most = 0.0f;
  W::given_peak_dir = W::wdir;
  for (int m = W::ith1; m <= W::ith2; ++m) {
    float sum = 0.0f, above = 0.0f;
    for (int f = 1; f <= W::nfreq; ++f) {
      sum += W::spectrum_energy(f, m);
      if (f > W::given_peak_f) above += W::spectrum_energy(f, m);
    }
    W::given_dir_work(m) = above;
    if (sum > most) {
      most = sum;
      W::given_peak_dir = W::theta(m);
    }
  }
  W::nstep = 1;
  W::ibackw = 0;
  qel::wave::index_runup_cells();

  int i = 1, s = 1;
  ColumnHeights col;
  for (;;) {
    WAVE_COLUMN(i, ndeep);
    if (stop_near_limit && row_near_limit()) return false;
    qel::wave::lateral_growth_limiter(i);
    qel::wave::column_growth_limiter(i, s);
    qel::wave::repair_rows(i);
    if (s > 1) {
      // The skipped columns lie on the line between the last finished column and this one.
      for (int m = W::ith1; m <= W::ith2; ++m)
        for (int f = 1; f <= W::nfreq; ++f)
          for (int j = 1; j <= nrow; ++j) {
            const float old = W::ecol0(j, f, m);
            W::ecol0(j, f, m) = (W::ecol(j, f, m) - old) / static_cast<float>(s);
            W::ecol(j, f, m) = old;
          }
      for (int j = 1; j <= nrow; ++j) {
        const float old = W::etot0(j);
        W::etot0(j) = (W::etot(j) - old) / static_cast<float>(s);
        W::etot(j) = old;
      }
    }
    for (int c = i - s + 1; c <= i; ++c) {
      if (s > 1) {
        for (int m = W::ith1; m <= W::ith2; ++m)
          for (int f = 1; f <= W::nfreq; ++f)
            for (int j = 1; j <= nrow; ++j) W::ecol(j, f, m) += W::ecol0(j, f, m);
        for (int j = 1; j <= nrow; ++j) W::etot(j) += W::etot0(j);
      }
      col = ColumnHeights();
      finish_column(c, col);
    }
    for (int m = W::ith1; m <= W::ith2; ++m)
      for (int f = 1; f <= W::nfreq; ++f)
        for (int j = 1; j <= nrow; ++j) W::ecol0(j, f, m) = W::ecol(j, f, m);
    for (int j = 1; j <= nrow; ++j) W::etot0(j) = W::etot(j);
    if ((W::hwave(i, col.jmax) < 1.0e-15f && i >= ncol / 2) || i >= ncol) break;
    s = qel::wave::next_step(i);
    W::dxs = 0.0f;
    for (int k = 0; k < s; ++k) W::dxs += W::dxc(i + k);
    W::nstep = s;
    if (s > 1)
      for (int j = 1; j <= nrow; ++j) W::twave(i + s - 1, j) = W::twave(i, j);
    i += s;
  }
  if (W::refl_b_on == 1 && W::nbref > 0) qel::wave::backward_march(ndeep);
  return true;
}

}  // namespace

void WAVE_MARCH(int& ndeep) { march(ndeep, false); }

namespace qel::wave {

bool march_unless_near_limit(int& ndeep) { return march(ndeep, true); }

}  // namespace qel::wave
