// sediment_iteration.h - the outer iteration of the sediment step: the
// transport equation of each size class, solved in class order and coupled
// with the bed change of every iteration.
#pragma once

#include <string>

#include "numerics/conv_schemes.h"
#include "qel_array.h"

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

// The weight of the exchange with the bed in the class rows of the step:
// tcoef1 under three levels (the new level's), else 1.
float exchange_weight();

// After SED_OUTER_ITERATION, for a step whose class rows ended far above
// their tolerance (stalled, or at the cap): per wet cell and class, the load
// per unit area and time its water took from the bed as its final load
// says (the rows' exchange less their imbalance), on which the step's bed
// change was closed; for a step whose rows reached their tolerance and
// that has a column holding a deficit or a face the skewness correction
// moves, the same beneath those cells and the rows' exchange elsewhere.
// nullptr for the other steps.
const qel::Array2<float>* sed_closing_exchange();

// The iterations of one step: every class assembled, corrected, bounded,
// solved for its change, kept at most 200 kg/m^3 (not raised from below
// zero) and its gradients taken; then the bed change. Several classes close
// the step's bed change on the class loads (BEDCHANGESORT_CLOSE); a step
// whose class rows end far above their tolerance closes it on what its final
// loads took, and is counted in SED_DATA::sed_unconverged_steps (at the cap)
// or sed_stalled_steps (its residual no longer falling); beneath a column
// holding a deficit and beside a face the skewness correction moves, every
// step closes it on what the final loads took. Progress lines on
// the console. Returns the count of the last iteration, sed_maxiter + 1 when
// it did not converge. A failed class solve writes the debug output and
// ends the run.
int SED_OUTER_ITERATION();

// At the end of a run: a warning with the count of steps whose class rows
// ended far above their tolerance, at SEDIMENT_MAX_ITERATIONS or with their
// residual no longer falling, when there were any.
void SED_ITERATION_WARNING();

// The header and result lines of the iteration in the diagnostic file, and
// the result line on the console where the progress lines did not show it.
void SED_ITERATION_SUMMARY(int iter);

// " Sediment: iter      Ctk_res" (with "       errpbk" when the fractions
// are shown) and a line of the iteration count and the measures.
std::string sed_iteration_header();
std::string sed_iteration_line(int iter);
