// The modeller's reference held to the runs, and the stops that say what to
// change: each row is a case a modeller writes from README.md and
// docs/cards-and-files.md, run through qel, beside its valid neighbour (the
// same case as the page means it), which runs to its end without the message.
//
// A row stops the run (exit status 1, its message from "ERROR: " on) or goes
// on with a warning (exit status 0, from "WARNING: " on); its message stands
// on the console and in the diagnostic file. A '@' in a message line stands
// for the case's directory; `line("CARD")` gives the line of a card in the
// row's card file.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "boundary/parent_fixture.h"
#include "support/run_helpers.h"
#include "support/run_program.h"

using qel::test::read_file;

namespace {

std::string example(const std::string& name) { return read_file(std::string(QEL_SOURCE_DIR) + "/examples/" + name); }

void copy_example(const qel::test::TempDir& dir, const std::string& folder, const std::vector<std::string>& files) {
  for (const std::string& f : files)
    std::filesystem::copy_file(std::string(QEL_SOURCE_DIR) + "/examples/" + folder + "/" + f, dir.file(f));
}

// `text` with its first line that begins with `head` replaced by `line`
// (removed when `line` is empty).
std::string with_line(std::string text, const std::string& head, const std::string& line) {
  const size_t at = text.rfind("\n" + head) + 1;
  EXPECT_GT(at, 0u) << head;
  const size_t end = text.find('\n', at);
  text.replace(at, end + 1 - at, line.empty() ? std::string() : line + "\n");
  return text;
}

// The bundled bay, half an hour long, read as "run.qelcards" (its grid named).
std::string bay() {
  std::string cards = with_line(example("bay/bay.qelcards"), "DURATION_RUN", "DURATION_RUN 0.5 hrs");
  return with_line(cards, "QEL_VERSION", "QEL_VERSION 1.0\nTELESCOPING bay.tel");
}
void bay_files(const qel::test::TempDir& dir) { copy_example(dir, "bay", {"bay.tel", "bay.bid"}); }

// The bay with its tide taken from the tidal database `name`.
std::string bay_database(const std::string& name) {
  const std::string cards = bay();
  const size_t from = cards.find("  WSE_BEGIN"), to = cards.find("BOUNDARY_END");
  return cards.substr(0, from) +
         "  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL_DATABASE\n  WSE_END\n  TIDAL_DATABASE_BEGIN\n    NAME " + name +
         "\n    PATH .\n  TIDAL_DATABASE_END\n" + cards.substr(to);
}

// The bundled harbour, six minutes long.
std::string harbour() {
  std::string cards = with_line(example("harbour/harbour.qelcards"), "DURATION_RUN", "DURATION_RUN 0.1 hrs");
  return with_line(cards, "QEL_VERSION", "QEL_VERSION 1.0\nTELESCOPING harbour.tel");
}
void harbour_files(const qel::test::TempDir& dir) {
  copy_example(dir, "harbour", {"harbour.tel", "harbour_strings.h5", "wspd.xys", "wdir.xys"});
}

// A channel of 10 x 3 cells of 100 m, 2 m deep at the west and 0.25 m deeper
// a column, fed 5 m^3/s through its west column for half an hour; `more`
// cards follow.
std::string channel(const std::string& more = {}) {
  return "QEL_VERSION 1.0\nSTARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 300 sec\n"
         "DURATION_RUN 0.5 hrs\nDURATION_RAMP 0.1 hrs\nMANNINGS_N_CONSTANT 0.025\nTELESCOPING chan.tel\n"
         "BOUNDARY_BEGIN\n  CELLSTRING chan.bid 1\n  FLUX_BEGIN\n    FLUX_VALUE 5 m^3/s\n  FLUX_END\n"
         "BOUNDARY_END\n" +
         more;
}
void channel_files(const qel::test::TempDir& dir) {
  std::ostringstream tel;
  tel << "channel\n0.0 0.0 0.0 30\n";
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 10; ++i) {
      const int id = i + 10 * (j - 1);
      tel << id << " " << 100 * i - 50 << " " << 100 * j - 50 << " 100 100 " << (j < 3 ? id + 10 : 0) << " 0 "
          << (i < 10 ? id + 1 : 0) << " 0 " << (j > 1 ? id - 10 : 0) << " 0 " << (i > 1 ? id - 1 : 0) << " 0 "
          << 2.0 + 0.25 * (i - 1) << "\n";
    }
  dir.write("chan.tel", tel.str());
  dir.write("chan.bid", "1\n3\n1 11 21\n");
}

// The channel's sand: two classes, and a bed layer whose lines follow.
std::string two_classes(const std::string& layer) {
  return channel("CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 2 0.1 0.2\n" + layer);
}
const std::string layer_of_halves =
    "BED_LAYER_BEGIN\n  LAYER 1\n  THICKNESS 0.5\n  FRACTIONS 2 0.5 0.5\nBED_LAYER_END\n";

// A station file of the run's day: two header lines, a west wind of 5 m/s
// every hour.
void station_files(const qel::test::TempDir& dir) {
  channel_files(dir);
  std::string text = "buoy\nyear mo dy hr mn dir spd\n";
  for (int h = 0; h < 24; ++h) text += "2011 07 21 " + std::to_string(h) + " 00 270.0 5.0 0 0 0 0 0 0\n";
  dir.write("buoyh2011.txt", text);
}
std::string station(const std::string& lines) {
  return channel("MET_STATION_BEGIN\n  NAME buoy\n" + lines + "MET_STATION_END\n");
}

