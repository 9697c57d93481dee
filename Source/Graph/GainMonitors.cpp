/*
 * Draws the editor's gain meters: input, output and gain-reduction bars for up to two channels,
 * with grid rulers and peak labels. The component registers itself with the processor on
 * construction and withdraws on destruction. While it is visible, a vertical-blank callback runs
 * `refresh`. Each refresh takes the frames the processor's feed owes, merged per channel, and
 * moves each meter. It updates a peak label when its peak changes and repaints only the strip each
 * bar end swept. `paint` draws the tracks through `background`, then fills the level bars with a
 * zoom-dependent gradient and the reduction bars in red.
 */
#include "Graph/GainMonitors.h"
#include "Graph/ZephZoomLaw.h"
#include "Controls/GlobalParams.h"
#include "Processor/PluginProcessor.h"

#include <cmath>
#include <utility>

//==============================================================================
void LevelLabelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The label is opaque, so the whole area is filled before the text is drawn.
    g.fillAll (_ZEPH_BACKGROUND);
    g.setFont (label.getFont());
    g.setColour (label.findColour (juce::Label::textColourId));
    g.drawText (label.getText(), label.getLocalBounds(), juce::Justification::centred, true);
}

juce::Font LevelLabelLookAndFeel::getLabelFont (juce::Label& label)
{
    // The font and border come from the label itself, not from look-and-feel defaults.
    return label.getFont();
}

juce::BorderSize<int> LevelLabelLookAndFeel::getLabelBorderSize (juce::Label& label)
{
    return label.getBorderSize();
}

//==============================================================================
LevelLabel::LevelLabel (const float& reset)
    : peak (reset), resetValue (reset)
{
    setLookAndFeel (&look);
    setColour (juce::Label::backgroundColourId, juce::Colour (0xFF282B2D));
    setOpaque (true);
}

LevelLabel::~LevelLabel()
{
    // Detaches the look-and-feel before the member it points to is destroyed.
    setLookAndFeel (nullptr);
}

void LevelLabel::mouseDown (const juce::MouseEvent&)
{
    // A click clears the peak and the clip latch, and restores the idle text colour. A reset value
    // below -99 shows as "-INF".
    peak.store (resetValue);
    clipped.store (false);
    setColour (juce::Label::textColourId, active ? ZEPH_BEIGE : INACTIVE_BUTTON);
    setText (resetValue < -99.0f ? juce::String ("-INF") : juce::String (resetValue, 1), juce::dontSendNotification);
}

//==============================================================================
GainMonitor_Ruler::GainMonitor_Ruler (std::atomic<float>& zoom, std::atomic<float>& gridStep, std::atomic<int>& numChannels)
    : graphZoom (&zoom), graphGridStep (&gridStep), channelCount (numChannels.load())
{
    // The ruler lets clicks through to the components beneath it.
    setInterceptsMouseClicks (false, false);
    buildGradient();
}

void GainMonitor_Ruler::setRulerBounds (const float& x, const float& y, const float& w, const float& h)
{
    const auto s = GlobalParams::getInstance().guiScale;
    scale = s;
    // The line span and the ruler's height both leave out one scale unit at the bottom.
    lineSpan = h - s;
    setBounds ((int) x, (int) y, (int) w, (int) (h - s));
    lineThickness = 0.5f * s;
    baseLine = 300.0f * s;
    buildGradient();
    // The geometry changed, so lines drawn earlier no longer match.
    lines.invalidate();
}

void GainMonitor_Ruler::buildGradient()
{
    const auto line = LINES_COLOUR;
    // The gradient runs across the width, with at least 1 pixel so it never has zero length. Both
    // ends are transparent.
    lineGradient = juce::ColourGradient (line.withAlpha ((juce::uint8) 0), 0.0f, 0.0f,
                                         line.withAlpha ((juce::uint8) 0), (float) juce::jmax (1, getWidth()), 0.0f, false);

    // Solid over each bar, fading out between and beside them.
    if (channelCount == 2)
    {
        lineGradient.addColour (0.25, line.withAlpha ((juce::uint8) 0xBF));
        lineGradient.addColour (0.5, line.withAlpha ((juce::uint8) 0));
        lineGradient.addColour (0.75, line.withAlpha ((juce::uint8) 0xBF));
    }
    else
    {
        lineGradient.addColour (0.5, line.withAlpha ((juce::uint8) 0xBF));
    }
}

