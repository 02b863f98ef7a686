/*
 * Gives the framework's controls their look: palette colours for stock JUCE widgets, skin art for
 * buttons, toggles and knobs with vector drawing as the fallback, and slider text boxes that keep
 * the palette while they are edited. Each draw method tries the skin first when it is set and its
 * image has a scale. It draws the vector version when the art is missing or drawFrame or
 * drawRotated reports that nothing was drawn. The pick functions map control state to frame
 * indices, and popup menus are attached to the enclosing plugin editor.
 */
#include "qz/LookAndFeel.h"
#include "qz/ControlProperties.h"
#include "qz/FocusRing.h"
#include <juce_audio_processors/juce_audio_processors.h>

namespace qz
{
namespace
{
// A null image counts as having no scale.
bool hasAnyScale (const ArtImage* image) { return image != nullptr && image->maxScale > 0; }

float imageScaleOf (const Skin& skin, juce::Graphics& g) { return skin.getImageScale (g); }

    // How far inside the knob body's rim its pointer starts.
constexpr float pointerInset = 4.0f;

// The slider's text box is found as a Label among its children. Any one of them being edited
// counts.
bool isTextBoxBeingEdited (const juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* textBox = dynamic_cast<const juce::Label*> (child); textBox != nullptr && textBox->isBeingEdited())
            return true;

    return false;
}

    // A slider's text box that keeps the framework's look while it is edited: JUCE's
    // editor would take an opaque black background (the box's transparent one at full
    // alpha), its default selection colour and left-aligned text. Like JUCE's own box it
    // leaves the wheel and accessibility to the slider.
class SliderTextBox : public juce::Label
{
public:
    SliderTextBox()
    {
            // The label hands its editing colours to the editor over these.
        setColour (juce::Label::backgroundWhenEditingColourId, Palette::panel);
        setColour (juce::Label::textWhenEditingColourId, Palette::text);
        setColour (juce::Label::outlineWhenEditingColourId, Palette::accent);
        setColour (juce::TextEditor::backgroundColourId, Palette::panel);
        setColour (juce::TextEditor::textColourId, Palette::text);
        setColour (juce::TextEditor::highlightColourId, Palette::accentDeep);
        setColour (juce::TextEditor::highlightedTextColourId, Palette::text);
        setColour (juce::TextEditor::outlineColourId, Palette::outline);
        setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
        setColour (juce::CaretComponent::caretColourId, Palette::accent);
    }

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

protected:
    juce::TextEditor* createEditorComponent() override
    {
        // The base editor already takes the label's editing colours. Copying the justification
        // keeps the text centred while it is being typed.
        auto* textEditor = juce::Label::createEditorComponent();
        textEditor->setJustification (getJustificationType());
        return textEditor;
    }
};
} // namespace

LookAndFeel::LookAndFeel()
{
    // The slider's text box gets no background or outline of its own, so it draws only its text
    // over the knob's surroundings.
    const auto transparent = juce::Colour (0x00000000u);

    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::Slider::rotarySliderFillColourId, Palette::accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, Palette::accentDeep);
    setColour (juce::Slider::thumbColourId, Palette::text);
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Label::textColourId, Palette::text);
    setColour (juce::TextButton::buttonColourId, Palette::panel);
    setColour (juce::TextButton::buttonOnColourId, Palette::accent);
    setColour (juce::TextButton::textColourOffId, Palette::text);
    setColour (juce::TextButton::textColourOnId, Palette::background);
    setColour (juce::ToggleButton::textColourId, Palette::text);
    setColour (juce::ToggleButton::tickColourId, Palette::accent);
    setColour (juce::ComboBox::backgroundColourId, Palette::panel);
    setColour (juce::ComboBox::textColourId, Palette::text);
    setColour (juce::ComboBox::outlineColourId, Palette::outline);
    setColour (juce::PopupMenu::backgroundColourId, Palette::panel);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent);
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::background);
}

//==============================================================================
int LookAndFeel::pickButtonFrame (int frameCount, bool isOn, bool isHighlighted)
{
    // Frame 0 is off and frame 1 is on. Frame 2 is used for hover only when off and the strip has
    // at least 3 frames. For example, 3 frames, hovered and off gives 2; 2 frames and on gives 1;
    // a single frame always gives 0.
    auto frame = isOn ? 1 : 0;

    if (frameCount > 2 && isHighlighted && ! isOn)
        frame = 2;

    return juce::jmin (frame, frameCount - 1);
}

