// Stand-ins of the sediment routines until they are built: no sediment transport.
#include "sediment/sediment.h"

#include "BND_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"

// Inflow capacities at open boundaries and the bed copied to their ghosts are
// not built yet: a run without open boundaries needs neither, a run with them
// stops instead of running without them.
void SET_SEDIMENT_INFLOW() {
  if (BND_DATA::n_open_bnd > 0) DIAG_ERROR("SET_SEDIMENT_INFLOW is not available in this build");
}
void COPY_SEDIMENT_AT_BOUNDARY() {
  if (BND_DATA::n_open_bnd > 0) DIAG_ERROR("COPY_SEDIMENT_AT_BOUNDARY is not available in this build");
}

// Sediment series of cell strings are not read yet: a run that names one
// stops instead of running without it.
void READ_SEDIMENT_BOUNDARY_DATA() {
  using namespace SED_DATA;
  if (n_flux_cs > 0) DIAG_ERROR("SEDIMENT_FLUX_CELLSTRING is not available in this build");
  if (n_source_cs > 0) DIAG_ERROR("SEDIMENT_SOURCE_CELLSTRING is not available in this build");
}
