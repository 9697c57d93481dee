/*
 * Provides the graph's zoom controls. ZoomLabel is a tab showing the zoom's magnitude in whole
 * decibels; a typed value goes through ZoomSelector's switch. ZoomLabel2 is a button that moves
 * zoomSlider by dragging, clicking or scrolling, each clamped to the slider's limits. Each label
 * owns its look-and-feel. ZoomLabel_LAF caches the tab as an image and rebuilds it on the first
 * paint after setLabelBounds. Zoom2Label_LAF draws a magnifier at rest and, while highlighted,
 * arrows with the magnitude.
 */
#include "Graph/ZoomSelector.h"
#include "Controls/GlobalParams.h"
#include "Controls/ZephNumberParser.h"
#include "Processor/ZephGuiConstants.h"

#include <cmath>

namespace
{
    // Whole decibels, halves away from zero.
    double wholeDb (double v) { return std::round (v); }
}

juce::String zoomMagnitudeText (double zoom)
{
    // The zoom is negative, so -12.5 rounds to -13 and shows as 13; the int cast comes after
    // rounding.
    return juce::String ((int) std::abs (wholeDb (zoom)));
}

//==============================================================================
ZoomLabel_LAF::ZoomLabel_LAF()
    : labelFont (zephFontPlain->withHeight (11.0f))
{
}

void ZoomLabel_LAF::rebuild (const juce::Label& label)
{
    const auto w = label.getWidth();
    const auto h = label.getHeight();
    // Reset first, so a zero-sized label is left with no image and drawLabel skips the tab.
    background = {};

    if (w <= 0 || h <= 0)
        return;

    const auto s = GlobalParams::getInstance().guiScale;
    // Built at twice the label's size and drawn at scale 0.5, so the rounded corners keep their
    // detail on dense displays; two corners get radius 4 s at GUI scale s.
    background = juce::Image (juce::Image::ARGB, 2 * w, 2 * h, true);
    juce::Graphics g (background);
    g.setColour (ZEPH_BEIGE);

    RoundedCornersRect tab;
    tab.setRadii (4.0f * s, 0.0f, 0.0f, 4.0f * s);
    tab.drawRoundedRectangle (DRAW_OR_FILL::FILL, g, { 0.0f, 0.0f, 2.0f * (float) w, 2.0f * (float) h }, true, false);
}

void ZoomLabel_LAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // setLabelBounds sets the flag; exchange clears and tests it in one step, so each bounds
    // change causes one rebuild.
    if (needsRebuild.exchange (false))
        rebuild (label);

    // While editing, the editor's background shows the tab.
    if (label.isBeingEdited())
        return;

    if (background.isValid())
    {
        // An inactive zoom shows the tab at half opacity; the text is then drawn at full opacity.
        g.setOpacity (active ? 1.0f : 0.5f);
        g.drawImageTransformed (background, juce::AffineTransform::scale (0.5f));
    }

    g.setOpacity (1.0f);
    g.setColour (_ZEPH_BACKGROUND);
    g.setFont (labelFont);
    g.drawText (label.getText(), labelArea, juce::Justification::centred, true);
}

void ZoomLabel_LAF::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor&)
{
    g.setOpacity (active ? 1.0f : 0.5f);

    if (background.isValid())
        g.drawImageTransformed (background, juce::AffineTransform::scale (0.5f));
}

//==============================================================================
ZoomLabel::ZoomLabel()
    : zoomLAF (std::make_unique<ZoomLabel_LAF>())
{
    setLookAndFeel (zoomLAF.get());
    // Editing opens on a double click, and losing focus discards the typed text.
    setEditable (false, true, true);
    setJustificationType (juce::Justification::centred);
}

ZoomLabel::~ZoomLabel()
{
    // The look-and-feel is detached here, while zoomLAF still exists.
    setLookAndFeel (nullptr);
}

