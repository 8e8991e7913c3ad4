// The meteorological series as read at start-up: yearly station files
// across a year boundary with missing codes and records around the run, the
// wind curve's conversion to grid components with the anemometer height, the
// day shift of a TSD curve, the station weights, and MET_INIT's arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "RUN_DATA.h"
#include "base/platform.h"
#include "base/time_lib.h"
#include "io/xmdf.h"
#include "met/met.h"
#include "support/grid_fixtures.h"
#include "support/run_helpers.h"

namespace {

class MetSeriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MET_DEFAULT();
    RUN_DATA::flow_path = diag.dir().dir();
    FLOW_DATA::startjdate = 0.0;
    FLOW_DATA::duration = 24.0f;
    FLOW_DATA::timehrs = 0.0f;
    FLOW_DATA::ramp = 1.0f;
    GRID_DATA::grid_angle = 0.0f;
  }
  void TearDown() override {
    RUN_DATA::flow_path.clear();
    FLOW_DATA::startjdate = 0.0;
    FLOW_DATA::duration = 0.0f;
    FLOW_DATA::ramp = 0.0f;
    MET_DEFAULT();
  }
  void write(const std::string& name, const std::string& text) const { diag.dir().write(name, text); }
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
};

// A station record: date and time, direction, speed, six unused values.
std::string record(int y, int mo, int d, int h, int mi, float dir, float speed) {
  return std::to_string(y) + " " + std::to_string(mo) + " " + std::to_string(d) + " " + std::to_string(h) + " " +
         std::to_string(mi) + " " + std::to_string(dir) + " " + std::to_string(speed) + " 1 2 3 4 5 6\n";
}

}  // namespace

TEST_F(MetSeriesTest, StationFilesAcrossAYearBoundary) {
  // From 30 December 2019 00:00 to 2 January 2020 00:00.
  const double start = time_cal2jul(2019, 12, 30, 0, 0, 0);
  const double end = time_cal2jul(2020, 1, 2, 0, 0, 0);
  const std::string header = "Station STA\nyr mo dy hr mn dir spd a b c d e f\n";
  write("STAh2019.txt", header + record(2019, 12, 29, 22, 0, 10, 1) +  // more than an hour early: skipped
                            record(2019, 12, 29, 23, 30, 20, 2) +      // half an hour early: time 0
                            record(2019, 12, 29, 23, 45, 30, 3) +      // replaces it at time 0
                            record(2019, 12, 30, 1, 0, 999, 4) +       // missing direction
                            record(2019, 12, 30, 2, 0, 40, 99) +       // missing speed
                            record(2019, 12, 31, 12, 0, 50, 5));
  write("STAh2020.txt", header + record(2020, 1, 1, 6, 0, 60, 6) +
                            record(2020, 1, 2, 0, 30, 70, 7) +  // within the hour after the end
                            record(2020, 1, 2, 1, 30, 80, 8) +  // ends the file
                            record(2020, 1, 2, 2, 0, 90, 9));
  int n = 0;
  std::vector<float> t, s, d;
  READ_MET_STATION_FILE("STA", diag.dir().dir(), start, end, n, t, s, d);
  ASSERT_EQ(n, 4);
  const float times[] = {0.0f, 36.0f, 54.0f, 72.5f};
  const float speeds[] = {3, 5, 6, 7}, dirs[] = {30, 50, 60, 70};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(t[k], times[k], 1e-3f) << k;
    EXPECT_EQ(s[k], speeds[k]) << k;
    EXPECT_EQ(d[k], dirs[k]) << k;
  }
}

TEST_F(MetSeriesTest, StationRecordDatedOffTheCalendarStops) {
  // 30 February would stand as 1 March, hour 24 as the next midnight: the
  // record stops the run, named by its file, line and text, missing or not.
  const double start = time_cal2jul(2012, 2, 28, 0, 0, 0), end = time_cal2jul(2012, 3, 2, 0, 0, 0);
  const std::string header = "Station STA\nyr mo dy hr mn dir spd a b c d e f\n";
  for (const std::string& bad : {record(2012, 2, 30, 0, 0, 90, 5), record(2012, 2, 29, 24, 0, 90, 5),
                                 record(2012, 2, 29, 6, 60, 999, 5)}) {
    write("STAh2012.txt", header + record(2012, 2, 28, 0, 0, 90, 5) + bad + record(2012, 3, 2, 0, 0, 90, 5));
    const size_t mark = diag.text().size();
    int n = 0;
    std::vector<float> t, s, d;
    EXPECT_EQ(qel::test::run_expecting_stop([&] { READ_MET_STATION_FILE("STA", diag.dir().dir(), start, end, n, t, s, d); }),
              1);
    std::string line = bad;
    line.pop_back();
    EXPECT_EQ(diag.text().substr(mark), "\nERROR: Invalid date in Met Station File: " + diag.dir().file("STAh2012.txt") +
                                            "\n  Line 4: " + line +
                                            "\n  Year, month, day, hour and minute of the calendar begin each record\n")
        << bad;
  }
  write("STAh2012.txt", header + record(2012, 2, 28, 0, 0, 90, 5) + record(2012, 2, 29, 23, 0, 90, 5) +
                            record(2012, 3, 2, 0, 0, 90, 5));
  int n = 0;
  std::vector<float> t, s, d;
  READ_MET_STATION_FILE("STA", diag.dir().dir(), start, end, n, t, s, d);
  EXPECT_EQ(n, 3);
}

