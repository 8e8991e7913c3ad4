// sediment_iteration.h - the outer iteration of the sediment step: the
// transport equation of each size class, solved in class order and coupled
// with the bed change of every iteration.
#pragma once

#include <string>

#include "numerics/conv_schemes.h"

// Assembles the system of class k into FLOW_DATA::sp and acoef with the
// convection weighting w, and into su the imbalance of each row at the
// present concentrations without its face terms (SOLVE_INCREMENT adds them);
// forms Ctkstar(., k), limits CtstarP at hard-bottom cells and gives dry
// cells the value of a wet neighbour. Ends the run on an unusable face
// coefficient.
void COEFFSOURCESINK_C(conv_fn w, int k);

// Under three levels, keeps in ctk_exchanged the load each class of a wet
// cell took from the bed in the step just solved, dt alphat ws (Ctkstar -
// Ctk) per unit area: the older level of the next step's time term takes
// it. Nothing in a two-level run.
void SED_KEEP_EXCHANGE();

// While one lives (the outer iteration of a step holds one), the face
// coefficients and the dry cells' wet neighbours, which depend only on the
// step's flow and each class's suspended share rsk, are formed at the first
// assembly of each class and copied by the later ones, to the same bits.
// Made after the step's flow and capacities are final; outside its life every
// assembly forms everything afresh.
class SedStepShare {
 public:
  SedStepShare();
  ~SedStepShare();
  SedStepShare(const SedStepShare&) = delete;
  SedStepShare& operator=(const SedStepShare&) = delete;
};

// Open-boundary values of class k (inflow from the ghost's inflow capacity,
// outflow copied out) and the structure terms.
void SED_BOUND(int k);

// The iterations of one step: every class assembled, corrected, bounded,
// solved for its change, kept within 0..200 kg/m^3 (under three levels not
// raised from below zero) and its gradients taken; then the bed
// change. Several classes close the step's bed change on the class loads
// (BEDCHANGESORT_CLOSE); a step that reached the cap is counted in
// SED_DATA::sed_unconverged_steps. Progress lines on the console. Returns the count of the last
// iteration, sed_maxiter + 1 when it did not converge. A failed class solve
// writes the debug output and ends the run.
int SED_OUTER_ITERATION();

// At the end of a run: a warning with the count of steps whose iteration
// reached SEDIMENT_MAX_ITERATIONS, when there were any.
void SED_ITERATION_WARNING();

// The header and result lines of the iteration in the diagnostic file, and
// the result line on the console where the progress lines did not show it.
void SED_ITERATION_SUMMARY(int iter);

// " Sediment: iter      Ctk_res" (with "       errpbk" when the fractions
// are shown) and a line of the iteration count and the measures.
std::string sed_iteration_header();
std::string sed_iteration_line(int iter);
