/*
 * Draws a red bar across the input meter column at the threshold's height and turns vertical drags
 * on it into threshold slider values. setMeterBounds must run first. placeThumb turns
 * thresholdValue and the shared zoom into an offset and a hit area, which paint and hitTest then
 * use. A drag maps the pointer back through the same proportion and only sets the slider, leaving
 * the bar where it is.
 */
#include "Graph/ThresholdMonitorThumb.h"
#include "Graph/ZephZoomLaw.h"
#include "Controls/MySlider.h"
#include "Processor/ZephGuiConstants.h"

ThresholdMonitorThumb::ThresholdMonitorThumb (std::atomic<float>& zoom, MySlider* slider)
    : graphZoom (&zoom), thresholdSlider (slider)
{
}

void ThresholdMonitorThumb::setMeterBounds (const float& x, const float& y, const float& w, const float& h)
{
    const auto m = pendingThickness;
    meterBounds[0] = x;
    meterBounds[1] = y;
    meterBounds[2] = w;
    meterBounds[3] = h;
    // The component reaches pendingThickness above and below the column, so meterTop is the
    // column's top in local coordinates.
    setBounds ((int) x, (int) (y - m), (int) w, (int) (h + 2.0f * m));
    meterHeight = h;
    meterTop = m;
}

void ThresholdMonitorThumb::placeThumb()
{
    const auto L = graphZoom->load();
    const auto t = thickness;

    // At a zoom that cannot be drawn the marker keeps its place.
    if (ZephZoom::isDrawable (L))
    {
        // Threshold over zoom is the fraction of the column's height measured down from its top:
        // -6 dB at zoom -60 on a 300-pixel column lands 30 pixels down.
        const auto height = meterHeight * thresholdValue / L;
        translationY = meterTop + height;
        hitRect = { 0.0f, meterTop - 2.0f * t + height, (float) getWidth(), 4.0f * t };
    }

    thumbPath.clear();
    thumbPath.addRoundedRectangle (t / 2.0f, t / 2.0f - 2.0f * t, (float) getWidth() - t, 3.0f * t, 1.5f * t);
    repaint();
}

void ThresholdMonitorThumb::paint (juce::Graphics& g)
{
    if (thicknessChanged.exchange (false))
        thickness = pendingThickness;

    const auto shift = juce::AffineTransform::translation (0.0f, translationY);

    g.setColour (active ? ZEPH_RED : ZEPH_RED.withAlpha ((juce::uint8) 0x66));
    g.fillPath (thumbPath, shift);
    g.setColour (juce::Colours::black);
    g.strokePath (thumbPath, juce::PathStrokeType (thickness), shift);
}

bool ThresholdMonitorThumb::hitTest (int x, int y)
{
    const auto px = (float) x;
    const auto py = (float) y;

    return px >= hitRect.getX() && px < hitRect.getRight()
        && py >= hitRect.getY() - 3.0f && py < hitRect.getBottom() + 3.0f;
}

void ThresholdMonitorThumb::mouseDown (const juce::MouseEvent& e)
{
    // Keeps the pointer's distance to the hit area's top, so the value follows the pointer's
    // movement from the press onwards.
    grabOffset = hitRect.getY() - e.position.y;

    if (thresholdSlider != nullptr)
        thresholdSlider->zephBeginGesture();
}

void ThresholdMonitorThumb::mouseDrag (const juce::MouseEvent& e)
{
    const auto L = graphZoom->load();

    if (thresholdSlider == nullptr || ! ZephZoom::isDrawable (L) || ! (meterHeight > 0.0f))
        return;

    // Measured from 1.5 thicknesses below the top of the hit area, so the value follows the
    // pointer with a constant offset of half a thickness.
    const auto v = L * (1.5f * thickness + (e.position.y + grabOffset) - meterTop) / meterHeight;
    // With thickness 1, meterTop 1, zoom -60 and a 300-pixel column, a hit-area top at y 30 gives
    // -60 × 30.5 / 300 = -6.1 dB, then kept within -60 … 0.
    thresholdSlider->setValue (juce::jlimit (-60.0f, 0.0f, v), juce::sendNotificationAsync);
}

void ThresholdMonitorThumb::mouseUp (const juce::MouseEvent&)
{
    if (thresholdSlider != nullptr)
        thresholdSlider->zephEndGesture();
}
