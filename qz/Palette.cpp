#include "qz/Palette.h"

namespace qz
{
juce::Font makeFont (float height)
{
    return juce::Font (height);
}

juce::Font makeBoldFont (float height)
{
    // By style name rather than the bold flag, so a typeface with a real bold face uses it.
    juce::Font font (height);
    font.setTypefaceStyle ("Bold");
    return font;
}
} // namespace qz
