// The transfer-curve view: curve pixels from the display gain computer at every scale, the
// zoom law, the dB grid and its numbers, the edge fades, and a picture of the whole graph.

#include "GraphTestSupport.h"

#include "Graph/GraphRepresentation.h"
#include "Graph/GraphWindow.h"

using namespace GraphTest;

namespace
{
    // The static curve as the gain computer defines it, in dB: 1:1 below the knee, a
    // parabola through the knee, then the line of slope 1/r.
    double expectedOutputDb (double inDb, double thresholdDb, double ratio, double knee)
    {
        const auto n = inDb / 96.0 + 1.0;
        const auto T = thresholdDb / 96.0 + 1.0;
        const auto infinite = std::abs (ratio) > 999.0;
        const auto s = infinite ? 0.0 : 1.0 / ratio;
        const auto m = infinite ? 1.0 : (ratio - 1.0) / ratio;
        const auto h = knee >= 0.001 ? knee * 0.25 * m : 0.0;

        double y = n;

        if (knee >= 0.001 && n > T - h && n < T + h)
        {
            const auto P = T + (2.0 - m) * knee * 0.25;
            const auto Q = T + (1.0 - m) * knee * 0.25;
            y = Q - (n - P) * (n - P) / knee;
        }
        else if (n >= T + h)
        {
            y = n * s + m * T;
        }

        return (y - 1.0) * 96.0;
    }

    void setCurve (ZephCompressor& c, float thresholdDb, float ratio, float knee)
    {
        c.knee.store (knee);
        c.setTreshold (thresholdDb / 96.0f + 1.0f);
        c.setRatio (ratio);
    }

    // The curve view sized and scaled as the layout leaves it.
    struct Curve
    {
        explicit Curve (float s) : scale (s)
        {
            view.curveSize = 300.0f * s;
            view.curveStroke.setStrokeThickness (3.0f * s);
            view.setSize ((int) (300.0f * s), (int) (300.0f * s));
        }

        // Pixel of an (input, output) pair in dB.
        juce::Point<float> pixel (double inDb, double outDb) const
        {
            const auto S = 300.0 * scale;
            const auto L = (double) zoom.load();
            return { (float) (S * (1.0 - inDb / L)), (float) (S * outDb / L) };
        }

        float scale;
        ZephCompressor compressor;
        std::atomic<float> zoom { -48.0f };
        GraphRepresentation view { compressor, zoom };
    };

    // The grid and its numbers as the layout leaves them: (25, 25, 340, 340) in the handles'
    // container, plot from 20 s to 320 s.
    template <typename View>
    void layOut (View& v, float s)
    {
        v.scale = s;
        v.plotOffset = 20.0f * s;
        v.plotSize = 300.0f * s;
        v.plotEnd = 320.0f * s;
        v.setBounds ((int) (25.0f * s), (int) (25.0f * s), (int) (340.0f * s), (int) (340.0f * s));
    }

    // Runs of drawn pixels along a row between two x positions.
    int countRuns (const juce::Image& image, int y, int x0, int x1)
    {
        int runs = 0;
        bool inRun = false;

        for (int x = x0; x < x1; ++x)
        {
            const bool drawn = image.getPixelAt (x, y).getAlpha() > 0;
            runs += (drawn && ! inRun) ? 1 : 0;
            inRun = drawn;
        }

        return runs;
    }
}

