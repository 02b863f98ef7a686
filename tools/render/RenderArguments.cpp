/*
 * Reads tamsel-render's command line into RenderSettings. parseArguments walks the arguments once.
 * It sends options through optionNamed and setOption to the per-option setters, and everything
 * else to setInput, all recording into one Given. It stops at the first problem with a
 * ParsedArguments that holds only the message. Help returns at once, before the required distance
 * and output are checked, and usage builds its text from the distance parameter's range and
 * StreetModel's rate limits.
 */
#include "RenderArguments.h"
#include "DistanceParameter.h"
#include "street/StreetModel.h"
#include <charconv>
#include <cmath>

namespace tamsel::render
{
namespace
{
// 1 << 16, the 65536 that setBlock's message names.
constexpr int largestBlock = 1 << 16;

// Digits, with a decimal point and digits after it if need be ("16", "16.", "16.5"), and
// nothing else: no sign, exponent, unit or space that a looser reader would take or ignore.
std::optional<double> parseNumber (const juce::String& text)
{
    // Splits at the first point only: in "16.5.1" the fraction "5.1" holds a second point and
    // fails containsOnly, and "." alone leaves an empty whole part, which is refused.
    const auto point = text.indexOfChar ('.');
    const auto whole = point < 0 ? text : text.substring (0, point);
    const auto fraction = point < 0 ? juce::String() : text.substring (point + 1);

    if (whole.isEmpty() || ! whole.containsOnly ("0123456789") || ! fraction.containsOnly ("0123456789"))
        return {};

    // Exact rounding, no overflow however many digits, and no locale's decimal comma.
    const auto utf8 = text.toStdString();
    double value = 0.0;
    // By here the text holds only digits and at most one point; the end check still requires
    // from_chars to have consumed all of it.
    const auto [end, error] = std::from_chars (utf8.data(), utf8.data() + utf8.size(), value);
    return error == std::errc() && end == utf8.data() + utf8.size() ? std::optional<double> (value) : std::nullopt;
}

// "8 to 80 m", from the parameter's own range.
juce::String distanceRange()
{
    // The bounds are rounded for display only; setDistance compares against the exact values.
    return juce::String (juce::roundToInt (distance::minimumMetres)) + " to " + juce::String (juce::roundToInt (distance::maximumMetres)) + " m";
}

enum class Option
{
    distance,
    output,
    block,
    help
};

struct OptionName
{
    const char* shortForm;
    const char* longForm;
    Option option;
};

// Both spellings map to one Option, so "-d 10 --distance 20" trips setOption's once-only check.
constexpr OptionName optionNames[] = { { "-d", "--distance", Option::distance },
                                       { "-o", "--output", Option::output },
                                       { "-b", "--block", Option::block },
                                       { "-h", "--help", Option::help } };

// Compares the whole spelling, so an abbreviation such as "--dist" is an unknown option.
std::optional<Option> optionNamed (const juce::String& name)
{
    for (const auto& known : optionNames)
        if (name == known.shortForm || name == known.longForm)
            return known.option;

    return {};
}

// What the arguments read so far ask for.
struct Given
{
    RenderSettings settings;
    // Flags kept apart from settings: a value given equal to a default still counts as given, and
    // a second input is caught.
    bool distance = false, output = false, block = false, input = false;
};

// Each returns an empty string, or what is wrong with the value.
juce::String setDistance (RenderSettings& settings, const juce::String& value)
{
    const auto metres = parseNumber (value);

    // Inclusive at both ends. "abc", "-5" and "1e2" fail parseNumber and get the same message as
    // an out-of-range number.
    if (! metres || *metres < distance::minimumMetres || *metres > distance::maximumMetres)
        return "the distance must be a number of metres from " + distanceRange() + ", not \"" + value + "\"";

    settings.distanceMetres = *metres;
    return {};
}

juce::String setOutput (RenderSettings& settings, const juce::String& value)
{
    if (value.isEmpty())
        return "the output file name is empty";

    // The system reads "x.wav/" and "x.wav/." as the folder x.wav; the output is a file.
    if (value.endsWith ("/") || value == "." || value == ".." || value.endsWith ("/.") || value.endsWith ("/.."))
        return "the output must name a file, not a folder (\"" + value + "\")";

    // Resolved against the working directory at parse time, so "out.wav" run from /tmp becomes
    // /tmp/out.wav, while getChildFile keeps an absolute name as it is.
    settings.output = juce::File::getCurrentWorkingDirectory().getChildFile (value);
    return {};
}

juce::String setBlock (RenderSettings& settings, const juce::String& value)
{
    const auto samples = parseNumber (value);

    // "512" and "512.0" pass, "512.5" fails the floor test, "0" the lower bound and "65537" the
    // upper.
    if (! samples || *samples != std::floor (*samples) || *samples < 1.0 || *samples > largestBlock)
        return "the block size must be a whole number from 1 to 65536, not \"" + value + "\"";

    // The cast is exact: the value is whole and at most 65536.
    settings.blockSize = (int) *samples;
    return {};
}

juce::String setInput (Given& given, const juce::String& argument)
{
    if (argument.isEmpty())
        return "the input file name is empty";

    // Names the first input by its file name only and the second as typed.
    if (given.input)
        return "only one input file, please (got \"" + given.settings.input.getFileName() + "\" and \"" + argument + "\")";

    given.settings.input = juce::File::getCurrentWorkingDirectory().getChildFile (argument);
    given.input = true;
    return {};
}

juce::String setOption (Given& given, Option option, const juce::String& spelling, const juce::String& value)
{
    // Only distance, output or block reach here, because help returns earlier in parseArguments,
    // so anything else is block.
    auto& seen = option == Option::distance ? given.distance : option == Option::output ? given.output
                                                                                        : given.block;

    // A second value could be a typo as well as a change of mind: neither wins.
    if (seen)
        return spelling + " is given more than once";

    seen = true;

    if (option == Option::distance)
        return setDistance (given.settings, value);

    return option == Option::output ? setOutput (given.settings, value) : setBlock (given.settings, value);
}

// settings stays empty, so the caller renders nothing and reports the error.
ParsedArguments wrong (const juce::String& message)
{
    ParsedArguments parsed;
    parsed.error = message;
    return parsed;
}

// Neither error nor settings is set: the caller only prints usage.
ParsedArguments helpRequested()
{
    ParsedArguments parsed;
    parsed.helpRequested = true;
    return parsed;
}
} // namespace

juce::String usage()
{
    // Truncated to whole hertz for the text.
    const auto lowestHz = juce::String ((int) StreetModel::lowestSampleRate);
    const auto highestHz = juce::String ((int) StreetModel::highestSampleRate);

    return "usage: tamsel-render --distance METRES --output OUT.wav [--block SAMPLES] [--] [IN.wav]\n"
           "\n"
           "Renders IN.wav, a mono or stereo WAV or RF64 file (8-, 16-, 24- or 32-bit PCM, or\n"
           "32-bit float, plain or extensible; "
           + lowestHz + " to " + highestHz
           + " Hz), through Tamsel at the given\n"
             "distance into OUT.wav, 32-bit float stereo at the input's rate, followed by the\n"
             "plug-in's 3 s tail. Without IN.wav it renders a short built-in test signal (clicks,\n"
             "noise, a rising tone) at 48 kHz. The last line says the output's peak, and when it\n"
             "is above full scale (the float file keeps it; converting to integers would clip).\n"
             "Only IN.wav's fmt and data chunks are read. A file it cannot render as it stands (a\n"
             "chunk before the samples larger than the file, data before fmt, two data chunks, a\n"
             "blockAlign that does not fit, a rate outside that range, more than two channels),\n"
             "cannot read or that is not a regular file is refused in one line naming it and the\n"
             "reason, and nothing is written.\n"
             "\n"
             "  -d, --distance METRES   how far away the performer is, "
           + distanceRange()
           + ": from straight\n"
             "                          across the street to along it (digits: 16, 16.5; the\n"
             "                          plug-in's default is "
           + juce::String (juce::roundToInt (distance::defaultMetres))
           + " m)\n"
             "  -o, --output OUT.wav    where to write: a new or a regular file, never IN.wav\n"
             "                          by any name or link; a symbolic link is written through\n"
             "                          (replaced only when the render succeeds; its owner,\n"
             "                          group and permissions are kept where possible)\n"
             "  -b, --block SAMPLES     block size, 1 to 65536 (default 512)\n"
             "  -h, --help              this text\n"
             "Each option may be given once, as --distance 20 or --distance=20; -- ends the\n"
             "options (for an IN.wav whose name starts with -).\n"
             "\n"
             "Exit status: 0 rendered; 1 failed or IN.wav refused (OUT.wav being IN.wav among\n"
             "them), OUT.wav untouched; 2 wrong arguments; 3 rendered, but IN.wav's header does\n"
             "not hold what the file does (it ends before the length it gives, gives none or one\n"
             "that wrapped past 4 GiB and IN.wav was read to its end, its RIFF size ends before\n"
             "its chunks, or a chunk after the samples is cut short); a warning says which.\n"
             "Stopped by a signal (Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGXCPU),\n"
             "it ends by that signal and OUT.wav is either untouched or, for a signal after the\n"
             "render was complete, whole.\n";
}

ParsedArguments parseArguments (const juce::StringArray& arguments)
{
    Given given;
    bool optionsEnded = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // "--" ends the options: what follows is a file, even "-take.wav" or "--help".
        if (argument == "--" && ! optionsEnded)
        {
            optionsEnded = true;
            continue;
        }

        // A lone "-" is a file name, not an option. After "--", every argument, a second "--" too,
        // goes to setInput.
        if (optionsEnded || ! argument.startsWith ("-") || argument == "-")
        {
            if (const auto error = setInput (given, argument); error.isNotEmpty())
                return wrong (error);

            continue;
        }

        // "--distance=20" carries its value; "--distance 20" and "-d 20" take the next argument.
        const auto equals = argument.startsWith ("--") ? argument.indexOfChar ('=') : -1;
        const auto spelling = equals < 0 ? argument : argument.substring (0, equals);
        const auto option = optionNamed (spelling);

        if (! option)
            return wrong ("unknown option " + argument);

        // Returns before later arguments are read, so "-h --bogus" still prints help; "--help=x"
        // is refused.
        if (option == Option::help)
            return equals < 0 ? helpRequested() : wrong (spelling + " takes no value");

        // For example "-d" as the last argument; "--distance=" instead passes an empty value,
        // which its setter refuses.
        if (equals < 0 && i + 1 >= arguments.size())
            return wrong (spelling + " needs a value");

        // The next argument is the value even when it starts with '-': "--output -x.wav" writes
        // -x.wav, and "--distance --output" fails as a bad distance.
        const auto value = equals < 0 ? arguments[++i] : argument.substring (equals + 1);

        if (const auto error = setOption (given, *option, spelling, value); error.isNotEmpty())
            return wrong (error);
    }

    // Checked only after every argument is read, so a wrong argument is reported first; no input
    // is fine, as it means the test signal.
    if (! given.distance)
        return wrong ("no distance given (--distance METRES)");

    if (! given.output)
        return wrong ("no output file given (--output OUT.wav)");

    // error stays empty and helpRequested false: the only result that carries settings.
    ParsedArguments parsed;
    parsed.settings = given.settings;
    return parsed;
}
} // namespace tamsel::render
