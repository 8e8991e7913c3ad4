// unitconv.h - UNITCONV_LIB: conversion of a value from one unit to another
// unit of the same kind.
//
// Every conversion is one multiplication and one addition,
//     value <- value * factor + offset,
// with the factor and offset of the pair (from-unit, to-unit). Each unit has a
// size s (the amount of its kind's base unit in one of it) and a zero z (the
// base-unit value of its zero point, non-zero only for temperatures), and for
// a pair a -> b of one kind
//     factor = s_a / s_b,   offset = (z_a - z_b) / s_b.
// Sizes, factors, offsets and converted values are single precision.
//
// Kinds and their base units: 0 none (a blank word, "!" or "#"), 1 angle
// (degree), 2 time (second), 3 length (metre), 4 velocity (m/s),
// 5 temperature (degree Celsius), 6 mass (kg), 7 density (kg/m^3),
// 8 pressure (Pa), 9 ratio (part per thousand), 10 flow rate (m^3/s).
//
// A unit word matches a name of the table (217 names) when both are equal
// after the letters A to Z have been turned into a to z, trailing blanks
// ignored. Names are tried in table order; the first equal one wins.
//
// Choices made here:
// - The degree sign. The names "º", "ºc", "ºf", "ºk" and "ºr" hold the byte
//   0xBA of the Windows Latin-1 code page, which is how card files written on
//   that platform carry them. A card file saved as UTF-8 carries the same
//   sign as the two bytes C2 BA ("º"), and a user may well type the true
//   degree sign "°" (C2 B0). Both UTF-8 forms are read as the byte 0xBA, so
//   "°C", "ºC" and 0xBA + "C" all name Celsius and "°" alone the degree of
//   angle. No other byte is translated.
// - "tonUS" is the US (short) ton of 2000 lb = 907.18474 kg, a unit of its
//   own (mass index 8); "ton" stays the long ton of 2240 lb = 1016.047 kg,
//   as does the ton of "ton/yd^3".
// - Two words of kind 0 (both blank, "!" or "#") convert with factor 1 and
//   offset 0.
// - The flow-rate units have their sizes: m^3/s 1, per minute 1/60, per hour
//   1/3600; a cubic foot is 0.028316847 m^3.
#pragma once

#include <string_view>

// Finds the unit of a word: its kind (0 to 10) and its index within the kind.
// A blank word, "!" or "#" is kind 0, index 0, status 0; a word that matches
// no name gives kind 0, index 0 and status -1.
void UNIT_CLASSIFY(std::string_view word, int& index, int& kind, int& status);

// Stops the run unless `from` and `to` are known words of one kind:
// "Unit conversion error", then the free-form line that says why (the
// unknown from-unit, the unknown to-unit, or the two units of different
// kinds), then `place` as a free-form line when it is given (the card and
// line the word was read from). The from-unit is classified first.
void UNIT_CHECK(std::string_view from, std::string_view to, std::string_view place = {});

// Factor (and offset) that convert a value in unit `from` into unit `to`.
// An unknown word or a pair of different kinds is fatal (DIAG_ERROR); the
// from-unit is classified first.
void UNIT_CONVERSION(std::string_view from, std::string_view to, float& factor);
void UNIT_CONVERSION(std::string_view from, std::string_view to, float& factor, float& offset);

// Converts one value in place.
void UNITCONV(std::string_view from, std::string_view to, float& value);

// Converts the n values at `values` in place; above 5000 values the loop runs in parallel
// (static schedule). n <= 0 changes nothing.
void UNITCONV_VEC(std::string_view from, std::string_view to, int n, float* values);

namespace UNITCONV_LIB {

// Number of names in the unit-name table.
int unit_name_count();

}  // namespace UNITCONV_LIB
