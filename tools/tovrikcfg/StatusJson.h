#pragma once
// tovrikcfg status --json: the same facts and judgements as the text, as one
// JSON object on one line.
#include "StatusFacts.h"

// One JSON object, ending with a line break.
String StatusJson(const TStatusFacts& AFacts);
