// strings.h - file-path and text helpers. They carry the file-naming rules of
// the model: card values, command-line arguments and derived file names are
// told apart by the extension these helpers return, always without its dot
// (h5, 2dm, bid, tel, qelcards, ...).
//
// Texts are std::string without padding; trailing blanks of an input are not
// significant. Both the backslash and the slash separate directories, also
// mixed in one path. An extension is at most 10 characters (a longer one is
// cut), as the model holds extensions in 10-character texts.
#pragma once

#include <string>
#include <string_view>

namespace qel {
// Longest extension kept by SPLIT_PATH and FILE_EXTENSION.
inline constexpr int extension_length = 10;
}  // namespace qel

// Splits a path into its directory (up to and including the last separator;
// empty without one), its base name and its extension (after the last dot of
// the file name, without the dot). A dot in a directory name never makes an
// extension: "C:\runs.old\grid" has the base name "grid" and no extension;
// "a.b.c" has the base name "a.b" and the extension "c"; "run." the base name
// "run" and no extension; ".qelcards" no base name and the extension "qelcards".
void SPLIT_PATH(std::string_view path, std::string& directory, std::string& base, std::string& extension);

// The extension of the file name of a path: always the one SPLIT_PATH gives.
void FILE_EXTENSION(std::string_view path, std::string& extension);
std::string FILE_EXTENSION(std::string_view path);

// In place: underscores become blanks; a to z become A to Z; A to Z become a
// to z. Other characters (and letters outside ASCII) stay as they are.
void UNDERSCORE_TO_BLANK(std::string& text);
void TO_UPPER(std::string& text);
void TO_LOWER(std::string& text);

// The position of the last non-blank character (0 for a text of blanks).
int TRIMMED_LENGTH(std::string_view text);

// Keeps what stands between the first two double quotes of the text; a text
// without such a pair is left unchanged.
void STRIP_QUOTES(std::string& text);