TEST_F(MetSeriesTest, WindCurveComponentsAnemometerHeightAndFactor) {
  // 10 m/s from the north blows towards -y; from the east towards -x.
  write("s.xys", "XYS 1 2\n0 10\n2 10\n");
  write("d.xys", "XYS 2 2\n0 0\n2 90\n");
  struct Case {
    float height, factor, grid_angle;
    float u0, v0, u1, v1;
  };
  // Measured at 20 m the 10-m speed is 10 (1/2)^(1/7); the factor scales it;
  // the grid angle turns the direction.
  const float s20 = 10.0f * std::pow(0.5f, 1.0f / 7.0f);
  for (const Case c : {Case{10, 1, 0, 0, -10, -10, 0}, Case{20, 1, 0, 0, -s20, -s20, 0},
                       Case{10, 1.5f, 0, 0, -15, -15, 0}, Case{10, 1, 90, -10, 0, 0, 10}}) {
    MET_DEFAULT();
    MET_DATA::wind_file = "s.xys";
    MET_DATA::wind_path = "d.xys";
    MET_DATA::anemometer_height = c.height;
    MET_DATA::wind_factor = c.factor;
    GRID_DATA::grid_angle = c.grid_angle;
    WIND_CURVE_READ();
    ASSERT_EQ(MET_DATA::nwind_curve, 2);
    EXPECT_NEAR(MET_DATA::wind_curve_useries[0], c.u0, 1e-4f) << c.height << " " << c.grid_angle;
    EXPECT_NEAR(MET_DATA::wind_curve_vseries[0], c.v0, 1e-4f);
    EXPECT_NEAR(MET_DATA::wind_curve_useries[1], c.u1, 1e-4f);
    EXPECT_NEAR(MET_DATA::wind_curve_vseries[1], c.v1, 1e-4f);
  }
}

TEST_F(MetSeriesTest, TsdCurvesAreShiftedByTheirReferenceDay) {
  // Reference date one day after the start: 7200 s is 2 h + 24 h.
  FLOW_DATA::startjdate = time_cal2jul(2000, 1, 1, 0, 0, 0);
  write("wind.tsd", "WIND \"Gauge\" 3 2 \"01/02/2000 00:00:00\"\n0 5 270\n7200 6 270\n");
  write("pres.tsd", "PRES \"Gauge\" 2 2 \"01/02/2000 00:00:00\"\n0 100000\n7200 99000\n");
  MET_DATA::wind_file = "wind.tsd";
  MET_DATA::pres_file = "pres.tsd";
  WIND_CURVE_READ();
  PRESSURE_CURVE_READ();
  ASSERT_EQ(MET_DATA::nwind_curve, 2);
  EXPECT_NEAR(MET_DATA::wind_curve_times[0], 24.0f, 1e-4f);
  EXPECT_NEAR(MET_DATA::wind_curve_times[1], 26.0f, 1e-4f);
  EXPECT_NEAR(MET_DATA::wind_curve_useries[1], 6.0f, 1e-4f);  // from the west, towards +x
  ASSERT_EQ(MET_DATA::npres_curve, 2);
  EXPECT_NEAR(MET_DATA::pres_curve_times[1], 26.0f, 1e-4f);
  EXPECT_EQ(MET_DATA::pres_curve_values[1], 99000.0f);
  EXPECT_EQ(MET_DATA::pres_file, diag.dir().file("pres.tsd"));
}

