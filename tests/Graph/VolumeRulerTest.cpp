// The gain-fader scale: tick positions, figures, the cached image and its opacity.

#include "GraphTestSupport.h"

#include "Graph/Volume_Ruler.h"

using namespace GraphTest;

namespace
{
    // The scale as the layout places it: 35 x 317 base pixels beside faders 317 high.
    void layOut (Volume_Ruler& ruler, float s)
    {
        ruler.setSize ((int) (35.0f * s), (int) (317.0f * s));
        ruler.setRulerMetrics (s, 317.0f * s);
    }

    float tickY (float s, int k) { return 10.0f * s + (float) k * (317.0f * s - 20.0f * s) / 24.0f; }
}

TEST (VolumeRuler, TicksRunFromPlus24ToMinus24)
{
    // At scale 1 the ticks lie 12.375 pixels apart, from 10 to 307, 0 dB at 158.5.
    EXPECT_FLOAT_EQ (tickY (1.0f, 1) - tickY (1.0f, 0), 12.375f);
    EXPECT_FLOAT_EQ (tickY (1.0f, 12), 158.5f);
    EXPECT_FLOAT_EQ (tickY (1.0f, 24), 307.0f);

    for (auto s : scales)
    {
        Volume_Ruler ruler;
        layOut (ruler, s);
        const auto image = paintOf (ruler);
        writePng (image, "Graph/volume_ruler_s" + juce::String (s));

        const auto right = (float) ruler.getWidth() - 1.0f;

        for (int k = 0; k <= 24; ++k)
        {
            const auto y = tickY (s, k);

            // Long and medium pointers at every even tick, short ones at the odd: all touch
            // both outer edges.
            EXPECT_GT (alphaNear (image, 1.0f, y, 1), 0) << "left tick " << k << " at scale " << s;
            EXPECT_GT (alphaNear (image, right, y, 1), 0) << "right tick " << k << " at scale " << s;

            // Nothing at the edges halfway between two ticks.
            if (k < 24)
            {
                const auto between = (y + tickY (s, k + 1)) / 2.0f;
                EXPECT_EQ (alphaNear (image, 1.0f, between, 0), 0) << k;
                EXPECT_EQ (alphaNear (image, right, between, 0), 0) << k;
            }
        }

        // The middle pointer is the longest: it reaches 8 s in, the others at most 6 s.
        const auto probe = (int) (7.0f * s);
        EXPECT_GT (image.getPixelAt (probe, (int) tickY (s, 12)).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (probe, (int) tickY (s, 10)).getAlpha(), 0);

        // Figures sit on the even ticks, centred in the middle of the scale.
        for (int k = 0; k <= 24; k += 2)
            EXPECT_GT (alphaNear (image, 17.5f * s, tickY (s, k), juce::jmax (1, (int) (3.0f * s))), 0) << "figure " << k;
    }
}

TEST (VolumeRuler, OpacityAndRelayoutReuseTheCachedImage)
{
    Volume_Ruler ruler;
    layOut (ruler, 1.0f);
    const auto full = paintOf (ruler);
    const auto* pixels = ruler.rulerImage.getPixelData();

    // Off: the same image at half opacity.
    ruler.opacity = 0.5f;
    const auto half = paintOf (ruler);
    EXPECT_EQ (ruler.rulerImage.getPixelData(), pixels);

    const auto y = (int) tickY (1.0f, 12);
    const auto a = (int) full.getPixelAt (2, y).getAlpha();
    EXPECT_NEAR ((int) half.getPixelAt (2, y).getAlpha(), a / 2, 2);

    // A relayout at the same scale keeps the image.
    layOut (ruler, 1.0f);
    EXPECT_FALSE (ruler.needsRebuild.load());
    paintOf (ruler);
    EXPECT_EQ (ruler.rulerImage.getPixelData(), pixels);

    // A new scale rebuilds it at the next paint, even after a second layout at that scale.
    layOut (ruler, 2.0f);
    layOut (ruler, 2.0f);
    paintOf (ruler);
    EXPECT_NE (ruler.rulerImage.getPixelData(), pixels);
    EXPECT_EQ (ruler.rulerImage.getWidth(), 140);
    EXPECT_EQ (ruler.rulerImage.getHeight(), 2 * 634);
}

TEST (VolumeRuler, NoImageBeforeTheRulerHasASize)
{
    Volume_Ruler ruler;
    ruler.setRulerMetrics (1.0f, 317.0f);

    juce::Image image (juce::Image::ARGB, 10, 10, true);
    {
        juce::Graphics g (image);
        ruler.paint (g);
    }
    EXPECT_FALSE (ruler.rulerImage.isValid());
    EXPECT_TRUE (ruler.needsRebuild.load()) << "the rebuild waits for a size";

    ruler.setSize (35, 317);
    paintOf (ruler);
    EXPECT_TRUE (ruler.rulerImage.isValid());
}
