// steering.h - flow-wave steering: defaults, steering cards, the first wave
// run and the per-step steering.
#pragma once

#include <string>
#include <string_view>

#include <string_view>

#include "qel_array.h"

void STEERING_DEFAULTS();
void READ_STEERING_CARD(std::string_view card);
void STEER_CARDS(std::string_view card, bool& found);
// After the cards: warns of each wave dataset card (run mode 4) naming a file
// other than the grid file, from which the datasets are read.
void WARN_OF_WAVE_DATASET_FILES();
// After the cards: stops the run when the steering interval of an inline
// wave model (run mode 3) is shorter than the flow time step.
void CHECK_STEERING_INTERVAL();
void STEER_SUMMARY();
void STEER_START();
// Once per flow step while waves are coupled: a new wave time when the flow
// time has passed the last one (a wave run in mode 3, the next dataset step
// in mode 4), then the current wave fields interpolated in time and ramped.
void WAVE_EVAL();
// WAVE_EVAL's alternative form, with the depth cap, wavelength, orbital
// velocities and mass flux in place of the plain ramp. Nothing calls it.
void WAVEINTERPOL();
// The mean ramped forced water level (m) of the water-level boundaries at
// `time` (s), each taken at the middle cell of its string; 0 without any.
void FORCED_LEVEL_AT_TIME(float time, float& level);
// Depth, water level and current of the flow grid onto the wave grid and into
// the wave model's forcing planes, with the dry test.
void SETWAVE();
// The wave model's results onto the wave grid (orientation undone), masked,
// smoothed and interpolated onto the new wave time of the flow-grid fields,
// vectors turned to the flow grid's axes.
void GETWAVE();
// Reports every NaN of field(1..ni, 1..nj) (screen and diagnostic file),
// replaces it by 0 and sets found; found unchanged for a clean field.
void CHECK_WAVE_FIELD(int ni, int nj, qel::Array2<float>& field, std::string_view name, bool& found);
// Wave-grid cell (is, js) of the wave model's march grid that holds the
// result of wave-grid cell (i, j) of an ni x nj grid marched in orientation imod.
void wave_source_cell(int imod, int ni, int nj, int i, int j, int& is, int& js);
// Keeps the wave fields on the flow grid in step with the wet/dry state of
// the flow step.
void WAVE_WETDRY();

namespace qel::coupling {
// The wave run of the coupled start and of the steering cycle: WAVE_MODEL.
// Tests put a scripted wave model here to follow the steering cycle.
using WaveRun = void (*)();
WaveRun& wave_model_run();

// Run mode 4: the TimeUnits attribute of the wave dataset at `path` of the
// flow grid file ("" when it has none or cannot be read), and the seconds
// one unit of it stands for: 3600 for hours, 60 for minutes, 86400 for days,
// 1 for seconds or anything else (the times are then taken as they are).
std::string wave_dataset_time_units(std::string_view path);
float seconds_per_time_unit(std::string_view units);
}  // namespace qel::coupling
