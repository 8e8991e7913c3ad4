// friction_models.cpp - the fitted wave-current mean-stress models (see
// friction_models.h), their coefficient tables and the table helpers.
//
// Every model starts alike: with no waves (uw <= 0.001) the stress is the
// current's alone, rho Cd |u|^2, with the current itself (the wave mass flux
// is not subtracted); otherwise the current is taken relative to the wave
// mass flux, Ur = |u - us|, tauc = rho Cd Ur^2, and the orbital excursion
// A = T uw / 2 pi sets the wave friction factor. The enhancement Y then gives
// taub = tauc Y and uelwc = Y Ur.
#include "flow/friction_models.h"

#include <cmath>

#include "FRIC_DATA.h"

namespace {

constexpr float two_pi = 6.2831855f;

// T1 + T2 C + (T3 + T4 C) X of one row of a coefficient table.
float fitted(const float (&row)[4], float c, float x) { return row[0] + row[1] * c + (row[2] + row[3] * c) * x; }

// Linear interpolation in ln(value) over a log10 coordinate g between the
// table entries at 10^2 .. 10^5; index i = the given integer part of g,
// limited to 2..4, so that outside the table the end interval is extended.
float log_table(const float (&table)[6], float g, float whole) {
  const int i = whole < 2.0f ? 2 : (whole > 4.0f ? 4 : static_cast<int>(whole));
  const float alpha = 1.0f + static_cast<float>(i) - g;
  return std::exp(alpha * table[i] + (1.0f - alpha) * table[i + 1]);
}

// A finite log10 coordinate: a zero roughness or excursion would give an
// infinite one and turn the extrapolated factor into 0 * inf.
float finite_log10(float ratio) {
  const float g = std::log10(ratio);
  if (g > 1.0e6f) return 1.0e6f;
  if (g < -1.0e6f) return -1.0e6f;
  return g;
}

void current_only(float rho, float cd, float u, float v, float& uv, float& uelwc, float& taub) {
  uv = std::sqrt(u * u + v * v);
  taub = rho * cd * uv * uv;
  uelwc = uv;
}

// Steps 2 and 5 to 8 of the b, p, q models with the friction factor and drag
// coefficient of the model.
void fitted_stress(float rho, float cd, float fw, float u, float v, float us, float vs, float uw, float wang,
                   float& uv, float& uelwc, float& taub) {
  const float dx = u - us;
  const float dy = v - vs;
  const float ur = std::sqrt(dx * dx + dy * dy);
  uv = ur;
  const float tauc = rho * cd * ur * ur;
  const float tauw = 0.5f * rho * fw * uw * uw;
  // Angle between the waves and the current itself (not relative to the mass flux).
  const float y = FRIC_MEAN_RATIO(tauc, tauw, cd, fw, wang - std::atan2(v, u));
  taub = tauc * y;
  uelwc = y * ur;
}

// F84, DSK88 and GM79: tabulated fw and the cell's own drag coefficient.
void tabulated_model(float rho, float cd, float z0, float u, float v, float us, float vs, float uw, float t,
                     float wang, float& uv, float& uelwc, float& taub) {
  if (uw <= 0.001f) {
    current_only(rho, cd, u, v, uv, uelwc, taub);
    return;
  }
  fitted_stress(rho, cd, FRIC_FW_TABLE(z0, uw, t), u, v, us, vs, uw, wang, uv, uelwc, taub);
}

void set_row(float (&row)[4], float t1, float t2, float t3, float t4) {
  row[0] = t1;
  row[1] = t2;
  row[2] = t3;
  row[3] = t4;
}

void set_table(float (&table)[6], float t2, float t3, float t4, float t5) {
  table[2] = t2;
  table[3] = t3;
  table[4] = t4;
  table[5] = t5;
}

}  // namespace

float FRIC_FW_TABLE(float z0, float uw, float t) {
  const float a = t * uw / two_pi;
  const float g = finite_log10(a / z0);
  const float fw = log_table(FRIC_DATA::lnfw_tab, g, std::trunc(g));
  return fw < 0.3f ? fw : 0.3f;
}

float FRIC_CD_TABLE(float h, float z0) {
  const float g = -finite_log10(z0 / (h > 1.0e-5f ? h : 1.0e-5f));
  return log_table(FRIC_DATA::lncd_tab, g, std::floor(g));
}

