// spectrum_prep.h - the preparation of the input spectrum of a wave
// condition before it is marched: incident height, calm and wind-only
// spectra, fast mode, the cap of the height, trimming and grouping of the
// frequencies, the parametric wind sea, the inflation of a small swell and
// the peak period.
#pragma once

#include "qel_array.h"

namespace qel::wave {

// Bin widths of the frequencies in use.
void compute_dfreq();
// Significant height 4 sqrt(m0) of e over the frequencies and the bins in use.
float spectrum_height(const qel::Array2<float>& e);
// Sums the ndir bins of e into k bins of ndir / k each and scales the energy
// by (k + 1) / (ndir + 1) (the regrouping of fast mode).
void regroup_bins(qel::Array2<float>& e, int k);

// Right after the energy block: bin width, height, wind-only frequency floor,
// light wind, fast mode, bin directions, the seed of an empty spectrum.
void prepare_spectrum_first();

// The peak direction and the cap of the incident height; outside pass 2 the
// "Original 4*sqrt(E)" report and the calm test. Returns true for a calm sea:
// the calm fields are set and the condition goes straight to its outputs.
bool cap_incident_height();

// After the orientation and the fields: the seed of a still empty spectrum,
// the report, the wind sea, trimming, grouping, extension, the final height
// and the inflation of a small swell, the reference heights, the peak period;
// last, the densities become the energy of each frequency and direction bin.
void prepare_spectrum_second();
// Its two halves: up to the trimming (returns the index of the peak), and
// from the grouping on (given that index). Between them the spectrum loop
// keeps the spectrum of a sea given in the input under a wind whose
// frequencies the second half merges (merges_sea_under_wind), to solve it
// again with its frequencies kept (keep_frequencies) once its rows stand
// near their limit.
int prepare_spectrum_head();
void prepare_spectrum_tail(int peak);
bool merges_sea_under_wind();

}  // namespace qel::wave
