#pragma once

#include "qz/Art.h"
#include "qz/ControlProperties.h"
#include "qz/LookAndFeel.h"
#include "qz/Palette.h"
#include "qz/ProductIdentity.h"
#include "qz/ScreenSizedArt.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <optional>
#include <vector>

namespace qz
{
/** The base of a plug-in's editor: its art (the shared cache, the store of its art source
    and its skin), a design area of the design's aspect letterboxed in the window, the
    background (panel art over a backdrop, or a header with the name and version), the
    layout pass, the look and feel, the logo badge that opens the about panel, and the
    answer to the AAX wrapper's question which parameter a control drives.

    A subclass builds its controls in its constructor, calls setUpWindow() last, places its
    controls in layoutControls() and, when it paints, calls EditorBase::paint first.
*/
class EditorBase : public juce::AudioProcessorEditor
{
public:
    class AboutPanel;

    /** The maker's logo in a small button that opens the about panel. */
    struct LogoBadge : public juce::Button
    {
        explicit LogoBadge (const juce::String& name) : juce::Button (name) {}

        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        /** Where the logo is drawn in bounds: inset by 4 % of the width while pressed. */
        static juce::Rectangle<float> getLogoArea (juce::Rectangle<float> bounds, bool isDown);

        /** The editor's skin; not owned. */
        Skin* skin = nullptr;
    };

    EditorBase (juce::AudioProcessor& processor, const ProductIdentity& identity, const ArtSource& artSource,
                int designWidth, int designHeight);

    /** An editor without art: the header, no badge, every control in its vector look. */
    EditorBase (juce::AudioProcessor& processor, const ProductIdentity& identity, int designWidth, int designHeight);

    ~EditorBase() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Under the AAX wrapper, the controlParameterIndexKey() property of the component or
        of its nearest ancestor below the editor; otherwise -1. */
    int getControlParameterIndex (juce::Component& component) override;

    /** Places the subclass's controls in the content rectangle; called last by resized(). */
    virtual void layoutControls (juce::Rectangle<int> contentBounds);

    /** Called by releaseArtImages() after the decoded pictures were dropped. */
    virtual void artImagesReleased();

    /** Makes the window resizable within the design size and 6000 x 6000 and gives it its
        first size from the screen, after every child built so far has taken the editor's
        look and feel. The subclass's constructor calls it last. */
    void setUpWindow();

    /** The first window's size factor for a design: at most 70 % of the smallest usable
        screen height and 90 % of its width, within 1 to 1.5; 1.5 without displays. */
    static float computeInitialScale (int designWidth, int designHeight);

    /** The same for given user areas (those of the primary display and of the display under
        the mouse); areas without a positive size are ignored. */
    static float computeInitialScaleForUserAreas (int designWidth, int designHeight, const std::vector<juce::Rectangle<int>>& userAreas);

    /** The largest rectangle of the design's aspect centred in the window. */
    juce::Rectangle<int> getDesignArea() const;

    /** The design area's width over the design width (1 for a design without size). */
    float getDesignScale() const;

    /** The layout entry of that name (or the fallback), in design pixels, in the window. */
    juce::Rectangle<int> getLayoutBounds (const juce::String& name, juce::Rectangle<float> fallback) const;

    /** The rectangle handed to layoutControls(). */
    juce::Rectangle<int> getContentBounds() const;

    /** Where the logo badge goes. */
    juce::Rectangle<int> getLogoBounds() const;

    /** The header drawn without panel art: boxes for the name and the version and the rule
        under them, in the editor's coordinates. */
    struct HeaderLayout
    {
        juce::Rectangle<int> titleBox;
        juce::Rectangle<int> versionBox;
        int ruleY = 0;
        int ruleLeft = 0;
        int ruleRight = 0;
        float titleFontHeight = 0;
        float versionFontHeight = 0;
    };

    HeaderLayout getHeaderLayout() const;

    /** The proportion of the window's half-diagonal at which the backdrop's darkening
        starts (the design area's half-diagonal); none when the design area fills nearly
        the whole window. */
    static std::optional<float> getDarkeningClearStop (juce::Rectangle<float> bounds, juce::Rectangle<int> designArea);

    /** Drops every decoded picture of the editor's store (shared with every open editor of
        the same art); each decodes again on its next draw. */
    void releaseArtImages();

    /** Ends a live resize: from now on paints copy the panel resampled as the screen
        shows it, made once by the next paint, which this asks for. Called by a timer once
        the size has stayed the same for a moment, and by whoever knows it is final. */
    void settleSize();

    /** Whether a resize is still going on (no settleSize since the last one): paints then
        copy the panel's nearest pixels instead of resampling it at every size on the way. */
    bool isResizing() const noexcept { return resizing; }

    /** Shows the about panel over the whole editor, making it on first use. */
    void showAbout();

    /** The editor's resolved art: its panel picture, descriptions and findImage. */
    Skin& getSkin() noexcept { return skin; }
    const Skin& getSkin() const noexcept { return skin; }

    AboutPanel* getAboutPanel() const noexcept { return aboutPanel.get(); }
    const ProductIdentity& getIdentity() const noexcept { return identity; }
    const LogoBadge& getLogoBadge() const noexcept { return logo; }

protected:
    void drawBackdrop (juce::Graphics& g);

private:
    const ProductIdentity identity;
    std::unique_ptr<AboutPanel> aboutPanel;
    std::shared_ptr<ArtStoreCache> cache;

protected:
    /** The editor's resolved art. Declared after the cache, so it goes first. */
    Skin skin;

private:
    LogoBadge logo;
    LookAndFeel lookAndFeel;
    ScreenSizedArt designAreaArt; // the panel and the lettering as the screen shows them
    bool resizing = true;         // until the first size has settled

    struct SettleTimer : public juce::Timer
    {
        explicit SettleTimer (EditorBase& e) : editor (e) {}
        void timerCallback() override { editor.settleSize(); }
        EditorBase& editor;
    };

    SettleTimer settleTimer { *this };
    int designWidth = 0;
    int designHeight = 0;

    bool hasPanelArt() const;
    void paintHeader (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorBase)
};
} // namespace qz

#include "qz/AboutPanel.h"
