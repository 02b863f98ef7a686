#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// One JUCE initialisation for the whole test executable: components, images and
// timers need the message manager, and creating it per test would hide leaks.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
