// save_points.h - save points: named locations at which the flow model writes
// time series, in four groups (1 hydrodynamics, 2 sediment, 3 salinity,
// 4 waves), each at its own interval.
#pragma once

#include <array>
#include <string>
#include <string_view>

// The words read inside a save-point block (registered as card words).
inline constexpr std::string_view save_point_block_words[] = {"NAME",   "LABEL",          "CELL",
                                                              "COORDINATES", "GROUPS", "SAVE_POINT_END",
                                                              "SAVEPOINT_END"};

// The one-line card: name, cell, x, y and up to four group words.
void SAVE_POINT_LINE();
// A SAVE_POINT_BEGIN block of at most ten lines: one point.
void SAVE_POINT_BLOCK();
// Adds the point to the group of every known word; unknown words are ignored.
// Each word used is set to blank.
void SAVE_POINT_GROUPS(std::string_view name, int cell, float x, float y, std::array<std::string, 4>& words);
// Appends one point to group g.
void SAVE_POINT_ADD(int g, std::string_view name, int cell, float x, float y);
// Appends the records of every save-point group that is due.
void WRITE_SAVE_POINTS();
