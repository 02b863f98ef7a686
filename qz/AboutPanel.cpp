/*
 * Builds and lays out the about panel that is nested in the editor base. The constructor fills
 * three centred labels from the product identity. It wires Close to hide the panel and the web
 * button to the replaceable openWebPage hook, and installs the panel's own look and feel, which
 * the destructor detaches again. paint fills the background with an accent strip along the top,
 * and resized centres a column of fixed-height rows.
 */
#include "qz/EditorBase.h"

namespace qz
{
namespace
{
// The column is never wider than this; a narrower panel keeps 12 pixels on each side instead.
constexpr int columnMaxWidth = 300;
// The height of the stacked rows: the Close button ends at 138 + 28 = 166 below the top, so the
// block centres exactly.
constexpr int blockHeight = 166;
} // namespace

EditorBase::AboutPanel::AboutPanel (const ProductIdentity& identity)
    : makerWebPage (identity.makerWebPage),
      webButton (getMakerWebAddress()),
      closeButton ("Close")
{
    setOpaque (true);
    setLookAndFeel (&lookAndFeel);

    titleLabel.setText (identity.name, juce::dontSendNotification);
    titleLabel.setFont (makeBoldFont (26.0f));
    titleLabel.setColour (juce::Label::textColourId, Palette::text);

    versionLabel.setText ("Version " + identity.versionString, juce::dontSendNotification);
    versionLabel.setFont (makeFont (13.0f));
    versionLabel.setColour (juce::Label::textColourId, Palette::textDim);

    creditLabel.setText ("Free, from " + identity.maker + ".", juce::dontSendNotification);
    creditLabel.setFont (makeFont (14.0f));
    creditLabel.setColour (juce::Label::textColourId, Palette::textDim);

    for (auto* label : { &titleLabel, &versionLabel, &creditLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*label);
    }

    // Close hides the panel rather than deleting it.
    closeButton.onClick = [this] { setVisible (false); };

    // Only ever the https page of the identity settings; the outcome is not reported.
    webButton.onClick = [this] {
        const auto page = getMakerWebPage();

        if (page.getScheme() == "https" && openWebPage != nullptr)
            openWebPage (page);
    };

    webButton.setTitle ("Open " + getMakerWebAddress());

    addAndMakeVisible (webButton);
    addAndMakeVisible (closeButton);
}

EditorBase::AboutPanel::~AboutPanel()
{
    // Detaches the member look and feel before that member is destroyed, so the component is not
    // left pointing at it.
    setLookAndFeel (nullptr);
}

void EditorBase::AboutPanel::paint (juce::Graphics& g)
{
    g.fillAll (Palette::background);
    g.setColour (Palette::accentDeep);
    g.fillRect (getLocalBounds().removeFromTop (3));
}

void EditorBase::AboutPanel::resized()
{
    // Panel pixels, not scaled with the editor's design.
    const auto bounds = getLocalBounds();
    // A 200-pixel panel gives a 176-wide column at x = 12; a 400-pixel panel gives 300 at x = 50.
    const auto width = juce::jmin (bounds.getWidth() - 24, columnMaxWidth);
    const auto x = bounds.getX() + (bounds.getWidth() - width) / 2;
    // On a panel shorter than 166 this offset is negative and the block overflows at top and
    // bottom.
    const auto top = bounds.getY() + (bounds.getHeight() - blockHeight) / 2;

    titleLabel.setBounds (x, top, width, 38);
    versionLabel.setBounds (x, top + 38, width, 28);
    creditLabel.setBounds (x, top + 66, width, 28);
    webButton.setBounds (x, top + 106, width, 28);
    closeButton.setBounds (x, top + 138, width, 28);
}
} // namespace qz
