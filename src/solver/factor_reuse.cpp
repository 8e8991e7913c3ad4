// Which incomplete factors a Krylov solve is preconditioned with, and when
// they are made afresh (factor_reuse.h).
#include "solver/factor_reuse.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/ilu.h"
#include "solver/kernels.h"
#include "solver/wavefront.h"

namespace {

using SOLVER_DATA::ilu_entry;

// The factors of one system and the matrix they were made from, while
// another system's stand in SOLVER_DATA; and what the system may reuse.
struct Slot {
  qel::Array1<float> csr_val, diag;
  qel::Array1<ilu_entry*> row;
  qel::Array1<int> nlow, nupp, cellof, placeof;
  std::vector<std::unique_ptr<ilu_entry[]>> blocks;
  std::vector<std::size_t> block_sizes;
  bool permuted = false, from_csr = false;
  int made_fill = 0;
  float made_droptol = 0.0f, made_permtol = 0.0f;
  long made_pattern = 0;
  qel::solver::Wavefront forward, backward;
  qel::TeamChoice factor_choice;  // of the parallel factorisation: rows cost what the system's fill makes them
  int factor_timed_n = -1;

  bool kept = false;   // factors of this step this system may use again
  int alias = 0;       // system whose factors it uses (its matrix was theirs), 0 its own
  bool fresh = false;  // the solve in progress was given factors of its own matrix
  int base_cycles = 0, base_inner = 0;  // the solve right after the factorisation
};

std::vector<std::unique_ptr<Slot>> slots;  // by system; 0 unused (made on first use, never moved)
int active = 0;           // system whose factors stand in SOLVER_DATA, 0 none
int current = 0;          // system of the solve in progress
bool window = false;      // inside a reuse window

Slot& slot(int s) {
  if (static_cast<int>(slots.size()) <= s) slots.resize(static_cast<std::size_t>(s) + 1);
  auto& p = slots[static_cast<std::size_t>(s)];
  if (!p) p = std::make_unique<Slot>();
  return *p;
}

// Exchanges SOLVER_DATA's factors (and the matrix they came from) with a slot.
void exchange(Slot& t) {
  using namespace SOLVER_DATA;
  using std::swap;
  swap(csr_val, t.csr_val);
  swap(ilu_diag, t.diag);
  swap(ilu_row, t.row);
  swap(ilu_nlow, t.nlow);
  swap(ilu_nupp, t.nupp);
  swap(ilu_cellof, t.cellof);
  swap(ilu_placeof, t.placeof);
  swap(ilu_blocks, t.blocks);
  swap(ilu_block_sizes, t.block_sizes);
  swap(ilu_permuted, t.permuted);
  swap(ilu_from_csr, t.from_csr);
  swap(ilu_made_fill, t.made_fill);
  swap(ilu_made_droptol, t.made_droptol);
  swap(ilu_made_permtol, t.made_permtol);
  swap(ilu_made_pattern, t.made_pattern);
  qel::solver::wavefront_swap(qel::solver::ilu_forward, t.forward);
  qel::solver::wavefront_swap(qel::solver::ilu_backward, t.backward);
  swap(qel::solver::ilu_factor.choice, t.factor_choice);
  swap(qel::solver::ilu_factor.timed_n, t.factor_timed_n);
}

// Puts the factors of system s in SOLVER_DATA, those standing there back in
// their slot.
void activate(int s) {
  if (s == active) return;
  const int size = SOLVER_DATA::csr_val.size();
  if (active != 0) exchange(slot(active));
  exchange(slot(s));
  active = s;
  // A slot new to this pattern: a copy of the right length, no factors yet.
  if (SOLVER_DATA::csr_val.size() != size || SOLVER_DATA::ilu_made_pattern != SOLVER_DATA::csr_pattern) {
    if (SOLVER_DATA::csr_val.size() != size) {
      SOLVER_DATA::csr_val.allocate(size);
      SOLVER_DATA::csr_val.fill(0.0f);
    }
    SOLVER_DATA::ilu_from_csr = false;
  }
}

// Forgets what system s kept, and what others borrowed from it.
void forget(int s) {
  for (std::size_t t = 1; t < slots.size(); ++t) {
    if (!slots[t]) continue;
    Slot& o = *slots[t];
    if (static_cast<int>(t) == s || o.alias == s) {
      o.kept = false;
      o.alias = 0;
    }
  }
}

// True when the factors at hand were made by ILUTP from csr_val with the
// parameters now in force.
bool factors_match_csr() {
  using namespace SOLVER_DATA;
  return ilu_from_csr && ilu_made_pattern == csr_pattern && ilu_made_fill == ilu_fill &&
         std::bit_cast<std::uint32_t>(ilu_made_droptol) == std::bit_cast<std::uint32_t>(ilu_droptol) &&
         std::bit_cast<std::uint32_t>(ilu_made_permtol) == std::bit_cast<std::uint32_t>(ilu_permtol);
}

inline bool differs(float a, float b) { return std::bit_cast<std::uint32_t>(a) != std::bit_cast<std::uint32_t>(b); }

// Compares the compressed-row form of (acoef, ap) with csr_val bit for bit;
// with write, also stores it there. True when any entry differs.
template <bool write>
bool compare_rows(const qel::Array2<float>& acoef, const qel::Array1<float>& ap) {
  using namespace SOLVER_DATA;
  const int n = GRID_DATA::ncells;
  bool changed = false;
#pragma omp parallel for schedule(static) reduction(|| : changed) if (n > qel::solver::parallel_min)
  for (int i = 1; i <= n; ++i) {
    bool c = false;
    for (int m = 1; m <= csr_nlow(i); ++m) {
      const int k = csr_lowface(i, m);
      float& e = csr_val(csr_pos(i, k));
      const float v = -acoef(k, i);
      c = c || differs(e, v);
      if (write) e = v;
    }
    {
      float& e = csr_val(csr_pos(i, 0));
      c = c || differs(e, ap(i));
      if (write) e = ap(i);
    }
    for (int m = 1; m <= csr_nupp(i); ++m) {
      const int k = csr_uppface(i, m);
      float& e = csr_val(csr_pos(i, k));
      const float v = -acoef(k, i);
      c = c || differs(e, v);
      if (write) e = v;
    }
    changed = changed || c;
  }
  return changed;
}

// Refills csr_val and factorises, unless the factors at hand are of this very matrix.
void refill_and_factorise(const qel::Array2<float>& acoef, const qel::Array1<float>& ap) {
  const bool same = factors_match_csr();
  const bool changed = compare_rows<true>(acoef, ap);
  if (same && !changed) return;
  int ierr = 0;
  ILUTP(GRID_DATA::ncells, ierr);
}

}  // namespace

