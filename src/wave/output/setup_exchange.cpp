// setup_exchange.cpp - the water level for output: the tide added, the level
// carried over dry and run-up cells, and the surface plane (the level plus
// the wave crest, raised on run-up slopes). The first of two passes keeps its
// level, surface and breaking flags in "setup.dat"; the second takes the
// larger values of both.
//
// "setup.dat" holds the date key of the condition, then three blocks, one
// record per march column from the last to the first, each from the last
// row to the first: the level (16F7.3), the surface (16F9.4) and the
// breaking flags (16F6.0). The key is written in full (hi * 100000 + lo), so
// that the second pass keeps the date of the condition; a steered series
// with short keys writes its cycle index, as the key of its outputs.
#include <algorithm>
#include <cmath>
#include <string>

#include "WAVE_MODEL_DATA.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "wave/input/depth_grid.h"
#include "wave/loop/orientation.h"
#include "wave/output/output_steps.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;

namespace {

constexpr const char* exchange_name = "setup.dat";

// The still-water depth of the depth file in the input orientation, with
// the structure cells at their feature depths.
void read_still_depth() {
  qel::text::LineFile file;
  const std::string& name = W::sim_files[2];
  if (!file.open(name)) qel::wave::stop_input("cannot open the depth file again", name);
  std::string header;
  file.read(header);
  int n = 0, m = 0;
  qel::text::read_list(qel::text::fixed_text(header, 150), n, m);
  if (n != W::ni_in || m != W::nj_in)
    qel::wave::stop_input("the depth file no longer has the grid size of the run", name, 1);
  W::still_depth.fill(0.0f);
  qel::wave::read_grid_rows(file, W::still_depth, n, m, "the depth grid");
  for (const auto& c : W::land_cells) W::still_depth(c.i, c.j) = c.depth;
  for (const auto& c : W::runup_cells) W::still_depth(c.i, c.j) = -c.height;
  for (const auto& c : W::mound_cells) W::still_depth(c.i, c.j) = -c.crest;
}

// The level and surface of every march cell.
void total_level() {
  const int ncol = W::ncol, nrow = W::nrow;
  const float tide = W::tide, hs_in = W::hs_in;
  for (int j = 1; j <= nrow; ++j)
    for (int i = 1; i <= ncol; ++i) {
      int ii = 0, jj = 0;
      qel::wave::march_to_input(i, j, ii, jj);
      const float d0 = std::max(W::still_depth(ii, jj), -20.0f);
      float eta = W::weta(i, j);
      const float h = W::hsig(i, j);
      // A dry cell reached by the waves takes half their height.
      if (eta == 0.0f && h > 0.001f && hs_in > W::dep(i, j)) {
        eta = 0.5f * h;
        W::weta(i, j) = eta;
        W::dep(i, j) = eta;
      }
      float c = eta + 0.5f * h;
      float c2 = c;
      if (eta == 0.0f && 0.25f * hs_in > h) c = c2 = 0.0f;
      // Run-up: the crest on a slope reaches 2.5 times the set-up.
      if (eta > 0.01f && i != 1 && i != ncol) {
        bool apply = true;
        if (j == 1 || j == nrow) {
          const int jn = j == 1 ? j + 1 : j - 1;
          if (W::icode(i + 1, j) == 2 ||
              (W::weta(i + 1, j) >= 0.01f && W::weta(i - 1, j) >= 0.01f && W::weta(i, jn) >= 0.01f))
            apply = false;
        } else if (h <= 1.0e-5f) {
          c = c2 = 0.0f;
          apply = false;
        }
        if (apply) c = c2 = std::max(2.5f * eta, c);
      }
      // A cell above the water keeps the level of its depth.
      if (tide + eta + d0 < 0.0f && W::dep(i, j) > 0.0f) {
        eta = W::dep(i, j) - tide - d0;
        W::weta(i, j) = eta;
      }
      if (c < 1.0e-7f || W::irunup == 2) {
        W::surface(i, j) = c2;
      } else {
        W::weta(i, j) = eta + tide;
        W::surface(i, j) = c + tide;
      }
    }
}

// One exchange block: a record per march column from the last to the first,
// each from the last row to the first.
template <class F>
void write_exchange_block(qel::TextUnit& unit, const char* fmt, F value) {
  std::vector<qel::text::Value> rec(static_cast<std::size_t>(W::nrow));
  for (int i = W::ncol; i >= 1; --i) {
    for (int j = W::nrow; j >= 1; --j) rec[static_cast<std::size_t>(W::nrow - j)] = value(i, j);
    for (const auto& line : qel::text::format(fmt, rec)) unit.write_line(line);
  }
}

// Reads one block back: record c holds, as value k, march cell (c, k) of the
// second pass (whose grid is the first one's turned by 180 degrees). The
// fields are read in the widths they were written with, 16 to a line.
template <class F>
void read_exchange_block(qel::text::LineFile& file, int width, int decimals, F take) {
  std::string line;
  for (int c = 1; c <= W::ncol; ++c) {
    int k = 1;
    while (k <= W::nrow) {
      if (!file.read(line)) qel::wave::stop_input("the exchange file of the two passes ends early", file);
      for (int f = 0; f < 16 && k <= W::nrow; ++f, ++k) {
        const std::size_t at = static_cast<std::size_t>(f * width);
        const std::string field = at < line.size() ? line.substr(at, static_cast<std::size_t>(width)) : "";
        const auto v = qel::text::read_f(field, decimals);
        if (!v) qel::wave::stop_input("cannot read a value of the exchange file of the two passes", file);
        take(c, k, static_cast<float>(*v));
      }
    }
  }
}

}  // namespace

