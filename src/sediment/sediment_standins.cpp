// Stand-ins of the sediment routines not built yet.
#include "sediment/sediment.h"

#include "SED_DATA.h"
#include "base/messages.h"

// Sediment series of cell strings are not read yet: a run that names one
// stops instead of running without it.
void READ_SEDIMENT_BOUNDARY_DATA() {
  using namespace SED_DATA;
  if (n_flux_cs > 0) DIAG_ERROR("SEDIMENT_FLUX_CELLSTRING is not available in this build");
  if (n_source_cs > 0) DIAG_ERROR("SEDIMENT_SOURCE_CELLSTRING is not available in this build");
}
