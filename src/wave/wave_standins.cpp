// Stand-ins of the wave model's outputs until they are built.
#include "wave/march/stress_force.h"
#include "wave/output/text_out.h"
#include "wave/output/xmdf_out.h"

void WAVE_STRESS_FORCE() {}
void WAVE_TEXT_OUT() {}
void WAVE_XMDF_OUT() {}
