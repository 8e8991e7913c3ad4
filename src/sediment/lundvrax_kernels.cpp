// lundvrax_kernels.cpp - LUND-VRAX roughness, stresses and transport kernels.
// The polynomial fits and constants are those of the formula, in single
// precision; only the last three terms of the breaking-fraction fit are
// evaluated in double.
#include "sediment/lundvrax_kernels.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kGrav = 9.81f;
constexpr float kHalfPi = 1.5707964f;

// Ripple roughness 7.5 eta (eta / lambda); no ripple (eta = 0) has none. A
// ripple of zero height and length (mobility 250 exactly, or a zero
// excursion) is a flat bed, not 0/0.
float ripple_roughness(float eta, float lambda) { return eta > 0.0f ? 7.5f * eta * (eta / lambda) : 0.0f; }

// Current friction factor for the roughness length z = k / 30, at most 0.3.
float current_friction(float h, float k) {
  const float q = 0.4f / (std::log(k / 30.0f / h) + 1.0f);
  return std::min(2.0f * (q * q), 0.3f);
}

// Wave friction factor of Swart for excursion a and roughness k, at most 0.3.
float wave_friction(float a, float k) {
  return std::min(std::exp(5.2f * std::pow(std::max(a / k, 1.0f), -0.194f) - 5.98f), 0.3f);
}

// Combined stress of current and waves at |cos phi| = c.
float combined(float tc, float tw, float c) { return std::sqrt(tc * tc + 2.0f * tc * tw * c + tw * tw); }

// Mixing coefficient of a friction velocity us for settling velocity ws:
// lo + amp_lo sin^2(pi/2 ws/us) up to ws = us, 1 + amp_hi sin^2(pi/2 us/ws) above.
float mixing_coef(float ws, float us, float lo, float amp_lo, float amp_hi) {
  if (!(us > 0.0f)) return 0.0f;
  const float r = ws / us;
  if (r <= 1.0f) {
    const float s = std::sin(kHalfPi * r);
    return lo + amp_lo * (s * s);
  }
  const float s = std::sin(kHalfPi * us / ws);
  return 1.0f + amp_hi * (s * s);
}

// Undertow transport common to both undertow kernels, from the undertow uu
// below the trough of depth ht.
void undertow_transport(float uu, float ht, float hrms, float rhos, float rhow, float dk, float ws, float fc,
                        float taucr, float taucwm_s, float taucwmax_s, float cr, float eps, float& uu2, float& qsu,
                        float& qst, float& qbu) {
  uu2 = uu * ht / hrms;
  const float decay = std::exp(-ht * ws / eps);
  qsu = uu * cr * eps / ws * (1.0f - decay);
  qst = uu2 * cr * eps / ws * decay * 2.0f * std::sinh(std::min(0.5f * hrms * ws / eps, 10.0f));
  const float theta_cwm = taucwm_s / ((rhos - rhow) * kGrav * dk);
  qbu = 12.0f * std::sqrt(0.5f * fc) * uu * dk * theta_cwm * std::exp(-4.5f * taucr / taucwmax_s);
}

void zero_undertow(float& uu, float& uu2, float& qsu, float& qst, float& qbu) {
  uu = uu2 = qsu = qst = qbu = 0.0f;
}

}  // namespace

