// wave_march.h - the march of one wave condition over the grid, column by column.
#pragma once

// Marches the boundary spectrum from the offshore column to the last column
// (and back when waves reflect backward); ndeep is the number of leading
// deep columns.
void WAVE_MARCH(int& ndeep);
