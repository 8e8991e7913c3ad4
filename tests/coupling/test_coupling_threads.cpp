// The coupling's coefficients, transfers and smoothing give the same bits on
// one thread and on four.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/platform.h"
#include "coupling/coupling_fixture.h"
#include "coupling/field_smoothing.h"
#include "coupling/interp_coefficients.h"
#include "solver/kernels.h"
#include "support/grid_fixtures.h"

namespace {

using namespace WAVE_FIELD_DATA;

// Everything the coupling computes on one thread count, as raw words.
std::vector<std::vector<float>> run_all(int threads, const qel::test::TempDir& dir) {
  qel::set_thread_count(threads);
  // Both runs use the same two paths, so without this the second run would start with the first
  // run's files in place.
  std::filesystem::remove(f2w_file);
  std::filesystem::remove(w2f_file);
  FLOW_TO_WAVE_COEFFICIENTS();
  WAVE_TO_FLOW_COEFFICIENTS();
  std::vector<std::vector<float>> out;
  auto keep = [&out](const float* p, std::size_t n) { out.emplace_back(p, p + n); };
  // Copies the bit patterns without converting them, so large cell numbers lose no digits. As
  // floats the words mean nothing, and some may be NaN, so compare them only by bytes.
  auto keep_ints = [&out](const int* p, std::size_t n) {
    std::vector<float> v(n);
    std::memcpy(v.data(), p, n * sizeof(int));
    out.push_back(v);
  };
  keep_ints(f2w_cells.data(), f2w_cells.size());
  keep(f2w_weights.data(), f2w_weights.size());
  keep_ints(w2f_cells.data(), w2f_cells.size());
  keep(w2f_weights.data(), w2f_weights.size());

  const int nd = GRID_DATA::ncellsd;
  qel::Array1<float> f(nd), g(nd);
  for (int c = 1; c <= nd; ++c) {
    f(c) = 0.37f * static_cast<float>(c % 17) - 1.1f;
    g(c) = 2.0f - 0.013f * static_cast<float>(c % 29);
  }
  // Fresh targets for each mode, because a transfer may leave or blend in what the target already
  // held.
  for (int mode = 0; mode <= 3; ++mode) {
    qel::Array2<float> wx(ni, nj), wy(ni, nj);
    wx.fill(0.5f);
    wy.fill(-0.5f);
    TO_WAVE_GRID_VECTOR(f, g, wx, wy, mode);
    // wy enters holding the vector call's second component, so the kept wy is the outcome of both
    // calls in turn.
    TO_WAVE_GRID_SCALAR(g, wy, mode);
    keep(wx.data(), wx.size());
    keep(wy.data(), wy.size());
  }
  qel::Array2<float> a(ni, nj), b(ni, nj);
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      a(i, j) = static_cast<float>((i * 7 + j * 3) % 11) * 0.21f;
      b(i, j) = static_cast<float>((i + 5 * j) % 13) * -0.17f;
      // Points where i + j is a multiple of 5, such as (1, 4), get depth 0.01; the rest get at
      // least 1.1. The mode 1 smoothing below reads these depths.
      wtotdepth(i, j) = (i + j) % 5 == 0 ? 0.01f : 1.0f + 0.1f * static_cast<float>(i);
    }
  qel::Array1<float> ox(nd), oy(nd);
  TO_FLOW_GRID_VECTOR(a, b, ox, oy);
  keep(ox.data(), ox.size());
  keep(oy.data(), oy.size());
  TO_FLOW_GRID_SCALAR(b, ox);
  keep(ox.data(), ox.size());

  // Smoothing works in place and each call starts from the previous result, so a difference in one
  // step can also show in later entries. The first index that differs points to the step where it
  // began.
  SMOOTH_WAVEGRID_SCAL(a, 3, 0);
  keep(a.data(), a.size());
  SMOOTH_WAVEGRID_SCAL(b, 2, 1);
  keep(b.data(), b.size());
  SMOOTH_WAVEGRID_VEC(a, b, 4);
  keep(a.data(), a.size());
  keep(b.data(), b.size());
  SMOOTH_FLOWGRID_SCAL(f, 3);
  keep(f.data(), f.size());
  SMOOTH_FLOWGRID_VEC(f, g, 2);
  keep(f.data(), f.size());
  keep(g.data(), g.size());
  (void)dir;
  return out;
}

TEST(CouplingThreads, SameBitsOnOneAndFourThreads) {
  qel::test::TempDir dir;
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  qel::test::grid_cart_uniform(24, 16, 5.0f);
  GRID_DATA::xorigin = 200.0f;
  GRID_DATA::yorigin = 100.0f;
  GRID_DATA::grid_angle = 25.0f;
  FLOW_DATA::iwet.allocate(GRID_DATA::ncellsd);
  FLOW_DATA::iwet.fill(1);
  // Cells 5, 14, 23 and so on are dry, so the loops meet both wet and dry cells.
  for (int c = 5; c <= GRID_DATA::ncells; c += 9) FLOW_DATA::iwet(c) = 0;
  BND_DATA::n_open_bnd = 0;
  STEER_DATA::f2w_extrap_mode = STEER_DATA::w2f_extrap_mode = 2;
  // The wave grid's corner lies 10 left of and 8 below the flow grid's origin, in the flow grid's
  // own frame, which leaves some wave nodes outside the flow grid.
  const qel::test::World o = qel::test::to_world(200.0, 100.0, 25.0, -10.0, -8.0);
  std::vector<float> widths(30), heights(20);
  for (int i = 0; i < 30; ++i) widths[static_cast<std::size_t>(i)] = 3.0f + 0.5f * static_cast<float>(i % 4);
  for (int j = 0; j < 20; ++j) heights[static_cast<std::size_t>(j)] = 3.5f + 0.25f * static_cast<float>(j % 3);
  qel::test::set_wave_grid(static_cast<float>(o.x), static_cast<float>(o.y), 5.0f, widths, heights);
  f2w_file = dir.file("f.bin");
  w2f_file = dir.file("w.bin");
  // Small fields normally stay on the calling thread; make every loop use
  // the team here.
  const int saved_min = qel::solver::parallel_min;
  const int saved_threads = qel::thread_count();
  qel::solver::parallel_min = 0;
  const auto one = run_all(1, dir);
  const auto four = run_all(4, dir);
  // Restored before the checks, since a failing ASSERT leaves the test at once and later tests
  // would inherit the changed settings.
  qel::solver::parallel_min = saved_min;
  qel::set_thread_count(saved_threads);
  ASSERT_EQ(one.size(), four.size());
  for (std::size_t k = 0; k < one.size(); ++k) {
    // Must stop on a mismatch, as memcmp below reads one[k]'s length from both buffers.
    ASSERT_EQ(one[k].size(), four[k].size()) << k;
    EXPECT_EQ(std::memcmp(one[k].data(), four[k].data(), one[k].size() * sizeof(float)), 0) << "result " << k;
  }
}

}  // namespace
