// wave_march.h - the march of one wave condition over the grid, column by column.
#pragma once

// Marches the boundary spectrum from the offshore column to the last column
// (and back when waves reflect backward); ndeep is the number of leading
// deep columns.
void WAVE_MARCH(int& ndeep);

namespace qel::wave {

// The march, ended as soon as a row of a solved column stands near its
// limit (false then; the columns before it are finished, that one is not).
bool march_unless_near_limit(int& ndeep);

}  // namespace qel::wave