//==============================================================================
TEST (TransferCurve, CurvePixelsFollowThresholdRatioAndKneeAtEveryScale)
{
    struct Case { float threshold, ratio, knee, zoom; std::vector<double> inputs; };
    const Case cases[] {
        { -24.0f, 4.0f, 0.0f, -48.0f, { -36.0, -24.0, -12.0, -3.0 } },
        { -12.0f, 2.0f, 0.0f, -24.0f, { -18.0, -6.0, -1.0 } },
        { -30.0f, 10000.0f, 0.0f, -60.0f, { -45.0, -20.0, -5.0 } },
        { -24.0f, 4.0f, 0.5f, -48.0f, { -30.0, -24.0, -18.0, -12.0 } },
        { -40.0f, 1.0f, 1.0f, -90.0f, { -80.0, -40.0, -10.0 } },
    };

    for (auto s : scales)
        for (const auto& k : cases)
        {
            Curve curve (s);
            curve.zoom = k.zoom;
            setCurve (curve.compressor, k.threshold, k.ratio, k.knee);

            const auto image = paintOf (curve.view);

            for (auto in : k.inputs)
            {
                const auto out = expectedOutputDb (in, k.threshold, k.ratio, k.knee);
                const auto p = curve.pixel (in, out);
                EXPECT_GT (alphaNear (image, p.x, p.y, 1), 100)
                    << "scale " << s << ", T " << k.threshold << ", r " << k.ratio << ", knee " << k.knee
                    << ": " << in << " dB in should give " << out << " dB out at " << p.toString();

                // Well above the threshold the curve leaves the 1:1 line.
                if (k.ratio > 1.0f && in - k.threshold > 10.0)
                {
                    const auto unity = curve.pixel (in, in);
                    EXPECT_EQ (alphaNear (image, unity.x, unity.y, 1), 0) << "scale " << s << ", " << in << " dB";
                }
            }

            if (s >= 1.0f)
            {
                const auto p = curve.pixel (k.inputs.front(), expectedOutputDb (k.inputs.front(), k.threshold, k.ratio, k.knee));
                EXPECT_TRUE (colourNear (image, p.x, p.y, ZEPH_YELLOW, 40, 1));
            }

            writePng (image, "Graph/curve_T" + juce::String (k.threshold) + "_r" + juce::String (k.ratio)
                                 + "_k" + juce::String (k.knee) + "_s" + juce::String (s));
        }
}

TEST (TransferCurve, TheCurveIsRebuiltOnlyWhenMarked)
{
    Curve curve (1.0f);
    setCurve (curve.compressor, -24.0f, 4.0f, 0.0f);
    paintOf (curve.view);
    EXPECT_FALSE (curve.view.needsRedraw.load());

    // A change of the gain computer shows only after the curve is marked for redrawing.
    setCurve (curve.compressor, -12.0f, 4.0f, 0.0f);
    const auto before = curve.view.curvePath.getBounds();
    paintOf (curve.view);
    EXPECT_EQ (curve.view.curvePath.getBounds(), before);

    curve.view.needsRedraw = true;
    paintOf (curve.view);
    EXPECT_NE (curve.view.curvePath.getBounds(), before);
}

// The stroked curve is kept between paints: what changes it (a new curve, the layout's
// thickness, the colour of the on/off state) shows at the next paint of the same view.
TEST (TransferCurve, TheKeptCurveFollowsItsCurveThicknessAndColour)
{
    Curve curve (1.0f);
    setCurve (curve.compressor, -24.0f, 4.0f, 0.0f);
    paintOf (curve.view);

    setCurve (curve.compressor, -12.0f, 4.0f, 0.0f);
    curve.view.needsRedraw = true;
    auto image = paintOf (curve.view);

    // At -6 dB in: 4:1 above -24 dB would give -19.5 dB out, above -12 dB it gives -10.5.
    const auto now = curve.pixel (-6.0, expectedOutputDb (-6.0, -12.0, 4.0, 0.0));
    const auto before = curve.pixel (-6.0, expectedOutputDb (-6.0, -24.0, 4.0, 0.0));
    EXPECT_GT (alphaNear (image, now.x, now.y, 1), 100);
    EXPECT_EQ (alphaNear (image, before.x, before.y, 1), 0);

    // Twice as thick: drawn 2.5 pixels beside the 1:1 part, where the thinner stroke leaves
    // almost nothing.
    const auto beside = curve.pixel (-40.0, -40.0) + juce::Point<float> (1.77f, 1.77f);
    EXPECT_LT (image.getPixelAt ((int) beside.x, (int) beside.y).getAlpha(), 40);
    curve.view.curveStroke.setStrokeThickness (6.0f);
    image = paintOf (curve.view);
    EXPECT_GT (image.getPixelAt ((int) beside.x, (int) beside.y).getAlpha(), 200);

    curve.view.curveColour = ZEPH_YELLOW.withAlpha ((juce::uint8) 0x66);
    image = paintOf (curve.view);
    EXPECT_NEAR (image.getPixelAt ((int) now.x, (int) now.y).getAlpha(), 0x66, 2);
}

