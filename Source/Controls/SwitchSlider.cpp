/*
 * SwitchSlider turns a linear slider into a segmented switch. It keeps its own press and hover
 * state and changes the value only when a press and its release land in the same unselected
 * segment; that change is wrapped in the framework's own mouseDown and mouseUp. The segment
 * rectangles live in the look, and the hover code is written into the look for drawing.
 * SwitchFilterType adds a middle segment and moves a separate filter button over the selected or
 * hovered segment. LikeSwitchSlider and SwitchChannelSlider instead route events to the drag
 * helpers, which move the value by horizontal distance from an anchor.
 */
#include "Controls/SwitchSlider.h"
#include "Controls/GlobalParams.h"
#include "Controls/ZephToggleButton.h"
#include "Processor/ZephGuiConstants.h"

#include <cmath>

SwitchSlider::SwitchSlider (std::unique_ptr<SwitchSlider_LAF> look)
    : switchLAF (std::move (look))
{
    setSliderStyle (juce::Slider::LinearHorizontal);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    // The framework's press, which the click switches run around a change, must never move
    // the value by itself.
    setVelocityBasedMode (false);
    setSliderSnapsToMousePosition (false);

    // The switch owns its look, so the look outlives its use here. The destructor detaches it
    // first.
    setLookAndFeel (switchLAF.get());
}

SwitchSlider::~SwitchSlider()
{
    setLookAndFeel (nullptr);
}

//==============================================================================
bool SwitchSlider::contains (juce::Point<int> p) const
{
    // Any point inside the local bounds counts as a hit, whatever the component's shape.
    return getLocalBounds().contains (p);
}

int SwitchSlider::segmentAt (juce::Point<int> p, bool withMiddle) const
{
    // Left is checked first, so a point in an overlap goes left. Middle is checked only when asked
    // for.
    if (switchLAF->leftRect.rect.contains (p))
        return leftSegment;

    if (withMiddle && switchLAF->middleRect.rect.contains (p))
        return middleSegment;

    if (switchLAF->rightRect.rect.contains (p))
        return rightSegment;

    return noSegment;
}

bool SwitchSlider::isPressedWithPointerInside() const
{
    // lastPointer is updated by takesPress and trackDragHover.
    return pressed && contains (lastPointer);
}

void SwitchSlider::setHoverSegment (int code)
{
    switchLAF->hoverSegment = code;
    repaint();
}

bool SwitchSlider::takesPress (const juce::MouseEvent& e)
{
    // Any modifier key refuses the press. pressed stays false and the caller does nothing more.
    if (e.mods.isAnyModifierKeyDown())
        return false;

    pressed = true;
    lastPointer = e.getPosition();
    return true;
}

void SwitchSlider::trackDragHover (const juce::MouseEvent& e, bool withMiddle)
{
    const auto p = e.getPosition();
    lastPointer = p;
    int& hover = switchLAF->hoverSegment;

    // The hover is cleared only once, on the move that leaves the bounds.
    if (! contains (p))
    {
        if (hovering)
        {
            hovering = false;
            setHoverSegment (noSegment);
        }

        return;
    }

    hovering = true;
    const int segment = segmentAt (p, withMiddle);

    // Gaps between segments and a hover that is already right are ignored.
    if (segment == noSegment || hover == segment)
        return;

    // Hover shows only on the segment where the press began. Pressing left and dragging right
    // clears it, and dragging back to left restores it.
    if (pressedSegment == segment)
        setHoverSegment (segment);
    else if (hover != noSegment)
        setHoverSegment (noSegment);
}

void SwitchSlider::changeValueFramed (const juce::MouseEvent& e, double newValue)
{
    // Synchronous, so that the host gets the value before the framework's release closes the
    // gesture.
    juce::Slider::mouseDown (e);
    setValue (newValue, juce::sendNotificationSync);
    juce::Slider::mouseUp (e);
}

//==============================================================================
void SwitchSlider::mouseMove (const juce::MouseEvent& e)
{
    const int segment = segmentAt (e.getPosition(), false);

    // Between the segments the last hover stays.
    if (segment != noSegment && segment != switchLAF->hoverSegment)
        setHoverSegment (segment);
}

