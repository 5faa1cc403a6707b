#pragma once
// What a name in the settings file was most likely meant to be: a register
// section whose name the service does not take, or a known key mistyped.
#include <cstddef>
#include <cstdint>

#include "platform/text.h"

struct TNearMiss {
  bool Found = false;
  int32_t ComNumber = 0;
  String Advice;  // what is wrong with the name and the name to write instead
};

// For a section the service does not take as a register section: whether it
// would be one with "COM" in Latin capitals and without blanks or NUL
// characters inside the brackets.
TNearMiss NearRegisterName(const String& ASection);

// The COM number of a section meant as a register: the service's own reading
// of its name, else the mended one. False for any other section.
bool RegisterNumberOf(const String& ASection, int32_t& AComNumber);

// The one of Count known keys nearest to Key, letter case aside, when it is
// close enough to be a slip of typing; null otherwise.
const char16_t* NearestKey(const String& AKey, const char16_t* const* AKnown, size_t ACount);
