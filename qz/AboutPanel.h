#pragma once

// Included by qz/EditorBase.h: the about panel is nested in the editor base.

#include <functional>

namespace qz
{
/** The panel that the logo badge shows over the whole editor: the plug-in's name, its
    version, a credit line, a button to the maker's web page and a Close button, drawn in
    the vector look of its own look and feel. */
class EditorBase::AboutPanel : public juce::Component
{
public:
    explicit AboutPanel (const ProductIdentity& identity);
    ~AboutPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The maker's web page from the product's identity; the only address the panel opens. */
    juce::URL getMakerWebPage() const { return makerWebPage; }

    /** The web address as shown: the host name alone. */
    juce::String getMakerWebAddress() const { return makerWebPage.getDomain(); }

    /** Opens the maker's web page; the default browser unless a test replaces it. */
    std::function<void (const juce::URL&)> openWebPage = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

    const juce::Label& getTitleLabel() const noexcept { return titleLabel; }
    const juce::Label& getVersionLabel() const noexcept { return versionLabel; }
    const juce::Label& getCreditLabel() const noexcept { return creditLabel; }
    juce::TextButton& getWebButton() noexcept { return webButton; }
    juce::TextButton& getCloseButton() noexcept { return closeButton; }

private:
    const juce::URL makerWebPage;
    LookAndFeel lookAndFeel;
    juce::Label titleLabel;
    juce::Label versionLabel;
    juce::Label creditLabel;
    juce::TextButton webButton;
    juce::TextButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
} // namespace qz