namespace qel::solver {

void factor_reuse_begin() {
  factor_reuse_forget();
  window = true;
}

void factor_reuse_end() {
  factor_reuse_forget();
  window = false;
}

void factor_reuse_forget() {
  for (auto& p : slots) {
    if (!p) continue;
    p->kept = false;
    p->alias = 0;
  }
}

bool factor_reuse_open() { return window; }

void forget_team_choices() {
  for (auto& p : slots) {
    if (!p) continue;
    p->factor_choice.forget();
    p->forward.choice.forget();
    p->backward.choice.forget();
  }
  for (Wavefront* w : {&grid_forward, &grid_backward, &ilu_factor, &ilu_forward, &ilu_backward}) w->choice.forget();
}

SolveSystem::SolveSystem(int ieq) {
  current = ieq == 4 && sediment_class > 1 ? 5 + sediment_class : ieq;
}

SolveSystem::~SolveSystem() { current = 0; }

void factors_for_solve(const qel::Array2<float>& acoef, const qel::Array1<float>& ap) {
  const int s = current;
  if (!window || s <= 0) {
    // Nothing kept: the factors in SOLVER_DATA are made afresh, and
    // whatever system they belonged to no longer has them.
    if (active != 0) forget(active);
    refill_and_factorise(acoef, ap);
    return;
  }
  Slot& me = slot(s);
  if (me.kept) {
    const int t = me.alias != 0 ? me.alias : s;
    if (t == s || slot(t).kept) {
      activate(t);
      me.fresh = false;
      return;
    }
  }
  forget(s);
  // The matrix of the factors at hand (those of the system solved last):
  // the V system after the U system.
  if (active != 0 && active != s && factors_match_csr() && !compare_rows<false>(acoef, ap)) {
    me.fresh = true;
    if (slot(active).kept) {
      me.alias = active;
      me.kept = true;
    }
    return;
  }
  activate(s);
  refill_and_factorise(acoef, ap);
  me.kept = true;
  me.fresh = true;
}

void factors_solve_took(int cycles, int inner) {
  const int s = current;
  if (!window || s <= 0) return;
  Slot& me = slot(s);
  if (me.fresh) {
    me.base_cycles = cycles;
    me.base_inner = inner;
    return;
  }
  if (cycles > std::max(me.base_cycles, 1) || 2 * inner >= 3 * me.base_inner) {
    me.kept = false;
    me.alias = 0;
  }
}

}  // namespace qel::solver