void SwitchSlider::mouseEnter (const juce::MouseEvent& e)
{
    hovering = true;
    // On entry, a pointer anywhere outside the left segment, gaps included, hovers the right one.
    setHoverSegment (segmentAt (e.getPosition(), false) == leftSegment ? leftSegment : rightSegment);
}

void SwitchSlider::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    setHoverSegment (noSegment);
}

void SwitchSlider::mouseDown (const juce::MouseEvent& e)
{
    // The pressed segment defaults to right in the same way.
    if (takesPress (e))
        pressedSegment = segmentAt (e.getPosition(), false) == leftSegment ? leftSegment : rightSegment;
}

void SwitchSlider::mouseDrag (const juce::MouseEvent& e)
{
    trackDragHover (e, false);
}

void SwitchSlider::mouseUp (const juce::MouseEvent& e)
{
    // pressed is cleared first, whatever the release does.
    pressed = false;
    const auto p = e.getPosition();

    if (contains (p))
    {
        // The value is truncated to an int, and only 0 and 1 act.
        const int selected = (int) getValue();
        const bool inLeft = switchLAF->leftRect.rect.contains (p);
        const bool inRight = switchLAF->rightRect.rect.contains (p);

        // A change needs the press and the release in the same unselected segment.
        if (selected == 1)
        {
            // With value 1, a release off the left segment shows the right one as hovered. A press
            // and release both in left sets 0. A press in right and a release in left changes
            // nothing.
            if (! inLeft)
                setHoverSegment (rightSegment);
            else if (pressedSegment == leftSegment)
                changeValueFramed (e, 0.0);
        }
        else if (selected == 0)
        {
            if (! inRight)
                setHoverSegment (leftSegment);
            else if (pressedSegment == rightSegment)
                changeValueFramed (e, 1.0);
        }
    }

    // Reset, so the next release needs a fresh press.
    pressedSegment = noSegment;
}

// Wheel and modifier-key changes are ignored by the click switch.
void SwitchSlider::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
void SwitchSlider::modifierKeysChanged (const juce::ModifierKeys&) {}

