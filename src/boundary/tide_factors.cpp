// tide_factors.cpp - nodal factors and equilibrium arguments of the tidal
// constituents from the astronomical longitudes, for a run's start and length.
//
// The moon's orbit is inclined to the equator by an angle I that swings
// between about 18.3 and 28.6 degrees over the 18.61-year revolution of the
// lunar node N. The amplitude of each lunar constituent changes with I by its
// nodal factor f, and its phase by a nodal correction u (combinations of the
// angles xi, nu, nu' and 2nu'' below, all functions of N). The equilibrium
// argument V0+u is the phase of the constituent's tide-generating term at the
// start, with V0 built from the hour angle of the mean sun T and the mean
// longitudes of the moon s, the sun h, the lunar perigee p and the solar
// perigee p1.
//
// The routine serves the generator of the yearly tables, and a run whose
// start year has no row: it is the one source of those numbers, so the
// tables and the formulas cannot drift apart. Everything is computed in double and returned in single
// precision.
#include <cmath>
#include <cstddef>

#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/time_lib.h"
#include "boundary/tidal_table.h"

namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;

double reduce360(double angle) {
  double a = std::fmod(angle, 360.0);
  if (a < 0.0) a += 360.0;
  return a;
}

// Angles of the date in degrees: the mean longitudes and the node, each in [0, 360).
struct Longitudes {
  double N, p, h, p1, s;
};

// Longitudes at hour t of the day whose count e is the days since 1 January
// 1900 that are not accounted for by whole years of 365 days: the days of
// this year before the date and the leap days between 1900 and the year
// (negative before 1900).
Longitudes longitudes(int year, double e, double t) {
  const double y = year - 1900;
  Longitudes a;
  a.N = reduce360(259.15607 - 0.002206414 * t - 19.328186 * y - 0.052953932 * e);
  a.p = reduce360(334.38373 + 0.004641834 * t + 40.662464 * y + 0.11140402 * e);
  a.h = reduce360(280.1895 + 0.04106864 * t - 0.23872499 * y + 0.9856473 * e);
  a.p1 = reduce360(281.22086 + 1.961e-6 * t + 0.01717836 * y + 4.7064e-5 * e);
  a.s = reduce360(277.02563 + 0.54901654 * t + 129.38483 * y + 13.176396 * e);
  return a;
}

// The nodal angles of a node longitude N and lunar perigee p (degrees in,
// radians out): the obliquity I of the lunar orbit to the equator, nu
// (the right ascension of the intersection of the orbit with the equator),
// xi, nu', 2nu'' and the corrections Q and R of M1 and L2. Every angle from
// a quotient is put in its quadrant by the signs of numerator and denominator.
struct NodalAngles {
  double I, nu, xi, nup, nupp2, Q, R;
};

NodalAngles nodal_angles(double N_deg, double p_deg) {
  const double N = N_deg * deg;
  NodalAngles a;
  a.I = std::acos(0.9136949 - 0.0356926 * std::cos(N));
  const double sinI = std::sin(a.I);
  a.nu = std::asin(0.0897056 * std::sin(N) / sinI);
  // 2 atan(0.64412 tan(N/2)) in the half-turn of N.
  a.xi = N - 2.0 * std::atan2(0.64412 * std::sin(N / 2.0), std::cos(N / 2.0)) - a.nu;
  const double sin2I = std::sin(2.0 * a.I);
  a.nup = std::atan2(sin2I * std::sin(a.nu), sin2I * std::cos(a.nu) + 0.334766);
  a.nupp2 = std::atan2(sinI * sinI * std::sin(2.0 * a.nu), sinI * sinI * std::cos(2.0 * a.nu) + 0.0726184);
  const double P = p_deg * deg - a.xi;
  const double cosI = std::cos(a.I);
  a.Q = std::atan2((5.0 * cosI - 1.0) * std::sin(P), (7.0 * cosI + 1.0) * std::cos(P));
  const double cot_half = 1.0 / std::tan(a.I / 2.0);
  a.R = std::atan2(std::sin(2.0 * P), cot_half * cot_half / 6.0 - std::cos(2.0 * P));
  return a;
}

