/*
 * Makes the parameter cells whose kind cannot be told from the C++ type alone: each function sets
 * the kind, then fills the one payload field that belongs to it.
 */
#include "diagnostics/LogParams.h"

TParam TParam::ShortString(std::string AValue) {
  TParam p(TParamKind::ShortString);
  // A short string holds 255 characters at most.
  if (AValue.size() > 255) AValue.resize(255);
  p.FBytes = std::move(AValue);
  return p;
}

// The amount is stored as given; no scaling happens here.
TParam TParam::Currency(int64_t AScaled) {
  TParam p(TParamKind::Currency);
  p.FInt = AScaled;
  return p;
}

// Only the address is kept; the cell does not own the object.
TParam TParam::Object(const void* AAddress) {
  TParam p(TParamKind::Object);
  p.FPointer = AAddress;
  return p;
}

TParam TParam::Class(const void* AAddress) {
  TParam p(TParamKind::Class);
  p.FPointer = AAddress;
  return p;
}

TParam TParam::Interface(const void* AAddress) {
  TParam p(TParamKind::Interface);
  p.FPointer = AAddress;
  return p;
}

TParam TParam::WideString(String AValue) {
  TParam p(TParamKind::WideString);
  p.FText = std::move(AValue);
  return p;
}
