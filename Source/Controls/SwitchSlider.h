#pragma once

// The switches: sliders that look like a row of segments. Click switches select a value by
// clicking a segment (the follower shape with two, the side-chain filter type with three);
// drag switches show the value in one segment and change it by a sideways drag or the wheel
// (hold, meter speed, zoom, look-ahead time, and the channel balance with its two channel
// labels). Each switch owns its look, which draws it and computes the segment rectangles.

#include "Controls/MySlider.h"
#include "Controls/SwitchDrag_LAF.h"
#include "Controls/SwitchSlider_LAF.h"

#include <memory>

class FILTER_Button;

class SwitchSlider : public MySlider
{
public:
    // Segment codes of the hover and press state.
    enum Segment
    {
        noSegment = 0,
        leftSegment = 1,
        rightSegment = 2,
        middleSegment = 3
    };

    explicit SwitchSlider (std::unique_ptr<SwitchSlider_LAF> look);
    ~SwitchSlider() override;

    //==============================================================================
    // The two-segment click switch: left is value 0, right value 1.
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // Refreshes the value box only for a switch that shows it on hover.
    void valueChanged() override;

    // Takes the GUI scale; when it changed, the look applies its last bounds again.
    void setSliderBounds (const float& x, const float& y, const float& w, const float& h) override;

    // Places the switch and its look at the given scaled rectangle.
    virtual void setSwitchBounds (const float& x, const float& y, const float& w, const float& h) = 0;

    //==============================================================================
    // True while a press on the switch is held and the pointer is inside it; the looks dim
    // the pressed segment only then.
    bool isPressedWithPointerInside() const;

    bool dragArmed = false;
    bool showTextBoxOnHover = false;
    std::unique_ptr<SwitchSlider_LAF> switchLAF;
    bool hovering = false;
    int pressedSegment = noSegment;

    // The pointer at the last press or drag, in switch pixels.
    juce::Point<int> lastPointer;

protected:
    bool contains (juce::Point<int> p) const;

    // The segment whose hit rectangle holds p: left, then middle (when asked), then right.
    int segmentAt (juce::Point<int> p, bool withMiddle) const;

    // A press that the click switches take: not with shift, control, alt or command.
    bool takesPress (const juce::MouseEvent&);

    // Hover while dragging: a segment lights only when the press began in it.
    void trackDragHover (const juce::MouseEvent&, bool withMiddle);

    void setHoverSegment (int code);

    // Sets the value inside the framework's own press and release, which open and close the
    // drag notification and with it the host gesture.
    void changeValueFramed (const juce::MouseEvent&, double newValue);

    // The drag-switch behaviour, shared by the drag switches and the channel switch.
    void dragSwitchEnter();
    void dragSwitchExit();
    void dragSwitchDown (const juce::MouseEvent&);
    void dragSwitchDrag (const juce::MouseEvent&, float sensitivity);
    void dragSwitchUp (const juce::MouseEvent&);

    // A wheel step of a switch moves the value by at least 0.01.
    double minimumWheelStep() const override { return 0.01; }

    // Caption font for the scale, and the bounds truncated.
    void placeSwitch (float x, float y, float w, float h, bool withCaption);

    // Switch and look at the width rounded up to a whole pixel, with the caption font.
    void placeRoundedUp (float x, float y, float w, float h);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchSlider)
};

//==============================================================================
// Envelope-follower shape: straight (0) or curved (1).
class SwitchFollower : public SwitchSlider
{
public:
    SwitchFollower();
    void setSwitchBounds (const float& x, const float& y, const float& w, const float& h) override;
};

//==============================================================================
// Side-chain filter type: high-pass (0), band-pass (1), low-pass (2). The filter on/off button
// rides on the selected segment and takes presses that land on it: with the filter off,
// clicking a segment turns the filter on and selects it; with it on, clicking the selected
// segment turns it off and clicking another selects that one.
class SwitchFilterType : public SwitchSlider
{
public:
    explicit SwitchFilterType (FILTER_Button& filterButton);
    ~SwitchFilterType() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    void setSwitchBounds (const float& x, const float& y, const float& w, const float& h) override;

    // Puts the filter button where a click must find it: on the selected segment while the
    // filter is on, under the hovered segment while it is off. The button calls it when the
    // filter is switched, which may happen while the pointer rests on a segment.
    void keepFilterButtonInPlace();

    // Horizontal step between two segments.
    float segmentWidth = 0.0f;

    FILTER_Button& filterButton;

private:
    // Moves the filter button onto the segment of the given value (0, 1 or 2).
    void placeFilterButton (double factor);

    void hoverTo (int code);
    bool onFilterButton (const juce::MouseEvent&) const;

    // The press went to the filter button; its release must too.
    bool buttonPressed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchFilterType)
};

//==============================================================================
// A switch changed by dragging sideways or by the wheel.
class LikeSwitchSlider : public SwitchSlider
{
public:
    explicit LikeSwitchSlider (std::unique_ptr<SwitchSlider_LAF> look);

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // Fraction of the range that a drag across the switch's width covers.
    float dragSensitivity = 0.4f;
};

class SwitchHold : public LikeSwitchSlider
{
public:
    SwitchHold();
    void setSwitchBounds (const float& x, const float& y, const float& w, const float& h) override;
};

class SwitchMonitorSpeed : public LikeSwitchSlider
{
public:
    SwitchMonitorSpeed();
    void setSwitchBounds (const float& x, const float& y, const float& w, const float& h) override;
};

class SwitchZoom : public LikeSwitchSlider
{
public:
    SwitchZoom();
    void setSwitchBounds (const float& x, const float& y, const float& w, const float& h) override;
};

// Look-ahead time; its look draws the pressed state from the switch's own press flag.
class SwitchLookAH : public LikeSwitchSlider
{
public:
    SwitchLookAH();
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void setSwitchBounds (const float& x, const float& y, const float& w, const float& h) override;
};

//==============================================================================
// Channel balance: a drag switch at a fixed sensitivity whose two channel labels fade with
// the balance, the one it leans towards staying bright.
class SwitchChannelSlider : public SwitchSlider
{
public:
    SwitchChannelSlider();
    ~SwitchChannelSlider() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;
    void valueChanged() override;

    void setSwitchBounds (const float& x, const float& y, const float& w, const float& h) override;

    static constexpr float dragSensitivity = 0.25f;

    ChannelSliderLabel leftLabel;
    ChannelSliderLabel rightLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchChannelSlider)
};
