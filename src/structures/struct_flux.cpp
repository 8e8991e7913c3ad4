// struct_flux.cpp - the water the structures move: the flow through every
// open through-flow tide-gate cell, every through-flow weir cell and every
// culvert from the present water levels, with its derivatives in the levels
// upstream and downstream (STRUCT_FACE_FLUX), and these flows in the
// pressure-correction system, with the storage of rubble-mound cells reduced
// to their pores (STRUCT_BOUND_PP).
//
// Levels are eta = p/9.81 (m). Gate and weir flows are per unit width
// (m^2/s), positive from the back side to the forward side; culvert flows are
// m^3/s, positive from end 1 to end 2. Upstream is the side with the higher
// level; at equal levels the back side of a gate or weir counts as upstream.
//
// A structure draws out of a cell no more than the water that cell holds
// (bounded_by_what_cells_hold, at the start of STRUCT_BOUND_PP). The laws
// read the head over a crest, sill or invert, which may lie below the bed
// of the cell beside it: a weir whose cell stood 0.37 m below the flat
// beside it drew 3.2 m^3/s out of the flat, held wet by the rain on the land
// beyond it, while 1.8 came in, and the flat stood 0.067 m below its bed,
// 161 m^3 of water made in a storm over a bay. The flows of a cell's
// structures together take at most what the continuity about to be solved
// leaves it down to half the drying depth below its bed, where the faces
// stop drawing on it too (within_its_water); where they ask more, each
// takes the same share of what it asked, and across a joint each cell of
// the side a flow leaves gives its own share over its own face. A share
// from the level alone, as the faces take theirs (whole at the bed, none
// half the drying depth below it), swung through the outer iterations: a
// structure's flow, tens of m^3/s out of a cell holding a few centimetres,
// went from whole to none over a centimetre of level, and the storm over
// that bay took 4,067 steps for 586, 1,271 of them halved.
#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "STRUCT_DATA.h"
#include "flow/old_level.h"
#include "structures/struct_sides.h"
#include "structures/structures.h"

using namespace STRUCT_DATA;
using structside::side_gives;
using structside::side_level;

namespace {

constexpr float tiny = 1.0e-15f;
constexpr float pi = 3.1415927f;

// 0 when a neighbour across a face of either structure direction is dry:
// no flow passes a structure into or out of a dry cell. Left at that alone
// (the plain structure terms), a structure whose cells across it started
// dry passed nothing for ever: its own cell is dry and wets nothing, so a
// river over a weir into a dry reach piled up behind it, 12.88 m at 2 h.
// The wetting lets the structure wet the cell its flow enters
// (STRUCT_WET_DOWNSTREAM, struct_gates.cpp), as a face's wet side does,
// and the flow then passes on its law.
float wet_factor(int c, int fw, int bk) {
  for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
    const int d = GRID_DATA::idirface(k, c);
    if ((d == fw || d == bk) && FLOW_DATA::iwet(GRID_DATA::cell2cell(k, c)) == 0) return 0.0f;
  }
  return 1.0f;
}

// The weight of face k of gate or weir cell c in the flow q the cell passes
// (per unit width over each face): on the side the flow leaves (the back
// side for q >= 0), the share the cell across it gives over the side's;
// 1 on the other faces.
float face_weight(int c, int k, int fw, int bk, float q) {
  if (!shares_held) return 1.0f;
  const int from = q >= 0.0f ? bk : fw;
  if (GRID_DATA::idirface(k, c) != from) return 1.0f;
  const float side = side_gives(c, from);
  return side > 0.0f ? structside::gives(GRID_DATA::cell2cell(k, c)) / side : 0.0f;
}

