#pragma once

#include "RenderJob.h"
#include <optional>

// tamsel-render's command line: what it asks for, and the help text that describes it.
namespace tamsel::render
{
struct ParsedArguments
{
    std::optional<RenderSettings> settings; // empty when there is nothing to render
    juce::String error;                     // why not, when the arguments are wrong
    bool helpRequested = false;
};

ParsedArguments parseArguments (const juce::StringArray& arguments);
juce::String usage();
} // namespace tamsel::render
