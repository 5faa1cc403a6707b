#pragma once
// The program's --json outputs: one writer that places the commas and the
// escapes, so that list and status write JSON the same way.
#include <vector>

#include "platform/text.h"

// Appends Text as a JSON string: quotes, the two-character escapes, \uXXXX
// for other control characters and for what would act on a console.
void AppendConsoleSafeJsonString(String& AOut, const String& AText);

// Builds one JSON value: objects and arrays nest, a member is Key and then
// its value, and commas come between members and elements by themselves.
class TJsonWriter {
 public:
  TJsonWriter& BeginObject();
  TJsonWriter& EndObject();
  TJsonWriter& BeginArray();
  TJsonWriter& EndArray();
  TJsonWriter& Key(const char16_t* AName);
  TJsonWriter& Text(const String& AValue);
  // The empty text stands for a value that is not known: null.
  TJsonWriter& TextOrNull(const String& AValue);
  TJsonWriter& Number(long long AValue);
  TJsonWriter& Bool(bool AValue);
  TJsonWriter& Null();

  const String& Result() const { return FOut; }

 private:
  void BeforeValue();
  TJsonWriter& Raw(const String& AJson);

  String FOut;
  std::vector<bool> FEmpty;  // per open object or array: nothing in it yet
  bool FAfterKey = false;
};
