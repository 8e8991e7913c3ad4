// xmdf_out.cpp - the wave fields of a condition as one time step of the
// datasets of the wave model's XMDF file (group "Dataset"), in the order and
// the axes of the input grid; vectors turned by the grid angle into the map
// axes.
//
// The first condition of a run deletes an old file of the name, so a run
// never appends to the file of an earlier one; each later condition opens
// the file again and adds one step to every dataset. A coupled run continued
// from a hot start goes on with its writer's file: each dataset takes only
// the times it lacks (WAVE_XMDF_CONTINUE), the condition solved again at the
// start among those it holds.
//
// Time of a step, hours. A coupled run: the steering time of the wave run,
// with the run's reference time written to every dataset. A wave-only run:
// a key below 1e8 is an index and is the time itself; a key of 10 or 12
// digits (YYYYMMDDHH, YYYYMMDDHHMM) is a date, and the time counts the hours
// since the first dated record, whose Julian day becomes the datasets'
// reference time; any other key takes the spectrum counter (with one
// warning). Times that do not increase are written, with one warning.
//
// A write, or a close, that did not reach the file (a full disk) stops the
// run naming the file and the dataset; a step lists its time only once its
// values are in the file, so every step the file lists reads back.
#include "wave/output/xmdf_out.h"

#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "HOTSTART_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "io/xmdf.h"
#include "output/appended_files.h"
#include "output/hotstart.h"
#include "output/xmdf_output.h"
#include "wave/input/sim_file.h"
#include "wave/loop/orientation.h"
#include "wave/output/output_steps.h"
#include "wave/wave_io.h"
#include "wave/wave_model.h"

namespace W = WAVE_MODEL_DATA;

namespace {

// The Julian day of a key of 10 or 12 digits that is a valid date.
bool key_date(double key, double& julian) {
  long long k = std::llround(key);
  int minute = 0;
  if (key >= 1.0e11 && key < 1.0e12) {
    minute = static_cast<int>(k % 100);
    k /= 100;
  } else if (!(key >= 1.0e9 && key < 1.0e10)) {
    return false;
  }
  const int hour = static_cast<int>(k % 100), day = static_cast<int>(k / 100 % 100);
  const int month = static_cast<int>(k / 10000 % 100), year = static_cast<int>(k / 1000000);
  if (hour > 23 || minute > 59) return false;
  return xmdf::calendar_to_julian(0, year, month, day, hour, minute, 0, julian) == xmdf::OK;
}

// The value (or pair) of a dataset at input cell (ii, jj), into v[0] (and v[1]).
enum class Field { Wave, RadStress, Height, Period, Direction, Breaking, Depth, WaterLevel, Currents };

struct DatasetRec {
  const char* name;
  Field field;
  bool vector;
};

// The direction in the map frame, from 0 up to (not including) 360 degrees.
float direction(int ii, int jj) {
  float d = qel::wave::at_input(W::dwave, ii, jj) + W::azimuth;
  if (d < 0.0f) d += 360.0f;
  if (d > 360.0f) d -= 360.0f;
  return qel::wave::written_direction(d, qel::wave::map_direction_resolution);
}

void cell_value(Field field, int ii, int jj, float* v) {
  using qel::wave::at_input;
  const float th = W::azimuth * W::deg2rad, ct = std::cos(th), st = std::sin(th);
  switch (field) {
    case Field::Wave: {
      const float h = at_input(W::hsig, ii, jj), d = direction(ii, jj) * W::deg2rad;
      v[0] = h * std::cos(d);
      v[1] = h * std::sin(d);
      break;
    }
    case Field::RadStress: {
      float gx = 0.0f, gy = 0.0f;
      qel::wave::forcing_in_input_axes(ii, jj, gx, gy);
      v[0] = gx * ct - gy * st;
      v[1] = gx * st + gy * ct;
      break;
    }
    case Field::Height: v[0] = at_input(W::hsig, ii, jj); break;
    case Field::Period: v[0] = at_input(W::twave, ii, jj); break;
    case Field::Direction: v[0] = direction(ii, jj); break;
    case Field::Breaking:
      v[0] = W::ibk == 1 ? static_cast<float>(at_input(W::ibrk, ii, jj)) : at_input(W::dissw, ii, jj);
      break;
    case Field::Depth: v[0] = W::wforce(ii, jj, 1); break;
    case Field::WaterLevel: v[0] = W::wforce(ii, jj, 2); break;
    case Field::Currents: {
      const float u = W::wforce(ii, jj, 3), w = W::wforce(ii, jj, 4);
      v[0] = u * ct - w * st;
      v[1] = u * st + w * ct;
      break;
    }
  }
}

// The values of one step, I fastest within each row J.
void fill_values(const DatasetRec& ds) {
  const int ni = W::ni_in, nj = W::nj_in;
  const int per = ds.vector ? 2 : 1;
  W::xmdf_values.resize(static_cast<std::size_t>(2 * ni * nj));
  float* out = W::xmdf_values.data();
  for (int jj = 1; jj <= nj; ++jj)
    for (int ii = 1; ii <= ni; ++ii, out += per) cell_value(ds.field, ii, jj, out);
}

[[noreturn]] void stop_closing(hid_t file, const std::string& line) {
  if (file >= 0) xmdf::close_file(file);
  qel::wave::stop({line});
}

// A write that did not reach the file (a full disk) stops the run, naming
// the file and the dataset. The file is left as its last flush wrote it:
// closing it now would write records that point at data the disk refused.
[[noreturn]] void write_failed(const std::string& name, const std::string& path) {
  REPORT_WRITE_FAILED(name, path);
}

}  // namespace

