// interp_coefficients.cpp - the coefficients of the two transfer directions,
// their cache files, and the four transfers (see interp_coefficients.h).
#include "coupling/interp_coefficients.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "grid/interp_cart.h"
#include "grid/interp_mesh.h"
#include "io/record_file.h"

using namespace WAVE_FIELD_DATA;

namespace {

constexpr int kFlowToWaveVersion = 7;
constexpr int kWaveToFlowVersion = 6;
constexpr float kFill = -999.0f;

// The flow-grid geometry the coefficients were built for, beyond its counts:
// every cell centre and the origin and angle that place the centres in the
// world (FNV-1a over their bits). A moved or reshaped flow grid with the same
// counts and modification number gives another sum.
std::uint64_t flow_centres_checksum() {
  std::uint64_t h = 14695981039346656037ull;
  auto add = [&h](float v) {
    std::uint32_t w = std::bit_cast<std::uint32_t>(v);
    for (int b = 0; b < 4; ++b) {
      h ^= (w >> (8 * b)) & 0xffu;
      h *= 1099511628211ull;
    }
  };
  add(GRID_DATA::xorigin);
  add(GRID_DATA::yorigin);
  add(GRID_DATA::grid_angle);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    add(GRID_DATA::x(c));
    add(GRID_DATA::y(c));
  }
  return h;
}

// The last record of both caches: the wave grid's placement and cell sizes
// and the flow-cell checksum, as they are now.
std::vector<std::uint32_t> grid_record() {
  std::vector<std::uint32_t> words;
  words.reserve(static_cast<std::size_t>(3 + ni + nj + 2));
  auto put = [&words](float v) { words.push_back(std::bit_cast<std::uint32_t>(v)); };
  put(wave_xorigin);
  put(wave_yorigin);
  put(wave_angle);
  for (int i = 1; i <= ni; ++i) put(wdx(i));
  for (int j = 1; j <= nj; ++j) put(wdy(j));
  const std::uint64_t sum = flow_centres_checksum();
  words.push_back(static_cast<std::uint32_t>(sum));
  words.push_back(static_cast<std::uint32_t>(sum >> 32));
  return words;
}

// Header records 1 to 4, common to both caches.
bool header_fits(qel::RecordReader& r, int version, float dist, float tol) {
  int v = 0, gmn = 0, counts[4] = {0, 0, 0, 0};
  float stored = 0.0f;
  return r.read(v) && v == version && r.read(gmn) && gmn == GRID_DATA::grid_mod_number && r.read(counts, 4) &&
         counts[0] == GRID_DATA::ncells && counts[1] == GRID_DATA::ncellsd && counts[2] == ni && counts[3] == nj &&
         r.read(stored) && std::fabs(stored - dist) < tol;
}

void write_header(qel::RecordWriter& w, int version, float dist) {
  const int counts[4] = {GRID_DATA::ncells, GRID_DATA::ncellsd, ni, nj};
  w.write(version);
  w.write(GRID_DATA::grid_mod_number);
  w.write(counts, 4);
  w.write(dist);
}

// The last record, which must match the grids of this run, and nothing after it.
bool grid_record_fits(qel::RecordReader& r) {
  const std::vector<std::uint32_t> expected = grid_record();
  std::vector<std::uint32_t> stored;
  return r.read_words(stored, expected.size()) && stored == expected && r.at_end();
}

void save_grid_record(qel::RecordWriter& w) {
  const std::vector<std::uint32_t> words = grid_record();
  w.write_words(words.data(), words.size());
}

// Flow cells listed in the coefficients (1..ncellsd); -1 entries may name no
// cell (0) when the grid has no ghost cells.
bool is_cell(int c) { return c >= 1 && c <= GRID_DATA::ncellsd; }

// Longest list of flow cells a wave cell can hold.
int f2w_capacity() { return f2w_cells.ubound(1); }