TEST_F(MetSeriesTest, StationWeightsByInverseDistance) {
  // Two cells of 1 km; cell 1 lies 1 km from station A (north of it) and
  // 2 km from B (west of it).
  qel::test::grid_cart_uniform(2, 1, 1000.0f);
  write("s.xys", "XYS 1 2\n0 10\n2 -95\n");  // a speed below -90 blows calm
  write("d.xys", "XYS 2 2\n0 0\n2 0\n");
  const float x1 = GRID_DATA::xglob(1), y1 = GRID_DATA::yglob(1);
  struct Case {
    float power;
    float wa, wb;
  };
  for (const Case c : {Case{1, 2.0f / 3.0f, 1.0f / 3.0f}, Case{2, 0.8f, 0.2f}}) {
    MET_DEFAULT();
    MET_DATA::metsta_on = true;
    MET_DATA::nmetsta = 3;
    MET_DATA::met_station.allocate(3);
    const float xs[] = {x1, x1 - 2000.0f, GRID_DATA::xglob(2)};
    const float ys[] = {y1 + 1000.0f, y1, GRID_DATA::yglob(2)};
    for (int s = 1; s <= 3; ++s) {
      met_station_rec& st = MET_DATA::met_station(s);
      st.file = "s.xys";
      st.path = "d.xys";
      st.xsta = xs[s - 1];
      st.ysta = ys[s - 1];
      st.power = c.power;
    }
    // Station C sits on cell 2 and is 1 km from cell 1: with power 1 it has
    // the weight of A, with power 2 too.
    MET_STATION_READ();
    const float wc = c.power == 1 ? 2.0f / 3.0f : 0.8f;
    const float sum = c.wa + c.wb + wc;
    EXPECT_NEAR(MET_DATA::metsta_wgt(1, 1), c.wa / sum, 1e-6f) << c.power;
    EXPECT_NEAR(MET_DATA::metsta_wgt(1, 2), c.wb / sum, 1e-6f);
    EXPECT_NEAR(MET_DATA::metsta_wgt(1, 3), wc / sum, 1e-6f);
    // Cell 2 takes station C alone.
    EXPECT_EQ(MET_DATA::metsta_wgt(2, 1), 0.0f);
    EXPECT_EQ(MET_DATA::metsta_wgt(2, 2), 0.0f);
    EXPECT_EQ(MET_DATA::metsta_wgt(2, 3), 1.0f);
    const met_station_rec& a = MET_DATA::met_station(1);
    ASSERT_EQ(a.ntimes, 2);
    EXPECT_NEAR(a.vsta[0], -10.0f, 1e-5f);
    EXPECT_EQ(a.usta[1], 0.0f);
    EXPECT_EQ(a.vsta[1], 0.0f);
  }
}

TEST_F(MetSeriesTest, TwoStationsAtOneCellShareIt) {
  qel::test::grid_cart_uniform(2, 1, 100.0f);
  write("s.xys", "XYS 1 1\n0 10\n");
  write("d.xys", "XYS 2 1\n0 0\n");
  MET_DATA::metsta_on = true;
  MET_DATA::nmetsta = 2;
  MET_DATA::met_station.allocate(2);
  for (int s = 1; s <= 2; ++s) {
    met_station_rec& st = MET_DATA::met_station(s);
    st.file = "s.xys";
    st.path = "d.xys";
    st.xsta = GRID_DATA::xglob(1);
    st.ysta = GRID_DATA::yglob(1);
  }
  MET_STATION_READ();
  EXPECT_EQ(MET_DATA::metsta_wgt(1, 1), 0.5f);
  EXPECT_EQ(MET_DATA::metsta_wgt(1, 2), 0.5f);
}

TEST_F(MetSeriesTest, InitAllocatesWhatTheForcingNeeds) {
  qel::test::grid_cart_uniform(2, 1, 10.0f);
  write("s.xys", "XYS 1 1\n0 10\n");
  write("d.xys", "XYS 2 1\n0 270\n");
  struct Case {
    bool station, lagrangian;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}, Case{false, true}}) {
    MET_DEFAULT();
    MET_DATA::patm_amb = 100500.0f;
    MET_DATA::wind_lagrangian = c.lagrangian;
    if (c.station) {
      MET_DATA::metsta_on = true;
      MET_DATA::nmetsta = 1;
      MET_DATA::met_station.allocate(1);
      MET_DATA::met_station(1).file = "s.xys";
      MET_DATA::met_station(1).path = "d.xys";
      MET_DATA::met_station(1).xsta = MET_DATA::met_station(1).ysta = 0.0f;  // a station stands somewhere
    } else {
      MET_DATA::wind_curve_on = true;
      MET_DATA::wind_file = "s.xys";
      MET_DATA::wind_path = "d.xys";
    }
    MET_INIT();
    const int nd = GRID_DATA::ncellsd;
    EXPECT_EQ(MET_DATA::wind_u.size(), c.station ? nd : 0);
    EXPECT_EQ(MET_DATA::tauwindx.size(), c.station ? nd : 0);
    EXPECT_EQ(MET_DATA::wind_coef.size(), c.lagrangian ? nd : 0);
    if (c.lagrangian) {
      EXPECT_EQ(MET_DATA::wind_coef(1), 0.001f);
    }
    ASSERT_EQ(MET_DATA::pressatm.size(), nd);
    EXPECT_EQ(MET_DATA::pressatm(nd), 100500.0f);
    // The start-time evaluation: a full-ramp wind of 10 m/s towards +x.
    if (c.station) {
      EXPECT_NEAR(MET_DATA::wind_u(1), 10.0f, 1e-5f);
    } else {
      EXPECT_NEAR(MET_DATA::wind_curve_u, 10.0f, 1e-5f);
    }
    MET_DATA::wind_u.deallocate();
    MET_DATA::wind_v.deallocate();
    MET_DATA::tauwindx.deallocate();
    MET_DATA::tauwindy.deallocate();
    MET_DATA::wind_coef.deallocate();
    MET_DATA::pressatm.deallocate();
  }
}