// The curve keeps only the points off its straight runs: every sampled point must still lie on
// it, through the knee as well as along the straight parts, at every zoom.
TEST (TransferCurve, EverySampledPointLiesOnTheCurve)
{
    struct Case { float threshold, ratio, knee, zoom; };

    for (const auto& c : { Case { -24.0f, 4.0f, 0.0f, -48.0f }, Case { -24.0f, 4.0f, 0.3f, -48.0f },
                           Case { -10.0f, 1.5f, 0.1f, -24.0f }, Case { -40.0f, 1000.0f, 0.0f, -90.0f },
                           Case { -30.0f, 2.0f, 0.5f, -6.0f }, Case { -24.0f, -0.5f, 0.0f, -48.0f } })
    {
        Curve curve (1.0f);
        curve.zoom = c.zoom;
        setCurve (curve.compressor, c.threshold, c.ratio, c.knee);
        curve.view.drawCompressor();

        // The sampling steps of the level scale b, as the view takes them.
        const auto b0 = juce::jmax ((double) c.zoom * 4.166667 + 400.0, 0.0);
        const auto d = 1.0 - 0.0025 * b0;
        double farthest = 0.0;

        for (int i = 0; i <= 400; ++i)
        {
            const auto inDb = 0.24 * juce::jmin (b0 + i * d, 400.0) - 96.0;
            const auto outDb = expectedOutputDb (inDb, c.threshold, c.ratio, c.knee);

            if (outDb < (double) c.zoom)
                continue;

            const auto p = curve.pixel (inDb, outDb);
            juce::Point<float> nearest;
            curve.view.curvePath.getNearestPoint (p, nearest);
            farthest = juce::jmax (farthest, (double) p.getDistanceFrom (nearest));
        }

        EXPECT_LT (farthest, 0.05) << c.threshold << " dB, " << c.ratio << ":1, knee " << c.knee << ", zoom " << c.zoom;
    }
}

