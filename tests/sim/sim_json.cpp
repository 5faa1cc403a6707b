#include "sim_json.h"

namespace sim {

namespace {

class TParser {
 public:
  explicit TParser(const std::string& Text) : FText(Text) {}

  bool ParseDocument(TJsonValue& Value, std::string& Error) {
    const bool ok = ParseValue(Value, 0) && (SkipBlanks(), FPos == FText.size() || Fail("text after the value"));
    if (!ok) Error = FError + " at offset " + std::to_string(FPos);
    return ok;
  }

 private:
  bool Fail(const char* What) {
    if (FError.empty()) FError = What;
    return false;
  }
  void SkipBlanks() {
    while (FPos < FText.size() &&
           (FText[FPos] == ' ' || FText[FPos] == '\t' || FText[FPos] == '\n' || FText[FPos] == '\r'))
      ++FPos;
  }
  bool Take(char c) {
    SkipBlanks();
    if (FPos < FText.size() && FText[FPos] == c) {
      ++FPos;
      return true;
    }
    return false;
  }
  bool Literal(const char* Word) {
    const std::string w(Word);
    if (FText.compare(FPos, w.size(), w) != 0) return Fail("unknown literal");
    FPos += w.size();
    return true;
  }

  bool ParseValue(TJsonValue& V, int Depth) {
    if (Depth > 64) return Fail("nesting too deep");
    SkipBlanks();
    if (FPos >= FText.size()) return Fail("value expected");
    const char c = FText[FPos];
    if (c == '{') return ParseObject(V, Depth);
    if (c == '[') return ParseArray(V, Depth);
    if (c == '"') {
      V.Type = TJsonValue::Kind::String;
      return ParseString(V.Text);
    }
    if (c == 't') {
      V.Type = TJsonValue::Kind::Bool;
      V.Bool = true;
      return Literal("true");
    }
    if (c == 'f') {
      V.Type = TJsonValue::Kind::Bool;
      return Literal("false");
    }
    if (c == 'n') return Literal("null");
    if (c == '-' || (c >= '0' && c <= '9')) return ParseNumber(V);
    return Fail("value expected");
  }

  bool ParseObject(TJsonValue& V, int Depth) {
    V.Type = TJsonValue::Kind::Object;
    ++FPos;
    if (Take('}')) return true;
    do {
      SkipBlanks();
      std::pair<std::string, TJsonValue> member;
      if (FPos >= FText.size() || FText[FPos] != '"') return Fail("member name expected");
      if (!ParseString(member.first)) return false;
      if (!Take(':')) return Fail("':' expected");
      if (!ParseValue(member.second, Depth + 1)) return false;
      V.Members.push_back(std::move(member));
    } while (Take(','));
    return Take('}') || Fail("'}' expected");
  }

  bool ParseArray(TJsonValue& V, int Depth) {
    V.Type = TJsonValue::Kind::Array;
    ++FPos;
    if (Take(']')) return true;
    do {
      V.Items.emplace_back();
      if (!ParseValue(V.Items.back(), Depth + 1)) return false;
    } while (Take(','));
    return Take(']') || Fail("']' expected");
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool ParseString(std::string& Out) {
    ++FPos;  // the opening quotation mark
    while (FPos < FText.size()) {
      const char c = FText[FPos++];
      if (c == '"') return true;
      if (c != '\\') {
        Out += c;
        continue;
      }
      if (FPos >= FText.size()) break;
      const char e = FText[FPos++];
      switch (e) {
        case '"':
          Out += '"';
          break;
        case '\\':
          Out += '\\';
          break;
        case '/':
          Out += '/';
          break;
        case 'b':
          Out += '\b';
          break;
        case 'f':
          Out += '\f';
          break;
        case 'n':
          Out += '\n';
          break;
        case 'r':
          Out += '\r';
          break;
        case 't':
          Out += '\t';
          break;
        case 'u': {
          if (FPos + 4 > FText.size()) return Fail("bad \\u escape");
          unsigned code = 0;
          for (int i = 0; i < 4; ++i) {
            const int d = HexDigit(FText[FPos++]);
            if (d < 0) return Fail("bad \\u escape");
            code = code * 16 + static_cast<unsigned>(d);
          }
          Out += code < 128 ? static_cast<char>(code) : '?';
          break;
        }
        default:
          return Fail("unknown escape");
      }
    }
    return Fail("unterminated string");
  }

  bool ParseNumber(TJsonValue& V) {
    V.Type = TJsonValue::Kind::Number;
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
    V.Text = FText.substr(start, FPos - start);
    return true;
  }

  const std::string& FText;
  size_t FPos = 0;
  std::string FError;
};

bool IsInteger(const TJsonValue* V) {
  return V != nullptr && V->Type == TJsonValue::Kind::Number && V->Text.find_first_of(".eE") == std::string::npos;
}

}  // namespace

const TJsonValue* TJsonValue::Find(const std::string& Key) const {
  for (const auto& m : Members)
    if (m.first == Key) return &m.second;
  return nullptr;
}

bool ParseJson(const std::string& Text, TJsonValue& Value, std::string& Error) {
  Value = TJsonValue();
  return TParser(Text).ParseDocument(Value, Error);
}

std::string CheckLinkConfiguration(const TJsonValue& Value) {
  using K = TJsonValue::Kind;
  if (Value.Type != K::Object) return "the document is not an object";
  const TJsonValue* signals = Value.Find("handle_signals");
  if (signals == nullptr || signals->Type != K::Bool) return "handle_signals: boolean expected";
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
    const TJsonValue* object = Value.Find(m.Object);
    if (object == nullptr || object->Type != K::Object) return std::string(m.Object) + ": object expected";
    const TJsonValue* member = object->Find(m.Name);
    const bool ok = m.Integer ? IsInteger(member) : (member != nullptr && member->Type == K::String);
    if (!ok) return std::string(m.Object) + "." + m.Name + (m.Integer ? ": integer expected" : ": string expected");
  }
  return {};
}

}  // namespace sim
