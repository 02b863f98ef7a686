#include "ResourceName.h"

namespace qz
{

namespace
{
bool isDensityDigit (juce::juce_wchar c)
{
    return c >= '1' && c <= '3';
}
} // namespace

bool parseResourceName (const juce::String& identifier, juce::String& base, int& scale, juce::String& extension)
{
    const auto lastUnderscore = identifier.lastIndexOfChar ('_');

    if (lastUnderscore <= 0)
        return false;

    extension = identifier.substring (lastUnderscore + 1).toLowerCase();

    auto name = identifier.substring (0, lastUnderscore);
    const auto length = name.length();
    scale = 1;

    // "knob_2x": the density behind its own underscore.
    if (length >= 3 && name[length - 3] == '_' && isDensityDigit (name[length - 2]) && name[length - 1] == 'x')
    {
        scale = (int) (name[length - 2] - '0');
        name = name.dropLastCharacters (3);
    }
    // "panel2x": a base of two characters keeps its suffix, so that "2x" stays a name.
    else if (length > 2 && isDensityDigit (name[length - 2]) && name[length - 1] == 'x')
    {
        scale = (int) (name[length - 2] - '0');
        name = name.dropLastCharacters (2);
    }

    base = name;
    return base.isNotEmpty();
}

} // namespace qz
