#pragma once

// Common base of the graph's handles: each edits one knob, lights up while it or its knob is
// hovered, and owns a value label that shows the knob's text and takes typed values.

#include "Controls/SliderLinkedHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class MySlider;

class ZephHandle : public juce::Component,
                   public juce::Label::Listener,
                   public juce::SettableTooltipClient,
                   public SliderLinkedHandle
{
public:
    explicit ZephHandle (std::atomic<float>& zoom);
    ~ZephHandle() override;

    virtual void updateHandle() = 0;

    // The value label shows the linked knob's text for its current value.
    void setTextInTextBox();

    // Hovering lights the handle and its knob and shows the value; leaving undoes that, ends
    // a gesture the wheel opened and forgets the handle's own gesture state.
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    // What the linked knob asks of the handle while the knob is hovered.
    bool isGraphHidden() const override { return graphHidden; }
    void setHandleAlpha (float alpha) override { handleAlpha = alpha; }
    void setValueLabelVisible (bool shouldBeVisible) override { valueLabel.setVisible (shouldBeVisible); }
    void repaintHandle() override { repaint(); }

    // Knee point in plot coordinates for a normalised threshold t: 0 dB is the top-right
    // corner of the plot, the zoom its bottom-left.
    juce::Point<float> kneePoint (float t) const noexcept;

    static constexpr float idleAlpha = 0.4f;

    std::atomic<float>* graphZoom;
    MySlider* linkedSlider = nullptr;
    juce::Label valueLabel;
    float handleAlpha = idleAlpha;
    float edgeFade = 1.0f;
    float hoverAlpha = 1.0f;
    float scale = 1.0f;
    float plotSize = 300.0f;
    float plotOffset = 45.0f;
    bool graphHidden = false;

protected:
    // Press timing shared by the threshold and ratio handles, kept on the knob: returns true
    // for a double click (which only opens the value editor); otherwise opens the knob's
    // gesture.
    bool registerHandlePress (const juce::MouseEvent&);

    // The release of such a press: nothing after a double click; otherwise closes the knob's
    // gesture and returns true for the handle to clear its press state.
    bool releaseHandlePress();

    // Raises the handle to its hover alpha and shows its value (first drag or wheel event).
    void raiseForEdit();

    // The handle's own drag and wheel flags, cleared when the pointer leaves.
    virtual void clearGestureFlags() {}

    // Wheel movement: the larger axis, horizontal counted right to left.
    static float wheelAmount (const juce::MouseWheelDetails&) noexcept;

    // A wheel event that was delivered twice or comes with a mouse button down is ignored.
    bool acceptWheel (const juce::MouseEvent&);

    void setLabelFont();

    juce::int64 lastWheelTime = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephHandle)
};
