// projection.cpp - projection records, the State Plane zone names and the
// conversion of point arrays between projections.
#include "io/projection.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GRID_DATA.h"
#include "io/spcs83.h"
#include "io/utm.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_format.h"

// The GCTP header defines short macro names (UTM, TM, FEET, ERROR, ...), so it
// comes after every other header of this file and is used only here.
extern "C" {
#include <gctp/proj.h>
}

namespace {

// Names of the State Plane zones as the model knows them, with their codes.
// The NAD27-only zones (0407, 2501-2503, 2601, 2602, 3901, 3902) are listed
// although the State Plane 1983 conversions refuse them; zones 1600, 1703,
// 3200, 4205 and 5200, which those conversions know, have no name here.
struct ZoneName {
  const char* name;
  const char* code;
};

std::vector<ZoneName> build_zone_names() {
  return {
      {"ALASKA ZONE 1", "5001"}, {"ALASKA ZONE 2", "5002"}, {"ALASKA ZONE 3", "5003"}, {"ALASKA ZONE 4", "5004"},
      {"ALASKA ZONE 5", "5005"}, {"ALASKA ZONE 6", "5006"}, {"ALASKA ZONE 7", "5007"}, {"ALASKA ZONE 8", "5008"},
      {"ALASKA ZONE 9", "5009"}, {"ALASKA ZONE 10", "5010"}, {"ALABAMA EAST ZONE", "0101"},
      {"ALABAMA WEST ZONE", "0102"}, {"ARIZONA EAST ZONE", "0201"}, {"ARIZONA CENTRAL ZONE", "0202"},
      {"ARIZONA WEST ZONE", "0203"}, {"ARKANSAS NORTH ZONE", "0301"}, {"ARKANSAS SOUTH ZONE", "0302"},
      {"CALIFORNIA ZONE I", "0401"}, {"CALIFORNIA ZONE II", "0402"}, {"CALIFORNIA ZONE III", "0403"},
      {"CALIFORNIA ZONE IV", "0404"}, {"CALIFORNIA ZONE V", "0405"}, {"CALIFORNIA ZONE VI", "0406"},
      {"CALIFORNIA ZONE VII", "0407"}, {"COLORADO NORTH ZONE", "0501"}, {"COLORADO CENTRAL ZONE", "0502"},
      {"COLORADO SOUTH ZONE", "0503"}, {"CONNECTICUT", "0600"}, {"DELAWARE", "0700"},
      {"FLORIDA EAST ZONE", "0901"}, {"FLORIDA WEST ZONE", "0902"}, {"FLORIDA NORTH ZONE", "0903"},
      {"GEORGIA EAST ZONE", "1001"}, {"GEORGIA WEST ZONE", "1002"}, {"HAWAII ZONE 1", "5101"},
      {"HAWAII ZONE 2", "5102"}, {"HAWAII ZONE 3", "5103"}, {"HAWAII ZONE 4", "5104"}, {"HAWAII ZONE 5", "5105"},
      {"IDAHO EAST ZONE", "1101"}, {"IDAHO CENTRAL ZONE", "1102"}, {"IDAHO WEST ZONE", "1103"},
      {"ILLINOIS EAST ZONE", "1201"}, {"ILLINOIS WEST ZONE", "1202"}, {"INDIANA EAST ZONE", "1301"},
      {"INDIANA WEST ZONE", "1302"}, {"IOWA NORTH ZONE", "1401"}, {"IOWA SOUTH ZONE", "1402"},
      {"KANSAS NORTH ZONE", "1501"}, {"KANSAS SOUTH ZONE", "1502"}, {"KENTUCKY NORTH ZONE", "1601"},
      {"KENTUCKY SOUTH ZONE", "1602"}, {"LOUISIANA NORTH ZONE", "1701"}, {"LOUISIANA SOUTH ZONE", "1702"},
      {"MAINE EAST ZONE", "1801"}, {"MAINE WEST ZONE", "1802"}, {"MARYLAND", "1900"},
      {"MASSACHUSETTS MAINLAND", "2001"}, {"MASSACHUSETTS ISLAND", "2002"}, {"MICHIGAN NORTH ZONE", "2111"},
      {"MICHIGAN CENTRAL ZONE", "2112"}, {"MICHIGAN SOUTH ZONE", "2113"}, {"MINNESOTA NORTH ZONE", "2201"},
      {"MINNESOTA CENTRAL ZONE", "2202"}, {"MINNESOTA SOUTH ZONE", "2203"}, {"MISSISSIPPI EAST ZONE", "2301"},
      {"MISSISSIPPI WEST ZONE", "2302"}, {"MISSOURI EAST ZONE", "2401"}, {"MISSOURI CENTRAL ZONE", "2402"},
      {"MISSOURI WEST ZONE", "2403"}, {"MONTANA", "2500"}, {"MONTANA NORTH ZONE", "2501"},
      {"MONTANA CENTRAL ZONE", "2502"}, {"MONTANA SOUTH ZONE", "2503"}, {"NEBRASKA", "2600"},
      {"NEBRASKA NORTH ZONE", "2601"}, {"NEBRASKA SOUTH ZONE", "2602"}, {"NEVADA EAST ZONE", "2701"},
      {"NEVADA CENTRAL ZONE", "2702"}, {"NEVADA WEST ZONE", "2703"}, {"NEW HAMPSHIRE", "2800"},
      {"NEW JERSEY", "2900"}, {"NEW MEXICO EAST ZONE", "3001"}, {"NEW MEXICO CENTRAL ZONE", "3002"},
      {"NEW MEXICO WEST ZONE", "3003"}, {"NEW YORK EAST ZONE", "3101"}, {"NEW YORK CENTRAL ZONE", "3102"},
      {"NEW YORK WEST ZONE", "3103"}, {"NEW YORK LONG ISLAND ZONE", "3104"}, {"NORTH DAKOTA NORTH ZONE", "3301"},
      {"NORTH DAKOTA SOUTH ZONE", "3302"}, {"OHIO NORTH ZONE", "3401"}, {"OHIO SOUTH ZONE", "3402"},
      {"OKLAHOMA NORTH ZONE", "3501"}, {"OKLAHOMA SOUTH ZONE", "3502"}, {"OREGON NORTH ZONE", "3601"},
      {"OREGON SOUTH ZONE", "3602"}, {"PENNSYLVANIA NORTH ZONE", "3701"}, {"PENNSYLVANIA SOUTH ZONE", "3702"},
      {"RHODE ISLAND", "3800"}, {"SOUTH CAROLINA", "3900"}, {"SOUTH CAROLINA NORTH ZONE (NAD27)", "3901"},
      {"SOUTH CAROLINA SOUTH ZONE (NAD27)", "3902"}, {"SOUTH DAKOTA NORTH ZONE", "4001"},
      {"SOUTH DAKOTA SOUTH ZONE", "4002"}, {"TENNESSEE", "4100"}, {"TEXAS NORTH ZONE", "4201"},
      {"TEXAS NORTH CENTRAL ZONE", "4202"}, {"TEXAS CENTRAL ZONE", "4203"}, {"TEXAS SOUTH CENTRAL ZONE", "4204"},
      {"UTAH NORTH ZONE", "4301"}, {"UTAH CENTRAL ZONE", "4302"}, {"UTAH SOUTH ZONE", "4303"},
      {"VERMONT", "4400"}, {"VIRGINIA NORTH ZONE", "4501"}, {"VIRGINIA SOUTH ZONE", "4502"},
      {"WASHINGTON NORTH ZONE", "4601"}, {"WASHINGTON SOUTH ZONE", "4602"}, {"WEST VIRGINIA NORTH ZONE", "4701"},
      {"WEST VIRGINIA SOUTH ZONE", "4702"}, {"WISCONSIN NORTH ZONE", "4801"}, {"WISCONSIN CENTRAL ZONE", "4802"},
      {"WISCONSIN SOUTH ZONE", "4803"}, {"WYOMING EAST ZONE", "4901"}, {"WYOMING EAST CENTRAL ZONE", "4902"},
      {"WYOMING WEST CENTRAL ZONE", "4903"}, {"WYOMING WEST ZONE", "4904"},
  };
}

// Name of a coordinate-system code for messages.
std::string system_name(int code) {
  const auto& names = GRID_DATA::proj_names;
  if (names.allocated() && code >= names.lbound() && code <= names.ubound()) return names(code);
  return std::to_string(code);
}

// A point whose conversion was refused: its coordinates are not left unset.
[[noreturn]] void refused_point(const proj_rec& source, const proj_rec& target, int i, float x, float y) {
  std::string where = qel::text::list_line({"Cannot convert point", i, "at", x, y});
  if (!where.empty() && where.front() == ' ') where.erase(0, 1);
  DIAG_ERROR(where, "from " + system_name(source.hsystem) + " to " + system_name(target.hsystem));
}

// Stores a converted point; a result that is not finite (a point outside
// the reach of the projection) is refused like any other failure.
void store(const proj_rec& source, const proj_rec& target, int i, float* x, float* y, double xo, double yo) {
  if (!std::isfinite(xo) || !std::isfinite(yo) || !std::isfinite(static_cast<float>(xo)) ||
      !std::isfinite(static_cast<float>(yo)))
    refused_point(source, target, i, x[i - 1], y[i - 1]);
  x[i - 1] = static_cast<float>(xo);
  y[i - 1] = static_cast<float>(yo);
}

[[noreturn]] void unsupported_pair(const proj_rec& source, const proj_rec& target) {
  DIAG_ERROR("Cannot convert from ", system_name(source.hsystem), " to ", system_name(target.hsystem));
}

// The zone is part of a UTM or State Plane system: two such records of
// different zones are different projections.
bool same_projection(const proj_rec& a, const proj_rec& b) {
  if (a.hsystem != b.hsystem || a.hunits != b.hunits) return false;
  if (a.hsystem == 1 || a.hsystem == 2) return a.hzone == b.hzone;
  return true;
}

// GCTP unit code of a record's unit code. The first five agree (radians,
// feet, metres, arc seconds, degrees; GCTP's feet are US survey feet); GCTP
// numbers international feet 5 and has no separate US feet code.
long gctp_unit(int hunits) {
  switch (hunits) {
    case 5: return 1;  // US_FEET
    case 6: return 5;  // INTL_FEET
    default: return hunits;
  }
}

// One point through GCTP; false when GCTP refuses it.
bool gctp_point(const proj_rec& source, const proj_rec& target, float& x, float& y) {
  double incoor[2] = {static_cast<double>(x), static_cast<double>(y)};
  double outcoor[2] = {0.0, 0.0};
  double inparm[15] = {};
  double outparm[15] = {};
  long insys = source.hsystem, inzone = source.hzone, inunit = gctp_unit(source.hunits), inspheroid = 0;
  long outsys = target.hsystem, outzone = target.hzone, outunit = gctp_unit(target.hunits), outspheroid = 0;
  long ipr = 0, jpr = 0;  // 0: GCTP prints its error and parameter messages on the screen
  long iflg = 0;
  char efile[] = "";
  char pfile[] = "";
  char fn27[] = "nad27sp";  // GCTP's State Plane parameter files, looked up by GCTP
  char fn83[] = "nad83sp";
  gctp(incoor, &insys, &inzone, inparm, &inunit, &inspheroid, &ipr, efile, &jpr, pfile, outcoor, &outsys, &outzone,
       outparm, &outunit, &outspheroid, fn27, fn83, &iflg);
  if (iflg != 0 || !std::isfinite(outcoor[0]) || !std::isfinite(outcoor[1])) return false;
  x = static_cast<float>(outcoor[0]);
  y = static_cast<float>(outcoor[1]);
  return true;
}

void convert_nad83(const proj_rec& source, const proj_rec& target, int n, float* x, float* y) {
  constexpr int kGrs80 = 3;
  const int from = source.hsystem, to = target.hsystem;
  if (from > 2 || from < 0) return;  // systems the model does not convert on NAD83
  const float avg_lat = GRID_DATA::avg_lat;
  // A UTM record names its zone; zone 0 (a record whose zone was never given)
  // would otherwise be taken as zone 1.
  if ((from == 1 && to == 0 && (source.hzone < 1 || source.hzone > 60)) ||
      (from == 0 && to == 1 && (target.hzone < 1 || target.hzone > 60)))
    refused_point(source, target, 1, x[0], y[0]);

  if (from == 0 && to == 1) {
    UtmZone zone;
    double cm = 0.0;
    UTM_ZONE(6.0 * (target.hzone - 1) - 177.0, avg_lat, zone, cm);
    for (int i = 1; i <= n; ++i) {
      double e = 0.0, nn = 0.0;
      if (GEO_TO_UTM(x[i - 1], y[i - 1], e, nn, zone, cm, kGrs80) != 0) refused_point(source, target, i, x[i - 1], y[i - 1]);
      store(source, target, i, x, y, e, nn);
    }
  } else if (from == 0 && to == 2) {
    const ZoneList zones{target.hzone, 0, 0};
    for (int i = 1; i <= n; ++i) {
      // West-positive longitude; an east longitude (x > 0) lies 360 - x west.
      const double xi = x[i - 1];
      const double west = xi <= 0.0 ? -xi : 360.0 - xi;
      double northing = 0.0, easting = 0.0;
      if (GEO_TO_SPCS83(west, y[i - 1], zones, false, northing, easting) == 0)
        refused_point(source, target, i, x[i - 1], y[i - 1]);
      store(source, target, i, x, y, easting, northing);
    }
  } else if (from == 1 && to == 0) {
    UtmZone zone;
    double cm = 0.0;
    // The hemisphere and the polar caps come from the grid's average latitude
    // through the band, as in the forward conversion.
    UTM_ZONE(6.0 * (source.hzone - 1) - 177.0, avg_lat, zone, cm);
    if (avg_lat == 0.0f)
      DIAG_WARNING("UTM coordinates are taken as northern hemisphere:",
                   "AVERAGE_LATITUDE is 0; give it for a grid south of the equator");
    for (int i = 1; i <= n; ++i) {
      double lon = 0.0, lat = 0.0;
      if (UTM_TO_GEO(x[i - 1], y[i - 1], lon, lat, zone, kGrs80) != 0) refused_point(source, target, i, x[i - 1], y[i - 1]);
      store(source, target, i, x, y, lon, lat);
    }
  } else if (from == 2 && to == 0) {
    const ZoneList zones{source.hzone, 0, 0};
    const double deg = 57.29578f;
    for (int i = 1; i <= n; ++i) {
      double lat = 0.0, lon = 0.0;
      if (SPCS83_TO_GEO(y[i - 1], x[i - 1], zones, lat, lon) == 0) refused_point(source, target, i, x[i - 1], y[i - 1]);
      const double west = lon * deg;
      // East-positive longitude: 180 degrees west or more is 360 - west east.
      store(source, target, i, x, y, west < 180.0 ? -west : 360.0 - west, lat * deg);
    }
  } else {
    unsupported_pair(source, target);
  }
}

}  // namespace

