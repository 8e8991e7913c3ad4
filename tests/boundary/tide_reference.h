// An independent reference for the tidal tests: the astronomical arguments
// of a moment from the textbook polynomials and the nodal angles solved
// exactly, nothing taken from the model's routine; and the tide it predicts.
#pragma once

#include <cmath>
#include <vector>

namespace qel::test::tide_reference {

constexpr double deg = 3.14159265358979323846 / 180.0;

// Independent reference: the astronomical arguments of a moment from the
// textbook polynomials, nothing taken from the routine under test.
//
// Julian date of 00:00 of a Gregorian calendar date (Meeus, Astronomical
// Algorithms, ch. 7): January and February count as months 13 and 14 of the
// year before.
inline double julian_date(int year, int month, int day) {
  if (month <= 2) {
    year -= 1;
    month += 12;
  }
  const int a = year / 100;
  const int b = 2 - a + a / 4;
  return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + b - 1524.5;
}

// Mean longitudes (degrees) of the moon s, the sun h, the lunar perigee p,
// the node N and the solar perigee p1, and the hour angle of the mean sun T,
// at a Julian date: polynomials in Julian centuries from JD 2415020.0
// (Greenwich mean noon, 31 December 1899), Schureman, Manual of Harmonic
// Analysis and Prediction of Tides, Table 1.
struct Astro {
  double s, h, p, N, p1, T;
};
inline Astro astro_at(double jd) {
  const double c = (jd - 2415020.0) / 36525.0;
  const double c2 = c * c, c3 = c2 * c;
  Astro a;
  a.s = 270.434164 + 481267.8831 * c - 0.001133 * c2 + 0.0000019 * c3;
  a.h = 279.696678 + 36000.768925 * c + 0.000303 * c2;
  a.p = 334.329556 + 4069.034033 * c - 0.010325 * c2 - 0.0000125 * c3;
  a.N = 259.183275 - 1934.142008 * c + 0.002078 * c2 + 0.0000022 * c3;
  a.p1 = 281.220833 + 1.719175 * c + 0.000453 * c2 + 0.000003 * c3;
  const double hours = (jd - std::floor(jd - 0.5) - 0.5) * 24.0;  // hours since 00:00 of the day
  a.T = 180.0 + 15.0 * hours;
  return a;
}

// Nodal factors of M2, K1, O1 and V0+u (degrees) of M2, N2, K1, O1 at a
// moment. The obliquity I of the lunar orbit to the equator, the right
// ascension nu of its intersection with the equator and the longitude xi of
// that intersection in the orbit are solved exactly from the spherical
// triangle equinox - node - intersection (obliquity of the ecliptic 23.452,
// inclination of the orbit to the ecliptic 5.145 degrees); nu' and 2nu'' are
// the arctangents of Schureman's formulas. Times are taken as they come, with
// no correction from universal to ephemeris time.
struct Reference {
  double f_m2, f_k1, f_o1, v_m2, v_n2, v_k1, v_o1;
};
inline Reference reference_at(double jd) {
  const Astro a = astro_at(jd);
  const double w = 23.452 * deg, i = 5.145 * deg, N = a.N * deg;
  // Equatorial frame, x to the equinox: the ecliptic pole e, the node n on the
  // ecliptic, the eastward tangent t = e x n at the node, and the pole of the
  // orbit tilted from e by i about n.
  const double e[3] = {0.0, -std::sin(w), std::cos(w)};
  const double n[3] = {std::cos(N), std::sin(N) * std::cos(w), std::sin(N) * std::sin(w)};
  const double t[3] = {-std::sin(N), std::cos(N) * std::cos(w), std::cos(N) * std::sin(w)};
  double o[3];
  for (int k = 0; k < 3; ++k) o[k] = e[k] * std::cos(i) - t[k] * std::sin(i);
  const double I = std::acos(o[2]);
  // The ascending intersection of the orbit with the equator: z x o.
  const double A[3] = {-o[1], o[0], 0.0};
  const double nu = std::atan2(A[1], A[0]);
  // Arc from the intersection to the node along the orbit: N - xi.
  const double cross[3] = {A[1] * n[2] - A[2] * n[1], A[2] * n[0] - A[0] * n[2], A[0] * n[1] - A[1] * n[0]};
  const double arc = std::atan2(cross[0] * o[0] + cross[1] * o[1] + cross[2] * o[2],
                                A[0] * n[0] + A[1] * n[1] + A[2] * n[2]);
  const double xi = N - arc;
  const double nup = std::atan2(std::sin(2 * I) * std::sin(nu), std::sin(2 * I) * std::cos(nu) + 0.3347);
  Reference r;
  r.f_m2 = std::pow(std::cos(I / 2), 4) / 0.9154;
  r.f_o1 = std::sin(I) * std::pow(std::cos(I / 2), 2) / 0.3800;
  r.f_k1 = std::sqrt(0.8965 * std::pow(std::sin(2 * I), 2) + 0.6001 * std::sin(2 * I) * std::cos(nu) + 0.1006);
  const double X = xi / deg, V = nu / deg, Vp = nup / deg;
  r.v_m2 = 2 * a.T - 2 * a.s + 2 * a.h + 2 * X - 2 * V;
  r.v_n2 = 2 * a.T - 3 * a.s + 2 * a.h + a.p + 2 * X - 2 * V;
  r.v_k1 = a.T + a.h - 90 - Vp;
  r.v_o1 = a.T - 2 * a.s + a.h + 90 + 2 * X - V;
  return r;
}

// One constituent as a boundary gives it: amplitude (m), phase (degrees),
// and which of the reference constituents it is (S2 has nodal factor 1 and
// argument 0 at 00:00 of any day).
enum class Which { m2, s2, n2, k1, o1 };
struct Given {
  Which which;
  double amplitude, phase;
};

// Speeds (degrees per hour) of the constituents.
inline double speed_of(Which w) {
  switch (w) {
    case Which::m2: return 28.9841042;
    case Which::s2: return 30.0;
    case Which::n2: return 28.4397297;
    case Which::k1: return 15.0410690;
    default: return 13.9430351;
  }
}

// The level sum f A cos(w (t + t0) + (V0+u) - g) at model hour t of a run
// started at hour `hour` of year-month-day, f and V0+u those of 00:00 on
// 1 January of the start year and t0 the hours from then to the start.
inline double predicted_level(const std::vector<Given>& given, int year, int month, int day, double hour,
                              double t) {
  const double jd0 = julian_date(year, 1, 1);
  const Reference r = reference_at(jd0);
  const double t0 = (julian_date(year, month, day) - jd0) * 24.0 + hour;
  double level = 0.0;
  for (const Given& g : given) {
    double f = 1.0, v = 0.0;
    switch (g.which) {
      case Which::m2: f = r.f_m2, v = r.v_m2; break;
      case Which::n2: f = r.f_m2, v = r.v_n2; break;
      case Which::k1: f = r.f_k1, v = r.v_k1; break;
      case Which::o1: f = r.f_o1, v = r.v_o1; break;
      case Which::s2: break;
    }
    level += f * g.amplitude * std::cos((speed_of(g.which) * (t + t0) + v - g.phase) * deg);
  }
  return level;
}

}  // namespace qel::test::tide_reference
