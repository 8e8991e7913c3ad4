// steer_summary.cpp - the settings summary of the steering: the run's paths,
// the input version and how the flow model and the wave model are coupled.
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "coupling/steering.h"
#include "coupling/wave_fields.h"

namespace {

// The label padded to 31 characters, a blank and the value.
std::string label_line(std::string label, std::string_view value) {
  // The resize pads a short label and would also cut one longer than 31 characters. "QEL-Flow
  // Path:" has 14, so 17 blanks follow and, after the separating blank, the value starts in column
  // 33.
  label.resize(31, ' ');
  return label + " " + std::string(qel::trim_right(value));
}

// "name.ext" of a path (a path without extension keeps the ".").
std::string name_and_extension(std::string_view path) {
  std::string directory, base, extension;
  SPLIT_PATH(path, directory, base, extension);
  return std::string(qel::trim_right(base)) + "." + std::string(qel::trim_right(extension));
}

// Appends the three transfer rules as formulas, one for each method number that the card readers
// store. A number outside the listed cases adds no formula, so its heading then stands alone.
void method_lines(std::vector<std::string>& lines) {
  using namespace STEER_DATA;
  lines.push_back("    Water Level: ");
  switch (wse_method) {
    case 0: lines.push_back("      wse(wave_time,wave_grid) = 0.0"); break;
    case 1: lines.push_back("      wse(wave_time,wave_grid) = wse(flow_time,flow_grid)"); break;
    case 2: lines.push_back("      wse(wave_time,wave_grid) = tide(wave_time,flow_grid)"); break;
    // The flow's level is shifted by the change of the tide between the two times: a level of 0.50
    // with a tide of 0.30 at the flow time and 0.45 at the wave time gives 0.65.
    case 3:
      lines.push_back("      wse(wave_time,wave_grid) = wse(flow_time,flow_grid) ");
      lines.push_back("             + tide(wave_time) - tide(flow_time)");
      break;
    default: break;
  }
  lines.push_back("    Current Velocities:");
  switch (vel_method) {
    case 0: lines.push_back("      vel(wave_time,wave_grid) = 0.0"); break;
    case 1: lines.push_back("      vel(wave_time,wave_grid) = vel(flow_time,flow_grid)"); break;
    default: break;
  }
  lines.push_back("    Bed Elevation: ");
  switch (bed_method) {
    case 0: lines.push_back("      zb(wave_grid) = zb(wave_grid)"); break;
    case 1: lines.push_back("      zb(wave_time,wave_grid) = zb(flow_time,flow_grid)"); break;
    // Only the bed change since the start is carried over, so the wave grid keeps its own starting
    // bed: -3.0 there with a flow bed going from -2.8 to -2.5 gives -2.7.
    case 2:
      lines.push_back("      zb(wave_time,wave_grid) = zb(start_time,wave_grid) ");
      lines.push_back("           + zb(flow_time,flow_grid) - zb(start_time,flow_grid)");
      break;
    default: break;
  }
}

}  // namespace

// Collects the lines by run mode and hands them over in one call at the end. It belongs after the
// cards are read, since the cards set the mode, paths and methods; in mode 4 it also opens the
// grid file to get the time units.
void STEER_SUMMARY() {
  SETTLE_BED_METHOD();  // the summary shows the method the run uses
  using namespace STEER_DATA;
  std::vector<std::string> lines;
  // Mode 3 passes this test and the next one, so it lists both models; mode 1 skips this block and
  // shows the wave paths without the steering settings.
  if (run_mode >= 2) {
    lines.push_back("");
    lines.push_back(label_line("QEL-Flow Path:", RUN_DATA::flow_path));
    lines.push_back(label_line("QEL-Flow Card File:", name_and_extension(RUN_DATA::card_file)));
    lines.push_back(std::string("Input Version:").append(31 - 14, ' ') + qel::text::wide::fmt_f(RUN_DATA::input_version, 5, 2));
  }
  if (run_mode == 3 || run_mode == 1) {
    lines.push_back("");
    lines.push_back(label_line("QEL-Wave Path:", wave_path));
    lines.push_back(label_line("QEL-Wave Sim File:", name_and_extension(wave_sim_file)));
    if (run_mode == 3) {
      lines.push_back("");
      lines.push_back("Steering Mode:                  ON");
      // The interval is held in seconds and shown in hours: 10800 gives 3.000. The label is padded
      // to 29, not 31, because the number's field of 8 brings its own leading blanks.
      lines.push_back(std::string("Steering Interval:").append(29 - 18, ' ') +
                      qel::text::wide::fmt_f(steer_interval / 3600.0f, 8, 3) + " hrs");
      lines.push_back("Wave-to-Flow Coupling:");
      // The real setting (the line once read LINEAR whatever the switch held).
      lines.push_back(wave_time_interp ? "  Temporal Interpolation:       LINEAR" : "  Temporal Interpolation:       OFF");
      lines.push_back("");
      lines.push_back("Wave-to-Flow Coupling:");
      lines.push_back("  Temporal Extrapolation: ");
      method_lines(lines);
    }
  } else if (run_mode == 4) {
    lines.push_back(label_line("Wave Height Dataset:", wave_height_path));
    lines.push_back(label_line("Wave Period Dataset:", wave_period_path));
    lines.push_back(label_line("Wave Direction Dataset:", wave_dir_path));
    lines.push_back(label_line("Wave Dissipation Dataset:", wave_diss_path));
    lines.push_back(label_line("Radiation Stress Dataset:", wave_rstress_path));
    // The times of the datasets, in the unit of their stamps.
    const std::string units = qel::coupling::wave_dataset_time_units(wave_height_path);
    const float per = qel::coupling::seconds_per_time_unit(units);
    // No unit reads "none (seconds)", a factor of 1 shows the unit's name alone, which includes
    // names that are not recognised, and hours read "hours (x 3600 s)". The factors are whole
    // numbers, so the cast to int loses nothing.
    lines.push_back(label_line("Wave Dataset Time Units:",
                               units.empty() ? std::string("none (seconds)")
                               : per == 1.0f ? units
                                             : units + " (x " + std::to_string(static_cast<int>(per)) + " s)"));
  }
  // Stands outside the mode branches, so the line appears in every run mode.
  if (FLOW_DATA::debug_mode) {
    lines.push_back("");
    lines.push_back("Debug Mode:                     ON");
  }
  qel::write_summary(lines);
}
