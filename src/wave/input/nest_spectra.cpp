// nest_spectra.cpp - combining the spectra of nest points.
//
// Each nest point carries its own spectrum. The boundary spectrum is their
// mean; each point keeps its energy relative to that mean and its mean
// direction relative to the mean direction (in bins). Every row of the
// offshore boundary then takes these values from the points around it,
// weighted by 1/d^2 (a point closer than 5 m decides alone), with two virtual
// points at the ends of the boundary that copy their nearest real point.
#include "wave/input/nest_spectra.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "WAVE_MODEL_DATA.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "wave/input/spectrum_file.h"
#include "wave/loop/spectrum_prep.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;

namespace {

struct Point {
  float x = 0.0f, y = 0.0f;
  float ratio = 0.0f;   // energy over the mean energy
  float offset = 0.0f;  // direction minus the mean direction, bins
};

// Energy sum and mean direction of a spectrum over the bins in use.
void energy_and_direction(const qel::Array2<float>& e, float& sum, float& dir) {
  float es = 0.0f, ec = 0.0f;
  sum = 0.0f;
  for (int i = 1; i <= W::nfreq; ++i)
    for (int j = W::ith1; j <= W::ith2; ++j) {
      sum += e(i, j);
      es += e(i, j) * W::sth(j);
      ec += e(i, j) * W::cth(j);
    }
  dir = std::atan2(es, ec);
}

// The header of point p (2..n): the wind and level of the record time are the
// largest of the points, the peak frequency the smallest (the last one's in pass 2).
void read_point_header(qel::text::LineFile& file, int p) {
  std::string line;
  if (!file.read(line))
    qel::wave::stop({"end of file encountered reading boundary spectrum", "  File: " + file.name(),
                     "  Nest point: " + std::to_string(p)});
  double date = 0.0;
  float ws = W::wspd, wd = W::wdir, f = W::fp, level = W::tide;
  W::nest_h(p) = 0.0f;
  qel::text::ListCursor cursor(qel::text::fixed_text(line, 150));
  const auto s = qel::wave::read_header_values(cursor, file, date, ws, wd, f, level, W::nest_x(p), W::nest_y(p),
                                               W::nest_h(p));
  if (s == qel::text::ListStatus::ok) qel::wave::set_date_key(date);
  W::wspd = std::max(W::wspd, ws);
  W::fp = W::ipass == 2 ? f : std::min(W::fp, f);
  W::tide = std::max(W::tide, level);
}

// Shifts every frequency row of the spectrum by a rotation of `bins` bins.
void rotate_spectrum(float bins) {
  const int whole = static_cast<int>(bins);
  const float r = bins - whole;
  std::vector<float> row(static_cast<std::size_t>(W::ndir) + 2);
  for (int i = 1; i <= W::nfreq; ++i) {
    if (whole != 0) {
      std::fill(row.begin(), row.end(), 0.0f);
      for (int m = W::ith1; m <= W::ith2; ++m) row[std::clamp(m + whole, W::ith1, W::ith2)] += W::spectrum_energy(i, m);
      for (int m = W::ith1; m <= W::ith2; ++m) W::spectrum_energy(i, m) = row[m];
    }
    if (std::fabs(r) >= 0.01f) {
      const float a = std::fabs(r);
      for (int m = W::ith1; m <= W::ith2; ++m) row[m] = W::spectrum_energy(i, m);
      for (int m = W::ith1; m <= W::ith2; ++m) {
        const int from = r > 0.0f ? m - 1 : m + 1;  // the side the rotation comes from
        const float gain = from >= W::ith1 && from <= W::ith2 ? a * row[from] : 0.0f;
        W::spectrum_energy(i, m) = (1.0f - a) * row[m] + gain;
      }
    }
  }
}

}  // namespace