TEST (TransferCurve, ZoomAtOrAboveZeroLeavesASinglePoint)
{
    for (float zoom : { 3.0f, 0.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        Curve curve (1.0f);
        curve.zoom = zoom;
        curve.view.drawCompressor();

        const auto bounds = curve.view.curvePath.getBounds();
        EXPECT_EQ (bounds.getWidth(), 0.0f) << zoom;
        EXPECT_EQ (bounds.getHeight(), 0.0f) << zoom;
        EXPECT_EQ (bounds.getPosition(), juce::Point<float> (0.0f, 300.0f)) << zoom;
    }
}

TEST (TransferCurve, OutputBelowTheFloorLeavesThePlotStraightDown)
{
    // A ratio of -0.5 from -24 dB: the output falls to the -48 dB floor at -12 dB in and
    // below it from there on.
    Curve curve (1.0f);
    setCurve (curve.compressor, -24.0f, -0.5f, 0.0f);
    const auto image = paintOf (curve.view);

    EXPECT_GT (curve.view.curvePath.getBounds().getBottom(), 90.0f * 300.0f);

    const auto falling = curve.pixel (-16.0, -40.0);
    EXPECT_GT (alphaNear (image, falling.x, falling.y, 1), 100) << "the falling part above the floor is drawn";

    for (auto in : { -9.0, -6.0, -3.0 })
    {
        const auto column = curve.pixel (in, -30.0).x;
        for (int y = 0; y < 300; y += 10)
            ASSERT_EQ (image.getPixelAt ((int) column, y).getAlpha(), 0) << in << " dB at y " << y;
    }
}

//==============================================================================
TEST (GraphGrid, InteriorLinesFollowZoomAndStepAtEveryScale)
{
    struct Case { float zoom, step; int lines; };
    const Case cases[] { { -48.0f, 6.0f, 7 }, { -24.0f, 3.0f, 7 }, { -90.0f, 6.0f, 14 }, { -10.0f, 1.0f, 9 },
                         { -50.0f, 12.0f, 4 }, { -96.0f, 12.0f, 7 }, { 5.0f, 6.0f, 0 }, { -24.0f, 0.0f, 0 } };

    for (auto s : scales)
        for (const auto& k : cases)
        {
            std::atomic<float> zoom { k.zoom }, step { k.step };
            GraphWindow grid (zoom, step);
            layOut (grid, s);
            grid.lineThickness = 0.15f * s;

            const auto image = paintOf (grid);
            const auto S = 300.0f * s;
            const auto first = (int) (20.0f * s) + 1;
            const auto last = (int) (320.0f * s);

            // Rows and columns just off a line: between the first two lines from the top.
            const auto probe = (int) (20.0f * s + 2.0f);
            EXPECT_EQ (countRuns (image, probe, first, last), k.lines) << "zoom " << k.zoom << ", scale " << s;

            auto columnRuns = 0;
            auto inRun = false;
            for (int y = first; y < last; ++y)
            {
                const bool drawn = image.getPixelAt (probe, y).getAlpha() > 0;
                columnRuns += (drawn && ! inRun) ? 1 : 0;
                inRun = drawn;
            }
            EXPECT_EQ (columnRuns, k.lines) << "zoom " << k.zoom << ", scale " << s;

            // Each line lies where the zoom law puts its level.
            if (k.zoom < 0.0f && k.step > 0.0f)
                for (float d = -k.step; d > k.zoom; d -= k.step)
                {
                    const auto f = (k.zoom - d) * S / k.zoom;
                    EXPECT_GT (alphaNear (image, 20.0f * s + f, (float) probe, 1), 0) << d;
                }
        }
}

TEST (GraphGrid, HiddenGraphKeepsOnlyTheRightHandNumbers)
{
    std::atomic<float> zoom { -48.0f }, step { 6.0f };

    for (auto s : scales)
    {
        GraphWindow grid (zoom, step);
        GraphTextRuller numbers (zoom, step);
        layOut (grid, s);
        layOut (numbers, s);

        const auto S = 300.0f * s;
        const auto offset = 20.0f * s;
        const auto half = offset / 2.0f;
        const auto radius = juce::jmax (1, (int) (3.0f * s));

        auto topRow = [&] (const juce::Image& image, float d)
        {
            return alphaNear (image, offset + S * (1.0f - d / -48.0f), half, radius);
        };
        auto rightColumn = [&] (const juce::Image& image, float d)
        {
            return alphaNear (image, (float) numbers.getWidth() - half, offset + S * d / -48.0f, radius);
        };

        // Shown: all nine numbers 0 … -48 pass the range tests in both rows.
        auto open = paintOf (numbers);
        for (float d = 0.0f; d >= -48.0f; d -= 6.0f)
        {
            EXPECT_GT (topRow (open, d), 0) << "top " << d << " at scale " << s;
            EXPECT_GT (rightColumn (open, d), 0) << "right " << d << " at scale " << s;
        }
        writePng (open, "Graph/numbers_s" + juce::String (s));

        // Fading: the numbers above the plot take the opacity, those on the right do not.
        numbers.opacity = 0.3f;
        const auto fading = paintOf (numbers);

        grid.isOpen = false;
        numbers.isOpen = false;
        const auto closedGrid = paintOf (grid);
        const auto closed = paintOf (numbers);

        for (int y = 0; y < closedGrid.getHeight(); ++y)
            for (int x = 0; x < closedGrid.getWidth(); ++x)
                ASSERT_EQ (closedGrid.getPixelAt (x, y).getAlpha(), 0);

        for (float d = 0.0f; d >= -48.0f; d -= 6.0f)
        {
            EXPECT_LE (topRow (fading, d), 78) << d;
            EXPECT_EQ (rightColumn (fading, d), rightColumn (open, d)) << d;
            EXPECT_EQ (topRow (closed, d), 0) << d;
            EXPECT_EQ (rightColumn (closed, d), rightColumn (open, d)) << "full colour while hidden, " << d;
        }
    }
}

// The numbers are kept as a picture between paints; a new zoom, step, fade or colour shows at
// the next paint of the same component, as it does on the lines.
TEST (GraphGrid, KeptNumbersFollowZoomStepFadeAndColourAsTheLinesDo)
{
    std::atomic<float> zoom { -48.0f }, step { 6.0f };
    GraphWindow grid (zoom, step);
    layOut (grid, 1.0f);
    grid.lineThickness = 0.15f;

    const auto probe = 22;
    EXPECT_EQ (countRuns (paintOf (grid), probe, 21, 320), 7);
    step = 12.0f;
    EXPECT_EQ (countRuns (paintOf (grid), probe, 21, 320), 3);
    zoom = -90.0f;
    EXPECT_EQ (countRuns (paintOf (grid), probe, 21, 320), 7);

    const auto line = 20 + (int) std::round (300.0f * (1.0f - 84.0f / 90.0f));
    const auto opaque = alphaNear (paintOf (grid), (float) line, (float) probe, 1);
    grid.opacity = 0.5f;
    EXPECT_LT (alphaNear (paintOf (grid), (float) line, (float) probe, 1), opaque);

    step = 6.0f;
    zoom = -48.0f;
    GraphTextRuller numbers (zoom, step);
    layOut (numbers, 1.0f);
    numbers.isOpen = false;

    // The numbers in the column right of the plot, counted as runs of rows holding ink.
    auto numbersOnTheRight = [&numbers] (const juce::Image& image)
    {
        int runs = 0;
        bool inRun = false;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            bool ink = false;
            for (int x = numbers.getWidth() - 20; x < numbers.getWidth(); ++x)
                ink = ink || image.getPixelAt (x, y).getAlpha() > 0;

            runs += (ink && ! inRun) ? 1 : 0;
            inRun = ink;
        }

        return runs;
    };

    EXPECT_EQ (numbersOnTheRight (paintOf (numbers)), 9) << "0 to -48 in 6 dB steps";

    zoom = -90.0f;
    EXPECT_EQ (numbersOnTheRight (paintOf (numbers)), 16) << "0 to -90 in 6 dB steps";

    step = 12.0f;
    EXPECT_EQ (numbersOnTheRight (paintOf (numbers)), 8) << "0 to -84 in 12 dB steps";

    numbers.textColour = INACTIVE_BUTTON;
    const auto image = paintOf (numbers);
    EXPECT_TRUE (colourNear (image, (float) numbers.getWidth() - 10.0f, 20.0f + 300.0f * 36.0f / 90.0f, INACTIVE_BUTTON, 40, 4));
}

