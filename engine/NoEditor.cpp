#include "TamselProcessor.h"

// Programs that run the processor without a window (the render tool, the engine's tests)
// link this file; the plug-in links its own, which makes the face.
juce::AudioProcessorEditor* TamselProcessor::createEditor()
{
    return nullptr;
}
