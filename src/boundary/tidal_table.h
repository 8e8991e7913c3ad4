// tidal_table.h - the tidal constituents the model knows: their names, speeds
// and species, and for each calendar year 1850-2050 their nodal factors and
// equilibrium arguments; and the astronomical routine that computes such
// factors and arguments for any start date.
//
// A constituent of speed w (degrees per hour), nodal factor f and equilibrium
// argument V0+u contributes f * A * cos(w * t + (V0+u) - phase) to the water
// level, t in hours from 00:00 on 1 January of the run's start year. The
// yearly tables hold f and V0+u at that instant; the forcing keeps the row of
// the start year for the whole run.
#pragma once

#include <array>
#include <span>
#include <string>

inline constexpr int ntide_const = 37;   // constituents of the table
inline constexpr int ntide_years = 201;  // rows of the yearly tables: 1850 .. 2050
inline constexpr int tide_first_year = 1850;

// The yearly tables: row r holds the year (as a real) and then one value per
// constituent in table order. Nodal factors are dimensionless, arguments in
// degrees in [0, 360). Constant data, generated (see tidal_table_data.cpp).
extern const float tidal_nodal_factor_rows[ntide_years][ntide_const + 1];
extern const float tidal_equilibrium_arg_rows[ntide_years][ntide_const + 1];

// The table for one year. Element k-1 of each array belongs to constituent k
// of the table (1 = "M2" ... 37 = "MS4"). Names are 6 characters at most
// (stored without their blank padding), speeds in degrees per hour, species
// the cycles per day of the constituent's group (0 long-period, 1 diurnal,
// 2 semidiurnal, ...). A year without a row (before 1850, after 2050, or 0
// while no start date has been read) gives nodal factor 1.0 and argument
// 0.0 for every constituent. No failure, no message.
void TIDAL_CONSTITUENT_TABLE(int year, std::array<std::string, ntide_const>& names,
                             std::array<float, ntide_const>& speeds, std::array<int, ntide_const>& species,
                             std::array<float, ntide_const>& nodal_factors,
                             std::array<float, ntide_const>& equilibrium_args);

// Speed (degrees per hour), nodal factor and equilibrium argument V0+u
// (degrees, [0, 360)) of the named constituents for a run starting at `hour`
// of year-month-day and lasting `run_days` days, from the astronomical
// longitudes of the moon, the sun, the lunar perigee and node. Nodal factors
// and the nodal corrections u are taken at the middle of the run, the mean
// arguments V0 at its start. Names are compared over 8 characters with the
// routine's own spellings (the table's "LDA2" is "LAMBDA2" here); a name that
// is not among them is fatal ("Constituent not found"). Writes two lines to
// the console. The three output spans have the length of `names`.
void TIDE_FACTORS(int year, int month, int day, float hour, float run_days, std::span<const std::string> names,
                  std::span<float> speeds, std::span<float> nodal_factors, std::span<float> equilibrium_args);

// The constituent names of TIDE_FACTORS, in table order.
const std::array<std::string, ntide_const>& tide_factor_names();
