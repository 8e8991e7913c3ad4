// sediment_cards.h - the sediment card routine's helpers shared with the
// size-class and bed-layer blocks, the record growth and the block readers.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/card_values.h"
#include "qel_array.h"

// Makes SED_DATA::sed_class hold nsed records, SED_DATA::bed_layer nlay
// records (nlay 0 is first raised to 1). Earlier records keep their index (a
// layer with its fractions), a shrinking resize drops the last ones, new
// records take the values of a new record.
void GROW_SIZE_CLASSES();
void GROW_BED_LAYERS();

// Read one block from the card file, after its BEGIN card, to its END card.
// A size class is added as class nsed + 1 and the classes are then sorted
// from fine to coarse; a bed layer fills layer lay_count + 1 unless the block
// names its layer.
void READ_SIZE_CLASS_BLOCK();
void READ_BED_LAYER_BLOCK();

// Registers every word the sediment cards and blocks take.
void REGISTER_SEDIMENT_CARD_WORDS();

namespace sedcards {

// The words read inside the size-class and bed-layer blocks, with their begin
// and end cards, registered as card words. A word the block readers compare
// is a `block_word` of this list.
inline constexpr std::string_view block_words[] = {
    "SEDIMENT_SIZE_CLASS_BEGIN", "SEDIMENT_SIZE_CLASS_END", "NAME", "DIAMETER", "CHARACTERISTIC_DIAMETER",
    "DIAMETER_LIMITS", "DIAMETER_BOUNDS", "COREY_SHAPE_FACTOR", "SHAPE_FACTOR", "SHAPE", "FALL_VELOCITY",
    "FALL_VELOCITY_FORMULA", "SHIELDS_PARAMETER", "SHIELDS", "CRITICAL_SHIELDS", "CRITICAL_SHIELDS_PARAMETER",
    "CRITICAL_SHEAR_FORMULA", "CRITICAL_STRESS_FORMULA", "CRITICAL_SHEAR_STRESS", "CRITICAL_STRESS",
    "CRITICAL_SHEAR", "BED_LAYER_BEGIN", "BED_LAYER_END", "BED_LAYER_NUMBER", "LAYER_NUMBER", "BED_LAYER_ID",
    "LAYER", "LAYER_ID", "INITIAL_THICKNESS_VALUE", "INITIAL_THICKNESS", "THICKNESS_VALUE", "THICKNESS",
    "THICKNESS_CONSTANT", "INITIAL_THICKNESS_DATASET", "THICKNESS_DATASET", "BED_COMPOSITION_INPUT",
    "COMPOSITION_INPUT", "COMPOSITION", "SEDIMENT_STANDARD_DEVIATION", "GEOMETRIC_STANDARD_DEVIATION", "GEO_STD_DEV",
    "STANDARD_DEVIATION", "SIGMA", "SEDIMENT_SIZE_CLASS_FRACTIONS", "SIZE_CLASS_FRACTIONS", "FRACTIONS"};
using block_word = qel::listed_word<block_words>;

// The position of the first name of `table` between codes first and last
// whose first `n` characters equal those of `word` (both blank-padded); -1
// when none does.
int match_name(const qel::Array1<std::string>& table, int first, int last, std::string_view word, size_t n);

// The word that follows the card word on its line (fatal when missing).
std::string name_value(std::string_view card);

// The percentile of a word "Dnn_DATASET" when nn is one of the listed
// percentiles; 0 for any other word.
int percentile_card(std::string_view word);

// Grain diameters (mm) a run can use: from clay to boulders.
inline constexpr float diameter_least = 0.001f, diameter_most = 1000.0f;

// Ends the run when a grain diameter (mm) lies outside diameter_least ..
// diameter_most (or is not a number), naming where it was given.
void check_diameter(float diameter, std::string_view where);

// The bytes a bed-layer count asks: its layer records and, once the grid and
// the classes are known (cells and classes above 0), the per-cell arrays of
// the layers.
double layer_count_bytes(long long layers, long long cells, long long classes);

// Runs `size`, which sizes storage from `count` given on `card` and asks
// `bytes`; a count whose bytes exceed the machine's memory ends the run
// before anything is sized, naming the card, the count and the bytes, and
// one the memory cannot hold all the same ends it likewise.
void sized_by_count(std::string_view card, long long count, double bytes, const std::function<void()>& size);

// Ends the run for a card value no run can use: "Invalid value for card: ",
// the card, the value and the rule it breaks.
[[noreturn]] void refuse_value(std::string_view card, float value, std::string_view rule);

// Ends the run when fractions hold a negative or non-finite value or do not
// add up to a positive sum.
void check_fractions(const std::vector<float>& values, std::string_view where);

// The count error of a list of classes: the system's two lines (the second
// after `lead`), a third naming the card read and its line, then the count
// the line gives, the run's classes and the card that set them.
[[noreturn]] void fraction_count_error(std::string_view lead, std::string_view card, int given);

}  // namespace sedcards
