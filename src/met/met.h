// met.h - meteorological forcing: defaults, cards, set-up and summary, and
// the evaluators the flow step calls before its outer iterations (each only
// behind its switch of MET_DATA).
#pragma once

#include <string>
#include <string_view>
#include <vector>

void MET_DEFAULT();
// Card routine of the meteorological forcing: `found` comes back true when
// `card` is one of its cards, which has then been read whole (a begin card
// with its block).
void MET_CARDS(std::string_view card, bool& found);
// The blocks opened by WIND_CURVE_BEGIN, OCEANWEATHER_BEGIN,
// WIND_PRESSURE_BEGIN (or WIND_PRESSURE_SINGLE_BEGIN) and MET_STATION_BEGIN
// (and its synonyms): each reads the card file's lines after its begin card
// up to its end card.
void WIND_CURVE_BLOCK();
void OCEANWEATHER_BLOCK();
void WIND_PRESSURE_BLOCK();
void MET_STATION_BLOCK();
// Start-up of the meteorological forcing: the per-cell arrays the chosen
// forcing needs, every series the cards named (stations, wind curve,
// pressure curve), the field files' set-up, and one evaluation of all
// forcing at the start time.
void MET_INIT();
// The series readers of MET_INIT. Station and curve files named without a
// directory are looked for in the card file's directory.
void MET_STATION_READ();
void WIND_CURVE_READ();
void PRESSURE_CURVE_READ();
// The yearly text files directory + stem + "h" + yyyy + ".txt" of a station
// for the years from `start` to `end` (fractional day numbers): after two
// header lines, records of year, month, day, hour, minute, direction (deg,
// from), speed (m/s) and six values not used. Missing records (direction 999
// or speed 99) are dropped; records more than an hour before the start are
// skipped and those up to the start kept at time 0 (only the last of them);
// the first record more than an hour past the end ends a file. Times in hours
// from the start. Fatal: a missing file, times that do not increase, no
// sample kept.
void READ_MET_STATION_FILE(std::string_view stem, std::string_view directory, double start, double end, int& n,
                           std::vector<float>& times, std::vector<float>& speeds, std::vector<float>& directions);
std::string met_station_file_name(std::string_view directory, std::string_view stem, int year);
// A wind direction (degrees) beyond a million degrees in magnitude is no
// direction a file meant (input_bounds.h): the run stops naming the file and
// `place` (a line "  Line 12: ..." that names the line). The station and
// fleet readers share it.
[[noreturn]] void wind_direction_out_of_range(const std::string& file, const std::string& place);
// In place, samples 0..n-1: speed u (m/s) and direction v (degrees, where
// the wind comes from) become the components along the grid axes of the
// speed times `scale`.
void met_wind_components(int n, float scale, std::vector<float>& u, std::vector<float>& v);
// Fatal unless the series has samples and its times increase strictly.
void check_met_series(std::string_view file, const std::vector<float>& times);
// The message line on the files the two cards of a wind curve take, for the
// stops of a curve given as a number or a file of another kind.
inline constexpr std::string_view curve_pair_files_line =
    "  WIND_SPEED_CURVE names an XYS curve file (.xys) of speeds, WIND_DIRECTION_CURVE one of directions";
// Set-up of the wind and pressure field files (field grid, interpolation
// coefficients, first snapshots); called by MET_INIT when a field is in use.
void WINDPRES_FIELD_INIT();
// The summary of the meteorological settings, on the console and then in
// the diagnostic file. A missing Oceanweather pressure file is fatal here.
void MET_PRINT();

// The wind and wind stress of the wind curve at the current time.
void WIND_CURVE_EVAL();
// The atmospheric pressure of the pressure curve at the current time.
void PRESSURE_CURVE_EVAL();
// Wind, wind stress and pressure gradient per cell from the field files.
void WINDPRESFIELD_EVAL();
// Wind and wind stress per cell from the meteorological stations.
void METSTA_EVAL();
// Once, at the first step (when the start of a continued run is known): a
// warning for each station whose series starts after the run's start, which
// the station holds at its first value until then, or ends before the run's
// end, held at its last value from then on.
void METSTA_CHECK_START();
// The same, once, for the wind curve's series.
void WIND_CURVE_CHECK_SPAN();
// The Lagrangian wind-stress coefficient wind_coef of every cell.
void WIND_LAGRANGIAN_UPDATE();