//==============================================================================
TEST (GraphMask, EdgesAreCoveredAndThePlotShowsThrough)
{
    for (auto s : scales)
    {
        ScopedGuiScale scale (s);
        GraphMask mask;
        mask.setSize ((int) (390.0f * s), (int) (390.0f * s));
        const auto image = paintOf (mask);
        const auto w = (float) mask.getWidth();

        EXPECT_TRUE (isNear (image.getPixelAt ((int) (20.0f * s), (int) (195.0f * s)), _ZEPH_BACKGROUND, 2));
        EXPECT_TRUE (isNear (image.getPixelAt ((int) (w - 20.0f * s), (int) (195.0f * s)), _ZEPH_BACKGROUND, 2));
        EXPECT_EQ (image.getPixelAt ((int) (195.0f * s), (int) (195.0f * s)).getAlpha(), 0);

        // Halfway through the 25 s fade on the left, part of the plot shows.
        const auto a = image.getPixelAt ((int) (58.5f * s), (int) (195.0f * s)).getAlpha();
        EXPECT_GT (a, 40);
        EXPECT_LT (a, 215);

        // The top fade is only 10 s long.
        EXPECT_EQ (image.getPixelAt ((int) (195.0f * s), (int) (60.0f * s)).getAlpha(), 0);

        // The fades are kept as a picture of the mask's size: resized to twice the scale, the
        // same mask covers the new edges.
        {
            ScopedGuiScale twice (2.0f * s);
            mask.setSize ((int) (780.0f * s), (int) (780.0f * s));
        }
        const auto larger = paintOf (mask);
        EXPECT_TRUE (isNear (larger.getPixelAt ((int) (80.0f * s), (int) (390.0f * s)), _ZEPH_BACKGROUND, 2)) << s;
        EXPECT_EQ (larger.getPixelAt ((int) (390.0f * s), (int) (390.0f * s)).getAlpha(), 0) << s;
        mask.setSize ((int) (390.0f * s), (int) (390.0f * s));
        bool self = true, children = true;
        mask.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }
}

