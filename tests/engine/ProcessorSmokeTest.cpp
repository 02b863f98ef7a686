/*
 * Checks that a newly constructed processor reports "Tamsel" as its name.
 */
#include <gtest/gtest.h>
#include "TamselProcessor.h"

TEST (ProcessorSmoke, NameIsTamsel)
{
    TamselProcessor processor;
    EXPECT_EQ (processor.getName(), juce::String ("Tamsel"));
}
