#pragma once
// A strict reader of JSON text, just enough to check the link configuration
// document the network library is given.
#include <string>
#include <utility>
#include <vector>

namespace sim {

struct TJsonValue {
  enum class TKind { Null, Bool, Number, String, Array, Object } Type = TKind::Null;
  bool Bool = false;
  std::string Text;  // a string's bytes, a number's spelling
  std::vector<TJsonValue> Items;
  std::vector<std::pair<std::string, TJsonValue>> Members;

  const TJsonValue* Find(const std::string& AKey) const;
};

// Parses AText as one JSON value with nothing after it. False with AError set
// when the text is not well-formed. Bytes above 127 are taken as they are (the
// document is in the ANSI code page) and so are control characters in strings.
bool ParseJson(const std::string& AText, TJsonValue& AValue, std::string& AError);

// Empty when AValue has every member of the link configuration with its type,
// else what is wrong.
std::string CheckLinkConfiguration(const TJsonValue& AValue);

}  // namespace sim
