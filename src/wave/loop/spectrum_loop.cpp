// spectrum_loop.cpp - the wave conditions of a call.
#include "wave/loop/spectrum_loop.h"

#include <utility>

#include "WAVE_MODEL_DATA.h"

namespace W = WAVE_MODEL_DATA;

namespace qel::wave {

void skip_hot_start_spectra() {}

// The text outputs stay open between calls; what a call wrote is on disk
// when it returns.
void flush_outputs() {
  for (auto* u : {&W::spec_out, &W::selhts_out, &W::nest_out, &W::nst_out, &W::wavspc_out, &W::wavfld_out,
                  &W::break_out, &W::rads_out, &W::total_out, &W::swell_out, &W::sea_out, &W::setup_out, &W::pts_out})
    u->flush();
}

void run_wave_conditions() {
  W::opts_file.close();
  if (W::imod % 2 == 1) std::swap(W::ni, W::nj);
  flush_outputs();
}

}  // namespace qel::wave