namespace qel::wave {

double xmdf_step_time(bool& dated, double& julian) {
  dated = false;
  julian = 0.0;
  if (coupled())
    return static_cast<double>(static_cast<float>(steering_condition() - 1) * STEER_DATA::steer_interval / 3600.0f);
  const double key = static_cast<double>(W::rec_date_hi) * 100000.0 + W::rec_date_lo;
  if (key < 1.0e8) return key;
  double day = 0.0;
  if (key_date(key, day)) {
    if (W::xmdf_first_day == 0.0) W::xmdf_first_day = day;
    dated = true;
    julian = W::xmdf_first_day;
    return (day - W::xmdf_first_day) * 24.0;
  }
  if (!W::xmdf_counter_warned) {
    W::xmdf_counter_warned = true;
    screen("WARNING: the record key " + qel::text::format_text("(F0.0)", {key}) +
           " is neither an index nor a date (YYYYMMDDHH or YYYYMMDDHHMM)");
    screen("  The XMDF time steps take the count of wave conditions");
  }
  return static_cast<double>(W::itms);
}

bool xmdf_step_held(const std::string& file, const char* name, double time) {
  return qel::xmdf_step_held(file, std::string("Dataset/") + name, static_cast<float>(time));
}

}  // namespace qel::wave

void WAVE_XMDF_CONTINUE() {
  if (!qel::wave::coupled() || HOTSTART_DATA::cold_start || !HOT_CONTINUES_FILES()) return;
  // The simulation file names the wave model's XMDF file; the wave set-up
  // reads it again at the first condition.
  std::string sim;
  WAVE_SIM_PATH(sim);
  const std::string& name = W::sim_files[19];
  if (!qel::file_exists(name)) return;
  qel::read_back_if_cut(name, "Dataset/");
  qel::note_appended_file(name, qel::continue_xmdf_file(name, "Dataset/"));
}

