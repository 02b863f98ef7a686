#pragma once

#include <cstddef>

// A watch on the real-time rules: while a RealtimeScope is alive on a thread, every call
// that thread makes to the malloc family or to a blocking lock is counted. The calls
// themselves are interposed in RealtimeGuard.cpp (linked into the test executable, so
// they stand in for the C library's for the whole process, JUCE and the C++ runtime
// included) and pass through to the C library unchanged.
namespace tamsel::realtime
{
struct Violations
{
    int count = 0;
    const char* firstFunction = nullptr; // a string literal: recording it allocates nothing
    void* firstCaller = nullptr;
};

class RealtimeScope
{
public:
    RealtimeScope() noexcept;
    ~RealtimeScope() noexcept;

    RealtimeScope (const RealtimeScope&) = delete;
    RealtimeScope& operator= (const RealtimeScope&) = delete;
};

// What the current thread did while watched since the last reset.
Violations violationsOnThisThread() noexcept;
void resetViolationsOnThisThread() noexcept;
} // namespace tamsel::realtime
