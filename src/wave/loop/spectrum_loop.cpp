// spectrum_loop.cpp - the wave conditions of a call.
//
// Each record of the spectrum file is one wave condition. A condition runs
// one pass, or two when iview asks for the opposite half-plane as well (the
// second on the grid turned by 180 degrees). A pass reads its record, prepares
// the spectrum, turns the grid, takes the fields of the condition, classifies
// the cells, marches and writes its outputs. A wave-only run solves every
// record of the file; a coupled run one record per call, the model keeping
// its files open and positioned between calls.
#include "wave/loop/spectrum_loop.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "FLOW_DATA.h"
#include "HOTSTART_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/text_format.h"
#include "wave/input/condition_fields.h"
#include "wave/input/nest_spectra.h"
#include "wave/input/options.h"
#include "wave/input/spectrum_file.h"
#include "wave/loop/cell_codes.h"
#include "wave/loop/orientation.h"
#include "wave/loop/spectrum_prep.h"
#include "wave/march/spectrum_to_grid.h"
#include "wave/march/stress_force.h"
#include "wave/march/wave_march.h"
#include "wave/output/text_out.h"
#include "wave/output/xmdf_out.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;

namespace {

// The text outputs stay open between calls; what a call wrote is on disk
// when it returns.
void flush_outputs() {
  for (auto* u : {&W::spectra_out, &W::selhts_out, &W::nest_out, &W::nst_out, &W::wavspc_out, &W::wavfld_out,
                  &W::break_out, &W::rads_out, &W::total_out, &W::swell_out, &W::sea_out, &W::setup_out, &W::pts_out})
    u->flush();
}

void restore_input_counts() {
  if (W::imod % 2 == 1) std::swap(W::ni, W::nj);
}

// The return of WAVE_MODEL: the options file closed, the counts of the input
// grid restored (imod keeps the orientation of the last pass for the coupling).
void return_from_call() {
  W::opts_file.close();
  restore_input_counts();
  flush_outputs();
}

}  // namespace

namespace qel::wave {

// Every pass starts from the same state; nothing of one spectrum's trimming,
// grouping or fast mode carries over.
void reset_pass() {
  W::icode.fill(1);
  W::rucoef.fill(1.0f);
  W::dmincol.fill(999.0f);
  W::srow.fill(1.0f);
  W::row_dshift.fill(0.0f);
  W::istr1 = 10000;
  W::ith1 = 1;
  W::iwindow = 0;
  W::iprp_w = W::iprp;
  W::spectrum_energy.fill(0.0f);
  W::wsdir.fill(0.0f);
  for (W::Plane* p : {&W::dissw, &W::sxx, &W::sxy, &W::syy, &W::mud_f, &W::crol}) p->fill(0.0f);
  W::ibrk.fill(0);
  for (auto& m : W::mound_cells) m.slope_flag = 0;
  W::float_flag = 0;
  W::keep_frequencies = false;
  if (W::ipass < 2)
    for (W::Plane* p : {&W::ucur, &W::vcur, &W::wndu, &W::wndv, &W::hswell, &W::tswell, &W::dswell, &W::hsea,
                        &W::tsea, &W::dsea, &W::rsfx, &W::rsfy})
      p->fill(0.0f);
  W::nfreq = W::nfreq_in;
  W::ith2 = W::ndir;
  for (int k = 1; k <= W::nfreq_in; ++k) W::freq(k) = W::freq_in(k);
}

}  // namespace qel::wave

