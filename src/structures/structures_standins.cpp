// Stand-ins of the structure routines of the flow step until they are built:
// no structures.
#include "structures/structures.h"

void STRUCT_GATE_STATE() {}
void STRUCT_WETDRY(const qel::Array1<int>&, qel::Array1<int>&) {}
void STRUCT_EDDYVIS() {}
void STRUCT_HARDBOTTOM() {}
void STRUCT_BOUND_UV() {}
void STRUCT_BOUND_PP() {}
void STRUCT_FACE_FLUX() {}
void STRUCT_VELFACE() {}
void STRUCT_FLOW_OUT() {}
