// flow.h - the hydrodynamics as the run driver calls it: defaults, cards,
// preparation, the settings summary, wetting and drying, the set-up of face
// values, fluxes and eddy viscosity, the implicit flow step, and the flow
// arrays' allocation and release.
#pragma once

#include <string_view>

// Defaults of every hydrodynamic setting; registers the hydrodynamic card
// words with the card-value layer.
void FLOW_DEFAULTS();
void REGISTER_HYDRO_CARD_WORDS();
// Card routine of the hydrodynamics: `found` comes back true when `card` (the
// card word, letter case significant, trailing blanks ignored) is one of its
// keywords, whose value has then been read from the card's line.
void READ_HYDRO_CARD(std::string_view card, bool& found);
// Resolves the settings and prepares the state of the first flow step; a run
// without a valid time step ends here ("Invalid time step: ").
void PREPARE_FLOW();
void REPORT_HYDRO_SETTINGS();
void ALLOCATE_FLOW_ARRAYS();
void RELEASE_FLOW_ARRAYS();

void FLOW_WETDRY(int option);
// Set-up of a new flow state: velocity gradients, face pressures, face
// depths and the pressure gradient (FLOW_GRAD_INTERP), then the first face
// fluxes from the interpolated cell velocities (FLOW_CONVFLUX).
void FLOW_GRAD_INTERP();
void FLOW_CONVFLUX();
void FLOW_EDDYVIS();
// One implicit flow step: outer iterations of the U and V momentum and the
// pressure-correction equations until the convergence test is met, then the
// end-of-step update; flow_status tells the time loop how it ended.
void FLOW_IMP();