namespace {

// The six swell planes of pass 1 turned by 180 degrees in place, to line up
// with the turned grid of pass 2.
void turn_swell_planes() {
  for (W::Plane* p : {&W::hswell, &W::tswell, &W::dswell, &W::hsea, &W::tsea, &W::dsea}) {
    W::Plane& a = *p;
    const int n = W::ncol * W::nrow;
    for (int k = 0; k < n / 2; ++k) {
      const int i = k % W::ncol + 1, j = k / W::ncol + 1;
      std::swap(a(i, j), a(W::ncol + 1 - i, W::nrow + 1 - j));
    }
  }
}

// A sea given in the input under a wind whose frequencies the preparation
// merges in threes is marched on them until one of its rows stands near its
// limit. Merged, bins some 40 % apart, a sea held at its limit lengthens its
// period only as the next lower bin grows, and that bin lies where the wind
// feeds it slowly: a 0.5 m, 4 s sea over 20 m stood at 1.64 to 1.67 m from
// 10 km on under 15, 20 and 25 m/s alike (the period the input's 4.18 s),
// where a calm start of the same winds stands at 1.57, 1.90 and 2.08 m. Once
// a row stands near its limit the condition is solved again with its
// frequencies kept: what the preparation made of the spectrum from the
// grouping on and what the march changed are put back, and the lines the
// merged march wrote are dropped. A sea that never comes near its limit
// keeps the merged march, its lines and its cost.
struct SeaBeforeGrouping {
  int peak = 0, nfreq = 0;  // the index of the peak after the trimming
  float fp = 0.0f, wspd = 0.0f, wdir = 0.0f;
  qel::Array1<float> freq, srow, xrow, rucoef;  // the march changes xrow and rucoef
  qel::Array2<float> energy;
  W::Plane dep, depn;
  W::IPlane icode, ibrk;
};

// The spectrum as the first half of the preparation leaves it, and what the
// march changes of its own inputs: the pieces kept, and the same pieces live.
auto kept_pieces(SeaBeforeGrouping& k) {
  return std::tie(k.nfreq, k.fp, k.freq, k.srow, k.energy, k.wspd, k.wdir, k.xrow, k.rucoef, k.dep, k.depn, k.icode,
                  k.ibrk);
}
auto live_pieces() {
  return std::tie(W::nfreq, W::fp, W::freq, W::srow, W::spectrum_energy, W::wspd, W::wdir, W::xrow, W::rucoef, W::dep,
                  W::depn, W::icode, W::ibrk);
}

void put_back(SeaBeforeGrouping& k) {
  live_pieces() = kept_pieces(k);
  for (W::Plane* p : {&W::dissw, &W::sxx, &W::sxy, &W::syy, &W::crol}) p->fill(0.0f);
  W::float_flag = 0;
}

// Preparation and solution of a pass whose record has been read. False for a
// calm sea (no solution, no forcing).
bool prepare_and_solve() {
  using namespace qel::wave;
  prepare_spectrum_first();
  if (W::ibnd != 0 && (W::ipass != 2 || W::second_spectrum_on == 1)) combine_nest_spectra();
  if (cap_incident_height()) return false;
  choose_orientation();
  build_march_grid();
  take_friction();
  take_mud();
  take_current();
  take_wind();
  classify_cells();
  const int peak = prepare_spectrum_head();
  // In pass 2 the sea and swell planes already hold pass 1, and the march
  // adds to them: that pass keeps its merged frequencies.
  static SeaBeforeGrouping kept;  // kept between calls
  const bool merged_under_wind = merges_sea_under_wind() && !(W::ipass == 2 && W::iwet < 0);
  if (merged_under_wind) {
    kept.peak = peak;
    kept_pieces(kept) = live_pieces();
    hold_lines();
  }
  prepare_spectrum_tail(peak);
  if (W::ipass == 2 && W::hs_in < 0.001f && (std::fabs(W::wdir) >= 2.1f || W::wspd < 0.1f)) {
    // Nothing comes from the opposite side.
    release_lines(true);
    W::hwave.fill(0.0f);
    W::twave.fill(0.0f);
    W::dwave.fill(0.0f);
    return true;
  }
  prepare_march();
  SPECTRUM_TO_GRID();
  if (merged_under_wind) {
    const bool done = march_unless_near_limit(W::ndeep);
    release_lines(done);
    if (done) return true;
    put_back(kept);
    W::keep_frequencies = true;
    prepare_spectrum_tail(kept.peak);
    prepare_march();
    SPECTRUM_TO_GRID();
  }
  WAVE_MARCH(W::ndeep);
  return true;
}

// One pass of the condition; false when the spectrum file has no more records
// (the end of a wave-only run).
bool run_pass() {
  using namespace qel::wave;
  reset_pass();
  screen("");
  screen_log(qel::text::free_line({"inside time loop, itms = ", W::itms}));
  screen("");
  bool solve = true;
  if (W::ipass == 2) {
    solve = start_pass_two();
  } else {
    take_depth_and_level();
    if (!read_record_header()) return false;
  }
  if (solve) {
    restore_input_counts();
    W::imod = 0;
    if (W::ipass != 2) {
      read_energy_block(W::spectrum_file, W::nfreq_in, W::ndir, W::spectrum_energy);
    } else if (W::second_spectrum_on == 1) {
      read_energy_block(W::second_spectrum_file, W::nfreq_in, W::ndir, W::spectrum_energy);
    }
    if (prepare_and_solve() && W::irs > 0) WAVE_STRESS_FORCE();
  }
  WAVE_TEXT_OUT();
  return true;
}

// The steered nested series runs one condition per simulation file.
bool nested_series_ends() {
  if (W::ibnd == 0 || !W::nest_on_file || W::itms != 2) return false;
  qel::wave::screen("");
  qel::wave::screen(qel::text::free_line({"inside time loop, itms = ", W::itms}));
  qel::wave::screen("");
  if (W::isteer != 1) return false;
  if (qel::wave::coupled())
    qel::wave::stop({"QEL-Wave: a steered series of nested spectra runs one wave condition per simulation file",
                     "  The coupled run cannot take a second wave condition from \"nest.dat\""});
  return true;
}

}  // namespace

