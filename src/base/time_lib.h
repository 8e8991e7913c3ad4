// time_lib.h - clocks, calendar arithmetic, the ramp factor and the text form
// of dates and durations. The library holds no state.
//
// Day numbers count days of the proleptic Gregorian calendar from
// 30 December 1899 (day 0): 1 January 1900 is day 2, 1 March 1900 day 61,
// 1 January 1970 day 25569, 1 January 2000 day 36526; earlier dates are
// negative. Whole day numbers are 32-bit integers.
//
// Fractional day numbers (day number + elapsed fraction of the day) are
// double. In single precision a present-day value resolves only 1/256 day
// (337.5 s), which would move a start date of 08:30:00 to 08:31:52.5; in
// double the resolution is far below a millisecond.
//
// Clock seconds are double seconds since 00:00 of day 0 in the platform's
// local time. Durations are double seconds. Calendar parts (year, month, day,
// hour, minute, second, millisecond) are 32-bit integers.
//
// Integer divisions in the day-number formulas truncate toward zero, as C++
// integer division does, so dates before day 0 come out right.
#pragma once

#include <string>
#include <string_view>

#include "base/platform.h"

// ---- Clocks -------------------------------------------------------------------------
// CPU time of the process in seconds.
double time_cpu();

// A monotonic clock in seconds since an arbitrary origin.
double time_wall();

// Clock seconds of a calendar date and time (the UTC offset is not used):
// day number * 86400 + hour * 3600 + minute * 60 + second + millisecond / 1000.
double time_datetime2sec(const qel::DateTime& values);
// The same for the current local date and time.
double time_datetime2sec();

// ---- Calendar arithmetic -------------------------------------------------------------
// Day number of a date (Fliegel-van Flandern). Arguments are not checked:
// day 0 or day 32 of a month give the neighbouring dates.
int time_cal2jdn(int year, int month, int day);

// Calendar date of a day number (the inverse of time_cal2jdn).
void time_jdn2cal(int jdn, int& year, int& month, int& day);

// Calendar date and time of a fractional day number, rounded to the nearest
// second (a value a hair below noon gives 12:00:00, and a value a hair below
// midnight gives 00:00:00 of the next day).
void time_jul2cal(double jul, int& year, int& month, int& day, int& hour, int& minute, int& second);

// Fractional day number of a date and time.
double time_cal2jul(int year, int month, int day, int hour, int minute, int second);

// Whether a date and time name a moment of the calendar: a year 1 to 9999,
// a month 1 to 12, a day of that month (29 February in leap years only),
// hour 0 to 23, minute and second 0 to 59. Every date read from a card or a
// file is held to it: the day-number formulas take 30 February or 24:00
// without a word and give a neighbouring day, and year 0 is what a run
// without a start date holds.
bool time_calendar_date(int year, int month, int day, int hour, int minute, int second);

// The start day of the card STARTING_JDATE, whose value is yyddd: its first
// five characters, two digits of the year (up to 20: 20yy, else 19yy) and
// three of the day of the year; more characters are not read. 0 when read
// (year, day of the year, month and day set); 1 when the value does not
// begin with five digits; 2 when the day lies outside its year (year and
// day of the year set).
int time_yyddd2cal(std::string_view value, int& year, int& doy, int& month, int& day);

// Month and day of month of a day of year (1 = 1 January). Leap years follow
// the Gregorian rule (divisible by 4, centuries only when divisible by 400).
// A day of year outside 1 .. the year's length stops the run on the console
// with "ERROR: Invalid Julien Day" (nothing goes to the diagnostic file).
void time_doy2cal(int year, int doy, int& month, int& day);

// The allowance (s) every due test of the output makes for the rounding of
// the single-precision model clock at `seconds` with steps of `step` s: at
// least two units in the last place of the clock, so that a time the clock
// was meant to land on is met however far the run has gone, and otherwise a
// thousandth of the step, never more than a second, so that no neighbouring
// listed time falls within it; never more than half a step (near the
// largest times a step can reach two units in the last place span more).
double time_clock_allowance(float seconds, float step);

// The single-precision clock moves on from time t by a step dt unless t + dt
// rounds back to t: when dt is below half the spacing s of floats at t, or
// equal to it with t's last bit even (ties go to even: 2^24 + 1 s gives
// 2^24 s). Spacings only grow with the time, so a step moves the clock on
// from every time below `end` if and only if the spacing at the largest float
// below the end is below twice the step: time_clock_reaches. The same rule
// for one time (the spacing at it below twice the step): time_clock_moves.
bool time_clock_reaches(float end, float step);
bool time_clock_moves(float seconds, float step);

// The run loop's test: whether the clock at `seconds` lies before the run's
// end `end` by more than the clock's allowance there (time_clock_allowance
// with the input step `step`, or the drift the summed clock can gather over
// the steps to the end, whichever is larger, never more than half a step).
// A step that lands on the end, as the hours of the card held in single
// precision put it, ends the run; one that does not land on it still passes
// it.
bool time_before_end(float seconds, float end, float step);

// A reduced step that no longer moves the clock on from `seconds`
// (time_clock_moves) would repeat its time for ever: the run stops, naming
// the time, the step and the input step HYDRO_TIMESTEP `input_step`.
[[noreturn]] void time_clock_stopped(float seconds, float step, float input_step);

// Ramp factor 0.5 - 0.5 cos(pi min(t, T) / T): rises smoothly from 0 at t = 0
// to 1 at t = T and stays 1 after. t and T in the same unit, T > 0.
float time_ramp(float t, float T);

// Calendar parts of a date written as one integer: yyyymmddhh, yymmddhh
// (two-digit years above 30 are 19yy, else 20yy), ymmddhh (200y), mmddhh and
// mddhh (2000), or a year alone (below 9999; `year_only` is then true and
// the other parts 0). Minute and second are always 0.
void time_int2cal(int value, int& year, int& month, int& day, int& hour, int& minute, int& second,
                  bool& year_only);

// ---- Text forms ------------------------------------------------------------------------
// The length of `text` is the caller's fixed text length: the routine fills
// the text from its start and blanks the rest. A part that does not fit its
// columns shows asterisks. A text too short for the layout receives a warning
// text instead (cut to the text's length); nothing is printed.
//
// "  yyyy-mm-dd" (12 characters).
void time_cal2str(std::string& text, int year, int month, int day);
// "  yyyy-mm-dd hh:mm:ss" (21 characters).
void time_cal2str(std::string& text, int year, int month, int day, int hour, int minute, int second);
// "  yyyy-mm-dd hh:mm:ss.mmm" (25 characters).
void time_cal2str(std::string& text, int year, int month, int day, int hour, int minute, int second,
                  int millisecond);

// A duration written by its largest non-zero unit:
// "  3 days,  4 hrs, 12 min,   5.250 s", " 4 hrs, 12 min,   5.250 s",
// "12 min,   5.250 s" or "  5.250 s". Seconds are rounded to the
// millisecond with no carry into the minutes (59.9996 s shows as 60.000).
// A field too narrow for its number widens (" 1000 days, ..."); beyond a
// thousand billion days the days stand alone (" 1.15741e+28 days").
void time_sec2str(double seconds, std::string& text);

// The split of a duration into whole days (64 bits), hours, minutes,
// seconds and milliseconds (half a millisecond rounds away from zero).
void time_sec2dhms(double seconds, long long& days, int& hours, int& minutes, int& secs, int& milliseconds);