// The Cartesian grid of docs/cards-and-files.md as h5py writes it (no
// attributes but those the page names), 10 x 3 cells of 100 m: "page.h5"
// with the depth group's "Grouptype", "bare.h5" without it.
void write_page_grid(const std::string& file, bool grouptype) {
  const hid_t f = H5Fcreate(file.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  const auto text_attribute = [](hid_t at, const char* name, const std::string& value) {
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, value.size() + 1);
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t a = H5Acreate2(at, name, type, space, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(a, type, value.c_str());
    H5Aclose(a);
    H5Sclose(space);
    H5Tclose(type);
  };
  const auto dataset = [&](const char* path, hid_t type, std::vector<hsize_t> dims, const void* values) {
    const hid_t lcpl = H5Pcreate(H5P_LINK_CREATE);
    H5Pset_create_intermediate_group(lcpl, 1);
    const hid_t space = H5Screate_simple(static_cast<int>(dims.size()), dims.data(), nullptr);
    const hid_t d = H5Dcreate2(f, path, type, space, lcpl, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(d, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values);
    H5Dclose(d);
    H5Sclose(space);
    H5Pclose(lcpl);
  };
  text_attribute(f, "File Type", "Xmdf");
  std::vector<float> ci, cj, depth;
  for (int i = 1; i <= 10; ++i) ci.push_back(100.0f * static_cast<float>(i));
  for (int j = 1; j <= 3; ++j) cj.push_back(100.0f * static_cast<float>(j));
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 10; ++i) depth.push_back(2.0f + 0.25f * static_cast<float>(i - 1));
  const std::vector<int> types(30, 1);
  const double times[] = {0.0};
  dataset("/Grid/CoordsI", H5T_NATIVE_FLOAT, {10}, ci.data());
  dataset("/Grid/CoordsJ", H5T_NATIVE_FLOAT, {3}, cj.data());
  dataset("/Grid/PROPERTIES/CellTypes", H5T_NATIVE_INT, {30}, types.data());
  dataset("/Grid/Datasets/Depth/Times", H5T_NATIVE_DOUBLE, {1}, times);
  dataset("/Grid/Datasets/Depth/Values", H5T_NATIVE_FLOAT, {1, 30}, depth.data());
  if (grouptype) {
    const hid_t g = H5Gopen2(f, "/Grid/Datasets/Depth", H5P_DEFAULT);
    text_attribute(g, "Grouptype", "DATASET SCALAR");
    H5Gclose(g);
  }
  H5Fclose(f);
}
void page_grids(const qel::test::TempDir& dir) {
  channel_files(dir);
  write_page_grid(dir.file("page.h5"), true);
  write_page_grid(dir.file("bare.h5"), false);
}
// The channel on the grid of `file`, its string the west column.
std::string on_grid(const std::string& file) {
  std::string cards = with_line(channel(), "TELESCOPING", "GRID_FILE " + file);
  return with_line(cards, "GRID_FILE",
                   "GRID_FILE " + file + "\nBATHYMETRY_DATASET " + file +
                       " Grid/Datasets/Depth\nGRID_CELL_TYPES Grid/PROPERTIES/CellTypes");
}

// ---- Dates read from cards and files, and the times of a parent run ----

// The channel started on 29 February 2012, `more` cards following.
std::string leap_channel(const std::string& more = {}) {
  return with_line(channel(more), "STARTING_DATE_TIME", "STARTING_DATE_TIME 2012-02-29 00:00:00");
}
// Two wind series of a station for the leap day's channel, a west wind of
// 5 m/s: "feb30.tsd" dated 30 February 2012, "feb29.tsd" 29 February.
void dated_wind_files(const qel::test::TempDir& dir) {
  channel_files(dir);
  for (const char* day : {"29", "30"})
    dir.write(std::string("feb") + day + ".tsd",
              std::string("WIND buoy 3 2 \"02/") + day + "/2012 00:00:00\"\n0 5.0 270.0\n7200 5.0 270.0\n");
}
// The leap day's channel with a hot-start file of its first half hour
// beside it ("first.h5").
void hot_started_files(const qel::test::TempDir& dir) {
  channel_files(dir);
  dir.write("first.qelcards", leap_channel("HOT_START_TIME 0.5 hrs\nHOT_START_FILE first.h5\n"));
  const auto first = qel::test::run_program(qel::test::qel_program(), {dir.file("first.qelcards")}, "", dir.dir());
  ASSERT_EQ(first.exit_status, 0) << first.output;
}
std::string continued(const std::string& date) {
  return leap_channel("INITIAL_CONDITION_FILE first.h5\nINITIAL_CONDITION_DATE_TIME " + date + "\n");
}
// The channel's west column nested in a parent run of 12 x 6 cells of 100 m
// under it, on 1 January 2010: "swapped" writes its levels at hours 1, 0, 2
// and 3, "sound" at 0, 1, 2 and 3.
void parent_files(const qel::test::TempDir& dir) {
  channel_files(dir);
  for (const char* name : {"swapped", "sound"}) {
    qel::test::ParentRun p;
    p.name = name;
    p.ni = 12;
    p.hours = p.name == "swapped" ? std::vector<double>{1, 0, 2, 3} : std::vector<double>{0, 1, 2, 3};
    p.level = [](float, float, double t) { return 0.1f * static_cast<float>(t); };
    qel::test::write_parent_run(dir, p);
  }
}
std::string nested_channel(const std::string& parent) {
  std::string cards = with_line(channel(qel::test::utm_block), "STARTING_DATE_TIME",
                                "STARTING_DATE_TIME 2010-01-01 00:00:00");
  const size_t from = cards.find("  FLUX_BEGIN"), to = cards.find("BOUNDARY_END");
  return cards.substr(0, from) + "  WSE_BEGIN\n    WSE_NEST\n  WSE_END\n  PARENT_BEGIN\n    CONTROL_FILE " + parent +
         ".qelcards\n" + qel::test::utm_block + "  PARENT_END\n" + cards.substr(to);
}
const std::string calendar_line = "  Not a date of the calendar: month 01 to 12, a day of its month, hour 00 to 23, year from 1";

// ---- This round's: a nested boundary without its parent, series that do not
// cover the run, windows and records no run can use, stations without a
// projection ----

// The nested channel whose parent block is left out ("none"), written after
// BOUNDARY_END ("after"), or begun by a slipped word ("PARENT_BEGN").
std::string parentless_channel(const std::string& how) {
  std::string cards = nested_channel("sound");
  const size_t from = cards.find("  PARENT_BEGIN"), to = cards.find("  PARENT_END\n") + 13;
  if (how == "PARENT_BEGN") return cards.replace(from, 14, "  PARENT_BEGN");
  const std::string block = cards.substr(from, to - from);
  cards.erase(from, to - from);
  if (how == "after") cards.insert(cards.find("BOUNDARY_END\n") + 13, block);
  return cards;
}
std::vector<std::string> parentless(const std::function<std::string(const std::string&)>& line, bool after) {
  std::vector<std::string> lines = {
      "Nested boundary without its parent run",
      "  Boundary block on line " + line("BOUNDARY_BEGIN") + " of the card file, cell string chan.bid 1",
      "  WSE_NEST on line " + line("WSE_NEST") +
          " takes the boundary's values from a parent run, and the block names none"};
  if (after)
    lines.push_back("  The PARENT_BEGIN block on line " + line("PARENT_BEGIN") +
                    " stands outside every boundary block");
  lines.push_back("  Name the parent run in a PARENT_BEGIN ... PARENT_END block inside the BOUNDARY_BEGIN block,");
  lines.push_back("  after its WSE_BEGIN block");
  return lines;
}

// Wind series of the channel's day in .tsd files, a west wind of 5 m/s:
// "whole.tsd" over the day, "late.tsd" from 0:20, "early.tsd" to 0:15,
// "year1.tsd" dated 1 January of year 1 (its times an hour apart).
void wind_series_files(const qel::test::TempDir& dir) {
  channel_files(dir);
  const auto tsd = [&](const std::string& name, const std::string& date, const std::string& last) {
    dir.write(name, "WIND buoy 3 2 \"" + date + "\"\n0 5.0 270.0\n" + last + " 5.0 270.0\n");
  };
  tsd("whole.tsd", "07/21/2011 00:00:00", "86400");
  tsd("late.tsd", "07/21/2011 00:20:00", "86400");
  tsd("early.tsd", "07/21/2011 00:00:00", "900");
  tsd("year1.tsd", "01/01/0001 00:00:00", "3600");
}
std::string station_from(const std::string& file) { return station("  MET_FILE " + file + "\n"); }

// The station file of the channel's day with its first record one number
// short ("buoyh2011.txt", the whole one beside it as "capeh2011.txt").
void short_record_files(const qel::test::TempDir& dir) {
  station_files(dir);
  std::string text = read_file(dir.file("buoyh2011.txt"));
  dir.write("capeh2011.txt", text);
  const size_t first = text.find("2011 07 21 0 00"), end = text.find('\n', first);
  text.replace(first, end - first, "2011 07 21 0 00 270.0 5.0 0 0 0 0 0");
  dir.write("buoyh2011.txt", text);
}

// Two stations of the channel placed by `card`.
std::string two_placed_stations(const std::string& card, const std::string& buoy, const std::string& cape) {
  return channel("MET_STATION_BEGIN\n  NAME buoy\n  " + card + " " + buoy + "\nMET_STATION_END\n"
                 "MET_STATION_BEGIN\n  NAME cape\n  " + card + " " + cape + "\nMET_STATION_END\n");
}
void two_station_files(const qel::test::TempDir& dir) {
  station_files(dir);
  dir.write("capeh2011.txt", read_file(dir.file("buoyh2011.txt")));
}

struct Row {
  std::string name;
  std::function<void(const qel::test::TempDir&)> files;
  std::string cards;      // the case
  std::string neighbour;  // the case as the page means it: runs without the message
  int exit_status;        // 1: a stop ("ERROR: "); 0: a warning ("WARNING: ")
  std::function<std::vector<std::string>(const std::function<std::string(const std::string&)>& line)> message;
};

// The line number of the first line of `cards` that begins with `word`.
std::string line_of(const std::string& cards, const std::string& word) {
  std::istringstream in(cards);
  int n = 0;
  for (std::string text; std::getline(in, text);) {
    ++n;
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos || text.compare(first, word.size(), word) != 0) continue;
    const size_t after = first + word.size();
    if (after == text.size() || text[after] == ' ') return std::to_string(n);
  }
  ADD_FAILURE() << "no card " << word;
  return "?";
}

