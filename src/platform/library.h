#pragma once
// Loading a dynamic library from a full path and finding its entry points.
#include "platform/text.h"

namespace platform {

// The character that separates folder names in a path ('\' on Windows, '/' on POSIX).
char16_t LibraryPathDelimiter();

// The long form of a folder name (Windows: GetLongPathNameW into 512
// characters); Folder itself when that form cannot be had or does not fit.
String LongFolderName(const String& Folder);

// True when a file exists at Path, following symbolic links.
bool LibraryFileExists(const String& Path);

// Loads the library at Path. On failure returns null and sets Error to the
// system's message text for it, without trailing blanks, line breaks and full stops.
void* LoadLibraryFile(const String& Path, String& Error);

// The address of the entry point Name (8-bit text) or null.
void* FindLibraryEntry(void* Library, const char* Name);

// Removes trailing blanks, line breaks and full stops from a system message.
String TrimSystemMessage(String Text);

}  // namespace platform
