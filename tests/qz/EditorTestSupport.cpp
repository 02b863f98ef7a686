/*
 * Builds the fixtures the editor tests share: a stereo test processor with one level parameter,
 * hand-made art stores for skin tests, and embedded art sets drawn in code. Each set's art is
 * encoded as PNG and JSON and served through an ArtSource lookup. The files are built once per set
 * into a function-local static and kept for the run, because the ArtSource hands out pointers into
 * them. The other helpers paint a component into an image at a chosen density, write images to the
 * test output folder and compare colours channel by channel.
 */
#include "EditorTestSupport.h"

namespace qztest
{
//==============================================================================
TestProcessor::TestProcessor()
    : StubProcessor ("Test",
                     BusesProperties()
                         .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                         .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "STATE", [] {
          // One float parameter, level, from 0 to 10 with default 2, shown to one decimal with a
          // dB suffix, e.g. "2.0 dB". It is index 0, the index the host lookup tests expect.
          juce::AudioProcessorValueTreeState::ParameterLayout layout;
          layout.add (std::make_unique<juce::AudioParameterFloat> (
              juce::ParameterID { "level", 1 }, "Level", juce::NormalisableRange<float> (0.0f, 10.0f), 2.0f,
              juce::AudioParameterFloatAttributes().withStringFromValueFunction ([] (float value, int) { return juce::String (value, 1) + " dB"; })));
          return layout;
      }())
{
}

std::unique_ptr<TestProcessor> TestProcessor::makeUnder (juce::AudioProcessor::WrapperType wrapper)
{
    // The wrapper type applies to the next processor constructed; resetting it straight after
    // keeps every later processor in the run undefined.
    juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
    auto processor = std::make_unique<TestProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

//==============================================================================
HandMadeArt::HandMadeArt() : store (qz::ArtSource {}) {}

// Registers an image under name, replacing any earlier one, with its 1x picture and, when at2x is
// valid, a 2x picture. The returned reference points at the object the store's unique_ptr owns.
qz::ArtImage& HandMadeArt::addImage (const juce::String& name, const juce::Image& at1x, const juce::Image& at2x)
{
    // The sources need bytes to count as present; the decoded images are set directly, so
    // these bytes are never decoded.
    static const char placeholderBytes[] = "decoded in the test";

    auto image = std::make_unique<qz::ArtImage>();
    image->setSource (1, placeholderBytes, (int) sizeof (placeholderBytes));
    image->setDecodedImage (1, at1x);

    if (at2x.isValid())
    {
        image->setSource (2, placeholderBytes, (int) sizeof (placeholderBytes));
        image->setDecodedImage (2, at2x);
    }

    auto& slot = store.images[name.toStdString()];
    slot = std::move (image);
    return *slot;
}

void HandMadeArt::addJson (const juce::String& json)
{
    // addJson takes a pointer and a length, so the UTF-8 copy must outlive the call, which it does
    // as a local.
    const auto utf8 = json.toStdString();
    store.descriptions.addJson (utf8.data(), (int) utf8.size());
}

qz::Skin HandMadeArt::makeSkin()
{
    return qz::Skin (store);
}

// Red steps by 4 from 2, staying within a byte for frame indices 0 to 63.
juce::Colour frameColour (int frameIndex)
{
    // Red counts the frame, so a pixel tells which frame was drawn.
    return juce::Colour ((juce::uint8) (4 * frameIndex + 2), (juce::uint8) 90, (juce::uint8) 200);
}

// Lays frameCount solid frames side by side as a horizontal strip, frame i filling x from i *
// frameWidth.
juce::Image makeStrip (int frameCount, int frameWidth, int frameHeight)
{
    juce::Image strip (juce::Image::ARGB, frameCount * frameWidth, frameHeight, true);
    juce::Graphics g (strip);

    for (int i = 0; i < frameCount; ++i)
    {
        g.setColour (frameColour (i));
        g.fillRect (i * frameWidth, 0, frameWidth, frameHeight);
    }

    return strip;
}

//==============================================================================
namespace
{
juce::MemoryBlock encodePng (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

juce::MemoryBlock textBytes (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    return juce::MemoryBlock (utf8.data(), utf8.size());
}

// The image is scale times the design size, while draw receives the design width and height under
// a scale transform, so the 1x and 2x pictures show the same drawing.
juce::Image drawAt (int scale, int width, int height, std::function<void (juce::Graphics&, float, float)> draw)
{
    juce::Image image (juce::Image::ARGB, width * scale, height * scale, true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    draw (g, (float) width, (float) height);
    return image;
}

    // A warm paper panel with a framed inner field, in design pixels (720 x 540).
void drawPanel (juce::Graphics& g, float w, float h)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4a4038), 0.0f, 0.0f, juce::Colour (0xff24201c), 0.0f, h, false));
    g.fillRect (0.0f, 0.0f, w, h);

    const juce::Rectangle<float> field (40.0f, 60.0f, w - 80.0f, h - 100.0f);
    g.setColour (juce::Colour (0x33000000));
    g.fillRoundedRectangle (field, 14.0f);
    g.setColour (juce::Colour (0xff8a4a2a).withAlpha (0.8f));
    g.drawRoundedRectangle (field, 14.0f, 2.0f);

    g.setColour (juce::Colour (0xfff2e9dc).withAlpha (0.85f));
    g.setFont (juce::Font (26.0f, juce::Font::bold));
    g.drawText ("PANEL ART", juce::Rectangle<float> (40.0f, 14.0f, 400.0f, 36.0f), juce::Justification::centredLeft);

    g.setColour (juce::Colour (0x14ffffff));
    for (float y = 90.0f; y < h - 50.0f; y += 30.0f)
        g.drawHorizontalLine ((int) y, 60.0f, w - 60.0f);
}

