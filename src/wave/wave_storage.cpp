// wave_storage.cpp - the wave model's planes are sized from the grid once.
//
// A march plane holds the grid in either orientation: its extent is
// (ncol + 2) x (nrow + 2) with a margin cell on every side, which is the same
// number of values whether ni and nj are exchanged or not, so shaping it for
// a turned grid reuses its storage. Corner planes have one more line each
// way. Row and column arrays of the march grid hold max(ni, nj) entries.
#include "wave/wave_storage.h"

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>

#include "WAVE_MODEL_DATA.h"
#include "wave/input/options.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;

namespace {

template <class T>
void shape(qel::Array2<T>& plane, int n1, int n2) {
  if (plane.allocated() && plane.ubound(1) == n1 + 1 && plane.ubound(2) == n2 + 1) return;
  plane.allocate(0, n1 + 1, 0, n2 + 1);
}

// The spectral arrays (sizes taken in 64 bits by the array template).
void allocate_spectral_arrays() {
  const int rows = std::max(W::ni_in, W::nj_in);
  W::nfmax = W::nfreq_in + 3;
  const int nd = W::ndir;
  for (auto* a : {&W::freq, &W::dfreq, &W::freq_work, &W::given_work, &W::young_work}) a->allocate(1, W::nfmax);
  W::spectrum_energy.allocate(1, W::nfmax, 1, nd);
  W::wind_sea_energy.allocate(1, W::nfmax, 1, nd);
  for (auto* a : {&W::theta, &W::cth, &W::sth, &W::dir_work, &W::given_dir_work}) a->allocate(1, nd);
  W::wsdir.allocate(0, nd);
  const int points = std::max(W::npts, W::npts2) + 2;
  for (auto* a : {&W::nest_x, &W::nest_y, &W::nest_h}) a->allocate(1, points);
  for (auto* a : {&W::ecol, &W::ecol0, &W::wkn}) a->allocate(1, rows, 1, W::nfmax, 1, nd);
  const int saved = static_cast<int>(W::kout_i.size()) + std::max(0, W::inest);
  W::spo.allocate(1, std::max(1, saved), 1, W::nfmax, 1, nd);
  W::bin_faces.allocate(1, 6, 1, nd);
  if (W::iarkr > 0) {
    const auto cells = std::min<long long>(W::max_bref_cells, static_cast<long long>(W::ni_in) * W::nj_in);
    W::spb.allocate(1, static_cast<int>(cells), 1, W::nfmax, 1, nd);
  }
}

}  // namespace

