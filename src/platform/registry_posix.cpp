// There is no registry outside Windows: every operation fails.
#include "platform/registry.h"

namespace platform {

struct TLocalMachineRegistry::Impl {};

TLocalMachineRegistry::TLocalMachineRegistry() = default;
TLocalMachineRegistry::~TLocalMachineRegistry() = default;
bool TLocalMachineRegistry::OpenKey(const String&, bool) { return false; }
bool TLocalMachineRegistry::HasCurrentKey() const { return false; }
void TLocalMachineRegistry::CloseKey() {}
bool TLocalMachineRegistry::WriteString(const String&, const String&) { return false; }
bool TLocalMachineRegistry::WriteInteger(const String&, uint32_t) { return false; }
bool TLocalMachineRegistry::DeleteKeyTree(const String&) { return false; }

}  // namespace platform