// Flow through an open gate of height `hopen` under the head difference
// between the two sides, q = C sqrt(delta) with C = hopen sqrt(2g) times the
// cell's distribution and the flow coefficient, the opening reduced in
// proportion when the upstream depth over the cell bed is below the gate
// height. Below the head gate_linear_head the flow is taken linear in the
// head, q = C delta / sqrt(delta0), which meets the square-root law there:
// the square root's slope grows without bound as the head passes zero, at
// every reversal of the flow, and the pressure correction then diverges. The
// flow moves halfway from its last value towards the new one at each call,
// as a culvert's does, and is 0 at once when a side is dry. Sets q (signed)
// and its derivatives in the two side levels.
constexpr float gate_linear_head = 0.01f;  // m

void gate_cell_flow(int i, int j) {
  const int c = tg_cell(j);
  const auto bk = side_level(c, tg_dirbk(i));
  const auto fw = side_level(c, tg_dirfw(i));
  if (tg_open(j) != 1 || !bk.exists() || !fw.exists()) {
    tg_qcell(j) = tg_dq1(j) = tg_dq2(j) = 0.0f;
    return;
  }
  const float w = wet_factor(c, tg_dirfw(i), tg_dirbk(i));
  const float c0 = tg_hopen(i) * 4.429447f * tg_dist(j) * w;
  const bool forward = bk.value >= fw.value;
  const float up = forward ? bk.value : fw.value;
  const float delta = forward ? bk.value - fw.value : fw.value - bk.value;
  const float d = std::max(0.0f, up - GRID_DATA::zb(c));
  const float e = std::max(tiny, up - tg_zbot(i));
  const float r1 = std::min(1.0f, d / tg_hopen(i));
  const float r2 = std::min(1.0f, d / e);
  const float coef = r1 * tg_coef(i, forward ? 1 : 2) * r2 * c0;
  float q, g;
  if (delta < gate_linear_head) {
    const float slope = coef / std::sqrt(gate_linear_head);
    q = slope * delta;
    g = slope;
  } else {
    const float root = std::sqrt(delta);
    q = coef * root;
    g = 0.5f * coef / root;
  }
  // A flap (operation type 3) shuts as soon as the levels would drive water
  // back through it, within the step: it opened at the step's start on the
  // levels then, and a turn of the levels since must not pass water its way.
  if (!forward && tg_optype(i) == 3) q = g = 0.0f;
  const float q_new = forward ? q : -q;
  tg_qcell(j) = 0.5f * (tg_qcell(j) + q_new) * w;
  tg_dq1(j) = forward ? -g : g;
  tg_dq2(j) = forward ? g : -g;
}

// Flow over a weir crest: the free overflow Q = K d with K = coef sqrt(g d)
// times the distribution, d the head over the crest (the bed of a weir cell
// is at least the crest), reduced by the drowned factor 1 - s,
// s = exp(-8.5 delta / d), which vanishes as the downstream level reaches the
// upstream one.
void weir_cell_flow(int i, int j) {
  const int c = wr_cell(j);
  const auto bk = side_level(c, wr_dirbk(i));
  const auto fw = side_level(c, wr_dirfw(i));
  if (!bk.exists() || !fw.exists()) {
    wr_qcell(j) = wr_dq1(j) = wr_dq2(j) = 0.0f;
    return;
  }
  const float w = wet_factor(c, wr_dirfw(i), wr_dirbk(i));
  const bool forward = bk.value >= fw.value;
  const float up = forward ? bk.value : fw.value;
  const float delta = forward ? bk.value - fw.value : fw.value - bk.value;
  const float d = std::max(0.0f, up - GRID_DATA::zb(c));
  const float e = d + tiny;
  const float s = std::exp(-8.5f * delta / e);
  const float k = wr_coef(i, forward ? 1 : 2) * 3.132092f * wr_dist(j) * w * std::sqrt(d);
  const float q = d * k;
  if (forward) {
    wr_qcell(j) = (1.0f - s) * q;
    wr_dq1(j) = -(8.5f * s / e) * q;
    wr_dq2(j) = 1.5f * (1.0f - s) * k + (8.5f * s * (e - delta) / (e * e)) * q;
  } else {
    wr_qcell(j) = -(1.0f - s) * q;
    wr_dq1(j) = (8.5f * s / e) * q;
    wr_dq2(j) = -(8.5f * s * (e - delta) / (e * e)) * q - 1.5f * (1.0f - s) * k;
  }
}

