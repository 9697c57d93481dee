/*
 * Resizes the target component from a corner grip while keeping the current layout's
 * height-to-width ratio. A press records the starting bounds. Each drag turns the drag distance
 * into a proposal through proposedBounds, then applies it through the constrainer, the component's
 * positioner or setBounds, in that order of preference. A command-press resets to the unscaled
 * size and sets resetClicked, so the rest of that gesture is ignored until release or exit.
 */
#include "Editor/ZephCorner.h"

#include "Processor/ZephGuiConstants.h"

#include <limits>

ZephCorner::ZephCorner (juce::Component* componentToResize, juce::ComponentBoundsConstrainer* boundsConstrainer,
                        int* modeOfLayout)
    : component (componentToResize),
      constrainer (boundsConstrainer),
      layoutMode (modeOfLayout)
{
    trianglePath.setUsingNonZeroWinding (true);
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
}

ZephCorner::~ZephCorner() = default;

juce::Rectangle<int> ZephCorner::proposedBounds (juce::Rectangle<int> original, int dx, int dy, int mode,
                                                 float maxHeight)
{
    const auto q = mode == 0 ? ratioShown : ratioHidden;

    // Whichever of the two proposals is taller wins, so a mostly sideways drag grows the
    // window as well as a mostly downward one.
    const auto w = (float) (original.getWidth() + dx);
    auto h = (float) (original.getHeight() + dy);
    h = juce::jmin (juce::jmax (h, w * q), maxHeight);

    // In the shown layout, dragging a 946×446 window by (100, 0) gives w 1046 and w·q ≈ 493.1, so
    // the height becomes 493 and the width 1046.
    const auto newHeight = juce::jmax (0, (int) h);
    const auto newWidth = juce::jmax (0, (int) (h / q));
    return { original.getX(), original.getY(), newWidth, newHeight };
}

void ZephCorner::resetSize()
{
    if (component != nullptr)
        component->setBounds (component->getX(), component->getY(),
                              mode() == 0 ? restWidthShown : restWidthHidden, restHeight);
}

void ZephCorner::mouseExit (const juce::MouseEvent&)
{
    // Clears the reset gesture's flag, after which drags resize again.
    resetClicked = false;
}

void ZephCorner::mouseDown (const juce::MouseEvent& e)
{
    if (component == nullptr)
        return;

    if (e.mods.isCommandDown())
    {
        resetSize();
        // Keeps the drag and release that follow from resizing or saving again.
        resetClicked = true;

        if (constrainer != nullptr && saveSettings)
            saveSettings();

        return;
    }

    originalBounds = component->getBounds();
}

void ZephCorner::mouseDrag (const juce::MouseEvent& e)
{
    if (resetClicked || component == nullptr)
        return;

    if (e.mods.isCommandDown())
    {
        resetSize();
        return;
    }

    // Without a display (a headless host) only the constrainer limits the size.
    auto maxHeight = std::numeric_limits<float>::max();

    if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        maxHeight = displayFactor * (float) display->userArea.getHeight();

    const auto bounds = proposedBounds (originalBounds, e.getDistanceFromDragStartX(), e.getDistanceFromDragStartY(),
                                        mode(), maxHeight);

    if (constrainer != nullptr)
        constrainer->setBoundsForComponent (component, bounds, false, false, true, true);
    else if (auto* boundsPositioner = component->getPositioner())
        boundsPositioner->applyNewBounds (bounds);
    else
        component->setBounds (bounds);
}

void ZephCorner::mouseUp (const juce::MouseEvent&)
{
    if (resetClicked)
    {
        // The command-press has already saved, so this release skips the save.
        resetClicked = false;
        return;
    }

    // Every plain press and release writes the settings, moved or not.
    if (constrainer != nullptr && saveSettings)
        saveSettings();
}

bool ZephCorner::hitTest (int x, int y)
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Guards the integer division below; in a 20×20 grip the test accepts y from 15 up at x 0 and
    // every y at x 20.
    if (w <= 0)
        return false;

    // The lower-right triangle, widened by a quarter of the height.
    return y >= h - h * x / w - h / 4;
}

void ZephCorner::paint (juce::Graphics& g)
{
    g.setColour (ZEPH_BEIGE);
    g.fillPath (trianglePath);
}
