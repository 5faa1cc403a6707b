/*
 * Reads, compares and prints the settings values by walking the rows of kServiceKeys, whose Kind
 * tells which one of the three member pointers is set. The constructor gives every field its
 * default, and TakeServiceValue then overwrites the fields whose keys the file has.
 */
#include "settings/ServiceValues.h"

#include "settings/IniSyntax.h"

namespace {

void TakeDefault(TServiceValues& AValues, const TServiceKey& AKey) {
  // Only the pointer that fits Kind may be followed; the other two are null.
  switch (AKey.Kind) {
    case TServiceKeyKind::Flag:
      AValues.*AKey.Flag = AKey.Default != 0;
      break;
    case TServiceKeyKind::Text:
      AValues.*AKey.Text = AKey.TextDefault;
      break;
    case TServiceKeyKind::Limit:
      AValues.*AKey.Limit = AKey.Default;
      break;
  }
}

}  // namespace

// The fields have no initializers of their own, so one without a row in kServiceKeys would stay
// indeterminate.
TServiceValues::TServiceValues() {
  for (const TServiceKey& key : kServiceKeys) TakeDefault(*this, key);
}

bool TServiceValues::operator==(const TServiceValues& AO) const {
  for (const TServiceKey& key : kServiceKeys) {
    const bool same = key.Kind == TServiceKeyKind::Flag   ? this->*key.Flag == AO.*key.Flag
                      : key.Kind == TServiceKeyKind::Text ? this->*key.Text == AO.*key.Text
                                                          : this->*key.Limit == AO.*key.Limit;
    if (!same) return false;
  }
  return true;
}

const TServiceKey* FindServiceKey(std::u16string_view AKey) {
  for (const TServiceKey& key : kServiceKeys)
    if (SameTextFolded(AKey, key.Name)) return &key;
  return nullptr;
}

bool TakeServiceValue(TServiceValues& AValues, const TServiceKey& AKey, std::u16string_view AValue, bool AHasValue) {
  if (AKey.Kind == TServiceKeyKind::Text) {
    if (AHasValue)
      (AValues.*AKey.Text).assign(AValue.data(), AValue.size());
    else
      TakeDefault(AValues, AKey);
    // "LogFile=" stores the empty text and counts as taken; only a line without "=" brings the
    // default back.
    return !AHasValue;
  }
  int32_t number = 0;
  const bool integer = AHasValue && TryStrToInt32(AValue, number);
  if (AKey.Kind == TServiceKeyKind::Flag) {
    // Any integer but zero is true, so "Log=-3" turns the flag on and is not reported.
    if (integer)
      AValues.*AKey.Flag = number != 0;
    else
      TakeDefault(AValues, AKey);
    return !integer;
  }
  // A value below zero means nothing: the default stands. One outside the
  // bounds is taken as the nearer bound: the log stays bounded and a link's
  // pauses reasonable, only not quite as asked.
  if (!integer || number < 0) {
    TakeDefault(AValues, AKey);
    return true;
  }
  // For RetryMaxSeconds, 2 becomes 5 and 7200 becomes 3600, both returning true; 60 is stored as
  // it is and returns false. A -1 never gets here.
  const int32_t bounded = number < AKey.MinLimit ? AKey.MinLimit : number > AKey.MaxLimit ? AKey.MaxLimit : number;
  AValues.*AKey.Limit = bounded;
  return bounded != number;
}

String ServiceValueText(const TServiceValues& AValues, const TServiceKey& AKey) {
  switch (AKey.Kind) {
    case TServiceKeyKind::Flag:
      // A flag read as 7 is therefore saved as 1.
      return AValues.*AKey.Flag ? u"1" : u"0";
    case TServiceKeyKind::Text:
      return AValues.*AKey.Text;
    case TServiceKeyKind::Limit:
      break;
  }
  return IntToString(AValues.*AKey.Limit);
}