void DEFAULT_PROJECTION(proj_rec& rec) {
  rec.hdatum = 2;
  rec.hsystem = 22;
  rec.hunits = 2;
  rec.vdatum = 9;
  rec.vunits = 2;
  rec.voffset = 0.0f;
}

void SET_PROJECTION(proj_rec& rec, int code) {
  rec.hdatum = code;
  rec.hsystem = code;
  rec.hunits = code;
  rec.vdatum = code;
  rec.vunits = code;
  rec.voffset = static_cast<float>(code);
}

void STATE_PLANE_ZONE_CODE(std::string_view zone_name, std::string& zone_code) {
  const std::vector<ZoneName> table = build_zone_names();
  std::string work(zone_name.substr(0, 100));
  work.resize(TRIMMED_LENGTH(work));
  UNDERSCORE_TO_BLANK(work);
  TO_UPPER(work);
  work.resize(TRIMMED_LENGTH(work));  // a trailing underscore is a trailing blank
  for (const ZoneName& row : table) {
    if (work == row.name) {
      zone_code = row.code;
      return;
    }
  }
}

void CONVERT_PROJECTION(const proj_rec& source, const proj_rec& target, int n, float* x, float* y) {
  if (source.hdatum != target.hdatum) DIAG_ERROR("Cannot convert between different Horizontal Projections");
  if (same_projection(source, target)) return;
  switch (source.hdatum) {
    case 0:
      for (int i = 1; i <= n; ++i)
        if (!gctp_point(source, target, x[i - 1], y[i - 1])) refused_point(source, target, i, x[i - 1], y[i - 1]);
      break;
    case 1:
      if (n >= 1) convert_nad83(source, target, n, x, y);
      break;
    default:  // LOCAL, or a datum the model does not convert
      break;
  }
}

void CONVERT_PROJECTION(const proj_rec& source, const proj_rec& target, int n, qel::Array1<float>& x,
                        qel::Array1<float>& y) {
  if (n >= 1 && (x.size() < n || y.size() < n))
    DIAG_ERROR("Cannot convert " + std::to_string(n) + " points: the coordinate arrays hold fewer");
  CONVERT_PROJECTION(source, target, n, x.data(), y.data());
}

void CONVERT_PROJECTION_GCTP(const proj_rec& source, const proj_rec& target, int n, float* x, float* y) {
  for (int i = 1; i <= n; ++i)
    if (!gctp_point(source, target, x[i - 1], y[i - 1])) refused_point(source, target, i, x[i - 1], y[i - 1]);
}
