// Renders every widget in its vector look and, with a drawn fixture skin, in its art look,
// to widgets-vector.png and widgets-art.png in the test output folder, for a person to
// look at.

#include "WidgetTestSupport.h"
#include "qz/LookAndFeel.h"
#include "qz/Widgets.h"

namespace qz::test
{
namespace
{

// A strip of frames drawn by a function of (graphics, frame area, frame index).
template <typename DrawFrame>
juce::Image drawnStrip (int numFrames, int frameWidth, int frameHeight, DrawFrame&& drawFrame)
{
    // Frames sit side by side along the width, so 3 frames of 48x48 give a 144x48 image. The image
    // starts transparent, so anything a frame leaves unpainted stays see-through.
    juce::Image strip (juce::Image::ARGB, numFrames * frameWidth, frameHeight, true);
    juce::Graphics g (strip);

    // Every frame shares one Graphics and is not clipped to its rectangle, so each drawing
    // function has to keep inside r, which is offset by i * frameWidth.
    for (int i = 0; i < numFrames; ++i)
        drawFrame (g, juce::Rectangle<float> ((float) (i * frameWidth), 0.0f, (float) frameWidth, (float) frameHeight), i);

    return strip;
}

// The second description gives "button" three frames, which matches the three-frame button strip
// drawn below; commonJson gives it two.
void addRenderArt (TestArt& art)
{
    // This is the same glyph order that commonJson declares, so glyph frame i holds character i.
    // Index 14 is the space, which draws nothing.
    const juce::String order ("0123456789.-+% ABCDEFGHIJKLMNOPQRSTUVWXYZ");

    art.addJson ("common", commonJson())
        .addJson ("art", R"({ "frames": { "button": 3 } })")
        .addPicture ("lamp", drawnStrip (3, 48, 48, [] (juce::Graphics& g, juce::Rectangle<float> r, int i) {
                         // Frame 0 uses a dark, unlit colour and frames 1 and 2 use lit colours.
                         const juce::Colour lit[] = { juce::Colour (0xff3a3632), juce::Colour (0xffffb030), juce::Colour (0xff60e070) };
                         auto disc = r.reduced (8.0f);
                         // The final true makes the gradient radial. It runs from a brightened
                         // centre 6 px up and left of the disc's middle out to a darkened
                         // bottom-right corner.
                         g.setGradientFill (juce::ColourGradient (lit[i].brighter (0.6f), disc.getCentreX() - 6, disc.getCentreY() - 6,
                                                                  lit[i].darker (0.5f), disc.getRight(), disc.getBottom(), true));
                         g.fillEllipse (disc);
                         g.setColour (juce::Colours::black.withAlpha (0.7f));
                         g.drawEllipse (disc, 3.0f); }))
        .addPicture ("bezel", drawnStrip (1, 160, 40, [] (juce::Graphics& g, juce::Rectangle<float> r, int) {
                         // This vertical gradient goes from near black at the top to a lighter
                         // brown at r's bottom. There is one 160x40 frame.
                         g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0c0b0a), 0, 0, juce::Colour (0xff34302b), 0, r.getBottom(), false));
                         g.fillRoundedRectangle (r.reduced (1.0f), 8.0f);
                         g.setColour (juce::Colour (0xff6a625a));
                         g.drawRoundedRectangle (r.reduced (1.5f), 8.0f, 2.0f); }))
        .addPicture ("button", drawnStrip (3, 120, 48, [] (juce::Graphics& g, juce::Rectangle<float> r, int i) {
                         // Each frame has one face colour, brightened at the top and darkened
                         // towards the bottom.
                         const juce::Colour faces[] = { juce::Colour (0xff3b3733), juce::Colour (0xffe86a30), juce::Colour (0xff524c46) };
                         g.setGradientFill (juce::ColourGradient (faces[i].brighter (0.25f), 0, 0, faces[i].darker (0.3f), 0, r.getBottom(), false));
                         g.fillRoundedRectangle (r.reduced (2.0f), 8.0f);
                         g.setColour (juce::Colours::black.withAlpha (0.6f));
                         g.drawRoundedRectangle (r.reduced (2.0f), 8.0f, 2.0f); }))
        .addPicture ("selector", drawnStrip (3, 80, 80, [] (juce::Graphics& g, juce::Rectangle<float> r, int i) {
                         auto dial = r.reduced (6.0f);
                         g.setColour (juce::Colour (0xff2d2a27));
                         g.fillEllipse (dial);
                         g.setColour (juce::Colour (0xff8a4a2a));
                         g.drawEllipse (dial, 3.0f);
                         // Frame 0 points left at -pi/2, frame 1 points straight up at 0, and
                         // frame 2 points right at +pi/2. Because the y part is -cos, angle 0
                         // gives (0, -1), which is upwards on screen.
                         const auto angle = juce::MathConstants<float>::pi * (-0.5f + 0.5f * (float) i);
                         // The pointer's tip lies 40% of the dial's width out from the centre. On
                         // a 68 px dial that is about 27 px.
                         const auto tip = dial.getCentre() + juce::Point<float> (std::sin (angle), -std::cos (angle)) * dial.getWidth() * 0.4f;
                         g.setColour (juce::Colour (0xffff7a3d));
                         g.drawLine ({ dial.getCentre(), tip }, 5.0f); }))
        .addPicture ("glyphs", drawnStrip (order.length(), 24, 40, [order] (juce::Graphics& g, juce::Rectangle<float> r, int i) {
                         g.setColour (juce::Colour (0xfff6e7c8));
                         g.setFont (juce::Font (30.0f, juce::Font::bold));
                         // One line with a minimum horizontal scale of 0.5 lets a wide glyph be
                         // squeezed to fit inside its 24 px frame.
                         g.drawFittedText (order.substring (i, i + 1), r.toNearestInt(), juce::Justification::centred, 1, 0.5f); }))
        .addPicture ("words", drawnStrip (3, 120, 48, [] (juce::Graphics& g, juce::Rectangle<float> r, int i) {
                         const char* words[] = { "low", "mid", "high" };
                         g.setColour (juce::Colour (0xff9fe0ff));
                         g.setFont (juce::Font (26.0f, juce::Font::italic));
                         g.drawText (words[i], r, juce::Justification::centred, false); }));
}