void ZoomLabel::setLabelBounds (const float& x, const float& y, const float& w, const float& h, const float&)
{
    // The float bounds are truncated toward zero for the component itself.
    setBounds ((int) x, (int) y, (int) w, (int) h);
    zoomLAF->labelFont = zephFontPlain->withHeight (11.0f * GlobalParams::getInstance().guiScale);
    zoomLAF->labelArea = { x, y, w, h };
    zoomLAF->needsRebuild = true;
    repaint();
}

void ZoomLabel::setLabelColour (const juce::Colour& colour)
{
    zoomLAF->textColour = colour;
}

juce::TextEditor* ZoomLabel::createEditorComponent()
{
    // The returned editor is handed to the Label, which owns it while editing.
    auto* entry = new juce::TextEditor (getName());
    entry->setFont (zoomLAF->labelFont);
    entry->applyFontToAllText (zoomLAF->labelFont);
    entry->setColour (juce::TextEditor::backgroundColourId, ZEPH_BEIGE);
    entry->setColour (juce::TextEditor::textColourId, _ZEPH_BACKGROUND);
    entry->setColour (juce::TextEditor::highlightColourId, TEXT_EDITOR_HIGHLIGHT);
    entry->setColour (juce::TextEditor::highlightedTextColourId, _ZEPH_BACKGROUND);
    entry->setColour (juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha (0.0f));
    entry->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white.withAlpha (0.0f));
    entry->setJustification (juce::Justification::centred);
    return entry;
}

//==============================================================================
ZoomSelector::ZoomSelector()
{
    addAndMakeVisible (zoomSwitch);
    addAndMakeVisible (zoomLabel);
    zoomLabel.addListener (this);
}

ZoomSelector::~ZoomSelector()
{
    zoomLabel.removeListener (this);
}

void ZoomSelector::labelTextChanged (juce::Label* label)
{
    if (label != &zoomLabel)
        return;

    auto text = label->getText();

    // Text that is_NumberZeph does not accept leaves the zoom unchanged.
    if (! is_NumberZeph (text, "dB"))
        return;

    // The switch's range limits the value. A number beyond the end the zoom already stands at
    // changes nothing, so no change comes back to replace what was typed: the label shows the
    // zoom kept.
    zoomSwitch.setValue (-std::abs (text.getDoubleValue()), juce::sendNotificationAsync);
    // The value was made negative, so typing 24 or -24 both ask for -24 dB. The label is then
    // rewritten from the switch's clamped value; 24.4 shows as 24.
    label->setText (zoomMagnitudeText (zoomSwitch.getValue()), juce::dontSendNotification);
}

//==============================================================================
Zoom2Label_LAF::Zoom2Label_LAF()
    : textFont (zephFontPlain->withHeight (11.0f))
{
}

void Zoom2Label_LAF::buildShapes (float W, float H, float s)
{
    arrows.clear();
    // Two triangles whose apexes touch the top and bottom edges, each with its base 5 s inside
    // that edge.
    arrows.addTriangle (12.0f * s, 5.0f * s, W - 12.0f * s, 5.0f * s, 15.0f * s, 0.0f);
    arrows.addTriangle (12.0f * s, H - 5.0f * s, W - 12.0f * s, H - 5.0f * s, 15.0f * s, H);

    magnifier.clear();
    magnifier.addEllipse (15.0f * s, 8.0f * s, 6.0f * s, 6.0f * s);
    magnifier.startNewSubPath (10.0f * s, 17.0f * s);
    magnifier.lineTo (16.0f * s, 12.35f * s);

    iconThickness = s;
    textArea = { 0.0f, 0.0f, W, H };
    textFont = zephFontPlain->withHeight (12.0f * s);
}

