// Stand-in of the spectral wave model until it is built.
#include "wave/wave_model.h"

void WAVE_MODEL() {}
