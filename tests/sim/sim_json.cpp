#include "sim_json.h"

namespace sim {

namespace {

class TParser {
 public:
  explicit TParser(const std::string& AText) : FText(AText) {}

  bool ParseDocument(TJsonValue& AValue, std::string& AError) {
    const bool ok = ParseValue(AValue, 0) && (SkipBlanks(), FPos == FText.size() || Fail("text after the value"));
    if (!ok) AError = FError + " at offset " + std::to_string(FPos);
    return ok;
  }

 private:
  bool Fail(const char* AWhat) {
    if (FError.empty()) FError = AWhat;
    return false;
  }
  void SkipBlanks() {
    while (FPos < FText.size() &&
           (FText[FPos] == ' ' || FText[FPos] == '\t' || FText[FPos] == '\n' || FText[FPos] == '\r'))
      ++FPos;
  }
  bool Take(char AC) {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == AC) {
      ++FPos;
      return true;
    }
    return false;
  }
  bool Literal(const char* AWord) {
    const std::string w(AWord);
    if (FText.compare(FPos, w.size(), w) != 0) return Fail("unknown literal");
    FPos += w.size();
    return true;
  }

  bool ParseValue(TJsonValue& AV, int ADepth) {
    if (ADepth > 64) return Fail("nesting too deep");
    SkipBlanks();
    if (FPos >= FText.size()) return Fail("value expected");
    const char c = FText[FPos];
    if (c == '{') return ParseObject(AV, ADepth);
    if (c == '[') return ParseArray(AV, ADepth);
    if (c == '"') {
      AV.Type = TJsonValue::TKind::String;
      return ParseString(AV.Text);
    }
    if (c == 't') {
      AV.Type = TJsonValue::TKind::Bool;
      AV.Bool = true;
      return Literal("true");
    }
    if (c == 'f') {
      AV.Type = TJsonValue::TKind::Bool;
      return Literal("false");
    }
    if (c == 'n') return Literal("null");
    if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(AV);
    return Fail("value expected");
  }

  bool ParseObject(TJsonValue& AV, int ADepth) {
    AV.Type = TJsonValue::TKind::Object;
    ++FPos;
    if (Take('}')) return true;
    do {
      SkipBlanks();
      std::pair<std::string, TJsonValue> member;
      if (FPos >= FText.size() || FText[FPos] != '"') return Fail("member name expected");
      if (!ParseString(member.first)) return false;
      if (!Take(':')) return Fail("':' expected");
      if (!ParseValue(member.second, ADepth + 1)) return false;
      AV.Members.push_back(std::move(member));
    } while (Take(','));
    return Take('}') || Fail("'}' expected");
  }

  bool ParseArray(TJsonValue& AV, int ADepth) {
    AV.Type = TJsonValue::TKind::Array;
    ++FPos;
    if (Take(']')) return true;
    do {
      AV.Items.emplace_back();
      if (!ParseValue(AV.Items.back(), ADepth + 1)) return false;
    } while (Take(','));
    return Take(']') || Fail("']' expected");
  }

  static int HexDigit(char AC) {
    if (AC >= '0' && AC <= '9') return AC - '0';
    if (AC >= 'a' && AC <= 'f') return AC - 'a' + 10;
    if (AC >= 'A' && AC <= 'F') return AC - 'A' + 10;
    return -1;
  }

  bool ParseString(std::string& AOut) {
    ++FPos;  // the opening quotation mark
    while (FPos < FText.size()) {
      const char c = FText[FPos++];
      if (c == '"') return true;
      if (c != '\\') {
        AOut += c;
        continue;
      }
      if (FPos >= FText.size()) break;
      const char e = FText[FPos++];
      switch (e) {
        case '"':
          AOut += '"';
          break;
        case '\\':
          AOut += '\\';
          break;
        case '/':
          AOut += '/';
          break;
        case 'b':
          AOut += '\b';
          break;
        case 'f':
          AOut += '\f';
          break;
        case 'n':
          AOut += '\n';
          break;
        case 'r':
          AOut += '\r';
          break;
        case 't':
          AOut += '\t';
          break;
        case 'u': {
          if (FPos + 4 > FText.size()) return Fail("bad \\u escape");
          unsigned code = 0;
          for (int i = 0; i < 4; ++i) {
            const int d = HexDigit(FText[FPos++]);
            if (d < 0) return Fail("bad \\u escape");
            code = code * 16 + static_cast<unsigned>(d);
          }
          AOut += code < 128 ? static_cast<char>(code) : '?';
          break;
        }
        default:
          return Fail("unknown escape");
      }
    }
    return Fail("unterminated string");
  }

  bool ParseNumber(TJsonValue& AV) {
    AV.Type = TJsonValue::TKind::Number;
    const size_t start = FPos;
    if (FText[FPos] == '-') ++FPos;
    auto digits = [&] {
      const size_t from = FPos;
      while (FPos < FText.size() && FText[FPos] >= '0' && FText[FPos] <= '9') ++FPos;
      return FPos - from;
    };
    if (FPos < FText.size() && FText[FPos] == '0')
      ++FPos;
    else if (digits() == 0)
      return Fail("digit expected");
    if (FPos < FText.size() && FText[FPos] == '.') {
      ++FPos;
      if (digits() == 0) return Fail("digit expected");
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      ++FPos;
      if (FPos < FText.size() && (FText[FPos] == '+' || FText[FPos] == '-')) ++FPos;
      if (digits() == 0) return Fail("digit expected");
    }
    AV.Text = FText.substr(start, FPos - start);
    return true;
  }

  const std::string& FText;
  size_t FPos = 0;
  std::string FError;
};

bool IsInteger(const TJsonValue* AV) {
  return AV != nullptr && AV->Type == TJsonValue::TKind::Number && AV->Text.find_first_of(".eE") == std::string::npos;
}

}  // namespace

const TJsonValue* TJsonValue::Find(const std::string& AKey) const {
  for (const auto& m : Members)
    if (m.first == AKey) return &m.second;
  return nullptr;
}

bool ParseJson(const std::string& AText, TJsonValue& AValue, std::string& AError) {
  AValue = TJsonValue();
  return TParser(AText).ParseDocument(AValue, AError);
}

std::string CheckLinkConfiguration(const TJsonValue& AValue) {
  using TKind = TJsonValue::TKind;
  if (AValue.Type != TKind::Object) return "the document is not an object";
  const TJsonValue* signals = AValue.Find("handle_signals");
  if (signals == nullptr || signals->Type != TKind::Bool) return "handle_signals: boolean expected";
  struct TMember {
    const char* Object;
    const char* Name;
    bool Integer;
  };
  static const TMember kMembers[] = {
      {"resender", "host", false},      {"resender", "port", true},   {"resender", "remote_port", true},
      {"resender", "socks_port", true}, {"transport", "type", false}, {"transport", "path", false},
      {"ppp", "our_ip", false},         {"ppp", "peer_ip", false},    {"ppp", "peer_dns", false},
  };
  for (const TMember& m : kMembers) {
    const TJsonValue* object = AValue.Find(m.Object);
    if (object == nullptr || object->Type != TKind::Object) return std::string(m.Object) + ": object expected";
    const TJsonValue* member = object->Find(m.Name);
    const bool ok = m.Integer ? IsInteger(member) : (member != nullptr && member->Type == TKind::String);
    if (!ok) return std::string(m.Object) + "." + m.Name + (m.Integer ? ": integer expected" : ": string expected");
  }
  return {};
}

}  // namespace sim
