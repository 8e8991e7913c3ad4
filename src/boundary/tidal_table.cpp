// tidal_table.cpp - the fixed table of the 37 tidal constituents and its
// lookup by year.
#include "boundary/tidal_table.h"

namespace {

struct Constituent {
  const char* name;
  float speed;  // degrees per hour; the seven decimals give the single-precision value exactly
  int species;  // cycles per day of the group: 0 long-period, 1 diurnal, 2 semidiurnal, ...
};

// The order is part of the interface: callers keep the index of a constituent.
constexpr Constituent constituents[ntide_const] = {
    {"M2", 28.9841042f, 2},   {"S2", 30.0000000f, 2},   {"N2", 28.4397297f, 2},   {"K1", 15.0410690f, 1},
    {"M4", 57.9682083f, 4},   {"O1", 13.9430351f, 1},   {"M6", 86.9523163f, 6},   {"MK3", 44.0251732f, 3},
    {"S4", 60.0000000f, 4},   {"MN4", 57.4238319f, 4},  {"NU2", 28.5125828f, 2},  {"S6", 90.0000000f, 6},
    {"MU2", 27.9682083f, 2},  {"2N2", 27.8953552f, 2},  {"OO1", 16.1391010f, 1},  {"LDA2", 29.4556255f, 2},
    {"S1", 15.0000000f, 1},   {"M1", 14.4966936f, 1},   {"J1", 15.5854435f, 1},   {"MM", 0.5443747f, 0},
    {"SSA", 0.0821373f, 0},   {"SA", 0.0410686f, 0},    {"MSF", 1.0158958f, 0},   {"MF", 1.0980331f, 0},
    {"RHO1", 13.4715147f, 1}, {"Q1", 13.3986607f, 1},   {"T2", 29.9589329f, 2},   {"R2", 30.0410671f, 2},
    {"2Q1", 12.8542862f, 1},  {"P1", 14.9589310f, 1},   {"2SM2", 31.0158958f, 2}, {"M3", 43.4761581f, 3},
    {"L2", 29.5284786f, 2},   {"2MK3", 42.9271393f, 3}, {"K2", 30.0821381f, 2},   {"M8", 115.9364166f, 8},
    {"MS4", 58.9841042f, 4}};

}  // namespace

void TIDAL_CONSTITUENT_TABLE(int year, std::array<std::string, ntide_const>& names,
                             std::array<float, ntide_const>& speeds, std::array<int, ntide_const>& species,
                             std::array<float, ntide_const>& nodal_factors,
                             std::array<float, ntide_const>& equilibrium_args) {
  for (int k = 0; k < ntide_const; ++k) {
    names[k] = constituents[k].name;
    speeds[k] = constituents[k].speed;
    species[k] = constituents[k].species;
    nodal_factors[k] = 1.0f;
    equilibrium_args[k] = 0.0f;
  }
  // The year is compared as a single-precision real with the year of every
  // row; the years are unique, so at most one row matches.
  const float wanted = static_cast<float>(year);
  for (int r = 0; r < ntide_years; ++r) {
    if (tidal_nodal_factor_rows[r][0] != wanted) continue;
    for (int k = 0; k < ntide_const; ++k) {
      nodal_factors[k] = tidal_nodal_factor_rows[r][k + 1];
      equilibrium_args[k] = tidal_equilibrium_arg_rows[r][k + 1];
    }
  }
}
