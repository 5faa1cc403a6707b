#pragma once
// Parameter lists and values as log text: what the list and result overloads
// of the log put after their text.
#include "diagnostics/LogParams.h"
#include "diagnostics/LogVariant.h"
#include "platform/text.h"

// One value per cell, in order; 16-bit texts and class references are null.
TVariantArray ParamsToVariants(const TParams& AParams);
// Printable runs in single quotes, control characters as #$hh: a, CR, LF, b
// gives 'a'#$0D#$0A'b'. A quote inside is copied as it is.
String QuoteString(const String& AText);
// "NULL" for null; 8-bit, OLE and argument strings quoted; all else plain.
String VariantToLogText(const TVariant& AValue);
// "(" + the texts joined by ", " + ")"; an empty text adds no separator
// while nothing precedes it.
String FormatValueList(const TVariantArray& AValues);
// FormatValueList of ParamsToVariants.
String FormatParams(const TParams& AParams);
