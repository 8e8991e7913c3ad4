// der_coef_wls.h - weighted least-squares gradient weights (method 6).
#pragma once

#include "DER_LIB.h"

// For the cells idcellder(1..ncellder): the gradient that best fits the
// differences phi(n) - phi(i) over the face and extended neighbours, each
// squared residual weighted by d^(-2p) (d the centre distance, p =
// idw_power). Neighbours that do not span two directions stop the run.
void DER_COEF_WLS(der_op_rec& op, int ncellsd, int ncellder, const qel::Array1<int>& idcellder);