//==============================================================================
TEST (TransferCurve, PictureOfTheGraph)
{
    for (auto s : scales)
    {
        ScopedGuiScale scale (s);

        // The graph as the editor stacks it: curve, grid, mask, numbers.
        struct Scene : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (_ZEPH_BACKGROUND); }
        } scene;

        ZephCompressor compressor;
        setCurve (compressor, -20.0f, 4.0f, 0.6f);
        std::atomic<float> zoom { -48.0f }, step { 6.0f };

        GraphRepresentation curve (compressor, zoom);
        GraphWindow grid (zoom, step);
        GraphMask mask;
        GraphTextRuller numbers (zoom, step);

        scene.setSize ((int) (430.0f * s), (int) (390.0f * s));
        curve.curveSize = 300.0f * s;
        curve.curveStroke.setStrokeThickness (3.0f * s);
        curve.setBounds ((int) (45.0f * s), (int) (45.0f * s), (int) (300.0f * s), (int) (300.0f * s));
        layOut (grid, s);
        grid.lineThickness = 0.15f * s;
        layOut (numbers, s);
        mask.setBounds (0, 0, (int) (390.0f * s), (int) (390.0f * s));

        for (juce::Component* c : { (juce::Component*) &curve, (juce::Component*) &grid, (juce::Component*) &mask,
                                    (juce::Component*) &numbers })
            scene.addAndMakeVisible (c);

        const auto image = snapshot (scene);
        writePng (image, "Graph/graph_s" + juce::String (s));

        // The curve shows through the middle of the plot.
        const auto out = (float) expectedOutputDb (-24.0, -20.0, 4.0, 0.6);
        const auto p = juce::Point<float> (45.0f * s + 150.0f * s, 45.0f * s + 300.0f * s * out / -48.0f);
        EXPECT_TRUE (colourNear (image, p.x, p.y, ZEPH_YELLOW, 60, juce::jmax (1, (int) (2.0f * s))));
        scene.removeAllChildren();
    }
}

// Painted whole or through many small repaints, as the scrolling history behind it asks, the
// curve comes out as stroking it shows it, also after the view changes size.
TEST (TransferCurve, SmallRepaintsDrawTheCurveAsStrokingItDoes)
{
    for (auto s : { 0.5f, 1.0f, 2.0f })
    {
        Curve curve (s);
        setCurve (curve.compressor, -24.0f, 4.0f, 0.0f);

        for (const auto size : { 300.0f * s, 280.0f * s })
        {
            curve.view.setSize ((int) size, (int) size);
            const auto whole = paintOf (curve.view);

            juce::Image stroked (juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true);
            {
                juce::Graphics g (stroked);
                g.setColour (curve.view.curveColour);
                g.strokePath (curve.view.curvePath, curve.view.curveStroke);
            }

            const auto tiled = paintInTiles (curve.view, juce::jmax (3, (int) (7.0f * s)));

            const auto [largest, drawn] = compareAlpha (stroked, whole, tiled, 100);

            EXPECT_LE (largest, 2) << "scale " << s << ", size " << size;
            EXPECT_GT (drawn, (int) (300.0f * s)) << "scale " << s << ", size " << size;
        }
    }
}
