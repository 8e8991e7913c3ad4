// column_coef.cpp - the action balance of one column segment and frequency.
//
// The steady action balance
//     d(cx N)/dx + d(cy N)/dy + d(ctheta N)/dtheta = S / sigma
// is advanced from the previous column by an upwind step in x (the march
// direction) and is implicit in y (rows) and theta (direction bins) inside
// the column. cx, cy are the group velocity plus the current along the
// axes, ctheta the turning of the wave rays by depth and current gradients.
// A diffraction term (strength akap) spreads action across the rows and the
// bins; the sinks and sources are rates on the diagonal. Equation n reads
//     acf(1, n) N(n) + sum_{s=2..5} acf(s, n) N(jcf(s, n)) = rhs(n)
// with slot 2 the row below, 3 the row above, 4 the bin below, 5 the bin above.
#include "wave/march/column_coef.h"

#include <algorithm>
#include <cmath>

#include "WAVE_MODEL_DATA.h"
#include "wave/march/column_sources.h"
#include "wave/march/wave_column.h"
#include "wave/march/wavenumbers.h"

namespace W = WAVE_MODEL_DATA;
using qel::wave::WavePath;

namespace {

constexpr float g = 9.806f;

// The highest height a wind's own young sea takes for the reference height
// that damps its input and whitecapping: below it the wave model takes a sea
// for a young wind sea (its written period is that of its height).
constexpr float wind_sea_reference_cap = 0.3f;

// Terms of one face direction that depend only on the wave number answer.
struct FaceWave {
  float c, cg, sg, k;
  WavePath path;
};

// The edge row of a segment: its coupling outward folded, dropped, kept or
// reflected into the mirror bin of the same row.
void edge_row(W::column_work_rec& w, int i, int r, int k, int nb, int nunk, bool first) {
  const int slot = first ? 2 : 3;
  const int code = W::icode(i, r);
  const bool reflects = first ? (code == 4 || code == 6) : (code == 5 || code == 7);
  for (int m = W::ith1; m <= W::ith2; ++m) {
    const int n = k * nb + (m - W::ith1) + 1;
    float& a = w.acf(slot, n);
    int& j = w.jcf(slot, n);
    if (code == 2) {
      w.acf(1, n) += a;  // the missing neighbour counts as equal to the cell
      a = 0.0f;
      j = 0;
    } else if (code == 3 || code == 9) {
      a = 0.0f;
      j = 0;
      if (code == 9) w.rhs(n) = 0.0f;
    } else if (reflects) {
      const float coef = W::refl_f_on == 1 ? REFL_COEF(i, r) : 0.0f;
      const float alpha = REFL_ANGLE(i, r) * W::pi / 180.0f;
      const float th = W::theta(m);
      const bool toward = first ? alpha <= th : th <= alpha;
      const float value = toward ? a * coef * coef : 0.0f;
      a = 0.0f;
      j = 0;
      const int offset = nb + 1 - 2 * W::ith1 - (m - W::ith1) + static_cast<int>(2.0f * alpha / W::dtheta);
      const int mirror = W::ith1 + offset;
      if (mirror < W::ith1 || mirror > W::ith2) continue;  // no such bin: the coupling is dropped
      const int target = k * nb + offset + 1;
      bool added = false;
      for (int s = 1; s <= 5 && !added; ++s)
        if (w.jcf(s, n) == target) {
          w.acf(s, n) += value;
          added = true;
        }
      if (!added) {
        a = value;
        j = target;
      }
    } else if (j < 1 || j > nunk) {
      a = 0.0f;  // a kept coupling outside the segment contributes nothing
      j = 0;
    }
  }
}

}  // namespace

