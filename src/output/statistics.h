// statistics.h - statistics of a flow run: per cell, over a time window,
// maxima and means of the flow, sediment transport, salinity and waves,
// written at the window's end into the statistics file.
#pragma once

#include <string_view>

#include "STATS_DATA.h"
#include "qel_array.h"

// Defaults of the windows and the statistics file; registers the card words.
void STATISTICS_DEFAULTS();
// The statistics module's card routine: start, end and interval in hours.
void READ_STATISTICS_CARD(std::string_view card, bool& found);
// Settles the windows, deletes an earlier statistics file of a cold start and
// allocates the accumulators of the kinds that are on.
void PREPARE_STATISTICS();
void REPORT_STATISTICS();
// One sample of each kind at the model time (when due); each writes its
// datasets at its window's end and switches itself off.
void FLOW_STAT();
void SED_STAT();
void SAL_STAT();
void WAVE_STAT();
// At the end of the run: a warning for every kind whose window end was never met.
void FINISH_STATISTICS();

// The smoothness of the cell sizes: for every active cell the largest
// difference of areas, over the square root of the smaller area, over the
// distance of the centres, among its neighbours' extremes and every other
// active cell.
void GRID_QUALITY_SMOOTHNESS(qel::Array1<float>& s);

namespace qel {

// The sampling test shared by the kinds: not before the window start, and at
// the first step at or after each multiple of the interval counted from time
// 0, allowing only for the clock's rounding (time_clock_allowance). The
// clock is never moved onto a sample time.
bool statistics_sample_due(const STATS_DATA::stat_window_rec& window, float t);
// The window ends at the first step at or after its end, with the same allowance.
bool statistics_window_ends(const STATS_DATA::stat_window_rec& window, float t);
// Whether a kind samples at the model time t (s): at its sampling times, and
// at the step that ends its window (`closes`), which takes a last sample
// whether or not it is a sampling time. A window whose end that step passes
// by more than the clock's rounding gets the step's time as its end.
bool statistics_sample(STATS_DATA::stat_window_rec& window, float t, bool& closes);
// Writes one statistics dataset: a step at the window start with `first`, a
// step at the window end with `second` (times in hours). The writes of a
// pass that add a window to a file holding finished ones go to a copy of the
// file, which finish_statistics_writes renames over it once the pass's
// windows are all written: a kill within the pass leaves the file whole.
void write_statistics_scalar(const STATS_DATA::stat_window_rec& window, std::string_view name,
                             std::string_view units, const Array1<float>& first, const Array1<float>& second);
void write_statistics_vector(const STATS_DATA::stat_window_rec& window, std::string_view name,
                             std::string_view units, const Array1<float>& first_x, const Array1<float>& first_y,
                             const Array1<float>& second_x, const Array1<float>& second_y);
void finish_statistics_writes();

}  // namespace qel
