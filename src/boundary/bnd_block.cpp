// bnd_block.cpp - the boundary block: its lines, the kind of boundary its
// sub-blocks make, the checks of the combination, the parent run a nested
// boundary shares, and the record it appends.
#include "boundary/bnd_block.h"

#include <algorithm>

#include "BND_DATA.h"
#include "RUN_DATA.h"
#include "base/card_values.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "boundary/bnd_add.h"
#include "boundary/parent_runs.h"
#include "grid/grid_cards.h"
#include "io/projection.h"
#include "salinity/salinity.h"

using namespace BND_DATA;

// ---- The block ------------------------------------------------------------------------------

namespace {

// A text value that is not blank replaces the field; a blank one leaves it.
void set_if_given(std::string& field, const std::string& value) {
  if (!qel::trim_right(value).empty()) field = value;
}

bool is_absolute(std::string_view name) {
  return !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
}

// The time-series file of a nested boundary's output: the file the block
// names, or "Nest_bnd_wse<id>.tsd" ("Nest_bnd_vel..."); a relative name lies
// under the card file's directory, never in the working directory.
std::string nested_output_file(const std::string& given, std::string_view stem, int id) {
  std::string name = qel::trim_right(given).empty() ? std::string(stem) + std::to_string(id) + ".tsd" : given;
  if (!is_absolute(name)) name = std::string(qel::trim_right(RUN_DATA::flow_path)) + name;
  return name;
}

// The parent record of a nested boundary: the one whose grid file equals the
// completed parent grid file, else a new one. A later boundary that shares
// the record replaces the values its block gives and leaves those it does not
// give; the interpolation orders only grow and the velocity switch never
// resets. Returns the record's index.
int find_or_add_parent(bnd_block_work& w, bool with_velocity) {
  BND_PARENT_FILES(w.parent_grid_file, w.parent_ctl_file, w.begin_line);
  int index = 0;
  for (int p = 1; p <= n_parent_sim; ++p)
    if (parent_sim(p).grid_file == w.parent_grid_file) {
      index = p;
      break;
    }
  if (index == 0) {
    BND_ADD_PARENT();
    index = n_parent_sim;
  }
  parent_sim_rec& par = parent_sim(index);
  par.ctl_file = w.parent_ctl_file;
  par.grid_file = w.parent_grid_file;
  if (w.parent_proj_given) {
    par.proj = w.parent_proj;
    par.proj_given = true;
  }
  if (w.parent_start_day != -999.0 || w.parent_start_hrs != -999.0f) {
    par.start_day = w.parent_start_day;
    par.start_hrs = w.parent_start_hrs;
    par.start_form = w.parent_start_form;
  }
  set_if_given(par.wse_file, w.parent_wse_file);
  set_if_given(par.wse_path, w.parent_wse_path);
  par.wse_interp_order = std::max(par.wse_interp_order, w.wse_interp_order);
  if (with_velocity) {
    par.has_vel = true;
    par.vel_interp_order = std::max(par.vel_interp_order, w.vel_interp_order);
    set_if_given(par.vel_file, w.parent_vel_file);
    set_if_given(par.vel_path, w.parent_vel_path);
  }
  return index;
}

void fill_string(bnd_string_rec& rec, const bnd_block_work& w) {
  rec.id = w.id;
  rec.string_type = w.string_type;
  rec.bid_file = w.bid_file;
  rec.bid_path = w.bid_path;
  rec.card_line = w.begin_line;
  rec.in_block = true;
}

// A file left blank by the sub-blocks is the boundary ID file, the path its ID text.
void file_or_string(std::string& file, std::string& path, const std::string& given_file,
                    const std::string& given_path, const bnd_block_work& w) {
  if (qel::trim_right(given_file).empty()) {
    file = w.bid_file;
    path = w.bid_path;
  } else {
    file = given_file;
    path = given_path;
  }
}

void add_flux(const bnd_block_work& w) {
  BND_ADD_FLUX();
  flux_bnd_rec& r = flux_bnd(n_flux_bnd);
  fill_string(r, w);
  r.flux_type = w.flux_type;
  if (w.flux_type == 1) {
    r.qconst = w.qconst;
    r.value_card = w.flux_value_card;
    r.value_line = w.flux_value_line;
    r.value_text = w.flux_value_text;
  } else {
    file_or_string(r.flux_file, r.flux_path, w.flux_file, w.flux_path, w);
  }
  r.angle_is_given = w.inflow_given;
  r.angle_given = w.inflow_angle;
  r.conv_coef = w.conv_coef;
  r.units = w.flux_units;
  r.interp_order = w.flux_interp_order;
  r.tsmooth_iter = w.flux_tsmooth_iter;
  r.tsmooth_width = w.flux_tsmooth_width;
}

void add_tidal(const bnd_block_work& w) {
  BND_ADD_TIDAL();
  tide_bnd_rec& r = tide_bnd(n_tide_bnd);
  fill_string(r, w);
  r.angle_is_given = w.incident_given;
  r.angle_given = w.incident_angle;
  r.offset = w.wse_offset;
  r.dwse_east = w.dwse_east;
  r.dwse_north = w.dwse_north;
  r.nconst = w.nconst;
  r.wind_corr = w.wind_corr;
  if (w.nconst <= 0) return;  // said by the boundary initialisation
  r.amplitude = w.amplitude;
  r.phase = w.phase;
  r.speed = w.speed;
  r.nodal = w.nodal;
  // Components given by speed carry no nodal factors: such a boundary stays
  // harmonic whatever the water-level sub-block says.
  const bool has_table_values = w.nodal_f.allocated() && w.nodal_f.size() == w.nconst;
  if (r.nodal && !has_table_values) {
    r.nodal = false;
    DIAG_WARNING("Tidal constituents requested for harmonic components",
                 "  Boundary block on line " + std::to_string(w.begin_line) + " is treated as harmonic");
  }
  r.nodal_f.allocate(w.nconst);
  r.eq_arg.allocate(w.nconst);
  r.cname.allocate(w.nconst);
  r.nodal_f.fill(0.0f);
  r.eq_arg.fill(0.0f);
  if (r.nodal) {
    r.nodal_f = w.nodal_f;
    r.eq_arg = w.eq_arg;
    r.cname = w.cname;
  }
}

// A constant level is imposed with its offset: the two together must be a
// level (input_bounds.h). A level given by a curve is checked point by point
// when the curve is read.
void check_level_with_offset(const bnd_block_work& w) {
  if (!qel::trim_right(w.wse_file).empty()) return;
  // In single precision, as the boundary adds them.
  const float level = w.wse_const + w.wse_offset;
  if (qel::bounds::within(level, qel::bounds::level)) return;
  const std::string range = qel::text::short_real(qel::bounds::level);
  DIAG_ERROR("Water level and its offset out of range",
             "  " + w.wse_const_card + " " + qel::text::short_real(w.wse_const) + " m and " + w.wse_offset_card +
                 " " + qel::text::short_real(w.wse_offset) + " m",
             "  Boundary block on line " + std::to_string(w.begin_line) + " of the card file",
             "  Level with its offset: " + qel::text::short_real(level) + " m",
             "  Range: -" + range + " to " + range + " m");
}

void add_wse(const bnd_block_work& w) {
  check_level_with_offset(w);
  BND_ADD_WSE();
  wse_bnd_rec& r = wse_bnd(n_wse_bnd);
  fill_string(r, w);
  r.wse_const = w.wse_const;
  r.offset = w.wse_offset;
  r.dwse_east = w.dwse_east;
  r.dwse_north = w.dwse_north;
  r.wse_file = w.wse_file;
  r.wse_path = w.wse_path;
  r.interp_order = w.wse_interp_order;
  r.tsmooth_width = w.wse_tsmooth_width;
  r.tsmooth_iter = w.wse_tsmooth_iter;
  r.wind_corr = w.wind_corr;
}

template <class Rec>
void fill_multi_wse(Rec& r, const bnd_block_work& w) {
  fill_string(r, w);
  file_or_string(r.wse_file, r.wse_path, w.wse_file, w.wse_path, w);
  r.interp_order = w.wse_interp_order;
  r.tsmooth_iter = w.wse_tsmooth_iter;
  r.tsmooth_width = w.wse_tsmooth_width;
  r.ssmooth_iter = w.wse_ssmooth_iter;
  r.ssmooth_width = w.wse_ssmooth_width;
  r.offset = w.wse_offset;
}

void add_multi_wse(const bnd_block_work& w) {
  BND_ADD_MULTI_WSE();
  fill_multi_wse(mwse_bnd(n_mwse_bnd), w);
}

void add_multi_wsevel(const bnd_block_work& w) {
  BND_ADD_MULTI_WSEVEL();
  mwsevel_bnd_rec& r = mwsevel_bnd(n_mwsevel_bnd);
  fill_multi_wse(r, w);
  file_or_string(r.vel_file, r.vel_path, w.vel_file, w.vel_path, w);
  r.vel_interp_order = w.vel_interp_order;
  r.vel_tsmooth_width = w.vel_tsmooth_width;
  r.vel_tsmooth_iter = w.vel_tsmooth_iter;
  r.vel_ssmooth_iter = w.vel_ssmooth_iter;
  r.vel_ssmooth_width = w.vel_ssmooth_width;
}

// The fields both nested kinds take from the block.
template <class Rec>
void fill_nested(Rec& r, const bnd_block_work& w, int parent) {
  fill_string(r, w);
  r.offset = w.wse_offset;
  r.interp_order = w.wse_interp_order;
  r.wse_out = w.wse_out;
  if (w.wse_out) r.wse_out_file = nested_output_file(w.wse_file, "Nest_bnd_wse", w.id);
  r.parent = parent;
}

void add_nest_wse(const bnd_block_work& w, int parent) {
  BND_ADD_NEST_WSE();
  fill_nested(nest_wse_bnd(n_nest_wse_bnd), w, parent);
}

void add_nest_wsevel(const bnd_block_work& w, int parent) {
  BND_ADD_NEST_WSEVEL();
  nest_wsevel_bnd_rec& r = nest_wsevel_bnd(n_nest_wsevel_bnd);
  fill_nested(r, w, parent);
  r.vel_interp_order = w.vel_interp_order;
  r.vel_out = w.vel_out;
  if (w.vel_out) r.vel_out_file = nested_output_file(w.vel_file, "Nest_bnd_vel", w.id);
}

template <class Rec>
void fill_tdb(Rec& r, const bnd_block_work& w) {
  fill_string(r, w);
  r.db_name = w.db_name;
  r.db_path = w.db_path;
  r.db_block = w.db_block;
  r.db_name_card = w.db_name_card;
  r.db_path_card = w.db_path_card;
  r.offset = w.wse_offset;
  r.nconst = w.db_nconst;
  if (w.db_nconst >= 1) r.cname = w.db_cname;
  r.proj = w.db_proj;
  r.wse_out = w.wse_out;
  r.wind_corr = w.wind_corr;
  r.ssmooth_iter = w.db_ssmooth_iter;
  r.ssmooth_width = w.db_ssmooth_width;
}

void add_tdb_wse(const bnd_block_work& w) {
  BND_ADD_TDB_WSE();
  fill_tdb(tdb_wse_bnd(n_tdb_wse_bnd), w);
}

void add_tdb_wsevel(const bnd_block_work& w) {
  BND_ADD_TDB_WSEVEL();
  tdb_wsevel_bnd_rec& r = tdb_wsevel_bnd(n_tdb_wsevel_bnd);
  fill_tdb(r, w);
  r.vel_out = w.vel_out;
}

// The lines of the block up to BOUNDARY_END, each handed to its sub-block
// reader or taken here.
//
// A boundary's salinity lines stand in its block: SALINITY_CONSTANT and
// SALINITY_CURVE, and SALINITY_BLOCK (SALT_BLOCK, SAL_BLOCK) up to
// SALINITY_END (SALT_END, SAL_END). No module takes them: the salinity of a
// boundary comes from its cell string's own series. The first of them in a
// block is said to be read and not used, with its line and the block's; the
// lines within SALINITY_BLOCK are passed over. Every other word no reader
// takes is said.
void read_block_lines(bnd_block_work& w) {
  bool salinity_lines = false, salinity_said = false;
  const auto salinity_not_used = [&](const std::string& what) {
    if (salinity_said) return;
    salinity_said = true;
    SAL_READ_NOT_USED(what, qel::block_line_place(qel::card_unit().line_number(), "BOUNDARY_BEGIN", w.begin_line));
  };
  const auto is = &bnd::cards_of<bnd::boundary_words, bnd::boundary_salinity_words>::is;
  const bnd::end_cards<bnd::boundary_words> end_words = {"BOUNDARY_END"};
  bnd::read_block_lines("BOUNDARY_BEGIN", w.begin_line, end_words, false, [&](const std::string& word) {
    if (is(word, {"SALINITY_BLOCK", "SALT_BLOCK", "SAL_BLOCK"})) {
      salinity_lines = true;
      salinity_not_used("Block " + std::string(qel::trim_right(word)));
    } else if (is(word, {"SALINITY_CURVE", "SALINITY_CONSTANT"})) {
      salinity_not_used("Card " + std::string(qel::trim_right(word)));
    } else if (is(word, {"SALINITY_END", "SALT_END", "SAL_END"})) {
      salinity_lines = false;
    } else if (is(word, {"NAME"})) {
      w.name = bnd::read_text(word, 100);
    } else if (is(word, {"CELLSTRING", "NODESTRING"})) {
      READ_BOUNDARY_ID_FILE(RUN_DATA::flow_path, w.bid_file, w.bid_path, w.id);
      w.string_type = is(word, {"CELLSTRING"}) ? 1 : 2;
    } else if (is(word, {"FLUX_BEGIN", "FLUX_BOUNDARY_BEGIN"})) {
      BND_BLOCK_FLUX(word, w);
      w.flux_seen = true;
    } else if (is(word, {"WSE_BEGIN", "WSE_BOUNDARY_BEGIN", "WSE_FORCING_BEGIN"})) {
      BND_BLOCK_WSE(word, w);
      w.wse_seen = true;
    } else if (is(word, {"VEL_BEGIN"})) {
      BND_BLOCK_VEL(word, w);
      w.vel_seen = true;
    } else if (is(word, {"TIDAL_CONSTITUENTS_BEGIN", "TIDAL_BEGIN"})) {
      BND_BLOCK_TIDAL(word, w);
      w.nodal = true;
    } else if (is(word, {"HARMONIC_CONSTITUENTS_BEGIN", "HARMONIC_BEGIN"})) {
      BND_BLOCK_HARMONIC(word, w);
      w.nodal = false;
    } else if (is(word, {"PARENT_BEGIN", "PARENT_SIMULATION_BEGIN"})) {
      // A parent run drives only a boundary that a water-level or velocity
      // sub-block has left undecided or nested.
      if (w.kind == 0) {
        w.kind = bnd_kind_nest_wse;
      } else if (w.kind != bnd_kind_nest_wse && w.kind != bnd_kind_nest_wsevel) {
        DIAG_ERROR("Found conflicing boundary specifications",
                   "  Parent block specification conflicts with the boundary type");
      }
      BND_BLOCK_PARENT(word, w);
      w.parent_seen = true;
    } else if (is(word, {"TIDAL_DATABASE_BEGIN", "DATABASE_BEGIN"})) {
      BND_BLOCK_TIDAL_DATABASE(word, w);
      w.tdb_seen = true;
    } else if (!salinity_lines) {
      bnd::unknown_word(word, "BOUNDARY_BEGIN", w.begin_line);
    }
  });
}

// The first line of the card file whose first word begins a parent block
// outside every boundary block (0 when there is none): a parent block
// written after BOUNDARY_END or before BOUNDARY_BEGIN.
int parent_block_outside_boundaries() {
  const qel::text::LineFile& file = qel::card_unit();
  bool inside = false;
  for (int n = 1; n <= file.record_count(); ++n) {
    std::string word;
    if (qel::text::read_list(file.record(n), word) != qel::text::ListStatus::ok) continue;
    if (bnd::is_one_of(word, {"BOUNDARY_BEGIN"})) inside = true;
    else if (bnd::is_one_of(word, {"BOUNDARY_END"})) inside = false;
    else if (!inside && bnd::is_one_of(word, {"PARENT_BEGIN", "PARENT_SIMULATION_BEGIN"})) return n;
  }
  return 0;
}

// A boundary made nested by its water-level or velocity sub-block takes its
// values from a parent run that only a parent block names: without one it
// has no parent to read, and the run stops here.
[[noreturn]] void nested_without_parent(const bnd_block_work& w) {
  const int outside = parent_block_outside_boundaries();
  const std::string outside_line =
      "  The PARENT_BEGIN block on line " + std::to_string(outside) + " stands outside every boundary block";
  DIAG_ERROR("Nested boundary without its parent run",
             "  Boundary block on line " + std::to_string(w.begin_line) + " of the card file, cell string " +
                 std::string(qel::trim_right(w.bid_file)) + " " + std::string(qel::trim_right(w.bid_path)),
             "  " + w.nest_card + " on line " + std::to_string(w.nest_line) +
                 " takes the boundary's values from a parent run, and the block names none",
             outside > 0 ? OptText(outside_line) : OptText(),
             "  Name the parent run in a PARENT_BEGIN ... PARENT_END block inside the BOUNDARY_BEGIN block,",
             "  after its WSE_BEGIN block");
}

}  // namespace

