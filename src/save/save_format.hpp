#pragma once
// save.json as text: the strict reader and the exact pretty writer.
#include <string>
#include <string_view>
#include <variant>

#include "save/save_data.hpp"

namespace kestrune::save {

// A document read, or the reader's error text ("... at line L column C").
struct ReadResult {
  std::variant<SaveData, std::string> value;
  // Whether the top level held a "campaign" member (a document without one is layout 0).
  bool had_campaign = false;

  bool ok() const { return value.index() == 0; }
  const SaveData& data() const { return std::get<0>(value); }
  SaveData& data() { return std::get<0>(value); }
  const std::string& error() const { return std::get<1>(value); }
};

// Reads a whole document. Unknown keys are skipped, known keys may not repeat, numbers must fit
// their field, enumerations take their exact names; nothing but whitespace may follow.
ReadResult read_save_document(std::string_view text);

// The document text: fourteen keys in order, two-space indent, no newline at the end.
std::string write_save_document(const SaveData& data);

}  // namespace kestrune::save