TEST_F(MetSeriesTest, XmdfStationAndCurveSeries) {
  // Times, speeds and directions of a group of an XMDF file: the station
  // keeps its speeds (no anemometer height), the curve raises them to 10 m.
  {
    hid_t f = H5I_INVALID_HID, g = H5I_INVALID_HID;
    ASSERT_EQ(xmdf::create_file(diag.dir().file("met.h5"), true, f), 0);
    ASSERT_EQ(xmdf::create_group(f, "Met/Buoy", g), 0);
    const float t[3] = {0.0f, 1.0f, 2.0f}, s[3] = {4.0f, 8.0f, 12.0f}, d[3] = {180.0f, 180.0f, 270.0f};
    ASSERT_EQ(xmdf::write_property_float(g, "Times", 3, t), 0);
    ASSERT_EQ(xmdf::write_property_float(g, "Magnitude", 3, s), 0);
    ASSERT_EQ(xmdf::write_property_float(g, "Direction", 3, d), 0);
    ASSERT_EQ(xmdf::close_group(g), 0);
    ASSERT_EQ(xmdf::close_file(f), 0);
  }
  qel::test::grid_cart_uniform(2, 1, 10.0f);
  MET_DATA::nmetsta = 1;
  MET_DATA::met_station.allocate(1);
  met_station_rec& st = MET_DATA::met_station(1);
  st.file = "met.h5";
  st.path = "Met/Buoy";
  st.xsta = st.ysta = 0.0f;
  st.anemometer_height = 20.0f;
  MET_STATION_READ();
  ASSERT_EQ(st.ntimes, 3);
  EXPECT_EQ(st.file, diag.dir().file("met.h5"));
  EXPECT_NEAR(st.vsta[1], 8.0f, 1e-5f);  // from the south, towards +y
  EXPECT_NEAR(st.usta[2], 12.0f, 1e-5f);
  MET_DATA::wind_file = diag.dir().file("met.h5");
  MET_DATA::wind_path = "Met/Buoy";
  MET_DATA::anemometer_height = 20.0f;
  WIND_CURVE_READ();
  ASSERT_EQ(MET_DATA::nwind_curve, 3);
  EXPECT_NEAR(MET_DATA::wind_curve_vseries[1], 8.0f * std::pow(0.5f, 1.0f / 7.0f), 1e-5f);
  EXPECT_EQ(MET_DATA::wind_curve_times[2], 2.0f);
}

TEST_F(MetSeriesTest, OnlyGeographicStationsAreConverted) {
  // A UTM grid (zone 16, NAD83); station A given by latitude and longitude,
  // station B by COORDINATES.
  qel::test::grid_cart_uniform(2, 1, 10.0f);
  GRID_DATA::grid_proj.hdatum = 1;
  GRID_DATA::grid_proj.hsystem = 1;
  GRID_DATA::grid_proj.hzone = 16;
  GRID_DATA::grid_proj.hunits = 2;
  GRID_DATA::avg_lat = 30.5f;
  write("s.xys", "XYS 1 1\n0 10\n");
  write("d.xys", "XYS 2 1\n0 0\n");
  MET_DATA::met_proj.hsystem = 0;
  MET_DATA::met_proj.hunits = 4;
  MET_DATA::nmetsta = 2;
  MET_DATA::met_station.allocate(2);
  for (int s = 1; s <= 2; ++s) {
    MET_DATA::met_station(s).file = "s.xys";
    MET_DATA::met_station(s).path = "d.xys";
  }
  MET_DATA::met_station(1).lat = 30.5f;
  MET_DATA::met_station(1).lon = -88.2f;  // 1.2 degrees west of the zone's central meridian
  MET_DATA::met_station(2).xsta = 1234.0f;
  MET_DATA::met_station(2).ysta = 5678.0f;
  MET_STATION_READ();
  EXPECT_EQ(MET_DATA::met_proj.hdatum, 1);
  // About 115 km west of the false easting of 500 km, 3375 km north.
  EXPECT_NEAR(MET_DATA::met_station(1).xsta, 385000.0f, 2000.0f);
  EXPECT_NEAR(MET_DATA::met_station(1).ysta, 3375000.0f, 5000.0f);
  EXPECT_EQ(MET_DATA::met_station(2).xsta, 1234.0f);
  EXPECT_EQ(MET_DATA::met_station(2).ysta, 5678.0f);
}
