// flow.h - the hydrodynamics as the run driver calls it: defaults, cards,
// preparation, the settings summary, wetting and drying, the set-up of face
// values, fluxes and eddy viscosity, the implicit flow step, and the flow
// arrays' allocation and release.
#pragma once

#include <string_view>

#include "qel_array.h"

void FLOW_DEFAULTS();
void READ_HYDRO_CARD(std::string_view card, bool& found);
void PREPARE_FLOW();
void REPORT_HYDRO_SETTINGS();
void ALLOCATE_FLOW_ARRAYS();
void RELEASE_FLOW_ARRAYS();

void FLOW_WETDRY(int option);
void FLOW_GRAD_INTERP();
void FLOW_CONVFLUX();
void FLOW_EDDYVIS();
void FLOW_IMP();

// The volume residual of the last step in every active cell (m^3): the
// change of the cell's water volume plus what its faces carried out, less
// rain and evaporation. Entries above ncells are not touched.
void FLOW_VOLRES(qel::Array1<float>& res);
