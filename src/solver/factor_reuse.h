// factor_reuse.h - which incomplete factors a Krylov solve is preconditioned
// with, and when they are made afresh.
//
// A factorisation is skipped whenever the matrix (values and pattern, and the
// factorisation's parameters) is bit for bit the one the factors at hand
// were made from: they would come out the same. With wall friction off the
// V momentum system is the U system of the same outer iteration, so V takes
// U's factors.
//
// Within one time step of a model that opens a reuse window
// (factor_reuse_begin .. factor_reuse_end) each system keeps the factors of
// its last factorisation across the outer iterations: the Krylov solve with
// older factors reaches the same residual target, only in a few more inner
// iterations. A system factorises afresh
//   - at its first solve of the step (factors never live across steps, so a
//     hot-started run reproduces the continuous one and the thread count
//     changes nothing),
//   - after a solve that needed a second restart cycle when the solve right
//     after the factorisation did not, or half again as many inner
//     iterations as that solve,
//   - after a wet/dry change and a step reduction (factor_reuse_forget).
// A failed solve ends or repeats the step, which forgets every factor.
//
// Systems: 1 pressure correction, 2 U, 3 V, 4 sediment class 1, 5 salinity,
// 5 + k sediment class k >= 2. Each keeps its own factors; the globals of
// SOLVER_DATA hold those of the system solved last, the others wait in
// storage of their own (exchanged, never copied).
#pragma once

#include "qel_array.h"

namespace qel::solver {

// The class the next sediment solve is for (the sediment step sets it).
inline int sediment_class = 1;

// Opens the reuse window of one time step: every kept factor is forgotten,
// and until factor_reuse_end each system may keep its factors.
void factor_reuse_begin();
// Closes it: every later solve factorises (unless its matrix is identical).
void factor_reuse_end();
// Forgets every kept factor: the next solve of each system factorises.
void factor_reuse_forget();
// True inside a reuse window.
bool factor_reuse_open();
// Forgets the teams every sweep and factorisation chose by timing (a new run).
void forget_team_choices();

// The system of the solve in progress, set by SOLVE for its duration (0:
// a solver called on its own, which keeps nothing).
class SolveSystem {
 public:
  explicit SolveSystem(int ieq);
  ~SolveSystem();
  SolveSystem(const SolveSystem&) = delete;
  SolveSystem& operator=(const SolveSystem&) = delete;
};

// Called by the Krylov solvers in place of refilling the compressed-row copy
// and factorising: afterwards the factors in SOLVER_DATA precondition the
// system (acoef, ap) of the solve in progress.
void factors_for_solve(const qel::Array2<float>& acoef, const qel::Array1<float>& ap);

// Reported by the Krylov solvers at their end: restart cycles begun and
// inner iterations made (BiCGStab: one cycle, its iterations).
void factors_solve_took(int cycles, int inner);

}  // namespace qel::solver