void BND_BLOCK() {
  bnd_block_work w;
  w.begin_line = qel::card_unit().line_number();
  DEFAULT_PROJECTION(w.parent_proj);
  DEFAULT_PROJECTION(w.db_proj);
  read_block_lines(w);

  if (qel::trim_right(w.bid_file).empty()) DIAG_ERROR("Missing Boundary ID file");
  if (w.flux_seen && (w.wse_seen || w.vel_seen))
    DIAG_ERROR("Invalid boundary specification", "  Cannot specify both flux and wse/vel conditions",
               "  at the same boundary");
  int parent = 0;
  if (w.parent_seen) {
    if (!w.wse_seen) DIAG_WARNING("WSE block not specified for nested BC");
    w.kind = w.vel_seen ? bnd_kind_nest_wsevel : bnd_kind_nest_wse;
    parent = find_or_add_parent(w, w.kind == bnd_kind_nest_wsevel);
  }
  if (w.tdb_seen) {
    if (!w.wse_seen) DIAG_WARNING("WSE block not specified for tidal database BC");
    w.kind = w.vel_seen ? bnd_kind_tdb_wsevel : bnd_kind_tdb_wse;
  }
  if ((w.kind == bnd_kind_nest_wse || w.kind == bnd_kind_nest_wsevel) && parent == 0) nested_without_parent(w);

  switch (w.kind) {
    case bnd_kind_flux: add_flux(w); break;
    case bnd_kind_tidal: add_tidal(w); break;
    case bnd_kind_wse: add_wse(w); break;
    case bnd_kind_multi_wse: add_multi_wse(w); break;
    case bnd_kind_multi_wsevel: add_multi_wsevel(w); break;
    case bnd_kind_nest_wse: add_nest_wse(w, parent); break;
    case bnd_kind_nest_wsevel: add_nest_wsevel(w, parent); break;
    case bnd_kind_tdb_wse: add_tdb_wse(w); break;
    case bnd_kind_tdb_wsevel: add_tdb_wsevel(w); break;
    default:
      // Without forcing the string stays closed: say so rather than turn an
      // open boundary into a wall unnoticed.
      DIAG_WARNING("Boundary block specifies no boundary condition",
                   "  Block on line " + std::to_string(w.begin_line) + ", cell string: " + w.bid_file + " " +
                       w.bid_path,
                   "  No boundary record is made for it");
  }
}

