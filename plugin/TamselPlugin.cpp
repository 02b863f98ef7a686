// Where the processor meets its editor: the plug-in's formats make processors here, and
// the processor's editor is the street face. Programs without a window link
// engine/NoEditor.cpp instead.
#include "TamselEditor.h"
#include "TamselProcessor.h"

juce::AudioProcessorEditor* TamselProcessor::createEditor()
{
    return new TamselEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TamselProcessor();
}