    // A round badge: an accent disc with a ring and a dot.
void drawLogo (juce::Graphics& g, float w, float h)
{
    const juce::Rectangle<float> disc (1.0f, 1.0f, w - 2.0f, h - 2.0f);
    g.setColour (juce::Colour (0xffff7a3d));
    g.fillEllipse (disc);
    g.setColour (juce::Colour (0xff1f1d1b));
    g.drawEllipse (disc.reduced (w * 0.18f), w * 0.09f);
    g.fillEllipse (disc.withSizeKeepingCentre (w * 0.16f, h * 0.16f));
}

    // A knob cap seen from above, its notch at twelve o'clock (drawn turned by the value).
void drawKnobCap (juce::Graphics& g, float w, float h)
{
    const juce::Rectangle<float> cap (4.0f, 4.0f, w - 8.0f, h - 8.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5048), w * 0.3f, h * 0.25f, juce::Colour (0xff1a1714), w * 0.8f, h, true));
    g.fillEllipse (cap);
    g.setColour (juce::Colour (0xff8a4a2a));
    g.drawEllipse (cap.reduced (1.5f), 3.0f);
    g.setColour (juce::Colour (0xfff2e9dc));
    g.fillRoundedRectangle (w / 2.0f - 3.0f, 10.0f, 6.0f, h * 0.28f, 3.0f);
}

    // A two-tone tile with a diagonal thread.
void drawBackdropTile (juce::Graphics& g, float w, float h)
{
    g.setColour (juce::Colour (0xff191715));
    g.fillRect (0.0f, 0.0f, w, h);
    g.setColour (juce::Colour (0xff221f1c));
    g.fillRect (0.0f, 0.0f, w / 2.0f, h / 2.0f);
    g.fillRect (w / 2.0f, h / 2.0f, w / 2.0f, h / 2.0f);
}

// names holds c_str pointers into identifiers for the ArtSource. finish fills it only after every
// add, since a later push_back into identifiers could move the strings.
struct ArtFiles
{
    std::vector<std::string> identifiers;
    std::vector<const char*> names;
    std::map<std::string, juce::MemoryBlock> bytes;

    void add (const std::string& identifier, juce::MemoryBlock data)
    {
        identifiers.push_back (identifier);
        bytes[identifier] = std::move (data);
    }

    void finish()
    {
        for (auto& id : identifiers)
            names.push_back (id.c_str());
    }
};