// A culvert's flow magnitude and its derivatives in the upstream and
// downstream levels, by its regime, with the flow area of that regime.
struct barrel_flow {
  float magnitude = 0.0f, d_up = 0.0f, d_dn = 0.0f, area = 0.0f;
};

// Part-full barrel of depth y: area, top width, wetted perimeter and the rate
// of change of the top width with y (box, or circular segment below and above
// the centre).
struct section {
  float area, top, perimeter, dtop;
};

section part_full_section(int i, float y) {
  if (cv_type(i) != 1) return {y * cv_width(i), cv_width(i), 2.0f * y + cv_width(i), 0.0f};
  const float r = cv_rad(i);
  float theta, c, area, dtop;
  // A depth beyond the diameter (a height given larger than it) is a full
  // circle: the arguments are kept in range.
  if (y <= r) {
    theta = std::acos(std::clamp((r - y) / r, -1.0f, 1.0f));
    c = std::sqrt(std::max(0.0f, r * r - (r - y) * (r - y)));
    area = r * r * theta - (r - y) * c;
    dtop = 2.0f * (r - y) / (c + tiny);
  } else {
    theta = pi - std::acos(std::clamp((y - r) / r, -1.0f, 1.0f));
    c = std::sqrt(std::max(0.0f, r * r - (y - r) * (y - r)));
    area = r * r * theta + (y - r) * c;
    dtop = -2.0f * (y - r) / (c + tiny);
  }
  return {area, 2.0f * c + tiny, 2.0f * r * theta, dtop};
}

// Three regimes: outlet submerged (pipe flow under the level difference),
// full barrel with a free outlet (pipe flow under the head to the top of the
// outlet), part full (open-channel flow: critical flow, or the friction-
// limited flow when that is smaller and the outlet is submerged above its
// invert). ken and kex are the entry and exit loss coefficients.
barrel_flow culvert_regime(int i, float up, float z_up, float dn, float z_dn, float ken, float kex) {
  const float h = cv_height(i), len = cv_len(i);
  float area_full, radius_full;
  if (cv_type(i) == 1) {
    area_full = pi * cv_rad(i) * cv_rad(i);
    radius_full = 0.5f * cv_rad(i);
  } else {
    area_full = h * cv_width(i);
    radius_full = 0.5f * area_full / (cv_width(i) + h);
  }
  barrel_flow f;
  if (dn > z_dn + h) {
    const float k = area_full * std::sqrt(19.62f / (ken + kex + cv_darcy(i) * 0.25f * len / radius_full));
    const float root = std::sqrt(up - dn);
    f = {k * root, 0.5f * k / (root + tiny), -0.5f * k / (root + tiny), area_full};
  } else if (up > z_up + 1.5f * h) {
    const float head = up - z_dn - h;
    const float k = area_full * std::sqrt(19.62f / (ken + 1.0f + cv_darcy(i) * 0.25f * len / radius_full));
    const float root = std::sqrt(head);
    f = {k * root, 0.5f * k / (root + tiny), 0.0f, area_full};
  } else {
    const float y = std::max(0.6666f * (up - z_up), dn - z_dn);
    const section s = part_full_section(i, y);
    const float radius = s.area / (s.perimeter + tiny);
    const float q_crit = s.area * std::sqrt(9.81f * s.area / s.top);
    const float k = s.area * std::sqrt(19.62f / (ken + kex + 19.62f * cv_mann(i) * cv_mann(i) * len /
                                                                  std::pow(radius, 1.3333f)));
    const float root = std::sqrt(up - dn);
    const float q_fric = k * root;
    if (dn <= z_dn || q_crit < q_fric) {
      const float d_crit =
          std::sqrt(9.81f * s.area / (s.top * s.top * s.top)) * 0.5f * (3.0f * s.top * s.top - s.area * s.dtop);
      f = {q_crit, d_crit, 0.0f, s.area};
    } else {
      f = {q_fric, 0.5f * k / (root + tiny), -0.5f * k / (root + tiny), s.area};
    }
  }
  return f;
}

