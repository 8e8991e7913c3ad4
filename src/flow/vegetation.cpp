// vegetation.cpp - form drag of rigid stems. A stem of diameter D in a
// current U takes the drag 0.5 Cd D U^2 per unit height; over the wetted
// height min(hv, h) of the stems and the stem density N, per unit depth of
// the column, the momentum sink of a cell is
//   0.5 Cd f D min(hv, h)^2 / h N U areap   (times the velocity),
// a quadratic drag linearised with the current speed. Emergent stems
// (h <= hv) give 0.5 Cd f D h N U; submerged ones fall off as hv^2 / h.
#include "flow/vegetation.h"

#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "VEG_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/text_list.h"
#include "io/xmdf_readers.h"

namespace {

constexpr int veg_word_length = 32;

// The words VEG_CARDS takes.
constexpr std::string_view veg_card_words[] = {"INCLUDE_VEGETATION", "VEGETATION_STEM_DENSITY", "VEGETATION_DIAMETER",
                                               "VEGETATION_HEIGHT"};

// The card word compared in its first 32 characters.
bool is_card(std::string_view card, qel::listed_word<veg_card_words> word) {
  return card.substr(0, veg_word_length) == word.text().substr(0, veg_word_length);
}

// File and path of the stem-density card, as written on the card's line.
void read_file_and_path(std::string_view card) {
  qel::text::LineFile& file = qel::card_unit();
  file.backspace();
  qel::text::ListCursor cursor(file);
  cursor.hold_record();
  std::string word, name, path;
  qel::text::ListStatus s = cursor.read(word);
  if (s == qel::text::ListStatus::ok) s = cursor.read_path(name);
  if (s == qel::text::ListStatus::ok) s = cursor.read_path(path);
  if (s != qel::text::ListStatus::ok || name.empty() || path.empty()) qel::card_value_missing(card);
  VEG_DATA::veg_file = name;
  VEG_DATA::veg_path = path;
}

}  // namespace

void VEG_DEFAULT() {
  qel::register_card_words(veg_card_words);
  using namespace VEG_DATA;
  veg_height = 1.0f;
  veg_factor = 1.0f;
  veg_diam = 0.0064f;
  veg_cd = 0.75f;
}

void VEG_CARDS(std::string_view card, bool& found) {
  found = true;
  if (is_card(card, "INCLUDE_VEGETATION")) {
    std::string word;
    qel::read_card_value(card, word);
    if (word == "ON") VEG_DATA::veg_on = true;
  } else if (is_card(card, "VEGETATION_STEM_DENSITY")) {
    read_file_and_path(card);
  } else if (is_card(card, "VEGETATION_DIAMETER")) {
    qel::read_card_value(card, VEG_DATA::veg_diam);
  } else if (is_card(card, "VEGETATION_HEIGHT")) {
    qel::read_card_value(card, VEG_DATA::veg_height);
  } else {
    found = false;
  }
}

void VEG_INIT() {
  VEG_DATA::veg_dens.allocate(GRID_DATA::ncellsd);
  int status = 0;
  READ_XMDF_SCALAR(VEG_DATA::veg_file, VEG_DATA::veg_path, VEG_DATA::veg_dens, status);
}

void VEG_PRINT() {
  qel::write_summary({"", VEG_DATA::veg_on ? "Vegetation Flow Drag:           ON" : "Vegetation Flow Drag:           OFF"});
}

void VEG_DRAG() {
  using namespace VEG_DATA;
  const float coef = 0.5f * veg_cd * veg_factor * veg_diam;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    const float h = FLOW_DATA::h(i);
    // A column without water has no stems in it (the limit of the drag).
    if (h <= 0.0f) continue;
    const float wetted = veg_height < h ? veg_height : h;
    FLOW_DATA::sp(i) -= coef * wetted * wetted / h * veg_dens(i) * FLOW_DATA::uv(i) * GRID_DATA::areap(i);
  }
}
