// wave_column.h - the column solution: the directional spectrum of every
// frequency advanced from the previous column to column i.
#pragma once

#include <vector>

#include "WAVE_MODEL_DATA.h"

// Advances ecol from the previous column to column i (etot its row totals);
// ilim is the number of leading deep columns.
void WAVE_COLUMN(int i, int ilim);

namespace qel::wave {

// The column work of the calling thread.
WAVE_MODEL_DATA::column_work_rec& work();

// A wet segment of a column: rows js..je solved together.
struct Segment {
  int js, je;
};
// The segments of column i by its cell codes.
void find_segments(int i, std::vector<Segment>& segments);

// The faces theta -/+ dtheta/2 of every bin in use and their cosines and sines.
void set_bin_faces();

// Sizes the column work of every thread that may solve a frequency (once per
// grid and spectrum capacity; nothing is allocated when it fits).
void allocate_column_work();

}  // namespace qel::wave