int LookAndFeel::pickToggleFrame (int frameCount, bool isOn)
{
    // A single-frame strip always shows frame 0.
    return juce::jmin (isOn ? 1 : 0, frameCount - 1);
}

int LookAndFeel::pickKnobFrame (int frameCount, float sliderPos)
{
    // Spreads the position over the frames: with 11 frames, 0.47 gives round (4.7) = 5, and 0 and
    // 1 give the first and last frames.
    return juce::roundToInt ((float) (frameCount - 1) * sliderPos);
}

void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // Inset by 1 pixel on each side, so the 1-pixel vector outline stays inside the button.
    const juce::Rectangle<float> area (bounds.getX() + 1.0f, bounds.getY() + 1.0f,
                                       juce::jmax (0.0f, bounds.getWidth() - 2.0f),
                                       juce::jmax (0.0f, bounds.getHeight() - 2.0f));

    if (skin != nullptr && hasAnyScale (skin->button))
    {
        const auto frameCount = skin->descriptions.getFrameCount ("button", 2);
        // A button held down shows the on frame even when it is not toggled.
        const auto isOn = shouldDrawButtonAsDown || button.getToggleState();
        const auto frame = pickButtonFrame (frameCount, isOn, shouldDrawButtonAsHighlighted);

        if (skin->button->drawFrame (g, area, imageScaleOf (*skin, g), frame, frameCount))
            return;
    }

    // When the art is missing or draws nothing, toggled buttons use the accent colour and others
    // the panel colour. Down darkens the colour and takes precedence over hover, which brightens
    // it slightly.
    auto colour = button.getToggleState() ? Palette::accent : Palette::panel;

    if (shouldDrawButtonAsDown)
        colour = colour.darker (0.2f);
    else if (shouldDrawButtonAsHighlighted)
        colour = colour.brighter (0.08f);

    g.setColour (colour);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (Palette::outline);
    g.drawRoundedRectangle (area, 6.0f, 1.0f);
}

void LookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto bounds = button.getLocalBounds().toFloat();

    if (skin != nullptr && hasAnyScale (skin->toggle))
    {
        const auto frameCount = skin->descriptions.getFrameCount ("toggle", 2);
        const auto frame = pickToggleFrame (frameCount, button.getToggleState());
        const auto imageScale = imageScaleOf (*skin, g);

        if (skin->toggle->drawFrame (g, bounds, imageScale, frame, frameCount))
        {
            // A faint wash marks hover on the art, except while the toggle is pressed.
            if (shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
            {
                g.setColour (Palette::text.withAlpha (0.08f));
                g.fillRoundedRectangle (bounds, 4.0f);
            }

            // On panel art the toggle's words are part of the panel.
            if (hasAnyScale (skin->panel))
                return;

            // The words go in a band over the middle 40 % of the height, 2 pixels in from each
            // side: a toggle 30 high gets a band from 9 to 21.
            const juce::Rectangle<float> textArea (bounds.getX() + 2.0f,
                                                   bounds.getY() + 0.3f * bounds.getHeight(),
                                                   juce::jmax (0.0f, bounds.getWidth() - 4.0f),
                                                   juce::jmax (0.0f, 0.4f * bounds.getHeight()));
            drawGlyphText (g, *skin, button.getButtonText(), textArea, juce::Justification::centred, imageScale, Palette::text);
            return;
        }
    }

    // The fallback reuses drawButtonBackground, so a skin with button art but no usable toggle art
    // draws the toggle with the button strip.
    drawButtonBackground (g, button, juce::Colours::transparentBlack, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    // When toggled on, the text is drawn in the background colour so it stands out against the
    // accent fill.
    g.setColour (button.getToggleState() ? Palette::background : Palette::text);
    g.setFont (makeFont (14.0f));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
juce::Component* LookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // An explicit parent is used as given. Otherwise the menu goes inside the target's editor,
    // either the target itself or its nearest ancestor editor, and only then to the base class's
    // choice.
    if (auto* parent = options.getParentComponent())
        return parent;

    if (auto* target = options.getTargetComponent())
    {
        if (auto* editor = dynamic_cast<juce::AudioProcessorEditor*> (target))
            return editor;

        if (auto* editor = target->findParentComponentOfClass<juce::AudioProcessorEditor>())
            return editor;
    }

    return juce::LookAndFeel_V2::getParentComponentForMenuOptions (options);
}

juce::PopupMenu::Options LookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    auto options = juce::LookAndFeel_V2::getOptionsForComboBoxPopupMenu (box, label);

    // Searches upward from the box's parent for the nearest editor. Without one, the options are
    // returned unchanged.
    juce::AudioProcessorEditor* editor = nullptr;

    for (auto* c = box.getParentComponent(); c != nullptr && editor == nullptr; c = c->getParentComponent())
        editor = dynamic_cast<juce::AudioProcessorEditor*> (c);

    if (editor == nullptr)
        return options;

    // Estimates the open list's height: items times the label height (at least 1), plus two
    // borders and 8. Ten items with a 20-high label and a border of 4 need 216, which fits in an
    // editor at least 248 high.
    const auto neededHeight = box.getNumItems() * juce::jmax (1, label.getHeight())
                              + 2 * getPopupMenuBorderSizeWithOptions (options) + 8;

    // The whole list fits: open it from its first item rather than scrolled to the selection.
    if (neededHeight <= editor->getHeight() - 32)
        return options.withItemThatMustBeVisible (0);

    return options;
}

