// column_coef.h - the linear system of one segment of a column for one frequency.
#pragma once

// Builds the five-slot system of the wave action N of column i, rows js..je,
// frequency fr (Hz, bin width df, index f): one variable per row and active
// direction bin, n = k nb + (m - ith1) + 1. Returns the number of variables.
// ilim is the number of leading deep columns (where a diffraction coefficient
// of 1 or more is 1).
void WAVE_COEF(int i, int js, int je, int& nunk, float fr, float df, int f, int ilim);