void WAVE_XMDF_OUT() {
  using namespace qel::wave;
  const std::string& name = W::sim_files[19];
  if (W::itms == 1) {
    W::xmdf_first_day = 0.0;
    W::xmdf_steps = 0;
    W::xmdf_counter_warned = W::xmdf_order_warned = false;
  }
  bool dated = false;
  double julian = 0.0;
  const double time = xmdf_step_time(dated, julian);
  if (W::xmdf_steps > 0 && time <= W::xmdf_last_time && !W::xmdf_order_warned) {
    W::xmdf_order_warned = true;
    screen("WARNING: the XMDF time of a wave condition does not increase: " +
           qel::text::format_text("(F0.4)", {time}) + " h after " +
           qel::text::format_text("(F0.4)", {W::xmdf_last_time}) + " h");
    screen("  File: " + name);
  }

  xmdf::initialize();
  if (W::itms == 1 && qel::file_exists(name) && !qel::delete_file(name))
    stop({"ERROR: Could not access: " + name, "  The old XMDF output of the wave model cannot be deleted"});
  hid_t file = -1;
  if (xmdf::open_file(name, false, file) < 0) {
    if (xmdf::create_file(name, false, file) < 0) stop({"ERROR CREATING XMDF FILE " + name});
    screen("");
    screen("BINARY FILE CREATED: " + name);
  }
  hid_t group = -1;
  if (xmdf::open_group(file, "Dataset", group) < 0 && xmdf::create_group(file, "Dataset", group) < 0)
    stop_closing(file, "COULD NOT CREATE DATASET - Dataset");

  const bool mode3 = coupled();
  const DatasetRec all[] = {{"Wave", Field::Wave, true},
                            {"RadStress", Field::RadStress, true},
                            {"Height", Field::Height, false},
                            {"Period", Field::Period, false},
                            {"Direction", Field::Direction, false},
                            {"Breaking_Dissipation", Field::Breaking, false},
                            {"Depth", Field::Depth, false},
                            {"Water_Level", Field::WaterLevel, false},
                            {"Currents", Field::Currents, true}};
  const int n = W::ni_in * W::nj_in;
  for (const auto& ds : all) {
    switch (ds.field) {
      case Field::RadStress: if (W::irs <= 0) continue; break;
      case Field::Breaking: if (W::ibk <= 0) continue; break;
      case Field::Depth: if (!mode3 || STEER_DATA::bed_method <= 0) continue; break;
      case Field::WaterLevel:
      case Field::Currents: if (!mode3) continue; break;
      default: break;
    }
    const std::string path = std::string("Dataset/") + ds.name;
    // A continued file holds this step already (the condition solved again
    // at the start, or a later one the earlier run wrote).
    if (xmdf_step_held(name, ds.name, time)) continue;
    qel::note_output_received(name);
    hid_t id = -1;
    if (xmdf::open_group(group, ds.name, id) < 0) {
      const int status = ds.vector ? xmdf::create_vector_dataset(group, ds.name, "none", "Hours", 0, id)
                                   : xmdf::create_scalar_dataset(group, ds.name, "none", "Hours", 0, id);
      if (status <= 0) stop_closing(file, std::string("COULD NOT CREATE DATASET - ") + ds.name);
      screen(std::string("CREATED DATASET - ") + ds.name);
      const int located = ds.vector ? xmdf::write_vector_data_locations(id, 0, 0)
                                    : xmdf::write_scalar_data_location(id, 0);
      if (located < 0) write_failed(name, path);
    }
    int status = xmdf::OK;
    if (mode3) {
      status = xmdf::write_reftime(id, FLOW_DATA::reftime);  // the output set-up's reference time of the run
    } else if (dated) {
      status = xmdf::write_reftime(id, julian);
    }
    if (status < 0) write_failed(name, path);
    fill_values(ds);
    // The step's values reach the file before its time is listed.
    status = ds.vector ? xmdf::write_vector_timestep(id, time, n, 2, W::xmdf_values.data())
                       : xmdf::write_scalar_timestep(id, time, n, W::xmdf_values.data());
    // Each dataset's step is flushed whole, the file's end included, before
    // the next is written: a later failure leaves every listed step readable.
    if (status < 0 || xmdf::close_group(id) < 0 || xmdf::flush_file(file) < 0) write_failed(name, path);
  }
  if (xmdf::close_group(group) < 0) write_failed(name, "Dataset");
  if (xmdf::close_file(file) < 0) write_failed(name, "Dataset");
  W::xmdf_last_time = time;
  ++W::xmdf_steps;
}