const std::string date_form = "  A date and time are written yyyy-mm-dd hh:mm:ss, as 2011-07-21 08:30:00";
const std::string curve_pair =
    "  WIND_SPEED_CURVE names an XYS curve file (.xys) of speeds, WIND_DIRECTION_CURVE one of directions";

// ---- Statistics windows carried by a hot start; stations off the grid ----

// The channel with a window of each of its kinds from 0 to 0.5 h, a sample
// every 0.25 h (with sediment: the flow's and the sediment's).
const std::string half_hour_window = "GLOBAL_STATISTICS 0 0.5 0.25\n";
std::string sand(const std::string& more) {
  return "CALC_SEDIMENT_TRANSPORT ON\nMULTIPLE_GRAIN_SIZES 2 0.1 0.2\n" + layer_of_halves + more;
}
// The channel with sand and the window run whole, its hot start written at
// 0.25 h ("Hot_Start.h5", one sample of each window taken, at 0 h); and a
// copy of it ("damaged.h5") whose flow window holds two samples.
void windowed_hot_start(const qel::test::TempDir& dir) {
  channel_files(dir);
  dir.write("whole.qelcards", channel(sand(half_hour_window + "HOT_START_TIME 0.25\n")));
  const auto whole = qel::test::run_program(qel::test::qel_program(), {dir.file("whole.qelcards")}, "", dir.dir());
  ASSERT_EQ(whole.exit_status, 0) << whole.output;
  std::filesystem::copy_file(dir.file("Hot_Start.h5"), dir.file("damaged.h5"));
  const hid_t f = H5Fopen(dir.file("damaged.h5").c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  const hid_t d = H5Dopen2(f, "/Restart/Statistics/Flow_nsamples", H5P_DEFAULT);
  const int two = 2;
  EXPECT_GE(H5Dwrite(d, H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, &two), 0);
  H5Dclose(d);
  H5Fclose(f);
}
// The half hour continued from the hot start `file` at 0.25 h.
std::string continued_from(const std::string& file, const std::string& more) {
  return channel("INITIAL_CONDITION_FILE " + file + "\n" + more);
}
const std::string window_not_continued =
    "The hot start file carries statistics windows this run does not continue";
const std::string repeat_the_card =
    "  Their samples are dropped; repeat each window's card (start, end and interval in hours) to write it whole";

// The stations of the channel, each a west wind every hour of the run's day:
// "buoy" of 5 m/s and "cape" of 9 m/s from 0 h, "late" of 5 m/s from 0:20.
void station_pair_files(const qel::test::TempDir& dir) {
  channel_files(dir);
  for (const auto& [name, speed, minute] : {std::tuple<std::string, std::string, std::string>{"buoy", "5.0", "00"},
                                            {"cape", "9.0", "00"}, {"late", "5.0", "20"}}) {
    std::string text = name + "\nyear mo dy hr mn dir spd\n";
    for (int h = 0; h < 24; ++h)
      text += "2011 07 21 " + std::to_string(h) + " " + minute + " 270.0 " + speed + " 0 0 0 0 0 0\n";
    dir.write(name + "h2011.txt", text);
  }
}
// The channel on a projected coast, its origin at (400000, 4300000): the
// station `first` at `at` and "cape" at `cape`.
std::string coast_stations(const std::string& first, const std::string& at, const std::string& cape) {
  return channel("GRID_ORIGIN_X 400000\nGRID_ORIGIN_Y 4300000\nMET_STATION_BEGIN\n  NAME " + first +
                 "\n  COORDINATES " + at + "\nMET_STATION_END\nMET_STATION_BEGIN\n  NAME cape\n  COORDINATES " + cape +
                 "\nMET_STATION_END\n");
}

std::vector<Row> rows() {
  const std::string start = bay();
  return {
      // ---- The reference's silent and wrong lines ----
      {"XMDF grid written from the page's layout, its depth group without Grouptype", page_grids, on_grid("bare.h5"),
       on_grid("page.h5"), 1,
       [](auto) -> std::vector<std::string> {
         return {"Problem reading grid file", "  File: @bare.h5", "  Object: Grid/Datasets/Depth",
                 "  The group has no attribute \"Grouptype\"",
                 "  The depth group carries the attribute \"Grouptype\" = \"DATASET SCALAR\""};
       }},
      {"station file named by MET_FILE", station_files, station("  MET_FILE buoyh2011.txt\n"), station(""), 1,
       [](auto line) -> std::vector<std::string> {
         return {"No data in meteorological time series: @buoyh2011.txt",
                 "  MET_FILE on line " + line("MET_FILE") +
                     " of the card file, in the MET_STATION_BEGIN block of line " + line("MET_STATION_BEGIN"),
                 "  A station's MET_FILE is an .h5 file (with WIND_PATH, its group), a .tsd file or an .xys file",
                 "  Yearly station files <name>hYYYY.txt are found by the block's NAME <name> alone, in the",
                 "  directory its WIND_PATH gives (the card file's without one)"};
       }},
      {"predicted current asked for without the predictor step", bay_files,
       with_line(start, "VEL_OUT_TIMES_LIST", "VEL_OUT_TIMES_LIST 1\nPRED_CUR_VEL_OUTPUT ON"), start, 0,
       [](auto) -> std::vector<std::string> {
         return {"No predicted fields are computed; these datasets are not written:", "  Predicted_Current_Velocity",
                 "  The cards that ask for predicted output have no effect, with PREDICTOR_CORRECTOR ON or OFF"};
       }},

      // ---- Stops that say what to fix ----
      {"derivative method given as a number", bay_files,
       with_line(start, "MANNINGS_N_CONSTANT", "MANNINGS_N_CONSTANT 0.025\nSPATIAL_DERIVATIVE_METHOD 3"),
       with_line(start, "MANNINGS_N_CONSTANT", "MANNINGS_N_CONSTANT 0.025\nSPATIAL_DERIVATIVE_METHOD CBGG"), 1,
       [](auto line) -> std::vector<std::string> {
         return {"Invalid spatial derivative method or scheme",
                 "  Card: SPATIAL_DERIVATIVE_METHOD",
                 "  Line " + line("SPATIAL_DERIVATIVE_METHOD") + " of the card file",
                 "  Value: 3",
                 "  Use CBGG, CBGGCR, CBWLSFS or CBFD, or one of their long names, in capitals",
                 "  The method is given by its name; numbers are not taken"};
       }},
      {"two classes and a bed layer of three fractions", channel_files,
       two_classes(with_line(layer_of_halves, "  FRACTIONS", "  FRACTIONS 3 0.3 0.4 0.3")),
       two_classes(layer_of_halves), 1,
       [](auto line) -> std::vector<std::string> {
         return {
             "Number of sediment classes is defined incorrectly",
             "Check card: SEDIMENT_SIZE_CLASS_DIAMETER",
             "   Card read: FRACTIONS on line" + std::string(12 - line("FRACTIONS").size(), ' ') + line("FRACTIONS"),
             "  Count on that line: 3",
             "  Size classes of the run: 2, set by MULTIPLE_GRAIN_SIZES on line " + line("MULTIPLE_GRAIN_SIZES") +
                 " of the card file",
             "  The line gives one value for each size class, from fine to coarse"};
       }},
      {"TPXO in the bundled bay's tidal database block", bay_files, bay_database("TPXO"), start, 1,
       [](auto) -> std::vector<std::string> {
         return {"Invalid Tidal Database Name", "  Name: TPXO",
                 "  Known databases: LEPROVOST, FES952, FES2004, ZEMBRA, KORVALINE"};
       }},
      {"a known tidal database on the bay's local grid", bay_files, bay_database("LEPROVOST"), start, 1,
       [](auto line) -> std::vector<std::string> {
         return {"Cannot convert between different Horizontal Projections",
                 "  Boundary: Tidal Database Water Level Boundary 1, card file line " + line("BOUNDARY_BEGIN"),
                 "  Grid projection: LOCAL, datum LOCAL, METERS",
                 "  Tidal database projection: GEOGRAPHIC, datum NAD83, DEGREES",
                 "  A tidal database forces a grid on its own datum: the card file's HORIZONTAL_PROJECTION_BEGIN",
                 "  block gives the grid's projection"};
       }},
      {"two classes without a bed composition", channel_files, two_classes(""), two_classes(layer_of_halves), 1,
       [](auto) -> std::vector<std::string> {
         return {
             "Bed composition for first layer must be specified",
             "  Several size classes need the share of each class in the top bed layer. Give one of:",
             "  SEDIMENT_SIZE_CLASS_FRACTIONS (a count and a fraction for each class); "
             "BED_FRACTIONAL_COMPOSITION_DATASET;",
             "  D50_DATASET with SEDIMENT_STANDARD_DEVIATION; percentile datasets (D16_DATASET, D50_DATASET, ...) with",
             "  BED_COMPOSITION_INPUT; or a BED_LAYER_BEGIN block for layer 1 with FRACTIONS, SIGMA or its datasets"};
       }},
      {"a bed layer block of its thickness alone", channel_files,
       two_classes(with_line(layer_of_halves, "  FRACTIONS", "")), two_classes(layer_of_halves), 1,
       [](auto) -> std::vector<std::string> {
         return {"Bed composition for first layer must be specified",
                 "  Several size classes need the share of each class in the top bed layer. Give one of:"};
       }},
      {"start hour of ten digits", bay_files,
       with_line(start, "STARTING_DATE_TIME", "STARTING_DATE_TIME 2011-07-21 2147483647:00:00"), start, 1,
       [](auto line) -> std::vector<std::string> {
         return {"Could not read date:", "47:00:00",
                 "  Card STARTING_DATE_TIME on line " + line("STARTING_DATE_TIME") + " of the card file",
                 "  Value: 2011-07-21 2147483647:00:00", date_form};
       }},
      {"start month of one digit", bay_files,
       with_line(start, "STARTING_DATE_TIME", "STARTING_DATE_TIME 2011-7-21 00:00:00"), start, 1,
       [](auto line) -> std::vector<std::string> {
         return {"Could not read date:", "STARTING_DATE_TIME 2011-7-21 00:00:00",
                 "  Card STARTING_DATE_TIME on line " + line("STARTING_DATE_TIME") + " of the card file",
                 "  Value: 2011-7-21 00:00:00", date_form};
       }},
      {"start at the 24th hour", bay_files,
       with_line(start, "STARTING_DATE_TIME", "STARTING_DATE_TIME 2011-07-21 24:00:00"), start, 1,
       [](auto line) -> std::vector<std::string> {
         return {"Invalid date of card:", "STARTING_DATE_TIME", "  Value: 2011-07-21 24:00:00",
                 "  Line " + line("STARTING_DATE_TIME") + " of the card file", date_form};
       }},
      {"wind direction curve given as a direction", harbour_files,
       with_line(harbour(), "WIND_DIRECTION_CURVE", "WIND_DIRECTION_CURVE 270"), harbour(), 1,
       [](auto line) -> std::vector<std::string> {
         return {"Could not Find Meteorological File: @270",
                 "  Card: WIND_DIRECTION_CURVE on line " + line("WIND_DIRECTION_CURVE") + " of the card file",
                 curve_pair};
       }},
      {"wind speed curve given as an .h5 file without its group", harbour_files,
       with_line(harbour(), "WIND_SPEED_CURVE", "WIND_SPEED_CURVE harbour_strings.h5"), harbour(), 1,
       [](auto line) -> std::vector<std::string> {
         return {"Could not read value of card:",
                 "WIND_SPEED_CURVE",
                 "  Line " + line("WIND_SPEED_CURVE") + " of the card file",
                 "  Value: harbour_strings.h5",
                 "  An .h5 file is followed on the line by the path of its wind group (\"Times\", \"Magnitude\",",
                 "  \"Direction\"): WIND_SPEED_CURVE harbour_strings.h5 <group>",
                 curve_pair};
       }},
      // ---- Statistics windows carried by a hot start; stations off the grid ----
      {"hot start carrying open windows continued without a statistics card", windowed_hot_start,
       continued_from("Hot_Start.h5", sand("")), continued_from("Hot_Start.h5", sand(half_hour_window)), 0,
       [](auto) -> std::vector<std::string> {
         return {window_not_continued, "  File: @Hot_Start.h5", "  Flow, Sediment: GLOBAL_STATISTICS 0 0.5 0.25",
                 repeat_the_card};
       }},
      {"hot start carrying open windows continued without sediment or a statistics card", windowed_hot_start,
       continued_from("Hot_Start.h5", ""), continued_from("Hot_Start.h5", half_hour_window), 0,
       [](auto) -> std::vector<std::string> {
         return {window_not_continued, "  File: @Hot_Start.h5", "  Flow: GLOBAL_STATISTICS 0 0.5 0.25",
                 repeat_the_card};
       }},
      {"hot start holding more samples than its time allows", windowed_hot_start,
       continued_from("damaged.h5", sand(half_hour_window)), continued_from("Hot_Start.h5", sand(half_hour_window)), 1,
       [](auto) -> std::vector<std::string> {
         return {"The restart state holds a value no run can use", "  File: @damaged.h5", "  Block: Statistics",
                 "  Field: Flow_nsamples",
                 "  Samples: 2; by the file's time, 0.25 hrs, its window holds 0 to 1 samples"};
       }},
      {"stations given in grid metres on a projected coast", station_pair_files,
       coast_stations("buoy", "50 150", "950 150"), coast_stations("buoy", "400050 4300150", "400950 4300150"), 0,
       [](auto line) -> std::vector<std::string> {
         return {"Met station lies far off the grid: buoy",
                 "  COORDINATES 50 150 on line " + line("COORDINATES") +
                     " of the card file, in the MET_STATION_BEGIN block of line " + line("MET_STATION_BEGIN"),
                 "  Distance from the grid: 4318411 m; the grid spans 1000 m by 300 m",
                 "  COORDINATES are map coordinates, those of the grid's origin (GRID_ORIGIN_X, GRID_ORIGIN_Y)"};
       }},
      {"station series starting after the run", station_pair_files,
       coast_stations("late", "400050 4300150", "400950 4300150"),
       coast_stations("buoy", "400050 4300150", "400950 4300150"), 0,
       [](auto line) -> std::vector<std::string> {
         return {"Met station series starts after the run: late",
                 "  In the MET_STATION_BEGIN block of line " + line("MET_STATION_BEGIN"), "  First time:  0.33 hrs",
                 "  Run starts:  0.00 hrs", "  The station holds the first value of its series until then"};
       }},
      // ---- Dates read from cards and files, and the times of a parent run ----
      {"wind series of a station dated 30 February", dated_wind_files,
       leap_channel("MET_STATION_BEGIN\n  NAME buoy\n  MET_FILE feb30.tsd\nMET_STATION_END\n"),
       leap_channel("MET_STATION_BEGIN\n  NAME buoy\n  MET_FILE feb29.tsd\nMET_STATION_END\n"), 1,
       [](auto) -> std::vector<std::string> {
         return {"Invalid reference date in TSD file:", "@feb30.tsd", "  Line 1: WIND buoy 3 2 \"02/30/2012 00:00:00\"",
                 "  Date: \"02/30/2012 00:00:00\"", calendar_line};
       }},
      {"start date followed by an offset from UTC", channel_files,
       with_line(channel(), "STARTING_DATE_TIME", "STARTING_DATE_TIME 2012-02-29 00:00:00+01:00"), leap_channel(), 1,
       [](auto line) -> std::vector<std::string> {
         return {"Could not read date:", "00:00:00+01:00",
                 "  Card STARTING_DATE_TIME on line " + line("STARTING_DATE_TIME") + " of the card file",
                 "  Value: 2012-02-29 00:00:00+01:00", date_form,
                 "  Nothing follows the seconds: a date carries no time zone or offset (a run keeps one clock)"};
       }},
      {"initial-condition date a day before the start", hot_started_files, continued("2012-02-28 00:00:00"),
       continued("2012-02-29 00:00:00"), 1,
       [](auto line) -> std::vector<std::string> {
         return {"Initial condition date before the start of the run:", "INITIAL_CONDITION_DATE_TIME",
                 "  Value: 2012-02-28 00:00:00", "  Line " + line("INITIAL_CONDITION_DATE_TIME") + " of the card file",
                 "  Start of the run: 2012-02-29 00:00:00",
                 "  The continued run starts at this date: the start of the run or later"};
       }},
      {"no start date", channel_files, with_line(channel(), "STARTING_DATE_TIME", ""), channel(), 0,
       [](auto) -> std::vector<std::string> {
         return {"No start date given: STARTING_DATE_TIME", "  The run starts on day 0 (1899-12-30 00:00:00)"};
       }},
      {"parent levels whose first two times are swapped", parent_files, nested_channel("swapped"),
       nested_channel("sound"), 1,
       [](auto) -> std::vector<std::string> {
         return {"Parent solution times must increase", "  Parent solution file: swapped_sol.h5",
                 "  Path: Simulation/Water_Elevation", "  Step 2 (time 0) is not later than step 1 (time 1)"};
       }},
      {"start day of the year written with a letter", channel_files,
       leap_channel("STARTING_JDATE 12o60\n"), leap_channel("STARTING_JDATE 12060\n"), 1,
       [](auto line) -> std::vector<std::string> {
         return {"Could not read value of card:", "STARTING_JDATE",
                 "  Line " + line("STARTING_JDATE") + " of the card file", "  Value: 12o60",
                 "  STARTING_JDATE is yyddd: two digits of the year (up to 20: 20yy, else 19yy), three of the day of "
                 "the year"};
       }},
      {"start hour 24", channel_files, leap_channel("STARTING_JDATE 12060\nSTARTING_JDATE_HOUR 24\n"),
       leap_channel("STARTING_JDATE 12060\nSTARTING_JDATE_HOUR 23\n"), 1,
       [](auto line) -> std::vector<std::string> {
         return {"Value of card out of range:", "STARTING_JDATE_HOUR",
                 "  Line " + line("STARTING_JDATE_HOUR") + " of the card file", "  Value: 24.00000", "  Range: 0 to 23.00000"};
       }},
      // ---- This round's ----
      {"nested boundary without a parent block", parent_files, parentless_channel("none"), nested_channel("sound"), 1,
       [](auto line) { return parentless(line, false); }},
      {"nested boundary whose parent block follows BOUNDARY_END", parent_files, parentless_channel("after"),
       nested_channel("sound"), 1, [](auto line) { return parentless(line, true); }},
      {"nested boundary whose parent block begins PARENT_BEGN", parent_files, parentless_channel("PARENT_BEGN"),
       nested_channel("sound"), 1, [](auto line) { return parentless(line, false); }},
      {"wind curve series starting after the run", wind_series_files, channel("WIND_INPUT_CURVE late.tsd\n"),
       channel("WIND_INPUT_CURVE whole.tsd\n"), 0,
       [](auto line) -> std::vector<std::string> {
         return {"Wind curve series starts after the run",
                 "  Wind curve: WIND_INPUT_CURVE on line " + line("WIND_INPUT_CURVE") + " of the card file",
                 "  File: @late.tsd", "  First time:  0.33 hrs", "  Run starts:  0.00 hrs",
                 "  The wind curve holds the first value of its series until then"};
       }},
      {"wind curve series ending before the run", wind_series_files, channel("WIND_INPUT_CURVE early.tsd\n"),
       channel("WIND_INPUT_CURVE whole.tsd\n"), 0,
       [](auto line) -> std::vector<std::string> {
         return {"Wind curve series ends before the run",
                 "  Wind curve: WIND_INPUT_CURVE on line " + line("WIND_INPUT_CURVE") + " of the card file",
                 "  File: @early.tsd", "  Last time:  0.25 hrs", "  Run ends:   0.50 hrs",
                 "  The wind curve holds the last value of its series from then on"};
       }},
      {"station series ending before the run", wind_series_files, station_from("early.tsd"),
       station_from("whole.tsd"), 0,
       [](auto line) -> std::vector<std::string> {
         return {"Met station series ends before the run: buoy",
                 "  In the MET_STATION_BEGIN block of line " + line("MET_STATION_BEGIN"), "  File: @early.tsd",
                 "  Last time:  0.25 hrs", "  Run ends:   0.50 hrs",
                 "  The station holds the last value of its series from then on"};
       }},
      {"station series dated in year 1", wind_series_files, station_from("year1.tsd"), station_from("whole.tsd"), 1,
       [](auto) -> std::vector<std::string> {
         return {"Reference date of a TSD file lies outside the range its times can hold: @year1.tsd",
                 "  Reference date: 0001-01-01 00:00:00, 734338 days before the start of the run (2011-07-21 "
                 "00:00:00)",
                 "  Points 1 and 2 fall on one time: the run holds times in hours from its start to about seven "
                 "digits",
                 "  Give the file a reference date near the run's start (its times are seconds after it)"};
       }},
      {"flow statistics window ending before it starts", channel_files, channel("FLOW_STATISTICS 0 -1 0.05\n"),
       channel("FLOW_STATISTICS 0 0.5 0.05\n"), 1,
       [](auto line) -> std::vector<std::string> {
         return {"Statistics window ends before it starts:", "FLOW_STATISTICS",
                 "  Line " + line("FLOW_STATISTICS") + " of the card file", "  Value: 0 -1 0.05",
                 "  Start:      0.0000 hrs, end:     -1.0000 hrs",
                 "  A negative end, or none, takes the window of GLOBAL_STATISTICS, and no such card gives one",
                 "  The card gives start, end and interval in hours, the end at or after the start"};
       }},
      {"station file record one number short", short_record_files, station(""),
       with_line(station(""), "  NAME buoy", "  NAME cape"), 1,
       [](auto) -> std::vector<std::string> {
         return {"Record of a Met Station File is not whole: @buoyh2011.txt",
                 "  Line 3: 2011 07 21 0 00 270.0 5.0 0 0 0 0 0",
                 "  A record is one line of 13 numbers: year, month, day, hour, minute, direction (deg),",
                 "  speed (m/s) and six more, which are not used"};
       }},
      {"stations by latitude and longitude on a grid without a projection", two_station_files,
       two_placed_stations("LATITUDE_LONGITUDE", "35.08 -75.83", "35.09 -75.82"),
       two_placed_stations("COORDINATES", "50 150", "950 150"), 0,
       [](auto line) -> std::vector<std::string> {
         const std::string second = std::to_string(std::stoi(line("LATITUDE_LONGITUDE")) + 4);
         const std::string second_block = std::to_string(std::stoi(line("MET_STATION_BEGIN")) + 4);
         return {"Met stations given by latitude and longitude on a grid without a map projection",
                 "  buoy: LATITUDE_LONGITUDE 35.08 -75.83 on line " + line("LATITUDE_LONGITUDE") +
                     " of the card file, in the MET_STATION_BEGIN block of line " + line("MET_STATION_BEGIN"),
                 "    taken as the grid's coordinates x 75.83, y 35.08 (m)",
                 "  cape: LATITUDE_LONGITUDE 35.09 -75.82 on line " + second +
                     " of the card file, in the MET_STATION_BEGIN block of line " + second_block,
                 "    taken as the grid's coordinates x 75.82, y 35.09 (m)",
                 "  The card file's HORIZONTAL_PROJECTION_BEGIN block gives the grid's projection; without one,",
                 "  COORDINATES place a station in the grid's own coordinates"};
       }},
  };
}

std::string expected_text(int exit_status, const std::vector<std::string>& lines, const qel::test::TempDir& dir) {
  std::string text = exit_status == 1 ? "\nERROR: " : "\nWARNING: ";
  for (std::string line : lines) {
    if (const size_t at = line.find('@'); at != std::string::npos) line.replace(at, 1, dir.dir());
    text += line + "\n";
  }
  return text;
}

qel::test::ProgramResult run_case(const qel::test::TempDir& dir, const Row& row, const std::string& cards) {
  row.files(dir);
  dir.write("run.qelcards", cards);
  return qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
}

}  // namespace

