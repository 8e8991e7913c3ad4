// bnd_print.cpp - the boundary section of the settings report: every open
// boundary, grouped by kind, as the cards and the boundary initialisation
// left it, with values in the units of the cards. Written to the console,
// then the same lines to the diagnostic file.
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "BND_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/series_smooth.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "boundary/bnd_block.h"
#include "boundary/bnd_init.h"
#include "boundary/boundary.h"

using namespace BND_DATA;
using qel::text::fmt_a;
using qel::text::fmt_e;
using qel::text::fmt_f;
using qel::text::fmt_i;

namespace {

// Speeds, phases and equilibrium arguments are held in radians (speeds in radians per hour) and
// are multiplied by this on their way into the tables: a speed of 0.5 prints as 28.64789 degrees
// an hour.
constexpr float rad2deg = 57.2957764f;     // degrees per radian in single precision

using Lines = std::vector<std::string>;

// Stored names may end in blanks. They are cut here so that other text, such as the dot and
// extension of an output file, can follow the name directly.
std::string text(const std::string& s) { return std::string(qel::trim_right(s)); }
// A string of nothing but blanks counts as absent, so a padded but empty path prints no line.
bool blank(const std::string& s) { return qel::trim_right(s).empty(); }
std::string on_off(bool on) { return on ? "ON" : "OFF"; }

// Rule A: the string of a boundary. The tidal kind's cell-count label is two
// characters shorter.
void string_lines(Lines& out, const bnd_string_rec& r, bool tidal_label = false) {
  out.push_back("      Cellstring File:          " + text(r.bid_file));
  out.push_back("      Cellstring Path:          " + text(r.bid_path));
  out.push_back((tidal_label ? "      Boundary Cells:         " : "      Boundary Cells:           ") +
                fmt_i(r.nbcells, 6));
}

// Rule C: an output file as its name (base, dot, extension) and its directory.
void output_file_lines(Lines& out, const std::string& file) {
  // The record holds an output file as one string, while input files come with a path field of
  // their own, so the string is divided here before printing.
  std::string dir, base, ext;
  SPLIT_PATH(file, dir, base, ext);
  out.push_back("          File:                 " + text(base) + "." + text(ext));
  if (!blank(dir)) out.push_back("          Path:                 " + text(dir));
}

// Rule D: the start of a parent run.
void start_line(Lines& out, double start_day) {
  // The start is a day number in double precision with the time of day in its fraction; it is
  // turned back into calendar fields for the report.
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  time_jul2cal(start_day, year, month, day, hour, minute, second);
  out.push_back("        Start Date and Time:    " + fmt_i(year, 4) + "-" + fmt_i(month, 2, 2) + "-" + fmt_i(day, 2, 2) +
                " " + fmt_i(hour, 2, 2) + ":" + fmt_i(minute, 2, 2) + ":" + fmt_i(second, 2, 2) + " UTC");
}

// Looks up the printed name of a code. A table that was not allocated, or a code outside its
// bounds, gives an empty name: the label is still printed and the report goes on. The allocation
// test must come first, before the bounds are asked for.
std::string table_name(const qel::Array1<std::string>& table, int code) {
  if (table.allocated() && code >= table.lbound() && code <= table.ubound()) return text(table(code));
  return {};
}

// Rule E: a horizontal projection; a local system has no datum and no zone.
void projection_lines(Lines& out, const proj_rec& proj, bool nested) {
  constexpr int local_system = 22;
  out.push_back(nested ? "        Horizontal Projection" : "      Tidal Database Horizontal Projection");
  auto label = [&](const char* name) {
    std::string l = (nested ? "          " : "        ") + std::string(name) + ":";
    // Padding to 32 columns lines the values up at both indents. The longest label, "Coordinate
    // System:", ends at column 28 when nested and 26 otherwise, so nothing is cut; a new label
    // longer than the width would be.
    l.resize(32, ' ');
    return l;
  };
  out.push_back(label("Coordinate System") + table_name(GRID_DATA::proj_names, proj.hsystem));
  if (proj.hsystem != local_system) {
    out.push_back(label("Datum") + table_name(GRID_DATA::hdatum_names, proj.hdatum));
    // A zone of 0 stands for no zone, so its line is left out.
    if (proj.hzone != 0) out.push_back(label("Zone") + fmt_i(proj.hzone, 4));
  }
  out.push_back(label("Units") + table_name(GRID_DATA::hunit_names, proj.hunits));
}

// Water-level gradients, each as a blank and E9.2.
std::string gradients(float gx, float gy) { return " " + fmt_e(gx, 9, 2) + " " + fmt_e(gy, 9, 2); }
// One component above the threshold is enough to print both. Magnitudes up to 1e-9 count as zero:
// a pair of 5e-10 and 0 prints no line, while 2e-6 and 0 does.
bool has_gradients(float gx, float gy) { return std::fabs(gx) > 1e-9f || std::fabs(gy) > 1e-9f; }

// Reports one flux string: either its series file or its constant value, then units, direction and
// conveyance coefficient, which are common to both forms.
void flux_table(Lines& out, int i, const flux_bnd_rec& r) {
  out.push_back("    Flux Boundary:              " + fmt_i(i, 2));
  string_lines(out, r);
  // Type 2 takes its flux from a data file; any other type is reported as a constant.
  if (r.flux_type == 2) {
    out.push_back("      Flux Data File:           " + text(r.flux_file));
    out.push_back("      Flux Data Path:           " + text(r.flux_path));
    out.push_back("      Flux Data Points:         " + fmt_i(r.ntimes, 6));
  } else {
    // Back from cubic metres per second for the boundary to the card's units.
    const float divisor = bnd_flux_factor(r.units, r.nbcells);
    // The stored constant is divided by the same factor that bnd_flux_factor gives for these units
    // and this cell count: 50 with a factor of 10 prints as 5. A factor of zero prints ten
    // asterisks, the width of the number field, instead of dividing.
    out.push_back("      Flux Value:               " +
                  (divisor != 0.0f ? fmt_e(r.qconst / divisor, 10, 3) : std::string(10, '*')));
  }
  // The position in this table is the units code, so the order of the entries must follow the
  // codes 0 to 3.
  static const char* const units[] = {"m^3/s/cell", "m^3/s/boundary", "ft^3/s/boundary", "ft^3/s/cell"};
  // A code outside the table prints no units line, which also keeps the index within the array.
  if (r.units >= 0 && r.units <= 3) out.push_back(std::string("      Flux Input Units:          ") + units[r.units]);
  // A given direction is printed as the card gave it; without one, the
  // direction of the face normals in the card's convention.
  const float shown = r.angle_is_given
                          ? r.angle_given + 0.0f
                          : bnd::fold_direction(90.0f - GRID_DATA::grid_angle - r.angle);
  // Adding 0.0f to a given direction turns a negative zero into plain zero, so the report does not
  // show -0.000. For the other branch, a grid angle of 0 and a stored angle of 30 give 60 before
  // folding.
  out.push_back("      Inflow Direction:         " + qel::text::wide::fmt_f(shown, 8, 3) + " deg");
  out.push_back("      Conveyance Coefficient:   " + fmt_f(r.conv_coef, 8, 3));
}

// One record type serves both kinds of boundary. The nodal flag picks the title and the columns:
// tidal constituents have a name, a nodal factor and an equilibrium argument, harmonics have none
// of these.
void tidal_table(Lines& out, int i, const tide_bnd_rec& r) {
  out.push_back((r.nodal ? "    Tidal Boundary:            " : "    Harmonic Boundary:         ") + fmt_i(i, 2));
  string_lines(out, r, true);
  out.push_back("      Water Level Offset:     " + fmt_f(r.offset, 7, 3) + " m");
  // Printed as stored, in the grid frame.
  if (has_gradients(r.dwsedx, r.dwsedy)) out.push_back("      Water Level Gradients:  " + gradients(r.dwsedx, r.dwsedy));
  if (r.angle_is_given)
    out.push_back("      Incident Direction:       " + qel::text::wide::fmt_f(r.angle_given + 0.0f, 7, 3) + " deg");
  // A speed too wide for its field (ten thousand degrees an hour is
  // accepted) widens it rather than printing asterisks.
  if (r.nodal) {
    out.push_back("      Number of Constituents:   " + fmt_i(r.nconst, 6));
    out.push_back("      ID  Name   Speed     Amplitude  Phase   Nodal Factor  Eq. Arg.");
    out.push_back("                [deg/hr]      [m]     [deg]       [-]        [deg]");
    for (int j = 1; j <= r.nconst; ++j) {
      // The name, nodal factor and argument arrays are tested before use. One that was not
      // allocated prints as a blank name or a zero, and the rest of the row is kept.
      const std::string name = r.cname.allocated() ? r.cname(j) : std::string();
      const float f = r.nodal_f.allocated() ? r.nodal_f(j) : 0.0f;
      const float v = r.eq_arg.allocated() ? r.eq_arg(j) : 0.0f;
      // Six blanks are added before the name goes into its six-wide field, so a short name stays
      // at the left: "M2" fills the field as "M2" and four blanks.
      out.push_back(std::string(6, ' ') + fmt_i(j, 2) + "  " + fmt_a(name + std::string(6, ' '), 6) +
                    qel::text::wide::fmt_f(r.speed(j) * rad2deg, 9, 5) + "  " + fmt_f(r.amplitude(j), 7, 3) + "  " +
                    qel::text::wide::fmt_f(r.phase(j) * rad2deg, 8, 2) + "   " + fmt_f(f, 7, 3) + "    " +
                    fmt_f(v * rad2deg, 8, 2));
    }
  } else {
    out.push_back("      Number of Harmonics:   " + fmt_i(r.nconst, 6));
    out.push_back("      ID    Speed     Amplitude  Phase");
    out.push_back("           [deg/hr]      [m]     [deg]");
    // The same conversions as in the tidal rows, with the number of the harmonic as its only
    // label.
    for (int j = 1; j <= r.nconst; ++j)
      out.push_back(std::string(6, ' ') + fmt_i(j, 2) + "  " + qel::text::wide::fmt_f(r.speed(j) * rad2deg, 9, 5) + "  " +
                    fmt_f(r.amplitude(j), 7, 3) + "  " + qel::text::wide::fmt_f(r.phase(j) * rad2deg, 8, 2));
  }
}

// Reports a string with one level for all its cells. The file name decides the form: when it is
// blank, the constant level is printed in place of the series lines.
void wse_table(Lines& out, int i, const wse_bnd_rec& r) {
  out.push_back("    Single Water Level Boundary: " + fmt_i(i, 2));
  string_lines(out, r);
  if (!blank(r.wse_file)) {
    out.push_back("      Water Level Data File:    " + text(r.wse_file));
    if (!blank(r.wse_path)) out.push_back("      Water Level Data Path:    " + text(r.wse_path));
    out.push_back("      Water Level Data Points: " + fmt_i(r.ntimes, 6));
    out.push_back("      Temporal Interp Order:" + fmt_i(r.interp_order, 6));
  } else {
    out.push_back("      Water Level Value:      " + fmt_f(r.wse_const, 7, 3) + " m");
  }
  // The offset is listed apart in both forms; it is not added to the constant printed above.
  out.push_back("      Water Level Offset:     " + fmt_f(r.offset, 7, 3) + " m");
  // Along east and north, as the card gave them.
  if (has_gradients(r.dwse_east, r.dwse_north))
    out.push_back("      Water Level Gradients:   " + gradients(r.dwse_east, r.dwse_north));
  out.push_back("      WSE Forcing Correction:   " + on_off(r.wind_corr));
}

// The series block of a per-cell series (tables 4 and 5): `label_width` is
// the width of the Iterations and Width labels.
void series_lines(Lines& out, const std::string& file, const std::string& path, const std::string& points_label,
                  int points, int t_iter, int t_width, int s_iter, int s_width, size_t label_width) {
  auto label = [&](const char* name) {
    std::string l = std::string("          ") + name + ":";
    // The two tables that use this block have different label columns (31 and 28), so the width
    // comes from the caller. It must exceed the longest label, "Iterations:" after ten blanks, or
    // resize would cut the text.
    l.resize(label_width, ' ');
    return l;
  };
  out.push_back("        File:                   " + text(file));
  if (!blank(path)) out.push_back("        Path:                   " + text(path));
  // The caller passes this label complete with its padding, because one table speaks of data
  // points and the other of time steps.
  out.push_back(points_label + fmt_i(points, 6));
  out.push_back("        Temporal Smothing:");
  out.push_back(label("Iterations") + fmt_i(t_iter, 6));
  out.push_back(label("Width") + fmt_i(t_width, 6));
  out.push_back("        Spatial Smothing:");
  out.push_back(label("Iterations") + fmt_i(s_iter, 6));
  out.push_back(label("Width") + fmt_i(s_width, 6));
}

// The levels differ from cell to cell, so they have no single value to print; the report gives the
// source, the length and the smoothing of the series.
void multi_wse_table(Lines& out, int i, const mwse_bnd_rec& r) {
  out.push_back("    Multiple Water Level Boundary: " + fmt_i(i, 2));
  string_lines(out, r);
  out.push_back("      WSE Data:");
  series_lines(out, r.wse_file, r.wse_path, "        Data Points:            ", r.ntimes, r.tsmooth_iter,
               r.tsmooth_width, r.ssmooth_iter, r.ssmooth_width, 31);
}

// Levels and velocities are separate series, each with its own file, number of times and smoothing
// settings, so the series block is written twice from different fields of the record.
void multi_wsevel_table(Lines& out, int i, const mwsevel_bnd_rec& r) {
  out.push_back("    Multiple Water Level and Velocity Boundary: " + fmt_i(i, 2));
  string_lines(out, r);
  out.push_back("      WSE Data:");
  series_lines(out, r.wse_file, r.wse_path, "        Time Steps:           ", r.ntimes, r.tsmooth_iter, r.tsmooth_width,
               r.ssmooth_iter, r.ssmooth_width, 28);
  out.push_back("      Velocity Data:");
  series_lines(out, r.vel_file, r.vel_path, "        Time Steps:           ", r.vel_ntimes, r.vel_tsmooth_iter,
               r.vel_tsmooth_width, r.vel_ssmooth_iter, r.vel_ssmooth_width, 28);
}

// This kind has no input of its own to report, so its entry ends with the string.
void cross_shore_table(Lines& out, int i, const cs_bnd_rec& r) {
  out.push_back("    Cross-shore Boundary:       " + fmt_i(i, 2));
  string_lines(out, r);
}

// The parent run of a nested boundary (tables 7 and 8), up to its inputs.
const parent_sim_rec* parent_lines(Lines& out, int parent) {
  out.push_back("      Parent Simulation:       " + fmt_i(parent, 2));
  // The number is printed before this test, so a bad reference still shows in the report. Null
  // tells the caller to leave out everything that comes from the parent: inputs, start and
  // projection.
  if (parent < 1 || parent > n_parent_sim) return nullptr;
  const parent_sim_rec& p = parent_sim(parent);
  out.push_back("        Control File:           " + text(p.ctl_file));
  out.push_back("        Grid File:              " + text(p.grid_file));
  // The pointer refers to the entry inside parent_sim and is not owned by the caller; it holds as
  // long as that array is not reallocated.
  return &p;
}

// The title is printed even when the file name is blank, while a blank path drops its line.
void input_lines(Lines& out, const char* title, const std::string& file, const std::string& path) {
  out.push_back(title);
  out.push_back("          File:                 " + text(file));
  if (!blank(path)) out.push_back("          Path:                 " + text(path));
}

// The file is named only when the output is on; when it is off, the line ends with OFF whatever
// name the record holds.
void output_lines(Lines& out, const char* label, bool on, const std::string& file) {
  out.push_back(label + on_off(on));
  if (on) output_file_lines(out, file);
}

// Mixes two sources: the input, start and projection belong to the parent run, which several
// boundaries may refer to by number, while the output switch and file belong to the boundary
// itself.
void nest_wse_table(Lines& out, int i, const nest_wse_bnd_rec& r) {
  out.push_back("    Nested Water Level Boundary: " + fmt_i(i, 2));
  string_lines(out, r);
  const parent_sim_rec* p = parent_lines(out, r.parent);
  if (p) input_lines(out, "        WSE Input: ", p->wse_file, p->wse_path);
  output_lines(out, "        WSE Output:             ", r.wse_out, r.wse_out_file);
  // The output lines stand between the parent's inputs and its start, so the pointer is tested a
  // second time here to keep that order.
  if (p) {
    start_line(out, p->start_day);
    projection_lines(out, p->proj, true);
  }
}

// Follows the same order as the nested level table, with a velocity input and a velocity output
// added. Without a valid parent, the string and the two output switches are still reported.
void nest_wsevel_table(Lines& out, int i, const nest_wsevel_bnd_rec& r) {
  out.push_back("    Nested Water Level and Velocity Boundary: " + fmt_i(i, 2));
  string_lines(out, r);
  const parent_sim_rec* p = parent_lines(out, r.parent);
  if (p) {
    input_lines(out, "        WSE Iput: ", p->wse_file, p->wse_path);
    input_lines(out, "        Vel Input: ", p->vel_file, p->vel_path);
  }
  output_lines(out, "        WSE Output:             ", r.wse_out, r.wse_out_file);
  output_lines(out, "        Velocity Output:        ", r.vel_out, r.vel_out_file);
  if (p) {
    start_line(out, p->start_day);
    projection_lines(out, p->proj, true);
  }
}

// Rule F: one table of database constituents, amplitude A(c, j) and phase
// P(c, j) (radians) over the string's cells: the least, the greatest and the
// mean phasor of each constituent.
template <class Rec>
void constituent_summary(Lines& out, const Rec& r, const char* title, const char* units_line,
                         const qel::Array2<float>& amp, const qel::Array2<float>& phase) {
  out.push_back(title);
  out.push_back("                             Amplitude            Phase         Nodal     Eq.");
  out.push_back(units_line);
  out.push_back("      ID  Name   [deg/hr]  Min   Max   Avg    Min   Max   Avg    [-]    [deg]");
  const int nb = r.nbcells;
  for (int j = 1; j <= r.ndb; ++j) {
    // The limits start at the opposite ends of the float range, so the first cell replaces all
    // four.
    float amin = FLT_MAX, amax = -FLT_MAX, pmin = FLT_MAX, pmax = -FLT_MAX;
    for (int c = 1; c <= nb; ++c) {
      // Phases are compared as plain numbers, not around the circle: cells at 10 and 350 degrees
      // give a least of 10 and a greatest of 350, although they lie 20 degrees apart.
      amin = std::min(amin, amp(c, j));
      amax = std::max(amax, amp(c, j));
      pmin = std::min(pmin, phase(c, j) * rad2deg);
      pmax = std::max(pmax, phase(c, j) * rad2deg);
    }
    // Without cells there is no mean: its fields show asterisks.
    std::string amean(6, '*'), pmean(6, '*');
    // The mean is taken over phasors, amplitude and phase together, so it can lie outside the
    // range beside it. Two cells of amplitude 1 at 10 and 350 degrees average to an amplitude of
    // 0.985 in the direction of 0 degrees.
    if (nb > 0) {
      float a = 0.0f, p = 0.0f;
      HARMONIC_AMPLITUDE_PHASE(nb, amp.column(j), phase.column(j), a, p);
      amean = fmt_f(a, 6, 3);
      pmean = fmt_f(p * rad2deg, 6, 1);
    }
    const std::string name = r.db_cname.allocated() ? r.db_cname(j) : std::string();
    // Speed, nodal factor and argument belong to the constituent and not to a cell, so they come
    // straight from the record without a range.
    out.push_back(std::string(6, ' ') + fmt_i(j, 2) + "  " + fmt_a(name + std::string(6, ' '), 6) +
                  fmt_f(r.speed(j) * rad2deg, 9, 5) + " " + fmt_f(amin, 6, 3) + fmt_f(amax, 6, 3) + amean + " " +
                  fmt_f(pmin, 6, 1) + fmt_f(pmax, 6, 1) + pmean + " " + fmt_f(r.nodal_f(j), 6, 3) + "  " +
                  fmt_f(r.eq_arg(j) * rad2deg, 6, 2));
  }
}

// The two unit rows differ in the amplitude unit alone. Their spacing follows the field widths of
// the rows in constituent_summary, so a change of width there has to be made here too.
constexpr const char* level_units = "                  Speed         [m]               [deg]         Factor   Arg.";
constexpr const char* velocity_units = "                  Speed        [m/s]              [deg]         Factor   Arg.";

// Amplitudes and phases vary along the string here, so the table shows their spread per
// constituent where the tidal table shows single values.
void tdb_wse_table(Lines& out, int i, const tdb_wse_bnd_rec& r) {
  out.push_back("    Tidal Database Water Level Boundary: " + fmt_i(i, 2));
  string_lines(out, r);
  out.push_back("      Number of Constituents:   " + fmt_i(r.ndb, 2));
  constituent_summary(out, r, "      Summary of Water Level Constitients:", level_units, r.db_amp, r.db_phase);
  out.push_back("      WSE Forcing Correction:   " + on_off(r.wind_corr));
  out.push_back("        WSE Output:             " + on_off(r.wse_out));
  // The projection is that of the tidal database, hence the title and smaller indent chosen by
  // false.
  projection_lines(out, r.proj, false);
}

// Level and both velocity components share one list of constituents, with the same names, speeds,
// nodal factors and arguments. The three summaries differ in the amplitude and phase arrays passed
// in, and in the units row.
void tdb_wsevel_table(Lines& out, int i, const tdb_wsevel_bnd_rec& r) {
  out.push_back("    Tidal Database Water Level and Velocity Boundary: " + fmt_i(i, 2));
  string_lines(out, r);
  out.push_back("      Number of Constituents:   " + fmt_i(r.ndb, 2));
  constituent_summary(out, r, "      Summary of Water Level Constitients:", level_units, r.db_amp, r.db_phase);
  constituent_summary(out, r, "      Summary of U-Velocity Constitients:", velocity_units, r.db_u_amp, r.db_u_phase);
  constituent_summary(out, r, "      Summary of V-Velocity Constitients:", velocity_units, r.db_v_amp, r.db_v_phase);
  out.push_back("      WSE Forcing Correction:   " + on_off(r.wind_corr));
  out.push_back("        WSE Output:               " + on_off(r.wse_out));
  out.push_back("        Velocity Output:          " + on_off(r.vel_out));
  projection_lines(out, r.proj, false);
}

// Runs one table function over records 1 to count. The count, not the size of the array, sets the
// end, so with a count of 0 the array is never indexed and need not be allocated.
template <class Rec, class Table>
void each(Lines& out, int count, const qel::Array1<Rec>& records, Table table) {
  for (int i = 1; i <= count; ++i) table(out, i, records(i));
}

}  // namespace

