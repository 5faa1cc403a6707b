/*
 * Reads a file in pieces through one handle: Open obtains it, each Read continues where the last
 * one stopped, and the destructor gives it back.
 */
#include <windows.h>

#include <algorithm>

#include "platform/file_chunks.h"
#include "platform/file_error.h"
#include "platform/read_handle.h"

namespace platform {
namespace {

HANDLE AsHandle(intptr_t AH) { return reinterpret_cast<HANDLE>(AH); }

}  // namespace

TFileChunks::~TFileChunks() { CloseReading(FHandle); }

bool TFileChunks::Open(const String& APath) {
  FPath = APath;
  FHandle = OpenForReading(APath, TReadOrder::Sequential);
  if (FHandle == -1) return false;
  LARGE_INTEGER size;
  if (GetFileSizeEx(AsHandle(FHandle), &size) && size.QuadPart > 0) FSize = static_cast<size_t>(size.QuadPart);
  return true;
}

size_t TFileChunks::Read(char* ABuffer, size_t ASize) {
  DWORD n = 0;
  // ReadFile takes a 32-bit count, so one call asks for at most 1 GiB: a 3 GiB request needs
  // several calls.
  const DWORD want = static_cast<DWORD>(std::min<size_t>(ASize, 1u << 30));
  if (!ReadFile(AsHandle(FHandle), ABuffer, want, &n, nullptr))
    throw FileError(TFileAction::Open, FPath, GetLastError());
  return n;
}

}  // namespace platform
