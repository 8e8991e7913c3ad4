// bnd_old_tidal.h - the old two-card form of tidal and harmonic boundaries,
// handled by BND_CARD.
#pragma once

// TIDAL_CELLSTRING (nodal true) or HARMONIC_CELLSTRING (nodal false): the
// cell string of an old-form boundary, paired with a constituent block that
// comes before or after it.
void BND_OLD_TIDAL_CELLSTRING(bool nodal);

// TIDAL_CORRECTIONS ON or OFF: nodal corrections of the last tidal record.
void BND_TIDAL_CORRECTIONS();

// The old-form constituent blocks, read from the line after their begin card
// up to (not including) their end card.
void BND_READ_TIDAL();
void BND_READ_HARMONIC();