void culvert_flow(int i) {
  const int e1 = cv_cell(i, 1), e2 = cv_cell(i, 2);
  const float eta1 = structside::level(e1), eta2 = structside::level(e2);
  float q_new = 0.0f, c1 = 0.0f, c2 = 0.0f;
  if (eta1 > eta2 + tiny || eta2 > eta1 + tiny) {
    const bool from1 = eta1 > eta2 + tiny;
    // A flap gate at end 1 stops every flow from end 2.
    // No flow while the upstream water stands below both inverts plus the
    // minimum depth.
    const float up = from1 ? eta1 : eta2;
    if ((!from1 && cv_flap(i) == 1) || up <= std::max(cv_zinv1(i), cv_zinv2(i)) + FLOW_DATA::mindep) {
      cv_q(i) = cv_dq1(i) = cv_dq2(i) = cv_vel(i) = 0.0f;
      return;
    }
    const barrel_flow f = from1 ? culvert_regime(i, eta1, cv_zinv1(i), eta2, cv_zinv2(i), cv_kent1(i), cv_kexit2(i))
                                : culvert_regime(i, eta2, cv_zinv2(i), eta1, cv_zinv1(i), cv_kent2(i), cv_kexit1(i));
    q_new = from1 ? f.magnitude : -f.magnitude;
    cv_vel(i) = q_new / (f.area + tiny);
    c1 = from1 ? f.d_up : -f.d_dn;
    c2 = from1 ? f.d_dn : -f.d_up;
  } else {
    cv_vel(i) = 0.0f;
  }
  // The flow moves halfway from its last value towards the new one at every
  // call, so the repeated calls within a step settle on the flow of the
  // present levels. No flow with a dry end.
  const float w = static_cast<float>(FLOW_DATA::iwet(e1) * FLOW_DATA::iwet(e2));
  cv_q(i) = 0.5f * (cv_q(i) + q_new) * w;
  cv_dq1(i) = c1 * w;
  cv_dq2(i) = c2 * w;
}

// The size of the derivative of a gate or weir cell's flow q in the level of
// its back side and of its forward side: the upstream one for the upstream
// side, the downstream one for the downstream side; at q = 0 both the
// upstream one.
float back_slope(float q, float dq1, float dq2) { return std::fabs(q >= 0.0f ? dq2 : dq1); }
float forward_slope(float q, float dq1, float dq2) { return std::fabs(q > 0.0f ? dq1 : dq2); }

// The conductance (per unit width) that links each side of a gate or weir
// cell to the cell: the sizes of the flow's derivatives in the levels of
// its two sides. With one face a side the flow then responds to the two
// corrections as (conductance / 2) (pp_back - pp_forward) / g: for a gate,
// whose two derivatives are equal and opposite, as the law itself does.
float junction_conductance(float q, float dq1, float dq2) {
  return back_slope(q, dq1, dq2) + forward_slope(q, dq1, dq2);
}

// The through-flow terms of one gate or weir cell c in the pressure-correction
// system. Each side cell loses or gains the structure flow q through its
// shared face. The cell between them holds no water: its row becomes a
// junction, linked to the cells across its back and forward faces by the
// conductance times the face length over g, seen from both cells, and its
// correction makes what enters it from one side leave it to the other. So
// the flow each side's continuity takes, q plus the response to the
// corrections, is one flow: the water one side gives is the water the other
// receives. (Each side linearising the flow in its own level alone, the
// two took different flows until the corrections vanished, and water was
// lost at every step.) A cell that passes nothing (a dry side) keeps the row
// of a dry cell.
void side_cell_terms(int c, int fw, int bk, float q, float dq1, float dq2) {
  using namespace FLOW_DATA;
  using namespace GRID_DATA;
  for (int k = 1; k <= ncface(c); ++k) {
    const int d = idirface(k, c);
    const int n = cell2cell(k, c);
    if (d == bk) su(n) -= q * face_weight(c, k, fw, bk, q) * ds(k, c);
    if (d == fw) su(n) += q * face_weight(c, k, fw, bk, q) * ds(k, c);
  }
  const float a = junction_conductance(q, dq1, dq2);
  if (!(a > 0.0f)) return;
  for (int k = 1; k <= ncface(c); ++k) {
    const int d = idirface(k, c);
    const int n = cell2cell(k, c);
    acoef(k, c) = 0.0f;
    if ((d != bk && d != fw) || n > ncells) continue;
    acoef(k, c) = a * ds(k, c) / 9.81f;
    acoef(face_back(k, c), n) = acoef(k, c);
  }
  su(c) = 0.0f;
  sp(c) = 0.0f;
}

