#pragma once
// Symbolic links for tests, where the system lets a test make them: Windows
// needs the right or developer mode, and Wine makes none at all.
#include <filesystem>
#include <system_error>
#ifdef _WIN32
#include <windows.h>
#endif

// True when ALink now is a symbolic link to ATarget, which need not exist.
inline bool MakeSymbolicLink(const std::filesystem::path& ATarget, const std::filesystem::path& ALink,
                             bool AFolder = false) {
#ifdef _WIN32
  const DWORD allowUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  const DWORD flags = (AFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | allowUnprivileged;
  if (!CreateSymbolicLinkW(ALink.c_str(), ATarget.c_str(), flags)) return false;
  // Wine reports success without making anything.
  const DWORD attributes = GetFileAttributesW(ALink.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
  std::error_code ec;
  if (AFolder)
    std::filesystem::create_directory_symlink(ATarget, ALink, ec);
  else
    std::filesystem::create_symlink(ATarget, ALink, ec);
  return !ec;
#endif
}
