// veering_storm.h - a storm's wind-and-pressure field for the program
// tests: a single file of 9 x 5 nodes (x from -500 m east by 500 m, y from
// 1,100 m south by 400 m), hourly for 16 hours; a wind from the west
// veering 30 degrees an hour, rising to 25 m/s by 1.6 h, and a low of
// 15 hPa moving east at 600 m an hour.
#pragma once

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

namespace qel::test {

// The field file's text (u, v and pressure per node and hour).
inline std::string veering_storm_field() {
  const double pi = 3.14159265358979323846;
  std::ostringstream field;
  field.precision(9);
  for (int k = 0; k < 16; ++k) {
    const double from = (270.0 - 30.0 * k) * pi / 180.0, speed = 25.0 * std::min(1.0, k / 2.0 + 0.2);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 9; ++col) {
        const double x = -500.0 + 500.0 * col;
        field << -speed * std::sin(from) << ' ' << -speed * std::cos(from) << ' '
              << 101300.0 - 1500.0 * std::exp(-(x - 600.0 * k) * (x - 600.0 * k) / 2e6) << "\n";
      }
  }
  return field.str();
}

// Its cards, for field.txt.
inline const char* veering_storm_cards =
    "WIND_PRESSURE_SINGLE_FILE field.txt\nWIND_PRESSURE_GRID_PARAM 5 9 1100 -500 400 500\n"
    "WIND_PRESSURE_TIME_INCREMENT 1 hrs\n";

}  // namespace qel::test
