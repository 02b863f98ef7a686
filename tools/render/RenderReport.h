#pragma once

#include "RenderArguments.h"

// What tamsel-render says at the end and how it ends, for every way a run can go. Kept
// apart from main so that the tests can check it for many files in one process.
namespace tamsel::render
{
struct ToolReport
{
    juce::String standardOutput, standardError; // whole lines, control characters escaped
    int exitStatus = 0;
    int endSignal = 0; // not 0: the process ends by this signal instead of exiting
};

// For arguments that ask for no render: the help, or what is wrong with them.
ToolReport reportArguments (const ParsedArguments& parsed);

// For a render that ran; stopSignal is the signal that asked it to stop, or 0.
ToolReport reportRender (const RenderSettings& settings, const RenderResult& result, int stopSignal);

// What the messages and the progress line call the input, control characters escaped.
juce::String inputName (const RenderSettings& settings);
} // namespace tamsel::render