// Builds the whole section in memory without writing it, so the lines can be used apart from the
// report. Kinds follow a fixed order, records keep their number within the kind, and a kind
// without records leaves no trace; with no boundaries at all the heading remains.
std::vector<std::string> bnd::summary_lines() {
  Lines out;
  out.push_back("  Boundaries");
  // Damping at or below one millionth counts as switched off and is not mentioned.
  if (bnd_damping > 0.000001f) out.push_back("    Open WSE Boundary Velocity Damping: " + fmt_e(bnd_damping, 10, 3));
  each(out, n_flux_bnd, flux_bnd, flux_table);
  each(out, n_tide_bnd, tide_bnd, tidal_table);
  each(out, n_wse_bnd, wse_bnd, wse_table);
  each(out, n_mwse_bnd, mwse_bnd, multi_wse_table);
  each(out, n_mwsevel_bnd, mwsevel_bnd, multi_wsevel_table);
  each(out, n_cs_bnd, cs_bnd, cross_shore_table);
  each(out, n_nest_wse_bnd, nest_wse_bnd, nest_wse_table);
  each(out, n_nest_wsevel_bnd, nest_wsevel_bnd, nest_wsevel_table);
  each(out, n_tdb_wse_bnd, tdb_wse_bnd, tdb_wse_table);
  each(out, n_tdb_wsevel_bnd, tdb_wsevel_bnd, tdb_wsevel_table);
  return out;
}

// Writing is left to write_summary, which gets the finished lines in one piece.
void BND_PRINT() { qel::write_summary(bnd::summary_lines()); }
