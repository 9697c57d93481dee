// The editor's layout: where every child goes for a width and height at the current scale,
// the order the children are added in (their z-order), the background and the logo.

#include "Editor/PluginEditor.h"

#include "Processor/ZephGuiConstants.h"

#include <cmath>

namespace
{
    // Base-space origin of the knob panel, the knob size and the graph area.
    constexpr float panelX = 170.0f, panelY = 80.0f, knobSize = 70.0f;
    // In base units, the graph column starts at 465.
    constexpr float graphX = panelX + 295.0f, graphTop = 50.0f;

    // Nearest whole pixel, ties to even (the default), or ties away from zero where the
    // layout asks for it.
    float rounded (float v)     { return std::nearbyint (v); }
    float roundedAway (float v) { return std::round (v); }

    // The casts truncate toward zero, so a 12.9 px width becomes 12. Scaled sizes therefore never
    // grow past their float value.
    juce::Rectangle<int> truncated (float x, float y, float w, float h)
    {
        return { (int) x, (int) y, (int) w, (int) h };
    }

    // The face corners of a toggle: top-left, top-right, bottom-right, bottom-left.
    void setCorners (ZephToggle_Button& button, bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
    {
        // roundedCorners keeps the order top-left, top-right, bottom-right, bottom-left; the
        // side-chain pair uses it to join into one shape.
        button.buttonLAF->roundedCorners = { topLeft, topRight, bottomRight, bottomLeft };
    }
}

//==============================================================================
void ZephTeskAudioProcessorEditor::buildSlider (MySlider& slider, juce::Slider::SliderStyle style, const float& x,
                                                const float& y, const float& w, const float& h,
                                                const juce::String& caption, const juce::String& minText,
                                                const juce::String& maxText)
{
    // Only the two slider styles the editor uses get label and text-box places; any other style
    // gets only setSliderBounds.
    const auto s = guiScale;
    slider.setSliderBounds (x, y, w, h);

    if (style == juce::Slider::LinearVertical)
    {
        // Fader text box: 50*s wide, centred under the fader. At s=1, x=25, w=30 it starts at 15.
        slider.descLabel.setBounds (truncated (x, y - 14.0f * s, w, 14.0f * s));
        zephScaleLabel (slider.textBox, 12.0f, s);
        slider.textBox.setBounds (truncated (x + (w - 50.0f * s) / 2.0f, y + h, 50.0f * s, 20.0f * s));
    }
    else if (style == juce::Slider::RotaryVerticalDrag)
    {
        if (caption.isNotEmpty())
            slider.descLabel.setBounds (truncated (x, y - 14.0f * s, w, 14.0f * s));

        // Wider knobs keep their end labels a little further in and higher.
        const bool small = w <= 50.0f * s;
        const auto a = small ? 0.2f : 0.22f, c = small ? 0.8f : 0.78f, b = small ? -5.0f : -7.0f;

        // The end texts here only decide whether a label is placed; the label's text was set by
        // the binding.
        if (minText.isNotEmpty())
            slider.minValueLabel.setBounds (truncated (x + a * w - 20.0f * s, y + h + b * s, 40.0f * s, 11.0f * s));

        if (maxText.isNotEmpty())
            slider.maxValueLabel.setBounds (truncated (x + c * w - 20.0f * s, y + h + b * s, 40.0f * s, 11.0f * s));

        zephScaleLabel (slider.textBox, 12.0f, s);
        slider.textBox.setBounds (truncated (x, y + h, w, 20.0f * s));
    }
}

void ZephTeskAudioProcessorEditor::buildToggleButton (MyToggle_Button& button, const float& x, const float& y,
                                                      const float& w, const float& h, const bool& forceLook,
                                                      const juce::String&)
{
    const auto s = guiScale;
    button.setButtonSize (x, y, w, h, guiScale, forceLook);

    // The caption gets a place only when it has text. setChannelSectionBounds later moves the
    // side-chain caption again.
    if (button.captionLabel.getText().isNotEmpty())
    {
        zephScaleLabel (button.captionLabel, 12.0f, s);
        button.captionLabel.setBounds (truncated (x - 6.0f * s, y - 20.0f * s, w + 12.0f * s, 14.0f * s));
    }
}

void ZephTeskAudioProcessorEditor::buildSwitch (SwitchSlider& sw, const float& x, const float& y, const float& w,
                                                const float& h, const bool& placeCaption, bool)
{
    const auto s = guiScale;
    auto& balance = compGraph.channelBalanceSwitch;

    // Only the channel balance gets the tabs and the wider text box.
    if (&sw == &balance)
    {
        // The channel tabs stand at both ends, reaching above the switch.
        const auto d = roundedAway (16.0f * s);
        const auto u = unit;
        // At s=1 and unit 1: d=16, and both tabs span y 328 to 378 for a balance at y=362. That is
        // from the top of the channel-type button down to the balance's bottom, with x 268 on the
        // left and 346 on the right.
        balance.leftLabel.setLabelBounds ((int) (x - d - u), (int) (y - 2.0f * d - 2.0f * u), (int) d,
                                          (int) (2.0f * u + 3.0f * d), 0, guiScale);
        balance.rightLabel.setLabelBounds ((int) (x + w + u), (int) (y - 2.0f * d - 2.0f * u), (int) d,
                                           (int) (2.0f * u + 3.0f * d), 1, guiScale);
        zephScaleLabel (sw.textBox, 12.0f, s);
        // The balance text box spans the switch plus one tab width each side, starting at y+16*s.
        sw.textBox.setBounds (truncated (x - d, y + d, w + 2.0f * d, 20.0f * s));
    }
    else
    {
        zephScaleLabel (sw.textBox, 12.0f, s);
        sw.textBox.setBounds (truncated (x, y + h, w, 20.0f * s));
    }

    sw.setSwitchBounds (x, y, w, h);

    if (placeCaption)
        sw.descLabel.setBounds (truncated (x - 6.0f * s, y - 20.0f * s, w + 12.0f * s, 14.0f * s));
}

//==============================================================================
void ZephTeskAudioProcessorEditor::setAllBounds (float width, const float& height)
{
    // Stored first: placeLogo, setHeaderBounds and drawLOGOs read the stored width.
    layoutWidth = width;
    layoutHeight = height;

    placeLogo (width);
    setFaderBounds();
    setKnobsPanelBounds();
    setGraphBounds();
    // The meters read the threshold knob's value, and the header comes last because the settings
    // panel is placed from the cog set there.
    setMeterBounds();

    const auto s = guiScale;
    auto& g = compGraph;

    g.versionLabel.setFont (zephFontPlain->withHeight (25.0f * s).withExtraKerningFactor (0.02f));
    g.versionLabel.setBounds (truncated (63.0f * s, 7.0f * s, 110.0f * s, 36.0f * s));
    setCorners (g.bypassButton, true, true, true, true);
    buildToggleButton (g.bypassButton, 22.0f * s, 7.0f * s, 36.0f * s, 36.0f * s, false, {});

    setHeaderBounds();
}

// The logo is tied to the right edge of the given width, so it moves with the show/hide animation.
// Any other layout value leaves it untouched and unrebuilt.
void ZephTeskAudioProcessorEditor::placeLogo (float width)
{
    const auto s = guiScale;
    auto& logo = compGraph.logo;

    if (logo.layout == MORVANE_LOGO::LogoVer::oneRow)
        logo.setBounds (truncated (width - 102.0f * s, 15.0f * s, 87.0f * s, 25.0f * s));
    else if (logo.layout == MORVANE_LOGO::LogoVer::twoRows)
        logo.setBounds (truncated (width - 51.0f * s, (float) (int) s, 50.0f * s, 50.0f * s));
    else
        return;

    // Forces the logo to rebuild its shapes at the new size before the repaint.
    logo.needsRebuild = true;
    logo.repaint();
}

void ZephTeskAudioProcessorEditor::drawLOGOs()
{
    placeLogo (layoutWidth);
}

void ZephTeskAudioProcessorEditor::setFaderBounds()
{
    const auto s = guiScale;
    auto& g = compGraph;

    // The faders stand a truncated margin below their captions.
    const auto margin = (float) (int) (20.0f * s);
    const auto y = margin + 58.0f * s;
    const auto h = 357.0f * s - 2.0f * margin;

    buildSlider (g.inputGainSlider, juce::Slider::LinearVertical, 25.0f * s, y, 30.0f * s, h, "IN", {}, {});
    buildSlider (g.outputGainSlider, juce::Slider::LinearVertical, 120.0f * s - 30.0f * s, y, 30.0f * s, h, "OUT", {}, {});

    g.volumeRuler.setBounds (truncated (55.0f * s, y, 35.0f * s, h));
    // The ruler also takes the scale and fader height, to place its marks in step with the faders.
    g.volumeRuler.setRulerMetrics (s, h);

    setCorners (g.inputSliderTargetButton, true, true, true, true);
    buildToggleButton (g.inputSliderTargetButton, 25.0f * s, 405.0f * s, 30.0f * s, 16.0f * s, false, {});
    setCorners (g.feedbackButton, true, true, true, true);
    buildToggleButton (g.feedbackButton, 90.0f * s, 405.0f * s, 30.0f * s, 16.0f * s, false, {});
}

void ZephTeskAudioProcessorEditor::setKnobsPanelBounds()
{
    const auto s = guiScale;
    auto& g = compGraph;
    const auto X = panelX * s, Y = panelY * s;
    // Knob size truncated to whole pixels: s=1.25 gives 87, not 87.5.
    const auto k = (float) (int) (knobSize * s);
    constexpr auto rotary = juce::Slider::RotaryVerticalDrag;

    buildSlider (g.thresholdSlider, rotary, X, Y, k, k, "THRESHOLD", "-48 dB", "0 dB");
    buildSlider (g.ratioSlider, rotary, X + 110.0f * s, Y, k, k, "RATIO", "1:1", "-0.1:1");
    buildSlider (g.kneeSlider, rotary, X + 220.0f * s, Y, k, k, "KNEE", "HARD", "SOFT");
    buildSlider (g.attackSlider, rotary, X, Y + 110.0f * s, k, k, "ATTACK", "FAST", "SLOW");
    buildSlider (g.releaseSlider, rotary, X + 110.0f * s, Y + 110.0f * s, k, k, "RELEASE", "FAST", "SLOW");
    // The automatic-release button sits just above the release knob's top-left corner.
    buildToggleButton (g.autoReleaseButton, X + 105.0f * s, Y + 96.0f * s, 14.0f * s, 14.0f * s, false, {});
    buildSlider (g.diodeSlider, rotary, X + 220.0f * s, Y + 110.0f * s, k, k, "STYLE", "DI", "AN");

    // At s=1 the hold switch lands at y 268, in line with the follower switch placed next.
    buildSwitch (g.holdSwitch, 286.0f * s, rounded (Y + 188.0f * s), 60.0f * s, rounded (16.0f * s), false, false);
    g.followerSwitch.setSwitchBounds (395.0f * s, 268.0f * s, 60.0f * s, 16.0f * s);

    buildSlider (g.scFilterFreqSlider, rotary, X, Y + 245.0f * s, k, k, "SC FILTER", "15Hz", "20kHz");

    // The filter button rides on the filter-type switch, one segment wide.
    auto& filterType = g.scFilterTypeSwitch;
    const auto filterX = X - rounded (10.0f * s);
    filterType.setSwitchBounds (filterX, Y + 325.0f * s, 90.0f * s, 16.0f * s);
    // buildToggleButton sizes the button's look for one third of the switch. The setBounds below
    // then moves it onto the second segment, using segmentWidth and thumbRect as just recomputed
    // by setSwitchBounds; that order is required.
    buildToggleButton (g.scFilterButton, filterX, Y + 325.0f * s, 90.0f * s / 3.0f, 16.0f * s, false, {});
    const auto& segment = filterType.switchLAF->thumbRect.rect;
    g.scFilterButton.setBounds ((int) ((float) filterType.getX() + filterType.segmentWidth), filterType.getY(),
                                segment.getWidth(), segment.getHeight());

    const auto channels = audioProcessor.numChannels.load();
    // lastChannelSet starts at 0, so the first layout with any other channel count counts as a
    // change and rebuilds the side-chain and channel button faces.
    const bool changed = channels != lastChannelSet;
    setChannelSectionBounds (changed);
    lastChannelSet = channels;

    buildSwitch (g.lookAheadSwitch, 395.0f * s, 405.0f * s, 60.0f * s, 16.0f * s, true, false);
    // Replaces the caption place buildSwitch gave it: y (80+327+16)*s, 423 at s=1, just under the
    // switch.
    g.lookAheadSwitch.descLabel.setBounds (truncated (380.0f * s, (panelY + 327.0f + 16.0f) * s, 90.0f * s, 14.0f * s));
    // The look-ahead button takes exactly the switch's bounds.
    buildToggleButton (g.lookAheadButton, 395.0f * s, 405.0f * s, 60.0f * s, 16.0f * s, false, {});
    buildSlider (g.mixSlider, rotary, X + 220.0f * s, Y + 245.0f * s, k, k, "MIX", "DRY", "WET");
    // A 10*s wide, 110*s tall strip right of the knob rows: x 476, y 190 at s=1.
    buildToggleButton (g.showGraphButton, X + (70.0f + 236.0f) * s, Y + 110.0f * s, 10.0f * s, 110.0f * s, false, {});
}

void ZephTeskAudioProcessorEditor::setChannelSectionBounds (bool changed)
{
    const auto s = guiScale;
    const auto u = unit;
    auto& g = compGraph;

    if (audioProcessor.numChannels.load() >= 2)
    {
        // Example s=1, unit 1: type at y 328, link at 345, balance at 362, all at x 285 and 60
        // wide.
        const auto x = rounded (285.0f * s), w = rounded (60.0f * s), h = rounded (16.0f * s);
        const auto typeY = rounded (328.0f * s);
        const auto linkY = typeY + h + u;
        const auto balanceY = linkY + h + u;

        setCorners (g.channelTypeButton, false, false, false, false);
        buildToggleButton (g.channelTypeButton, x, typeY, w, h, changed, {});
        setCorners (g.channelLinkButton, false, false, false, false);
        buildToggleButton (g.channelLinkButton, x, linkY, w, h, changed, {});
        buildSwitch (g.channelBalanceSwitch, x, balanceY, w, h, false, false);

        if (channelsLabel != nullptr)
        {
            zephScaleLabel (*channelsLabel, 12.0f, s);
            channelsLabel->setBounds (truncated (268.0f * s, 311.0f * s, 94.0f * s, 14.0f * s));
        }

        // Side-chain source and audition side by side, as one rounded group.
        const auto sourceX = roundedAway (268.0f * s), sourceW = roundedAway (47.0f * s);
        setCorners (g.scSourceButton, true, false, false, true);
        buildToggleButton (g.scSourceButton, sourceX, 405.0f * s, sourceW, 16.0f * s, changed, {});
        setCorners (g.auditionButton, false, true, true, false);
        buildToggleButton (g.auditionButton, sourceX + sourceW + u, 405.0f * s, roundedAway (46.0f * s), 16.0f * s, changed, {});
        g.scSourceButton.captionLabel.setBounds (truncated (268.0f * s, 388.0f * s, 94.0f * s, 14.0f * s));
    }
    else
    {
        // Mono: the side-chain pair stands one above the other where the channel section was.
        const auto x = rounded (283.0f * s), w = rounded (60.0f * s);
        const auto sourceY = rounded (331.0f * s), sourceH = rounded (20.0f * s);

        setCorners (g.scSourceButton, true, true, false, false);
        buildToggleButton (g.scSourceButton, x, sourceY, w, sourceH, changed, {});
        setCorners (g.auditionButton, false, false, true, true);
        buildToggleButton (g.auditionButton, x, sourceY + sourceH + u, w, rounded (34.0f * s), changed, {});
    }
}

void ZephTeskAudioProcessorEditor::setGraphBounds()
{
    const auto s = guiScale;
    auto& g = compGraph;
    const auto gx = graphX * s;
    // The show/hide animation's current offset in scaled pixels; it is read once so the whole
    // layout uses one value.
    const auto o = g.showTimer.graphXOffset.load();

    // Both views share one 300*s square: at s=1, x 510 and y 98.
    for (auto* view : { (juce::Component*) &g.audioVisualiser, (juce::Component*) &g.graphRepresentation })
        view->setBounds (truncated (gx + 45.0f * s, (graphTop + 48.0f) * s, 300.0f * s, 300.0f * s));

    g.graphRepresentation.curveStroke.setStrokeThickness (3.0f * s);
    g.graphRepresentation.curveSize = 300.0f * s;
    g.graphRepresentation.needsRedraw = true;

    auto& handles = g.graphHandles;
    handles.graphScale = 300.0f * s;
    handles.graphOffset = 45.0f * s;
    handles.graphBottom = 345.0f * s;

    // While open, the handles take the full 430*s area. Otherwise every width narrows by 320*s
    // minus the offset.
    if (g.graphWindow.isOpen)
    {
        handles.layOutOpenGraph (s);
        handles.setBounds (truncated (gx, 53.0f * s, 430.0f * s, 390.0f * s));
    }
    else
    {
        // The graph column narrows with the offset while it is hidden or moving.
        const auto shrink = 320.0f * s - o;

        for (auto* view : { (juce::Component*) &g.graphWindow, (juce::Component*) &g.graphTextRuller })
            view->setBounds (truncated (25.0f * s, 25.0f * s, 340.0f * s - shrink, 340.0f * s));

        g.graphWindow.scale = g.graphTextRuller.scale = s;
        g.graphWindow.plotEnd = g.graphTextRuller.plotEnd = 320.0f * s;
        g.graphWindow.plotSize = g.graphTextRuller.plotSize = 300.0f * s;
        g.graphWindow.plotOffset = g.graphTextRuller.plotOffset = 20.0f * s;
        handles.setBounds (truncated (gx, 53.0f * s, 430.0f * s - shrink, 390.0f * s));
    }

    // The zoom selector: the typed entry, then six steps of the zoom switch, centred under the
    // plot without the switch's end margins.
    const auto step = rounded (30.0f * s) + unit;
    const auto labelW = rounded (50.0f * s), rowH = rounded (16.0f * s);
    const auto zw = 6.0f * step + labelW + rounded (20.0f * s) + rounded (16.0f * s);
    auto& zoom = g.zoomSelector;
    zoom.setBounds (truncated (gx + 45.0f * s + (300.0f * s - (zw - rounded (20.0f * s) - rounded (16.0f * s))) / 2.0f,
                               405.0f * s, zw, rowH));
    zoom.zoomLabel.setLabelBounds (0.0f, 0.0f, labelW, rowH, s);
    zoom.zoomSwitch.setSwitchBounds (labelW, 0.0f, 6.0f * rounded (30.0f * s) + unit, rowH);

    // The three value labels share one place above the plot: x gx+120*s, y 55*s.
    for (ZephHandle* handle : { (ZephHandle*) &handles.ratioHandle, (ZephHandle*) &handles.kneeHandle, (ZephHandle*) &handles.thresholdHandle })
        handle->valueLabel.setBounds (truncated (gx + 120.0f * s, (graphTop + 5.0f) * s, 150.0f * s, 26.0f * s));
}

void ZephTeskAudioProcessorEditor::setMeterBounds()
{
    const auto s = guiScale;
    auto& g = compGraph;
    auto& meters = g.gainMonitors;

    // The three columns are 30 base units wide in both layouts: two 15-wide bars in stereo, one
    // 30-wide bar in mono. At s=1 they sit at 0, 35 and 70, holding gain reduction, input and
    // output.
    const bool stereo = audioProcessor.numChannels.load() >= 2;
    const auto n = stereo ? 2.0f : 1.0f;
    const auto c = stereo ? 15.0f : 30.0f;
    const auto m = graphX * s + g.showTimer.graphXOffset.load() + 47.0f * s;
    const auto barHeight = 301.0f * s;

    meters.scale = s;
    // Each bar is one scaled pixel narrower than its slot: 14*s in stereo, 29*s in mono.
    meters.trackThickness = meters.barThickness = c * s - s;
    meters.restLine = barHeight - s / 2.0f;
    meters.setGradientLength (6.0f * s);

    for (int j = 0; j < (int) n; ++j)
    {
        const auto J = (float) j;
        meters.grMeters[j].setMonitorBounds (J * c * s, 98.0f * s, c * s, barHeight, s);
        meters.inputMeters[j].setMonitorBounds (((100.0f - n * c) / 2.0f + J * c) * s, 98.0f * s, c * s, barHeight, s);
        meters.outputMeters[j].setMonitorBounds ((100.0f - n * c + J * c) * s, 98.0f * s, c * s, barHeight, s);
    }

    // The rulers stand over the three columns at 0, 35*s and 70*s, each as wide as one column.
    for (int r = 0; r < 3; ++r)
        meters.rulers[r].setRulerBounds (35.0f * (float) r * s, s, n * c * s, barHeight);

    // Columns from the left: gain reduction, input, output.
    const int columnOf[3] { 1, 2, 0 };

    for (int i = 0; i < 3; ++i)
    {
        const auto x = m + 35.0f * (float) columnOf[i] * s;
        zephScaleLabel (meters.captionLabels[i], 11.0f, s);
        meters.captionLabels[i].setBounds (truncated (x, 64.0f * s, 30.0f * s, 14.0f * s));
        meters.levelLabels[i].setFont (zephFontPlain->withHeight (10.0f * s));
        meters.levelLabels[i].setBounds (truncated (x, 78.0f * s, 30.0f * s, 20.0f * s));
    }

    meters.setBounds (truncated (m, (78.0f + 19.5f) * s, 100.0f * s, barHeight));

    // The meters repaint only where their bars move; a new layout of the same size (another
    // channel count) must show whole.
    meters.repaint();

    auto& source = meters.inputMonitorSourceButton;
    setCorners (source, true, true, true, true);
    // The monitor-source button spans the input column only.
    buildToggleButton (source, m + 35.0f * s, 405.0f * s, n * c * s, 16.0f * s, false, {});

    auto& readout = g.zoomLabel2;
    readout.setBounds (truncated (m, 401.0f * s, 30.0f * s, 24.0f * s));
    // The shapes use the label's integer size after truncation, so they must be built after
    // setBounds.
    readout.zoomLAF->buildShapes ((float) readout.getWidth(), (float) readout.getHeight(), s);

    auto& master = g.masterSlider;
    master.setSliderBounds (m + 75.0f * s, 403.0f * s, 20.0f * s, 20.0f * s);
    master.descLabel.setBounds (truncated (m + 60.0f * s, 428.0f * s, 50.0f * s, 14.0f * s));
    zephScaleLabel (master.textBox, 12.0f, s);
    master.textBox.setBounds (truncated (m + 60.0f * s, 428.0f * s, 50.0f * s, 20.0f * s));

    auto& thumb = g.thresholdMonitorThumb;
    thumb.setMeterBounds (m + 35.0f * s, 98.0f * s, 30.0f * s, barHeight);
    // The thumb takes the threshold knob's current value on each layout, so a scale or channel
    // change keeps it in place.
    thumb.thresholdValue = (float) g.thresholdSlider.getValue();
    thumb.placeThumb();
}

void ZephTeskAudioProcessorEditor::setHeaderBounds()
{
    const auto s = guiScale;
    // The stored layout width, not the window's. While the graph slides, the header lays out for
    // the animated width.
    const auto W = layoutWidth;

    const auto presetBar = truncated ((W - 200.0f * s) / 2.0f, 16.0f * s, 200.0f * s, 20.0f * s);
    placePresetBar (presetBar);

    headerPath.clear();
    headerPath.addRectangle (0.0f, 0.0f, W, 51.0f * s);

    // The buttons start halfway between the preset bar and the logo's area, which moves with
    // the graph column.
    const auto t = (float) presetBar.getRight();
    // Example s=1, W=946: the preset bar ends at 573 and the buttons start at 635. Undo, redo, A/B
    // and copy follow with 3 px gaps, then settings 6 px on and help directly after, ending at
    // 794.
    auto x = t + (W - 198.0f * s + (636.0f * s - W) * 51.0f / 310.0f - t) / 2.0f;

    auto place = [s, &x] (ZephToggle_Button& button, float gap, float y, float w, float h)
    {
        x += gap * s;
        button.setBounds (truncated (x, y * s, w * s, h * s));
        x += w * s;

        // The button's look rebuilds its shapes only when the scale really changed, not on every
        // animation frame.
        if (button.scale != s)
        {
            button.scale = s;
            button.buttonLAF->setButtonSize (w * s, h * s, s);
        }
    };

    place (undoButton, 0.0f, 19.0f, 20.0f, 15.0f);
    place (redoButton, 3.0f, 19.0f, 20.0f, 15.0f);
    place (abButton, 3.0f, 19.0f, 25.0f, 15.0f);
    place (copyButton, 3.0f, 19.0f, 25.0f, 15.0f);
    place (settingsButton, 6.0f, 13.0f, 27.0f, 27.0f);
    place (helpButton, 0.0f, 13.0f, 27.0f, 27.0f);

    // The corner follows the window's real size, also while the layout is narrower.
    corner.setBounds (truncated ((float) getWidth() - 10.0f * s, (float) getHeight() - 10.0f * s, 10.0f * s, 10.0f * s));
    corner.trianglePath.clear();
    corner.trianglePath.addTriangle (0.0f, 10.0f * s, 10.0f * s, 10.0f * s, 10.0f * s, 0.0f);

    // The panel is 150*s wide and ends 4*s past the cog's left edge: 594 to 744 with the cog at
    // 740, s=1.
    settingsPanel.setBounds (truncated ((float) settingsButton.getX() - 146.0f * s, 2.0f * s, 150.0f * s, 50.0f * s));
}

//==============================================================================
void ZephTeskAudioProcessorEditor::addAllAndMakeVisible()
{
    // Children are added in z-order, later ones above earlier ones unless set always on top. The
    // function runs again after each bus-layout change.
    auto& g = compGraph;

    auto show = [this] (juce::Component& c) { addAndMakeVisible (c); };

    auto showSlider = [&] (MySlider& slider, bool endLabels)
    {
        show (slider);
        show (slider.descLabel);

        if (endLabels)
        {
            show (slider.minValueLabel);
            show (slider.maxValueLabel);
        }

        show (slider.textBox);
    };

    show (g.logo);
    showSlider (g.inputGainSlider, false);
    showSlider (g.outputGainSlider, false);
    show (g.volumeRuler);
    show (g.inputSliderTargetButton);
    show (g.feedbackButton);

    showSlider (g.thresholdSlider, true);
    // The ratio knob is shown piece by piece so its infinity label lies between the knob and its
    // captions.
    show (g.ratioSlider);
    show (g.ratioSlider.infinityLabel);
    show (g.ratioSlider.descLabel);
    show (g.ratioSlider.minValueLabel);
    show (g.ratioSlider.maxValueLabel);
    show (g.ratioSlider.textBox);
    showSlider (g.kneeSlider, true);
    showSlider (g.attackSlider, true);
    showSlider (g.releaseSlider, true);
    show (g.autoReleaseButton);
    showSlider (g.diodeSlider, true);
    show (g.followerSwitch);
    show (g.holdSwitch);
    show (g.holdSwitch.textBox);
    showSlider (g.scFilterFreqSlider, true);
    show (g.scFilterTypeSwitch);
    show (g.scFilterButton);

    auto& balance = g.channelBalanceSwitch;

    // Each stereo build makes a new channels label, and the old one is destroyed.
    // setChannelSectionParams styles the label afterwards, so it must run after this.
    if (audioProcessor.numChannels.load() >= 2)
    {
        show (g.channelTypeButton);
        show (g.channelLinkButton);
        show (balance.leftLabel);
        show (balance.rightLabel);
        show (balance);
        show (balance.textBox);
        channelsLabel = std::make_unique<juce::Label>();
        show (*channelsLabel);
    }
    else
    {
        // In mono the channel controls are taken out of the editor instead of hidden, so they take
        // no clicks.
        for (auto* c : std::initializer_list<juce::Component*> { &g.channelTypeButton, &g.channelLinkButton, &balance.leftLabel,
                                                                 &balance.rightLabel, &balance, &balance.textBox })
            removeChildComponent (c);

        channelsLabel.reset();
    }

    show (g.scSourceButton);
    show (g.scSourceButton.captionLabel);
    show (g.auditionButton);
    show (g.lookAheadSwitch);
    show (g.lookAheadSwitch.descLabel);
    show (g.lookAheadSwitch.textBox);
    show (g.lookAheadButton);
    showSlider (g.mixSlider, true);
    show (g.showGraphButton);

    // The two graph views are added hidden; something else must make them visible.
    addChildComponent (g.audioVisualiser);
    addChildComponent (g.graphRepresentation);
    show (g.graphHandles);

    // Shown and hidden with the graph, as the curve is: after a change of buses with the graph
    // hidden it would otherwise stand invisible over the meters' controls, always on top, and
    // take their clicks.
    addChildComponent (g.zoomSelector);

    // The ratio lines show their value above the plot too, as the other two handles do.
    for (ZephHandle* handle : { (ZephHandle*) &g.graphHandles.ratioHandle, (ZephHandle*) &g.graphHandles.kneeHandle,
                                (ZephHandle*) &g.graphHandles.thresholdHandle })
        show (handle->valueLabel);

    auto& meters = g.gainMonitors;
    show (meters.levelLabels[0]);
    show (meters.levelLabels[1]);
    show (meters.levelLabels[2]);
    show (meters);
    show (meters.inputMonitorSourceButton);

    for (auto& caption : meters.captionLabels)
        show (caption);

    show (g.thresholdMonitorThumb);
    // The zoom readout is added hidden as well.
    addChildComponent (g.zoomLabel2);
    show (g.versionLabel);
    show (g.bypassButton);
    show (g.masterSlider);
    show (g.masterSlider.descLabel);
    show (g.masterSlider.textBox);

    // The preset bar and the header buttons come last, above everything added before.
    show (presetComboBox);

    for (juce::Component* button : { (juce::Component*) &undoButton, (juce::Component*) &redoButton, (juce::Component*) &abButton,
                                     (juce::Component*) &copyButton, (juce::Component*) &settingsButton, (juce::Component*) &helpButton })
        show (*button);

    addChildComponent (settingsPanel);
    settingsPanel.setVisible (false);

    // A rebuild after a change of buses closes an open panel: the cog goes back with it.
    settingsButton.setToggleState (false, juce::dontSendNotification);
}