void GainMonitor_Ruler::paint (juce::Graphics& g)
{
    const auto L = graphZoom->load();
    const auto width = (float) getWidth();

    // The list holds every value the drawing below depends on; the width comes with the bounds.
    lines.draw (g, getLocalBounds(),
                { (double) L, (double) graphGridStep->load(), (double) lineSpan, (double) baseLine, (double) lineThickness },
                [&] (juce::Graphics& pg)
    {
        pg.setGradientFill (lineGradient);

        // 0 dB at baseLine - lineSpan, the zoom at baseLine.
        ZephZoom::forEachGridLevel (*graphZoom, *graphGridStep, [&] (float d)
        {
            // With a zoom of -60, a -30 dB line lands halfway up, at baseLine − lineSpan/2.
            const auto y = baseLine + lineSpan * (d - L) / L;
            pg.drawLine (0.0f, y, width, y, lineThickness);
        });
    });
}

//==============================================================================
GainMonitors::GainMonitors (ZephTeskAudioProcessor& p, std::atomic<int>& channels,
                            std::atomic<float>& zoom, std::atomic<float>& gridStep)
    : processor (p),
      inputMeters { MonitorGraph (zoom, levelLabels[0].peak), MonitorGraph (zoom, levelLabels[0].peak) },
      outputMeters { MonitorGraph (zoom, levelLabels[1].peak), MonitorGraph (zoom, levelLabels[1].peak) },
      grMeters { GR_MonitorGraph (zoom, levelLabels[2].peak), GR_MonitorGraph (zoom, levelLabels[2].peak) },
      numChannels (&channels),
      rulers { GainMonitor_Ruler (zoom, gridStep, channels), GainMonitor_Ruler (zoom, gridStep, channels),
               GainMonitor_Ruler (zoom, gridStep, channels) },
      graphZoom (&zoom)
{
    for (auto& ruler : rulers)
        addAndMakeVisible (ruler);

    for (auto& caption : captionLabels)
        caption.setColour (juce::Label::textColourId, captionColour);

    updateBarGradient (zoom.load());

    // The processor keeps a raw pointer to this component; the destructor clears it only if it
    // still points here.
    processor.gainMonitors = this;
    processor.gainMonitorsActive.store (true);
}

GainMonitors::~GainMonitors()
{
    // The audio thread only reads the flag and fills the processor's own feed, so clearing
    // the registration is all it takes to let this component go.
    if (processor.gainMonitors == this)
    {
        processor.gainMonitorsActive.store (false);
        processor.gainMonitors = nullptr;
    }

    // Drops the vertical-blank callback so it cannot reach a destroyed component.
    refreshAttachment = {};
}

int GainMonitors::channelsShown() const noexcept
{
    // Clamped because each meter kind holds only two channels.
    return juce::jlimit (0, 2, numChannels->load());
}

void GainMonitors::restartMonitors()
{
    for (int ch = 0; ch < channelsShown(); ++ch)
    {
        inputMeters[ch].resetMonitor();
        outputMeters[ch].resetMonitor();
        grMeters[ch].resetMonitor();
    }

    processor.gainMonitorsFeed.generation.changedSince (feedGeneration);
    processor.gainMonitorsFeed.discardPending();
    repaint();
}

void GainMonitors::visibilityChanged()
{
    if (isVisible())
    {
        // Each showing starts the meters afresh. The callback exists only while the component is
        // visible, so `refresh` never runs while it is hidden.
        restartMonitors();

        if (refreshAttachment.isEmpty())
            refreshAttachment = juce::VBlankAttachment (this, [this] { refresh(); });
    }
    else if (! refreshAttachment.isEmpty())
    {
        refreshAttachment = {};
    }
}

