/*
 * Runs a plug-in editor's window. The constructor ties the store that the shared art cache returns
 * to the skin, the look and feel and the logo badge, and the subclass's call to setUpWindow gives
 * the window its first size. Each resize rescales the skin to the letterboxed design area, drops
 * the screen-sized panel copy and restarts the settle timer. It then places the about panel and
 * the badge, and finally the subclass's controls. Paint draws either the plain header, or the
 * backdrop with its darkening and then the panel art, which stays a quick copy until settleSize
 * ends the resize.
 */
#include "qz/EditorBase.h"
#include "qz/FocusRing.h"
#include <cmath>

namespace qz
{
namespace
{
    // Design-pixel lengths become window pixels rounded from a single-precision product.
int scaled (float designPixels, float designScale) { return juce::roundToInt (designPixels * designScale); }

    // How long a size must stay before the panel is kept at it: longer than the gaps
    // between the sizes of a live resize, short enough to go unnoticed after one.
constexpr int settleMilliseconds = 250;
} // namespace

// The initialiser list follows the header's declaration order: the cache is taken before the skin
// is built from the store it returns for the art source.
EditorBase::EditorBase (juce::AudioProcessor& p, const ProductIdentity& productIdentity, const ArtSource& artSource,
                        int width, int height)
    : juce::AudioProcessorEditor (p),
      identity (productIdentity),
      cache (ArtStoreCache::getShared()),
      skin (*cache->getStore (artSource)),
      logo (identity.maker),
      designWidth (width),
      designHeight (height)
{
    // The look and feel gets the skin before it is installed, so its first drawing can already
    // find the art.
    lookAndFeel.skin = &skin;
    setLookAndFeel (&lookAndFeel);

    logo.skin = &skin;
    logo.setTitle (identity.maker);
    logo.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Capturing this is bounded by the badge being a member, so the lambda cannot outlive the
    // editor.
    logo.onClick = [this] { showAbout(); };
    // Added hidden; resized() shows it only when the skin has a logo picture.
    addChildComponent (logo, -1);

    // Opaque holds because paint() always starts by filling the whole editor.
    setOpaque (true);
}

EditorBase::EditorBase (juce::AudioProcessor& p, const ProductIdentity& productIdentity, int width, int height)
    : EditorBase (p, productIdentity, ArtSource {}, width, height)
{
}

EditorBase::~EditorBase()
{
    // Detached before it dies; the members then go in reverse order, the skin before the
    // cache that owns its pictures.
    setLookAndFeel (nullptr);
}

// Both hooks do nothing by default; a subclass overrides whichever it needs.
void EditorBase::layoutControls (juce::Rectangle<int>) {}

void EditorBase::artImagesReleased() {}

//==============================================================================
void EditorBase::setUpWindow()
{
    // The subclass built its controls before adding them, so some made parts of
    // themselves (a slider's text box) from JUCE's default look: let every child take
    // this editor's look again.
    sendLookAndFeelChange();

    setResizable (true, true);
    // The design size is the smallest the user may drag to, which matches computeInitialScale
    // never going below 1.
    setResizeLimits (designWidth, designHeight, 6000, 6000);
    const auto s = computeInitialScale (designWidth, designHeight);
    // For a 600 x 400 design and a scale of 1.25, the window starts at 750 x 500.
    setSize (scaled ((float) designWidth, s), scaled ((float) designHeight, s));
}

float EditorBase::computeInitialScale (int width, int height)
{
    // A design without a positive size would divide by zero below, so it keeps its own size.
    if (width <= 0 || height <= 0)
        return 1.0f;

    std::vector<juce::Rectangle<int>> userAreas;
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (auto* primary = displays.getPrimaryDisplay())
        userAreas.push_back (primary->userArea);

    if (auto* underMouse = displays.getDisplayForPoint (juce::Desktop::getMousePosition()))
        userAreas.push_back (underMouse->userArea);

    return computeInitialScaleForUserAreas (width, height, userAreas);
}

float EditorBase::computeInitialScaleForUserAreas (int width, int height, const std::vector<juce::Rectangle<int>>& userAreas)
{
    if (width <= 0 || height <= 0)
        return 1.0f;

    // Width and height are minimised separately: they may come from different displays.
    int smallestWidth = 0;
    int smallestHeight = 0;

    for (const auto& area : userAreas)
    {
        if (area.getWidth() <= 0 || area.getHeight() <= 0)
            continue;

        // Zero marks that no usable area was seen yet, which a counted area can never be, since
        // zero-sized ones are skipped.
        smallestWidth = smallestWidth == 0 ? area.getWidth() : juce::jmin (smallestWidth, area.getWidth());
        smallestHeight = smallestHeight == 0 ? area.getHeight() : juce::jmin (smallestHeight, area.getHeight());
    }

    if (smallestWidth == 0)
        return 1.5f;

    // For a 600 x 400 design on a 1920 x 1040 area: 0.7 x 1040 / 400 = 1.82 and 0.9 x 1920 / 600 =
    // 2.88, so the fit is 1.82, clamped to 1.5.
    const auto fit = juce::jmin (0.7f * (float) smallestHeight / (float) height,
                                 0.9f * (float) smallestWidth / (float) width);
    return juce::jlimit (1.0f, 1.5f, fit);
}

//==============================================================================
juce::Rectangle<int> EditorBase::getDesignArea() const
{
    const auto bounds = getLocalBounds();

    if (designWidth <= 0 || designHeight <= 0)
        return bounds;

    // The smaller ratio keeps the whole design inside: a 900 x 500 window with a 600 x 400 design
    // gives 1.25 by height, so 750 x 500 at x 450 - 375 = 75, y 0.
    const auto f = juce::jmin ((float) bounds.getHeight() / (float) designHeight,
                               (float) bounds.getWidth() / (float) designWidth);
    const auto w = scaled ((float) designWidth, f);
    const auto h = scaled ((float) designHeight, f);

    // Each half truncates on its own, so the spare pixel of an odd difference may fall on
    // either side.
    return { bounds.getX() + bounds.getWidth() / 2 - w / 2,
             bounds.getY() + bounds.getHeight() / 2 - h / 2,
             w,
             h };
}

float EditorBase::getDesignScale() const
{
    if (designWidth <= 0)
        return 1.0f;

    // Taken from the rounded width rather than the ratio, so scaled lengths match the area
    // actually used.
    return (float) getDesignArea().getWidth() / (float) designWidth;
}

juce::Rectangle<int> EditorBase::getLayoutBounds (const juce::String& name, juce::Rectangle<float> fallback) const
{
    const auto area = getDesignArea();
    const auto k = getDesignScale();
    // Each edge is rounded on its own after scaling, so neighbouring entries may be a pixel off
    // their design gap.
    const auto r = skin.descriptions.getLayoutRect (name, fallback);

    return { area.getX() + scaled (r.getX(), k),
             area.getY() + scaled (r.getY(), k),
             scaled (r.getWidth(), k),
             scaled (r.getHeight(), k) };
}

bool EditorBase::hasPanelArt() const
{
    // A panel whose largest scale is zero counts as no art, and the editor falls back to the
    // header.
    return skin.panel != nullptr && skin.panel->maxScale > 0;
}

namespace
{
bool holdsRectangle (const juce::var& value)
{
    // Only the shape is checked: an array of at least four entries, whatever they hold.
    return value.isArray() && value.size() >= 4;
}
} // namespace

juce::Rectangle<int> EditorBase::getContentBounds() const
{
    // Either panel art or a content entry chooses the layout path. Its fallback leaves 12 at the
    // sides and bottom below a 30-pixel header, while the branch below also keeps 12 under the
    // header: for 600 x 400 at scale 1, that is 12, 42, 576, 346.
    if (hasPanelArt() || holdsRectangle (skin.descriptions.lookup ("layout.content")))
        return getLayoutBounds ("content", { 12.0f, 30.0f, (float) (designWidth - 24), (float) (designHeight - 42) });

    // Below the header, with a margin all round.
    const auto area = getDesignArea();
    const auto k = getDesignScale();
    const auto header = scaled (30.0f, k);
    const auto margin = scaled (12.0f, k);

    return { area.getX() + margin,
             area.getY() + header + margin,
             juce::jmax (0, area.getWidth() - 2 * margin),
             juce::jmax (0, juce::jmax (0, area.getHeight() - header) - 2 * margin) };
}

juce::Rectangle<int> EditorBase::getLogoBounds() const
{
    // Unlike the content, the logo needs both panel art and its own layout entry.
    if (hasPanelArt() && holdsRectangle (skin.descriptions.lookup ("layout.logo")))
        return getLayoutBounds ("logo", {});

    // A square of 24 design pixels at the header's right end.
    const auto area = getDesignArea();
    const auto k = getDesignScale();

    // The left edge sits 36 design pixels before the right, leaving 12 beside the 24-pixel square;
    // at scale 1.5 with a 600-wide design, it is 846 from the area's left.
    return { area.getX() + juce::roundToInt (k * (float) (designWidth - 36)),
             area.getY() + scaled (3.0f, k),
             scaled (24.0f, k),
             scaled (24.0f, k) };
}

//==============================================================================
void EditorBase::resized()
{
    // Set before anything below lays out or paints with the skin.
    skin.scale = getDesignScale();
    // The screen-sized copy was made for the old size.
    designAreaArt.clear();

    // A host or the corner resizer may send many sizes in a row: the panel is kept at
    // screen size only once they have stopped for a moment.
    resizing = true;
    // Each call restarts the countdown, so settleSize runs once, 250 ms after the last size of a
    // series.
    settleTimer.startTimer (settleMilliseconds);

    if (aboutPanel != nullptr)
        aboutPanel->setBounds (getLocalBounds());

    if (skin.findImage ("logo") != nullptr)
    {
        // The visibility decided here is what getHeaderLayout later reads to shorten the version
        // box.
        logo.setVisible (true);
        logo.setBounds (getLogoBounds());
    }
    else
    {
        logo.setVisible (false);
    }

    // Last, so the skin's scale and the badge are final when the subclass places its controls.
    layoutControls (getContentBounds());
}

int EditorBase::getControlParameterIndex (juce::Component& component)
{
    // Outside AAX no wrapper asks, so every component answers -1.
    if (processor.wrapperType != juce::AudioProcessor::wrapperType_AAX)
        return -1;

    // The editor's own properties are never consulted.
    for (auto* c = &component; c != this;)
    {
        if (const auto* index = c->getProperties().getVarPointer (controlParameterIndexKey()))
            return (int) *index;

        c = c->getParentComponent();

        if (c == nullptr)
            return -1;
    }

    return -1;
}

void EditorBase::releaseArtImages()
{
    // Every open editor sharing this store loses its decoded pictures too.
    if (skin.store != nullptr)
        for (auto& entry : skin.store->images)
            entry.second->releaseImages();

    designAreaArt.clear();
    // Runs after the store and the screen-sized copy are emptied, so a subclass can drop its own
    // copies in the same step.
    artImagesReleased();

    if (isShowing())
        repaint();
}

void EditorBase::showAbout()
{
    if (aboutPanel == nullptr)
    {
        // Made on the first click and kept; later calls only show it again.
        aboutPanel = std::make_unique<AboutPanel> (identity);
        addChildComponent (*aboutPanel, -1);
    }

    aboutPanel->setBounds (getLocalBounds());
    aboutPanel->setVisible (true);
    // Brought to the front with focus so it covers the controls, the badge included.
    aboutPanel->toFront (true);
}

//==============================================================================
void EditorBase::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);

    if (! hasPanelArt())
    {
        paintHeader (g);
        return;
    }

    // The picture resolution that suits this context, passed on to the panel copy.
    const auto imageScale = skin.getImageScale (g);

    drawBackdrop (g);

    designAreaArt.draw (g, getDesignArea(), imageScale, { skin.panel, skin.lettering }, resizing);
}

