#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <algorithm>
#include <string>
#include <vector>

namespace testsupport
{
/** What the host hears of one parameter, in order: "begin" and "end" of each gesture and
    "change" for each value, as a listener sees them. */
class GestureRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~GestureRecorder() override { parameter.removeListener (this); }

    int count (const std::string& event) const { return (int) std::count (events.begin(), events.end(), event); }

    /** The events with runs of changes folded, e.g. "begin change*6 end". */
    std::string sequence() const
    {
        std::string text;

        for (size_t i = 0; i < events.size();)
        {
            auto run = i + 1;
            while (run < events.size() && events[run] == events[i] && events[i] == "change")
                ++run;

            text += (text.empty() ? "" : " ") + events[i] + (run - i > 1 ? "*" + std::to_string (run - i) : "");
            i = run;
        }

        return text;
    }

    void clear() { events.clear(); }

    std::vector<std::string> events;

private:
    void parameterValueChanged (int, float) override { events.push_back ("change"); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
};
} // namespace testsupport
