/*
 * Leaves the work to the standard library, whose error_code overload reports failure without
 * throwing.
 */
#include <filesystem>
#include <system_error>

#include "platform/folder_tree.h"

namespace platform {

void ForceDirectories(const String& AFolder) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(Utf16ToUtf8(AFolder)), ec);
}

}  // namespace platform
