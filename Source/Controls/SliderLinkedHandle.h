#pragma once

// What a slider needs of the graph handle that lights up while the slider is hovered. The
// handle implements it; the slider knows nothing else of the graph.

class SliderLinkedHandle
{
public:
    virtual ~SliderLinkedHandle() = default;

    // The graph is hidden: hovering the slider does not show the handle's value label.
    virtual bool isGraphHidden() const = 0;

    virtual void setHandleAlpha (float alpha) = 0;
    virtual void setValueLabelVisible (bool shouldBeVisible) = 0;
    virtual void repaintHandle() = 0;
};
