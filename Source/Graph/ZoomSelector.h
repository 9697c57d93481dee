#pragma once

// The zoom widgets: below the plot the zoom switch with an editable label on its left, and,
// under the meters while the graph is hidden, a small button that shows the zoom's magnitude
// and changes it by drag, click or wheel.

#include "Controls/SwitchSlider.h"
#include "Controls/ZephDrawingHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

// The zoom's magnitude in whole decibels, halves away from zero: the text of both readouts,
// the typed entry's and the button's.
juce::String zoomMagnitudeText (double zoom);

//==============================================================================
// A beige tab rounded on its left side, with the zoom in dark text.
class ZoomLabel_LAF : public juce::LookAndFeel_V4
{
public:
    ZoomLabel_LAF();

    void drawLabel (juce::Graphics&, juce::Label&) override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

    juce::Rectangle<float> labelArea;
    juce::Colour textColour { juce::Colours::transparentBlack };
    std::atomic<bool> needsRebuild { true };
    juce::Font labelFont;
    juce::Image background;
    std::atomic<bool> active { true };

private:
    void rebuild (const juce::Label&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomLabel_LAF)
};

// The typed zoom entry: edited by a double click, an edit is lost with the focus.
class ZoomLabel : public juce::Label
{
public:
    ZoomLabel();
    ~ZoomLabel() override;

    // The fifth argument is not used.
    void setLabelBounds (const float& x, const float& y, const float& w, const float& h, const float&);
    void setLabelColour (const juce::Colour&);

    std::unique_ptr<ZoomLabel_LAF> zoomLAF;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomLabel)
};

//==============================================================================
class ZoomSelector : public juce::Component,
                     private juce::Label::Listener
{
public:
    ZoomSelector();
    ~ZoomSelector() override;

    // A committed edit of the zoom label: a number (with or without "dB") sets the zoom to its
    // negative magnitude; anything else changes nothing.
    void labelTextChanged (juce::Label*) override;

    SwitchZoom zoomSwitch;
    ZoomLabel zoomLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomSelector)
};

//==============================================================================
// A magnifier at rest; while hovered, the zoom's magnitude between an up and a down arrow.
class Zoom2Label_LAF : public juce::LookAndFeel_V4,
                       public RoundedCornersRect
{
public:
    Zoom2Label_LAF();

    void drawButtonText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}

    // The arrows, the magnifier and the font for a button of w x h pixels at GUI scale s.
    void buildShapes (float w, float h, float s);

    juce::Path arrows;
    juce::Path magnifier;
    float iconThickness = 1.0f;
    juce::Rectangle<float> textArea;
    juce::Colour textColour { juce::Colours::transparentBlack };
    juce::Font textFont;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zoom2Label_LAF)
};

class ZoomLabel2 : public juce::TextButton
{
public:
    ZoomLabel2();
    ~ZoomLabel2() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    static constexpr double lowestZoom = -90.0;
    static constexpr double highestZoom = -6.0;

    bool dragged = false;
    std::unique_ptr<Zoom2Label_LAF> zoomLAF;
    juce::int64 lastWheelTime = 0;
    float lastY = 0.0f;
    SwitchZoom* zoomSlider = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomLabel2)
};
