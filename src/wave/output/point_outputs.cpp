// point_outputs.cpp - the outputs at listed cells: the spectra and wave
// values of the selected cells, and the spectra of the nest cells in the
// layout of a nested spectrum file.
//
// A spectrum kept by the march lies on the march's frequencies (trimmed by
// the preparation) and direction bins (regrouped when iwindow >= 2); it is
// written on the frequencies and bins of the spectrum file: zero below the
// march's first frequency, tapered to zero above its last, interpolated
// between, and regrouped bins spread back over the file's bins.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "WAVE_MODEL_DATA.h"
#include "wave/loop/orientation.h"
#include "wave/output/output_steps.h"

namespace W = WAVE_MODEL_DATA;
using qel::text::format_text;

namespace {

// Row m of the march spectrum of point p on the file's direction bins, added
// to `row` with weight `w`.
void add_mapped_row(int p, int m, float w, std::vector<float>& row) {
  const int ndir = W::ndir;
  if (W::iwindow < 2) {
    for (int d = 1; d <= ndir; ++d) row[static_cast<std::size_t>(d - 1)] += w * W::spo(p, m, d);
    return;
  }
  const int n2 = W::ith2;
  if (n2 < 2) {
    for (int d = 1; d <= ndir; ++d)
      row[static_cast<std::size_t>(d - 1)] += w * (ndir + 1.0f) / (n2 + 1.0f) * W::spo(p, m, 1);
    return;
  }
  const float r = static_cast<float>(ndir - 1) / static_cast<float>(n2 - 1);
  const float s = static_cast<float>(ndir + 1) / static_cast<float>(n2 + 1);
  for (int d = 1; d <= ndir; ++d) {
    const int q = static_cast<int>(static_cast<float>(d - 1) / r);
    const float wq = (r * static_cast<float>(q + 1) - static_cast<float>(d - 1)) / r;
    const int a = std::min(q + 1, n2), b = std::min(q + 2, n2);
    row[static_cast<std::size_t>(d - 1)] += w * s * (wq * W::spo(p, m, a) + (1.0f - wq) * W::spo(p, m, b));
  }
}

void write_rows(qel::TextUnit& unit, const std::vector<float>& row) {
  std::vector<qel::text::Value> values(row.begin(), row.end());
  for (const auto& line : qel::text::format("(17(1X,F8.3))", values)) unit.write_line(line);
}

bool listed(int ii, int jj) {
  for (const auto& c : W::runup_cells)
    if (c.i == ii && c.j == jj) return true;
  for (const auto& c : W::mound_cells)
    if (c.i == ii && c.j == jj) return true;
  return false;
}

}  // namespace