namespace qel::wave {

void surface_and_setup() {
  const int ncol = W::ncol, nrow = W::nrow;
  if (W::irs < 2) {
    const float tide = W::irunup == 2 ? 0.0f : W::tide;
    for (int j = 1; j <= nrow; ++j)
      for (int i = 1; i <= ncol; ++i) W::surface(i, j) = tide + W::weta(i, j) + 0.5f * W::hsig(i, j);
    return;
  }
  if (W::kout >= 0 && W::ipass != 1 && W::ixmdf == 0)
    W::setup_out.write_line(setup_date_line(W::rec_date_hi, W::rec_date_lo));

  qel::TextUnit out;
  qel::text::LineFile in;
  const bool steered_index = W::isteer == 1 && W::rec_date_lo <= 9999;
  if (W::ipass == 1) {
    if (!out.open(exchange_name, qel::TextUnit::Mode::Write))
      stop_input("cannot open the exchange file of the two passes", exchange_name);
    const double key = steered_index ? static_cast<double>(W::iidate)
                                     : static_cast<double>(W::rec_date_hi) * 100000.0 + W::rec_date_lo;
    out.write_line(qel::text::list_line({key}));
  } else if (W::ipass == 2) {
    if (!in.open(exchange_name)) stop_input("cannot open the exchange file of the two passes", exchange_name);
    double v = 0.0;
    if (!qel::text::read_ok(qel::text::read_list(in, v)))
      stop_input("cannot read the date key of the exchange file of the two passes", in);
    W::rec_date_lo = static_cast<int>(std::fmod(v, 100000.0));
    W::rec_date_hi = static_cast<int>(v / 100000.0);
  }

  read_still_depth();
  total_level();

  if (W::ipass == 1) {
    write_exchange_block(out, "(16F7.3)", [](int i, int j) { return W::weta(i, j); });
    write_exchange_block(out, "(16F9.4)", [](int i, int j) { return W::surface(i, j); });
    write_exchange_block(out, "(16F6.0)", [](int i, int j) { return static_cast<float>(W::ibrk(i, j)); });
    out.close();
  } else if (W::ipass == 2) {
    read_exchange_block(in, 7, 3, [](int i, int j, float v) { W::weta(i, j) = std::max(W::weta(i, j), v); });
    read_exchange_block(in, 9, 4, [](int i, int j, float v) { W::surface(i, j) = std::max(W::surface(i, j), v); });
    read_exchange_block(in, 6, 0, [](int i, int j, float v) {
      if (static_cast<int>(v) > W::ibrk(i, j)) W::ibrk(i, j) = 1;
    });
    in.close();
  }
}

}  // namespace qel::wave
