// Parent-mesh files: the grid reader and its checks, the subgrid of a
// rectangle, the write-then-read round trip, and the water-level and
// velocity records read from a stream the caller has positioned.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "io/adcirc_files.h"
#include "base/text_lines.h"
#include "support/run_helpers.h"

using qel::ConsoleCapture;
using qel::test::DiagFileScope;
using qel::test::run_expecting_stop;
using qel::text::LineFile;

namespace {

// Five nodes, three triangles: 1-2-3 and 1-3-4 make the square [0,10]^2,
// 2-5-3 sticks out to x = 20. Node numbers are given out of order (they are
// not used), a node record runs over two lines, and a boundary section
// follows the elements.
const char* grid_text =
    "Test grid\n"
    "3 5 extra words\n"
    "5 0.0 0.0 -1.0\n"
    "4 10.0 0.0 -2.0\n"
    "3 10.0, 10.0,\n"
    "  -3.0\n"
    "2 0.0 10.0 -4.0 999\n"
    "1 20.0 5.0 -5.0\n"
    "1 3 1 2 3\n"
    "2 3 1 3 4\n"
    "3 3 2 5 3\n"
    "1 = Number of open boundaries\n";

struct Grid {
  int ne = -1, np = -1;
  qel::Array1<float> x, y, z;
  qel::Array2<int> elem;
  void read(const std::string& file) { READ_ADCIRC_GRID(file, ne, np, x, y, z, elem); }
  std::vector<int> element(int i) const { return {elem(1, i), elem(2, i), elem(3, i)}; }
};

struct Subgrid {
  int ne = -1, np = -1;
  qel::Array1<float> x, y, z;
  qel::Array2<int> elem;
  qel::Array1<int> map;
  void extract(const Grid& g, float xlo, float xhi, float ylo, float yhi) {
    EXTRACT_SUBGRID(g.ne, g.np, g.x, g.y, g.z, g.elem, xlo, xhi, ylo, yhi, ne, np, x, y, z, elem, map);
  }
  std::vector<int> nodes() const { return {map.data(), map.data() + map.size()}; }
  std::vector<int> element(int i) const { return {elem(1, i), elem(2, i), elem(3, i)}; }
};

std::string stop_text(const DiagFileScope& diag, const std::function<void()>& body) {
  ConsoleCapture console;
  EXPECT_EQ(run_expecting_stop(body), 1);
  return diag.text();
}

}  // namespace

TEST(AdcircGrid, ReadsNodesAndElements) {
  DiagFileScope diag;
  diag.dir().write("fort.14", grid_text);
  Grid g;
  g.read(diag.dir().file("fort.14"));
  ASSERT_EQ(g.ne, 3);
  ASSERT_EQ(g.np, 5);
  EXPECT_EQ(g.x(3), 10.0f);
  EXPECT_EQ(g.y(3), 10.0f);
  EXPECT_EQ(g.z(3), -3.0f);  // the record that ran over two lines
  EXPECT_EQ(g.z(4), -4.0f);  // the value after the depth was ignored
  EXPECT_EQ(g.x(5), 20.0f);
  EXPECT_EQ(g.element(3), (std::vector<int>{2, 5, 3}));
}

