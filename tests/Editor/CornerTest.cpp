// The resize corner on a stand-in window: drag sizes for both layouts, the display and
// constrainer limits, the command-click reset, when the settings are written, the hit area
// and the triangle's colour.

#include "../Controls/ControlsTestSupport.h"

#include "Editor/ZephCorner.h"
#include "Processor/ZephGuiConstants.h"

#include <gtest/gtest.h>

#include <limits>

namespace juce
{
    inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
}

namespace
{
    using ControlsTest::leftButton;
    using ControlsTest::Mouse;

    constexpr float noLimit = std::numeric_limits<float>::max();

    // A window of the rest size with the corner in its bottom-right 10 × 10 pixels, the way the
    // editor holds it.
    struct CornerFixture
    {
        explicit CornerFixture (int mode, bool withConstrainer = true)
            : layoutMode (mode),
              corner (&window, withConstrainer ? &constrainer : nullptr, &layoutMode)
        {
            window.setBounds (30, 40, mode == 0 ? 946 : 636, 446);
            constrainer.setSizeLimits (318, 223, 1892, 892);
            constrainer.setFixedAspectRatio ((double) window.getWidth() / 446.0);
            window.addAndMakeVisible (corner);
            corner.setBounds (window.getWidth() - 10, window.getHeight() - 10, 10, 10);
            corner.saveSettings = [this] { ++saves; };
        }

        ~CornerFixture() { window.removeAllChildren(); }

        // A press at the corner's centre, a drag by (dx, dy) and, when asked, the release.
        void drag (int dx, int dy, bool release = true, juce::ModifierKeys dragMods = leftButton())
        {
            const Mouse mouse { corner };
            const juce::Point<float> start { 5.0f, 5.0f };
            corner.mouseDown (mouse.event (start, leftButton(), -1, start));
            corner.mouseDrag (mouse.event (start + juce::Point<float> ((float) dx, (float) dy), dragMods, -1, start));

            if (release)
                corner.mouseUp (mouse.event (start, {}, -1, start));
        }

        // The height a drag may reach on this machine's main display, if it has one.
        static float displayLimit()
        {
            if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
                return 0.95f * (float) display->userArea.getHeight();

            return noLimit;
        }

        juce::Component window;
        juce::ComponentBoundsConstrainer constrainer;
        int layoutMode;
        ZephCorner corner;
        int saves = 0;
    };
}

TEST (Corner, ProposedSizesKeepTheLayoutsRatio)
{
    struct Case { int mode, width, dx, dy; float maxHeight; int expectedWidth, expectedHeight; };

    const Case cases[] {
        // Downwards the height leads, sideways the width: the larger proposal wins.
        { 0, 946,    0,  100, noLimit, 1158, 546 },
        { 0, 946,  100,    0, noLimit, 1046, 493 },
        { 1, 636,    0,  100, noLimit,  778, 546 },
        { 1, 636,  100,    0, noLimit,  736, 516 },
        // Shrinking up and left: the larger of the two proposals still wins.
        { 0, 946, -100, -100, noLimit,  846, 398 },
        { 1, 636, -100, -100, noLimit,  536, 375 },
        // The display limit stops the height, the width follows it.
        { 0, 946,    0, 1000, 700.0f,  1484, 700 },
        { 1, 636,  900,    0, 600.5f,   856, 600 },
        // Never below nothing.
        { 0, 946, -5000, -5000, noLimit,  0,   0 },
    };

    for (const auto& c : cases)
    {
        const auto r = ZephCorner::proposedBounds ({ 30, 40, c.width, 446 }, c.dx, c.dy, c.mode, c.maxHeight);
        EXPECT_EQ (r, juce::Rectangle<int> (30, 40, c.expectedWidth, c.expectedHeight))
            << "mode " << c.mode << " drag " << c.dx << ", " << c.dy;
    }
}

TEST (Corner, DragResizesThroughTheConstrainer)
{
    struct Case { int mode, dx, dy; };
    const Case cases[] { { 0, 0, 100 }, { 0, 100, 0 }, { 1, 0, 100 }, { 1, 100, 0 }, { 0, 0, 1000 }, { 1, -600, -600 } };

    for (const auto& c : cases)
    {
        CornerFixture f (c.mode);
        const auto original = f.window.getBounds();

        // What the constrainer makes of the corner's proposal: the aspect ratio and the size
        // limits on top, the top-left corner fixed.
        auto expected = ZephCorner::proposedBounds (original, c.dx, c.dy, c.mode, CornerFixture::displayLimit());
        {
            juce::Component probe;
            probe.setBounds (original);
            f.constrainer.setBoundsForComponent (&probe, expected, false, false, true, true);
            expected = probe.getBounds();
        }

        f.drag (c.dx, c.dy);

        EXPECT_EQ (f.window.getBounds(), expected) << "mode " << c.mode << " drag " << c.dx << ", " << c.dy;
        EXPECT_EQ (f.window.getPosition(), original.getPosition());
        EXPECT_GE (f.window.getHeight(), 223);
        EXPECT_LE (f.window.getHeight(), 892);
        EXPECT_NEAR ((double) f.window.getWidth() / f.window.getHeight(), (double) original.getWidth() / 446.0, 0.01);
        EXPECT_EQ (f.saves, 1);
    }
}

