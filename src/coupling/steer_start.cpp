// steer_start.cpp - the coupled start: the state from which the steering step
// continues at every flow step. Run mode 3 runs the wave model for the first
// wave condition and builds the transfer between the grids; run mode 4 reads
// the first two time steps of the wave datasets of the flow grid file.
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/platform.h"
#include "coupling/interp_coefficients.h"
#include "coupling/roller.h"
#include "coupling/steering.h"
#include "coupling/steering_restart.h"
#include "coupling/wave_fields.h"
#include "base/messages.h"
#include "base/strings.h"
#include "io/xmdf.h"
#include "io/xmdf_readers.h"
#include "wave/wave_model.h"

namespace {

namespace W = WAVE_FIELD_DATA;
namespace S = STEER_DATA;

constexpr float deg2rad = 0.017453292f;  // pi/180 in single precision

// The start's ramp: linear in the model time, 1 when the quotient is not a
// number (a zero ramp duration at time 0). The time loop sets its own.
void start_ramp() {
  namespace F = FLOW_DATA;
  F::timehrs = F::timesec / 3600.0f;
  const float q = F::timehrs / F::rampdur;
  F::ramp = std::isnan(q) ? 1.0f : std::min(q, 1.0f);
}

// The unit vector of a direction (degrees, map frame) in the flow grid's axes.
void direction_to_grid(qel::Array1<float>& ux, qel::Array1<float>& uy) {
  const float angle = GRID_DATA::grid_angle;
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    const float a = (W::Wang(c) - angle) * deg2rad;
    ux(c) = std::cos(a);
    uy(c) = std::sin(a);
  }
}

void inline_start() {
  namespace F = FLOW_DATA;
  S::steer_count += 1;
  qel::coupling::wave_model_run()();
  PREPARE_WAVE_GRID();
  FLOW_TO_WAVE_COEFFICIENTS();
  WAVE_TO_FLOW_COEFFICIENTS();
  ROL_WAVEGRID();
  RELEASE_WAVE_GRID_AXES();
  RESTORE_WAVE_GRID_STATE();
  GETWAVE();
  qel::console_write_line("*** Finished QEL-Wave Run ***");
  qel::console_write_line("");
  qel::console_write_line("*** Starting QEL-Flow Run ***");
  start_ramp();
  S::wtime1 = S::wtime2 = F::timesec;
  FORCED_LEVEL_AT_TIME(S::wtime2, S::wtide2);
  S::wtide1 = S::wtide2;
  const float ramp = F::ramp, f = std::sqrt(ramp);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    W::Whgt1(c) = W::Whgt2(c);
    W::Wper1(c) = W::Wper2(c);
    W::wunitx1(c) = W::wunitx2(c);
    W::wunity1(c) = W::wunity2(c);
    W::wavestrx1(c) = W::wavestrx2(c);
    W::wavestry1(c) = W::wavestry2(c);
    W::wavediss1(c) = W::wavediss2(c);
    W::Wbrk1(c) = W::Wbrk2(c);
    W::Whgt(c) = W::Whgt2(c) * f;
    W::wavestrx(c) = W::wavestrx2(c) * ramp;
    W::wavestry(c) = W::wavestry2(c) * ramp;
    W::wavediss(c) = W::wavediss2(c) * ramp;
    W::Wper(c) = W::Wper2(c);
    W::wunitx(c) = W::wunitx2(c);
    W::wunity(c) = W::wunity2(c);
    W::Wbrk(c) = W::Wbrk2(c);
  }
}

// Every wave dataset is named by its card; a dataset left without one ends
// the run with the card's name (the reader would name only a blank path).
void require_dataset_cards() {
  const std::pair<const char*, const std::string*> cards[] = {
      {"WAVE_HEIGHT_DATASET", &S::wave_height_path}, {"WAVE_PERIOD_DATASET", &S::wave_period_path},
      {"WAVE_DIRECTION_DATASET", &S::wave_dir_path}, {"WAVE_DISS_DATASET", &S::wave_diss_path},
      {"WAVE_RSTRESS_DATASET", &S::wave_rstress_path}};
  for (const auto& [card, path] : cards)
    if (qel::trim_right(*path).empty())
      DIAG_ERROR(std::string("Missing card: ") + card, "  Run mode 4 reads this wave dataset from the grid file");
}

// A dataset's time of step k in seconds, by its TimeUnits.
float seconds(const std::string& path, float t) {
  return t * qel::coupling::seconds_per_time_unit(qel::coupling::wave_dataset_time_units(path));
}