// What each face of a gate or weir cell passed in the continuity just
// solved, seen from the side cell across it (the junction terms above with
// the solved corrections): the flow the salt and sediment go with. The cell
// itself is dry: its correction then carries the level of its wet
// neighbours into it, as a dry cell's does.
void passed_flows(int c, int j, int fw, int bk, float q, float dq1, float dq2, qel::Array2<float>& qpass) {
  using namespace FLOW_DATA;
  using namespace GRID_DATA;
  const float a = junction_conductance(q, dq1, dq2);
  float weights = 0.0f, levels = 0.0f;
  for (int k = 1; k <= ncface(c); ++k) {
    const int d = idirface(k, c);
    const int n = cell2cell(k, c);
    const float link = n <= ncells && a > 0.0f ? a / 9.81f : 0.0f;
    if (d == bk) {
      qpass(k, j) = q * face_weight(c, k, fw, bk, q) + link * (pp(n) - pp(c));
    } else if (d == fw) {
      qpass(k, j) = q * face_weight(c, k, fw, bk, q) + link * (pp(c) - pp(n));
    } else {
      qpass(k, j) = 0.0f;
    }
    const float w = static_cast<float>(iwet(n));
    weights += w;
    levels += w * (p(n) + pp(n));
  }
  if (a > 0.0f && weights > 0.0f) pp(c) = levels / weights - p(c);
}

// A resistance (method 2) flap cell is an ordinary wet cell while it is
// open, and its faces carry the fluxes the momentum gives them; it opened
// at the step's start on the levels then, and should they turn within the
// step its faces of the structure's two directions pass nothing the closed
// way: a flux that would take water back across one is held at 0, with its
// face coefficient, the flat side of a one-way face, and the continuity of
// the two cells takes the held flux. (Passing the water its faces gave
// it, a flap filling a basin at 60 s let 0.23 m^3/s back as the flood
// turned, shut, opened and shut again three times.)
void flap_faces_one_way(int c, int fw, int bk) {
  using namespace FLOW_DATA;
  using namespace GRID_DATA;
  for (int k = 1; k <= ncface(c); ++k) {
    const int d = idirface(k, c);
    const int n = cell2cell(k, c);
    // Out of c across a back face, or into it across a forward face.
    const bool back_way = (d == bk && flux(k, c) > 0.0f) || (d == fw && flux(k, c) < 0.0f);
    if (!back_way) continue;
    su(c) += flux(k, c);
    if (n <= ncells) su(n) -= flux(k, c);
    flux(k, c) = 0.0f;
    flux(face_back(k, c), n) = 0.0f;
    acoef(k, c) = 0.0f;
    acoef(face_back(k, c), n) = 0.0f;
  }
}

// Every gate or weir cell that passes a flow (open cells of through-flow
// gates, cells of through-flow weirs), with its flow and derivatives and its
// structure's two directions.
template <class Visit>
void through_flow_cells(Visit visit) {
  for (int i = 1; i <= ntg; ++i) {
    if (tg_meth(i) != 1) continue;
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j)
      if (tg_open(j) == 1) visit(tg_cell(j), tg_dirfw(i), tg_dirbk(i), tg_qcell(j), tg_dq1(j), tg_dq2(j));
  }
  for (int i = 1; i <= nwr; ++i) {
    if (wr_meth(i) != 1) continue;
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j)
      visit(wr_cell(j), wr_dirfw(i), wr_dirbk(i), wr_qcell(j), wr_dq1(j), wr_dq2(j));
  }
}