TEST (Corner, WithoutConstrainerTheWindowTakesTheProposalAndNothingIsSaved)
{
    CornerFixture f (0, false);
    f.drag (0, 100);

    EXPECT_EQ (f.window.getBounds(),
               ZephCorner::proposedBounds ({ 30, 40, 946, 446 }, 0, 100, 0, CornerFixture::displayLimit()));
    EXPECT_EQ (f.saves, 0);
}

TEST (Corner, CommandClickResetsToTheRestSizeOnce)
{
    for (int mode : { 0, 1 })
    {
        CornerFixture f (mode);
        f.window.setBounds (30, 40, mode == 0 ? 1419 : 954, 669);

        const Mouse mouse { f.corner };
        const juce::Point<float> start { 5.0f, 5.0f };
        const auto command = leftButton (juce::ModifierKeys::commandModifier);

        f.corner.mouseDown (mouse.event (start, command, -1, start));
        EXPECT_EQ (f.window.getBounds(), juce::Rectangle<int> (30, 40, mode == 0 ? 946 : 636, 446));
        EXPECT_EQ (f.saves, 1);

        // The drag and release that follow change and write nothing.
        f.corner.mouseDrag (mouse.event (start + juce::Point<float> (80.0f, 80.0f), leftButton(), -1, start));
        f.corner.mouseUp (mouse.event (start, {}, -1, start));
        EXPECT_EQ (f.window.getBounds(), juce::Rectangle<int> (30, 40, mode == 0 ? 946 : 636, 446));
        EXPECT_EQ (f.saves, 1);
        EXPECT_FALSE (f.corner.resetClicked);

        // The next plain press works again.
        f.drag (0, 100);
        EXPECT_GT (f.window.getHeight(), 446);
        EXPECT_EQ (f.saves, 2);
    }
}

TEST (Corner, LeavingTheCornerEndsAReset)
{
    CornerFixture f (0);
    const Mouse mouse { f.corner };
    f.corner.mouseDown (mouse.event ({ 5.0f, 5.0f }, leftButton (juce::ModifierKeys::commandModifier), -1, { 5.0f, 5.0f }));
    ASSERT_TRUE (f.corner.resetClicked);

    f.corner.mouseExit (mouse.at (20.0f, 20.0f));
    EXPECT_FALSE (f.corner.resetClicked);
}

TEST (Corner, CommandDuringADragSnapsBackWhileTheButtonIsDown)
{
    CornerFixture f (1);
    f.drag (0, 200, false);
    ASSERT_GT (f.window.getHeight(), 446);

    const Mouse mouse { f.corner };
    const juce::Point<float> start { 5.0f, 5.0f };
    f.corner.mouseDrag (mouse.event ({ 5.0f, 205.0f }, leftButton (juce::ModifierKeys::commandModifier), -1, start));
    EXPECT_EQ (f.window.getBounds(), juce::Rectangle<int> (30, 40, 636, 446));

    // Letting command go resumes the drag from the press.
    f.corner.mouseDrag (mouse.event ({ 5.0f, 205.0f }, leftButton(), -1, start));
    EXPECT_GT (f.window.getHeight(), 446);

    f.corner.mouseUp (mouse.event ({ 5.0f, 205.0f }, {}, -1, start));
    EXPECT_EQ (f.saves, 1);
}

TEST (Corner, PressAndReleaseWithoutMovingSaves)
{
    CornerFixture f (0);
    f.drag (0, 0);
    EXPECT_EQ (f.window.getBounds(), juce::Rectangle<int> (30, 40, 946, 446));
    EXPECT_EQ (f.saves, 1);
}

TEST (Corner, TheLayoutModeIsReadAtEveryEvent)
{
    // The graph was hidden after the corner was built: the reset follows the new layout.
    CornerFixture f (0);
    f.layoutMode = 1;

    const Mouse mouse { f.corner };
    f.corner.mouseDown (mouse.event ({ 5.0f, 5.0f }, leftButton (juce::ModifierKeys::commandModifier), -1, { 5.0f, 5.0f }));
    EXPECT_EQ (f.window.getBounds(), juce::Rectangle<int> (30, 40, 636, 446));
}

TEST (Corner, HitAreaIsTheLowerRightTriangleWidened)
{
    ZephCorner corner (nullptr, nullptr, nullptr);
    corner.setSize (10, 10);

    // y ≥ 10 − x − 2 at 10 × 10, all divisions whole.
    struct Case { int x, y; bool hit; };
    const Case cases[] { { 9, 9, true }, { 0, 9, true }, { 9, 0, true }, { 5, 5, true }, { 4, 4, true },
                         { 3, 4, false }, { 2, 2, false }, { 0, 0, false }, { 0, 7, false }, { 0, 8, true } };

    for (const auto& c : cases)
        EXPECT_EQ (corner.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;

    corner.setSize (0, 10);
    EXPECT_FALSE (corner.hitTest (0, 9));
}

TEST (Corner, PaintsItsTriangleInBeige)
{
    ZephCorner corner (nullptr, nullptr, nullptr);
    corner.setSize (10, 10);
    corner.trianglePath.addTriangle (0.0f, 10.0f, 10.0f, 10.0f, 10.0f, 0.0f);

    const auto image = ControlsTest::snapshot (corner);
    EXPECT_TRUE (ControlsTest::isNear (image.getPixelAt (8, 8), ZEPH_BEIGE, 2));
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    ControlsTest::writePng (image.rescaled (80, 80, juce::Graphics::lowResamplingQuality), "Editor/corner");
}
