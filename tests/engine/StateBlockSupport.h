#pragma once

#include <juce_core/juce_core.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

namespace tamsel::test
{
// JUCE's XML state block around the given text: the magic "VC2!", the text's length
// (or the length given), the text and a closing zero byte (unless left out).
inline juce::MemoryBlock makeStateBlock (const std::string& xmlText, int64_t lengthField = -1,
                                         bool withClosingZero = true)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) (lengthField < 0 ? (int64_t) xmlText.size() : lengthField));
    out.write (xmlText.data(), xmlText.size());

    if (withClosingZero)
        out.writeByte (0);

    return out.getMemoryBlock();
}

inline const std::string xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

inline std::string stateXml (const std::string& body)
{
    return xmlDeclaration + " " + body;
}

// The block's text, without its header and closing zero, for readable failures.
inline std::string blockText (const juce::MemoryBlock& block)
{
    if (block.getSize() <= 9)
        return {};

    return std::string (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);
}

// A thread with a 1 MB stack, the size of a host's worker thread on Windows.
class HostSizedThread : public juce::Thread
{
public:
    explicit HostSizedThread (std::function<void()> f) : juce::Thread ("state reader", 1 << 20), work (std::move (f)) {}
    void run() override { work(); }

private:
    std::function<void()> work;
};

// Runs the function on a thread with a 1 MB stack, the size of a host's worker thread
// on Windows, and waits for it: reading that overflows such a stack crashes the test
// instead of passing on the main thread's 8 MB.
inline void runOnHostSizedStack (std::function<void()> function)
{
    HostSizedThread thread (std::move (function));

    if (! thread.startThread())
        throw std::runtime_error ("no thread with a 1 MB stack could be started");

    thread.waitForThreadToExit (-1);
}

// Reads hostile input as a host would, on a 1 MB stack, with the process's address
// space limited to a gigabyte more than it holds now (so that a runaway allocation
// fails instead of taking the machine) and a time limit far above any honest cost:
// past it the reading is taken to hang and the test program stops with the name.
inline void runHostileInput (const std::string& name, std::function<void()> function, int timeLimitMs = 10000)
{
    rlimit before {};
    getrlimit (RLIMIT_AS, &before);
    rlimit limited = before;
    const auto inUse = (rlim_t) juce::File ("/proc/self/statm").loadFileAsString().getLargeIntValue() * (rlim_t) getpagesize();
    limited.rlim_cur = std::min<rlim_t> (before.rlim_max, inUse + ((rlim_t) 1 << 30));
    setrlimit (RLIMIT_AS, &limited);

    HostSizedThread thread (std::move (function));

    if (! thread.startThread())
        throw std::runtime_error ("no thread with a 1 MB stack could be started");

    if (! thread.waitForThreadToExit (timeLimitMs))
    {
        std::fprintf (stderr, "%s: still reading after %d ms, taken to hang\n", name.c_str(), timeLimitMs);
        std::abort();
    }

    setrlimit (RLIMIT_AS, &before);
}
} // namespace tamsel::test
