#pragma once

// The level history behind the transfer curve: the last 200 display frames of the input and
// output levels as translucent areas and of the gain as a red line dipping from the top. The
// audio thread fills the processor's history feed; the display refresh drains it here.

#include "Graph/ZephDisplayClock.h"
#include "Processor/ZephGuiConstants.h"

#include <boost/circular_buffer.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <limits>

class ZephTeskAudioProcessor;

class ZephAudioVisualiser : public juce::Component
{
public:
    static constexpr int historyLength = 200;

    // Registers itself with the processor when no level history is registered yet.
    ZephAudioVisualiser (ZephTeskAudioProcessor& processor, std::atomic<float>& zoom);
    ~ZephAudioVisualiser() override;

    void paint (juce::Graphics&) override;

    // Maps the history onto the component for the current zoom (also run by the editor when
    // the zoom changes).
    void resized() override;

    // Hidden: stops the feed and the refresh. Shown: starts both from an empty history.
    void visibilityChanged() override;

    // One display refresh (the display-refresh callback).
    void refresh();

    // History units: 1 at 0 dB, 0 at -90 dB; silence is 0 and no reduction is 1.
    static float levelToHistory (float level) noexcept;
    static float gainToHistory (float gain) noexcept;

    juce::Colour inputFill = ZEPH_BEIGE.withAlpha ((juce::uint8) 0x05);
    juce::Colour outputFill = ZEPH_BEIGE.withAlpha ((juce::uint8) 0x0D);
    juce::Colour inputStroke = ZEPH_BEIGE.withAlpha ((juce::uint8) 0x33);
    juce::Colour outputStroke = ZEPH_BEIGE.withAlpha ((juce::uint8) 0x66);
    juce::Colour grStroke = ZEPH_RED_GR;
    ZephTeskAudioProcessor& processor;
    std::atomic<float>* graphZoom;
    float scale = 1.0f;
    boost::circular_buffer<float> inputHistory { historyLength }, outputHistory { historyLength }, gainHistory { historyLength };
    juce::Path inputPath, outputPath, gainPath;
    juce::AffineTransform historyTransform;
    ZephFramePacer pacer;
    int feedGeneration = 0;
    void restartHistory();
    juce::VBlankAttachment refreshAttachment;
    float monitorSpeed = 0.3f;

private:
    bool isRegistered() const noexcept;
    void clearHistory();
    void rebuildPaths();

    //==============================================================================
    // The picture scrolls instead of being drawn again: it is kept in wide strips of image, in
    // device pixels. A paint takes the strip whose sub-pixel phase matches the scroll position,
    // draws into it only what the columns that came in since it was last shown change (at the
    // right edge, and at the left edge, where the oldest column starts flat) and copies its
    // visible part. With columns of a fractional width, strips at up to four phases keep the
    // picture where a fresh drawing of the paths would put it.
    struct Strip
    {
        juce::Image image;
        double origin = 0.0;            // scroll position of the image's left edge
        bool valid = false;
        juce::int64 drawnColumns = 0;   // the scrolled columns it shows
    };

    // Areas, filled, and the strokes already stroked, in component pixels. Below its lowest
    // edge point an area covers every pixel of a part drawn from it: those rows are filled as
    // a plain rectangle (infinity: no such rows are known).
    struct Shapes
    {
        juce::Path inputArea, inputOutline, outputArea, outputOutline, gainOutline;
        float inputFullBelow = std::numeric_limits<float>::infinity();
        float outputFullBelow = std::numeric_limits<float>::infinity();
    };

    // The area of a history over columns first … last: from the flat start beyond the view
    // (column 0) or from the base, along the values, to the flat end beyond the view (newest
    // column) or down to the base, and back along the base.
    void buildArea (juce::Path& path, const boost::circular_buffer<float>& history, int first, int last) const;
    void buildOutline (juce::Path& path, const boost::circular_buffer<float>& history, int first, int last) const;
    void buildGainLine (juce::Path& path, int first, int last) const;
    void strokeShapes (Shapes& shapes, const juce::Path& input, const juce::Path& output, const juce::Path& gain) const;
    void paintShapes (juce::Graphics& g, const Shapes& shapes, const juce::AffineTransform& place) const;

    // Device pixels per column, and how far a stroke's joint reaches.
    double columnWidth() const noexcept;
    int jointReach() const noexcept;

    // What a drawing into the strips covers: the whole picture, the part at the view's right
    // edge, or a part inside the picture.
    enum class Part { whole, rightEdge, inside };

    // Repaints the parts of the view that `columns` new columns change.
    void repaintChangedColumns (int columns);

    void setUpStrips();
    void catchUp (Strip& strip);
    void drawWholePicture (Strip& strip);
    void drawColumnsInto (Strip& strip, juce::Range<double> area, int first, int last, Part part);
    void drawInStrip (Strip& strip, juce::Range<double> area, const Shapes& shapes, Part part);

    std::array<Strip, 4> strips;
    juce::Image scratch;
    int phases = 0;
    double scrollPosition = 0.0;
    juce::int64 scrolledColumns = 0;
    float pixelScale = 1.0f;
    std::vector<double> pictureKey;
    bool pictureValid = false;
    bool pathsFromHistory = false;
    bool mappingChanged = false;
    juce::int64 repeatedColumns = 0;
    Shapes wholeShapes, partShapes;
    juce::Path partInput, partOutput, partGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephAudioVisualiser)
};