bool read_flow_to_wave(const std::string& file, float dist) {
  qel::RecordReader r;
  if (!r.open(file)) return false;
  int nnc = 0;
  if (!header_fits(r, kFlowToWaveVersion, dist, 0.001f) || !r.read(nnc) || nnc != GRID_DATA::nncellmax)
    return false;
  f2w_cells.fill(0);
  f2w_weights.fill(0.0f);
  const int cap = f2w_capacity();
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      int n = 0;
      if (!r.read(n) || n < -1 || n > cap) return false;
      const int m = std::max(n, 1);
      if (!r.read(&f2w_cells(1, i, j), m) || !r.read(&f2w_weights(1, i, j), m)) return false;
      f2w_cells(0, i, j) = n;
      // A list of n cells; for n = 0 the nearest cell; for -1 the nearest
      // ghost cell or none.
      for (int k = 1; k <= m; ++k) {
        const int c = f2w_cells(k, i, j);
        if (!(is_cell(c) || (n == -1 && c == 0))) return false;
      }
    }
  return grid_record_fits(r);
}

bool read_wave_to_flow(const std::string& file, float dist) {
  qel::RecordReader r;
  if (!r.open(file) || !header_fits(r, kWaveToFlowVersion, dist, 0.0001f)) return false;
  w2f_cells.fill(0);
  w2f_weights.fill(0.0f);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    if (!r.read(&w2f_cells(1, c), 2) || !r.read(&w2f_weights(1, c), 4)) return false;
    // The lower-left corner of a wave cell, or minus the nearest wave cell.
    const int a = w2f_cells(1, c), b = w2f_cells(2, c);
    const bool inside = a >= 1 && a <= ni && b >= 1 && b <= nj;
    const bool outside = a <= -1 && a >= -ni && b <= -1 && b >= -nj;
    if (!inside && !outside) return false;
  }
  return grid_record_fits(r);
}

void save_flow_to_wave(const std::string& file, float dist) {
  qel::RecordWriter w;
  if (w.open(file)) {
    write_header(w, kFlowToWaveVersion, dist);
    w.write(GRID_DATA::nncellmax);
    for (int i = 1; i <= ni; ++i)
      for (int j = 1; j <= nj; ++j) {
        const int n = f2w_cells(0, i, j), m = std::max(n, 1);
        w.write(n);
        w.write(&f2w_cells(1, i, j), m);
        w.write(&f2w_weights(1, i, j), m);
      }
    save_grid_record(w);
  }
  if (!w.commit()) DIAG_WARNING("Could not save interpolation coefficients to", file);
}

void save_wave_to_flow(const std::string& file, float dist) {
  qel::RecordWriter w;
  if (w.open(file)) {
    write_header(w, kWaveToFlowVersion, dist);
    for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
      w.write(&w2f_cells(1, c), 2);
      w.write(&w2f_weights(1, c), 4);
    }
    save_grid_record(w);
  }
  if (!w.commit()) DIAG_WARNING("Could not save interpolation coefficients to", file);
}

std::string distance_line(float dist) {
  return qel::text::free_line({"   Extrapolation distance: ", dist, " m"});
}

// Neither simple nor polygon cells: no builder can place the grid's cells.
[[noreturn]] void no_builder() {
  const std::string& file = GRID_DATA::igridtype == 1 ? GRID_DATA::tel_file : GRID_DATA::grid_file;
  DIAG_ERROR("Cannot interpolate between the flow grid and the wave grid:",
             "the flow grid has neither simple nor polygon cells", "Grid file: " + file);
}

// The ones-mask of the wave-to-flow transfers: every wave cell counts. Kept
// between calls; rebuilt only when the wave grid's size changes.
const qel::Array2<int>& all_wave_cells() {
  static qel::Array2<int> ones;
  if (!ones.allocated() || ones.size(1) != ni || ones.size(2) != nj) {
    ones.allocate(ni, nj);
    ones.fill(1);
  }
  return ones;
}

}  // namespace

