#include "diagnostics/LogParams.h"

TParam TParam::ShortString(std::string Value) {
  TParam p(TParamKind::ShortString);
  // A short string holds 255 characters at most.
  if (Value.size() > 255) Value.resize(255);
  p.FBytes = std::move(Value);
  return p;
}

TParam TParam::Currency(int64_t Scaled) {
  TParam p(TParamKind::Currency);
  p.FInt = Scaled;
  return p;
}

TParam TParam::Object(const void* Address) {
  TParam p(TParamKind::Object);
  p.FPointer = Address;
  return p;
}

TParam TParam::Class(const void* Address) {
  TParam p(TParamKind::Class);
  p.FPointer = Address;
  return p;
}

TParam TParam::Interface(const void* Address) {
  TParam p(TParamKind::Interface);
  p.FPointer = Address;
  return p;
}

TParam TParam::WideString(String Value) {
  TParam p(TParamKind::WideString);
  p.FText = std::move(Value);
  return p;
}
