// structures.h - hydraulic structures: defaults, cards and blocks, set-up and summary.
#pragma once

#include <string_view>

void STRUCT_DEFAULT();
void STRUCT_CARD(std::string_view card, bool& found);
void STRUCT_INIT();
void STRUCT_PRINT();

// The structures' terms in the flow step: the momentum systems after the
// boundary conditions (BOUND_UV), the pressure-correction system after its
// boundary conditions (BOUND_PP), and the face fluxes through structures
// after the boundary face fluxes (BND_FACE_FLUX).
void STRUCT_BOUND_UV();
void STRUCT_BOUND_PP();
void STRUCT_FACE_FLUX();
// At the end of every flow step: the velocities beside open tide gates and
// weirs (STRUCT_VELFACE), then the flow through every structure reported
// (STRUCT_FLOW_OUT).
void STRUCT_VELFACE();
void STRUCT_FLOW_OUT();