// Labels keep whatever font was set on them, rather than one chosen here.
juce::Font LookAndFeel::getLabelFont (juce::Label& label)
{
    return label.getFont();
}

//==============================================================================
LookAndFeel::VectorKnobGeometry LookAndFeel::getVectorKnobGeometry (juce::Rectangle<float> knobArea)
{
    // For a 100 by 100 area: radius 50, stroke 7, track radius 46.5, body radius 36.7, pointer 4.4
    // wide and 16.5 long.
    VectorKnobGeometry k;
    k.centre = knobArea.getCentre();
    k.radius = juce::jmin (knobArea.getWidth(), knobArea.getHeight()) / 2.0f;
    k.strokeWidth = juce::jmax (3.0f, 0.14f * k.radius);
    // A knob smaller than its rings keeps radii of 0 rather than negative ones, and a
    // body no wider than the pointer's inset gets no pointer: it would start past the
    // centre and point the wrong way.
    k.trackRadius = juce::jmax (0.0f, k.radius - k.strokeWidth / 2.0f);
    k.bodyRadius = juce::jmax (0.0f, k.trackRadius - 1.4f * k.strokeWidth);
    k.pointerWidth = juce::jmax (3.0f, 0.12f * k.bodyRadius);
    k.drawsPointer = k.bodyRadius > pointerInset;
    // A body only a little wider than the inset would hang the pointer past the centre:
    // it stops at the centre instead.
    k.pointerLength = juce::jmin (0.45f * k.bodyRadius, juce::jmax (0.0f, k.bodyRadius - pointerInset));
    return k;
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The margin comes from the slider's properties, 6 pixels by default, and is taken off every
    // side.
    const auto margin = (float) slider.getProperties().getWithDefault (knobMarginKey(), 6);
    const juce::Rectangle<float> knobArea ((float) x + margin, (float) y + margin,
                                           juce::jmax (0.0f, (float) width - 2.0f * margin),
                                           juce::jmax (0.0f, (float) height - 2.0f * margin));
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    if (skin != nullptr)
    {
        // Each slider names its own art, "knob" by default. Knob::hasKnobArt reads the same
        // property to decide on art mode.
        const auto artName = slider.getProperties().getWithDefault (knobArtKey(), "knob").toString();

        if (auto* art = skin->findImage (artName))
        {
            const auto frameCount = skin->descriptions.getFrameCount (artName, 1);
            const auto imageScale = imageScaleOf (*skin, g);
            auto drawnArea = knobArea;
            bool drawn = false;

            // A strip of several frames shows the frame for the position. A single image is
            // instead rotated to the angle inside a centred square.
            if (frameCount > 1)
            {
                drawn = art->drawFrame (g, knobArea, imageScale, pickKnobFrame (frameCount, sliderPos), frameCount);
            }
            else
            {
                // The square's side is the shorter side of the knob area.
                const auto side = 2.0f * (juce::jmin (knobArea.getWidth(), knobArea.getHeight()) / 2.0f);
                drawnArea = juce::Rectangle<float> (side, side).withCentre (knobArea.getCentre());

                if (side > 0.0f)
                    drawn = art->drawRotated (g, drawnArea, imageScale, angle);
            }

            if (drawn)
            {
                // Disabled art is dimmed by a 55 % wash of the background over the area that was
                // drawn.
                if (! slider.isEnabled())
                {
                    g.setColour (Palette::background.withAlpha (0.55f));
                    g.fillRect (drawnArea);
                }

                drawKnobFocusRing (g, x, y, width, height, slider);
                return;
            }
        }
    }

    // Reached without a skin, without the named art, or when the art drew nothing.
    drawVectorKnob (g, knobArea, sliderPos, rotaryStartAngle, rotaryEndAngle, slider.isEnabled());
    drawKnobFocusRing (g, x, y, width, height, slider);
}

