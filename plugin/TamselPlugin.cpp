// Where the processor meets its editor: the plug-in's formats make processors here, and
// give each the street face as its editor.
#include "TamselPlugin.h"
#include "TamselEditor.h"

juce::AudioProcessorEditor* makeTamselEditor (TamselProcessor& processor)
{
    return new TamselEditor (processor);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TamselProcessor (makeTamselEditor);
}