void SwitchSlider::valueChanged()
{
    valueChangedCalled = true;

    // The box text is kept current only when the hover box is in use.
    if (showTextBoxOnHover)
        textBox.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void SwitchSlider::setSliderBounds (const float& x, const float& y, const float& w, const float& h)
{
    scale = GlobalParams::getInstance().guiScale;

    // The look is rescaled only when the global scale differs from the one at the last rescale.
    if (scale != lastFontScale)
    {
        lastFontScale = scale;
        switchLAF->rescaleComponent();
    }

    // The bounds are truncated to whole pixels.
    setBounds ((int) x, (int) y, (int) w, (int) h);
}

void SwitchSlider::placeSwitch (float x, float y, float w, float h, bool withCaption)
{
    scale = GlobalParams::getInstance().guiScale;

    if (withCaption)
        zephScaleLabel (descLabel, 12.0f, scale);

    setBounds ((int) x, (int) y, (int) w, (int) h);
}

void SwitchSlider::placeRoundedUp (float x, float y, float w, float h)
{
    // The width is rounded up before both the look and the component get it, so they agree. For
    // example, 99.2 becomes 100.
    const float width = std::ceil (w);
    switchLAF->setSwitchLAFbounds (x, y, width, h);
    placeSwitch (x, y, width, h, true);
}

//==============================================================================
void SwitchSlider::dragSwitchEnter()
{
    if (showTextBoxOnHover)
        textBox.setVisible (true);
}

void SwitchSlider::dragSwitchExit()
{
    if (showTextBoxOnHover)
        textBox.setVisible (false);

    // Closes a gesture that the wheel opened.
    zephEndGesture();
}

void SwitchSlider::dragSwitchDown (const juce::MouseEvent& e)
{
    // The drag is armed only when pressAndAnchor returns true.
    if (pressAndAnchor (e))
        dragArmed = true;
}

void SwitchSlider::dragSwitchDrag (const juce::MouseEvent& e, float sensitivity)
{
    // Drags are ignored until armed and while resetClicked is set.
    if (! dragArmed || resetClicked)
        return;

    currentX = (float) e.x;

    // No width, no scale to drag along.
    if (getWidth() <= 0)
        return;

    // For example, with sensitivity 1, range 0 to 100, width 200 and a 50-pixel move right of the
    // anchor, the value becomes anchor + 25. With Shift and a factor of 0.25 it becomes anchor +
    // 6.25.
    const double f = sensitivity * (e.mods.isShiftDown() ? shiftDragFactor : 1.0f);
    const double span = getMaximum() - getMinimum();
    setValue (anchorValue + (currentX - anchorX) * f * span / getWidth(), juce::sendNotificationAsync);
}

void SwitchSlider::dragSwitchUp (const juce::MouseEvent& e)
{
    // While doubleClicked is set, a release leaves all drag state untouched.
    if (doubleClicked)
        return;

    dragArmed = false;
    resetClicked = false;
    pressed = false;
    shiftDown = ! e.mods.isShiftDown();
    zephEndGesture();
}

//==============================================================================
SwitchFollower::SwitchFollower()
    : SwitchSlider (std::make_unique<SwitchFollower_LAF>())
{
}

void SwitchFollower::setSwitchBounds (const float& x, const float& y, const float& w, const float& h)
{
    placeRoundedUp (x, y, w, h);
}

//==============================================================================
namespace
{
    // Values and segment codes of the filter type: left 0, middle 1, right 2.
    double valueOfSegment (int code)
    {
        // Any code other than middle or right maps to value 0.
        return code == SwitchSlider::middleSegment ? 1.0 : code == SwitchSlider::rightSegment ? 2.0 : 0.0;
    }

    int segmentOfValue (int value)
    {
        switch (value)
        {
            case 0:  return SwitchSlider::leftSegment;
            case 1:  return SwitchSlider::middleSegment;
            case 2:  return SwitchSlider::rightSegment;
            default: return SwitchSlider::noSegment;
        }
    }
}

SwitchFilterType::SwitchFilterType (FILTER_Button& button)
    : SwitchSlider (std::make_unique<SwitchFilterType_LAF>()),
      filterButton (button)
{
    // The filter button follows every value change.
    onValueChange = [this] { placeFilterButton (getValue()); };
}

SwitchFilterType::~SwitchFilterType() = default;

void SwitchFilterType::placeFilterButton (double factor)
{
    const auto& size = switchLAF->thumbRect.rect;
    // For example, switch x 10, segmentWidth 30 and value 2 put the button at x 70. It keeps the
    // switch's y and the thumb's size.
    filterButton.setBounds ((int) ((float) getX() + (float) factor * segmentWidth), getY(), size.getWidth(), size.getHeight());
}

bool SwitchFilterType::onFilterButton (const juce::MouseEvent& e) const
{
    // Both lie in the same parent.
    return filterButton.getBounds().contains (e.getPosition() + getPosition());
}

void SwitchFilterType::keepFilterButtonInPlace()
{
    // While the filter is off the button follows the pointer, so a click turns it on.
    const int hover = switchLAF->hoverSegment;
    // While the filter is on, or nothing is hovered, the button stays at the current value.
    placeFilterButton (filterButton.getToggleState() || hover == noSegment ? getValue() : valueOfSegment (hover));
}

void SwitchFilterType::hoverTo (int code)
{
    // Gaps keep the last hover. The look is written directly here so that the button moves before
    // the repaint.
    if (code == noSegment || code == switchLAF->hoverSegment)
        return;

    switchLAF->hoverSegment = code;
    keepFilterButtonInPlace();
    repaint();
}

void SwitchFilterType::mouseMove (const juce::MouseEvent& e)
{
    hoverTo (segmentAt (e.getPosition(), true));
}

void SwitchFilterType::mouseEnter (const juce::MouseEvent& e)
{
    hovering = true;
    const int segment = segmentAt (e.getPosition(), true);
    // On entry, a gap is treated as the right segment.
    hoverTo (segment != noSegment ? segment : rightSegment);
}

void SwitchFilterType::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
    setHoverSegment (noSegment);
}