namespace qel::wave {

void reset_wave_state() {
  W::ni = W::nj = W::ni_in = W::nj_in = 0;
  W::dx0 = 0.0f;
  W::xorig = W::yorig = W::azimuth = W::sin_az = W::cos_az = 0.0f;
  W::imod = 0;
  W::sim_name.clear();
  for (auto& name : W::sim_files) name.clear();
  W::itms = W::ipass = W::isteer = W::iidate = 0;
  W::iprp_w = 1;
  W::wind_on = W::second_spectrum_on = W::nst_on = W::wind_cycle = W::nest_cycle = 0;
  W::nest_on_file = W::mud_on_file = false;
  W::rec_date_hi = W::rec_date_lo = 0;
  W::nfreq_in = W::ndir = W::nfreq2 = W::ndir2 = 0;
  W::npts = W::npts2 = 1;
  W::nest_angle = 0.0f;
  W::nest_block = 0;
  W::hs_cap = 0.0f;
  W::nstep = 1;
  W::wspd = W::wdir = W::tide = W::fp = W::hs_in = 0.0f;
  set_option_defaults();
  W::land_cells.clear();
  W::runup_cells.clear();
  W::bw_cells.clear();
  W::mound_cells.clear();
  W::nfref = W::nbref = 0;
  W::fref_i.clear();
  W::fref_j.clear();
  W::bref_i.clear();
  W::bref_j.clear();
  W::fref_c.allocate(W::max_fref_cells);
  W::fref_c.fill(0.5f);
  W::fref_dir.allocate(W::max_fref_cells);
  W::bref_c.allocate(W::max_bref_cells);
  W::bref_c.fill(0.3f);
  W::bref_dir.allocate(W::max_bref_cells);
  for (auto* f : {&W::opts_file, &W::depth_file, &W::spectrum_file, &W::second_spectrum_file, &W::struct_file,
                  &W::wind_file, &W::curr_file, &W::eta_file})
    f->close();
  for (auto* u : {&W::spectra_out, &W::selhts_out, &W::nest_out, &W::nst_out, &W::wavspc_out, &W::wavfld_out,
                  &W::break_out, &W::rads_out, &W::total_out, &W::swell_out, &W::sea_out, &W::setup_out, &W::pts_out})
    u->close();
  W::setup_done = false;
  W::xmdf_first_day = W::xmdf_last_time = 0.0;
  W::xmdf_steps = 0;
  W::xmdf_counter_warned = W::xmdf_order_warned = false;
}

void allocate_grid_storage() {
  const int ni = W::ni, nj = W::nj;
  const int rows = std::max(ni, nj);
  W::ni_in = ni;
  W::nj_in = nj;
  W::dxi.allocate(0, ni + 1);
  W::dyj.allocate(0, nj + 1);
  W::depth.allocate(0, ni + 1, 0, nj + 1);
  W::weta.allocate(0, ni + 1, 0, nj + 1);
  W::wforce.allocate(1, ni, 1, nj, 1, 4);
  W::still_depth.allocate(0, ni + 1, 0, nj + 1);
  W::xmdf_values.assign(2 * static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj), 0.0f);
  for (auto* a : {&W::dxc, &W::dyr, &W::dmincol, &W::rucoef, &W::rus1, &W::srow, &W::row_dshift, &W::xrow,
                  &W::etot, &W::etot0, &W::hrow, &W::dirrow, &W::fprow, &W::pdirrow, &W::wind_sea_dir, &W::tmrow, &W::sgmr, &W::cpmr, &W::wlmr,
                  &W::hmr, &W::slpr, &W::dbrk, &W::rus2, &W::rus3, &W::work_t, &W::work_u})
    a->allocate(0, rows + 1);
  W::colstop.allocate(0, rows + 1);
  W::brk_limit.allocate(0, rows + 1);
  W::brk_period.allocate(0, rows + 1);
  W::brk_young_period.allocate(0, rows + 1);
  W::xc_march.allocate(0, rows + 1);
  W::yc_march.allocate(0, rows + 1);
  W::colvary.allocate(0, rows + 1);
  W::ncol = ni;
  W::nrow = nj;
  shape_march_planes(ni, nj);
}

void stop_spectral_storage_unavailable() {
  stop({"QEL-Wave input error: the storage of the spectra cannot be had", "  File: " + W::spectrum_file.name(),
        "  Frequencies: " + std::to_string(W::nfreq_in) + ", directions: " + std::to_string(W::ndir) +
            ", points: " + std::to_string(W::npts),
        "  Grid: " + std::to_string(W::ni_in) + " columns, " + std::to_string(W::nj_in) + " rows"});
}

// The counts come from the spectrum file: a direction count far beyond any
// spectrum asks for more storage than the machine has. That is a fault of the
// file, reported as such, not a crash of the program.
void allocate_spectral_storage() {
  try {
    allocate_spectral_arrays();
  } catch (const std::bad_alloc&) {
    stop_spectral_storage_unavailable();
  } catch (const std::length_error&) {
    stop_spectral_storage_unavailable();
  }
}

void shape_march_planes(int ncol, int nrow) {
  for (W::Plane* p : {&W::rsfx, &W::rsfy, &W::hsig, &W::twave, &W::dwave, &W::dissw, &W::dep, &W::ucur, &W::vcur,
                      &W::fric_f, &W::mud_f, &W::wndu, &W::wndv, &W::hwave, &W::hwave1, &W::twave1, &W::dwave1,
                      &W::hswell, &W::tswell, &W::dswell, &W::hsea, &W::tsea, &W::dsea, &W::eflx, &W::efly, &W::sxx,
                      &W::sxy, &W::syy, &W::crol, &W::roller_r, &W::other_fx, &W::other_fy, &W::dsxx_dx,
                      &W::dsxy_dx, &W::dsxy_dy, &W::dsyy_dy, &W::surface})
    shape(*p, ncol, nrow);
  shape(W::ibrk, ncol, nrow);
  shape(W::icode, ncol, nrow);
  shape(W::icode_saved, ncol, nrow);
  shape(W::runup_first, ncol, nrow);
  for (W::Plane* p : {&W::depn, &W::ucurn, &W::vcurn}) shape(*p, ncol + 1, nrow + 1);
}

void shape_weta(int n1, int n2) { shape(W::weta, n1, n2); }

}  // namespace qel::wave
