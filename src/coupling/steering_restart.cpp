// steering_restart.cpp - the steering's block of the restart group: what the
// next flow step's steering reads from earlier steps. With it a run of
// either coupled mode continues its cycle of wave times (mode 4: the next
// dataset step to read) and the interpolation between the two levels as the
// writing run would have. The roller's energy, which carries over from one
// wave run to the next, is kept as well, and in run mode 3 the count of wave
// conditions taken, from which the wave model takes up its spectrum file.
//
// Run mode 3 solves the last condition taken again at its start, to set the
// wave model up. For that solve to be the writing run's, the block also holds
// what the writing run solved it with: the wave model's forcing planes (the
// depth plane keeps depths that earlier transfers wrote while cells were wet),
// the wave-grid fields the transfer back reads (total depth, level, current,
// depths) and the roller energy the roller's solve started from. The first
// read, before the start, holds them until the start has made the wave grid.
#include "coupling/steering_restart.h"

#include <algorithm>
#include <string>
#include <vector>

#include "HOTSTART_DATA.h"
#include "ROLLER_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/messages.h"
#include "io/xmdf.h"
#include "output/restart.h"

namespace {

template <class Visit>
void steering_fields(Visit&& visit) {
  namespace S = STEER_DATA;
  namespace W = WAVE_FIELD_DATA;
  namespace R = ROLLER_DATA;
  visit("steer_count", S::steer_count);
  visit("wave_time_old", S::wave_time_old);
  visit("wave_time", S::wave_time);
  visit("tide_flow", S::tide_flow);
  visit("tide_wave", S::tide_wave);
  visit("Whgt", W::Whgt), visit("Whgt1", W::Whgt1), visit("Whgt2", W::Whgt2);
  visit("Wper", W::Wper), visit("Wper1", W::Wper1), visit("Wper2", W::Wper2);
  visit("Wdiss", W::Wdiss), visit("Wdiss1", W::Wdiss1), visit("Wdiss2", W::Wdiss2);
  visit("Wbrk", W::Wbrk), visit("Wbrk1", W::Wbrk1), visit("Wbrk2", W::Wbrk2);
  visit("wavestrx", W::wavestrx), visit("wavestrx1", W::wavestrx1), visit("wavestrx2", W::wavestrx2);
  visit("wavestry", W::wavestry), visit("wavestry1", W::wavestry1), visit("wavestry2", W::wavestry2);
  visit("wunitx", W::wunitx), visit("wunitx1", W::wunitx1), visit("wunitx2", W::wunitx2);
  visit("wunity", W::wunity), visit("wunity1", W::wunity1), visit("wunity2", W::wunity2);
  visit("Wang", W::Wang);
  visit("Wlen", W::Wlen);
  visit("Worb", W::Worb);
  visit("Worbrep", W::Worbrep);
  visit("Wroller", W::Wroller);
  visit("wetmax", W::wetmax);
  visit("rol_e2", R::rol_e2);
  visit("rol_diss", R::rol_diss);
  visit("rol_fx", R::rol_fx);
  visit("rol_fy", R::rol_fy);
}

// The wave-grid fields of the last wave run (run mode 3): the flow's state as
// the transfer handed it over, and the roller energy the roller's solve
// started from. Older files hold none of them.
template <class Visit>
void wave_grid_fields(Visit&& visit) {
  namespace W = WAVE_FIELD_DATA;
  visit("wtotdepth", W::wtotdepth);
  visit("weta", W::weta);
  visit("wu", W::wu);
  visit("wv", W::wv);
  visit("wdepth", W::wdepth);
  visit("wdepth0", W::wdepth0);
  visit("rol_e2_start", ROLLER_DATA::rol_e2_start);
}

// The wave-grid fields read before the start made the wave grid, by name.
struct held_field_rec {
  std::string name;
  std::vector<float> values;
};
std::vector<held_field_rec> held;

// A stored property of any length as floats; empty when absent.
std::vector<float> stored(hid_t group, const std::string& name) {
  int count = 0;
  if (xmdf::property_length(group, name, count) < 0 || count <= 0) return {};
  std::vector<float> values(static_cast<std::size_t>(count));
  qel::restart::get(group, name, values.data(), values.size());
  return values;
}

[[noreturn]] void misfit(const std::string& name) {
  DIAG_ERROR("The restart state does not fit this run: ", name,
             "  Start the run from the datasets of another file, or from a file written by this set-up",
             "  File: " + std::string(qel::trim_right(HOTSTART_DATA::ic_file)));
}

}  // namespace

void RESTART_WRITE_STEERING(hid_t group) {
  steering_fields([&](const char* name, const auto& value) { qel::restart::put(group, name, value); });
  if (STEER_DATA::run_mode != 3) return;
  // The wave model's conditions taken: where the continued run's wave model
  // takes up its spectrum file; and what the last of them was solved with.
  qel::restart::put(group, "wave_conditions", WAVE_MODEL_DATA::itms);
  qel::restart::put(group, "wave_forcing", WAVE_MODEL_DATA::wforce);
  wave_grid_fields([&](const char* name, const auto& value) { qel::restart::put(group, name, value); });
}

// Fields that are not allocated in this run are passed over; a file without
// the block leaves the start's state. Before the start (the wave grid not yet
// made) the wave model's forcing and the wave-grid fields are held for it.
void RESTART_READ_STEERING(hid_t group) {
  steering_fields([&](const char* name, auto& value) { qel::restart::get(group, name, value); });
  int taken = 0;
  qel::restart::get(group, "wave_conditions", taken);
  WAVE_MODEL_DATA::hot_conditions = std::max(taken, 0);
  if (WAVE_FIELD_DATA::wtotdepth.allocated()) {
    wave_grid_fields([&](const char* name, auto& value) { qel::restart::get(group, name, value); });
    return;
  }
  WAVE_MODEL_DATA::hot_forcing = stored(group, "wave_forcing");
  held.clear();
  wave_grid_fields([&](const char* name, auto&) {
    std::vector<float> values = stored(group, name);
    if (!values.empty()) held.push_back({name, std::move(values)});
  });
}

void RESTORE_WAVE_GRID_STATE() {
  wave_grid_fields([&](const char* name, auto& field) {
    const auto h = std::find_if(held.begin(), held.end(), [&](const held_field_rec& r) { return r.name == name; });
    if (h == held.end() || !field.allocated()) return;
    if (h->values.size() != field.size()) misfit(name);
    std::copy(h->values.begin(), h->values.end(), field.data());
    // The roller's solve of the start begins where the writing run's began.
    if (&field == &ROLLER_DATA::rol_e2_start) std::copy(h->values.begin(), h->values.end(), ROLLER_DATA::rol_e2.data());
  });
  held = {};
  WAVE_MODEL_DATA::hot_forcing = {};  // taken by the start's wave run, or of no use to it
}