void Zoom2Label_LAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool)
{
    g.setColour (textColour);

    // At rest only the magnifier is stroked, at width s; when highlighted, the arrows and the zoom
    // magnitude are drawn.
    if (! highlighted)
    {
        g.strokePath (magnifier, juce::PathStrokeType (iconThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        return;
    }

    g.fillPath (arrows);
    g.setFont (textFont);
    g.drawText (button.getButtonText(), textArea, juce::Justification::centred, true);
}

//==============================================================================
ZoomLabel2::ZoomLabel2()
    : zoomLAF (std::make_unique<Zoom2Label_LAF>())
{
    setLookAndFeel (zoomLAF.get());
}

ZoomLabel2::~ZoomLabel2()
{
    setLookAndFeel (nullptr);
}

void ZoomLabel2::mouseDown (const juce::MouseEvent& e)
{
    lastY = e.position.y;
}

void ZoomLabel2::mouseDrag (const juce::MouseEvent& e)
{
    if (zoomSlider == nullptr)
        return;

    // An upward drag raises the zoom by 0.2 dB per pixel, or 0.02 with shift. From -48, a drag 10
    // pixels up gives d = 2 and a zoom of -46.
    const auto d = (lastY - e.position.y) * (e.mods.isShiftDown() ? 0.02 : 0.2);
    if (d == 0.0)
        return;

    // dragged is set only when a move happens, so a press with no vertical motion is still handled
    // as a click on release.
    dragged = true;
    const auto z = juce::jlimit (lowestZoom, highestZoom, zoomSlider->getValue() + d);
    zoomSlider->setValue (z, juce::sendNotificationSync);
    // lastY follows each event, so d is the motion since the previous drag event.
    lastY = e.position.y;

    const auto magnitude = zoomMagnitudeText (z);
    // The button text changes only when the whole-dB magnitude changes.
    if (magnitude != getButtonText())
    {
        setButtonText (magnitude);
        repaint();
    }
}

void ZoomLabel2::mouseUp (const juce::MouseEvent& e)
{
    if (! dragged && zoomSlider != nullptr)
    {
        const auto shift = e.mods.isShiftDown();
        const auto step = shift ? 10.0 : 1.0;
        // A click in the upper half raises the zoom by 1 dB (10 with shift), and one in the lower
        // half lowers it. Without shift the result is rounded to whole dB: from -47.6, an
        // upper-half click gives -46.6, which rounds to -47.
        auto z = zoomSlider->getValue() + (e.position.y < (float) getHeight() / 2.0f ? step : -step);

        if (! shift)
            z = wholeDb (z);

        zoomSlider->setValue (juce::jlimit (lowestZoom, highestZoom, z), juce::sendNotificationSync);
    }

    // Cleared after every release, so the next press starts as a possible click.
    dragged = false;
}

void ZoomLabel2::mouseExit (const juce::MouseEvent& e)
{
    // dragged is also cleared when the pointer leaves the button.
    dragged = false;
    juce::TextButton::mouseExit (e);
}

void ZoomLabel2::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto time = e.eventTime.toMilliseconds();

    // Events delivered twice, events with a button held, and events with no slider are ignored;
    // only accepted events store their time.
    if (time == lastWheelTime || e.mods.isAnyMouseButtonDown() || zoomSlider == nullptr)
        return;

    lastWheelTime = time;

    auto w = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
    // Reversed wheels are flipped so that the same gesture always moves the zoom the same way.
    if (wheel.isReversed)
        w = -w;

    const auto z = zoomSlider->getValue();
    // The step is taken in proportion of the slider's length, 0.15 per wheel unit and clamped to 0
    // … 1: at proportion 0.5, a wheel amount of 1 goes to 0.65.
    const auto p = juce::jlimit (0.0, 1.0, zoomSlider->valueToProportionOfLength (z) + 0.15 * (double) w);
    auto delta = zoomSlider->proportionOfLengthToValue (p) - z;

    if (e.mods.isShiftDown())
        delta *= 0.1;

    // At either end the clamped proportion gives no change, and nothing is sent.
    if (delta == 0.0)
        return;

    // At least 0.01 away, so that a fine step still moves the zoom.
    const auto moved = z + std::copysign (juce::jmax (std::abs (delta), 0.01), delta);
    // The moved value passes through the slider's snapping before it is set.
    zoomSlider->setValue (zoomSlider->snapValue (moved, juce::Slider::notDragging), juce::sendNotificationAsync);
}
