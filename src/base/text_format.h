// text_format.h - Fortran-style formatted output: the one place where the
// model turns numbers and texts into fixed-width fields and records.
//
// Field formatters (one edit descriptor each) and a format-statement
// interpreter that writes a list of values through a format such as
// "(1X,16F7.3)" or "(3(I5,2X),A)" and returns one string per record.
//
// Conventions, the same in every formatter:
// - A value that does not fit its field gives w asterisks.
// - Rounding is to the nearest decimal of the exact binary value; an exact
//   tie (2.25 in F5.1) rounds away from zero, giving "  2.3".
// - A negative value that rounds to zero keeps its minus sign ("-0.000"), as
//   Fortran processors print it; negative zero (-0.0) itself prints as zero
//   without a sign.
// - NaN prints as "NaN", infinities as "Infinity"/"Inf" (with "-" when
//   negative), right-justified, or asterisks when the field is too narrow.
// - A width of 0 (I0, F0.d) gives the shortest field that holds the value.
//
// Free-form lines (console prompts, progress lines, most reports): one
// leading blank, then the texts and values one after another with no
// separator. Values take the default free-form width:
//   int          I12 (right-justified in 12 columns)
//   long long    I22
//   float        G15.7 with 1PE15.7E2 outside 0.1 <= |x| < 1E7 (and for zero):
//                "   3.141593    ", "  5.0000001E-02"
//   double       G24.15E3 with 1PE24.15E3 outside 0.1 <= |x| < 1E15 (and for zero)
//   bool         L2 (" T", " F")
//   texts        as they are
// Long free-form lines are not wrapped.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qel::text {

// One value written through a format. float and double are kept apart so
// that free-form output can give each its own width.
using Value = std::variant<int, long long, float, double, bool, std::string_view, const char*, std::string>;

// ---- Field formatters ---------------------------------------------------------
// Iw and Iw.m (m = minimum digits, zero-padded; Iw.0 of 0 is all blanks).
std::string fmt_i(long long value, int w, int m = -1);

// Fw.d. The "0" before the point is written when there is room for it.
std::string fmt_f(double value, int w, int d);

// Ew.d with scale factor `scale` (kP): 0.6666667 in E12.4 is "  0.6667E+00",
// in 1PE12.4 "  6.6667E-01". `e` > 0 gives Ew.dEe (e exponent digits);
// without it an exponent beyond 99 drops the 'E' ("0.1234+100").
std::string fmt_e(double value, int w, int d, int scale = 0, int e = -1);

// ESw.d (ESw.dEe): one non-zero digit before the point.
std::string fmt_es(double value, int w, int d, int e = -1);

// Gw.d (Gw.dEe) for a real value: F editing with e+2 (default 4) trailing
// blanks when 0.1 <= |value| < 10**d after rounding to d digits (and for
// zero), E editing with the scale factor otherwise.
std::string fmt_g(double value, int w, int d, int e = -1, int scale = 0);

// A real in a message, as short as it reads: "0", "2.5", "1e-05" (%g).
std::string short_real(double value);

// A real in a message rounded to `decimals` places, without trailing zeros:
// 14.195, 666.67, 1. For figures whose last single-precision digits are
// noise to the reader (a model time in hours, a cell's centre).
std::string rounded_real(double value, int decimals);

// A (the whole text) and Aw (the first w characters, or right-justified in w
// when shorter).
std::string fmt_a(std::string_view text, int w = -1);

// Lw: w-1 blanks and T or F.
std::string fmt_l(bool value, int w);

// nX: n blanks.
std::string fmt_x(int n);

// ---- Fields that widen -----------------------------------------------------------
// For the console lines and the settings summaries, which people read: the
// same field while the value fits it, otherwise the shortest field that holds
// the value after one blank (so it never runs into the text before it), never
// asterisks. Files that other programs read keep the fixed fields above.
namespace wide {
std::string fmt_i(long long value, int w, int m = -1);
std::string fmt_f(double value, int w, int d);
}  // namespace wide

// ---- Format statements -----------------------------------------------------------
// Edit descriptors: A, Aw, Iw, Iw.m, Fw.d, Ew.d, Ew.dEe, ESw.d, Gw.d, Lw,
// kP (persisting to the later F, E and G edits of the same call), nX, Tn,
// TLn, TRn, quoted literals ('...' or "...", a doubled quote stands for
// one), "/" (new record, with an optional repeat count), ":" (stop when no
// value is left), repeat counts on descriptors and parenthesised groups. Blanks
// and letter case do not matter outside literals; the outer parentheses may
// be left out.
//
// Values are taken in order. Writing stops at the first data edit descriptor
// for which no value is left (the literals and positions before it are still
// written). When the values outrun the format, a new record begins and the
// format starts again at the last top-level parenthesised group (with its
// repeat count) or, when it has none, at its start: 35 values in "(16F7.3)"
// give records of 16, 16 and 3 values. X and TR edits at the end of a record
// add nothing. Integer values are written by I (and G), real values by F, E,
// ES, G (integer values are accepted there too and converted), texts by A,
// logicals by L; a value the descriptor cannot write fills its field with
// asterisks. A malformed format throws std::invalid_argument (a programming
// error, found by the tests of the caller).
std::vector<std::string> format(std::string_view fmt, std::initializer_list<Value> values);
std::vector<std::string> format(std::string_view fmt, std::span<const Value> values);

// The records of format() joined by '\n' (one record: just that line).
std::string format_text(std::string_view fmt, std::initializer_list<Value> values);
std::string format_text(std::string_view fmt, std::span<const Value> values);

// ---- Free-form and list-directed output -------------------------------------------------
// One value in its default free-form field (see the table above).
std::string free_field(const Value& value);

// A free-form line: one blank, then each value in its free-form field with no
// separator: free_line({"Time step:", 5}) is " Time step:           5".
std::string free_line(std::initializer_list<Value> values);
std::string free_line(std::span<const Value> values);

// List-directed output: one blank, then the values separated by one blank,
// each number in its free-form form without the padding blanks:
// list_line({1, 2.5f, "x"}) is " 1 2.500000 x". The line reads back by
// list-directed input.
std::string list_line(std::initializer_list<Value> values);
std::string list_line(std::span<const Value> values);

}  // namespace qel::text