float FRIC_FW_SOULSBY(float nu, float z0, float uw, float t) {
  const float a = t * uw / two_pi;
  const float r = a / (30.0f * z0);  // relative roughness A / ks
  const float re = a * uw / nu;      // wave Reynolds number
  const float fs = re <= 500000.0f ? 2.0f * std::pow(re, -0.5f) : 0.0521f * std::pow(re, -0.187f);
  const float fr = 0.237f * std::pow(r, -0.52f);
  const float fw = fs > fr ? fs : fr;
  return fw < 0.3f ? fw : 0.3f;
}

float FRIC_FW_SWART(float z0, float uw, float t) {
  const float r = uw * t / two_pi / (30.0f * z0);
  if (r < 1.57f) return 0.3f;
  return 0.00251f * std::exp(5.21f * std::pow(r, -0.2f) - 6.3f);
}

float FRIC_MEAN_RATIO(float tauc, float tauw, float cd, float fw, float phi) {
  using namespace FRIC_DATA;
  if (tauc < 1.0e-15f) return 1.0f;
  const float c = std::pow(std::fabs(std::cos(phi)), exp_j);
  const float x_ratio = std::log10(fw / cd);
  const float b = fitted(coef_bpq[0], c, x_ratio);
  const float p = fitted(coef_bpq[1], c, x_ratio);
  const float q = fitted(coef_bpq[2], c, x_ratio);
  const float x = tauc / (tauc + tauw);
  return 1.0f + b * std::pow(x, p) * std::pow(1.0f - x, q);
}

float FRIC_MAX_STRESS(float tauc, float tauw, float cd, float fw, float phi) {
  using namespace FRIC_DATA;
  const float c = std::pow(std::fabs(std::cos(phi)), exp_i);
  const float x_ratio = std::log10(fw / cd);
  const float a = fitted(coef_amn[0], c, x_ratio);
  const float m = fitted(coef_amn[1], c, x_ratio);
  const float n = fitted(coef_amn[2], c, x_ratio);
  const float x = tauc / (tauc + tauw);
  return (1.0f + a * std::pow(x, m) * std::pow(1.0f - x, n)) * (tauc + tauw);
}

void FRIC_STRESS_DATA2(float rho, float nu, float cd, float z0, float u, float v, float us, float vs, float uw,
                       float t, float& uv, float& uelwc, float& taub) {
  if (uw <= 0.001f) {
    current_only(rho, cd, u, v, uv, uelwc, taub);
    return;
  }
  const float dx = u - us;
  const float dy = v - vs;
  const float ur = std::sqrt(dx * dx + dy * dy);
  uv = ur;
  const float tauc = rho * cd * ur * ur;
  const float tauw = 0.5f * rho * FRIC_FW_SOULSBY(nu, z0, uw, t) * uw * uw;
  // A fixed enhancement: no angle, no threshold on tauc.
  const float y = 1.0f + 1.2f * std::pow(tauw / (tauc + tauw), 3.2f);
  taub = tauc * y;
  uelwc = y * ur;
}

void FRIC_STRESS_DATA13(float rho, float nu, float cd, float z0, float u, float v, float us, float vs, float uw,
                        float t, float wang, float& uv, float& uelwc, float& taub) {
  if (uw <= 0.001f) {
    current_only(rho, cd, u, v, uv, uelwc, taub);
    return;
  }
  fitted_stress(rho, cd, FRIC_FW_SOULSBY(nu, z0, uw, t), u, v, us, vs, uw, wang, uv, uelwc, taub);
}

void FRIC_STRESS_HT91(float rho, float h, float z0, float u, float v, float us, float vs, float uw, float t,
                      float wang, float& uv, float& uelwc, float& taub) {
  // The model's own drag curve replaces the cell's drag coefficient.
  const float cd = FRIC_CD_TABLE(h, z0);
  tabulated_model(rho, cd, z0, u, v, us, vs, uw, t, wang, uv, uelwc, taub);
}

void FRIC_STRESS_F84(float rho, float cd, float z0, float u, float v, float us, float vs, float uw, float t,
                     float wang, float& uv, float& uelwc, float& taub) {
  tabulated_model(rho, cd, z0, u, v, us, vs, uw, t, wang, uv, uelwc, taub);
}