void FLOW_TO_WAVE_COEFFICIENTS() {
  namespace G = GRID_DATA;
  if (STEER_DATA::f2w_extrap_mode == 2) STEER_DATA::f2w_extrap_dist = 2.0f * std::sqrt(G::areaavg);
  const float dist = STEER_DATA::f2w_extrap_dist;
  if (read_flow_to_wave(f2w_file, dist)) {
    DIAG_MESSAGE(" ", "Reading flow-to-wave interpolation coefficients", " ");
    return;
  }
  if (qel::file_exists(f2w_file)) qel::delete_file(f2w_file);

  DIAG_MESSAGE(" ", "Calculating flow-to-wave interpolation coefficients", distance_line(dist));
  if (G::ncellsimple > 0) {
    TEL2CART_COEF(G::ncells, G::ncellsd, G::nmaxfaces, G::xorigin, G::yorigin, G::grid_angle, G::x, G::y, G::dx,
                  G::dy, G::cell2cell, G::idirface, G::ncface, ni, nj, wave_xorigin, wave_yorigin, wave_angle, wxc,
                  wyc, dist, BND_DATA::n_open_bnd, BND_DATA::open_bnd, f2w_cells, f2w_weights);
  } else if (G::ncellpoly > 0) {
    POLY2CART_COEF(G::ncells, G::ncellsd, G::nmaxfaces, G::x, G::y, G::ncface, G::cell2cell, G::nnodes,
                   G::nncellmax, G::nncell, G::node2cell, ni, nj, wave_xorigin, wave_yorigin, wave_angle, wxc, wyc,
                   dist, f2w_cells, f2w_weights);
  } else {
    no_builder();
  }
  DIAG_MESSAGE(" ", "Saving flow-to-wave interpolation coefficients", " ");
  save_flow_to_wave(f2w_file, dist);
}

void WAVE_TO_FLOW_COEFFICIENTS() {
  namespace G = GRID_DATA;
  if (STEER_DATA::w2f_extrap_mode == 2) {
    float side = 0.0f;
    for (int i = 1; i <= ni; ++i) side = std::max(side, wdx(i));
    for (int j = 1; j <= nj; ++j) side = std::max(side, wdy(j));
    STEER_DATA::w2f_extrap_dist = 2.0f * side;
  }
  const float dist = STEER_DATA::w2f_extrap_dist;
  if (read_wave_to_flow(w2f_file, dist)) {
    DIAG_MESSAGE(" ", "Reading wave-to-flow interpolation coefficients", " ");
    return;
  }
  if (qel::file_exists(w2f_file)) qel::delete_file(w2f_file);

  DIAG_MESSAGE("Calculating wave-to-flow interpolation coefficients", distance_line(dist));
  if (G::ncellsimple > 0) {
    CART2TEL_COEF(ni, nj, wave_xorigin, wave_yorigin, wave_angle, wxc, wyc, wdx, wdy, G::ncellsd, G::ncellsd,
                  G::xorigin, G::yorigin, G::grid_angle, G::x, G::y, dist, w2f_cells, w2f_weights);
  } else if (G::ncellpoly > 0) {
    CART2TEL_COEF_CURV(ni, nj, wave_xorigin, wave_yorigin, wave_angle, wxc, wyc, wdx, wdy, G::ncellsd, G::ncellsd,
                       G::x, G::y, dist, w2f_cells, w2f_weights);
  } else {
    no_builder();
  }
  DIAG_MESSAGE(" ", "Saving wave-to-flow interpolation coefficients", " ");
  save_wave_to_flow(w2f_file, dist);
}

void TO_WAVE_GRID_SCALAR(const qel::Array1<float>& f, qel::Array2<float>& out, int mode) {
  INTERP_SCAL_TEL2CART(GRID_DATA::ncellsd, f, FLOW_DATA::iwet, ni, nj, f2w_cells, f2w_weights, out, kFill, mode);
}

void TO_WAVE_GRID_VECTOR(const qel::Array1<float>& fx, const qel::Array1<float>& fy, qel::Array2<float>& outx,
                         qel::Array2<float>& outy, int mode) {
  INTERP_VEC_TEL2CART(GRID_DATA::ncellsd, fx, fy, FLOW_DATA::iwet, ni, nj, f2w_cells, f2w_weights, outx, outy, kFill,
                      mode);
}

void TO_FLOW_GRID_SCALAR(const qel::Array2<float>& f, qel::Array1<float>& out) {
  const int nd = GRID_DATA::ncellsd;
  INTERP_SCAL_CART2TEL(ni, nj, f, all_wave_cells(), w2f_cells, w2f_weights, nd, nd, out, kFill, 1);
}

void TO_FLOW_GRID_VECTOR(const qel::Array2<float>& fx, const qel::Array2<float>& fy, qel::Array1<float>& outx,
                         qel::Array1<float>& outy) {
  const int nd = GRID_DATA::ncellsd;
  INTERP_VEC_CART2TEL(ni, nj, fx, fy, all_wave_cells(), w2f_cells, w2f_weights, nd, nd, outx, outy, kFill, 1);
}
