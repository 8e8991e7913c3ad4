// time_lib.cpp - clocks, calendar arithmetic, ramp and date/duration texts.
#include "base/time_lib.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "base/messages.h"
#include "base/text_format.h"

using qel::text::fmt_f;
using qel::text::fmt_i;

namespace {

// Julian day of 30 December 1899, the origin of the day numbers.
constexpr int kJulianDayOfDay0 = 2415019;

// Puts `content` into the caller's fixed-length text: from its start, the
// rest blanked. When the layout does not fit, the warning takes its place,
// cut to the text's length.
void fill_text(std::string& text, const std::string& content, std::string_view warning) {
  const std::size_t length = text.size();
  const std::string_view source = content.size() <= length ? std::string_view(content) : warning;
  text.assign(length, ' ');
  text.replace(0, std::min(length, source.size()), source.substr(0, std::min(length, source.size())));
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Digits of text[pos, pos + width) as an integer; blanks read as nothing, so
// a field of blanks is 0.
int read_digits(const std::string& text, std::size_t pos, std::size_t width) {
  int value = 0;
  for (std::size_t i = pos; i < pos + width && i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') value = 10 * value + (text[i] - '0');
  return value;
}

}  // namespace

// ---- Clocks -------------------------------------------------------------------------

double time_cpu() { return qel::cpu_seconds(); }

double time_wall() {
  return static_cast<double>(qel::clock_ticks()) / static_cast<double>(qel::clock_rate());
}

double time_datetime2sec(const qel::DateTime& v) {
  const int d = time_cal2jdn(v.year, v.month, v.day);
  double seconds = static_cast<double>(v.hour) * 3600.0 + static_cast<double>(v.minute) * 60.0;
  seconds += static_cast<double>(v.second);
  seconds += static_cast<double>(v.millisecond) * 0.001;
  return seconds + static_cast<double>(d) * 86400.0;
}

double time_datetime2sec() { return time_datetime2sec(qel::local_date_time()); }

// ---- Calendar arithmetic -------------------------------------------------------------

int time_cal2jdn(int year, int month, int day) {
  // Fliegel and van Flandern (1968); c is -1 in January and February, which
  // counts them as months 13 and 14 of the year before.
  const int c = (month - 14) / 12;
  return (1461 * (year + 4800 + c)) / 4 + (367 * (month - 2 - 12 * c)) / 12 -
         (3 * ((year + 4900 + c) / 100)) / 4 + day - 32075 - kJulianDayOfDay0;
}

void time_jdn2cal(int jdn, int& year, int& month, int& day) {
  int l = jdn + kJulianDayOfDay0 + 68569;
  const int k = (4 * l) / 146097;  // 400-year cycles
  l = l - (146097 * k + 3) / 4;
  const int i = (4000 * (l + 1)) / 1461001;
  l = l - (1461 * i) / 4 + 31;
  const int j = (80 * l) / 2447;
  day = l - (2447 * j) / 80;
  l = j / 11;
  month = j + 2 - 12 * l;
  year = 100 * (k - 49) + i + l;
}

void time_jul2cal(double jul, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  double whole = std::floor(jul);
  long long secs = std::llround((jul - whole) * 86400.0);
  if (secs >= 86400) {  // rounded up to the next midnight
    whole += 1.0;
    secs -= 86400;
  }
  time_jdn2cal(static_cast<int>(whole), year, month, day);
  hour = static_cast<int>(secs / 3600);
  minute = static_cast<int>((secs % 3600) / 60);
  second = static_cast<int>(secs % 60);
}

double time_cal2jul(int year, int month, int day, int hour, int minute, int second) {
  const double seconds_of_day =
      static_cast<double>(hour) * 3600.0 + static_cast<double>(minute) * 60.0 + static_cast<double>(second);
  return seconds_of_day / 86400.0 + static_cast<double>(time_cal2jdn(year, month, day));
}

bool time_calendar_date(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59)
    return false;
  const int next = month == 12 ? time_cal2jdn(year + 1, 1, 1) : time_cal2jdn(year, month + 1, 1);
  return day <= next - time_cal2jdn(year, month, 1);
}

int time_yyddd2cal(std::string_view value, int& year, int& doy, int& month, int& day) {
  if (value.size() < 5) return 1;
  for (std::size_t c = 0; c < 5; ++c)
    if (value[c] < '0' || value[c] > '9') return 1;
  const std::string digits(value.substr(0, 5));
  const int yy = read_digits(digits, 0, 2);
  doy = read_digits(digits, 2, 3);
  year = yy <= 20 ? 2000 + yy : 1900 + yy;
  if (doy < 1 || doy > time_cal2jdn(year + 1, 1, 1) - time_cal2jdn(year, 1, 1)) return 2;
  time_doy2cal(year, doy, month, day);
  return 0;
}

void time_doy2cal(int year, int doy, int& month, int& day) {
  static constexpr int kEnds[2][12] = {
      {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
      {31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
  };
  const int* ends = kEnds[is_leap_year(year) ? 1 : 0];
  if (doy < 1 || doy > ends[11]) {
    qel::console_stop({qel::text::free_line({"ERROR: Invalid Julien Day"}),
                       qel::text::free_line({"  Press any key to continue."})});
  }
  month = 1;
  while (ends[month - 1] < doy) ++month;
  day = month == 1 ? doy : doy - ends[month - 2];
}

float time_ramp(float t, float T) {
  const float pi = 3.1415927f;
  return 0.5f - 0.5f * std::cos(pi * std::min(t, T) / T);
}

void time_int2cal(int value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                  bool& year_only) {
  minute = 0;
  second = 0;
  if (value < 9999) {
    year = value;
    month = 0;
    day = 0;
    hour = 0;
    year_only = true;
    return;
  }
  year_only = false;
  // The integer in 10 columns, shifted left so its digits start the text.
  std::string text = fmt_i(value, 10);
  const std::size_t first = text.find_first_not_of(' ');
  text = text.substr(first) + std::string(first, ' ');

  std::size_t pos = 0;  // width of the year field that leads the text
  if (value < 99999) {
    year = 2000;
    month = read_digits(text, 0, 1);
    pos = 1;
  } else {
    if (value < 999999) {
      year = 2000;
    } else if (value < 9999999) {
      year = 2000 + read_digits(text, 0, 1);
      pos = 1;
    } else if (value < 99999999) {
      const int yy = read_digits(text, 0, 2);
      year = yy > 30 ? 1900 + yy : 2000 + yy;
      pos = 2;
    } else {
      year = read_digits(text, 0, 4);
      pos = 4;
    }
    month = read_digits(text, pos, 2);
    pos += 2;
  }
  day = read_digits(text, pos, 2);
  hour = read_digits(text, pos + 2, 2);
}

// ---- Text forms ------------------------------------------------------------------------

namespace {

constexpr std::string_view kCal2strWarning = "WARNING: Could not convert calender to string in time_cal2str()";
constexpr std::string_view kSec2strWarning = "WARNING: Could not convert time to string in time_sec2str()";

std::string date_part(int year, int month, int day) {
  return "  " + fmt_i(year, 4) + "-" + fmt_i(month, 2, 2) + "-" + fmt_i(day, 2, 2);
}

std::string time_part(int hour, int minute, int second) {
  return " " + fmt_i(hour, 2, 2) + ":" + fmt_i(minute, 2, 2) + ":" + fmt_i(second, 2, 2);
}

}  // namespace

void time_cal2str(std::string& text, int year, int month, int day) {
  fill_text(text, date_part(year, month, day), kCal2strWarning);
}

void time_cal2str(std::string& text, int year, int month, int day, int hour, int minute, int second) {
  fill_text(text, date_part(year, month, day) + time_part(hour, minute, second), kCal2strWarning);
}

void time_cal2str(std::string& text, int year, int month, int day, int hour, int minute, int second,
                  int millisecond) {
  fill_text(text,
            date_part(year, month, day) + time_part(hour, minute, second) + "." + fmt_i(millisecond, 3, 3),
            kCal2strWarning);
}

double time_clock_allowance(float seconds, float step) {
  const float magnitude = std::fabs(seconds);
  const double ulp = static_cast<double>(std::nextafter(magnitude, std::numeric_limits<float>::infinity())) -
                     static_cast<double>(magnitude);
  // Near the largest times a step can reach, two units in the last place
  // span more than a step: the allowance never exceeds half a step.
  const double allowance = std::max(2.0 * ulp, std::min(static_cast<double>(step) / 1000.0, 1.0));
  return step > 0.0f ? std::min(allowance, 0.5 * static_cast<double>(step)) : allowance;
}

namespace {

// The spacing of floats at |seconds| towards larger magnitudes.
double clock_spacing(float seconds) {
  const float magnitude = std::fabs(seconds);
  return static_cast<double>(std::nextafter(magnitude, std::numeric_limits<float>::infinity())) -
         static_cast<double>(magnitude);
}

}  // namespace

bool time_clock_reaches(float end, float step) {
  if (!std::isfinite(end) || !(step > 0.0f)) return false;
  if (end <= 0.0f) return time_clock_moves(end, step);
  const float below = std::nextafter(end, 0.0f);
  return clock_spacing(below) < 2.0 * static_cast<double>(step);
}

bool time_clock_moves(float seconds, float step) {
  return std::isfinite(seconds) && step > 0.0f && clock_spacing(seconds) < 2.0 * static_cast<double>(step);
}

bool time_before_end(float seconds, float end, float step) {
  // The clock is a running single-precision sum: each of the end/step
  // additions to reach the end may round by half a unit in the last place
  // of the end, so a step that is no float (0.1 s) can leave the clock that
  // much short of an end its steps land on. That drift is allowed for too,
  // never more than half a step, so a step that does not land on the end
  // still passes it.
  double allowance = time_clock_allowance(end, step);
  if (step > 0.0f && end > 0.0f) {
    const double additions = std::ceil(static_cast<double>(end) / static_cast<double>(step));
    const double drift = 0.5 * additions * clock_spacing(end);
    allowance = std::max(allowance, std::min(drift, 0.5 * static_cast<double>(step)));
  }
  return static_cast<double>(end) - static_cast<double>(seconds) > allowance;
}

void time_clock_stopped(float seconds, float step, float input_step) {
  using qel::text::wide::fmt_f;
  DIAG_ERROR("The reduced time step no longer moves the clock: HYDRO_TIMESTEP",
             "  Time:" + fmt_f(static_cast<double>(seconds) / 3600.0, 14, 4) + " hrs, reduced step:" +
                 fmt_f(step, 12, 4) + " sec, HYDRO_TIMESTEP:" + fmt_f(input_step, 12, 4) + " sec");
}

void time_sec2dhms(double s, long long& days, int& hours, int& minutes, int& secs, int& milliseconds) {
  days = static_cast<long long>(s / 86400.0);
  const double whole_days = static_cast<double>(days);
  hours = static_cast<int>(s / 3600.0 - whole_days * 24.0);
  minutes = static_cast<int>(s / 60.0 - whole_days * 1440.0 - hours * 60.0);
  const double r = s - whole_days * 86400.0 - hours * 3600.0 - minutes * 60.0;
  secs = static_cast<int>(r);
  const double ms = (r - secs) * 1000.0;
  milliseconds = static_cast<int>(ms >= 0.0 ? ms + 0.5 : ms - 0.5);
}

void time_sec2str(double s, std::string& text) {
  namespace wide = qel::text::wide;
  // Beyond a thousand billion days the day count is all a double still
  // resolves (and all that matters): it stands alone.
  constexpr double days_alone = 1.0e12;
  if (!(std::fabs(s) < days_alone * 86400.0)) {
    fill_text(text, " " + qel::text::short_real(std::trunc(s / 86400.0)) + " days", kSec2strWarning);
    return;
  }
  long long days = 0;
  int hours = 0, minutes = 0, secs = 0, milliseconds = 0;
  time_sec2dhms(s, days, hours, minutes, secs, milliseconds);
  const std::string seconds = wide::fmt_f(secs + milliseconds * 0.001, 7, 3) + " s";
  std::string content;
  if (days > 0) {
    content = wide::fmt_i(days, 3) + " days, " + wide::fmt_i(hours, 2) + " hrs, " + wide::fmt_i(minutes, 2) +
              " min, " + seconds;
  } else if (hours > 0) {
    content = wide::fmt_i(hours, 2) + " hrs, " + wide::fmt_i(minutes, 2) + " min, " + seconds;
  } else if (minutes > 0) {
    content = wide::fmt_i(minutes, 2) + " min, " + seconds;
  } else {
    content = seconds;
  }
  fill_text(text, content, kSec2strWarning);
}