// Every cell a structure flow leaves or enters: the cells across the faces
// of a flowing gate or weir cell of its two directions, a culvert's ends.
template <class Visit>
void cells_beside(Visit visit) {
  through_flow_cells([&](int c, int fw, int bk, float, float, float) {
    for (int k = 1; k <= GRID_DATA::ncface(c); ++k)
      if (GRID_DATA::idirface(k, c) == fw || GRID_DATA::idirface(k, c) == bk) visit(GRID_DATA::cell2cell(k, c));
  });
  for (int i = 1; i <= ncv; ++i) {
    visit(cv_cell(i, 1));
    visit(cv_cell(i, 2));
  }
}

// The faces stop drawing on a cell at half the drying depth below its bed
// (within_its_water); so do the structures.
constexpr double reach = 0.5;

// What the structures ask of each cell and bring it (asked_of, brought_to,
// m^3/s): each flow as its law gives it out of the cell it leaves, and into
// the cell it enters as the cells it leaves give it (give_share).
void ask_and_bring() {
  cells_beside([](int n) { asked_of(n) = brought_to(n) = 0.0; });
  through_flow_cells([](int c, int fw, int bk, float q, float, float) {
    const int from = q >= 0.0f ? bk : fw;
    const double given = side_gives(c, from);
    for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
      const int d = GRID_DATA::idirface(k, c);
      const int n = GRID_DATA::cell2cell(k, c);
      const double flow = std::fabs(q) * GRID_DATA::ds(k, c);
      if (d == from) asked_of(n) += flow;
      else if (d == fw || d == bk) brought_to(n) += flow * given;
    }
  });
  for (int i = 1; i <= ncv; ++i) {
    const bool from1 = cv_q(i) >= 0.0f;
    const int giver = cv_cell(i, from1 ? 1 : 2), taker = cv_cell(i, from1 ? 2 : 1);
    asked_of(giver) += std::fabs(cv_q(i));
    brought_to(taker) += std::fabs(cv_q(i)) * give_share(giver);
  }
}

// The water (m^3/s) wet active cell n can give the structures in the
// pressure correction about to be solved and stand no lower than `reach` of
// the drying depth below its bed: what its continuity stores from the old
// level down to that level, less the net outflow of its faces, plus what
// the structures bring it; and, while it stands above that level, what its
// faces will bring it more as it falls there, by their coefficients in the
// correction (acoef as assembled). Below it, its faces are taken to bring
// no less as it rises. The storage is continuity's: the cell's storing
// share of its area over the step, times the new level's weight in the time
// term. Under three levels the level goes on moving by the time term's
// older share after the step (what it conserves is tcoef1 h - tcoef3 h_old,
// the level it comes to at rest): that sum must stand no lower. (Held to
// the level alone, a flat a weir had drawn down 0.16 m in a step at its
// margin fell 0.033 m more in the next, the weir passing nothing, and
// stood below the drying depth: a storm over a bay under three levels.)
double water_to_give(int n) {
  using namespace FLOW_DATA;
  using namespace qel::flow;
  const bool three = tscheme != 1;
  const double area = double(GRID_DATA::areap(n)) * STRUCT_WATER_SHARE(n) / dt;
  double out = 0.0, faces = 0.0;
  for (int k = 1; k <= GRID_DATA::ncface(n); ++k) {
    out += flux(k, n);
    faces += acoef(k, n);
  }
  const double margin = -reach * drydep;
  const double old = (double(old_pressure(n)) + old_remainder(n)) * gravinv - GRID_DATA::zb(n);
  const double lowest = three ? margin + tcoef3 / tcoef1 * (old - margin) : margin;
  const double above = level_depth(n) - lowest;
  const double store = area * (three ? tcoef1 : 1.0f);
  return (store + (above > 0.0 ? 9.81 * faces : 0.0)) * above - area * stored_pressure_change(n) * gravinv - out +
         brought_to(n);
}