void EditorBase::settleSize()
{
    // Stopped first, so the timer fires once per series of sizes.
    settleTimer.stopTimer();

    // A second call, such as the timer after an explicit call, does nothing.
    if (! resizing)
        return;

    resizing = false;

    // Once more with the resampled copy, which replaces the quick one everywhere at once.
    if (hasPanelArt())
        repaint (getDesignArea());
}

EditorBase::HeaderLayout EditorBase::getHeaderLayout() const
{
    const auto area = getDesignArea();
    const auto k = getDesignScale();
    const auto header = scaled (30.0f, k);
    const auto margin = scaled (12.0f, k);
    // Clamped so a very flat design area never gets a header taller than itself.
    const auto headerHeight = juce::jmax (0, juce::jmin (area.getHeight(), header));

    HeaderLayout layout;
    layout.titleFontHeight = 16.0f * k;
    layout.versionFontHeight = 12.0f * k;
    layout.titleBox = { area.getX() + margin, area.getY(), juce::jmax (0, area.getWidth() - 2 * margin), headerHeight };

    // The version and the rule stop 6 design pixels short of the badge; the title may run
    // under it.
    auto left = area.getX() + margin;
    auto width = juce::jmax (0, area.getWidth() - 2 * margin);

    if (logo.isVisible())
    {
        // With the area at x 75, margin 12 and the badge at 639, left is 87, right 633 and width
        // 546; a badge left of the margin pulls left back to it and leaves width 0.
        const auto right = logo.getX() - scaled (6.0f, k);
        left = juce::jmin (left, right);
        width = right - left;
    }

    layout.versionBox = { left, area.getY(), width, headerHeight };
    layout.ruleY = area.getY() + headerHeight;
    layout.ruleLeft = left;
    layout.ruleRight = left + width;
    return layout;
}