// Every widget, laid out on one board.
struct Board : juce::Component
{
    // A null skin leaves every widget in its vector look, and a skin switches them to art. The
    // skin is stored in the look-and-feel before that look-and-feel is installed.
    explicit Board (Skin* skin)
    {
        lookAndFeel.skin = skin;
        setLookAndFeel (&lookAndFeel);
        // 300x330 covers every widget below. The rightmost one, wordButton, ends at x 290 and the
        // lowest, verticalGroup, ends at y 304.
        setSize (300, 330);

        // Four lamps sit 45 px apart. Lamp 0 gets state 0 with empty text, and lamps 1 to 3 get
        // their own index with the text "lit".
        for (int i = 0; i < 4; ++i)
        {
            auto* lamp = lamps.add (new Lamp ("Lamp"));
            lamp->setSkin (skin);
            lamp->setState (i, i == 0 ? "" : "lit");
            lamp->setBounds (10 + i * 45, 10, 40, 20);
            addAndMakeVisible (lamp);
        }

        lane.setSkin (skin);
        // The fill is at 0.62 with the text "62 %" to show. Markers sit at 0.3 and 0.85 in the
        // good and warn colours.
        lane.setValue (0.62f, "62 %");
        lane.setMarker (0, 0.3f, Palette::good, "low");
        lane.setMarker (1, 0.85f, Palette::warn, "high");
        lane.setBounds (10, 40, 200, 24);
        addAndMakeVisible (lane);

        bipolarLane.setSkin (skin);
        // This is the same kind of lane in bipolar mode, set to 0.3 with no text.
        bipolarLane.setBipolar (true);
        bipolarLane.setFillColour (Palette::good);
        bipolarLane.setValue (0.3f, "");
        bipolarLane.setBounds (10, 70, 200, 24);
        addAndMakeVisible (bipolarLane);

        // IDs come out as 1, 2 and 3 because each is the item count before the add plus one, so no
        // item gets ID 0.
        for (auto* item : { "Room", "Hall", "Plate" })
            selector.addItem (item, selector.getNumItems() + 1);

        // Index 1 selects "Hall" and sends no notification.
        selector.setSelectedItemIndex (1, juce::dontSendNotification);
        selector.setSkin (skin, "selector");
        // With art, the selector gets a 54x54 square for its dial frames. The vector look gets a
        // 70x24 box.
        selector.setBounds (220, 40, skin != nullptr ? 54 : 70, skin != nullptr ? 54 : 24);
        addAndMakeVisible (selector);

        offButton.setSkin (skin);
        offButton.setBounds (10, 104, 90, 30);
        addAndMakeVisible (offButton);

        onButton.setSkin (skin);
        // Only onButton is toggled on, so the picture shows both toggle states side by side.
        onButton.setToggleState (true, juce::dontSendNotification);
        onButton.setBounds (105, 104, 90, 30);
        addAndMakeVisible (onButton);

        wordButton.setSkin (skin);
        wordButton.setWord (2, 3);
        wordButton.setBounds (200, 104, 90, 30);
        addAndMakeVisible (wordButton);

        group.setSkin (skin);
        group.setBounds (10, 144, 210, 30);
        addAndMakeVisible (group);

        verticalGroup.setSkin (skin);
        verticalGroup.setVertical (true);
        verticalGroup.setBounds (10, 184, 80, 120);
        addAndMakeVisible (verticalGroup);
    }