// The routine's own spellings of the constituents, in the order of the table.
const std::array<std::string, ntide_const> factor_names = {
    "M2", "S2",  "N2",  "K1",  "M4",  "O1",  "M6",  "MK3", "S4",   "MN4", "NU2", "S6", "MU2",
    "2N2", "OO1", "LAMBDA2", "S1", "M1", "J1", "MM", "SSA", "SA", "MSF", "MF", "RHO1", "Q1",
    "T2", "R2", "2Q1", "P1", "2SM2", "M3", "L2", "2MK3", "K2", "M8", "MS4"};

// Nodal factors of the 37 constituents for obliquity I and nu (radians).
std::array<double, ntide_const> nodal_factors_of(const NodalAngles& a) {
  const double sinI = std::sin(a.I), cosh = std::cos(a.I / 2.0), sinh = std::sin(a.I / 2.0);
  const double sin2I = std::sin(2.0 * a.I);
  const double m2 = std::pow(cosh, 4) / 0.91544;
  const double o1 = sinI * cosh * cosh / 0.37988;
  const double k1 = std::sqrt(0.8965 * sin2I * sin2I + 0.6001 * sin2I * std::cos(a.nu) + 0.1006);
  const double k2 = std::sqrt(19.0444 * std::pow(sinI, 4) + 2.7702 * sinI * sinI * std::cos(2.0 * a.nu) + 0.0981) +
                    0.001;
  const double j1 = sin2I / 0.7214;
  const double oo1 = sinI * sinh * sinh / 0.0164;
  const double m3 = std::pow(cosh, 6) / 0.8758;
  const double mm = (2.0 / 3.0 - sinI * sinI) / 0.5021;
  const double mf = sinI * sinI / 0.1578;
  // M1 and L2 are held at 1: their factors depend on the perigee as well as
  // the node, and the yearly tables carry 1 for both.
  return {m2,  1.0, m2,  k1,  m2 * m2, o1,  m2 * m2 * m2, m2 * k1, 1.0, m2 * m2, m2,  1.0,
          m2,  m2,  oo1, m2,  1.0,     1.0, j1,           mm,      1.0, 1.0,     m2,  mf,
          o1,  o1,  1.0, 1.0, o1,      1.0, m2,           m3,      1.0, m2 * m2 * k1,
          k2,  m2 * m2 * m2 * m2, m2};
}

// Equilibrium arguments V0+u in degrees (not reduced): V0 from the hour angle
// T and the mean longitudes at the start, u from the nodal angles.
std::array<double, ntide_const> equilibrium_args_of(double T, const Longitudes& L, const NodalAngles& a) {
  const double s = L.s, h = L.h, p = L.p, p1 = L.p1;
  const double xi = a.xi / deg, nu = a.nu / deg, nup = a.nup / deg, nupp2 = a.nupp2 / deg;
  const double Q = a.Q / deg, R = a.R / deg;
  const double m2 = 2 * T - 2 * s + 2 * h + 2 * xi - 2 * nu;
  const double n2 = 2 * T - 3 * s + 2 * h + p + 2 * xi - 2 * nu;
  const double k1 = T + h - 90 - nup;
  const double o1 = T - 2 * s + h + 90 + 2 * xi - nu;
  return {m2,
          2 * T,
          n2,
          k1,
          2 * m2,
          o1,
          3 * m2,
          m2 + k1,
          4 * T,
          m2 + n2,
          2 * T - 3 * s + 4 * h - p + 2 * xi - 2 * nu,       // NU2
          6 * T,
          2 * T - 4 * s + 4 * h + 2 * xi - 2 * nu,           // MU2
          2 * T - 4 * s + 2 * h + 2 * p + 2 * xi - 2 * nu,   // 2N2
          T + 2 * s + h - 90 - 2 * xi - nu,                  // OO1
          2 * T - s + p + 180 + 2 * xi - 2 * nu,             // LAMBDA2
          T,                                                 // S1
          T - s + h - 90 + xi - nu + Q,                      // M1
          T + s + h - p - 90 - nu,                           // J1
          s - p,                                             // MM
          2 * h,                                             // SSA
          h,                                                 // SA
          2 * s - 2 * h,                                     // MSF
          2 * s - 2 * xi,                                    // MF
          T - 3 * s + 3 * h - p + 90 + 2 * xi - nu,          // RHO1
          T - 3 * s + h + p + 90 + 2 * xi - nu,              // Q1
          2 * T - h + p1,                                    // T2
          2 * T + h - p1 + 180,                              // R2
          T - 4 * s + h + 2 * p + 90 + 2 * xi - nu,          // 2Q1
          T - h + 90,                                        // P1
          2 * T + 2 * s - 2 * h - 2 * xi + 2 * nu,           // 2SM2
          3 * T - 3 * s + 3 * h + 3 * xi - 3 * nu,           // M3
          2 * T - s + 2 * h - p + 180 + 2 * xi - 2 * nu - R, // L2
          2 * m2 - k1,                                       // 2MK3
          2 * T + 2 * h - nupp2,                             // K2
          4 * m2,                                            // M8
          m2 + 2 * T};                                       // MS4
}

}  // namespace

