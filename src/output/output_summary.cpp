// output_summary.cpp - the output section of the run summary: the files of
// the global output, the observation increments and the save points, as the
// set-up has completed them.
//
// A file line is its label and the value; the group files are printed by
// name alone (base name, dot, extension), the Tecplot and diagnostic files
// with their whole path. Fixed-width numbers go through the text layer (a
// value too wide for its field widens it, never asterisks).
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "OUTPUT_DATA.h"
#include "output/save_points.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "output/output.h"

namespace {

using namespace OUTPUT_DATA;
using qel::text::wide::fmt_f;
using qel::text::wide::fmt_i;

std::string trimmed(std::string_view text) { return std::string(qel::trim_right(text)); }

std::string file_line(std::string_view label, std::string_view value) {
  return std::string(label) + " " + trimmed(value);
}

// A group's file by name alone: "base.extension" (a dot even without one).
std::string group_file(int g) {
  std::string directory, base, extension;
  SPLIT_PATH(out_group(g).file, directory, base, extension);
  return base + "." + extension;
}

std::vector<std::string> summary_lines() {
  std::vector<std::string> lines;
  lines.emplace_back("");
  lines.emplace_back("Global Output");
  if (!trimmed(out_path).empty()) lines.push_back(file_line("  Output Path:                 ", out_path));
  lines.push_back(file_line("  Simulation Label:            ", sim_label));
  lines.push_back(file_line("  Water Level File:            ", group_file(grp_wse)));
  lines.push_back(file_line("  Current Velocity File:       ", group_file(grp_vel)));
  if (out_group(grp_eddy).on) lines.push_back(file_line("  Eddy Viscosity File:         ", group_file(grp_eddy)));
  if (SED_DATA::sed_on || SAL_DATA::calc_salinity)
    lines.push_back(file_line("  Transport File:              ", group_file(grp_trans)));
  if (SED_DATA::sed_on) lines.push_back(file_line("  Morphology Change File:      ", group_file(grp_morph)));
  if (out_group(grp_wave).on) lines.push_back(file_line("  Wave File:                   ", group_file(grp_wave)));
  if (out_group(grp_met).on) lines.push_back(file_line("  Wind File:                   ", group_file(grp_met)));
  if (out_group(grp_bedcomp).on)
    lines.push_back(file_line("  Bed Composition File:        ", group_file(grp_bedcomp)));
  if (out_group(grp_rough).on)
    lines.push_back(file_line("  Bed Shear Stress File:       ", group_file(grp_rough)));
  if (tecplot_on) lines.push_back(file_line("  Tecplot Snapshot File:       ", tecplot_file));
  if (FLOW_DATA::debug_mode) lines.push_back(file_line("  Diagnostic File:             ", diag_xmdf_file));

  if (obs_on) {
    lines.emplace_back("Observation Cells:              ON");
    const char* labels[] = {"  Time series increment:     ", "  Flow rate increment:       ",
                            "  Transport increment:       ", "  Bed increment:             "};
    for (int g = 1; g <= nobs_groups; ++g)
      if (obs_group(g).on) lines.push_back(labels[g - 1] + fmt_f(obs_group(g).increment, 8, 2) + " sec");
  }

  if (save_points_on) {
    lines.emplace_back("Save Points:                    ON");
    for (int g = 1; g <= nsp_groups; ++g) {
      const save_point_group_rec& grp = save_point_group(g);
      if (!grp.on) continue;
      lines.push_back("  Group:                        " + trimmed(grp.name));
      lines.push_back("  Number of variables:          " + fmt_i(grp.nvars, 2));
      for (int j = 1; j <= grp.nvars; ++j) {
        lines.push_back("    Variable:                   " + trimmed(grp.var_names(j)));
        lines.push_back("      File:                     " + (grp.files.allocated() ? trimmed(grp.files(j)) : ""));
        lines.push_back("      Units:                    " + trimmed(grp.var_units(j)));
      }
      lines.push_back("  Number of Points:            " + fmt_i(grp.npoints, 4));
      for (int k = 1; k <= grp.npoints; ++k) {
        lines.push_back("  Point ID:                    " + trimmed(grp.point_names(k)));
        lines.push_back("    Cell:                     " + fmt_i(SAVE_POINT_GRID_CELL(grp.cells(k)), 7));
        lines.push_back("    Coordinates:              " + fmt_f(grp.point_x(k), 12, 3) + fmt_f(grp.point_y(k), 12, 3) +
                        " m");
      }
    }
  }
  return lines;
}

}  // namespace

void OUTPUT_PRINT() { qel::write_summary(summary_lines()); }