void LUNDVRAX_STRESS(int flag, float h, float u, float uw, float t, float phi, float rhos, float rhow, float d50,
                     float& tauc, float& tauwm, float& tauwmax, float& taucwm, float& taucwmax, float& tauc_s,
                     float& taucwm_s, float& taucwmax_s, float& fc, float& fw, float& fcw) {
  const float s1 = rhos / rhow - 1.0f;
  const float a = uw > 0.0f ? uw * t / 6.283185f : 0.0f;  // orbital semi-excursion

  // Ripple roughness of waves and current.
  float kwr = 0.0f, kcr = 0.0f;
  if (flag == 1) {
    if (uw > 0.0f) {
      const float psi = uw * uw / (s1 * kGrav * d50);  // wave mobility
      float eta = 0.0f, lambda = 0.0f;
      if (psi <= 10.0f) {
        eta = 0.22f * a;
        lambda = 1.25f * a;
      } else if (psi <= 250.0f) {
        eta = 2.8e-13f * std::pow(250.0f - psi, 5.0f) * a;
        lambda = 1.4e-6f * std::pow(250.0f - psi, 2.5f) * a;
      }
      kwr = ripple_roughness(eta, lambda);
    }
    if (u > 0.0f) {
      const float lambda = 1000.0f * d50;
      kcr = ripple_roughness(lambda / 7.0f, lambda);
    }
  }

  // Mobile-bed (sheet-flow) roughness of the waves, a fit in B.
  float kwm = 0.0f;
  if (uw > 0.0f && t > 0.0f) {
    const float b = std::log(uw / (s1 * kGrav * t));
    float c;
    if (b < -5.0f) {
      c = (0.03004f * b + 1.62956f) * b + 0.58184f;
    } else if (b < -3.0f) {
      c = (0.1411f * b + 2.70983f) * b + 3.23319f;
    } else {
      c = ((2.43875f * b + 19.85308f) * b + 56.02861f) * b + 51.59618f;
    }
    kwm = a * std::exp(c);
  }

  // Mobile-bed roughness of the current, a fit in E.
  float kcm = 0.0f;
  if (u > 0.001f && h >= 0.001f) {
    const float e = std::log(u * u / (s1 * kGrav * h));
    float f;
    if (e < -4.0f) {
      f = (0.0083f * e + 1.269405f) * e - 4.167248f;
    } else if (e < -1.0f) {
      f = (0.022333f * e + 1.376399f) * e - 3.95803f;
    } else {
      f = ((0.028461f * e + 0.086438f) * e + 1.461098f) * e - 3.907731f;
    }
    kcm = h * std::exp(f);
  }

  const float kg = 2.0f * d50;  // grain roughness

  float fc_s = 0.0f, fw_s = 0.0f;
  fc = 0.0f;
  fw = 0.0f;
  if (h > 0.0f) {
    fc = current_friction(h, kcr + kg + kcm);
    fc_s = current_friction(h, kg + kcm);
  }
  if (a > 0.0f) {
    fw = wave_friction(a, kwr + kg + kwm);
    fw_s = wave_friction(a, kg + kwm);
  }
  const float x = u == 0.0f ? 0.0f : std::fabs(u) / (std::fabs(u) + uw);
  fcw = (1.0f - x) * fw + x * fc;

  const float c = std::fabs(std::cos(phi));
  tauc = 0.5f * rhow * fc * (u * u);
  tauc_s = 0.5f * rhow * fc_s * (u * u);
  tauwm = 0.25f * rhow * fw * (uw * uw);
  tauwmax = 0.5f * rhow * fw * (uw * uw);
  const float tauwm_s = 0.25f * rhow * fw_s * (uw * uw);
  const float tauwmax_s = 0.5f * rhow * fw_s * (uw * uw);
  taucwm = combined(tauc, tauwm, c);
  taucwmax = combined(tauc, tauwmax, c);
  taucwm_s = combined(tauc_s, tauwm_s, c);
  taucwmax_s = combined(tauc_s, tauwmax_s, c);
}

void LUNDVRAX_SUSP(float h, float u, float uw, float rhos, float rhow, float dk, float ws, float dstar, float tauc,
                   float tauwm, float tauwmax, float taucwm, float taucwmax, float fc, float fw, float dbr, float taucr,
                   float& cr, float& eps, float& qs, float& profile_int, float& ustar_c, float& ustar_w) {
  ustar_c = std::sqrt(0.5f * fc * (u * u));
  ustar_w = std::sqrt(0.5f * fw * (uw * uw));

  // Mixing coefficients of current and waves; where both act, one mixed
  // coefficient weighted by their stresses.
  const float eps_c = mixing_coef(ws, ustar_c, 0.4f, 3.5f, 2.9f);
  const float eps_w = mixing_coef(ws, ustar_w, 0.15f, 1.5f, 0.65f);
  float dc = 0.4f * eps_c / 6.0f;
  float dw = 0.4f * eps_w / 9.42f;
  if (tauc > 0.0f && tauwmax > 0.0f) {
    const float w = tauc / (tauc + tauwmax);
    const float e = w * eps_c + (1.0f - w) * eps_w;
    dc = 0.4f * e / 6.0f;
    dw = 0.4f * e / 9.42f;
  }

  // Diffusivity from the energy of breaking (coefficient 0.01^3), current and waves.
  const float energy = (1.0e-6f * dbr + dc * dc * dc * tauc * ustar_c + dw * dw * dw * tauwmax * ustar_w) / rhow;
  eps = std::max(h * std::cbrt(energy), 1.0e-6f);

  // Reference concentration; the threshold is tested on the stresses so that
  // 0.2 taucr is exact.
  cr = 0.0f;
  if (taucwmax > 0.2f * taucr) {
    const float den = (rhos - rhow) * kGrav * dk;
    const float theta_cr = taucr / den, theta_cwm = taucwm / den, theta_cwmax = taucwmax / den;
    cr = 0.0035f * std::exp(-0.3f * dstar) * theta_cwm * std::exp(-4.5f * theta_cr / theta_cwmax);
  }

  qs = 0.0f;
  if (h > 0.0f && eps > 0.0f && ws > 0.0f) {
    profile_int = eps / ws * (1.0f - std::exp(-h * ws / eps));
    qs = u * cr * profile_int;
  }
}

