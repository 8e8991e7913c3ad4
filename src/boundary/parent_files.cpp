// parent_files.cpp - the files of a parent run of this model: its card file
// (the few cards that describe its grid, start, projection and solution
// files) and its grid, telescoping text or Cartesian XMDF. Cell centres come
// out in the parent's own grid coordinates (from its origin, along its axes).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_lines.h"
#include "base/text_list.h"
#include "base/time_lib.h"
#include "boundary/parent_runs.h"
#include "grid/grid_cards.h"
#include "io/xmdf.h"

using qel::text::free_line;
using qel::text::ListCursor;

namespace {

constexpr int max_card_lines = 1000;
// The file lists eight neighbour places per cell, two per direction, but a cell may fill at most
// six of them; READ_PARENT_GRID stops on a seventh instead of writing past the row of nbr.
constexpr int tel_slots = 6;   // neighbours a telescoping cell can have
constexpr int cart_slots = 4;  // neighbours of a Cartesian cell

// Exact, case-sensitive comparison. Callers cut the word to card_word_length first, so a longer
// word is matched by its leading part.
bool is_word(const std::string& word, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (word == n) return true;
  return false;
}

// The second item of a card line, as a text (a path is read whole).
std::string card_text(std::string_view line, bool path) {
  ListCursor c(line);
  std::string word, value;
  // This first read only steps over the card's name; the next item is the value.
  c.read(word);
  if (path) c.read_path(value);
  else c.read(value);
  return value;
}

// A file named without a directory lies beside the parent card file.
std::string beside(const std::string& dir, const std::string& value) {
  std::string d, b, e;
  SPLIT_PATH(value, d, b, e);
  // The directory is joined without adding a separator, so dir must be empty or already end in
  // one. With dir "run/", "grid.tel" becomes "run/grid.tel", while "../grid.tel" is returned
  // unchanged.
  return d.empty() ? std::string(qel::trim_right(dir)) + value : value;
}

// Either mark alone makes the child local, whereas a parent must carry both to count as local in
// READ_PARENT_CARD_FILE.
bool local_child(const proj_rec& p) { return p.hdatum == 2 || p.hsystem == 22; }

// Only the horizontal members are compared, so a difference in the vertical projection does not
// stop the run.
bool same_horizontal(const proj_rec& a, const proj_rec& b) {
  return a.hdatum == b.hdatum && a.hsystem == b.hsystem && a.hzone == b.hzone && a.hunits == b.hunits;
}

// The default solution file: the first of the candidates that exists.
std::string default_solution(const std::string& stem, std::initializer_list<const char*> suffixes, const char* what) {
  std::string name;
  for (const char* s : suffixes) {
    name = stem + s;
    if (qel::file_exists(name)) return name;
  }
  // Reached only when no candidate exists; name then holds the last one tried, and that is the
  // only one the message shows.
  DIAG_ERROR(std::string("Could not find parent ") + what + " solution file: ", name);
}

// Sizes the caller's arrays through the references in g, which is why a const parent_grid can be
// filled. Neighbours start at 0, meaning no neighbour, because the telescoping reader writes only
// the slots a cell uses. The active flags are not cleared here, so each reader must set them for
// every cell.
void allocate_grid(const parent_grid& g, int n, int slots) {
  g.npts_parent = n;
  for (qel::Array1<float>* a : {&g.x, &g.y, &g.dx, &g.dy}) a->allocate(n);
  g.nface.allocate(n);
  g.active.allocate(n);
  g.nbr.allocate(n, slots);
  g.nbr_dir.allocate(n, slots);
  g.nbr.fill(0);
  g.nbr_dir.fill(0);
  g.nface.fill(0);
}

// Adds up the flags themselves, so it gives a cell count only after the reader has reduced active
// to 0 or 1.
void count_active(const parent_grid& g) {
  g.npts_active = 0;
  for (int k = 1; k <= g.npts_parent; ++k) g.npts_active += g.active(k);
}

}  // namespace

std::string parent_projection_text(const proj_rec& p) {
  auto name = [](const qel::Array1<std::string>& table, int i) {
    // A table may not be allocated yet, or the index may lie outside it; the plain number is shown
    // then, so that building an error message cannot itself fail on a bad index.
    return table.allocated() && i >= table.lbound() && i <= table.ubound() ? std::string(qel::trim_right(table(i)))
                                                                            : std::to_string(i);
  };
  return name(GRID_DATA::hdatum_names, p.hdatum) + ", " + name(GRID_DATA::proj_names, p.hsystem) + ", zone " +
         std::to_string(p.hzone) + ", " + name(GRID_DATA::hunit_names, p.hunits);
}

