// text_out.h - the text outputs of one solved pass of a wave condition.
#pragma once

// Finishes the result fields of the pass (output height, merged passes,
// directions turned back) and writes every text output of the wave model.
void WAVE_TEXT_OUT();