void SwitchFilterType::mouseDown (const juce::MouseEvent& e)
{
    if (! takesPress (e))
        return;

    const int segment = segmentAt (e.getPosition(), true);
    pressedSegment = segment != noSegment ? segment : rightSegment;

    // The press is forwarded to the button. buttonPressed makes the release reach it even when the
    // release lands off the button.
    if (onFilterButton (e))
    {
        buttonPressed = true;
        filterButton.mouseDown (e);
    }
}

void SwitchFilterType::mouseDrag (const juce::MouseEvent& e)
{
    trackDragHover (e, true);
}

void SwitchFilterType::mouseUp (const juce::MouseEvent& e)
{
    pressed = false;

    if (onFilterButton (e))
    {
        filterButton.mouseUp (e);
    }
    else if (buttonPressed)
    {
        // The press went to the button but the release lies off it: release the button
        // without a click, so that its gesture is closed.
        filterButton.setState (juce::Button::buttonNormal);
        filterButton.mouseUp (e);
    }

    buttonPressed = false;
    const auto p = e.getPosition();

    if (contains (p))
    {
        // The value is rounded half-to-even to a code, so 1.5 selects right. A value outside 0 to
        // 2 gives noSegment, which matches no segment.
        const int selected = segmentOfValue (ZephLook::roundHalfEven ((float) getValue()));
        const std::pair<int, const juce::Rectangle<int>*> segments[] { { leftSegment, &switchLAF->leftRect.rect },
                                                                        { middleSegment, &switchLAF->middleRect.rect },
                                                                        { rightSegment, &switchLAF->rightRect.rect } };
        bool handled = false;

        // Only the first unselected segment holding the release acts. If the press began there the
        // value changes; otherwise the hover just moves there.
        for (auto [code, rect] : segments)
        {
            if (code == selected || ! rect->contains (p))
                continue;

            if (pressedSegment == code)
                changeValueFramed (e, valueOfSegment (code));
            else
                setHoverSegment (code);

            handled = true;
            break;
        }

        // A release on the selected segment, or in a gap, sets the hover back to the selected
        // segment.
        if (! handled)
            setHoverSegment (selected);
    }

    pressedSegment = noSegment;

    // A press that slid to another segment leaves the hover there, where the next click
    // lands without a move into a new segment.
    keepFilterButtonInPlace();
}

// Double-clicks are ignored.
void SwitchFilterType::mouseDoubleClick (const juce::MouseEvent&) {}

void SwitchFilterType::setSwitchBounds (const float& x, const float& y, const float& w, const float& h)
{
    const float unit = GlobalParams::getInstance().unit;
    // For example, w 96 and unit 2 give a segment 30 wide.
    segmentWidth = w * 0.33333334f - unit;
    switchLAF->setSwitchLAFbounds (x, y, w, h);
    // The component is one unit narrower than the bounds given to the look.
    placeSwitch (x, y, w - unit, h, true);
}

//==============================================================================
LikeSwitchSlider::LikeSwitchSlider (std::unique_ptr<SwitchSlider_LAF> look)
    : SwitchSlider (std::move (look))
{
    // Shift slows dragging and the wheel to a quarter.
    shiftDragFactor = 0.25f;
    shiftWheelFactor = 0.25f;
}

void LikeSwitchSlider::mouseMove (const juce::MouseEvent&) {}
void LikeSwitchSlider::mouseEnter (const juce::MouseEvent&)             { dragSwitchEnter(); }
void LikeSwitchSlider::mouseExit (const juce::MouseEvent&)              { dragSwitchExit(); }
void LikeSwitchSlider::mouseDown (const juce::MouseEvent& e)            { dragSwitchDown (e); }
void LikeSwitchSlider::mouseDrag (const juce::MouseEvent& e)            { dragSwitchDrag (e, dragSensitivity); }
void LikeSwitchSlider::mouseUp (const juce::MouseEvent& e)              { dragSwitchUp (e); }
void LikeSwitchSlider::modifierKeysChanged (const juce::ModifierKeys& m) { MySlider::modifierKeysChanged (m); }

void LikeSwitchSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    MySlider::mouseWheelMove (e, wheel);
}

//==============================================================================
SwitchHold::SwitchHold()
    : LikeSwitchSlider (std::make_unique<SwitchHold_LAF>())
{
}