std::string PARENT_CARD_GRID_FILE(std::string_view ctl_file) {
  const std::string file(qel::trim_right(ctl_file));
  std::string dir, base, ext;
  SPLIT_PATH(file, dir, base, ext);
  qel::text::LineFile in;
  std::string grid_file;
  // A missing or unreadable file gives an empty name here rather than a stop;
  // READ_PARENT_CARD_FILE is the one that treats it as fatal.
  if (!qel::file_exists(file) || !in.open(file)) return grid_file;
  std::string record;
  for (int n = 0; n < max_card_lines && in.read(record); ++n) {
    std::string word;
    ListCursor(record).read(word);
    if (word.size() > qel::card_word_length) word.resize(qel::card_word_length);
    // The loop goes on after a match, so a later grid card replaces an earlier one, as it does in
    // READ_PARENT_CARD_FILE.
    if (is_word(word, {"GRID_FILE", "TELESCOPING", "TELESCOPING_FILE"})) grid_file = beside(dir, card_text(record, true));
  }
  in.close();
  return grid_file;
}

void PARENT_ON_A_MESH(const std::string& grid_file, int block_line) {
  DIAG_ERROR("Parent run on a 2dm mesh cannot drive a nested boundary", "  Parent grid file: " + grid_file,
             "  Boundary defined on line " + std::to_string(block_line) + " of the card file",
             "  Parent runs must use a Cartesian or telescoping grid, or be ADCIRC runs");
}

