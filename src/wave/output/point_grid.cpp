// point_grid.cpp - the wave values on a second, regular grid of map points
// described by "simgrid.dat", appended to "wave.pts" after each condition
// solved on an unturned grid.
//
// "simgrid.dat": line 1 the map position X0, Y0 of the point grid's corner
// (and a third number, not used); line 2 the point counts n, m along x and y
// and the spacing s. Point (a, b) lies at (X0 + (a - 0.5) s, Y0 + (b - 0.5) s).
// Each value is the area-weighted mean of the four cell centres around the
// point, corners without waves left out; the direction is given in the map
// frame. "wave.pts" is started afresh by the first block of a run and stays
// open.
#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "base/platform.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "wave/output/output_steps.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;

namespace qel::wave {

void find_cell_centres() {
  W::xc_march(1) = 0.5f * W::dxc(1);
  for (int k = 2; k <= W::ncol; ++k) W::xc_march(k) = W::xc_march(k - 1) + 0.5f * (W::dxc(k - 1) + W::dxc(k));
  W::yc_march(1) = 0.5f * W::dyr(1);
  for (int k = 2; k <= W::nrow; ++k) W::yc_march(k) = W::yc_march(k - 1) + 0.5f * (W::dyr(k - 1) + W::dyr(k));
}

void interpolate_point(float x, float y, float& h, float& t, float& d) {
  h = 0.0f;
  t = 1.0f;
  d = 0.0f;
  const auto& xc = W::xc_march;
  const auto& yc = W::yc_march;
  const float dx = x - W::xorig, dy = y - W::yorig;
  const float a = -W::azimuth * W::deg2rad;
  const float xl = dx * std::cos(a) - dy * std::sin(a);
  const float yl = dx * std::sin(a) + dy * std::cos(a);
  int r = 1;
  while (r <= W::nrow - 1 && (yl - yc(r)) * (yl - yc(r + 1)) > 0.0f) ++r;
  int c = 1;
  while (c <= W::ncol - 1 && (xl - xc(c)) * (xl - xc(c + 1)) > 0.0f) ++c;
  if (r > W::nrow - 1 || c > W::ncol - 1) return;  // outside the cell centres
  const int ci[4] = {c, c + 1, c, c + 1};
  const int rj[4] = {r, r, r + 1, r + 1};
  float w[4] = {std::fabs(xl - xc(c + 1)) * std::fabs(yl - yc(r + 1)),
                std::fabs(xl - xc(c)) * std::fabs(yl - yc(r + 1)),
                std::fabs(xl - xc(c + 1)) * std::fabs(yl - yc(r)),
                std::fabs(xl - xc(c)) * std::fabs(yl - yc(r))};
  float ws = 0.0f, hs = 0.0f, ts = 0.0f, ss = 0.0f, cs = 0.0f;
  for (int k = 0; k < 4; ++k) {
    const float hk = W::hsig(ci[k], rj[k]), tk = W::twave(ci[k], rj[k]);
    if (hk < 0.001f && tk < 1.01f) w[k] = 0.0f;  // no waves
    const float q = (W::dwave(ci[k], rj[k]) + W::azimuth) * W::deg2rad;
    ws += w[k];
    hs += w[k] * hk;
    ts += w[k] * tk;
    ss += w[k] * hk * std::sin(q);
    cs += w[k] * hk * std::cos(q);
  }
  if (ws <= 0.01f) return;
  h = hs / ws;
  t = ts / ws;
  d = std::atan2(ss, cs) / W::deg2rad;
}

void write_point_grid() {
  if (!qel::file_exists("simgrid.dat")) return;
  float x0 = 0.0f, y0 = 0.0f, unused = 0.0f, s = 0.0f;
  int n = 0, m = 0;
  {
    qel::text::LineFile file;
    if (!file.open("simgrid.dat")) return;
    if (!qel::text::read_ok(qel::text::read_list(file, x0, y0, unused))) return;
    if (!qel::text::read_ok(qel::text::read_list(file, n, m, s))) return;
  }
  if (W::ipass == 1) return;
  auto& out = W::pts_out;
  if (!out.is_open() && !out.open("wave.pts", qel::TextUnit::Mode::Write))
    stop_input("cannot open the output file", "wave.pts");
  out.write_line(date_field(W::rec_date_hi, W::rec_date_lo));
  for (int a = 1; a <= n; ++a)
    for (int b = 1; b <= m; ++b) {
      const float x = x0 + (static_cast<float>(a) - 0.5f) * s;
      const float y = y0 + (static_cast<float>(b) - 0.5f) * s;
      float h = 0.0f, t = 0.0f, d = 0.0f;
      interpolate_point(x, y, h, t, d);
      out.write_line(qel::text::format_text("(2F12.3,F7.2,2F7.1)", {x, y, h, t, d}));
    }
}

}  // namespace qel::wave
