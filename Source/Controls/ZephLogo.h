#pragma once

// The maker's word mark in the editor's top-right corner: one row while the graph is shown, a
// compact square of two rows while it is hidden. Both layouts are drawn from vector glyphs into
// cached images at twice the pixel density when the owner raises the rebuild flag; a paint
// only draws the selected image at half size.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class MORVANE_LOGO : public juce::Component
{
public:
    enum class LogoVer
    {
        twoRows = 0,
        oneRow = 1
    };

    MORVANE_LOGO() = default;
    ~MORVANE_LOGO() override;

    void paint (juce::Graphics&) override;

    // The word mark's outline in the given layout, scaled by `scale` (at 1, about 87 × 25 units
    // on one row and 50 × 50 on two).
    juce::Path getLogoPath (LogoVer layoutToBuild, const float& scale);

    // Displayed size of each layout at scale 1.
    static constexpr int oneRowWidth = 87, oneRowHeight = 25, twoRowsSize = 50;

    LogoVer layout = LogoVer::oneRow;
    juce::Image oneRowImage;
    juce::Image twoRowsImage;
    std::atomic<bool> needsRebuild { true };

private:
    void rebuild();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MORVANE_LOGO)
};
