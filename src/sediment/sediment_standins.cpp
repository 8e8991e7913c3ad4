// Stand-ins of the sediment routines until they are built: no sediment transport.
#include "sediment/sediment.h"

#include "SED_DATA.h"
#include "base/messages.h"

void SED_IMP() {}

// Sediment series of cell strings are not read yet: a run that names one
// stops instead of running without it.
void READ_SEDIMENT_BOUNDARY_DATA() {
  using namespace SED_DATA;
  if (n_flux_cs > 0) DIAG_ERROR("SEDIMENT_FLUX_CELLSTRING is not available in this build");
  if (n_source_cs > 0) DIAG_ERROR("SEDIMENT_SOURCE_CELLSTRING is not available in this build");
}
