/*
 * Matches a file's opening bytes against known foreign formats and words the error for a match.
 * foreign_start tries exact signatures, then all zero bytes, then HTML tags; its non-empty result
 * is the kind that foreign_file_error takes.
 */
#include "sao/foreign_start.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace saotables {

namespace {

// Shared by both functions: foreign_file_error compares kind with this text to choose its wording.
constexpr std::string_view kZeroBytes = "zero bytes";

// Signatures that begin the file exactly.
struct Signature {
  std::string_view bytes;
  std::string_view kind;
};
constexpr std::array<Signature, 4> kSignatures{{
    {"\x89PNG", "PNG"},
    {"%PDF-", "PDF"},
    {"PK\x03\x04", "ZIP"},
    {"PK\x05\x06", "ZIP"},  // an archive without a file
}};

// The tags an HTML page begins with, after blanks (compared without case).
constexpr std::array<std::string_view, 4> kHtmlStarts{"<!doctype html", "<html", "<head",
                                                      "<body"};

// Only text is lowered, so start must be lower case: "<HTML>" matches "<html". The cast keeps
// bytes above 127 from reaching tolower as negative values.
bool starts_without_case(std::string_view text, std::string_view start) {
  if (text.size() < start.size()) return false;
  return std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
    return a == std::tolower(static_cast<unsigned char>(b));
  });
}

}  // namespace

std::string_view foreign_start(std::span<const char> first_line) {
  std::string_view text(first_line.data(), first_line.size());
  // all_of is true for an empty range, so without this return an empty line would count as zero
  // bytes.
  if (text.empty()) return {};
  for (const Signature& signature : kSignatures) {
    if (text.starts_with(signature.bytes)) return signature.kind;
  }
  if (std::all_of(text.begin(), text.end(), [](char c) { return c == '\0'; })) return kZeroBytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a UTF-8 byte order mark
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  // A line of blanks alone gives no kind.
  if (first == std::string_view::npos) return {};
  text.remove_prefix(first);
  for (const std::string_view start : kHtmlStarts) {
    if (starts_without_case(text, start)) return "HTML";
  }
  return {};
}

RunError foreign_file_error(std::string_view name, std::string_view kind) {
  RunError error = make_error(kErrorNotSao, "READ", name, std::string(name) + " line 1");
  error.message += kind == kZeroBytes ? ": its first line is all zero bytes"
                                      : ": it begins like " + std::string(kind);
  return error;
}

}  // namespace saotables