void SwitchHold::setSwitchBounds (const float& x, const float& y, const float& w, const float& h)
{
    placeRoundedUp (x, y, w, h);
}

SwitchMonitorSpeed::SwitchMonitorSpeed()
    : LikeSwitchSlider (std::make_unique<SwitchMonitorSpeed_LAF>())
{
}

void SwitchMonitorSpeed::setSwitchBounds (const float& x, const float& y, const float& w, const float& h)
{
    placeRoundedUp (x, y, w, h);

    // The range-end labels use a base height of 10 at the switch's scale.
    for (auto* label : { &minValueLabel, &maxValueLabel })
        zephScaleLabel (*label, 10.0f, scale);
}

SwitchZoom::SwitchZoom()
    : LikeSwitchSlider (std::make_unique<SwitchZoom_LAF>())
{
}

void SwitchZoom::setSwitchBounds (const float& x, const float& y, const float& w, const float& h)
{
    // The look gets 2 extra pixels of width. The component gets those 2 pixels less one unit.
    switchLAF->setSwitchLAFbounds (x, y, w + 2.0f, h);
    placeSwitch (x, y, w + 2.0f - GlobalParams::getInstance().unit, h, true);
}

SwitchLookAH::SwitchLookAH()
    : LikeSwitchSlider (std::make_unique<SwitchLAH_LAF>())
{
}

void SwitchLookAH::mouseDown (const juce::MouseEvent& e)
{
    LikeSwitchSlider::mouseDown (e);
    // Repaints so that the look shows the switch's new press state.
    repaint();
}

void SwitchLookAH::mouseUp (const juce::MouseEvent& e)
{
    LikeSwitchSlider::mouseUp (e);
    repaint();
}

void SwitchLookAH::setSwitchBounds (const float& x, const float& y, const float& w, const float& h)
{
    placeRoundedUp (x, y, w, h);
}

//==============================================================================
SwitchChannelSlider::SwitchChannelSlider()
    : SwitchSlider (std::make_unique<SwitchChannelSlider_LAF>())
{
}

SwitchChannelSlider::~SwitchChannelSlider() = default;

void SwitchChannelSlider::mouseMove (const juce::MouseEvent&) {}
void SwitchChannelSlider::mouseEnter (const juce::MouseEvent&)             { dragSwitchEnter(); }
void SwitchChannelSlider::mouseExit (const juce::MouseEvent&)              { dragSwitchExit(); }
void SwitchChannelSlider::mouseDown (const juce::MouseEvent& e)            { dragSwitchDown (e); }
void SwitchChannelSlider::mouseDrag (const juce::MouseEvent& e)            { dragSwitchDrag (e, dragSensitivity); }
void SwitchChannelSlider::mouseUp (const juce::MouseEvent& e)              { dragSwitchUp (e); }
void SwitchChannelSlider::modifierKeysChanged (const juce::ModifierKeys& m) { MySlider::modifierKeysChanged (m); }

void SwitchChannelSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    MySlider::mouseWheelMove (e, wheel);
}

void SwitchChannelSlider::valueChanged()
{
    // The label of the side the balance leans towards stays bright; the other fades to dark
    // at the end of the range.
    const float v = (float) getValue();
    // For example, v 48 gives b 0.5, v ±96 gives 0 and v 0 gives 1. With v −48, the left label
    // stays at 1 and the right one drops to 0.5.
    const float b = juce::jmin (std::abs (1.0f - std::abs (v) / 96.0f), 1.0f);

    leftLabel.channelLAF.brightness = v < 0.0f ? 1.0f : b;
    rightLabel.channelLAF.brightness = v < 0.0f ? b : 1.0f;
    leftLabel.repaint();
    rightLabel.repaint();

    updateText();
    // The base class then records the change and refreshes the hover text.
    SwitchSlider::valueChanged();
}

void SwitchChannelSlider::setSwitchBounds (const float& x, const float& y, const float& w, const float& h)
{
    switchLAF->setSwitchLAFbounds (x, y, w, h);
    // The channel switch places no caption.
    placeSwitch (x, y, w, h, false);
}
