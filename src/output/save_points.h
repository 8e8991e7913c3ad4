// save_points.h - save points: named locations at which the flow model writes
// time series, in four groups (1 hydrodynamics, 2 sediment, 3 salinity,
// 4 waves), each at its own interval.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "output/text_output.h"
#include "qel_array.h"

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
// Header lines 1 to 20 of the data file of variable j of group g.
void SAVE_POINT_HEADER(qel::TextOutput& out, int npoints, int g, int j);
// Appends the records of every save-point group that is due.
void WRITE_SAVE_POINTS();
// One record of variable j of group g: the values at the group's points
// (a vector's two components as given, in world axes).
void WRITE_SP_SCALAR(int g, int j, const qel::Array1<float>& values);
void WRITE_SP_VECTOR(int g, int j, const qel::Array1<float>& values_x, const qel::Array1<float>& values_y);

// The grid-file number of active cell `active` (a mesh cell keeps its own).
int SAVE_POINT_GRID_CELL(int active);
