// solve.h - the one entry of every implicit equation: SOLVE, and the solver
// settings (names, defaults, preparation of the solver arrays).
//
// The system of active cell i, with nb the cell across face k:
//   ap(i)*phi(i) = sum_k acoef(k,i)*phi(nb) + su(i),  ap(i) = sum_k acoef(k,i) - sp(i).
// ieq: 1 pressure correction, 2 U momentum, 3 V momentum, 4 sediment, 5 salinity.
#pragma once

#include <string>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "qel_array.h"

// Under-relaxes the system with relax(ieq), writes the normalised residual
// res(1..ncells) and resnorm(ieq), runs the solver of solver_type, and sets
// flow_status: 1, or 0 when the solution holds a NaN or an infinity.
void SOLVE(const qel::Array2<float>& acoef, qel::Array1<float>& su, const qel::Array1<float>& sp,
           qel::Array1<float>& res, qel::Array1<float>& phi, int ieq);

// The same rows solved for the change of phi, so that a field which
// satisfies them to its last digit stays as it is: rhs holds, for each
// active cell, the imbalance of its row at phi without the face terms (every
// term that draws phi(i) towards a known value v formed as its coefficient
// times (v - phi(i)), and the explicit sources); the face terms
// acoef(k,i) (phi(nb) - phi(i)) are added here and rhs is left holding the
// whole imbalance. sp is the row's sink, as for SOLVE. Writes res, resnorm
// and flow_status as SOLVE does; phi becomes phi plus the increment. With
// `rem`, the field is phi + rem, rem holding what lies below phi's last
// digit: the face terms take the remainders' difference too, and the
// increment is added in double and split again.
void SOLVE_INCREMENT(const qel::Array2<float>& acoef, qel::Array1<float>& rhs, const qel::Array1<float>& sp,
                     qel::Array1<float>& res, qel::Array1<float>& phi, int ieq, qel::Array1<float>* rem = nullptr);

// Names, default solver type (GMRES), incomplete-LU parameters, solver records.
void SOLVER_DEFAULTS();

// Prepares the solver arrays for solver_type on the grid: the work vectors;
// for BICGSTAB, GMRES and HYBRID the compressed-row copy and the factor
// storage. Replaces SIP, ICCG and ICCGSTAB by GMRES, with a warning, on a
// grid that is not a five-point grid. Called at initialisation; SOLVE calls it
// again only when the type or the grid changed since.
void PREPARE_SOLVER_ARRAYS();

// True when every active cell has four faces (north, east, south, west) and
// its south and west neighbours are active cells numbered below it or ghost
// cells, its north and east neighbours active cells numbered above it or
// ghost cells: the five-point reading of SIP5, ICCG5 and ICCGSTAB5.
bool FIVE_POINT_GRID_FITS();

// The solver-name table entry of a type, without its padding blanks.
std::string solver_name(int type);

// Work vectors of the solvers (allocated once; a no-op when they exist).
void ensure_solver_work();

// sum over the faces of active cell i of acoef(k,i)*x(cell2cell(k,i)), faces in order.
inline float neighbour_sum(int i, const qel::Array2<float>& acoef, const float* x1) {
  float s = 0.0f;
  const int nf = GRID_DATA::ncface(i);
  for (int k = 1; k <= nf; ++k) s += acoef(k, i) * x1[GRID_DATA::cell2cell(k, i)];
  return s;
}