const std::array<std::string, ntide_const>& tide_factor_names() { return factor_names; }

void TIDE_FACTORS(int year, int month, int day, float hour, float run_days, std::span<const std::string> names,
                  std::span<float> speeds, std::span<float> nodal_factors, std::span<float> equilibrium_args) {
  using qel::text::format_text;
  qel::console_write_line(format_text("(A,A,F5.2,A,I3,A,I3,A,I5)",
                                      {" TIDAL FACTORS STARTING: ", " HR-", hour, ",  DAY-", day, ",  MONTH-",
                                       month, "  YEAR-", year}));
  qel::console_write_line(format_text("(A,F8.2,A)", {" FOR A RUN LASTING ", run_days, " DAYS"}));

  // The days of the date since 1 January 1900 beyond whole years of 365
  // days, counted on the Gregorian calendar (1900 is not a leap year).
  const double e = static_cast<double>(time_cal2jdn(year, month, day) - time_cal2jdn(1900, 1, 1)) -
                   365.0 * static_cast<double>(year - 1900);

  // Mean arguments at the start hour, nodal angles and factors at the middle
  // of the run (hour t + 12 * run length, counted on the start day).
  const double t = hour;
  const double t_mid = t + 12.0 * static_cast<double>(run_days);
  const Longitudes start = longitudes(year, e, t);
  const Longitudes middle = longitudes(year, e, t_mid);
  const NodalAngles nodal = nodal_angles(middle.N, middle.p);
  const std::array<double, ntide_const> f = nodal_factors_of(nodal);
  const std::array<double, ntide_const> v = equilibrium_args_of(15.0 * t + 180.0, start, nodal);

  std::array<std::string, ntide_const> table_names;
  std::array<float, ntide_const> table_speeds, unit_f, zero_v;
  std::array<int, ntide_const> species;
  TIDAL_CONSTITUENT_TABLE(0, table_names, table_speeds, species, unit_f, zero_v);

  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string wanted = names[i].substr(0, 8);
    int found = -1;
    for (int k = 0; k < ntide_const; ++k)
      if (std::string_view(qel::trim_right(wanted)) == factor_names[k]) {
        found = k;
        break;
      }
    if (found < 0) DIAG_ERROR("Constituent not found");
    speeds[i] = table_speeds[found];
    nodal_factors[i] = static_cast<float>(f[found]);
    // An argument a hair below 360 must not round up to 360 in single precision.
    float arg = static_cast<float>(reduce360(v[found]));
    if (arg >= 360.0f) arg = 0.0f;
    equilibrium_args[i] = arg;
  }
}
