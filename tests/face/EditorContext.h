#pragma once

#include "TamselEditorProbe.h"
#include "TamselPlugin.h"
#include <memory>

/** A processor as the plug-in makes it and the editors made for it; the distance in metres
    and normalised. */
struct EditorContext
{
    TamselProcessor processor { makeTamselEditor };

    std::unique_ptr<RecordingEditor> makeEditor() { return std::make_unique<RecordingEditor> (processor); }

    std::unique_ptr<RecordingEditor> makeEditor (const qz::ArtSource& art)
    {
        return std::make_unique<RecordingEditor> (processor, art);
    }

    juce::RangedAudioParameter& distanceParameter() { return *processor.parameters.getParameter ("distance"); }

    float distanceMetres() { return distanceParameter().convertFrom0to1 (distanceParameter().getValue()); }

    void setDistanceMetres (float metres)
    {
        distanceParameter().setValueNotifyingHost (distanceParameter().convertTo0to1 (metres));
    }

    void setDistanceNormalised (float value) { distanceParameter().setValueNotifyingHost (value); }
};