namespace qel::wave {

void output_spectrum_row(int p, int k, std::vector<float>& row) {
  row.assign(static_cast<std::size_t>(W::ndir), 0.0f);
  const float f = W::freq_in(k);
  const int nf = W::nfreq;
  if (f < W::freq(1)) return;
  if (f == W::freq(1)) {
    add_mapped_row(p, 1, 1.0f, row);
  } else if (f > W::freq(nf)) {
    const float top = W::freq_in(W::nfreq_in);
    add_mapped_row(p, nf, (top - f) / (top - W::freq(nf)), row);
  } else {
    int m = 1;
    while (m < nf - 1 && !(W::freq(m) < f && f <= W::freq(m + 1))) ++m;
    const float span = W::freq(m + 1) - W::freq(m);
    add_mapped_row(p, m, (W::freq(m + 1) - f) / span, row);
    add_mapped_row(p, m + 1, (f - W::freq(m)) / span, row);
  }
}

float selected_flux(int ii, int jj) {
  int ic = 0, jc = 0;
  input_to_march(ii, jj, ic, jc);
  if (!(W::dep(ic, jc) > 0.001f) || (W::icur == 0 && !listed(ii, jj))) return 0.0f;
  float sum = 0.0f;
  int count = 0;
  for (int k = std::max(ic - 14, 1); k <= ic; ++k) {
    if (W::dep(k, jc) < 0.01f) continue;
    if (W::icur >= 1) {
      sum += W::dep(k, jc) * std::sqrt(W::ucur(k, jc) * W::ucur(k, jc) + W::vcur(k, jc) * W::vcur(k, jc));
    } else {
      const float a = W::ibrk(k, jc) != 0 ? 2.2f : 0.18f;
      sum += a * std::pow(W::grav, 0.55f) * std::pow(W::hsig(k, jc), 1.45f) * std::pow(W::twave(k, jc), 0.1f);
    }
    ++count;
  }
  // No counted cell (the cell itself shallower than 0.01 m): no flux.
  return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

void write_selected_cells() {
  const int n = std::abs(W::kout);
  const int hi = W::rec_date_hi, lo = W::rec_date_lo;
  std::vector<float> row;
  for (int p = 1; p <= n; ++p) {
    const int ii = W::kout_i[static_cast<std::size_t>(p - 1)], jj = W::kout_j[static_cast<std::size_t>(p - 1)];
    int i = 0, j = 0;
    input_to_march(ii, jj, i, j);
    if (W::kout >= 1) {
      W::spectra_out.write_line(point_date_field(hi, lo) +
                             format_text("(3I5,F8.3)", {ii, jj, W::imod * 90, W::hsig(i, j)}));
      for (int k = 1; k <= W::nfreq_in; ++k) {
        output_spectrum_row(p, k, row);
        write_rows(W::spectra_out, row);
      }
    }
    W::selhts_out.write_line(
        point_date_field(hi, lo) +
        format_text("(2(1X,I4),F7.3,F6.2,F7.1,2(1X,F7.2,F6.2,F7.1),I6,F7.3,3F7.2)",
                    {ii, jj, W::hsig(i, j), W::twave(i, j), written_direction(W::dwave(i, j), 0.1f), W::hswell(i, j),
                     W::tswell(i, j), written_direction(W::dswell(i, j), 0.1f), W::hsea(i, j), W::tsea(i, j),
                     written_direction(W::dsea(i, j), 0.1f), W::ibrk(i, j), W::surface(i, j),
                     selected_flux(ii, jj)}));
  }
}

void write_nest_spectra() {
  const int first = std::abs(W::kout);
  const int hi = W::rec_date_hi, lo = W::rec_date_lo;
  const bool pass_two = W::ipass == 2;
  const bool copy = !pass_two && W::nst_on == 1;
  std::vector<float> row;
  for (int k = 1; k <= W::inest; ++k) {
    const int ii = W::nest_i[static_cast<std::size_t>(k - 1)], jj = W::nest_j[static_cast<std::size_t>(k - 1)];
    int i = 0, j = 0;
    input_to_march(ii, jj, i, j);
    // The cell centre on the map.
    float x = 0.5f * W::dxi(ii), y = 0.5f * W::dyj(jj);
    for (int a = 1; a < ii; ++a) x += W::dxi(a);
    for (int b = 1; b < jj; ++b) y += W::dyj(b);
    const float xm = W::xorig + x * W::cos_az - y * W::sin_az;
    const float ym = W::yorig + x * W::sin_az + y * W::cos_az;
    const float wind = W::iprp_w == 1 ? W::wdir : W::wdir / W::deg2rad;
    const std::string header =
        point_date_field(hi, lo) + format_text("(2F8.2,F8.4,F8.2,2F15.2,F8.3)", {W::wspd, wind, 1.0f / W::twave(i, j),
                                                                                 W::tide, xm, ym, W::hwave(i, j)});
    qel::TextUnit& out = pass_two ? W::wavspc_out : W::nest_out;
    out.write_line(header);
    if (copy) W::nst_out.write_line(header);
    for (int f = 1; f <= W::nfreq_in; ++f) {
      output_spectrum_row(first + k, f, row);
      write_rows(out, row);
      if (copy) write_rows(W::nst_out, row);
    }
  }
}

}  // namespace qel::wave