void LUNDVRAX_BEDLOAD(float rhos, float rhow, float tauc_s, float taucwm_s, float taucwmax_s, float taucr, float& qb) {
  qb = 0.0f;
  if (taucwmax_s > 0.2f * taucr) {
    qb = 12.0f * std::sqrt(tauc_s / rhow) * taucwm_s * std::exp(-4.5f * taucr / taucwmax_s) /
         ((rhos - rhow) * kGrav);
  }
}

void LUNDVRAX_UNDERTOW(float h, float hgt, float t, float len, float qbr, float rhos, float rhow, float dk, float ws,
                       float fc, float taucr, float taucwm_s, float taucwmax_s, float cr, float eps, float& uu,
                       float& uu2, float& qsu, float& qst, float& qbu) {
  const float hrms = hgt / 1.4142135f;
  const float c = len / t;            // celerity
  const float ht = h - 0.5f * hrms;   // depth below the trough
  // Mass flux of the waves and of the roller of breaking waves (breaking
  // height 0.78 h), returned below the trough.
  uu = 0.596448f * (hrms * hrms) / (c * ht) + 0.0896f * c * (0.78f * h) * qbr / ht;
  if (uu < 1.0e-4f) {
    zero_undertow(uu, uu2, qsu, qst, qbu);
    return;
  }
  undertow_transport(uu, ht, hrms, rhos, rhow, dk, ws, fc, taucr, taucwm_s, taucwmax_s, cr, eps, uu2, qsu, qst, qbu);
}

void LUNDVRAX_UNDERTOW_ROLLER(float h, float hrms, float t, float len, float r, float rhos, float rhow, float dk,
                              float ws, float fc, float taucr, float taucwm_s, float taucwmax_s, float cr, float eps,
                              float& uu, float& uu2, float& qsu, float& qst, float& qbu) {
  const float c = len / t;
  const float ht = h - 0.5f * hrms;
  uu = 0.596448f * (hrms * hrms) / (c * ht) + 1.12f * r / ht;
  if (uu < 1.0e-4f) {
    zero_undertow(uu, uu2, qsu, qst, qbu);
    return;
  }
  undertow_transport(uu, ht, hrms, rhos, rhow, dk, ws, fc, taucr, taucwm_s, taucwmax_s, cr, eps, uu2, qsu, qst, qbu);
}

void LUNDVRAX_ASYM_BEDLOAD(float h, float hrms, float t, float /*len*/, float uw, float rhos, float rhow, float dk,
                           float fw, float taucr, float taucwm_s, float taucwmax_s, float& qba) {
  const float ur = kGrav * hrms * (t * t) / (h * h);  // Ursell-type number
  float a;
  if (ur < 290.0f) {
    const float x = ur / 10.0f;
    const float x4 = x * x * x * x;
    a = ((2.8412385e-4f * x - 5.0567635e-3f) * x + 8.6494616e-8f * x4 + 0.046810836f) * x + 0.049211383f -
        7.9351275e-6f * x4;
  } else if (ur < 2000.0f) {
    const float x = ur / 100.0f;
    const float x4 = x * x * x * x;
    a = ((9.043785e-5f * x - 9.955405e-4f) * x + 5.6885128e-8f * x4 + 2.3223518e-3f) * x + 0.24426563f -
        3.6777149e-6f * x4;
  } else {
    a = 0.21f;
  }
  const float theta_cwm = taucwm_s / ((rhos - rhow) * kGrav * dk);
  qba = std::sqrt(0.5f * fw) * 6.0f * dk * 2.0f * uw * (1.0f - 0.4f * hrms / h) * a * theta_cwm *
        std::exp(-4.5f * taucr / taucwmax_s);
}

void BREAK_FRACTION_POLY(float h, float hgt, float gamma, float& qbr) {
  const float q = hgt / gamma / h;
  const float r = q * q;
  if (r < 0.13f) {
    qbr = 0.0f;
    return;
  }
  if (r >= 1.0f) {
    qbr = 1.0f;
    return;
  }
  const float low = 0.028625855f - 0.40087873f * r + 1.2953117f * (r * r);
  const double rd = r;
  const double r3 = rd * rd * rd;
  qbr = static_cast<float>(low + 0.9925638881 * r3 - 1.420121016 * (r3 * rd) + 0.5046975858 * (r3 * rd * rd));
}
