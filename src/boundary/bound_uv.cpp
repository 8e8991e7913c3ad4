// bound_uv.cpp - BOUND_UV: the boundary, dry-cell and wall conditions of the
// U and V momentum systems, applied after their assembly and before the two
// solves of the flow step.
//
// A dry cell is taken out of both systems: its equation becomes u = v = 0
// (no source, sink -1). A wet cell keeps its system; beside a dry
// neighbour or a closed side it feels the wall: with wall friction the
// tangential velocity is braked by a log-law drag at the wall distance
// (the velocity normal to a wall is already stopped by the zero face flux).
// The U and V sinks spu and spv start from the common sink sp; terms added
// after this pass belong to one component only.
#include <cmath>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "boundary/bnd_forcing.h"
#include "boundary/boundary.h"
#include "flow/friction.h"
#include "structures/structures.h"
#include "flow/flow_parallel.h"

namespace {

using namespace FLOW_DATA;

constexpr float axis_aligned = 0.999f;  // |normal component| above which a face lies on an axis

// A dry (or otherwise not wet) cell: u = v = 0 through its own equation.
inline void take_out(int i) {
  u(i) = 0.0f;
  v(i) = 0.0f;
  su(i) = 0.0f;
  sv(i) = 0.0f;
  sp(i) = -1.0f;
  spu(i) = -1.0f;
  spv(i) = -1.0f;
}

// Wall friction of wet cell i at each face toward a dry cell or a closed
// side: Cd |u_t| ds hk on the velocity along the wall, with Cd of the log
// law at the distance from the centre to the wall and the cell's roughness
// length scaled by the wall factor. On a mesh every wall is taken as
// oblique (both components braked by the current along it): a wall square
// to an axis braked the one component along it, an oblique one both, so
// that a mesh turned until a wall stood square to an axis ran apart from
// its unturned self.
void wall_friction(int i) {
  using namespace GRID_DATA;
  const float z0w = FRIC_DATA::wall_fric_factor * FRIC_DATA::z0(i);
  const bool axes = ncellpoly == 0;
  for (int j = 1; j <= ncface(i); ++j) {
    if (iwet(cell2cell(j, i)) != 0) continue;
    const float area = ds(j, i) * hk(j, i);
    if (axes && std::fabs(fny(j, i)) > axis_aligned) {
      const float cd = FRIC_DRAG_LOGLAW(std::fabs(ry(j, i)), z0w);
      spu(i) = spu(i) - cd * std::fabs(u(i)) * area;
    } else if (axes && std::fabs(fnx(j, i)) > axis_aligned) {
      const float cd = FRIC_DRAG_LOGLAW(std::fabs(rx(j, i)), z0w);
      spv(i) = spv(i) - cd * std::fabs(v(i)) * area;
    } else {
      const float d = std::sqrt(rx(j, i) * rx(j, i) + ry(j, i) * ry(j, i));
      const float cd = FRIC_DRAG_LOGLAW(d, z0w);
      const float un = fnx(j, i) * u(i) + fny(j, i) * v(i);
      const float tx = u(i) - fnx(j, i) * un;
      const float ty = v(i) - fny(j, i) * un;
      const float sink = cd * std::sqrt(tx * tx + ty * ty) * area;
      spu(i) = spu(i) - sink;
      spv(i) = spv(i) - sink;
    }
  }
}

// The dry-cell and wall pass over the active cells.
void dry_cells_and_walls() {
  const int ncells = GRID_DATA::ncells;
  if (FRIC_DATA::wall_fric_on) {
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(GRID_DATA::ncells))
    for (int i = 1; i <= ncells; ++i) {
      if (iwet(i) != 1) {
        take_out(i);
        continue;
      }
      spu(i) = sp(i);
      spv(i) = sp(i);
      wall_friction(i);
    }
  } else {
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(GRID_DATA::ncells))
    for (int i = 1; i <= ncells; ++i) {
      const float w = static_cast<float>(iwet(i));
      sp(i) = sp(i) * w + static_cast<float>(iwet(i) - 1);
      u(i) = u(i) * w;
      v(i) = v(i) * w;
      su(i) = su(i) * w;
      sv(i) = sv(i) * w;
      spu(i) = sp(i);
      spv(i) = sp(i);
    }
  }
}

}  // namespace

void BOUND_UV() {
  // The open-boundary strings of every kind come first, then dry cells and
  // walls, then the cross-shore strings, then structures.
  BND_UV_STRINGS();
  dry_cells_and_walls();
  BND_UV_CROSS_SHORE();
  STRUCT_BOUND_UV();
}