void FRIC_STRESS_DSK88(float rho, float cd, float z0, float u, float v, float us, float vs, float uw, float t,
                       float wang, float& uv, float& uelwc, float& taub) {
  tabulated_model(rho, cd, z0, u, v, us, vs, uw, t, wang, uv, uelwc, taub);
}

void FRIC_STRESS_GM79(float rho, float cd, float z0, float u, float v, float us, float vs, float uw, float t,
                      float wang, float& uv, float& uelwc, float& taub) {
  tabulated_model(rho, cd, z0, u, v, us, vs, uw, t, wang, uv, uelwc, taub);
}

void FRIC_COEF_TABLES() {
  using namespace FRIC_DATA;
  auto amn = [](float a1, float a2, float a3, float a4, float m1, float m2, float m3, float m4, float n1, float n2,
                float n3, float n4) {
    set_row(coef_amn[0], a1, a2, a3, a4);
    set_row(coef_amn[1], m1, m2, m3, m4);
    set_row(coef_amn[2], n1, n2, n3, n4);
  };
  auto bpq = [](float b1, float b2, float b3, float b4, float p1, float p2, float p3, float p4, float q1, float q2,
                float q3, float q4) {
    set_row(coef_bpq[0], b1, b2, b3, b4);
    set_row(coef_bpq[1], p1, p2, p3, p4);
    set_row(coef_bpq[2], q1, q2, q3, q4);
  };
  switch (stress_model) {
    case 7:  // GM79
      set_table(lnfw_tab, -2.24715f, -3.454598f, -4.305066f, -4.976234f);
      exp_i = 0.67f;
      exp_j = 0.5f;
      amn(0.11f, 1.95f, -0.49f, -0.28f, 0.65f, -0.22f, 0.15f, 0.06f, 0.71f, -0.19f, 0.17f, -0.15f);
      bpq(0.73f, 0.40f, -0.23f, -0.24f, -0.68f, 0.13f, 0.24f, -0.07f, 1.04f, -0.56f, 0.34f, -0.27f);
      break;
    case 6:  // DSK88
      set_table(lnfw_tab, -2.657832f, -3.868006f, -4.422849f, -5.019172f);
      exp_i = 0.82f;
      exp_j = 2.7f;
      amn(0.05f, 1.62f, -0.38f, 0.25f, 1.05f, -0.72f, -0.08f, 0.59f, 0.66f, -0.25f, 0.19f, -0.03f);
      bpq(0.22f, 0.73f, -0.05f, -0.35f, -0.86f, 0.26f, 0.34f, -0.07f, -0.89f, 2.33f, 2.60f, -2.50f);
      break;
    case 5:  // F84
      set_table(lnfw_tab, -2.826834f, -3.812178f, -4.585368f, -5.184988f);
      exp_i = 0.8f;
      exp_j = 3.0f;
      amn(-0.06f, 1.70f, -0.29f, 0.29f, 0.67f, -0.29f, 0.09f, 0.42f, 0.75f, -0.27f, 0.11f, -0.02f);
      bpq(0.29f, 0.55f, -0.10f, -0.14f, -0.77f, 0.10f, 0.27f, 0.14f, 0.91f, 0.25f, 0.50f, 0.45f);
      break;
    case 4:  // HT91
      set_table(lnfw_tab, -2.590267f, -3.604538f, -4.41455f, -5.083206f);
      set_table(lncd_tab, -4.397343f, -5.334981f, -6.044866f, -6.564166f);
      exp_i = 0.82f;
      exp_j = 2.7f;
      amn(-0.07f, 1.87f, -0.34f, -0.12f, 0.72f, -0.33f, 0.08f, 0.34f, 0.78f, -0.23f, 0.12f, -0.12f);
      bpq(0.27f, 0.51f, -0.10f, -0.24f, -0.75f, 0.13f, 0.12f, 0.02f, 0.89f, 0.40f, 0.50f, -0.28f);
      break;
    case 3:  // DATA13: formula friction factor, mean-stress fit only
      exp_j = 8.8f;
      bpq(0.47f, 0.69f, -0.09f, -0.08f, -0.53f, 0.47f, 0.07f, -0.02f, 2.34f, -2.41f, 0.45f, -0.61f);
      break;
    default:
      break;
  }
}