// ---- Parent files ------------------------------------------------------------------------------

namespace {

bool extension_is(std::string_view ext, std::string_view wanted) { return ext.substr(0, wanted.size()) == wanted; }

}  // namespace

void BND_PARENT_FILES(std::string& grid_file, std::string& ctl_file, int block_line) {
  const bool grid_blank = qel::trim_right(grid_file).empty();
  const bool ctl_blank = qel::trim_right(ctl_file).empty();
  if (grid_blank && ctl_blank) DIAG_ERROR("Must specify at the parent grid or control file");

  std::string dir, base, ext;
  if (grid_blank) {
    SPLIT_PATH(ctl_file, dir, base, ext);
    if (extension_is(ext, "15") || extension_is(ext, "ctl")) {
      grid_file = dir + base + ".14";
      if (!qel::file_exists(grid_file)) grid_file = dir + base + ".grd";
    } else if (extension_is(ext, "qelcards")) {
      grid_file = dir + base + "_grid.h5";
    } else {
      DIAG_ERROR("Invalid Parent Control File Name: ", ctl_file);
    }
  }
  if (!qel::file_exists(grid_file)) {
    // A derived name the user never wrote is said to be derived, and how a
    // grid of another name is given; unless the card file names a mesh,
    // which no grid name would make a parent.
    if (grid_blank && extension_is(ext, "qelcards")) {
      const std::string named = PARENT_CARD_GRID_FILE(ctl_file);
      if (qel::grid::is_2dm_file(named)) PARENT_ON_A_MESH(named, block_line);
    }
    if (grid_blank)
      DIAG_ERROR("Could not find Parent Grid File:", grid_file,
                 "  The name was derived from the parent card file's name: " + std::string(qel::trim_right(ctl_file)),
                 "  A parent grid of another name (a telescoping grid, say) is given by GRID_FILE in the PARENT block");
    DIAG_ERROR("Could not find Parent Grid File:", grid_file);
  }

  if (ctl_blank) {
    SPLIT_PATH(grid_file, dir, base, ext);
    if (extension_is(ext, "14") || extension_is(ext, "grd")) {
      ctl_file = dir + base + ".15";
      if (!qel::file_exists(ctl_file)) ctl_file = dir + base + ".ctl";
    } else if (extension_is(ext, "h5")) {
      // A grid file named after its run ("bay_grid.h5") belongs to the card
      // file "bay.qelcards", the name the grid is derived from above.
      ctl_file = dir + base + ".qelcards";
      constexpr std::string_view grid_suffix = "_grid";
      if (!qel::file_exists(ctl_file) && base.size() > grid_suffix.size() &&
          base.substr(base.size() - grid_suffix.size()) == grid_suffix) {
        const std::string run_cards = dir + base.substr(0, base.size() - grid_suffix.size()) + ".qelcards";
        if (qel::file_exists(run_cards)) ctl_file = run_cards;
      }
    } else {
      DIAG_ERROR("Invalid Parent Grid File Name", grid_file);
    }
  }
  if (!qel::file_exists(ctl_file)) DIAG_ERROR("Could not find Parent Control File:", ctl_file);
}
