/*
 * Holds the behaviour shared by the graph's knob-linked handles. Hovering raises the handle's
 * alpha and shows its value label. A double click opens the label's editor, and typed text goes to
 * the linked knob before the label is refilled from the knob's own formatting. The press and wheel
 * helpers keep double-click timing on the knob, so the handle and its knob work as one gesture
 * source.
 */
#include "Graph/ZephHandle.h"
#include "Graph/ZephZoomLaw.h"
#include "Controls/MySlider.h"
#include "Controls/ZephClock.h"
#include "Processor/ZephGuiConstants.h"

#include <cmath>

ZephHandle::ZephHandle (std::atomic<float>& zoom)
    : graphZoom (&zoom)
{
    valueLabel.setColour (juce::Label::textColourId, ZEPH_BEIGE);
    valueLabel.setColour (juce::Label::backgroundColourId, juce::Colours::black.withAlpha ((juce::uint8) 0x1A));
    valueLabel.setColour (juce::TextEditor::outlineColourId, _ZEPH_BACKGROUND.withAlpha ((juce::uint8) 0));
    valueLabel.setColour (juce::TextEditor::focusedOutlineColourId, _ZEPH_BACKGROUND.withAlpha ((juce::uint8) 0));
    valueLabel.setColour (juce::TextEditor::highlightColourId, LINES_COLOUR);
    valueLabel.setColour (juce::TextEditor::textColourId, ZEPH_PINK);
    valueLabel.setColour (juce::TextEditor::highlightedTextColourId, ZEPH_BEIGE);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.addListener (this);
}

ZephHandle::~ZephHandle()
{
    valueLabel.removeListener (this);
}

// t maps to T = 96 (t - 1) dB, so t = 1 is 0 dB and t = 0 is -96 dB. With zoom L = -48 and
// plotSize 300, t = 0.75 gives T = -24 and the point (150, 150); a zoom that cannot be drawn puts
// the point at the top-right corner (300, 0).
juce::Point<float> ZephHandle::kneePoint (float t) const noexcept
{
    const auto T = 96.0f * (t - 1.0f);
    const auto L = graphZoom->load();
    const auto S = plotSize;

    if (! ZephZoom::isDrawable (L))
        return { S, 0.0f };

    return { S * (1.0f - T / L), S * T / L };
}

void ZephHandle::setTextInTextBox()
{
    if (linkedSlider != nullptr)
        valueLabel.setText (linkedSlider->getTextFromValue (linkedSlider->getValue()), juce::dontSendNotification);
}

void ZephHandle::setLabelFont()
{
    zephScaleLabel (valueLabel, 20.0f, scale);
}

void ZephHandle::mouseDoubleClick (const juce::MouseEvent&)
{
    // When the pointer is not over the handle the label is hidden, so it is shown before its
    // editor opens.
    if (! valueLabel.isVisible())
        valueLabel.setVisible (true);

    valueLabel.showEditor();

    // The justification is set here because the editor exists only after showEditor.
    if (auto* editor = valueLabel.getCurrentTextEditor())
        editor->setJustification (juce::Justification::centred);
}

void ZephHandle::labelTextChanged (juce::Label* label)
{
    // The knob's typed-entry rules decide; the label then shows the knob's formatted text.
    if (linkedSlider != nullptr)
        linkedSlider->labelTextChanged (label);

    // Without a linked knob this refill does nothing, and the label keeps the text as typed.
    setTextInTextBox();
}

void ZephHandle::editorShown (juce::Label*, juce::TextEditor& editor)
{
    editor.applyColourToAllText (ZEPH_BEIGE);
    editor.setColour (juce::TextEditor::textColourId, ZEPH_BEIGE);
}

void ZephHandle::editorHidden (juce::Label*, juce::TextEditor&)
{
    // While the pointer is still over the handle it stays lit; otherwise closing the editor
    // returns it to its idle alpha and hides both the handle's label and the knob's text box.
    if (isMouseOver())
        return;

    valueLabel.setVisible (false);

    if (linkedSlider != nullptr)
        linkedSlider->textBox.setVisible (false);

    handleAlpha = idleAlpha;
    repaint();
}

bool ZephHandle::registerHandlePress (const juce::MouseEvent& e)
{
    if (linkedSlider == nullptr)
        return true;

    // The press is compared with the knob's last press stamp, and that stamp is then renewed from
    // ZephClock. A gap under 401 ms marks a double click, which opens no gesture.
    const auto dt = e.eventTime.toMilliseconds() - linkedSlider->lastMouseDownMs;
    linkedSlider->lastMouseDownMs = ZephClock::nowMs();
    linkedSlider->doubleClicked = dt < 401;

    if (! linkedSlider->doubleClicked)
        linkedSlider->zephBeginGesture();

    return linkedSlider->doubleClicked;
}

bool ZephHandle::releaseHandlePress()
{
    // A double-click press opened no gesture, so there is none to close.
    if (linkedSlider == nullptr || linkedSlider->doubleClicked)
        return false;

    linkedSlider->zephEndGesture();
    return true;
}

void ZephHandle::raiseForEdit()
{
    handleAlpha = hoverAlpha;
    valueLabel.setVisible (true);
}

void ZephHandle::mouseEnter (const juce::MouseEvent& e)
{
    if (linkedSlider != nullptr)
        linkedSlider->mouseEnter (e);

    handleAlpha = hoverAlpha;
    valueLabel.setVisible (true);
    repaint();
}

void ZephHandle::mouseExit (const juce::MouseEvent& e)
{
    clearGestureFlags();

    // The knob's exit also closes a gesture the wheel opened.
    if (linkedSlider != nullptr)
        linkedSlider->mouseExit (e);

    handleAlpha = idleAlpha;
    valueLabel.setVisible (false);
    repaint();
}

float ZephHandle::wheelAmount (const juce::MouseWheelDetails& wheel) noexcept
{
    return std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;
}

bool ZephHandle::acceptWheel (const juce::MouseEvent& e)
{
    const auto time = e.eventTime.toMilliseconds();

    // An event with the same millisecond stamp as the last accepted one counts as delivered twice.
    // The stamp is stored only when an event gets past both checks.
    if (time == lastWheelTime)
        return false;

    if (e.mods.isAnyMouseButtonDown())
        return false;

    lastWheelTime = time;
    // The time is stored even without a linked knob, so a duplicate event is still caught after
    // the link is set.
    return linkedSlider != nullptr;
}