// The share of what the structures ask that each cell beside them gives
// (give_share) in the pressure correction about to be solved, and the
// structure flows and their derivatives scaled by it. The share a cell can
// give falls as a structure that brings it water gives less, so it is found
// again until none falls (along a chain of structures one more cell each
// time). From the second outer iteration of a step on, a share moves
// halfway from its last value to the one found: about its bed the water a
// cell's faces bring it changes many times over with its level, and taken
// whole the shares swung between all and a tenth from one iteration to the
// next (a flat 0.2 m deep beside a reservoir, drained by a weir 0.7 m below
// it, took 38 steps of the card's 12 at 300 s, 20 so). A share within a
// tenth of whole whose cell gives all that is asked of it again is whole
// again: the halves would leave a structure that was held back in the
// step's first iterations only a few millionths short of its law's flow.
constexpr float share_step = 0.5f;
constexpr float share_whole = 0.9f;

void bounded_by_what_cells_hold() {
  // A cell may stand beside more than one structure face: each pass over
  // the cells beside them sets what it sets whatever the visits.
  const bool first = FLOW_DATA::iter <= 1;
  const bool held_before = shares_held && !first;
  if (shares_held) {
    if (held_before) cells_beside([](int n) { last_share(n) = give_share(n); });
    cells_beside([](int n) { give_share(n) = 1.0f; });
  }
  shares_held = true;  // the passes read the shares they set
  bool fell = true, held = false;
  for (int pass = 0; fell && pass <= ntg + nwr + ncv; ++pass) {
    ask_and_bring();
    fell = false;
    cells_beside([&](int n) {
      if (n > GRID_DATA::ncells || FLOW_DATA::iwet(n) != 1 || !(asked_of(n) > 0.0)) return;
      const float share = static_cast<float>(std::clamp(water_to_give(n) / asked_of(n), 0.0, 1.0));
      if (share < give_share(n)) {
        give_share(n) = share;
        fell = held = true;
      }
    });
  }
  if (!first) {
    // The shares found, set apart in brought_to (not read again until the
    // next ask) while each moves from its last towards them.
    cells_beside([](int n) { brought_to(n) = give_share(n); });
    cells_beside([held_before](int n) {
      const float found = float(brought_to(n)), last = held_before ? last_share(n) : 1.0f;
      give_share(n) = found >= 1.0f && last >= share_whole ? 1.0f : last + share_step * (found - last);
    });
  }
  // Where every cell gives all that is asked of it the laws' flows stand.
  shares_held = false;
  if (held || held_before) cells_beside([](int n) { shares_held = shares_held || give_share(n) < 1.0f; });
  if (!shares_held) return;
  through_flow_cells([](int c, int fw, int bk, float& q, float& dq1, float& dq2) {
    const float given = side_gives(c, q >= 0.0f ? bk : fw);
    q *= given;
    dq1 *= given;
    dq2 *= given;
  });
  for (int i = 1; i <= ncv; ++i) {
    const float given = structside::culvert_gives(i);
    cv_q(i) *= given;
    cv_dq1(i) *= given;
    cv_dq2(i) *= given;
  }
}

}  // namespace

void STRUCT_FACE_FLUX() {
  for (int i = 1; i <= ntg; ++i) {
    if (tg_meth(i) != 1) continue;
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) gate_cell_flow(i, j);
  }
  for (int i = 1; i <= nwr; ++i) {
    if (wr_meth(i) != 1) continue;
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j) weir_cell_flow(i, j);
  }
  for (int i = 1; i <= ncv; ++i) culvert_flow(i);
}

