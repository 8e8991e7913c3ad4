// Stand-ins of the wave model's march and outputs until they are built.
#include "wave/march/stress_force.h"
#include "wave/march/wave_march.h"
#include "wave/output/text_out.h"
#include "wave/output/xmdf_out.h"

void WAVE_MARCH(int& ndeep) { (void)ndeep; }
void WAVE_STRESS_FORCE() {}
void WAVE_TEXT_OUT() {}
void WAVE_XMDF_OUT() {}