void GainMonitors::refresh()
{
    // The processor was prepared again (new rate or layout): start afresh.
    if (processor.gainMonitorsFeed.generation.changedSince (feedGeneration))
        restartMonitors();

    // A non-positive elapsed time means this blank brings nothing to do.
    const auto elapsed = pacer.accept (ZephDisplayClock::nowMs());
    if (elapsed <= 0.0)
        return;

    // A pause lasts while stop-when-idle is set; clearing it resumes on the next blank.
    if (paused)
    {
        if (stopWhenIdle.load())
            return;

        paused = false;
    }

    // `frames` is the elapsed time in display frames, for the meters' motion; `owed` is how many
    // feed frames to consume.
    const auto frames = (float) (elapsed * ZephFramePacer::framesPerMs);
    const auto owed = pacer.owe (elapsed);

    if (owed > 0)
    {
        for (int ch = 0; ch < channelsShown(); ++ch)
        {
            // The frames owed, merged into one: highest levels, deepest reduction.
            float values[3];
            processor.gainMonitorsFeed.take (ch, owed, values);

            // The old ends let `repaintMove` bound the area each bar swept.
            const juce::Point<float> oldEnds[] { inputMeters[ch].getEnd(), outputMeters[ch].getEnd(), grMeters[ch].getEnd() };

            inputMeters[ch].updateMonitor (values[0], frames);
            // Reading and clearing the flag in one step updates the label once per change.
            if (std::exchange (inputMeters[ch].peakChanged, false))
                updateGainLabel (levelLabels[0]);

            outputMeters[ch].updateMonitor (values[1], frames);
            if (std::exchange (outputMeters[ch].peakChanged, false))
                updateGainLabel (levelLabels[1]);

            grMeters[ch].updateMonitor (values[2], 0.0f);
            if (std::exchange (grMeters[ch].peakChanged, false))
            {
                const auto P = levelLabels[2].peak.load();
                // Reduction shows two decimals above -10, one above -100, and whole numbers above
                // -180: -3.456 gives "-3.46" and -150 gives "-150". At -180 or below it shows
                // "-inf".
                const auto text = P > -10.0f  ? juce::String (P, 2)
                                : P > -100.0f ? juce::String (P, 1)
                                : P > -180.0f ? juce::String (juce::roundToInt (P))
                                              : juce::String ("-inf");
                levelLabels[2].setText (text, juce::dontSendNotification);
            }

            repaintMove (inputMeters[ch], oldEnds[0]);
            repaintMove (outputMeters[ch], oldEnds[1]);
            repaintMove (grMeters[ch], oldEnds[2]);
        }
    }

    // Only the level bars decide the idle pause; the reduction bars are not checked.
    if (stopWhenIdle.load() && levelBarsAtRest())
        paused = true;
}

void GainMonitors::repaintMove (const GR_MonitorGraph& bar, juce::Point<float> oldEnd)
{
    // The fixed end stays; what is drawn runs from it to the moving end, cut at the edges.
    const auto height = (float) getHeight();
    const auto fixedY = bar.getStartY();
    auto shown = [&] (float endY) { return juce::jlimit (0.0f, height, endY); };

    // A bar of zero length counts as sitting at its fixed end.
    const auto before = oldEnd == bar.getStart() ? fixedY : shown (oldEnd.y);
    const auto after = bar.getEnd() == bar.getStart() ? fixedY : shown (bar.getEndY());

    if (before == after && oldEnd.x == bar.getEndX())
        return;

    // One pixel more on every side for the anti-aliased edges.
    const auto half = barThickness / 2.0f;
    // For an end at x = 50 and a bar thickness of 4, the columns 47 … 53 are repainted.
    const auto left = (int) std::floor (bar.getEndX() - half) - 1;
    const auto right = (int) std::ceil (bar.getEndX() + half) + 1;
    const auto top = (int) std::floor (juce::jmin (before, after)) - 1;
    const auto bottom = (int) std::ceil (juce::jmax (before, after)) + 1;

    repaint (juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom));
}

bool GainMonitors::levelBarsAtRest() const noexcept
{
    // Y grows downward, so an end above `restLine` means the bar still shows a level.
    for (int ch = 0; ch < channelsShown(); ++ch)
        if (inputMeters[ch].barEnd.y < restLine || outputMeters[ch].barEnd.y < restLine)
            return false;

    return true;
}