void STRUCT_PASSED_FLOW() {
  using FLOW_DATA::pp;
  for (int i = 1; i <= ntg; ++i) {
    if (tg_meth(i) != 1) continue;
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) {
      const float open = tg_open(j) == 1 ? 1.0f : 0.0f;
      passed_flows(tg_cell(j), j, tg_dirfw(i), tg_dirbk(i), open * tg_qcell(j), open * tg_dq1(j), open * tg_dq2(j),
                   tg_qpass);
    }
  }
  for (int i = 1; i <= nwr; ++i) {
    if (wr_meth(i) != 1) continue;
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j)
      passed_flows(wr_cell(j), j, wr_dirfw(i), wr_dirbk(i), wr_qcell(j), wr_dq1(j), wr_dq2(j), wr_qpass);
  }
  for (int i = 1; i <= ncv; ++i) {
    const int e1 = cv_cell(i, 1), e2 = cv_cell(i, 2);
    cv_qpass(i) += (cv_q(i) >= 0.0f ? cv_dq2(i) * pp(e2) : cv_dq1(i) * pp(e1)) / 9.81f;
  }
}

void STRUCT_BOUND_PP() {
  using FLOW_DATA::pp;
  using FLOW_DATA::sp;
  using FLOW_DATA::su;
  if (give_share.allocated()) bounded_by_what_cells_hold();
  for (int i = 1; i <= ntg; ++i) {
    if (tg_meth(i) == 2 && tg_optype(i) == 3) {
      for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) {
        const int c = tg_cell(j);
        if (tg_open(j) == 1 && FLOW_DATA::iwet(c) == 1) flap_faces_one_way(c, tg_dirfw(i), tg_dirbk(i));
      }
    }
    if (tg_meth(i) != 1) continue;
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j)
      if (tg_open(j) == 1) side_cell_terms(tg_cell(j), tg_dirfw(i), tg_dirbk(i), tg_qcell(j), tg_dq1(j), tg_dq2(j));
  }
  for (int i = 1; i <= nwr; ++i) {
    if (wr_meth(i) != 1) continue;
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j)
      side_cell_terms(wr_cell(j), wr_dirfw(i), wr_dirbk(i), wr_qcell(j), wr_dq1(j), wr_dq2(j));
  }
  // A culvert joins two cells that need not be neighbours: each end's own
  // correction enters its diagonal, the other end's enters explicitly with
  // its present value.
  for (int i = 1; i <= ncv; ++i) {
    const int e1 = cv_cell(i, 1), e2 = cv_cell(i, 2);
    const float d1 = cv_dq1(i) / 9.81f, d2 = cv_dq2(i) / 9.81f;
    su(e1) -= cv_q(i);
    su(e2) += cv_q(i);
    sp(e1) -= d1;
    sp(e2) += d2;
    su(e1) -= d2 * pp(e2);
    su(e2) += d1 * pp(e1);
    // The receiving end's row holds the flow and the other end's present correction.
    cv_qpass(i) = cv_q(i) + (cv_q(i) >= 0.0f ? d1 * pp(e1) : d2 * pp(e2));
  }
  // Rubble mound: the solid fraction holds no water, so the storage term of
  // the cell is porosity x area / (g dt); the time derivative of the
  // pressure-correction system is corrected by the solid part. Its change
  // of level is the one continuity stores (stored_pressure_change): from
  // the change of the pressures and of the remainders below their last
  // digits (a two-level step of a three-level run from the sum the time
  // term kept). Formed from the pressures alone, or as tcoef1 p - tcoef2 p1
  // + tcoef3 p2, it lost the remainders and the digits the products cancel:
  // 100 m below the datum a closed basin with a mound across it drifted by
  // 1.5 to 8 m^3 in 3 h (2e-3 % of the water moved), where it holds its
  // water to round-off without the mound.
  using namespace FLOW_DATA;
  for (int m = 1; m <= nrm; ++m) {
    for (int j = rm_ptr(m - 1) + 1; j <= rm_ptr(m); ++j) {
      const int c = rm_cell(j);
      const float f = static_cast<float>(iwet(c)) * GRID_DATA::areap(c) / (9.81f * dt) * (1.0f - rm_poros(m));
      su(c) += qel::flow::stored_pressure_change(c) * f;
      sp(c) += f;
    }
  }
}