namespace qel::wave {

void combine_nest_spectra() {
  const bool second = W::ipass == 2 && W::second_spectrum_on == 1;
  qel::text::LineFile& file = second ? W::second_spectrum_file : W::spectrum_file;
  const int n = second ? W::npts2 : W::npts;

  std::vector<float> energy(static_cast<std::size_t>(n) + 1), direction(static_cast<std::size_t>(n) + 1);
  energy_and_direction(W::spectrum_energy, energy[1], direction[1]);
  qel::Array2<float> point;
  point.allocate(1, W::nfmax, 1, W::ndir);
  for (int p = 2; p <= n; ++p) {
    read_point_header(file, p);
    read_energy_block(file, W::nfreq_in, W::ndir, point);
    if (W::iwindow == 2) regroup_bins(point, W::ith2);
    energy_and_direction(point, energy[p], direction[p]);
    for (int i = 1; i <= W::nfreq; ++i)
      for (int j = 1; j <= W::ndir; ++j) W::spectrum_energy(i, j) += point(i, j);
  }
  if (!second && W::nest_on_file) ++W::nest_block;

  // The mean spectrum; each point relative to it.
  float sum = 0.0f, mean_dir = 0.0f;
  for (int i = 1; i <= W::nfreq; ++i)
    for (int j = 1; j <= W::ndir; ++j) W::spectrum_energy(i, j) /= static_cast<float>(n);
  energy_and_direction(W::spectrum_energy, sum, mean_dir);
  float mean_energy = 0.0f;
  for (int p = 1; p <= n; ++p) mean_energy += energy[p];
  mean_energy /= static_cast<float>(n);
  std::vector<Point> points;
  float h2 = 0.0f;
  for (int p = 1; p <= n; ++p) {
    points.push_back({W::nest_x(p), W::nest_y(p), mean_energy > 0.0f ? energy[p] / mean_energy : 1.0f,
                      (direction[p] - mean_dir) / W::dtheta});
    h2 += W::nest_h(p) * W::nest_h(p);
  }
  W::hs_cap = std::sqrt(h2 / static_cast<float>(n));

  // Virtual points at the two ends of the boundary copy the nearest real point.
  const float length = W::grid_len_y;
  for (const auto& [vx, vy] : {std::pair{W::xorig, W::yorig},
                               std::pair{W::xorig - length * W::sin_az, W::yorig + length * W::cos_az}}) {
    std::size_t nearest = 0;
    float dmin = -1.0f;
    for (int p = 0; p < n; ++p) {
      const float d = (points[p].x - vx) * (points[p].x - vx) + (points[p].y - vy) * (points[p].y - vy);
      if (dmin < 0.0f || d < dmin) {
        dmin = d;
        nearest = static_cast<std::size_t>(p);
      }
    }
    points.push_back({vx, vy, points[nearest].ratio, points[nearest].offset});
  }

  // Each boundary row from the points around it. In pass 2 the boundary is
  // the far side of the grid, its rows counted from the far end.
  const float x_side = W::ipass == 2 ? W::grid_len_x : 0.0f;
  float s = 0.0f;
  for (int j = 1; j <= W::nj; ++j) {
    const float y_along = W::ipass == 2 ? length - s : s;
    const float bx = W::xorig + x_side * W::cos_az - y_along * W::sin_az;
    const float by = W::yorig + x_side * W::sin_az + y_along * W::cos_az;
    const Point* close = nullptr;
    float wsum = 0.0f, rsum = 0.0f, osum = 0.0f;
    for (const auto& pt : points) {
      const float d2 = (pt.x - bx) * (pt.x - bx) + (pt.y - by) * (pt.y - by);
      if (d2 < 25.0f) close = &pt;
      if (close) continue;
      wsum += 1.0f / d2;
      rsum += pt.ratio / d2;
      osum += pt.offset / d2;
    }
    if (close) {
      W::srow(j) = close->ratio;
      W::row_dshift(j) = close->offset;
    } else {
      W::srow(j) = rsum / wsum;
      W::row_dshift(j) = osum / wsum;
    }
    s += W::dyj(W::ipass == 2 ? W::nj + 1 - j : j);
  }

  // The turn from the parent grid to this grid.
  float rot = W::nest_angle - W::azimuth;
  W::wdir += rot;
  if (rot > 360.0f) rot -= 360.0f;
  if (rot < -360.0f) rot += 360.0f;
  const int last = W::iwindow == 2 ? W::ith2 : W::ndir;
  const float bins = rot * (last + 1) / 180.0f;
  if (std::fabs(bins) >= 0.01f) {
    screen("");
    screen(qel::text::free_line({"Child Grid total rotation bin(s) =", static_cast<int>(std::lround(bins))}));
    rotate_spectrum(bins);
  }
}

}  // namespace qel::wave
