/*
 * Builds the popup that holds the monitor-speed switch, its caption and end labels, and an X
 * button. The constructor makes the panel a mouse listener on the switch and both end labels, so
 * their exit and release events reach `mouseExit` and `mouseUp`. Releasing an end label jumps the
 * switch to that end of its range. Leaving the panel's bounds, or clicking the X, hides it and
 * releases the cog without notification. `resized` lays everything out from the global GUI scale
 * and stores the corner radius and line width that `paint` uses.
 */
#include "Editor/ZephSettingsPanel.h"

#include "Controls/GlobalParams.h"
#include "Processor/ZephGuiConstants.h"

ZephSettingsPanel::ZephSettingsPanel (SettingsCogWheelButton& button)
    : settingsButton (button)
{
    monitorSpeedSwitch.textBox.textEntryEnabled = false;

    addAndMakeVisible (monitorSpeedSwitch);
    setOpaque (false);
    // The caption and both end labels are children of the panel, not of the switch, so `resized`
    // places them in panel coordinates.
    addAndMakeVisible (monitorSpeedSwitch.descLabel);
    addAndMakeVisible (monitorSpeedSwitch.minValueLabel);
    addAndMakeVisible (monitorSpeedSwitch.maxValueLabel);

    // The panel hears its switch and the two end labels: leaving one of them for the panel
    // must not close it, and the labels set the range ends.
    monitorSpeedSwitch.addMouseListener (this, true);
    monitorSpeedSwitch.minValueLabel.addMouseListener (this, true);
    monitorSpeedSwitch.maxValueLabel.addMouseListener (this, true);

    // Presses on the caption go to the component beneath it instead of the label.
    monitorSpeedSwitch.descLabel.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (closeButton);
    closeButton.onClick = [this] { close(); };
}

ZephSettingsPanel::~ZephSettingsPanel()
{
    // Undoes the three listener registrations from the constructor before the members are
    // destroyed.
    monitorSpeedSwitch.removeMouseListener (this);
    monitorSpeedSwitch.minValueLabel.removeMouseListener (this);
    monitorSpeedSwitch.maxValueLabel.removeMouseListener (this);
}

void ZephSettingsPanel::close()
{
    // Without notification, so untoggling the cog does not run its click handling again.
    settingsButton.setToggleState (false, juce::dontSendNotification);
    setVisible (false);
}

void ZephSettingsPanel::mouseExit (const juce::MouseEvent& e)
{
    // Events also arrive from the listened-to children, so the position is converted to panel
    // coordinates. In a 200 x 100 panel, leaving the switch at (50, 30) is inside and keeps the
    // panel open; an exit at x = -1 closes it.
    const auto p = e.getEventRelativeTo (this).position;

    if (p.x < 0.0f || p.y < 0.0f || p.x >= (float) getWidth() || p.y >= (float) getHeight())
    {
        setVisible (false);
        settingsButton.setToggleState (false, juce::dontSendNotification);
    }
}

void ZephSettingsPanel::mouseUp (const juce::MouseEvent& e)
{
    // `eventComponent` tells which end label was released; the other listened-to components change
    // nothing here.
    if (e.eventComponent == &monitorSpeedSwitch.minValueLabel)
        monitorSpeedSwitch.setValue (monitorSpeedSwitch.getMinimum(), juce::sendNotificationAsync);
    else if (e.eventComponent == &monitorSpeedSwitch.maxValueLabel)
        monitorSpeedSwitch.setValue (monitorSpeedSwitch.getMaximum(), juce::sendNotificationAsync);
}

void ZephSettingsPanel::visibilityChanged()
{
    // Kept on top only while shown, so a hidden panel gives up its place above its siblings.
    setAlwaysOnTop (isVisible());
}

void ZephSettingsPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Nothing to draw inside an outline wider than the panel.
    if (w <= lineWidth || h <= lineWidth)
        return;

    // Radial gradient centred on the panel, reaching the background colour at the point (w/8,
    // h/2); for w = 400 that is a radius of 150, and beyond it the fill is the background colour.
    g.setGradientFill (juce::ColourGradient (juce::Colour (centreColour), w / 2.0f, h / 2.0f,
                                             _ZEPH_BACKGROUND, w / 8.0f, h / 2.0f, true));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, cornerRadius);

    g.setColour (ZEPH_BEIGE.withAlpha ((juce::uint8) 0x1A));
    // Inset by half the stroke width so the whole outline lies inside the bounds.
    g.drawRoundedRectangle (lineWidth / 2.0f, lineWidth / 2.0f, w - lineWidth, h - lineWidth, cornerRadius, lineWidth);
}

void ZephSettingsPanel::resized()
{
    const auto s = GlobalParams::getInstance().guiScale;
    const auto w = (float) getWidth();
    // Rounded so rows and label widths land on whole pixels; at scale 1.5 the row is 24 and the
    // label width is 45.
    const auto row = (float) juce::roundToInt (16.0f * s);
    const auto labelWidth = (float) juce::roundToInt (30.0f * s);

    // A panel narrower than its margins leaves the switch and the caption without width.
    monitorSpeedSwitch.setSwitchBounds (40.0f * s, 24.0f * s, juce::jmax (0.0f, w - 80.0f * s), row);
    monitorSpeedSwitch.descLabel.setBounds ((int) (34.0f * s), (int) (4.0f * s), juce::jmax (0, (int) (w - 68.0f * s)),
                                            (int) (14.0f * s));

    auto& slow = monitorSpeedSwitch.minValueLabel;
    auto& fast = monitorSpeedSwitch.maxValueLabel;
    slow.setColour (juce::Label::textColourId, ZEPH_BEIGE);
    fast.setColour (juce::Label::textColourId, ZEPH_BEIGE);
    // The slow label ends where the switch starts and the fast label starts where it ends. At
    // scale 1 and w = 300, the switch spans 40 … 260, slow spans 10 … 40 and fast spans 260 … 290.
    slow.setBounds ((int) (40.0f * s - labelWidth), (int) (24.0f * s), (int) labelWidth, (int) row);
    fast.setBounds ((int) (w - 40.0f * s), (int) (24.0f * s), (int) labelWidth, (int) row);

    const auto closeAt = juce::roundToInt (2.0f * s);
    const auto closeSize = juce::roundToInt (16.0f * s);
    closeButton.setBounds (closeAt, closeAt, closeSize, closeSize);

    // Stored for `paint`; until the first layout the defaults 10 and 1 apply.
    cornerRadius = 10.0f * s;
    lineWidth = s;
}

//==============================================================================
ZephSettingsPanel::CloseButton::CloseButton()
    : juce::Button ({})
{
    crossPath.setUsingNonZeroWinding (true);
}

ZephSettingsPanel::CloseButton::~CloseButton() = default;

void ZephSettingsPanel::CloseButton::resized()
{
    // Kept so `paintButton` can scale the stroke width with the GUI.
    scale = GlobalParams::getInstance().guiScale;
    const auto m = 4.0f * scale;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Two separate strokes, inset by `m` from each corner, form the X.
    crossPath.clear();
    crossPath.startNewSubPath (m, m);
    crossPath.lineTo (w - m, h - m);
    crossPath.startNewSubPath (m, h - m);
    crossPath.lineTo (w - m, m);
}

void ZephSettingsPanel::CloseButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted,
                                                  bool shouldDrawButtonAsDown)
{
    // Pressed is drawn at 0xBF alpha, hovered fully opaque, and idle at half alpha.
    if (shouldDrawButtonAsDown)
        g.setColour (ZEPH_BEIGE.withAlpha ((juce::uint8) 0xBF));
    else if (shouldDrawButtonAsHighlighted)
        g.setColour (ZEPH_BEIGE);
    else
        g.setColour (ZEPH_BEIGE.withAlpha ((juce::uint8) 0x80));

    g.strokePath (crossPath, juce::PathStrokeType (2.0f * scale, juce::PathStrokeType::mitered,
                                                   juce::PathStrokeType::butt));
}
