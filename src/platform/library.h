#pragma once
// Loading a dynamic library from a full path and finding its entry points.
#include "platform/text.h"

namespace platform {

// The character that separates folder names in a path ('\' on Windows, '/' on POSIX).
char16_t LibraryPathDelimiter();

// The long form of a folder name (Windows: GetLongPathNameW into 512
// characters); AFolder itself when that form cannot be had or does not fit.
String LongFolderName(const String& AFolder);

// The library AName in the folder of AExecutable, this process's own path as
// the system gives it: the folder ends at its last "\" or "/", is taken in its
// long form without blanks or control characters at either end, and is joined
// to AName with the system's delimiter. Not FileBesideExecutable: this path is
// the system's, on either platform, never a recorded Windows command line.
String LibraryBesideExecutable(const String& AExecutable, const String& AName);

// True when a file exists at APath, following symbolic links.
bool LibraryFileExists(const String& APath);

// Loads the library at APath. On failure returns null and sets AError to the
// system's message text for it, without trailing blanks, line breaks and full stops.
void* LoadLibraryFile(const String& APath, String& AError);

// The address of the entry point AName (8-bit text) or null.
void* FindLibraryEntry(void* ALibrary, const char* AName);

// Removes trailing blanks, line breaks and full stops from a system message.
String TrimSystemMessage(String AText);

}  // namespace platform