namespace qel::wave {

// A coupled run continued from a hot start goes on in the spectrum file where
// its writer stood: given the writer's count of conditions, every record but
// the last of them is passed over (that one is solved again for the start's
// fields, which the restart state then replaces), so the next call reads the
// record the writer would have read. A file without the count skips one
// record per steering interval elapsed. A file shorter than the records to
// pass over starts again at its end, as the writer's reads did.
int skip_hot_start_spectra() {
  if (!coupled() || STEER_DATA::steer_count != 1 || HOTSTART_DATA::cold_start) return 0;
  const bool counted = W::hot_conditions > 0;
  const int n = counted ? W::hot_conditions - 1 : static_cast<int>(FLOW_DATA::timesec / STEER_DATA::steer_interval);
  screen_log("");
  screen_log(qel::text::free_line({"Skipping ", n, " spectra"}));
  for (int k = 0; k < n; ++k)
    if (!(W::ibnd == 0 ? skip_spectrum_record() : skip_record(W::spectrum_file, W::nfreq_in, W::ndir)))
      stop({"end of file encountered reading boundary spectrum", "  File: " + W::spectrum_file.name(),
            "  Skipping " + std::to_string(n) + " spectra of a hot start"});
  return counted ? n : 0;
}

void run_wave_conditions() {
  for (;;) {
    // The end of a plain spectrum file ends a wave-only run before another
    // condition is begun.
    if (!coupled() && W::ibnd == 0 && spectrum_file_ended()) {
      W::second_spectrum_file.close();
      return_from_call();
      return;
    }
    if (W::iwvbk != 2 && W::iwvbk != 4) W::iwvbk = 2;
    if (coupled() && W::irs == 0) W::irs = 1;
    write_parameter_echo();
    ++W::itms;
    if (nested_series_ends()) {
      return_from_call();
      return;
    }
    W::ipass = W::iview < 1 ? 0 : 1;
    for (;;) {
      if (!run_pass()) {
        W::second_spectrum_file.close();
        return_from_call();
        return;
      }
      if (W::ipass != 1) break;
      if (W::iwet == -3 || W::iwet == -1) turn_swell_planes();
      if (W::iview < 1) {
        W::imod = 0;
        W::ipass = 0;
      } else {
        W::ipass = 2;
      }
    }
    if (W::ixmdf > 0) WAVE_XMDF_OUT();
    if (coupled()) {
      return_from_call();
      return;
    }
    restore_input_counts();
    W::imod = 0;
  }
}

}  // namespace qel::wave
