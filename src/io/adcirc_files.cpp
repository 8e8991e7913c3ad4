// adcirc_files.cpp - reading, cutting and writing parent-mesh grids and
// reading the time records of parent solutions.
#include "io/adcirc_files.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_list.h"

using qel::text::free_line;
using qel::text::iostat;
using qel::text::LineFile;
using qel::text::ListCursor;
using qel::text::ListStatus;
using qel::text::read_ok;

namespace {

// Velocities beyond this magnitude (m/s) in a parent solution are suspicious
// enough to report: coastal tidal currents stay well below it.
constexpr float large_velocity = 5.0f;

// An integer right-justified in w columns, widened so that it never turns into
// asterisks and, when `separate` is set, so that at least one blank parts it
// from what stands before it: the file must read back value by value.
std::string int_field(long long value, int w, bool separate) {
  const int digits = static_cast<int>(qel::text::fmt_i(value, 0).size());
  return qel::text::fmt_i(value, std::max(w, digits + (separate ? 1 : 0)));
}

// A coordinate or depth: F20.10, or as wide as the value needs.
std::string real_field(float value) {
  std::string field = qel::text::fmt_f(value, 20, 10);
  if (!field.empty() && field[0] == '*') field = qel::text::fmt_f(value, 0, 10);
  return field;
}

// The caller's array must hold the np values of a record.
void check_record_array(const LineFile& in, const qel::Array1<float>& a, int np, std::string_view first_line,
                        std::string_view kind_line) {
  if (np < 0 || a.lbound() != 1 || a.ubound() < np)
    DIAG_ERROR(first_line, kind_line, "  File: " + in.name(),
               free_line({"  Nodes in record:", np, "  values the array holds:", a.ubound()}));
}

}  // namespace

void READ_ADCIRC_GRID(std::string_view file_name, int& ne, int& np, qel::Array1<float>& x, qel::Array1<float>& y,
                      qel::Array1<float>& z, qel::Array2<int>& elem) {
  const std::string file(qel::trim_right(file_name));
  if (!qel::file_exists(file)) DIAG_ERROR("Could not find ADCIRC grid file: ", file);

  const std::string file_line = "  File: " + file;
  LineFile in;
  if (!in.open(file)) DIAG_ERROR("Could not find ADCIRC grid file: ", file);

  // A record that cannot be read (a file that ends early or a value that is
  // not a number) ends the run naming the record and the line reached.
  auto unreadable = [&](const std::string& what) {
    DIAG_ERROR("Problem reading ADCIRC grid file: ", file, what, "  Line: " + qel::text::free_field(in.line_number()));
  };

  // Line 1: title; line 2: ne np.
  std::string title;
  if (!in.read(title)) unreadable("  Title line");
  ne = 0;
  np = 0;
  if (!read_ok(qel::text::read_list(in, ne, np))) unreadable("  Element and node counts");

  // The counts index the records that follow, each starting on a line of its
  // own: they can be neither negative nor more than the lines left.
  const int lines_left = in.record_count() - in.line_number();
  if (ne < 0 || np < 0 || static_cast<long long>(ne) + np > lines_left)
    DIAG_ERROR("Problem reading ADCIRC grid file: ", file,
               free_line({"  Elements:", ne, "  nodes:", np}),
               free_line({"  Lines left in file for their records:", lines_left}));

  x.allocate(np);
  y.allocate(np);
  z.allocate(np);
  for (int i = 1; i <= np; ++i) {
    int node = 0;  // node numbers are not used: the position is the number
    if (!read_ok(qel::text::read_list(in, node, x(i), y(i), z(i)))) unreadable(free_line({"  Node:", i}));
  }

  elem.allocate(3, ne);
  for (int i = 1; i <= ne; ++i) {
    int number = 0, count = 0;
    if (!read_ok(qel::text::read_list(in, number, count, elem(1, i), elem(2, i), elem(3, i))))
      unreadable(free_line({"  Element:", i}));
    if (number != i) DIAG_ERROR("Problem reading ADCIRC grid connectivity at ", free_line({"  Element: ", i}));
    // Node numbers index the node arrays.
    for (int k = 1; k <= 3; ++k)
      if (elem(k, i) < 1 || elem(k, i) > np)
        DIAG_ERROR("Problem reading ADCIRC grid connectivity at ", free_line({"  Element: ", i}),
                   free_line({"  Node number", elem(k, i), " is outside 1 to", np}), file_line);
  }
  in.close();
}

void WRITE_ADCIRC_GRID(std::string_view file_name, std::string_view title, int ne, int np, const qel::Array1<float>& x,
                       const qel::Array1<float>& y, const qel::Array1<float>& z, const qel::Array2<int>& elem) {
  const std::string file(qel::trim_right(file_name));
  qel::TextUnit out;
  if (!out.open(file, qel::TextUnit::Mode::Write)) DIAG_ERROR("Could not create ADCIRC grid file: ", file);

  out.write_line(title);
  out.write_line(int_field(ne, 6, false) + int_field(np, 6, true));
  for (int i = 1; i <= np; ++i)
    out.write_line(int_field(i, 6, false) + " " + real_field(x(i)) + " " + real_field(y(i)) + " " + real_field(z(i)));
  for (int i = 1; i <= ne; ++i) {
    std::string line = int_field(i, 6, false) + " " + qel::text::fmt_i(3, 3);
    for (int k = 1; k <= 3; ++k) line += " " + int_field(elem(k, i), 6, false);
    out.write_line(line);
  }
  out.close();
}

