// steering_restart.cpp - the steering's block of the restart group: what the
// next flow step's steering reads from earlier steps. With it a run of
// either coupled mode continues its cycle of wave times (mode 4: the next
// dataset step to read) and the interpolation between the two levels as the
// writing run would have. The roller's energy, which carries over from one
// wave run to the next, is kept as well, and in run mode 3 the count of wave
// conditions taken, from which the wave model takes up its spectrum file.
#include "coupling/steering_restart.h"

#include <algorithm>

#include "ROLLER_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "WAVE_MODEL_DATA.h"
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

}  // namespace

void RESTART_WRITE_STEERING(hid_t group) {
  steering_fields([&](const char* name, const auto& value) { qel::restart::put(group, name, value); });
  // The wave model's conditions taken: where the continued run's wave model
  // takes up its spectrum file.
  if (STEER_DATA::run_mode == 3) qel::restart::put(group, "wave_conditions", WAVE_MODEL_DATA::itms);
}

// Fields that are not allocated in this run are passed over; a file without
// the block leaves the start's state.
void RESTART_READ_STEERING(hid_t group) {
  steering_fields([&](const char* name, auto& value) { qel::restart::get(group, name, value); });
  int taken = 0;
  qel::restart::get(group, "wave_conditions", taken);
  WAVE_MODEL_DATA::hot_conditions = std::max(taken, 0);
}