void WAVE_COEF(int i, int js, int je, int& nunk, float fr, float df, int f, int ilim) {
  auto& w = qel::wave::work();
  const int m1 = W::ith1, m2 = W::ith2, nb = m2 - m1 + 1;
  nunk = (je - js + 1) * nb;  // every slot of every equation is written below
  const float om = W::twopi * fr, dth = W::dtheta, dx = W::dxs;
  const bool forward = W::ibackw == 0;

  // 1. Diffraction strength.
  float kappa = W::akap;
  if (i <= ilim && W::akap >= 1.0f) kappa = 1.0f;
  if (W::colstop(i) == 0) kappa = std::min(kappa, 1.0f);
  const float kp = kappa * 0.0001f;

  // 2. Source constants of the frequency.
  float cwc = 0.01f * std::pow(om, 3.5f) / (g * dth * df);
  float cwind = 2.0e-5f * om * om / (g * dth * 0.03f);
  if (W::dxc(i) > 300.0f) {
    cwc *= std::pow(300.0f / W::dxc(i), 0.6f);
    cwind *= std::sqrt(300.0f / W::dxc(i));
  }
  const float uf = W::wspd * std::tanh(50.0f * i / W::dxc(1));
  float pm = 1.0e30f;  // no wind sea without wind
  float cap = 10.0f;
  if (W::wspd >= 0.1f) {
    const float r = std::min(1.25f, 3.0f * W::wsdir(0)) / om;
    pm = std::exp(0.74f * std::min(10.0f, r * r * r * r)) * std::pow(om, 5.0f) / (dth * 0.03f);
    cap = W::hs_in < 0.5f ? 1.5f : 10.0f;
  }
  const float wf = W::iwindow == 2 ? std::pow(static_cast<float>(W::ndir + 1) / (W::ith2 + 1), 1.4f) : 1.0f;
  const float c1nl = 2.0f * std::pow(om, 8.0f) / ((W::twopi * dth) * (W::twopi * dth) * df * df * df * g);
  const float c2nl = 0.5f * std::pow(om, 5.0f) / (W::twopi * W::twopi * df * df * df * df * g);
  const float cf0 = 0.5f * om * om / std::sqrt(g);

  // 3. Rows beside dry cells (for the damping of the refraction).
  int beside_dry = 0;
  if (W::igrav == 1)
    for (int r = js; r <= je; ++r) beside_dry += (W::icode(i, r) == 4 || W::icode(i, r) == 5) ? 1 : 0;
  const bool damp_turning = W::igrav >= 2 || (W::igrav == 1 && beside_dry >= 2);

  bool wind_raised = false;
  for (int r = js; r <= je; ++r) {
    const int k = r - js;
    const int code = W::icode(i, r);
    // Corner-averaged current and depth gradients of the cell. The inflow line
    // of a jump takes the current of the line the jump starts from, so that
    // the inflow and the change along x see the whole change of the current
    // over the jump.
    const int from = std::max(i - W::nstep + 1, 1);
    const float ua = W::ucurn(i, r), ub = W::ucurn(i, r + 1), uc = W::ucurn(i + 1, r), ud = W::ucurn(i + 1, r + 1);
    const float va = W::vcurn(i, r), vb = W::vcurn(i, r + 1), vc = W::vcurn(i + 1, r), vd = W::vcurn(i + 1, r + 1);
    const float da = W::depn(i, r), db = W::depn(i, r + 1), dc = W::depn(i + 1, r), ddn = W::depn(i + 1, r + 1);
    const float uL = (W::ucurn(from, r) + W::ucurn(from, r + 1)) / 2.0f, uR = (uc + ud) / 2.0f;
    const float vL = (W::vcurn(from, r) + W::vcurn(from, r + 1)) / 2.0f;
    const float vB = (va + vc) / 2.0f, vT = (vb + vd) / 2.0f;
    const float dxU = uR - uL, dyV = vT - vB;
    const float dyU = (ub + ud) / 2.0f - (ua + uc) / 2.0f, dxV = (vc + vd) / 2.0f - vL;
    const float dxD = (dc + ddn) / 2.0f - (da + db) / 2.0f, dyD = (db + ddn) / 2.0f - (da + dc) / 2.0f;
    const float dy = W::dyr(r);
    const float h = std::max(W::dep(i, r), 0.01f);
    const float dbr = W::dbrk(r);
    const bool inner = r != js && r != je;

    // Wave numbers of the bin faces: the current-free part once for the row.
    qel::wave::Dispersion disp;
    qel::wave::current_free(h, om, disp);
    const float ucell = W::ucur(i, r), vcell = W::vcur(i, r);
    const bool no_current = qel::wave::same_for_all_directions(disp, ucell, vcell);
    auto turning_factor = [&](float k_, float sg) {
      const float ch = std::cosh(std::min(k_ * h, 10.0f));
      return (g / 2.0f) * k_ * k_ / (ch * ch * sg);
    };
    const float g_start = turning_factor(disp.k0, disp.sg_a), g_free = turning_factor(disp.k0, disp.sg_b);
    const float kh_same = (disp.k0 * h + disp.k0 * h) / 2.0f;  // both faces at k0
    const float sinh_same = std::sinh(std::min(kh_same, 5.0f));

    // Wind, period and height of the row.
    float wind = W::wspd;
    if (W::wind_on > 0) {
      const float wu = W::wndu(i, r), wv = W::wndv(i, r);
      wind = std::sqrt(wu * wu + wv * wv);
      W::wspd = wind;
      W::wdir = std::atan2(wv, wu);
    }
    float period = qel::wave::row_period(i, r);
    if (wind > 0.1f) {
      period += 1.0f;
      // With the nonlinear transfer the wind input is raised by half, from the
      // first row with wind on and once only: raised again at every row, row r
      // of a long segment would take 1.5^(r-1) times the input, and the result
      // would depend on how many rows the beach is cut into.
      if (W::nonln == 1 && !wind_raised) {
        cwind *= 1.5f;
        wind_raised = true;
      }
    }
    const float rf = (W::twopi / period) / om;
    const float d = W::dep(i, r);
    const float h_prev = i >= 2 ? W::hwave(i - 1, r) : W::hs_in;  // height of the row at the previous column
    const float turn_damping =
        damp_turning ? std::tanh(5.0f * fr * h_prev * h_prev) * std::tanh(std::sqrt(g * h_prev) / (wind + 0.01f)) : 1.0f;
    // Nonlinear transfer.
    const bool nonlinear = W::nonln == 1 && rf < cap;
    float a1 = 0.0f, a2 = 0.0f;
    if (W::nonln == 1) {
      const float x = std::min(std::cosh(std::min(om * om * std::fabs(d) / g, 9.424f)) / 6200.0f,
                               std::tanh((d / 100.0f) * (d / 100.0f)));
      const float rf12 = std::pow(std::min(rf, cap), 12.0f);
      a1 = c1nl * rf12 * x * x;
      a2 = c2nl * rf12 * x * x;
    }
    // Mud and bottom friction.
    const float mu = std::min(1.0f, h_prev / (std::fabs(d) + 0.01f));
    const float numud = W::imud < 0 ? std::sqrt(2.0f * W::mud_f(i, r) / om) * mu : W::mud_f(i, r) * mu;
    const float phi = i >= 2 ? W::hwave(i - 1, r) / std::sqrt(std::max(W::dep(i, r), 0.01f)) : 0.01f;
    float cf = W::fric_f(i, r);
    if (cf > 0.08f && phi > 0.5f) cf = 0.08f + (cf - 0.08f) * (W::tpeak < 8.0f ? 0.5f : 0.25f);
    // A sea given in the input under a wind: where a row stands near its
    // limit the wind's sea rules it, and the row grows as that sea does from
    // a calm start: its wind input and whitecapping are damped by the height
    // of the sea the wind lays (where that is lower than the incident
    // height they take elsewhere), and that sea is its wind-sea floor. A
    // sea solved again on its own frequencies (a row of it came near its
    // limit on the merged ones) is ruled so in every row from the first
    // column: damped by the incident height until it came near, a young sea
    // over a 1 m swell took less than half the wind's input of a calm start
    // and grew there to 0.58 of its calm start's height at 2 km under
    // 20 m/s, below the same swell under 15 m/s, whose merged march never
    // came near its limit. The damping height is held to the height of a
    // young wind sea (wind_sea_reference_cap): the sea the wind lays grows
    // as the square of the wind (0.32 m under 25 m/s, 0.46 m under 30 m/s
    // to 0.5 Hz), and damped by it the input of 30 m/s fell below that of
    // 25 m/s.
    const bool wind_sea_rules =
        forward && W::wind_sea_height > 0.0f && i >= 2 && (W::brk_period(r) > 0.0f || W::keep_frequencies);
    //
    // The incident height damps the wind's input and the whitecapping as the
    // height of the sea the wind meets running with it. A sea given off the
    // wind is weighed as the wind's input is weighed by a sea's direction
    // (below), the height times cos^10 of half the angle between the given
    // sea's peak and the wind: 1 along the wind, 0.24 at 60 degrees. Taken
    // whole, a 1 m swell 60 degrees off 20 m/s damped the input of the
    // wind's own sea as a 1 m sea along the wind would (0.8 + 3 tanh(1)
    // against 0.8 + 3 tanh(0.21) from calm), and the wind's sea over it,
    // marched on merged frequencies, stood at 0.86 of its calm start at
    // 10 km under 20 m/s, 0.87 under 15 m/s at 60 degrees.
    float given_reference = W::xrow(r), crossing = 0.0f;
    if (!W::sea_from_wind && wind >= 0.1f) {
      const float along = qel::wave::given_sea_along(W::wdir);
      given_reference *= along;
      crossing = 1.0f - along;
    }
    const float reference =
        wind_sea_rules ? std::min({given_reference, W::wind_sea_height, wind_sea_reference_cap}) : given_reference;
    // The direction the row's wind input is weighed against (below): the
    // row's peak, or, over a sea given in the input, the direction of the
    // wind's own sea in the row where that lies nearer the wind.
    float row_peak = W::pdirrow(r);
    if (std::cos(W::wind_sea_dir(r) - W::wdir) > std::cos(row_peak - W::wdir)) row_peak = W::wind_sea_dir(r);
    const float peak_weight = std::cos((row_peak - W::wdir) / 2.0f);
    const float whitecap_limit = forward ? 1.0f + 5.0f * std::tanh(reference) : 1.0f;
    // Where the wind's sea rules the row, the given sea's own energy still
    // whitecaps as damped by its own height (given_limit), the young sea's
    // by the reference: damped by the reference alone, a 2 m, 7 s storm sea
    // given over 8 m under 15 m/s (to 1 Hz without the transfer) whitecapped
    // 2.4 times as fast as with no wind and fell from 2.23 m at 5 km to
    // 2.17 m at 17.5 km, below 10 m/s (2.21 m), whose row kept the merged
    // march and its incident height. A bin's given share is weighed by its
    // fourth power, so that a bin the young sea has grown into whitecaps as
    // the young sea does: weighed by the share itself, the given sea's
    // energy there took the damping away from the young sea that grows
    // fastest under the stronger wind, and a 1 m, 5 s sea to 1 Hz with the
    // transfer stood 31 mm lower under 20 m/s than under 15 m/s at 7.9 km.
    const bool given_apart = wind_sea_rules && reference < W::xrow(r);
    const float given_limit = given_apart ? 1.0f + 5.0f * std::tanh(W::xrow(r)) : 1.0f;

    for (int m = m1; m <= m2; ++m) {
      const int n = k * nb + (m - m1) + 1;
      // 1. Face speeds from the corners.
      const float cgL = (w.cgnl(k, 1, m) + w.cgnl(k + 1, 1, m)) / 2.0f;
      const float cgR = (w.cgnl(k, 2, m) + w.cgnl(k + 1, 2, m)) / 2.0f;
      const float cgB = (w.cgnl(k, 1, m) + w.cgnl(k, 2, m)) / 2.0f;
      const float cgT = (w.cgnl(k + 1, 1, m) + w.cgnl(k + 1, 2, m)) / 2.0f;
      const float cL = (w.cnl(k, 1, m) + w.cnl(k + 1, 1, m)) / 2.0f;
      const float cR = (w.cnl(k, 2, m) + w.cnl(k + 1, 2, m)) / 2.0f;
      const float cB = (w.cnl(k, 1, m) + w.cnl(k, 2, m)) / 2.0f;
      const float cT = (w.cnl(k + 1, 1, m) + w.cnl(k + 1, 2, m)) / 2.0f;
      const float pL = cL * cgL, pR = cR * cgR, pB = cB * cgB, pT = cT * cgT;
      const float pbar = (pB + pT) / 2.0f, sbar = (pL + pR) / 2.0f;
      // 2. Propagation rates (1/s).
      const float cxL = (cgL * W::cth(m) + uL) / dx, cxR = (cgR * W::cth(m) + uR) / dx;
      const float cyB = (cgB * W::sth(m) + vB) / dy, cyT = (cgT * W::sth(m) + vT) / dy;
      // 3. Diffraction.
      const float dcoef = (2.0f / om) / (dy * dy) * kp;
      const float dxd = (kp / (2.0f * om)) * (sbar / (dy * dy) + pbar / (dx * dx));
      // 4. Refraction on the two bin faces.
      FaceWave fm, fp;
      if (no_current) {
        fm = fp = FaceWave{disp.c_a, disp.cg_a, disp.sg_a, disp.k0, WavePath::start};
      } else {
        fm.path = qel::wave::with_current(disp, W::bin_faces(1, m), W::bin_faces(3, m), W::bin_faces(4, m), ucell,
                                          vcell, fm.c, fm.cg, fm.sg, fm.k);
        fp.path = qel::wave::with_current(disp, W::bin_faces(2, m), W::bin_faces(5, m), W::bin_faces(6, m), ucell,
                                          vcell, fp.c, fp.cg, fp.sg, fp.k);
      }
      auto face_g = [&](const FaceWave& fw) {
        if (fw.path == WavePath::start) return g_start;
        if (fw.path == WavePath::current_free) return g_free;
        return turning_factor(fw.k, fw.sg);
      };
      auto turning = [&](float cs, float sn, float gk) {
        return (dxU * sn * cs / dx + dxV * sn * sn / dx - (dyV * sn * cs + dyU * cs * cs) / dy +
                gk * (dxD * sn / dx - dyD * cs / dy)) /
               dth;
      };
      const float ctm = turning(W::bin_faces(3, m), W::bin_faces(4, m), face_g(fm) / fm.k) * turn_damping;
      const float ctp = turning(W::bin_faces(5, m), W::bin_faces(6, m), face_g(fp) / fp.k) * turn_damping;
      // 5. Angular diffusion.
      const float kbar = (fm.k + fp.k) / 2.0f, cgbar = (fm.cg + fp.cg) / 2.0f;
      const bool same = fm.path != WavePath::iterated && fp.path != WavePath::iterated;
      const float khbar = same ? kh_same : (fm.k * h + fp.k * h) / 2.0f;
      const float nratio = (fm.cg + fp.cg) / (fm.c + fp.c);
      const float dthd = kbar * cgbar / (dth * dth) * kp;

      // 6. Sources and sinks.
      float action = w.wcol(r, m);
      const float thr = W::theta(m);
      float dwc = 0.0f, bin = 0.0f;
      if (!(forward && wind < 0.01f)) {
        const float s = action > 0.0f ? 2.0f * std::sqrt(action * om) / cB : 0.0f;
        const float rel = std::min(2.0f, (1.0f + 0.3f * wind) /
                                             std::sqrt(wind * wind + 2.0f * cgB * wind * std::cos(W::wdir - thr) +
                                                       cgB * cgB + 0.1f));
        dwc = cgB * cwc * rel * std::pow(s, 1.5f) / std::tanh(khbar);
      }
      if (forward) {
        if (given_apart || crossing > 0.0f) {
          // The given sea's share of the bin: its energy as it came in over
          // the bin's (whole where the bin holds no more than it).
          const float incoming = action * w.sigp(r, m);
          const float given = W::spectrum_energy(f, m) * W::srow(r);
          const float share = incoming > given ? given / incoming : 1.0f;
          if (given_apart) {
            const float s2 = share * share, given_part = s2 * s2;
            dwc *= (1.0f - given_part) / whitecap_limit + given_part / given_limit;
          } else {
            // The given sea's own energy in the bin whitecaps as damped by
            // its incident height, in the measure it crosses the wind: the
            // wind feeds little of a sea that crosses it, and damped by the
            // crossed height alone a 1 m, 5 s sea 75 degrees off 10 m/s over
            // 8 m lost 2.9 % of its height in its first column of 50 m (none
            // without the wind).
            dwc /= 1.0f + 5.0f * std::tanh(reference + share * crossing * (W::xrow(r) - reference));
          }
        } else {
          dwc /= whitecap_limit;
        }
        if (wind >= 0.1f) {
          const float c1 = std::cos((W::wdir - thr) / 2.0f);
          float vw = std::cos(W::wdir - thr) * uf - cgB;
          if (d < 5.0f) vw *= 2.0f - std::tanh(d / 2.0f);
          const float vpos = W::nonln == 1 ? std::max(vw, 1.0f) : std::max(vw, 0.0f);
          const float rho = wind > cgB ? wind / cgB : 1.0f;
          float ain = wf * W::wsdir(m) * vpos / (rho * pm);
          bin = cwind * vpos * std::log10(rho) / rho;
          if (i >= 2) {
            // The row's peak direction weighs the wind's input, so that a
            // swell from another side takes little of it. A sea laid from
            // the wind is the wind's own in every lobe, and is not weighed
            // so: under a wind oblique to the grid the bins that run
            // steeply across the rows have the longest fetch over a sea
            // uniform along the column, and the row's largest bin moved
            // between a lobe near the wind and the last bin, 40 degrees
            // off it (45 degrees, 15 m/s, to 1 Hz without the transfer,
            // columns 11 to 14: 85, 65, 85, 60 degrees); the weight moved
            // the wind's input by 40 % from column to column and the row
            // fell by 5 % (0.489 to 0.464 m). A young sea raised from calm
            // along x grows side lobes some 40 degrees off the wind that
            // took the row's peak in the same way (20 m/s over 10 m, 100 m
            // cells, to 1 Hz with the transfer: 0.746 to 0.726 m at 1.1 km).
            //
            // The weight is there for a wind turning over its own sea; a
            // swell crossing the wind is not the wind's sea. Over a sea given
            // in the input the row's peak is weighed against the direction
            // of the wind's own sea in the row, the bins where it holds more
            // than twice the given sea as that came in (periods_and_
            // directions), where that lies nearer the wind:
            // weighed by the peak of a 1 m swell 60 degrees off 20 m/s
            // (0.24), the wind's sea under it never outgrew the swell's
            // peak bin and the row stood at 0.97 to 0.98 m from 2 to 20 km,
            // 0.40 of its calm start at 20 km.
            const float cc = W::sea_from_wind ? c1 : c1 * peak_weight;
            const float c = cc * cc;
            bin *= c * c * c * c * c;
            bin /= 0.5f * (1.0f - std::tanh(d / 5.0f)) + 0.8f + 3.0f * std::tanh(reference);
            if (W::dep(i - 1, r) < 0.1f) {
              ain = 0.0f;
            } else if (wind_sea_rules && w.sigp(r, m) > 1.0e-10f) {
              ain = std::max(ain, W::wind_sea_energy(f, m) / w.sigp(r, m));
            }
          }
          // The wind-sea floor only raises the incoming action.
          action = std::max(action, ain);
          w.wcol(r, m) = action;
        }
      }
      bin *= std::sqrt(wf);
      if (!forward) bin = 0.0f;
      if (W::iprp_w == 3 && code == 2) {
        bin = 0.0f;
        dwc = 0.0f;
      }
      if (forward && wind < 0.01f) dwc = 0.0f;
      const float sh = same ? sinh_same : std::sinh(std::min(khbar, 5.0f));
      const float dfric = cf0 * phi * cf / (sh * sh);
      const float dmud = W::imud >= 0 ? 4.0f * om * om / (cB * cB) * numud
                                      : kbar * kbar * numud * cgbar / (2.0f * khbar + std::sinh(std::min(2.0f * khbar, 5.0f)));
      float nl = 0.0f;
      if (nonlinear) {
        const float nm = m > m1 ? w.wcol(r, m - 1) : action;
        const float np = m < m2 ? w.wcol(r, m + 1) : action;
        const float nn = nratio;
        const float j = (((2.0f * nn - 1.0f) * (2.0f * nn - 1.0f) * std::cosh(std::min(2.0f * khbar, 10.0f)) + 1.0f) /
                             (2.0f * nn * nn) -
                         1.0f) /
                        (nn * om);
        const float e = W::ecol(r, f, m);
        const float em = f > 1 ? W::ecol(r, f - 1, m) : 0.0f;
        const float ep = f < W::nfreq ? W::ecol(r, f + 1, m) : 0.0f;
        const float k3 = kbar * kbar * kbar;
        if (khbar < W::pi) nl = k3 * a1 * j * std::pow(nn, 4.0f) * (nm * nm * nm - 2.0f * action * action * action + np * np * np) / (action + 1.0e-10f);
        nl += k3 * a2 * std::pow(nn, 5.0f) * (3.0f * ep * ep * ep - em * em * em - 2.0f * e * e * e) / (action + 1.0e-10f);
      }

      // 7. Couplings.
      w.acf(2, n) = dcoef * (pbar / 2.0f - pB) - std::max(cyB, 0.0f);
      w.jcf(2, n) = n - nb;
      w.acf(3, n) = dcoef * (pbar / 2.0f - pT) + std::min(cyT, 0.0f);
      w.jcf(3, n) = n + nb;
      w.acf(4, n) = m > m1 ? -std::max(ctm, 0.0f) - dthd : 0.0f;
      w.jcf(4, n) = m > m1 ? n - 1 : 0;
      w.acf(5, n) = m < m2 ? std::min(ctp, 0.0f) - dthd : 0.0f;
      w.jcf(5, n) = m < m2 ? n + 1 : 0;
      // 8. Diagonal.
      float diag = dmud + std::max(cxR, 0.0f) + dcoef * pbar + dfric - bin + std::max(dbr, dwc) - nl +
                   std::max(cyT, 0.0f) + std::max(-cyB, 0.0f) + std::max(ctp, 0.0f) + std::max(-ctm, 0.0f) +
                   2.0f * dthd;
      if (inner) diag += dxd;
      // The gains (wind growth, a transfer into the bin) take from the
      // diagonal what the bin's losses and its outflow put there. Taken
      // whole, a gain near them leaves the diagonal near nothing and the bin
      // grows without bound across the column, and a larger one turns it
      // negative and the column keeps no growth at all (the result limiter
      // falls back to the incoming action). Beyond half of them the rest of
      // the gain acts on the incoming action instead: the growth over the
      // column then rises steadily with the gain.
      //
      // What flows out across the rows and the bins comes back from the
      // neighbouring rows and bins (the couplings above): over a sea uniform
      // along the column a bin keeps only its losses and its outflow along
      // the march. Held against all of its outflow, the gain of a bin that
      // runs steeply across the rows took too much: under 10 m/s 45 degrees
      // off the march, at 1 Hz over 20 m in cells of 50 m, the bin 75
      // degrees off the march gains 0.019/s against losses and outflow of
      // 0.019/s, 0.015/s of it across the rows; half of them, 0.0096/s, left
      // the diagonal below the 0.015/s the row beside hands in, and the
      // column's solve multiplied the action of such bins instead of damping
      // it (rows doubled their energy from column to column to 4.4 m and
      // collapsed to 1 m beside rows of 0.5 m). The gain taken on the
      // diagonal is held to half of what stays with the bin: its losses and
      // outflow less what its neighbours hand back.
      float explicit_gain = 0.0f;
      const float gain = bin + std::max(nl, 0.0f);
      if (gain > 0.0f) {
        const float held = diag + gain;  // the losses and the outflow
        const float handed_back =
            std::fabs(w.acf(2, n)) + std::fabs(w.acf(3, n)) + std::fabs(w.acf(4, n)) + std::fabs(w.acf(5, n));
        const float kept = std::max(held - handed_back, 0.0f);
        if (gain > 0.5f * kept) {
          explicit_gain = gain - 0.5f * kept;
          diag = held - 0.5f * kept;
        }
      }
      w.acf(1, n) = diag;
      w.jcf(1, n) = n;
      // 9. What comes in from the previous column (nothing behind a dry cell).
      if (code >= 6 && code <= 9) {
        w.rhs(n) = 0.0f;
      } else {
        w.rhs(n) = std::max(cxL, 0.0f) * action;
        if (inner) w.rhs(n) += dxd * action;
        if (explicit_gain > 0.0f) w.rhs(n) += explicit_gain * action;
      }
    }
    if (r == js) edge_row(w, i, r, k, nb, nunk, true);
    if (r == je) edge_row(w, i, r, k, nb, nunk, false);
  }
}