void EXTRACT_SUBGRID(int ne, int np, const qel::Array1<float>& x, const qel::Array1<float>& y,
                     const qel::Array1<float>& z, const qel::Array2<int>& elem, float xlo, float xhi, float ylo,
                     float yhi, int& ne_sub, int& np_sub, qel::Array1<float>& xs, qel::Array1<float>& ys,
                     qel::Array1<float>& zs, qel::Array2<int>& elem_sub, qel::Array1<int>& node_map,
                     bool keep_overlapping) {
  // An element belongs to the subgrid when any of its nodes lies in the
  // rectangle (or, when asked, its bounding box meets the rectangle); then
  // all three of its nodes do.
  qel::Array1<int> elem_flag(ne), node_flag(np);
  elem_flag.fill(0);
  node_flag.fill(0);
  for (int i = 1; i <= ne; ++i) {
    bool inside = false;
    for (int k = 1; k <= 3; ++k) {
      const int n = elem(k, i);
      if (x(n) >= xlo && x(n) <= xhi && y(n) >= ylo && y(n) <= yhi) inside = true;
    }
    if (!inside && keep_overlapping) {
      const float ex0 = std::min({x(elem(1, i)), x(elem(2, i)), x(elem(3, i))});
      const float ex1 = std::max({x(elem(1, i)), x(elem(2, i)), x(elem(3, i))});
      const float ey0 = std::min({y(elem(1, i)), y(elem(2, i)), y(elem(3, i))});
      const float ey1 = std::max({y(elem(1, i)), y(elem(2, i)), y(elem(3, i))});
      inside = ex0 <= xhi && ex1 >= xlo && ey0 <= yhi && ey1 >= ylo;
    }
    if (inside) {
      elem_flag(i) = 1;
      for (int k = 1; k <= 3; ++k) node_flag(elem(k, i)) = 1;
    }
  }
  ne_sub = 0;
  np_sub = 0;
  for (int i = 1; i <= ne; ++i) ne_sub += elem_flag(i);
  for (int n = 1; n <= np; ++n) np_sub += node_flag(n);

  // New node numbers in the order of the old ones.
  qel::Array1<int> new_number(np);
  new_number.fill(0);
  node_map.allocate(np_sub);
  int listed = 0;
  for (int n = 1; n <= np; ++n)
    if (node_flag(n) == 1 && listed < np_sub) {
      node_map(++listed) = n;
      new_number(n) = listed;
    }
  if (listed != np_sub) DIAG_ERROR("Problem counting nodes on subgrid");

  elem_sub.allocate(3, ne_sub);
  int kept = 0;
  for (int i = 1; i <= ne; ++i)
    if (elem_flag(i) == 1 && kept < ne_sub) {
      ++kept;
      for (int k = 1; k <= 3; ++k) elem_sub(k, kept) = new_number(elem(k, i));
    }
  if (kept != ne_sub) DIAG_ERROR("Problem counting elements on subgrid");

  xs.allocate(np_sub);
  ys.allocate(np_sub);
  zs.allocate(np_sub);
  for (int n = 1; n <= np_sub; ++n) {
    xs(n) = x(node_map(n));
    ys(n) = y(node_map(n));
    zs(n) = z(node_map(n));
  }
}

void READ_FORT63_RECORD(LineFile& in, int np, float& time, qel::Array1<float>& wl, int& status) {
  check_record_array(in, wl, np, "Could not read water level data in", "  ADCIRC fort.63 file");

  // The time line: its first value is the time in seconds, the rest is skipped.
  ListStatus s = qel::text::read_list(in, time);
  if (!read_ok(s))
    DIAG_ERROR("Could not read time stamp information in", "  ADCIRC fort.63 file", free_line({"  timesec=", time}),
               free_line({"  ierr=", iostat(s)}));

  // np pairs (node number, water level) in one read.
  ListCursor cursor(in);
  for (int k = 1; k <= np && read_ok(s); ++k) {
    int node = 0;
    s = cursor.read(node);
    if (read_ok(s)) s = cursor.read(wl(k));
  }
  if (!read_ok(s)) DIAG_ERROR("Could not read water level data in", "  ADCIRC fort.63 file");
  status = iostat(s);
}

void READ_FORT64_RECORD(LineFile& in, int np, float& time, qel::Array1<float>& u, qel::Array1<float>& v,
                        int& status) {
  check_record_array(in, u, np, "Could not read velocity data in", "  ADCIRC fort.64 file");
  check_record_array(in, v, np, "Could not read velocity data in", "  ADCIRC fort.64 file");

  ListStatus s = qel::text::read_list(in, time);
  if (!read_ok(s))
    DIAG_ERROR("Could not read time stamp information in", "  ADCIRC fort.64 file", free_line({"  timesec=", time}),
               free_line({"  ierr=", iostat(s)}));

  // One line per node: node number (not used), u, v.
  for (int k = 1; k <= np; ++k) {
    int node = 0;
    s = qel::text::read_list(in, node, u(k), v(k));
    if (!read_ok(s))
      DIAG_ERROR("Could not read velocity data in", "  ADCIRC fort.64 file", free_line({"  k=", k}),
                 free_line({"  ierr=", iostat(s)}));
    if (std::fabs(u(k)) > large_velocity || std::fabs(v(k)) > large_velocity)
      DIAG_WARNING("Large velocities found in ", "  ADCIRC fort.64 file", free_line({"  k=", k}),
                   free_line({"  un(k)=", u(k)}), free_line({"  vn(k)=", v(k)}));
  }
  status = iostat(s);
}
