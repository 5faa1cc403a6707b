#pragma once
// Heap bytes in use while counting, by the replaced global operators new and
// delete (HeapCount.cpp, linked into the benchmarks that measure memory): what
// was taken less what was given back since counting began, and its peak.
namespace heap {

void StartCounting();  // from zero
void StopCounting();
long long InUse();
long long Peak();

}  // namespace heap
