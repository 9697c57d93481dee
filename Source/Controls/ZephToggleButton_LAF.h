#pragma once

// Looks of the toggle buttons. Each renders its "on" and "off" faces once into images at twice
// the button's size and afterwards only draws one of them at half scale, dimmed while pressed
// and while the plug-in is switched off. The base is the text look; the subclasses put an icon
// on the face instead of the text.

#include "Controls/ZephDrawingHelpers.h"
#include "Controls/ZephLookHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>

class ZephTooggleButton_LAF : public juce::LookAndFeel_V4
{
public:
    ZephTooggleButton_LAF();
    ~ZephTooggleButton_LAF() override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;

    // Takes the scale for the next rebuild and marks the images stale; the images take the
    // button's size when they are rebuilt, not w and h.
    virtual void setButtonSize (float w, float h, const float& scale);

    // Rebuilds onImage and offImage for the button's current size.
    virtual void prepareImages (juce::Button& button);

    // Corner radii of the face, recomputed at every rebuild from roundedCorners.
    RoundedCornersRect roundedRect;

    juce::Image onImage;    // drawn while on, and always for a button that cannot toggle
    juce::Image offImage;

    // Rounded corners in the order top-left, top-right, bottom-right, bottom-left; buttons
    // that form a group square their inner corners.
    std::array<bool, 4> roundedCorners { true, true, true, true };

    // The face rectangle in image pixels.
    juce::Rectangle<float> area;

    juce::Path iconPath;
    float scale = 1.0f;

    // False while the plug-in is switched off: the button draws at half opacity.
    bool active = true;

    std::atomic<bool> needsRebuild { true };

protected:
    // The icon looks' rebuild: new images at twice the button's size, `area` and the radii as
    // the base sets them, then each face filled in `faceArea` (the whole image when empty) with
    // the icon painted over it by `drawIcon` in the face's ink colour.
    void paintFaces (juce::Button& button, const std::function<void (juce::Graphics&, juce::Colour ink)>& drawIcon,
                     juce::Rectangle<float> faceArea = {});

    // The image for the button's state.
    const juce::Image& imageFor (const juce::Button& button) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephTooggleButton_LAF)
};

//==============================================================================
// A loudspeaker with two sound arcs.
class AuditionButton_LAF : public ZephTooggleButton_LAF
{
public:
    void prepareImages (juce::Button&) override;
};

// An arrow entering a bracket.
class SideChainButton_LAF : public ZephTooggleButton_LAF
{
public:
    void prepareImages (juce::Button&) override;
};

// Two chain links joined by a bar.
class ChannelLinkButton_LAF : public ZephTooggleButton_LAF
{
public:
    void prepareImages (juce::Button&) override;
};

// A power symbol on a square inset from the button's edge.
class BYPASS_Button_LAF : public ZephTooggleButton_LAF
{
public:
    void prepareImages (juce::Button&) override;
};

// A line that returns on itself, ending in an arrow.
class FeedbackButton_LAF : public ZephTooggleButton_LAF
{
public:
    void prepareImages (juce::Button&) override;
};

// A tab drawn straight onto the button, pointing the other way while the graph is shown.
class ShowGraphButton_LAF : public ZephTooggleButton_LAF
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
};

// Draws nothing: the look of the invisible buttons laid over switches.
class FILTER_Button_LAF : public ZephTooggleButton_LAF
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool, bool) override {}
};