void GainMonitors::updateGainLabel (LevelLabel& label)
{
    const auto v = label.peak.load();
    const auto magnitude = std::abs (v);

    // Two decimals below 10, one below 100, whole numbers up to 180, and "INF" or "-INF" from
    // there.
    const auto text = magnitude < 10.0f   ? juce::String (v, 2)
                    : magnitude < 100.0f  ? juce::String (v, 1)
                    : magnitude >= 180.0f ? juce::String (v < 0.0f ? "-INF" : "INF")
                                          : juce::String (juce::roundToInt (v));
    label.setText (text, juce::dontSendNotification);

    // Any positive peak latches the label red until a click on it resets it.
    if (v > 0.0f && ! label.clipped.load())
    {
        label.clipped.store (true);
        label.setColour (juce::Label::textColourId, ZEPH_RED);
    }
}

void GainMonitors::updateBarGradient (float zoom)
{
    // A zoom that cannot be drawn keeps the previous gradient.
    if (! ZephZoom::isDrawable (zoom))
        return;

    const auto H = gradientLength;
    // Red at `gradientLength`, green at a point that moves with the zoom, and yellow halfway
    // between.
    barGradient = juce::ColourGradient (ZEPH_RED, 0.0f, H, ZEPH_GREEN.withAlpha ((juce::uint8) 0xBF), 0.0f,
                                        H * -684.00006f / zoom, false);
    barGradient.addColour (0.5, ZEPH_YELLOW);

    // The bars change colour along their whole length, and a new zoom moves the rulers' lines.
    repaint();
}

void GainMonitors::setGradientLength (float length)
{
    gradientLength = length;
    updateBarGradient (graphZoom->load());
}

void GainMonitors::paint (juce::Graphics& g)
{
    const auto channels = channelsShown();

    // The bars' x positions are part of what the background depends on.
    auto trackKey = [this] (const GR_MonitorGraph& bar) { return (double) bar.track.getStartX(); };

    // Every value the background lambda reads is in this list.
    background.draw (g, getLocalBounds(),
                     { (double) channels, (double) trackThickness, (double) inputMeters[0].track.getStartY(),
                       (double) inputMeters[0].track.getEndY(), (double) grMeters[0].track.getEndY(),
                       trackKey (inputMeters[0]), trackKey (inputMeters[1]), trackKey (outputMeters[0]),
                       trackKey (outputMeters[1]), trackKey (grMeters[0]), trackKey (grMeters[1]) },
                     [this, channels] (juce::Graphics& pg)
    {
        pg.fillAll (_ZEPH_BACKGROUND);
        pg.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1A));

        // Input and output tracks first, then the reduction tracks.
        for (int ch = 0; ch < channels; ++ch)
        {
            pg.drawLine (inputMeters[ch].track, trackThickness);
            pg.drawLine (outputMeters[ch].track, trackThickness);
        }

        for (int ch = 0; ch < channels; ++ch)
            pg.drawLine (grMeters[ch].track, trackThickness);
    });

    // The bars are vertical strokes with flat ends: filled as rectangles they cover what the
    // strokes would, without building a path for each on every frame.
    auto fillBar = [&g, this] (const juce::Line<float>& bar)
    {
        const auto top = juce::jmin (bar.getStartY(), bar.getEndY());
        const auto bottom = juce::jmax (bar.getStartY(), bar.getEndY());

        // A bar of zero length fills nothing.
        if (bottom > top)
            g.fillRect (juce::Rectangle<float> (bar.getStartX() - barThickness / 2.0f, top, barThickness, bottom - top));
    };

    // The gradient is used only once `updateBarGradient` has built it.
    if (barGradient.getNumColours() >= 2)
        g.setGradientFill (barGradient);

    for (int ch = 0; ch < channels; ++ch)
    {
        fillBar (inputMeters[ch]);
        fillBar (outputMeters[ch]);
    }

    // Reduction bars are solid red and drawn over the level bars.
    g.setColour (ZEPH_RED);

    for (int ch = 0; ch < channels; ++ch)
        fillBar (grMeters[ch]);
}
