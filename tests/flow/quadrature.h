// Test helper: integrals over the relative height (0, 1) by tanh-sinh
// quadrature, which keeps its accuracy for the logarithmic singularities of
// the bed and surface layers at either end. Not part of the model.
#pragma once

#include <cmath>
#include <functional>
#include <vector>

namespace qel::test {

// Nodes and weights on (0, 1); nodes that round to 0 or 1 in single
// precision are left out (their weights are below 1e-15).
struct Quadrature {
  std::vector<float> nodes;
  std::vector<double> weights;
  Quadrature() {
    const double h = 1.0 / 32.0;
    const double half_pi = 1.5707963267948966;
    for (int k = -112; k <= 112; ++k) {
      const double t = k * h;
      const double q = half_pi * std::sinh(t);
      const double x = 1.0 / (1.0 + std::exp(-2.0 * q));  // 0.5 (1 + tanh q)
      const double w = h * half_pi * std::cosh(t) / (2.0 * std::cosh(q) * std::cosh(q));
      const float xf = static_cast<float>(x);
      if (xf <= 0.0f || xf >= 1.0f) continue;
      nodes.push_back(xf);
      weights.push_back(w);
    }
  }
  // The integral of f over (0, 1) from its values at the nodes.
  double sum(const std::vector<float>& values) const {
    double s = 0.0;
    for (std::size_t k = 0; k < values.size(); ++k) s += weights[k] * values[k];
    return s;
  }
  double integral(const std::function<double(double)>& f) const {
    double s = 0.0;
    for (std::size_t k = 0; k < nodes.size(); ++k) s += weights[k] * f(nodes[k]);
    return s;
  }
  int size() const { return static_cast<int>(nodes.size()); }
};

}  // namespace qel::test
