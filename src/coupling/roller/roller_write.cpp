// roller_write.cpp - the roller's fields as one time step of four datasets
// in the wave model's XMDF file (group "Dataset"), beside the wave fields:
// "Roller_Energy" (half the solved variable), "Roller_Stress_Mag",
// "Dissipation" (breaking plus roller) and the vector "Roller_Stress" (force
// per unit water density, wave-grid axes). A dataset made by an earlier wave
// run of the run is extended; a new one gets its units, reference time and
// data locations once, at creation. Time of a step: the steering time of the
// wave run, hours. Messages go to the screen only, but for a write that did
// not reach the file (a full disk), which stops the run through the fatal
// report, naming the file and the dataset.
#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "ROLLER_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "coupling/roller.h"
#include "io/xmdf.h"
#include "output/appended_files.h"
#include "wave/output/xmdf_out.h"
#include "wave/wave_model.h"

namespace {

namespace W = WAVE_FIELD_DATA;
namespace R = ROLLER_DATA;

// A failure of the file or of a group: the message, the key prompt and one
// console line, then the run ends.
[[noreturn]] void stop_with_prompt(hid_t file, const std::string& line) {
  if (file >= 0) xmdf::close_file(file);
  qel::console_stop({line, "Press any key to continue."});
}

// A write that did not reach the file (a full disk) stops the run, naming
// the file and the dataset. The file is left as its last flush wrote it:
// closing it now would write records that point at data the disk refused.
[[noreturn]] void write_failed(const std::string& name, const std::string& path) {
  REPORT_WRITE_FAILED(name, path);
}

}  // namespace

void ROL_WRITE() {
  const int ni = W::ni_w, nj = W::nj_w, n = ni * nj;
  std::vector<float> energy(static_cast<std::size_t>(n)), magnitude(energy.size()), diss(energy.size()),
      stress(2 * energy.size());
  std::size_t c = 0;
  for (int j = 1; j <= nj; ++j) {
    for (int i = 1; i <= ni; ++i, ++c) {
      energy[c] = 0.5f * R::rol_e2(i, j);
      magnitude[c] = std::sqrt(R::rol_fx(i, j) * R::rol_fx(i, j) + R::rol_fy(i, j) * R::rol_fy(i, j));
      diss[c] = W::wdiss(i, j);
      stress[2 * c] = R::rol_fx(i, j);
      stress[2 * c + 1] = R::rol_fy(i, j);
    }
  }
  const float hours =
      static_cast<float>(qel::wave::steering_condition() - 1) * STEER_DATA::steer_interval / 3600.0f;
  const double time = static_cast<double>(hours);

  const std::string& name = WAVE_MODEL_DATA::sim_files[19];
  xmdf::initialize();
  hid_t file = -1;
  if (xmdf::open_file(name, false, file) < 0) {
    const int status = xmdf::create_file(name, false, file);
    qel::console_write_line("");
    if (status < 0) stop_with_prompt(-1, "ERROR CREATING XMDF FILE " + name);
    qel::console_write_line("BINARY FILE CREATED: " + name);
  }
  hid_t group = -1;
  if (xmdf::open_group(file, "Dataset", group) < 0 && xmdf::create_group(file, "Dataset", group) < 0)
    stop_with_prompt(file, "COULD NOT CREATE DATASET - Dataset");

  struct Entry {
    const char* name;
    const std::vector<float>* values;
    bool vector;
  };
  const Entry entries[] = {{"Roller_Energy", &energy, false},
                           {"Roller_Stress_Mag", &magnitude, false},
                           {"Dissipation", &diss, false},
                           {"Roller_Stress", &stress, true}};
  for (const auto& e : entries) {
    const std::string path = std::string("Dataset/") + e.name;
    // A continued file holds this step already (the condition solved again
    // at the start, or a later one the earlier run wrote).
    if (qel::wave::xmdf_step_held(name, e.name, time)) continue;
    qel::note_output_received(name);
    hid_t id = -1;
    if (xmdf::open_group(group, e.name, id) < 0) {
      const int status = e.vector ? xmdf::create_vector_dataset(group, e.name, "none", "Hours", 0, id)
                                  : xmdf::create_scalar_dataset(group, e.name, "none", "Hours", 0, id);
      if (status <= 0) {
        const std::string line = std::string("COULD NOT CREATE DATASET - ") + e.name;
        xmdf::close_file(file);
        if (std::string_view(e.name) == "Dissipation") qel::block_stop({line});
        qel::console_stop({line, "Press any key to continue."});
      }
      qel::console_write_line(std::string("CREATED DATASET - ") + e.name);
      int written = xmdf::write_reftime(id, FLOW_DATA::reftime);
      if (written >= 0)
        written = e.vector ? xmdf::write_vector_data_locations(id, 3, 4) : xmdf::write_scalar_data_location(id, 0);
      if (written < 0) write_failed(name, path);
    }
    // The step's values reach the file before its time is listed.
    const int status = e.vector ? xmdf::write_vector_timestep(id, time, n, 2, e.values->data())
                                : xmdf::write_scalar_timestep(id, time, n, e.values->data());
    // Each dataset's step is flushed whole, the file's end included, before
    // the next is written: a later failure leaves every listed step readable.
    if (status < 0 || xmdf::close_group(id) < 0 || xmdf::flush_file(file) < 0) write_failed(name, path);
  }
  if (xmdf::close_group(group) < 0) write_failed(name, "Dataset");
  if (xmdf::close_file(file) < 0) write_failed(name, "Dataset");
}
