#pragma once

#include "TamselProcessor.h"

// The editor factory that the plug-in's entry point gives each processor it makes (every
// format calls createPluginFilter, which JUCE declares): it makes the street face.
juce::AudioProcessorEditor* makeTamselEditor (TamselProcessor& processor);
