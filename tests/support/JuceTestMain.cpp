#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <csignal>

// One JUCE initialisation for the whole test executable: components, images and
// timers need the message manager, and creating it per test would hide leaks.
int main (int argc, char** argv)
{
    // JUCE's Linux message queue is a socket pair whose ends close one after the other
    // at shutdown; a message posted from another thread in between must not kill the
    // test run with SIGPIPE (a host application ignores it too).
    std::signal (SIGPIPE, SIG_IGN);

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