void EditorBase::paintHeader (juce::Graphics& g)
{
    const auto layout = getHeaderLayout();

    g.setColour (Palette::text);
    g.setFont (makeBoldFont (layout.titleFontHeight));
    g.drawText (identity.name, layout.titleBox, juce::Justification::centredLeft, true);

    g.setColour (Palette::textDim);
    g.setFont (makeFont (layout.versionFontHeight));
    g.drawText ("v" + identity.versionString, layout.versionBox, juce::Justification::centredRight, true);

    g.setColour (Palette::outline);
    // The rule runs along the header's lower edge, as wide as the version box.
    g.drawHorizontalLine (layout.ruleY, (float) layout.ruleLeft, (float) layout.ruleRight);
}

std::optional<float> EditorBase::getDarkeningClearStop (juce::Rectangle<float> bounds, juce::Rectangle<int> designArea)
{
    // A 1000 x 600 window has a half-diagonal of 583.1, and its 900 x 600 design area one of
    // 540.8; with 2 % added that is 551.6, still short, so the stop is 540.8 / 583.1 = 0.93.
    const auto windowHalfDiagonal = std::hypot (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const auto designHalfDiagonal = std::hypot ((float) designArea.getWidth(), (float) designArea.getHeight()) / 2.0f;

    if (designHalfDiagonal * 1.02f >= windowHalfDiagonal)
        return std::nullopt;

    // Clamped so the stop stays strictly between the gradient's end points at 0 and 1.
    return juce::jlimit (0.001f, 0.999f, designHalfDiagonal / windowHalfDiagonal);
}

void EditorBase::drawBackdrop (juce::Graphics& g)
{
    auto* backdrop = skin.findImage ("backdrop");

    if (backdrop == nullptr)
        return;

    // Without a valid picture at this scale, the plain background stays and nothing darkens.
    const auto& image = backdrop->getImageForScale (skin.getImageScale (g));

    if (! image.isValid())
        return;

    // Tiled from the window's origin at its natural size, so it also fills the letterbox bars
    // around the design area.
    g.setTiledImageFill (image, 0, 0, 1.0f);
    g.fillAll();

    const auto bounds = getLocalBounds().toFloat();
    const auto clearStop = getDarkeningClearStop (bounds, getDesignArea());

    if (! clearStop.has_value())
        return;

    // Nothing darkened inside the design area's half-diagonal, up to 30 % black at the corners.
    const auto centre = bounds.getCentre();
    const auto radius = std::hypot (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    // Radial from the centre, with the window's half-diagonal as radius, so the end colour lands
    // exactly on the corners.
    juce::ColourGradient darkening (juce::Colours::transparentBlack, centre.x, centre.y,
                                    juce::Colour (0x4d000000u), centre.x + radius, centre.y, true);
    darkening.addColour (*clearStop, juce::Colours::transparentBlack);
    g.setGradientFill (darkening);
    g.fillAll();
}

//==============================================================================
juce::Rectangle<float> EditorBase::LogoBadge::getLogoArea (juce::Rectangle<float> bounds, bool isDown)
{
    if (! isDown)
        return bounds;

    // A 24-pixel badge shrinks by 0.96 pixels on every side while pressed.
    const auto inset = 0.04f * bounds.getWidth();
    return { bounds.getX() + inset, bounds.getY() + inset,
             juce::jmax (0.0f, bounds.getWidth() - 2.0f * inset),
             juce::jmax (0.0f, bounds.getHeight() - 2.0f * inset) };
}

void EditorBase::LogoBadge::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Without a skin or a logo picture, the badge draws nothing, not even its focus ring.
    auto* picture = skin != nullptr ? skin->findImage ("logo") : nullptr;

    if (picture == nullptr)
        return;

    const auto area = getLogoArea (getLocalBounds().toFloat(), shouldDrawButtonAsDown);

    if (area.getWidth() > 0.0f && area.getHeight() > 0.0f)
    {
        const auto& image = picture->getImageForScale (skin->getImageScale (g));

        if (image.isValid())
            g.drawImage (image, area, juce::RectanglePlacement::stretchToFit, false);
    }

    // Hover brightens the logo's circle only while it is not pressed.
    if (shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
    {
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.fillEllipse (area);
    }

    if (hasKeyboardFocus (false))
        drawFocusRing (g, area);
}
} // namespace qz
