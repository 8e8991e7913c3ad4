// The modeller's reference pages held against the readers' own tables: every
// word a card routine registers is named in a card table of the flow page
// and every card the page names is registered; the wave page's key lines and
// option words are those of the simulation-file and options readers; and
// every card-file fragment the pages show begins its lines with cards.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/card_values.h"
#include "base/messages.h"
#include "coupling/steering.h"
#include "run/flow_init.h"
#include "wave/input/options.h"
#include "wave/input/sim_file.h"

namespace {

std::string page(const std::string& name) {
  std::ifstream in(std::string(QEL_SOURCE_DIR) + "/docs/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The words in backticks of a text.
std::vector<std::string> quoted(const std::string& text) {
  std::vector<std::string> words;
  for (size_t open = text.find('`'); open != std::string::npos; open = text.find('`', open)) {
    const size_t close = text.find('`', open + 1);
    if (close == std::string::npos) break;
    words.push_back(text.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return words;
}

// The cells of a table row ("| a | b |").
std::vector<std::string> cells_of(const std::string& row) {
  std::vector<std::string> cells;
  size_t start = row.find('|');
  while (start != std::string::npos) {
    const size_t end = row.find('|', start + 1);
    if (end == std::string::npos) break;
    cells.push_back(row.substr(start + 1, end - start - 1));
    start = end;
  }
  return cells;
}

// The rows of every table whose header's first cell starts with `heading`
// (the header and its rule left out), each as its cells.
std::vector<std::vector<std::string>> table_rows(const std::string& text, const std::string& heading) {
  std::vector<std::vector<std::string>> rows;
  bool in_table = false;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind("|", 0) != 0) {
      in_table = false;
      continue;
    }
    const auto cells = cells_of(line);
    if (cells.empty()) continue;
    const std::string first = cells[0].substr(std::min(cells[0].size(), cells[0].find_first_not_of(' ')));
    if (!in_table) {
      in_table = first.rfind(heading, 0) == 0;
      continue;
    }
    if (first.rfind("---", 0) == 0) continue;
    rows.push_back(cells);
  }
  return rows;
}

// Every registered card word, as the card loop compares it.
std::set<std::string> registered_words() {
  STEERING_DEFAULTS();
  qel::module_defaults();
  std::set<std::string> words;
  for (const std::string& w : qel::registered_card_words()) words.insert(w);
  return words;
}

// The lines of the fenced blocks marked as card-file fragments.
std::vector<std::string> card_fragment_lines(const std::string& text) {
  std::vector<std::string> out;
  bool in_block = false;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block && line == "```qelcards";
      continue;
    }
    if (in_block) out.push_back(line);
  }
  return out;
}

// The lines of each plain fenced block of `text` whose first line begins
// with `head`.
std::vector<std::vector<std::string>> fenced_blocks(const std::string& text, const std::string& head) {
  std::vector<std::vector<std::string>> blocks;
  bool in_block = false;
  for (const std::string& line : lines_of(text)) {
    if (line.rfind("```", 0) == 0) {
      in_block = !in_block && line == "```";
      if (in_block) blocks.emplace_back();
      continue;
    }
    if (in_block) blocks.back().push_back(line);
  }
  std::erase_if(blocks, [&](const auto& b) { return b.empty() || b.front().rfind(head, 0) != 0; });
  return blocks;
}

}  // namespace

TEST(CardReference, EveryRegisteredWordIsInTheFlowPageAndEveryCardItNamesIsTaken) {
  const std::string flow = page("cards-and-files.md");
  ASSERT_FALSE(flow.empty());
  const std::set<std::string> registered = registered_words();
  ASSERT_GT(registered.size(), 900u) << "every module's words";

  std::set<std::string> named;
  for (const auto& row : table_rows(flow, "Card"))
    for (const std::string& word : quoted(row[0])) {
      const std::string card(qel::trim_right(qel::card_word(word)));
      named.insert(card);
      EXPECT_TRUE(registered.count(card)) << "the page names a card no reader takes: " << word;
    }
  for (const std::string& word : registered)
    EXPECT_TRUE(named.count(word)) << "a reader takes a card the page does not name: " << word;

  const auto fragment = card_fragment_lines(flow);
  EXPECT_FALSE(fragment.empty());
  for (const std::string& line : fragment) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    EXPECT_TRUE(qel::is_card_word(first)) << line;
  }
}

TEST(CardReference, TheWavePageNamesTheKeyLinesAndTheOptionsTheReadersTake) {
  const std::string wave = page("wave-inputs.md");
  ASSERT_FALSE(wave.empty());
  std::set<std::string> keys_named;
  for (const auto& row : table_rows(wave, "Key"))
    for (const std::string& key : quoted(row[0])) keys_named.insert(key);
  std::set<std::string> keys_taken;
  for (std::string_view key : qel::wave::sim_file_keys()) keys_taken.insert(std::string(key));
  EXPECT_EQ(keys_named, keys_taken);

  std::vector<std::pair<std::string, std::string>> options_named;
  for (const auto& row : table_rows(wave, "Option")) {
    ASSERT_GE(row.size(), 2u);
    const auto name = quoted(row[0]), tag = quoted(row[1]);
    ASSERT_EQ(name.size(), 1u) << row[0];
    ASSERT_EQ(tag.size(), 1u) << row[1];
    options_named.emplace_back(name[0], tag[0]);
  }
  std::vector<std::pair<std::string, std::string>> options_taken;
  for (const auto& [name, tag] : qel::wave::option_names_and_tags())
    options_taken.emplace_back(std::string(name), std::string(tag));
  EXPECT_EQ(options_named, options_taken) << "every option, in the positional order, with its tag";
}

// The simulation files the wave page shows lay their key lines as the reader
// takes them: a key of the table in columns 1 to 6, blanks to column 6, the
// file name from column 7.
TEST(CardReference, TheWavePagesSimulationFilesPutTheirNamesInColumnSeven) {
  const std::string wave = page("wave-inputs.md");
  const auto blocks = fenced_blocks(wave, "QEL ");
  ASSERT_GE(blocks.size(), 2u);
  const auto keys = qel::wave::sim_file_keys();
  for (const auto& block : blocks)
    for (size_t n = 1; n < block.size(); ++n) {
      const std::string& line = block[n];
      const size_t key_end = line.find(' ');
      ASSERT_NE(key_end, std::string::npos) << line;
      EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](std::string_view k) { return line.rfind(k, 0) == 0; }))
          << line;
      EXPECT_LE(key_end, 6u) << line;
      EXPECT_EQ(line.find_first_not_of(' ', key_end), 6u) << "the name starts in column 7: " << line;
    }
}
