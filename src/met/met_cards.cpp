// met_cards.cpp - MET_DEFAULT and MET_CARDS: the settings of the
// meteorological forcing and the cards that set them, with the four blocks
// (wind curve, Oceanweather files, single wind-and-pressure file, station).
//
// The cards only decide which forcing is in use and where its data come
// from; the data files are read at start-up by MET_INIT.
//
// A block is read to its end card, however long it is. Comment lines are
// passed over; a word the block does not know is warned about once (naming
// the word, its line and the block) and skipped; a projection block inside any of the four
// fills the one projection of the meteorological coordinates. The card file
// ending inside a block ends the block with a warning naming its begin line.
//
// Station longitudes are entered in degrees west: a value below 180 is
// stored negated (75.0 becomes -75.0), 180 and above unchanged.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "MET_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "grid/grid_cards.h"
#include "io/projection.h"
#include "met/met.h"
#include "met/wind_field.h"
#include "output/output.h"

using qel::text::ListCursor;
using qel::text::ListStatus;

namespace {

using Words = std::span<const std::string_view>;

bool is_one_of(std::string_view word, Words words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// ---- Card words --------------------------------------------------------------------

constexpr std::string_view frame_cards[] = {"WIND_REFERENCE_FRAME", "WIND_RELATIVE_VELOCITY"};
constexpr std::string_view factor_cards[] = {"WIND_FACTOR", "WIND_VELOCITY_FACTOR"};
constexpr std::string_view ambient_cards[] = {"AMBIENT_ATM_PRESSURE", "AMBIENT_ATMOSPHERIC_PRESSURE",
                                              "ATMOSPHERIC_PRESSURE", "AMB_ATM_PRESSURE", "AMB_ATM_PRES"};
constexpr std::string_view pres_curve_cards[] = {"ATM_PRESSURE_INPUT_CURVE", "ATM_PRESSURE_CURVE",
                                                 "PRESSURE_INPUT_CURVE", "PRESSURE_CURVE"};
constexpr std::string_view ow_pres_cards[] = {"OCEANWEATHER_PRES_FILE", "OCEANWEATHER_PRESSURE_FILE"};
constexpr std::string_view single_file_cards[] = {"WIND_PRESSURE_SINGLE_FILE", "WIND_PRESSURE_FLEET_FILE",
                                                  "WIND_AND_PRESSURE_FILE"};
constexpr std::string_view xy_file_cards[] = {"WIND_PRESSURE_XY_FILE", "WIND_PRES_XY_FILE",
                                              "WIND_PRESSURE_COORDINATES_FILE"};
constexpr std::string_view grid_param_cards[] = {"WIND_PRESSURE_GRID_PARAM", "WIND_GRID_PARAMETERS",
                                                 "STRESS_PRESSURE_GRID_PARAMETERS"};
constexpr std::string_view time_inc_cards[] = {"WIND_PRESSURE_TIME_INCREMENT", "WIND_TIME_INCREMENT",
                                               "STRESS_PRESSURE_TIME_INCREMENT"};
constexpr std::string_view single_begin_cards[] = {"WIND_PRESSURE_SINGLE_BEGIN", "WIND_PRESSURE_BEGIN"};
constexpr std::string_view single_end_cards[] = {"WIND_PRESSURE_SINGLE_END", "WIND_PRESSURE_END"};
constexpr std::string_view station_begin_cards[] = {"MET_STATION_BEGIN", "METEOROLOGICAL_STATION_BEGIN",
                                                    "MET_STA_BEGIN"};
constexpr std::string_view station_end_cards[] = {"MET_STATION_END", "METEOROLOGICAL_STATION_END", "MET_STA_END"};
constexpr std::string_view rainevap_curve_cards[] = {"RAIN_EVAP_INPUT_CURVE", "PRECIP_EVAP_INPUT_CURVE",
                                                     "RAIN_EVAP_CURVE", "PRECIP_EVAP_CURVE"};
constexpr std::string_view rain_curve_cards[] = {"RAIN_INPUT_CURVE", "PRECIPITATION_INPUT_CURVE", "RAIN_CURVE",
                                                 "PRECIPITATION_CURVE"};
constexpr std::string_view evap_curve_cards[] = {"EVAP_INPUT_CURVE", "EVAPORATION_INPUT_CURVE", "EVAP_CURVE",
                                                 "EVAPORATION_CURVE"};
constexpr std::string_view rain_value_cards[] = {"RAIN_VALUE", "RAIN", "RAIN_CONSTANT", "PRECIPITATION_CONSTANT",
                                                 "PRECIPITATION_VALUE"};
constexpr std::string_view evap_value_cards[] = {"EVAPORATION_VALUE", "EVAPORATION", "EVAPORATION_CONSTANT"};
constexpr std::string_view hproj_cards[] = {"HORIZONTAL_PROJECTION_BEGIN", "HORIZ_PROJ_BEGIN"};

// End cards of the wind curve and Oceanweather blocks.
constexpr std::string_view wind_curve_end_cards[] = {"WIND_CURVE_END"};
constexpr std::string_view ow_end_cards[] = {"OCEANWEATHER_END"};

// Words read inside the blocks only.
constexpr std::string_view block_words[] = {
    "WIND_FILE", "STATION_NAME", "STATION_PATH", "PRESSURE_FILE", "PRES_FILE", "PRESS_FILE", "FILE",
    "WIND_PRESSURE_FILE", "GRID_PARAM", "GRID_PARAMETERS", "TIME_INCREMENT", "XY_FILE", "COORDINATES_FILE",
    "UNDEFINED_VELOCITY", "VELOCITY_UNDEFINED", "DEFAULT_VELOCITY", "VELOCITY_DEFAULT", "UNDEFINED_PRESSURE",
    "PRESSURE_UNDEFINED", "DEFAULT_PRESSURE", "PRESSURE_DEFAULT", "NAME", "MET_FILE", "METEOROLOGICAL_FILE",
    "WIND_DATASET", "WIND_DATA", "WIND_PATH", "PATH", "WIND_CURVE", "COORDINATES", "LATITUDE_LONGITUDE", "LATITUDE",
    "LONGITUDE", "TIME_SMOOTH_ITER", "SMOOTHING_ITERATIONS", "TIME_SMOOTH_WIDTH", "SMOOTHING_WIDTH",
    "POWER_PARAMETER"};

// One-line cards not in the lists above.
constexpr std::string_view single_cards[] = {
    "WIND_OUT_TIMES_LIST", "WIND_DRAG_COEFFICIENT", "WIND_DRAG_SCALE_FACTOR", "ANEMOMETER_HEIGHT", "WIND_INPUT_CURVE",
    "WIND_SPEED_CURVE", "WIND_DIRECTION_CURVE", "WIND_CURVE_BEGIN", "OCEANWEATHER_WIND_FILE", "OCEANWEATHER_XY_FILE",
    "OCEANWEATHER_BEGIN", "WIND_FLEET_FILE", "STRESS_PRESSURE_SINGLE_FILE"};

// Every word above; a word the readers below compare by hand is a `met_word`
// of these lists.
using met_word =
    qel::listed_word<frame_cards, factor_cards, ambient_cards, pres_curve_cards, ow_pres_cards, single_file_cards,
                     xy_file_cards, grid_param_cards, time_inc_cards, single_begin_cards, single_end_cards,
                     station_begin_cards, station_end_cards, rainevap_curve_cards, rain_curve_cards, evap_curve_cards,
                     rain_value_cards, evap_value_cards, hproj_cards, wind_curve_end_cards, ow_end_cards, block_words,
                     single_cards>;

bool is(std::string_view card, std::initializer_list<met_word> words) { return qel::is_listed(card, words); }

void register_met_card_words() {
  for (Words list :
       {Words(frame_cards),       Words(factor_cards),         Words(ambient_cards),    Words(pres_curve_cards),
        Words(ow_pres_cards),     Words(single_file_cards),    Words(xy_file_cards),    Words(grid_param_cards),
        Words(time_inc_cards),    Words(single_begin_cards),   Words(single_end_cards), Words(station_begin_cards),
        Words(station_end_cards), Words(rainevap_curve_cards), Words(rain_curve_cards), Words(evap_curve_cards),
        Words(rain_value_cards),  Words(evap_value_cards),     Words(hproj_cards),      Words(wind_curve_end_cards),
        Words(ow_end_cards),      Words(block_words),          Words(single_cards)})
    qel::register_card_words(list);
}

// ---- Values of the card just read ------------------------------------------------------

float real_value(std::string_view card) {
  float value = 0.0f;
  qel::read_card_value(card, value);
  return value;
}

int integer_value(std::string_view card) {
  int value = 0;
  qel::read_card_value(card, value);
  return value;
}

// A file name or text as written (at most one card line long).
std::string text_value(std::string_view card) {
  std::string value;
  qel::read_card_path(card, value);
  if (value.size() > static_cast<size_t>(qel::card_line_length)) value.resize(qel::card_line_length);
  return value;
}

// A dataset card into (file, path), the model-parameters file the default
// file and the card-file directory the directory.
void dataset_value(std::string& file, std::string& path) {
  READ_DATASET_CARD(qel::card_unit(), RUN_DATA::params_file, RUN_DATA::flow_path, file, path);
}

// The card's line read again from its start through a list cursor that stays
// on that line.
template <class... T>
void line_values(std::string_view card, T&... items) {
  qel::text::LineFile& unit = qel::card_unit();
  unit.backspace();
  ListCursor cursor(unit);
  cursor.hold_record();
  std::string word;
  ListStatus status = cursor.read(word);
  ((status = status == ListStatus::ok ? cursor.read(items) : status), ...);
  if (status != ListStatus::ok) qel::card_value_missing(card);
}

// The item after the card's first value, on the card's own line (empty
// when the line holds no more); the card file stays after the card's line.
void second_value(std::string& second) {
  qel::text::LineFile& unit = qel::card_unit();
  unit.backspace();
  ListCursor cursor(unit);
  cursor.hold_record();
  std::string word, first;
  if (cursor.read(word) != ListStatus::ok || cursor.read_path(first) != ListStatus::ok ||
      cursor.read_path(second) != ListStatus::ok)
    second.clear();
}

// A speed or direction curve card: a file of extension "h5" names the file
// and the group path, both cards naming the same group; any other file name
// goes to `target` alone. An .h5 file without its group on the line stops
// the run naming the card, its line and the files the two cards take.
void curve_file(std::string_view card, std::string& file, std::string& path, std::string& target) {
  const std::string name = text_value(card);
  if (FILE_EXTENSION(name) != "h5") {
    target = name;
    return;
  }
  std::string group;
  second_value(group);
  if (group.empty())
    qel::card_value_missing(
        card, {"  An .h5 file is followed on the line by the path of its wind group (\"Times\", \"Magnitude\",",
               "  \"Direction\"): " + std::string(card) + " " + name + " <group>", curve_pair_files_line});
  qel::read_card_file_and_path(card, file, path);
}

void frame_value(std::string_view card) {
  std::string word;
  qel::read_card_value(card, word);
  MET_DATA::wind_lagrangian = word.rfind("LAG", 0) == 0;
}

void grid_parameters(std::string_view card) {
  using namespace MET_DATA;
  line_values(card, wind_grid_ny, wind_grid_nx, wind_grid_ymax, wind_grid_xmin, wind_grid_dy, wind_grid_dx);
  check_wind_grid_size(wind_grid_ny, wind_grid_nx, "  Card: " + std::string(card));
  qel::check_card_above(card, wind_grid_dy, 0.0f, "Grid spacing in y");
  qel::check_card_above(card, wind_grid_dx, 0.0f, "Grid spacing in x");
}

// The interval of a single file's snapshots (hours; seconds without a unit
// word). One beyond 1e5 h, eleven years, is a unit mistaken; in seconds it
// may be no number at all. A negative one would place every snapshot before
// the last and leave the wind off; 0 holds the last snapshot read.
constexpr float max_time_increment = 1.0e5f;  // hrs
void time_increment(std::string_view card) {
  MET_DATA::windpres_time_inc = qel::read_card_unit_value("sec", "hrs");
  qel::check_card_range(card, MET_DATA::windpres_time_inc, 0.0f, max_time_increment, "hrs");
}

// 1,000 mm/h, far beyond any rain or evaporation observed: a larger rate is
// a unit mistaken.
constexpr float max_rain_evap_rate = 1.0f;  // m/hr

// The one wind source a card file may give: a wind curve, an Oceanweather
// wind file, a fleet file or a single wind-and-pressure file. Each keeps its
// file in wind_file, so a second source would take over the first one's file
// and be read in the wrong format. Likewise the one pressure source: a
// pressure curve, an Oceanweather pressure file or a single wind-and-pressure
// file, which all keep theirs in pres_file or read it with the wind.
struct met_source {
  int kind = 0;  // 0 none yet
  MET_DATA::met_place place;
};
met_source wind_source_given, pressure_source_given;

constexpr int curve_source = 1, oceanweather_source = 2, fleet_source = 3, single_file_source = 4;

void claim_source(met_source& first, int kind, std::string_view card, std::string_view what,
                  std::string_view rule) {
  const int line = qel::card_unit().line_number();
  if (first.kind != 0 && first.kind != kind) {
    DIAG_ERROR("Two " + std::string(what) + " sources in the card file: " + std::string(card),
               "  First: " + first.place.card + " on line " + std::to_string(first.place.line) + " of the card file",
               "  Again: " + std::string(card) + " on line " + std::to_string(line) + " of the card file",
               std::string(rule));
  }
  if (first.kind == 0) first = met_source{kind, {std::string(card), line}};
}

void claim_wind_source(int kind, std::string_view card) {
  claim_source(wind_source_given, kind, card, "wind", "  Give one wind curve, one wind file or one wind-and-pressure file");
  MET_DATA::wind_source_place = wind_source_given.place;
}

void claim_pressure_source(int kind, std::string_view card) {
  claim_source(pressure_source_given, kind, card, "pressure",
               "  Give one pressure curve, one Oceanweather pressure file or one wind-and-pressure file");
}

// The ambient pressure, read in mb unless a unit word follows, must be one
// the air can have: the range of a valid pressure curve. A value typed in Pa
// without its unit (101325 read as mb) or with a wrong sign would set the
// whole sea metres off.
void ambient_pressure(std::string_view card) {
  using namespace MET_DATA;
  patm_amb = qel::read_card_unit_value("mb", "Pa");
  if (patm_amb >= pres_min && patm_amb <= pres_max) return;
  DIAG_ERROR("Value of card out of range: " + std::string(card), qel::card_line_place(),
             "  Value (Pa): " + qel::text::short_real(patm_amb),
             "  Range (Pa): " + qel::text::short_real(pres_min) + " to " + qel::text::short_real(pres_max),
             "  The ambient pressure (AMBIENT_ATM_PRESSURE, AMBIENT_ATMOSPHERIC_PRESSURE, ATMOSPHERIC_PRESSURE,",
             "  AMB_ATM_PRESSURE, AMB_ATM_PRES) is read in mb unless a unit follows the value");
}

// Longitudes are entered in degrees west.
float west_longitude(float lon) { return lon < 180.0f ? -lon : lon; }

// A station given geographically puts the meteorological coordinates in
// degrees of latitude and longitude (the datum is kept).
void geographic_projection() {
  MET_DATA::met_proj.hsystem = 0;
  MET_DATA::met_proj.hunits = 4;
}

// The cards shared by the one-line form and the wind curve block.
bool common_card(std::string_view card) {
  using namespace MET_DATA;
  if (is_one_of(card, frame_cards)) {
    frame_value(card);
  } else if (is(card, {"WIND_DRAG_COEFFICIENT"})) {
    // A negative drag would drive the water against the wind.
    wind_drag_k = real_value(card);
    qel::check_card_at_least(card, wind_drag_k, 0.0f);
  } else if (is(card, {"WIND_DRAG_SCALE_FACTOR"})) {
    const float factor = real_value(card);
    qel::check_card_at_least(card, factor, 0.0f);
    wind_drag_k = 0.4f * factor;
  } else if (is_one_of(card, factor_cards)) {
    // A negative factor would turn every wind round.
    wind_factor = real_value(card);
    qel::check_card_at_least(card, wind_factor, 0.0f);
    wind_factor_place = {std::string(card), qel::card_unit().line_number()};
  } else if (is(card, {"ANEMOMETER_HEIGHT"})) {
    // The wind is carried to 10 m by (10 / height)^(1/7).
    anemometer_height = qel::read_card_unit_value("m", "m");
    qel::check_card_above(card, anemometer_height, 0.0f);
    anemometer_place = {std::string(card), qel::card_unit().line_number()};
  } else {
    return false;
  }
  return true;
}

// ---- Blocks ----------------------------------------------------------------------------

// Reads the lines after a begin card up to one of `end_words`. Each line's
// first word goes to `line` (blank and comment lines passed over), which
// returns false for a word the block does not know: said once per word, with
// its line and the block's begin card as written.
void read_block(std::string_view begin_word, Words end_words, const std::function<bool(const std::string&)>& line) {
  qel::text::LineFile& unit = qel::card_unit();
  const int begin_line = unit.line_number();
  std::string written;
  qel::text::read_list(unit.current(), written);
  written = std::string(qel::trim_right(qel::card_word(written)));
  std::string record;
  for (;;) {
    if (!unit.read(record)) {
      DIAG_WARNING("Missing card: " + std::string(*end_words.begin()),
                   qel::text::free_line({"  Block " + std::string(begin_word) + " opened on line", begin_line,
                                         " of the card file ends with the file"}));
      return;
    }
    std::string word;
    if (qel::text::read_list(std::string_view(record), word) != ListStatus::ok || word.empty()) continue;
    word = std::string(qel::trim_right(qel::card_word(word)));
    if (word[0] == '!' || word[0] == '#') continue;
    if (is_one_of(word, end_words)) return;
    if (is_one_of(word, hproj_cards)) {
      HPROJ_BLOCK(unit, MET_DATA::met_proj);
    } else if (!line(word) && qel::first_unknown_block_card(word)) {
      DIAG_WARNING("Card " + word + " not found in block " + std::string(begin_word),
                   qel::block_line_place(unit.line_number(), written, begin_line));
    }
  }
}

}  // namespace

void WIND_CURVE_BLOCK() {
  using namespace MET_DATA;
  wind_curve_on = true;
  read_block("WIND_CURVE_BEGIN", wind_curve_end_cards, [](const std::string& card) {
    if (is(card, {"WIND_FILE"})) {
      dataset_value(wind_file, wind_path);
      if (wind_file.empty()) {
        wind_file = wind_path;
        wind_path.clear();
      }
    } else if (is(card, {"STATION_NAME"})) {
      wind_file = text_value(card);
    } else if (is(card, {"STATION_PATH"})) {
      wind_path = text_value(card);
    } else if (is(card, {"AMBIENT_ATM_PRESSURE", "AMBIENT_ATMOSPHERIC_PRESSURE", "ATMOSPHERIC_PRESSURE"})) {
      ambient_pressure(card);
    } else {
      return common_card(card);
    }
    return true;
  });
  // Station files are looked for in the card-file directory by default.
  if (wind_path.empty()) wind_path = RUN_DATA::flow_path;
}

void OCEANWEATHER_BLOCK() {
  using namespace MET_DATA;
  windpres_field_type = 0;
  read_block("OCEANWEATHER_BEGIN", ow_end_cards, [](const std::string& card) {
    if (is(card, {"WIND_FILE"})) {
      claim_wind_source(oceanweather_source, card);
      wind_file = text_value(card);
      windpres_field_on = true;
    } else if (is(card, {"PRESSURE_FILE", "PRES_FILE", "PRESS_FILE"})) {
      claim_pressure_source(oceanweather_source, card);
      pres_file = text_value(card);
      pres_field_on = true;
    } else {
      return false;
    }
    return true;
  });
}

void WIND_PRESSURE_BLOCK() {
  using namespace MET_DATA;
  windpres_field_on = true;
  pres_field_on = true;
  windpres_field_type = 6;
  read_block("WIND_PRESSURE_BEGIN", single_end_cards, [](const std::string& card) {
    if (is(card, {"FILE", "WIND_PRESSURE_FILE"})) {
      wind_file = text_value(card);
    } else if (is(card, {"GRID_PARAM", "GRID_PARAMETERS"})) {
      grid_parameters(card);
    } else if (is(card, {"TIME_INCREMENT"})) {
      time_increment(card);
    } else if (is(card, {"XY_FILE", "COORDINATES_FILE"})) {
      windpres_xy_file = text_value(card);
      windpres_xy_on = true;
    } else if (is(card, {"UNDEFINED_VELOCITY", "VELOCITY_UNDEFINED"})) {
      wind_undef = real_value(card);
    } else if (is(card, {"DEFAULT_VELOCITY", "VELOCITY_DEFAULT"})) {
      wind_default = real_value(card);
    } else if (is(card, {"UNDEFINED_PRESSURE", "PRESSURE_UNDEFINED"})) {
      pres_undef = real_value(card);
    } else if (is(card, {"DEFAULT_PRESSURE", "PRESSURE_DEFAULT"})) {
      pres_default = real_value(card);
      pres_default_given = true;
    } else {
      return false;
    }
    return true;
  });
}

void MET_STATION_BLOCK() {
  using namespace MET_DATA;
  metsta_on = true;
  ++nmetsta;
  met_station.resize_keep(nmetsta);
  met_station(nmetsta) = met_station_rec{};
  {
    met_station_rec& s = met_station(nmetsta);
    qel::text::read_list(qel::card_unit().current(), s.block_card);
    s.block_card = std::string(qel::trim_right(qel::card_word(s.block_card)));
    s.block_line = qel::card_unit().line_number();
  }
  read_block("MET_STATION_BEGIN", station_end_cards, [](const std::string& card) {
    met_station_rec& s = met_station(nmetsta);
    if (is(card, {"NAME", "STATION_NAME"})) {
      s.name = text_value(card);
      if (s.name.size() > 100) s.name.resize(100);
    } else if (is(card, {"MET_FILE", "METEOROLOGICAL_FILE", "FILE", "WIND_DATASET", "WIND_DATA"})) {
      s.file = text_value(card);
      s.file_card = card;
      s.file_line = qel::card_unit().line_number();
    } else if (is(card, {"WIND_PATH", "PATH"})) {
      s.path = text_value(card);
    } else if (is(card, {"WIND_INPUT_CURVE", "WIND_CURVE"})) {
      qel::read_card_file_and_path(card, s.file, s.path);
    } else if (is(card, {"WIND_SPEED_CURVE"})) {
      curve_file(card, s.file, s.path, s.file);
    } else if (is(card, {"WIND_DIRECTION_CURVE"})) {
      curve_file(card, s.file, s.path, s.path);
    } else if (is(card, {"COORDINATES", "LATITUDE_LONGITUDE", "LATITUDE", "LONGITUDE"})) {
      if (is(card, {"COORDINATES"})) {
        line_values(card, s.xsta, s.ysta);
      } else if (is(card, {"LATITUDE_LONGITUDE"})) {
        float lat = 0.0f, lon = 0.0f;
        line_values(card, lat, lon);
        s.lat = lat;
        s.lon = west_longitude(lon);
        geographic_projection();
      } else if (is(card, {"LATITUDE"})) {
        s.lat = real_value(card);
        geographic_projection();
      } else {
        s.lon = west_longitude(real_value(card));
        geographic_projection();
      }
      s.position_card = card;
      s.position_line = qel::card_unit().line_number();
      s.position_value = qel::card_value_as_written(s.position_line, qel::card_unit());
    } else if (is_one_of(card, factor_cards)) {
      s.wind_factor = real_value(card);
      qel::check_card_at_least(card, s.wind_factor, 0.0f, "Station " + std::to_string(nmetsta));
      s.factor_card = card;
      s.factor_line = qel::card_unit().line_number();
    } else if (is(card, {"ANEMOMETER_HEIGHT"})) {
      s.anemometer_height = qel::read_card_unit_value("m", "m");
      qel::check_card_above(card, s.anemometer_height, 0.0f, "Station " + std::to_string(nmetsta));
    } else if (is(card, {"TIME_SMOOTH_ITER", "SMOOTHING_ITERATIONS"})) {
      s.smooth_iter = integer_value(card);
    } else if (is(card, {"TIME_SMOOTH_WIDTH", "SMOOTHING_WIDTH"})) {
      s.smooth_width = integer_value(card);
      if (s.smooth_width % 2 == 0) ++s.smooth_width;  // a window centred on its sample
    } else if (is(card, {"POWER_PARAMETER"})) {
      s.power = std::clamp(real_value(card), 1.0f, 5.0f);
    } else {
      return false;
    }
    return true;
  });
}

void MET_DEFAULT() {
  using namespace MET_DATA;
  register_met_card_words();
  wind_source_given = pressure_source_given = met_source{};
  wind_source_place = station_place = met_place{};
  speed_curve_place = direction_curve_place = met_place{};
  wind_factor_place = anemometer_place = met_place{};
  wind_curve_on = pres_curve_on = windpres_field_on = pres_field_on = false;
  qel::met::atmospheric_heads = nullptr;  // a field's heads belong to its run's grid
  qel::met::atmospheric_anomaly = nullptr;
  metsta_on = rainevap_on = wind_lagrangian = windpres_xy_on = false;
  rhoa_rhow = 0.0012f;
  anemometer_height = 10.0f;
  wind_factor = 1.0f;
  wind_drag_k = 0.4f;
  patm_amb = 101325.0f;
  wind_curve_u = wind_curve_v = 0.0f;
  tauwind_curve_x = tauwind_curve_y = 0.0f;
  nwind_curve = 0;
  wind_curve_hint = 1;
  npres_curve = 0;
  pres_curve_hint = 1;
  nmetsta = 0;
  metsta_starts_checked = false;
  wind_curve_span_checked = false;
  windpres_field_type = 0;
  wind_grid_ny = wind_grid_nx = 0;
  wind_grid_ymax = wind_grid_xmin = wind_grid_dy = wind_grid_dx = 0.0f;
  windpres_time_inc = 0.0f;
  DEFAULT_PROJECTION(met_proj);
  wind_time0 = wind_time1 = pres_time0 = pres_time1 = -1.0f;
  wind_undef = -9999.0f;
  wind_min = -100.0f;
  wind_max = 100.0f;
  wind_default = 0.0f;
  pres_undef = -9999.0f;
  pres_min = 85000.0f;  // below any sea-level pressure observed, so a storm's low is kept
  pres_max = 110000.0f;
  pres_default = -9999.0f;
  pres_default_given = false;
  rain_rate = evap_rate = 0.0f;
  for (std::string* s : {&wind_file, &wind_path, &pres_file, &pres_path, &windpres_xy_file, &wind_intp_file,
                         &rainevap_file, &rain_file, &evap_file})
    s->clear();
  for (std::vector<float>* v :
       {&wind_curve_times, &wind_curve_useries, &wind_curve_vseries, &pres_curve_times, &pres_curve_values})
    v->clear();
  met_station.deallocate();
  metsta_wgt.deallocate();
  for (qel::Array1<float>* a : {&wind_u, &wind_v, &tauwindx, &tauwindy, &wind_coef, &pressatm, &dpatmx, &dpatmy})
    a->deallocate();
}

void MET_CARDS(std::string_view card_in, bool& found) {
  using namespace MET_DATA;
  const std::string card(qel::trim_right(card_in));
  found = true;
  if (is(card, {"WIND_OUT_TIMES_LIST"})) {
    // The time list of the meteorological output group, kept with the output settings.
    OUTPUT_LIST_CARD(card, OUTPUT_DATA::grp_met);
  } else if (common_card(card)) {
  } else if (is_one_of(card, ambient_cards)) {
    ambient_pressure(card);
  } else if (is(card, {"WIND_INPUT_CURVE"})) {
    claim_wind_source(curve_source, card);
    dataset_value(wind_file, wind_path);
    wind_curve_on = true;
  } else if (is(card, {"WIND_SPEED_CURVE"})) {
    claim_wind_source(curve_source, card);
    speed_curve_place = {card, qel::card_unit().line_number()};
    curve_file(card, wind_file, wind_path, wind_file);
    wind_curve_on = true;
  } else if (is(card, {"WIND_DIRECTION_CURVE"})) {
    claim_wind_source(curve_source, card);
    direction_curve_place = {card, qel::card_unit().line_number()};
    curve_file(card, wind_file, wind_path, wind_path);
    wind_curve_on = true;
  } else if (is(card, {"WIND_CURVE_BEGIN"})) {
    claim_wind_source(curve_source, card);
    WIND_CURVE_BLOCK();
  } else if (is_one_of(card, pres_curve_cards)) {
    claim_pressure_source(curve_source, card);
    dataset_value(pres_file, pres_path);
    pres_curve_on = true;
  } else if (is(card, {"OCEANWEATHER_WIND_FILE"})) {
    claim_wind_source(oceanweather_source, card);
    wind_file = text_value(card);
    windpres_field_on = true;
    windpres_field_type = 0;
  } else if (is_one_of(card, ow_pres_cards)) {
    claim_pressure_source(oceanweather_source, card);
    pres_file = text_value(card);
    pres_field_on = true;
    windpres_field_type = 0;
  } else if (is(card, {"OCEANWEATHER_XY_FILE"})) {
    windpres_xy_file = text_value(card);
    windpres_xy_on = true;
    windpres_field_type = 0;
  } else if (is(card, {"OCEANWEATHER_BEGIN"})) {
    OCEANWEATHER_BLOCK();
  } else if (is(card, {"WIND_FLEET_FILE"})) {
    claim_wind_source(fleet_source, card);
    wind_file = text_value(card);
    windpres_field_on = true;
    pres_field_on = false;
    windpres_field_type = 3;
  } else if (is_one_of(card, single_file_cards) || is(card, {"STRESS_PRESSURE_SINGLE_FILE"})) {
    claim_wind_source(single_file_source, card);
    claim_pressure_source(single_file_source, card);
    wind_file = text_value(card);
    windpres_field_on = true;
    pres_field_on = true;
    windpres_field_type = is(card, {"STRESS_PRESSURE_SINGLE_FILE"}) ? 7 : 6;
  } else if (is_one_of(card, xy_file_cards)) {
    windpres_xy_file = text_value(card);
    windpres_xy_on = true;
  } else if (is_one_of(card, grid_param_cards)) {
    grid_parameters(card);
  } else if (is_one_of(card, time_inc_cards)) {
    time_increment(card);
  } else if (is_one_of(card, single_begin_cards)) {
    claim_wind_source(single_file_source, card);
    claim_pressure_source(single_file_source, card);
    WIND_PRESSURE_BLOCK();
  } else if (is_one_of(card, station_begin_cards)) {
    if (station_place.line == 0) station_place = met_place{card, qel::card_unit().line_number()};
    MET_STATION_BLOCK();
  } else if (is_one_of(card, rainevap_curve_cards)) {
    rainevap_file = text_value(card);
    rainevap_on = true;
  } else if (is_one_of(card, rain_curve_cards)) {
    rain_file = text_value(card);
    rainevap_on = true;
  } else if (is_one_of(card, evap_curve_cards)) {
    evap_file = text_value(card);
    rainevap_on = true;
  } else if (is_one_of(card, rain_value_cards)) {
    rain_rate = qel::read_card_unit_value("m/hr", "m/hr");
    qel::check_card_range(card, rain_rate, -max_rain_evap_rate, max_rain_evap_rate);
    rainevap_on = true;
  } else if (is_one_of(card, evap_value_cards)) {
    evap_rate = qel::read_card_unit_value("m/hr", "m/hr");
    qel::check_card_range(card, evap_rate, -max_rain_evap_rate, max_rain_evap_rate);
    rainevap_on = true;
  } else {
    found = false;
  }
}
