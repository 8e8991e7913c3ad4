// WAVE_FIELD_DATA - the state of the flow-wave coupling: the wave model's
// Cartesian grid as the coupling sees it, the fields that live on that grid,
// the interpolation coefficients of both directions, and the wave fields on
// the flow grid at the present flow time and at the two wave times between
// which the steering step interpolates (suffix 1 the old wave time, 2 the new).
//
// Wave-grid fields are (ni, nj): columns i along the wave grid's first axis,
// rows j along its second. Flow-grid fields are (ncellsd), indexed by the cell
// numbers of GRID_DATA; ghost cells carry values like active cells.
//
// Nothing exists before PREPARE_WAVE_GRID (run mode 3) or
// ALLOCATE_FLOW_WAVE_FIELDS (run mode 4) runs, once, at start-up. The
// wave-grid axes wxc, wyc, wdx, wdy live only until the coefficients and the
// roller spacing are built; everything else lives to the end of the run.
#pragma once

#include <string>

#include "qel_array.h"

namespace WAVE_FIELD_DATA {

// ---- The wave grid ----
inline int ni = 0;                 // wave-grid columns
inline int nj = 0;                 // wave-grid rows
inline int nij = 0;                // ni * nj
inline float wave_xorigin = 0.0f;  // origin of the wave grid, projected m
inline float wave_yorigin = 0.0f;
inline float wave_angle = 0.0f;    // orientation of the wave grid, degrees
inline qel::Array1<float> wdx;     // (ni) column widths, m
inline qel::Array1<float> wdy;     // (nj) row heights, m
inline qel::Array1<float> wxc;     // (ni) column centres along the first axis, wave-grid frame, m
inline qel::Array1<float> wyc;     // (nj) row centres along the second axis, m
inline std::string f2w_file;       // flow-to-wave coefficient cache, beside the card file
inline std::string w2f_file;       // wave-to-flow coefficient cache, beside the wave simulation file

// ---- Fields on the wave grid (ni, nj) ----
inline qel::Array2<float> wdepth;     // still-water depth, m, positive down
inline qel::Array2<float> wdepth0;    // depth at the start (sediment transport on and a bed method only)
inline qel::Array2<float> wtotdepth;  // total depth, m: wdepth + weta when wet, 1e-5 when dry
inline qel::Array2<float> weta;       // water level handed to the wave model, m
inline qel::Array2<float> wu, wv;     // current along the wave grid's axes, m/s
inline qel::Array2<float> wxrs1, wyrs1;  // wave forcing (radiation-stress force) along the wave grid's axes
inline qel::Array2<float> wheight;    // wave height, m
inline qel::Array2<float> wperiod;    // wave period, s
inline qel::Array2<float> wcos, wsin; // direction of the waves in the wave grid's frame
inline qel::Array2<float> wbreak;     // breaking field, 0 to 1
inline qel::Array2<float> wdiss;      // breaking dissipation

// ---- Interpolation coefficients ----
// Flow to wave, per wave cell (i, j): f2w_cells(0, i, j) the count n of flow
// cells, f2w_cells(1..n, i, j) the cells, f2w_weights(1..n, i, j) their weights.
inline qel::Array3<int> f2w_cells;      // (0:nmax, ni, nj), nmax = max(nncellmax, 4)
inline qel::Array3<float> f2w_weights;  // (nmax, ni, nj)
// Wave to flow, per flow cell: the column and row of its wave cell and the
// weights of the four corners (i, j), (i+1, j), (i+1, j+1), (i, j+1).
inline qel::Array2<int> w2f_cells;      // (2, ncellsd)
inline qel::Array2<float> w2f_weights;  // (4, ncellsd)

// ---- Wave fields on the flow grid (ncellsd): now, old wave time, new wave time ----
inline qel::Array1<float> Whgt, Whgt1, Whgt2;              // wave height, m
inline qel::Array1<float> Wper, Wper1, Wper2;              // wave period, s
inline qel::Array1<float> Wdiss, Wdiss1, Wdiss2;           // breaking dissipation
inline qel::Array1<float> Wbrk, Wbrk1, Wbrk2;              // breaking field
inline qel::Array1<float> wavestrx, wavestrx1, wavestrx2;  // x wave forcing, flow-grid axes
inline qel::Array1<float> wavestry, wavestry1, wavestry2;  // y wave forcing, flow-grid axes
inline qel::Array1<float> wunitx, wunitx1, wunitx2;        // unit vector of the wave direction, flow-grid axes
inline qel::Array1<float> wunity, wunity1, wunity2;
inline qel::Array1<float> Wang;     // wave direction, radians
inline qel::Array1<float> Wlen;     // wavelength, m
inline qel::Array1<float> Worb;     // bottom orbital velocity, m/s
inline qel::Array1<float> Worbrep;  // representative bottom orbital velocity, m/s
inline qel::Array1<float> Wroller;  // roller energy from the wave grid
inline qel::Array1<float> wetmax;   // 1 for a cell wet since the last wave run, else 0
inline qel::Array1<float> ucurr, vcurr;  // current handed to the wave model: u - us, v - vs

// ---- Other names by which parts of the model know these ----
inline int& ni_w = ni;
inline int& nj_w = nj;
inline int& ncell_w = nij;
inline qel::Array1<float>& wxgrid = wxc;
inline qel::Array1<float>& wygrid = wyc;
inline qel::Array2<float>& wcurx = wu;
inline qel::Array2<float>& wcury = wv;
inline qel::Array2<float>& wbrkflag = wbreak;
inline qel::Array1<float>& wavediss = Wdiss;
inline qel::Array1<float>& wavediss1 = Wdiss1;
inline qel::Array1<float>& wavediss2 = Wdiss2;
inline qel::Array1<float>& waveangle = Wang;
inline qel::Array1<float>& Wunitx = wunitx;
inline qel::Array1<float>& Wunity = wunity;

}  // namespace WAVE_FIELD_DATA
