// Benchmark of the open boundaries in the flow step: one outer iteration's
// boundary work (BND_EVAL, BND_FLUX_DISTRIB, BOUND_UV, BOUND_PP,
// BND_FLUX_DISTRIB again, BND_FACE_FLUX) on a 1000 x 1000 Cartesian grid of
// 10 m cells, 5 m deep, with a tidal boundary of eight harmonic constituents
// along the west side, a flux boundary along the south side, and the
// northernmost hundred rows (a tenth of the cells) dry. The boundaries are
// read from cards and prepared by the boundary initialisation, as in a run.
// It prints milliseconds per outer iteration and cells per second on one
// thread and on all cores.
//
// Build: cmake --build <dir> --target qel_bench_boundary
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "base/card_values.h"
#include "base/platform.h"
#include "boundary/boundary.h"
#include "flow/flow.h"
#include "grid/geometry_cart.h"
#include "grid/grid_defaults.h"
#include "grid/read_grid_cart.h"
#include "run/flow_init.h"

namespace {

constexpr int ni = 1000, nj = 1000;
constexpr float cell = 10.0f, depth = 5.0f;
constexpr int dry_rows = nj / 10;

void make_grid() {
  std::vector<float> ci(ni), cj(nj);
  for (int i = 0; i < ni; ++i) ci[static_cast<std::size_t>(i)] = cell * static_cast<float>(i + 1);
  for (int j = 0; j < nj; ++j) cj[static_cast<std::size_t>(j)] = cell * static_cast<float>(j + 1);
  const std::size_t n = static_cast<std::size_t>(ni) * nj;
  GRID_DEFAULTS();
  qel::build_grid_cart(ni, nj, std::vector<int>(n, 1), ci, cj, std::vector<float>(n, depth));
  GRID_GEOMETRY();
}

// Still water with a slow eastward drift, face coefficients 1, a log-law
// wall friction; the north rows dry.
void make_flow_state() {
  using namespace FLOW_DATA;
  FLOW_DEFAULTS();
  ALLOCATE_FLOW_ARRAYS();
  const int n = GRID_DATA::ncellsd;
  fcor.allocate(n);
  for (auto* a : {&p, &v, &su, &sv, &sp, &spu, &spv, &pp, &vis, &us, &vs, &fcor, &dpx, &dpy, &dux, &dvx, &uv})
    a->fill(0.0f);
  u.fill(0.1f);
  h.fill(depth);
  hk.fill(depth);
  flux.fill(0.0f);
  iwet.fill(1);
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    if (GRID_DATA::y(i) > cell * static_cast<float>(nj - dry_rows)) iwet(i) = 0;
  for (auto* a : {&FRIC_DATA::cfrict, &FRIC_DATA::z0, &FRIC_DATA::mann, &FRIC_DATA::fric_sink}) a->allocate(n);
  FRIC_DATA::cfrict.fill(0.003f);
  FRIC_DATA::z0.fill(0.001f);
  FRIC_DATA::mann.fill(0.025f);
  FRIC_DATA::fric_sink.fill(0.0f);
  FRIC_DATA::wall_fric_on = true;
  MET_DATA::wind_curve_on = MET_DATA::windpres_field_on = MET_DATA::pres_field_on = false;
  MET_DATA::wind_lagrangian = false;
}

// The boundary ID file of both strings and the cards, read and prepared.
void make_boundaries(const std::filesystem::path& dir) {
  std::ofstream bid(dir / "bench.bid");
  bid << "2\n" << nj << "\n";
  for (int j = 1; j <= nj; ++j) bid << 1 + ni * (j - 1) << (j % 10 == 0 ? "\n" : " ");
  bid << ni << "\n";
  for (int i = 1; i <= ni; ++i) bid << i << (i % 10 == 0 ? "\n" : " ");
  bid.close();
  const std::string cards =
      "BOUNDARY_BEGIN\n  CELLSTRING bench.bid 1\n  HARMONIC_BEGIN\n"
      "    HARMONIC 28.9841 0.45 0.0\n    HARMONIC 30.0000 0.15 30.0\n    HARMONIC 28.4397 0.09 350.0\n"
      "    HARMONIC 30.0821 0.04 35.0\n    HARMONIC 15.0411 0.10 190.0\n    HARMONIC 13.9430 0.08 175.0\n"
      "    HARMONIC 14.9589 0.03 185.0\n    HARMONIC 57.9682 0.02 120.0\n  HARMONIC_END\nBOUNDARY_END\n"
      "BOUNDARY_BEGIN\n  CELLSTRING bench.bid 2\n  FLUX_BEGIN\n    FLUX_CONSTANT 500.0\n  FLUX_END\n"
      "BOUNDARY_END\nEND_PARAMETERS\n";
  RUN_DATA::flow_path = dir.string() + "/";
  BND_DEFAULT();
  qel::card_unit().open_text(cards, (dir / "bench.qelcards").string());
  qel::read_card_chain(1000);
  qel::card_unit().close();
  BND_INIT();
}

// The systems as the assembly leaves them before the boundary conditions.
void reset_systems() {
  using namespace FLOW_DATA;
  acoef.fill(1.0f);
  su.fill(0.0f);
  sv.fill(0.0f);
  sp.fill(-0.01f);
}

// Milliseconds per outer iteration over `iterations` iterations.
double run(int threads, int iterations) {
  qel::set_thread_count(threads);
  double seconds = 0.0;
  for (int it = 1; it <= iterations; ++it) {
    reset_systems();
    FLOW_DATA::iter = it;
    FLOW_DATA::timehrs = 0.1f * static_cast<float>(it);
    FLOW_DATA::ramp = 1.0f;
    const auto t0 = std::chrono::steady_clock::now();
    BND_EVAL();
    BND_FLUX_DISTRIB();
    BOUND_UV();
    BOUND_PP();
    BND_FLUX_DISTRIB();
    BND_FACE_FLUX();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  return 1000.0 * seconds / iterations;
}

}  // namespace

int main() {
  qel::enable_ftz_daz();
  qel::parallel_start();
  const auto dir = std::filesystem::temp_directory_path() / "qel_bench_boundary";
  std::filesystem::create_directories(dir);
  STEER_DATA::run_mode = 2;
  make_grid();
  make_flow_state();
  make_boundaries(dir);
  std::printf("Boundary work of one outer iteration: %d x %d cells, tidal string of %d cells (8 constituents),\n",
              ni, nj, BND_DATA::tide_bnd(1).nbcells);
  std::printf("flux string of %d cells, %d dry rows\n", BND_DATA::flux_bnd(1).nbcells, dry_rows);
  const int iterations = 20;
  run(1, 2);  // warm-up
  const double cells = static_cast<double>(GRID_DATA::ncells);
  std::vector<int> counts = {1};
  if (qel::parallel_max_threads() > 1) counts.push_back(qel::parallel_max_threads());
  for (int threads : counts) {
    const double ms = run(threads, iterations);
    std::printf("  %2d thread(s): %8.2f ms per outer iteration, %10.3e cells/s\n", threads, ms,
                cells / (ms / 1000.0));
  }
  std::filesystem::remove_all(dir);
  return 0;
}