// Works in three stages: the cards are gathered in file order, the projection is settled between
// parent block, card file and child, and names still empty get defaults. Outputs without a card,
// such as grid_file or celltypes_path, keep the caller's value, so the caller must initialise
// them.
void READ_PARENT_CARD_FILE(std::string_view ctl_file, double& start_day, std::string& grid_file, proj_rec& proj,
                           bool proj_given, std::string& celltypes_path, float& origin_x, float& origin_y,
                           float& angle, bool& telescoping, std::string& wse_file, std::string& wse_path,
                           std::string* vel_file, std::string* vel_path) {
  const std::string file(qel::trim_right(ctl_file));
  qel::console_write_line("Reading parent QEL grid control file:");
  qel::console_write_line(file);
  std::string dir, base, ext;
  SPLIT_PATH(file, dir, base, ext);
  // The label is the first part of the default dataset paths, so a file without SIMULATION_LABEL
  // leads to "Simulation/Water_Elevation".
  std::string label = "Simulation";
  origin_x = origin_y = angle = 0.0f;
  telescoping = false;
  if (!qel::file_exists(file)) DIAG_ERROR("Could not find parent control file: ", file);

  qel::text::LineFile in;
  if (!in.open(file)) DIAG_ERROR("Could not find parent control file: ", file);
  auto bad_line = [&](const std::string& what) {
    DIAG_ERROR("Problem reading parent control file: ", file, what, "  Line: " + std::to_string(in.line_number()));
  };
  // The projection blocks fill a copy, so that the parent block's values in proj survive for the
  // comparison after the loop. Starting from proj also keeps any member the card file does not
  // set.
  proj_rec declared = proj;
  bool declared_h = false;
  int year = 0, month = 0, day = 0;
  // Tells the hour card whether year, month and day hold a real date yet; they are zero until a
  // date card has been read.
  bool date_known = false;
  std::string record;
  for (int n = 0; n < max_card_lines && in.read(record); ++n) {
    std::string word;
    ListCursor(record).read(word);
    if (word.size() > qel::card_word_length) word.resize(qel::card_word_length);
    int status = 0;
    if (is_word(word, {"SIMULATION_LABEL"})) {
      label = card_text(record, false).substr(0, 100);
    } else if (is_word(word, {"GRID_CELL_TYPES"})) {
      celltypes_path = card_text(record, true);
    } else if (is_word(word, {"GRID_FILE"})) {
      grid_file = beside(dir, card_text(record, true));
    } else if (is_word(word, {"TELESCOPING", "TELESCOPING_FILE"})) {
      grid_file = beside(dir, card_text(record, true));
      telescoping = true;
    } else if (is_word(word, {"GRID_ANGLE", "GRID_ORIENTATION"})) {
      float value = 0.0f;
      READ_VALUE_WITH_UNIT(in, "deg", "deg", value, status);
      // Turns the card's angle into the opposite sense of rotation: 30 degrees becomes 330. A card
      // of 0 gives 360, while a file without the card leaves 0, the same direction.
      angle = 360.0f - value;
    } else if (is_word(word, {"GRID_ORIGIN_X"})) {
      READ_VALUE_WITH_UNIT(in, "m", "m", origin_x, status);
    } else if (is_word(word, {"GRID_ORIGIN_Y"})) {
      READ_VALUE_WITH_UNIT(in, "m", "m", origin_y, status);
    } else if (is_word(word, {"STARTING_DATE_TIME", "START_DATE_TIME"})) {
      int hour = 0, minute = 0, second = 0;
      READ_DATE_CARD(in, year, month, day, hour, minute, second);
      date_known = true;
      start_day = time_cal2jul(year, month, day, hour, minute, second);
    } else if (is_word(word, {"STARTING_JDATE"})) {
      // yyddd: two-digit year (20 and below in this century), day of the year.
      const std::string value = card_text(record, false);
      int doy = 0;
      // Fills year, month and day for the hour card below. For example, 20032 is day 32 of 2020,
      // which is 1 February.
      const int read = time_yyddd2cal(value, year, doy, month, day);
      if (read == 1) bad_line("  STARTING_JDATE needs yyddd: " + value);
      if (read == 2) bad_line("  STARTING_JDATE day of the year outside the year: " + value);
      date_known = true;
    } else if (is_word(word, {"STARTING_JDATE_HOUR"})) {
      if (!date_known) bad_line("  STARTING_JDATE_HOUR comes before any start date");
      int hour = 0;
      ListCursor c(record);
      std::string w;
      if (!qel::text::read_ok(c.read_all(w, hour))) bad_line("  Could not read the hour of STARTING_JDATE_HOUR");
      // Hour 24 or more would roll the parent's start into a later day.
      if (hour < 0 || hour > 23) bad_line("  STARTING_JDATE_HOUR outside 0 to 23: " + std::to_string(hour));
      // Uses the date from the cards above it, which is why the order of the cards matters, and
      // replaces any start_day set earlier.
      start_day = time_cal2jul(year, month, day, hour, 0, 0);
    } else if (is_word(word, {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"})) {
      HPROJ_BLOCK(in, declared);
      declared_h = true;
    } else if (is_word(word, {"VERTICAL_PROJECTION_BEGIN", "VERT_PROJ_BEGIN"})) {
      VPROJ_BLOCK(in, declared);
    } else if (is_word(word, {"GLOBAL_WATER_LEVEL_OUTPUT", "WSE_OUT_FILE"})) {
      wse_file = beside(dir, card_text(record, true));
    } else if (is_word(word, {"GLOBAL_VELOCITY_OUTPUT", "VEL_OUT_FILE"})) {
      // A velocity card is still recognised when the caller wants no velocities, but its value is
      // dropped.
      if (vel_file != nullptr) *vel_file = beside(dir, card_text(record, true));
    }
  }
  in.close();

  // The parent's projection: the parent block's, which the card file must
  // not contradict, else the card file's.
  if (proj_given && declared_h && !same_horizontal(declared, proj))
    DIAG_ERROR("Parent grid projection differs from the one declared for it", "  Parent grid file: " + grid_file,
               "  Declared in the parent block: " + parent_projection_text(proj),
               "  In the parent control file:   " + parent_projection_text(declared));
  // When the parent block gave a projection it stands whole: the vertical block read from the card
  // file is then dropped too.
  if (!proj_given) proj = declared;

  const proj_rec& child = GRID_DATA::grid_proj;
  const bool parent_local = proj.hdatum == 2 && proj.hsystem == 22;
  // Reads the child's projection from GRID_DATA, which must be set before this call. A parent with
  // only one of the two local marks is refused in both cases: it is not local enough for a local
  // child, and too local for any other.
  if (local_child(child) && !parent_local)
    DIAG_ERROR("If the child QEL-Flow simulation has a local projection",
               "  then the Parent QEL-Flow Simulatation must also have a local projection",
               "  either in the parent or child QEL-Flow card files.");
  if (!local_child(child) && (proj.hdatum == 2 || proj.hsystem == 22))
    DIAG_ERROR("If the child QEL-Flow simulation does not have a local projection",
               "  then the parent QEL-Flow simulation must also have a non-local projection.");

  // Solution files and dataset paths.
  const std::string stem = std::string(qel::trim_right(dir)) + std::string(qel::trim_right(base));
  const std::string sim = std::string(qel::trim_right(label));
  // A default is looked for only when neither the caller nor a card named a file. For
  // "run/parent.qelcards" the candidates are "run/parent_wse.h5" and then "run/parent_sol.h5";
  // finding neither stops the run.
  if (qel::trim_right(wse_file).empty()) wse_file = default_solution(stem, {"_wse.h5", "_sol.h5"}, "wse");
  if (qel::trim_right(wse_path).empty()) wse_path = sim + "/Water_Elevation";
  if (vel_file != nullptr && vel_path != nullptr) {
    if (qel::trim_right(*vel_file).empty()) *vel_file = default_solution(stem, {"_vel.h5", "_sol.h5"}, "velocity");
    if (qel::trim_right(*vel_path).empty()) *vel_path = sim + "/Current_Velocity";
  }
}

// Reads the title, the line with the cell count, then one list per cell, and counts the active
// cells last. A bad value stops the run with the file and line, so the code after each check can
// rely on it.
void READ_PARENT_GRID(std::string_view grid_file, const parent_grid& g) {
  const std::string file(qel::trim_right(grid_file));
  if (!qel::file_exists(file))
    DIAG_ERROR("Could not find parent grid: ", file, "   Make sure path is assigned to parent grid.");
  qel::text::LineFile in;
  if (!in.open(file))
    DIAG_ERROR("Could not find parent grid: ", file, "   Make sure path is assigned to parent grid.");
  auto bad = [&](const std::string& what) {
    DIAG_ERROR("Problem reading parent grid: ", file, what, "  Line: " + std::to_string(in.line_number()));
  };

  std::string title;
  in.read(title);
  float unused1 = 0.0f, unused2 = 0.0f, unused3 = 0.0f;
  int n = 0;
  // Three leading numbers are read only to reach the cell count behind them.
  if (!qel::text::read_ok(qel::text::read_list(in, unused1, unused2, unused3, n))) bad("  Could not read the cell count");
  // Checked before the arrays are allocated, so a corrupt count cannot ask for a huge grid. A
  // count of 0 passes and gives empty arrays.
  if (n < 0 || n > in.record_count() - in.line_number())
    bad("  Cells: " + std::to_string(n) + ", lines left for them: " + std::to_string(in.record_count() - in.line_number()));
  allocate_grid(g, n, tel_slots);

  // Neighbour places N1 N2 E1 E2 S1 S2 W1 W2, directions 1 to 4.
  for (int k = 1; k <= n; ++k) {
    int id = 0;
    int nb[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    float depth = 0.0f;
    if (!qel::text::read_ok(qel::text::read_list(in, id, g.x(k), g.y(k), g.dx(k), g.dy(k), nb[0], nb[1], nb[2], nb[3],
                                                 nb[4], nb[5], nb[6], nb[7], depth)))
      bad("  Could not read cell " + std::to_string(k));
    int slots = 0;
    for (int m = 0; m < 8; ++m) {
      if (nb[m] == 0) continue;
      if (nb[m] < 0 || nb[m] > n)
        bad("  Neighbour " + std::to_string(nb[m]) + " of cell " + std::to_string(k) + " is not a cell of the grid");
      // The slot is counted and tested before it is written. Filled places are packed to the
      // front: N1=5, E1=7, E2=8 give neighbours 5, 7, 8 with directions 1, 2, 2 and nface 3.
      if (++slots > tel_slots) bad("  Cell " + std::to_string(k) + " has more than 6 neighbours");
      g.nbr(k, slots) = nb[m];
      // Integer division pairs the places: m of 0 and 1 give direction 1, 2 and 3 give 2, up to 6
      // and 7, which give 4.
      g.nbr_dir(k, slots) = m / 2 + 1;
    }
    g.nface(k) = slots;
    // A depth of -999 marks an inactive cell; the small tolerance avoids an exact comparison of
    // floats.
    g.active(k) = std::fabs(depth + 999.0f) > 1.0e-4f ? 1 : 0;
  }
  in.close();
  count_active(g);
}

// Takes the size of the grid from CellTypes, checks it against the two coordinate arrays, and
// builds centres, sizes and neighbours from them once the file is closed.
void READ_PARENT_GRID_CART(std::string_view grid_file, std::string_view celltypes_path, const parent_grid& g) {
  const std::string file(qel::trim_right(grid_file));
  const std::string types_path(qel::trim_right(celltypes_path));
  hid_t fid = -1;
  std::vector<hid_t> opened;
  // Closes whatever is open before stopping, groups before the file that holds them. It must not
  // be called after the normal closing further down, which leaves these handles in place.
  auto fail = [&](const std::string& group, const std::string& array) {
    for (hid_t o : opened) xmdf::close_group(o);
    if (fid >= 0) xmdf::close_file(fid);
    DIAG_ERROR("Could not read parent grid: ", "  File: " + file, "  Group: " + (group.empty() ? "/" : group),
               "  Array: " + array);
  };
  if (xmdf::open_file(file, true, fid) < 0) fail("", "(the file cannot be opened)");
  // A group below the file; an empty path is the file's root.
  auto group = [&](const std::string& path, const char* array) {
    // The file handle itself stands for the root and is not put in opened, so it is not closed as
    // a group.
    if (path.empty()) return fid;
    hid_t gid = -1;
    if (xmdf::open_group(fid, path, gid) < 0) fail(path, array);
    opened.push_back(gid);
    return gid;
  };

  // The cell types in the group of the path; the coordinates in the group
  // named by the path's first component.
  const size_t last = types_path.rfind('/');
  // With "Grid/Props/CellTypes" the types come from "Grid/Props/" and the coordinates from
  // "Grid/"; with no slash both come from the root. The part after the last slash is not used,
  // since the array name is fixed.
  const std::string types_group = last == std::string::npos ? std::string() : types_path.substr(0, last + 1);
  const size_t first = types_path.find('/');
  const std::string coords_group = first == std::string::npos ? std::string() : types_path.substr(0, first + 1);

  int n = 0;
  const hid_t ga = group(types_group, "CellTypes");
  if (xmdf::property_length(ga, "CellTypes", n) < 0 || n < 1) fail(types_group, "CellTypes");
  allocate_grid(g, n, cart_slots);
  // The raw type codes are parked in active and reduced to 0 or 1 in the cell loop below.
  if (xmdf::read_property_int(ga, "CellTypes", n, g.active.data()) < 0) fail(types_group, "CellTypes");

  int ni = 0, nj = 0;
  const hid_t gb = group(coords_group, "CoordsI");
  if (xmdf::property_length(gb, "CoordsI", ni) < 0 || ni < 1) fail(coords_group, "CoordsI");
  if (xmdf::property_length(gb, "CoordsJ", nj) < 0 || nj < 1) fail(coords_group, "CoordsJ");
  // The product is taken in long long, because two large lengths could overflow an int and match n
  // by accident.
  if (static_cast<long long>(ni) * nj != n)
    fail(coords_group, "CoordsI, CoordsJ (" + std::to_string(ni) + " x " + std::to_string(nj) + " cells; CellTypes " +
                           std::to_string(n) + ")");
  qel::Array1<float> ci(ni), cj(nj);
  if (xmdf::read_property_float(gb, "CoordsI", ni, ci.data()) < 0) fail(coords_group, "CoordsI");
  if (xmdf::read_property_float(gb, "CoordsJ", nj, cj.data()) < 0) fail(coords_group, "CoordsJ");
  for (hid_t o : opened) xmdf::close_group(o);
  xmdf::close_file(fid);

  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      // Cells are numbered along i first. With ni = 4 and nj = 3, cell i = 2, j = 3 is k = 10,
      // with neighbours 14, 11, 6 and 9; 14 lies beyond the 12 cells and becomes 0 below.
      const int k = i + (j - 1) * ni;
      // The i tests are needed because k + 1 at the end of a row is a valid cell number, but of
      // the next row. The j neighbours need no such test: off the grid they fall outside 1 to n.
      const int nb[4] = {k + ni, i < ni ? k + 1 : 0, k - ni, i > 1 ? k - 1 : 0};
      for (int m = 0; m < 4; ++m) {
        g.nbr(k, m + 1) = nb[m] >= 1 && nb[m] <= n ? nb[m] : 0;
        g.nbr_dir(k, m + 1) = m + 1;
      }
      // Counts slots, not neighbours: unlike in the telescoping grid, edge cells keep all four, so
      // users of nbr must expect zeros among them.
      g.nface(k) = 4;
      // The coordinates are the far edges of the columns, measured from the origin. Edges 10 and
      // 25 give widths 10 and 15 and centres 5 and 17.5.
      g.dx(k) = i == 1 ? ci(1) : ci(i) - ci(i - 1);
      g.dy(k) = j == 1 ? cj(1) : cj(j) - cj(j - 1);
      g.x(k) = ci(i) - g.dx(k) / 2.0f;
      g.y(k) = cj(j) - g.dy(k) / 2.0f;
      g.active(k) = g.active(k) > 0 ? 1 : 0;
    }
  count_active(g);
}
