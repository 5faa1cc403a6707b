#pragma once
// The few system calls the simulated network library needs.
#include <cstdint>
#include <string>

namespace sim {

// Folder of the simulator's own library file, with a trailing separator (UTF-8).
std::string ModuleFolder();
// Identifier of the calling thread, as the system numbers threads.
uint64_t ThreadId();
// Identifier of the process.
uint64_t ProcessId();
// Whole file as bytes; false when it cannot be read.
bool ReadWholeFile(const std::string& APath, std::string& AContent);
// Appends ALine to the file, created when missing, opened so that other
// processes and readers may have it open at the same time.
void AppendToFile(const std::string& APath, const std::string& ALine);

}  // namespace sim