// Each set builds on a smaller one. None has no files, and every other set has common_json.
// logoOnly and full add the logo at 1x and 2x; panelOnly and full add the panel. full alone adds
// the backdrop tile, the knob cap, and an art_json holding the design size and the layout
// rectangles the content tests expect.
ArtFiles buildFiles (ArtSet set)
{
    ArtFiles files;

    if (set == ArtSet::none)
        return files;

    files.add ("common_json", textBytes (commonJson()));

    if (set == ArtSet::logoOnly || set == ArtSet::full)
    {
        files.add ("logo1x_png", encodePng (drawAt (1, 44, 44, drawLogo)));
        files.add ("logo2x_png", encodePng (drawAt (2, 44, 44, drawLogo)));
    }

    if (set == ArtSet::panelOnly || set == ArtSet::full)
    {
        files.add ("panel1x_png", encodePng (drawAt (1, 720, 540, drawPanel)));
        files.add ("panel2x_png", encodePng (drawAt (2, 720, 540, drawPanel)));
    }

    if (set == ArtSet::full)
    {
        files.add ("backdrop1x_png", encodePng (drawAt (1, 32, 32, drawBackdropTile)));
        files.add ("knob1x_png", encodePng (drawAt (1, 96, 96, drawKnobCap)));
        files.add ("knob2x_png", encodePng (drawAt (2, 96, 96, drawKnobCap)));
        files.add ("art_json", textBytes (R"({ "_comment": [ "test art" ],
                "design": { "width": 720, "height": 540 },
                "layout": { "content": [ 40, 60, 640, 440 ], "logo": [ 670, 490, 44, 44 ] } })"));
    }

    return files;
}

template <ArtSet set>
ArtFiles& filesOf()
{
        // The names point into the identifiers, so they are taken where the files stay.
    static ArtFiles files = buildFiles (set);
    // The comma expression runs finish exactly once, on first use, after buildFiles has filled the
    // static.
    static const bool named = (files.finish(), true);
    juce::ignoreUnused (named);
    return files;
}

template <ArtSet set>
const char* lookup (const char* identifier, int& size)
{
    // size is zeroed first so that every failing path reports 0 bytes alongside null.
    size = 0;

    if (identifier == nullptr)
        return nullptr;

    auto& files = filesOf<set>();
    // find converts the C string to a std::string for the map key.
    const auto found = files.bytes.find (identifier);

    if (found == files.bytes.end())
        return nullptr;

    size = (int) found->second.getSize();
    return static_cast<const char*> (found->second.getData());
}

template <ArtSet set>
qz::ArtSource sourceOf()
{
    auto& files = filesOf<set>();

    // The none set has no files and so yields a default ArtSource rather than one with an empty
    // name list.
    if (files.names.empty())
        return {};

    // The lookup is instantiated per set, so it reads the same static files the names point into.
    return { files.names.data(), (int) files.names.size(), &lookup<set> };
}
} // namespace

// The description every non-empty set ships: frame counts for stock controls, the glyph order, and
// the knob's sweep from -150 to 150 degrees.
const char* commonJson()
{
    return R"({ "_comment": [ "the catalogue's shared art description" ],
        "frames": { "toggle": 2, "button": 2, "lamp": 3, "selector": 3 },
        "glyphs": { "order": "0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ" },
        "knob": { "startDegrees": -150, "endDegrees": 150 } })";
}

qz::ArtSource artSource (ArtSet set)
{
    switch (set)
    {
        case ArtSet::none: return sourceOf<ArtSet::none>();
        case ArtSet::logoOnly: return sourceOf<ArtSet::logoOnly>();
        case ArtSet::panelOnly: return sourceOf<ArtSet::panelOnly>();
        case ArtSet::full: return sourceOf<ArtSet::full>();
    }

    // Reached only for an ArtSet value outside the four cases.
    return {};
}

//==============================================================================
juce::Image paintToImage (juce::Component& component, float scale)
{
    // The physical size is the component size times scale, at least 1 x 1 so a zero-sized
    // component still gets a valid image. The scale transform lets the component paint in its own
    // coordinates, as on a screen of that density.
    juce::Image image (juce::Image::ARGB,
                       juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale)),
                       juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale)),
                       true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, false);
    return image;
}

juce::File saveImage (const juce::Image& image, const juce::String& fileName)
{
    const juce::File folder (TAMSEL_TEST_OUTPUT_DIR);
    folder.createDirectory();
    auto file = folder.getChildFile (fileName);
    // juce::FileOutputStream appends to an existing file, so the old file is deleted first to
    // leave only the new PNG.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

::testing::AssertionResult coloursMatch (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Red, green, blue and alpha must each lie within the tolerance, inclusive; on failure both
    // colours are printed in the message.
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << " is not "
                                         << expected.toDisplayString (true);
}
} // namespace qztest