void LookAndFeel::drawKnobFocusRing (juce::Graphics& g, int x, int y, int width, int height, juce::Slider& slider)
{
    // Around the knob, in the margin outside its track; while its text box is being edited
    // the box's own outline shows where the keys go.
    if (! slider.hasKeyboardFocus (false) || isTextBoxBeingEdited (slider))
        return;

    // The ring uses the slider's whole area, margin included, as a square of its shorter side
    // centred in it.
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto side = juce::jmin (area.getWidth(), area.getHeight());
    drawFocusRing (g, juce::Rectangle<float> (side, side).withCentre (area.getCentre()));
}

void LookAndFeel::drawVectorKnob (juce::Graphics& g, juce::Rectangle<float> knobArea, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, bool isEnabled)
{
    const auto k = getVectorKnobGeometry (knobArea);
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const juce::PathStrokeType stroke (k.strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    // The track covers the whole sweep. The value arc is drawn over it only for positions above 0.
    track.addCentredArc (k.centre.x, k.centre.y, k.trackRadius, k.trackRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (isEnabled ? Palette::accentDeep : Palette::outline);
    g.strokePath (track, stroke);

    // Skipped at 0 so no zero-length arc is stroked.
    if (sliderPos > 0.0f)
    {
        juce::Path valueArc;
        valueArc.addCentredArc (k.centre.x, k.centre.y, k.trackRadius, k.trackRadius, 0.0f, rotaryStartAngle, angle, true);
        g.setColour (isEnabled ? Palette::accent : Palette::textDim);
        g.strokePath (valueArc, stroke);
    }

    // A knob too small for a body keeps only its arcs.
    if (k.bodyRadius > 0.0f)
    {
        const juce::Rectangle<float> body (k.centre.x - k.bodyRadius, k.centre.y - k.bodyRadius, 2.0f * k.bodyRadius, 2.0f * k.bodyRadius);
        g.setColour (Palette::panel);
        g.fillEllipse (body);
        g.setColour (Palette::outline);
        g.drawEllipse (body, 1.5f);
    }

    if (! k.drawsPointer)
        return;

    // An upright bar from 4 pixels inside the rim towards the centre, turned to the value.
    juce::Path pointer;
    // The pointer is built pointing up around the origin, from near the top of the body downwards
    // for pointerLength. It is then rotated by the angle and moved to the centre, so an angle of 0
    // points straight up, as the arcs assume.
    pointer.addRoundedRectangle (-k.pointerWidth / 2.0f, pointerInset - k.bodyRadius, k.pointerWidth, k.pointerLength, k.pointerWidth / 2.0f);
    g.setColour (Palette::text);
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (k.centre.x, k.centre.y));
}

juce::Label* LookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // JUCE's box sets the colours it takes from the slider; this one adds the editing look.
    const std::unique_ptr<juce::Label> juceBox (juce::LookAndFeel_V4::createSliderTextBox (slider));
    auto* box = new SliderTextBox();
    // Asks touch platforms for a numeric keypad while the value is typed.
    box->setKeyboardType (juce::TextInputTarget::decimalKeyboard);

    for (const auto id : { juce::Label::textColourId, juce::Label::backgroundColourId, juce::Label::outlineColourId })
        box->setColour (id, juceBox->findColour (id));

    // The centred justification set here is also what createEditorComponent copies into the
    // editor.
    box->setFont (makeFont (14.0f));
    box->setJustificationType (juce::Justification::centred);
    return box;
}
} // namespace qz
