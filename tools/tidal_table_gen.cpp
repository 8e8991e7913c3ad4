// tidal_table_gen.cpp - writes src/boundary/tidal_table_data.cpp, the yearly
// nodal factors and equilibrium arguments of the 37 tidal constituents for
// 1850-2050.
//
// Each row is computed by TIDE_FACTORS for 00:00 on 1 January of its year and
// a run of length 0 (factors and arguments at that instant), rounded to three
// decimals, arguments in [0, 360). The rows of the reference years 1850, 2000
// and 2050 are published values; they are copied from the table compiled into
// this program and never recomputed.
//
// Build and run (outside the normal build):
//   cmake --build build --target qel_tidal_table_gen
//   build/qel_tidal_table_gen src/boundary/tidal_table_data.cpp
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "boundary/tidal_table.h"

namespace {

constexpr int reference_years[] = {1850, 2000, 2050};

bool is_reference_year(int year) {
  for (int y : reference_years)
    if (y == year) return true;
  return false;
}

// A value rounded to three decimals, as its literal text. An argument that
// rounds up to 360.000 is 0.000.
std::string three_decimals(float value, bool angle) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(value));
  if (angle && std::string(buf) == "360.000") return "0.000";
  return buf;
}

using Row = std::array<std::string, ntide_const>;

void write_table(std::ostream& out, const char* name, const std::vector<Row>& rows) {
  out << "const float " << name << "[ntide_years][ntide_const + 1] = {\n";
  for (int r = 0; r < ntide_years; ++r) {
    out << "    {" << tide_first_year + r << ".0f";
    for (int k = 0; k < ntide_const; ++k) {
      out << ((k % 9 == 0) ? ",\n     " : ", ") << rows[r][k] << "f";
    }
    out << "}" << (r + 1 < ntide_years ? "," : "") << "\n";
  }
  out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: qel_tidal_table_gen <output .cpp file>\n";
    return 2;
  }
  std::vector<Row> factors(ntide_years), args(ntide_years);
  const auto& names = tide_factor_names();
  std::array<float, ntide_const> speed, f, v;
  for (int r = 0; r < ntide_years; ++r) {
    const int year = tide_first_year + r;
    if (is_reference_year(year)) {
      for (int k = 0; k < ntide_const; ++k) {
        f[k] = tidal_nodal_factor_rows[r][k + 1];
        v[k] = tidal_equilibrium_arg_rows[r][k + 1];
      }
    } else {
      TIDE_FACTORS(year, 1, 1, 0.0f, 0.0f, names, speed, f, v);
    }
    for (int k = 0; k < ntide_const; ++k) {
      factors[r][k] = three_decimals(f[k], false);
      args[r][k] = three_decimals(v[k], true);
    }
  }

  std::ofstream out(argv[1]);
  if (!out) {
    std::cerr << "cannot write " << argv[1] << "\n";
    return 1;
  }
  out << "// tidal_table_data.cpp - yearly nodal factors and equilibrium arguments (degrees)\n"
         "// of the 37 tidal constituents, 1850-2050, one row per year: the year, then\n"
         "// one value per constituent in the order of the constituent table.\n"
         "//\n"
         "// Generated: do not edit. The rows are made by TIDE_FACTORS for 00:00 on\n"
         "// 1 January of each year (run length 0), rounded to three decimals, except\n"
         "// the published reference rows of 1850, 2000 and 2050, which the generator\n"
         "// keeps as they stand. To make the file again:\n"
         "//   cmake --build build --target qel_tidal_table_gen\n"
         "//   build/qel_tidal_table_gen src/boundary/tidal_table_data.cpp\n"
         "// (program source: tools/tidal_table_gen.cpp).\n"
         "#include \"boundary/tidal_table.h\"\n\n"
         "// clang-format off\n";
  write_table(out, "tidal_nodal_factor_rows", factors);
  out << "\n";
  write_table(out, "tidal_equilibrium_arg_rows", args);
  out << "// clang-format on\n";
  return out ? 0 : 1;
}