TEST(AdcircGrid, BadFilesStopTheRun) {
  auto with = [](const std::string& from, const std::string& to) {
    std::string t = grid_text;
    return t.replace(t.find(from), from.size(), to);
  };
  struct Case {
    std::string text;  // empty: no file
    std::vector<std::string> lines;
  } cases[] = {
      {"", {"ERROR: Could not find ADCIRC grid file:\n"}},
      // Elements numbered out of order stop at the first mismatch.
      {with("2 3 1 3 4", "7 3 1 3 4"),
       {"ERROR: Problem reading ADCIRC grid connectivity at\n   Element:            2\n"}},
      // A node number outside 1..np would index past the node arrays.
      {with("2 3 1 3 4", "2 3 1 6 4"),
       {"ERROR: Problem reading ADCIRC grid connectivity at\n   Element:            2\n",
        "   Node number           6 is outside 1 to           5\n", "  File: "}},
      {with("2 3 1 3 4", "2 3 1 0 4"), {"   Node number           0 is outside 1 to           5\n"}},
      // Counts larger than the records the file can hold.
      {with("3 5 extra", "3 500000000 extra"), {"ERROR: Problem reading ADCIRC grid file:\n", "   Elements:"}},
      {with("3 5 extra", "-1 5 extra"), {"ERROR: Problem reading ADCIRC grid file:\n", "   Elements:"}},
      {with("3 5 extra", "3 x"), {"ERROR: Problem reading ADCIRC grid file:\n", "  Element and node counts\n"}},
      {with("4 10.0 0.0 -2.0", "4 10.0 abc -2.0"), {"ERROR: Problem reading ADCIRC grid file:\n", "   Node:           2\n"}},
      {std::string(grid_text).substr(0, std::string(grid_text).find("3 3 2 5 3")) + "3 3 2\n",
       {"ERROR: Problem reading ADCIRC grid file:\n", "   Element:           3\n"}},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    const std::string file = diag.dir().file("fort.14");
    if (!c.text.empty()) diag.dir().write("fort.14", c.text);
    Grid g;
    const std::string text = stop_text(diag, [&] { g.read(file); });
    for (const auto& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
  }
}

TEST(AdcircGrid, SubgridOfARectangle) {
  DiagFileScope diag;
  diag.dir().write("fort.14", grid_text);
  Grid g;
  g.read(diag.dir().file("fort.14"));

  // Only node 5 is inside: its element brings nodes 2 and 3 from outside;
  // nodes are renumbered in the order of their old numbers.
  Subgrid s;
  s.extract(g, 15.0f, 25.0f, 0.0f, 10.0f);
  EXPECT_EQ(s.ne, 1);
  EXPECT_EQ(s.np, 3);
  EXPECT_EQ(s.nodes(), (std::vector<int>{2, 3, 5}));
  EXPECT_EQ(s.element(1), (std::vector<int>{1, 3, 2}));  // 2-5-3 in new numbers, node order kept
  EXPECT_EQ(s.x(3), 20.0f);
  EXPECT_EQ(s.z(1), -2.0f);

  // A rectangle of one point on node 3: bounds are inclusive, and every
  // element holds node 3.
  Subgrid p;
  p.extract(g, 10.0f, 10.0f, 10.0f, 10.0f);
  EXPECT_EQ(p.ne, 3);
  EXPECT_EQ(p.np, 5);
  EXPECT_EQ(p.element(2), (std::vector<int>{1, 3, 4}));

  // No node inside: nothing, and empty arrays.
  Subgrid e;
  e.extract(g, 100.0f, 200.0f, 100.0f, 200.0f);
  EXPECT_EQ(e.ne, 0);
  EXPECT_EQ(e.np, 0);
  EXPECT_EQ(e.map.size(), 0);
  EXPECT_EQ(e.x.size(), 0);
  EXPECT_EQ(e.elem.size(), 0u);
}

TEST(AdcircGrid, WriteThenReadKeepsTheGrid) {
  DiagFileScope diag;
  diag.dir().write("fort.14", grid_text);
  Grid g;
  g.read(diag.dir().file("fort.14"));
  g.x(1) = 123456.789f;
  g.y(1) = -0.1f;
  const std::string out = diag.dir().file("subgrid.grd");
  WRITE_ADCIRC_GRID(out, "Subgrid", g.ne, g.np, g.x, g.y, g.z, g.elem);

  const std::string text = qel::test::read_file(out);
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n', text.find('\n') + 1) + 1) + 1),
            "Subgrid\n"
            "     3     5\n"
            "     1    123456.7890625000        -0.1000000015        -1.0000000000\n");
  EXPECT_NE(text.find("\n     3   3      2      5      3\n"), std::string::npos) << text;

  Grid r;
  r.read(out);
  EXPECT_EQ(r.ne, 3);
  EXPECT_EQ(r.np, 5);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(r.element(i), g.element(i)) << i;
  for (int n = 1; n <= 5; ++n) {
    EXPECT_EQ(r.x(n), g.x(n)) << n;
    EXPECT_EQ(r.y(n), g.y(n)) << n;
    EXPECT_EQ(r.z(n), g.z(n)) << n;
  }

  // The title is written at its full given length, trailing blanks included.
  WRITE_ADCIRC_GRID(out, "Subgrid   ", g.ne, g.np, g.x, g.y, g.z, g.elem);
  EXPECT_EQ(qel::test::read_file(out).substr(0, 11), "Subgrid   \n");
}

TEST(AdcircGrid, LargeCountsStayReadable) {
  // Six-digit counts would run into each other in six columns: the file
  // must still read back with its counts and node numbers.
  DiagFileScope diag;
  const int np = 100000;
  Grid g;
  g.ne = 1;
  g.np = np;
  g.x.allocate(np);
  g.y.allocate(np);
  g.z.allocate(np);
  for (int n = 1; n <= np; ++n) g.x(n) = float(n);
  g.elem.allocate(3, 1);
  g.elem(1, 1) = 1;
  g.elem(2, 1) = 99999;
  g.elem(3, 1) = np;
  const std::string out = diag.dir().file("big.grd");
  WRITE_ADCIRC_GRID(out, "Big", g.ne, g.np, g.x, g.y, g.z, g.elem);
  Grid r;
  r.read(out);
  EXPECT_EQ(r.ne, 1);
  EXPECT_EQ(r.np, np);
  EXPECT_EQ(r.x(np), float(np));
  EXPECT_EQ(r.element(1), (std::vector<int>{1, 99999, np}));
}

