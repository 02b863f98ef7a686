#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qz
{
// The framework's nine colours. Every editor, widget and the about panel draws in
// these; nothing outside the framework reads them.
struct Palette
{
    static inline const juce::Colour background { (juce::uint32) 0xff1f1d1b };
    static inline const juce::Colour panel { (juce::uint32) 0xff2a2724 };
    static inline const juce::Colour outline { (juce::uint32) 0xff4a453f };
    static inline const juce::Colour text { (juce::uint32) 0xfff2e9dc };
    static inline const juce::Colour textDim { (juce::uint32) 0xff9a918a };
    static inline const juce::Colour accent { (juce::uint32) 0xffff7a3d };
    static inline const juce::Colour accentDeep { (juce::uint32) 0xff8a4a2a };
    static inline const juce::Colour good { (juce::uint32) 0xff7ed07e };
    static inline const juce::Colour warn { (juce::uint32) 0xffffc857 };
};

// The default typeface, plain, at the given height.
juce::Font makeFont (float height);

// The default typeface in its "Bold" style at the given height.
juce::Font makeBoldFont (float height);
} // namespace qz