TEST(ReferenceMessages, EachCaseSaysWhatToFixAndItsNeighbourRuns) {
  for (const Row& row : rows()) {
    SCOPED_TRACE(row.name);
    const auto line = [&](const std::string& word) { return line_of(row.cards, word); };
    {
      qel::test::TempDir dir("case");
      const auto result = run_case(dir, row, row.cards);
      EXPECT_EQ(result.exit_status, row.exit_status) << result.output;
      const std::string expected = expected_text(row.exit_status, row.message(line), dir);
      EXPECT_NE(result.output.find(expected), std::string::npos) << "expected:" << expected << "\nrun:\n"
                                                                 << result.output;
      EXPECT_NE(read_file(dir.file("QEL_DIAG.txt")).find(expected), std::string::npos);
    }
    {
      qel::test::TempDir dir("neighbour");
      const auto result = run_case(dir, row, row.neighbour);
      EXPECT_EQ(result.exit_status, 0) << result.output;
      const std::string first = expected_text(row.exit_status, {row.message(line).front()}, dir);
      EXPECT_EQ(result.output.find(first), std::string::npos) << result.output;
      EXPECT_EQ(result.output.find("\nERROR: "), std::string::npos) << result.output;
    }
  }
}

// Every stop of a card whose value cannot be read or lies out of range names
// the card, its line and its value as written, whatever reads it: a card of
// its own line, a value read on a following line, a card in a block, a
// value with a unit. (A run of this build before named the card alone for
// most of them: 210 of the 990 stops of a sweep of 1,500 bad inputs.)
TEST(ReferenceMessages, EveryCardStopNamesItsLineAndValue) {
  struct Case {
    std::string cards;    // the channel's cards after its boundary
    std::string first;    // the message's first line
    std::string card;     // the card named, and its line
    std::string value;    // the value line ("  Value: " and the text), when it is the line's text
  };
  const std::string unreadable = "Could not read value of card:", out_of_range = "Value of card out of range:";
  const std::string database = "BOUNDARY_BEGIN\n  CELLSTRING chan.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS "
                               "TIDAL_DATABASE\n  WSE_END\n  TIDAL_DATABASE_BEGIN\n";
  const std::string station_block = "MET_STATION_BEGIN\n  NAME buoy\n";
  const Case cases[] = {
      {"STARTING_JDATE_HOUR 12abc\n", unreadable, "STARTING_JDATE_HOUR", "  Value: 12abc"},
      {"STARTING_JDATE_HOUR nan\n", unreadable, "STARTING_JDATE_HOUR", "  Value: nan"},
      {"DURATION_RAMP\n", unreadable, "DURATION_RAMP", "  Value: none"},
      {"HYDRO_TIMESTEP 12abc sec\n", unreadable, "HYDRO_TIMESTEP", "  Value: 12abc sec"},
      {"TIME_LIST_1\nWSE_OUT_TIMES_LIST 1\n", unreadable, "TIME_LIST_1", "  Value: none"},
      {"FLOW_STATISTICS 0 nan 0.5\n", unreadable, "FLOW_STATISTICS", "  Value: 0 nan 0.5"},
      {database + "    NAME \"\"\n    PATH .\n  TIDAL_DATABASE_END\nBOUNDARY_END\n", unreadable, "NAME",
       "  Value: \"\""},
      {database + "    NAME LEPROVOST\n    CONSTITUENTS -1 M2\n  TIDAL_DATABASE_END\nBOUNDARY_END\n", unreadable,
       "CONSTITUENTS", "  Value: -1 M2"},
      {station_block + "  COORDINATES inf 150\nMET_STATION_END\n", unreadable, "COORDINATES", "  Value: inf 150"},
      {"WATER_TEMPERATURE 80\n", out_of_range, "WATER_TEMPERATURE", ""},
      {"AVERAGE_LATITUDE 95 deg\n", out_of_range, "AVERAGE_LATITUDE", ""},
      {station_block + "  ANEMOMETER_HEIGHT -2\nMET_STATION_END\n", out_of_range, "ANEMOMETER_HEIGHT", ""},
      {"AMBIENT_ATM_PRESSURE 101325\n", out_of_range + " AMBIENT_ATM_PRESSURE", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cards);
    qel::test::TempDir dir("card");
    channel_files(dir);
    const std::string cards = channel(c.cards);
    dir.write("run.qelcards", cards);
    const auto result =
        qel::test::run_program(qel::test::qel_program(), {dir.file("run.qelcards")}, "", dir.dir());
    EXPECT_EQ(result.exit_status, 1) << result.output;
    const std::string word = c.card.empty() ? c.first.substr(c.first.rfind(' ') + 1) : c.card;
    std::string expected = "\nERROR: " + c.first + "\n" + (c.card.empty() ? "" : c.card + "\n");
    // The line of the card: the last line of the cards that begins with it.
    int line = 0, n = 0;
    std::istringstream in(cards);
    for (std::string text; std::getline(in, text);) {
      ++n;
      const size_t first = text.find_first_not_of(' ');
      if (first != std::string::npos && text.compare(first, word.size() + 1, word + " ") == 0) line = n;
      if (first != std::string::npos && text.substr(first) == word) line = n;
    }
    const size_t at = result.output.find(expected);
    ASSERT_NE(at, std::string::npos) << "expected:" << expected << "\nrun:\n" << result.output;
    const std::string rest = result.output.substr(at + expected.size());
    const std::string place = "  Line " + std::to_string(line) + " of the card file\n";
    EXPECT_NE(rest.find(place), std::string::npos) << place << rest;
    EXPECT_LT(rest.find(place), rest.find("\n\n")) << rest;
    const std::string value = c.value.empty() ? std::string("  Value") : c.value + "\n";
    EXPECT_NE(rest.find(value), std::string::npos) << value << rest;
    EXPECT_LT(rest.find(value), rest.find("\n\n")) << rest;
  }
}
