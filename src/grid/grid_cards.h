// grid_cards.h - the grid module's cards and the projection blocks.
//
// GRID_CARDS is the grid module's card routine: the card-file loop offers it
// each card word; it reads the cards it knows from the open card file
// (qel::card_unit()) and the projection blocks that follow a
// HORIZONTAL_PROJECTION_BEGIN or VERTICAL_PROJECTION_BEGIN card.
//
// HPROJ_BLOCK and VPROJ_BLOCK also serve the other modules that read a
// projection of their own (nesting parents, tidal databases, wind and
// pressure grids, meteorological stations): each reads the lines following
// the card that opened the block and fills only the items the block names.
#pragma once

#include <string_view>

#include "GRID_DATA.h"
#include "base/text_lines.h"

// Card routine of the grid module. `card` is the card word of the current
// line (compared exactly, letter case significant, trailing blanks ignored);
// `found` comes back true when the word is a grid card, which has then been
// read whole. A card whose value cannot be read ends the run with
// "Could not read value of card: " and the card word.
// Registers every grid card word, and the words of the projection blocks,
// with the card-value layer (called by GRID_DEFAULTS).
void REGISTER_GRID_CARD_WORDS();

void GRID_CARDS(std::string_view card, bool& found);

namespace qel::grid {

// Whether `file` names a 2dm mesh: told by its extension, of which only the
// first three characters are compared, in any letter case.
bool is_2dm_file(std::string_view file);

}  // namespace qel::grid

// Horizontal projection block: at most 10 further lines of `unit` (comment
// lines and the end card included). Sets hdatum, hsystem, hzone and hunits of
// `proj`, each only from a line that names it with a value of its table; the
// vertical items are never touched. A value that is in no table changes
// nothing. A nested begin card is fatal.
void HPROJ_BLOCK(qel::text::LineFile& unit, proj_rec& proj);

// Vertical projection block: the same reading rules for vdatum, vunits and
// voffset. A vertical datum or unit that is in no table is fatal.
void VPROJ_BLOCK(qel::text::LineFile& unit, proj_rec& proj);
