// strings.cpp - file-path and text helpers.
#include "base/strings.h"

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

// The text without its trailing blanks.
std::string_view significant(std::string_view text) { return text.substr(0, static_cast<size_t>(TRIMMED_LENGTH(text))); }

// An extension cut to the length the model keeps, without trailing blanks.
std::string cut_extension(std::string_view ext) {
  // The cut comes before the trimming, so a blank left at the end by the cut goes too: "abcdefghi
  // jk" becomes "abcdefghi".
  if (ext.size() > static_cast<size_t>(qel::extension_length)) ext = ext.substr(0, static_cast<size_t>(qel::extension_length));
  return std::string(significant(ext));
}

}  // namespace

int TRIMMED_LENGTH(std::string_view text) {
  // The blank character alone is trimmed; a trailing tab counts as text.
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? 0 : static_cast<int>(last + 1);
}

void SPLIT_PATH(std::string_view path, std::string& directory, std::string& base, std::string& extension) {
  const std::string_view p = significant(path);
  size_t k = 0;  // one past the last separator
  // The scan runs from the end with i one past the character tested, so the unsigned index stops
  // at 0 without wrapping and k stays 0 when there is no separator.
  for (size_t i = p.size(); i > 0; --i)
    if (is_separator(p[i - 1])) {
      k = i;
      break;
    }
  directory = std::string(p.substr(0, k));
  const std::string_view name = p.substr(k);
  // The dot is looked for after the last separator, which keeps dots of directory names out.
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) {
    base = std::string(name);
    extension.clear();
    return;
  }
  extension = cut_extension(name.substr(dot + 1));
  // The base is trimmed once more after the split: "grid .2dm" gives "grid".
  base = std::string(significant(name.substr(0, dot)));
}

void FILE_EXTENSION(std::string_view path, std::string& extension) {
  std::string directory, base;
  SPLIT_PATH(path, directory, base, extension);
}

std::string FILE_EXTENSION(std::string_view path) {
  std::string extension;
  FILE_EXTENSION(path, extension);
  return extension;
}

void UNDERSCORE_TO_BLANK(std::string& text) {
  for (auto& c : text)
    if (c == '_') c = ' ';
}

void TO_UPPER(std::string& text) {
  // The explicit ranges keep the result independent of the C locale.
  for (auto& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
}

void TO_LOWER(std::string& text) {
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

void STRIP_QUOTES(std::string& text) {
  const std::string_view p = significant(text);
  const size_t j = p.find('"');
  if (j == std::string_view::npos) return;
  const size_t i = p.find('"', j + 1);
  if (i == std::string_view::npos) return;
  // p is a view into text, so the piece is copied into a new string before text is overwritten. An
  // empty pair of quotes gives an empty text.
  text = std::string(p.substr(j + 1, i - j - 1));
}
