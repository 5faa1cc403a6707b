/*
 * Builds the exception for a failed file operation from a verb, the path and the system's text for
 * the code; FileError returns it and leaves the throwing to its caller.
 */
#include "platform/file_error.h"

#include "platform/system_error.h"

namespace platform {

namespace {

const char16_t* ActionText(TFileAction AAction) {
  switch (AAction) {
    case TFileAction::Open:
      return u"open";
    case TFileAction::Create:
      return u"create";
    case TFileAction::Read:
      return u"read";
    case TFileAction::Write:
      return u"write";
  }
  // Reached only by a value outside the four enumerators.
  return u"open";
}

}  // namespace

EFileError FileError(TFileAction AAction, const String& APath, uint32_t ACode) {
  return EFileError(u"Cannot " + String(ActionText(AAction)) + u" file \"" + APath + u"\". " +
                    SystemErrorMessage(ACode));
}

}  // namespace platform