    // This detaches the member look-and-feel before the members are destroyed, so the board no
    // longer refers to it when it goes.
    ~Board() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override { g.fillAll (Palette::background); }

    // It is declared first, so it is destroyed after every widget that draws with it.
    LookAndFeel lookAndFeel;
    // It is declared before the groups because their initialisers read processor.parameters, and
    // members are built in declaration order.
    ChoiceProcessor processor;
    juce::OwnedArray<Lamp> lamps;
    Lane lane { "Level" }, bipolarLane { "Balance" };
    Selector selector { "Space", 1 };
    ArtButton offButton { "PLAY" }, onButton { "ON 12" }, wordButton { "Word" };
    // Both groups are bound to the same "band" parameter, so they show one selection laid out
    // horizontally and vertically.
    ButtonGroup group { processor.parameters, "band", "Band" };
    ButtonGroup verticalGroup { processor.parameters, "band", "Band" };
};

TEST (WidgetRender, VectorAndArtLooks)
{
    TestArt art;
    addRenderArt (art);
    // The skin belongs to art and stays valid only while art lives.
    auto& skin = art.build();

    // This runs twice: first with no skin for the vector look, then with the built skin for the
    // art look.
    for (auto* boardSkin : { (Skin*) nullptr, &skin })
    {
        Board board (boardSkin);
        // At scale 2 the 300x330 board renders into a 600x660 image.
        const auto scale = 2.0f;
        juce::Image image (juce::Image::ARGB, (int) (board.getWidth() * scale), (int) (board.getHeight() * scale), true);
        {
            // The Graphics lives in its own scope so that its drawing is finished before the image
            // is saved.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            // paintEntireComponent draws the board and all of its child widgets.
            board.paintEntireComponent (g, false);
        }

        const auto fileName = juce::String (boardSkin != nullptr ? "widgets-art.png" : "widgets-vector.png");
        saveImage (image, fileName);
        // Only a non-empty file is checked; the pictures themselves are left for a person to
        // judge.
        EXPECT_GT (juce::File (TAMSEL_TEST_OUTPUT_DIR).getChildFile (fileName).getSize(), 0);
    }
}

} // namespace
} // namespace qz::test