// Every read passes the flow grid file; a dataset or step that cannot be
// read ends the run with the reader's message. The datasets' times are taken
// in seconds by their TimeUnits (the program's own solution files stamp
// theirs in hours).
void dataset_start() {
  namespace F = FLOW_DATA;
  const std::string& file = GRID_DATA::grid_file;
  require_dataset_cards();
  start_ramp();
  S::steer_count += 1;
  S::wave_time_factor = qel::coupling::seconds_per_time_unit(qel::coupling::wave_dataset_time_units(S::wave_height_path));
  ALLOCATE_FLOW_WAVE_FIELDS();
  int k = S::steer_count, status = 0;
  READ_XMDF_SCALAR_STEP(file, S::wave_height_path, k, S::wtime1, W::Whgt1, status);
  READ_XMDF_SCALAR_STEP(file, S::wave_period_path, k, S::wtime1, W::Wper1, status);
  READ_XMDF_SCALAR_STEP(file, S::wave_dir_path, k, S::wtime1, W::Wang, status);
  READ_XMDF_SCALAR_STEP(file, S::wave_diss_path, k, S::wtime1, W::wavediss1, status);
  READ_XMDF_VECTOR_STEP(file, S::wave_rstress_path, k, S::wtime1, W::wavestrx1, W::wavestry1, status);
  S::wtime1 = seconds(S::wave_rstress_path, S::wtime1);
  const float ramp = F::ramp, f = std::sqrt(ramp);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    W::wavestrx(c) = W::wavestrx1(c) * ramp;
    W::wavestry(c) = W::wavestry1(c) * ramp;
    W::Whgt(c) = W::Whgt1(c) * f;
    W::Wbrk(c) = W::Wbrk1(c);
    W::Wper(c) = W::Wper1(c);
    W::wavediss(c) = W::wavediss1(c) * ramp;
  }
  direction_to_grid(W::wunitx1, W::wunity1);
  for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
    W::wunitx(c) = W::wunitx1(c);
    W::wunity(c) = W::wunity1(c);
  }
  S::wtime2 = std::max(S::wtime1, F::timesec);
  S::wtime1 = std::min(S::wtime1, F::timesec);

  S::steer_count += 1;
  k = S::steer_count;
  int s = 0;
  READ_XMDF_SCALAR_STEP(file, S::wave_height_path, k, S::wtime2, W::Whgt2, s);
  if (s >= 0) {
    READ_XMDF_SCALAR_STEP(file, S::wave_period_path, k, S::wtime2, W::Wper2, status);
    READ_XMDF_SCALAR_STEP(file, S::wave_dir_path, k, S::wtime2, W::Wang, status);
    READ_XMDF_SCALAR_STEP(file, S::wave_diss_path, k, S::wtime2, W::wavediss2, status);
    READ_XMDF_VECTOR_STEP(file, S::wave_rstress_path, k, S::wtime2, W::wavestrx2, W::wavestry2, status);
    S::wtime2 = seconds(S::wave_rstress_path, S::wtime2);
    direction_to_grid(W::wunitx2, W::wunity2);
  } else {
    for (int c = 1; c <= GRID_DATA::ncellsd; ++c) {
      W::wavestrx2(c) = W::wavestrx1(c);
      W::wavestry2(c) = W::wavestry1(c);
      W::Whgt2(c) = W::Whgt1(c);
      W::Wper2(c) = W::Wper1(c);
      W::wavediss2(c) = W::wavediss1(c);
      W::wunitx2(c) = W::wunitx1(c);
      W::wunity2(c) = W::wunity1(c);
    }
  }
}

}  // namespace

std::string qel::coupling::wave_dataset_time_units(std::string_view path) {
  hid_t fid = H5I_INVALID_HID, gid = H5I_INVALID_HID;
  std::string units;
  if (xmdf::open_file(GRID_DATA::grid_file, true, fid) < 0) return units;
  if (xmdf::open_group(fid, qel::trim_right(path), gid) >= 0) {
    if (xmdf::read_time_units(gid, units) < 0) units.clear();
    xmdf::close_group(gid);
  }
  xmdf::close_file(fid);
  return units;
}

float qel::coupling::seconds_per_time_unit(std::string_view units) {
  std::string u(qel::trim_right(units));
  for (char& c : u) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (u == "hours" || u == "hour" || u == "hrs" || u == "hr" || u == "h") return 3600.0f;
  if (u == "minutes" || u == "minute" || u == "min" || u == "mins") return 60.0f;
  if (u == "days" || u == "day" || u == "d") return 86400.0f;
  return 1.0f;
}

qel::coupling::WaveRun& qel::coupling::wave_model_run() {
  static WaveRun run = &WAVE_MODEL;
  return run;
}

// Every start counts its wave runs or dataset steps from 0, also when an
// initial condition's restart state was read before it (that state is set
// again after the start).
void STEER_START() {
  if (S::run_mode != 3 && S::run_mode != 4) return;
  S::steer_count = 0;
  if (S::run_mode == 3) inline_start();
  else dataset_start();
}
