// A fresh structure module and card texts read through STRUCT_CARD as the
// card-file loop reads them. Not part of the model.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "STRUCT_DATA.h"
#include "base/card_values.h"
#include "base/platform.h"
#include "base/text_list.h"
#include "structures/structures.h"
#include "support/card_fixtures.h"
#include "support/run_helpers.h"

namespace qel::test {

// Reads `text` as a card file through STRUCT_CARD; returns the words it did
// not take.
inline std::vector<std::string> read_struct_cards(const std::string& text) {
  return read_cards_through(text, STRUCT_CARD);
}

// The elements of an array from its lower bound on.
template <class T>
std::vector<T> elements(const qel::Array1<T>& a) {
  return std::vector<T>(a.begin(), a.end());
}

// Reads `cards` into a fresh module, expecting the run to stop with exit
// status 1 after writing `lines` (consecutive, after "ERROR: ") to the
// console and the diagnostic file.
inline void expect_cards_stop_with(const std::string& cards, const std::vector<std::string>& lines) {
  SCOPED_TRACE(cards);
  DiagFileScope scope;
  ConsoleCapture capture;
  STRUCT_DEFAULT();
  EXPECT_EQ(run_expecting_stop([&] { read_struct_cards(cards); }), 1);
  std::string joined = "ERROR: ";
  for (const auto& l : lines) joined += l + "\n";
  EXPECT_NE(scope.text().find(joined), std::string::npos) << scope.text();
  EXPECT_NE(capture.text().find(joined), std::string::npos) << capture.text();
  qel::card_unit().close();
  STRUCT_DEFAULT();
}

// A test with a fresh structure module, a diagnostic file of its own and a
// captured console.
class StructCardTest : public ::testing::Test {
 protected:
  void SetUp() override { STRUCT_DEFAULT(); }
  void TearDown() override {
    qel::card_unit().close();
    STRUCT_DEFAULT();
  }
  DiagFileScope diag;
  ConsoleCapture console;
};

}  // namespace qel::test