TEST(AdcircRecords, WaterLevelRecordsFollowTheCallersPosition) {
  DiagFileScope diag;
  LineFile in;
  in.open_text(
      "header 1\n"
      "2 3 3600.0 60 1\n"
      "  3600.0   360\n"
      "1 0.5 2 -0.25\n"
      "3 1.0\n"
      "  7200.0   720\n"
      "1 0.6\n2 -0.35\n3 1.1 extra\n",
      "fort.63");
  std::string line;
  in.read(line);  // the caller skips the two header lines
  in.read(line);
  qel::Array1<float> wl(3);
  float time = 0.0f;
  int status = -9;
  READ_FORT63_RECORD(in, 3, time, wl, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(time, 3600.0f);
  EXPECT_EQ(wl(2), -0.25f);
  EXPECT_EQ(wl(3), 1.0f);
  READ_FORT63_RECORD(in, 3, time, wl, status);
  EXPECT_EQ(time, 7200.0f);
  EXPECT_EQ(wl(1), 0.6f);
  EXPECT_EQ(wl(3), 1.1f);
}

TEST(AdcircRecords, VelocityRecordsWarnAboveFive) {
  DiagFileScope diag;
  ConsoleCapture console;
  LineFile in;
  in.open_text(
      "  3600.0   360\n"
      "1 5.0 -5.0\n"
      "2 0.1 5.0001\n"
      "3 0.2 0.3 0.4\n",
      "fort.64");
  qel::Array1<float> u(3), v(3);
  float time = 0.0f;
  int status = -9;
  READ_FORT64_RECORD(in, 3, time, u, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(time, 3600.0f);
  EXPECT_EQ(u(1), 5.0f);
  EXPECT_EQ(v(2), 5.0001f);  // kept as read
  EXPECT_EQ(v(3), 0.3f);
  const std::string text = diag.text();
  // Exactly one warning: for node 2, not for the 5.0 of node 1.
  EXPECT_EQ(text,
            "\nWARNING: Large velocities found in\n  ADCIRC fort.64 file\n   k=           2\n"
            "   un(k)=  0.1000000\n   vn(k)=   5.000100\n\n");
}

TEST(AdcircRecords, UnreadableRecordsStopTheRun) {
  struct Case {
    int kind;  // 63 or 64
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {63, "", {"ERROR: Could not read time stamp information in\n  ADCIRC fort.63 file\n   timesec=", "   ierr=          -1\n"}},
      {63, "abc\n", {"ERROR: Could not read time stamp information in\n", "   ierr=           1\n"}},
      {63, "3600.0\n1 0.5\n2\n", {"ERROR: Could not read water level data in\n  ADCIRC fort.63 file\n"}},
      {64, "3600.0\n1 0.5 0.5\n2 x 0.5\n", {"ERROR: Could not read velocity data in\n  ADCIRC fort.64 file\n   k=           2\n"}},
      {64, "3600.0\n1 0.5 0.5\n", {"ERROR: Could not read velocity data in\n", "   ierr=          -1\n"}},
  };
  for (const auto& c : cases) {
    DiagFileScope diag;
    LineFile in;
    in.open_text(c.text, "parent");
    qel::Array1<float> a(3), b(3);
    float time = 0.0f;
    int status = 0;
    const std::string text = stop_text(diag, [&] {
      if (c.kind == 63) READ_FORT63_RECORD(in, 3, time, a, status);
      else READ_FORT64_RECORD(in, 3, time, a, b, status);
    });
    for (const auto& line : c.lines) EXPECT_NE(text.find(line), std::string::npos) << line << "\n---\n" << text;
  }
  // An array shorter than the record's nodes is refused before anything is read.
  DiagFileScope diag;
  LineFile in;
  in.open_text("3600.0\n1 0.5\n2 0.5\n3 0.5\n", "parent.63");
  qel::Array1<float> small(2);
  float time = 0.0f;
  int status = 0;
  const std::string text = stop_text(diag, [&] { READ_FORT63_RECORD(in, 3, time, small, status); });
  EXPECT_NE(text.find("  File: parent.63\n"), std::string::npos) << text;
}
