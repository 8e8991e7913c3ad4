// Stand-ins of the structure routines until they are built: no structures.
#include "structures/structures.h"

void STRUCT_DEFAULT() {}
void STRUCT_CARD(std::string_view, bool& found) { found = false; }
void STRUCT_INIT() {}
void STRUCT_PRINT() {}
void STRUCT_GATE_STATE() {}
void STRUCT_WETDRY(const qel::Array1<int>&, qel::Array1<int>&) {}
void STRUCT_EDDYVIS() {}
void STRUCT_HARDBOTTOM() {}
