#include "RenderReport.h"
#include "PrintableText.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <sstream>

namespace tamsel::render
{
namespace
{
const juce::String toolName = "tamsel-render: ";

// One line of what the tool says: names in it may hold anything a file name can.
juce::String line (const juce::String& text)
{
    return juce::String (printable (text.toStdString())) + "\n";
}

// As a stream writes it: 48000, 16.5.
juce::String number (double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// "-3.2 dBFS", "+2.1 dBFS, above full scale (...)".
juce::String describePeak (float peak)
{
    if (peak <= 0.0f)
        return "silent";

    const auto decibels = juce::Decibels::gainToDecibels (peak, -1000.0f);
    auto text = (decibels > 0.0f ? "+" : "") + juce::String (decibels, 1) + " dBFS";

    if (peak > 1.0f)
        text << ", above full scale (kept in the float file; converting it to integers would clip)";

    return text;
}

// Rendered, but a script must be able to tell that the input was not what its header said.
// Damage read past rides on the length warning when there is one: one line either way.
juce::String lengthWarning (const RenderSettings& settings, const RenderResult& result)
{
    const auto damage = result.inputDamage.isEmpty() ? juce::String() : "; " + result.inputDamage;

    if (result.inputLengthUnknown)
        return inputName (settings) + ": its header gives no length; rendered its " + juce::String (result.inputSamples)
               + " samples to the end of the file" + damage;

    if (result.inputEndedEarly())
        return inputName (settings) + " ends after " + juce::String (result.inputSamples) + " of "
               + juce::String (result.inputSamplesAnnounced) + " samples; rendered what is there" + damage;

    if (result.inputDamage.isNotEmpty())
        return inputName (settings) + ": " + result.inputDamage;

    return {};
}
} // namespace

juce::String inputName (const RenderSettings& settings)
{
    return settings.input == juce::File() ? juce::String ("test signal") : juce::String (printable (settings.input.getFileName().toStdString()));
}

ToolReport reportArguments (const ParsedArguments& parsed)
{
    ToolReport report;

    if (parsed.helpRequested)
        report.standardOutput = usage();
    else
    {
        // The message, and where to look: the whole help would scroll the message away.
        report.standardError = line (toolName + parsed.error) + "Try 'tamsel-render --help' for the options.\n";
        report.exitStatus = 2;
    }

    return report;
}

ToolReport reportRender (const RenderSettings& settings, const RenderResult& result, int stopSignal)
{
    ToolReport report;
    const auto outputPath = settings.output.getFullPathName();

    // Every stop signal that came before the render returned is in stopSignal; either way
    // the process ends by it, the output untouched or, once the render was put in place, whole.
    if (stopSignal != 0)
    {
        report.endSignal = stopSignal;
        report.standardError = line (toolName + "interrupted"
                                     + (result.succeeded ? " after the render was complete; " + outputPath + " is whole"
                                                         : "; " + outputPath + " not written"));
        return report;
    }

    if (! result.succeeded)
    {
        report.standardError = line (toolName + result.error);
        report.exitStatus = 1;
        return report;
    }

    report.standardOutput = line ("wrote " + outputPath + ": " + juce::String (result.samplesWritten) + " samples of stereo at "
                                  + number (result.sampleRate) + " Hz, " + number (settings.distanceMetres) + " m, peak "
                                  + describePeak (result.outputPeak));

    // What could not be kept of the file it replaced, such as attributes the file system refuses.
    if (result.outputNote.isNotEmpty())
        report.standardError = line (toolName + outputPath + ": " + result.outputNote);

    if (const auto warning = lengthWarning (settings, result); warning.isNotEmpty())
    {
        report.standardError += line (toolName + warning);
        report.exitStatus = 3;
    }

    return report;
}
} // namespace tamsel::render
