// Two instances' editors open at once at different sizes, as a host restoring a project with
// both windows open makes them: the GUI scale is shared by the process, yet each editor draws
// its controls at its own.

#include "EditorTestSupport.h"

using namespace EditorTest;

namespace
{
    void openSettings (OpenEditor& f)
    {
        click (f.e().settingsButton, { 5.0f, 5.0f });
        pumpMessages();
    }

    // What an editor of this height shows when it is the only one open.
    juce::Image alone (float height, bool withSettings)
    {
        OpenEditor f (2, height, true);
        pumpMessages();

        if (withSettings)
            openSettings (f);

        return snapshot (f.e());
    }

    void expectAsAlone (OpenEditor& f, const juce::Image& expected, const juce::String& name)
    {
        const auto shown = snapshot (f.e());
        writePng (shown, "Editor/side-by-side-" + name);
        juce::Point<int> where;
        EXPECT_EQ (shown.getBounds(), expected.getBounds()) << name;
        EXPECT_LE (largestDifference (shown, expected, where), 2)
            << name << ": differs from the editor open alone at " << where.toString();
    }
}

// Both editors are built before either paints: the one built first draws its knobs, faders,
// switches and their cached faces at its own scale, not at the one the other left behind.
TEST (SideBySide, EditorsBuiltTogetherEachPaintAtTheirOwnScale)
{
    const std::pair<float, float> heights[] { { 446.0f, 892.0f }, { 892.0f, 223.0f }, { 669.0f, 446.0f } };

    for (const auto& [first, second] : heights)
    {
        const auto firstAlone = alone (first, false), secondAlone = alone (second, false);
        OpenEditor a (2, first, true);
        OpenEditor b (2, second, true);
        pumpMessages();

        expectAsAlone (a, firstAlone, juce::String ((int) first) + "-beside-" + juce::String ((int) second));
        expectAsAlone (b, secondAlone, juce::String ((int) second) + "-beside-" + juce::String ((int) first));
    }
}

// A control first shown after the other editor opened (the meter-speed switch of the settings
// panel) builds its face at its own editor's scale.
TEST (SideBySide, AControlFirstShownLaterPaintsAtItsEditorsScale)
{
    for (const auto& [own, other] : { std::pair<float, float> { 446.0f, 892.0f }, { 892.0f, 223.0f } })
    {
        const auto ownAlone = alone (own, true);
        OpenEditor a (2, own, true);
        snapshot (a.e());
        OpenEditor b (2, other, true);
        snapshot (b.e());

        openSettings (a);
        expectAsAlone (a, ownAlone, "settings-" + juce::String ((int) own) + "-beside-" + juce::String ((int) other));
    }
}

// One instance's buses change while another instance of the other width has laid out its
// editor: the changed one rebuilds its side-chain and channel buttons for its own width. The
// meter column is left out of the comparison: its grid rulers keep the bands of the channel
// count they were built with, whatever the other instance does (the rest of the column is
// compared in the layout tests).
TEST (SideBySide, ABusChangeBesideAnInstanceOfTheOtherWidthRedrawsItsChannelButtons)
{
    for (const auto& [from, to] : { std::pair<int, int> { 2, 1 }, { 1, 2 } })
    {
        const auto set = [] (int channels) { return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };
        const auto name = juce::String (from) + "-to-" + juce::String (to) + "-channels-beside-" + juce::String (to);
        const juce::Rectangle<int> panels { 0, 0, 820, 446 };

        juce::Image expected;
        {
            OpenEditor fresh (to, 446.0f, true);
            pumpMessages();
            expected = snapshot (fresh.e()).getClippedImage (panels);
        }

        OpenEditor a (from, 446.0f, true);
        snapshot (a.e());
        OpenEditor b (to, 446.0f, true);
        snapshot (b.e());

        changeLayout (*a.processor, set (to));
        pumpMessages();

        const auto shown = snapshot (a.e());
        writePng (shown, "Editor/side-by-side-" + name);
        juce::Point<int> where;
        EXPECT_LE (largestDifference (shown.getClippedImage (panels), expected, where), 2)
            << name << ": differs from an editor opened with that width at " << where.toString();
    }
}

// The host puts an editor into its window, or moves it into another, after another instance's
// editor of another height painted: the controls that rebuild when their window changes (the
// knobs' faces, the preset name) do so at their own editor's scale.
TEST (SideBySide, AnEditorMovedIntoAWindowBesideAnotherPaintsAtItsOwnScale)
{
    for (const auto& [own, other] : { std::pair<float, float> { 446.0f, 892.0f }, { 892.0f, 223.0f } })
    {
        const auto ownAlone = alone (own, false);
        OpenEditor a (2, own, true);
        snapshot (a.e());
        OpenEditor b (2, other, true);
        snapshot (b.e());

        juce::Component window;
        window.setSize (2000, 1000);
        window.addAndMakeVisible (a.e());
        pumpMessages();

        expectAsAlone (a, ownAlone, "moved-" + juce::String ((int) own) + "-beside-" + juce::String ((int) other));
        window.removeChildComponent (&a.e());
    }
}

// The preset name's modified marker set or cleared in one editor while the other, of another
// height, painted last: the name keeps its own editor's size.
TEST (SideBySide, ThePresetNameKeepsItsEditorsSizeWhenMarkedBesideAnother)
{
    ZephTest::resetHome();

    for (const auto& [own, other] : { std::pair<float, float> { 446.0f, 892.0f }, { 892.0f, 223.0f } })
    {
        const auto name = juce::String ((int) own) + " beside " + juce::String ((int) other);
        OpenEditor a (2, own, true);
        OpenEditor b (2, other, true);
        auto& box = a.e().presetComboBox.myComboBox;
        const auto expectedHeight = 14.0f * own / 446.0f;

        snapshot (b.e());
        a.processor->undoManager.beginNewTransaction();
        a.g().thresholdSlider.setValue (-20.0, juce::sendNotificationSync);
        ASSERT_FALSE ((bool) a.property (IS_ALL_PRESET_VALUES_ID)) << name;
        EXPECT_NEAR (box.textFont.getHeight(), expectedHeight, 1.0e-3f) << name << ", marked";
        EXPECT_TRUE (box.textFont.isItalic()) << name;

        snapshot (b.e());
        a.e().undoButton.onClick();
        ASSERT_TRUE ((bool) a.property (IS_ALL_PRESET_VALUES_ID)) << name;
        EXPECT_NEAR (box.textFont.getHeight(), expectedHeight, 1.0e-3f) << name << ", cleared";
        EXPECT_FALSE (box.textFont.isItalic()) << name;
    }
}

// A help tip shown in one editor while the other, of another height, painted last: the tip
// takes the size and place it has with its editor open alone.
TEST (SideBySide, AHelpTipKeepsItsEditorsSize)
{
    writeHelpPreference (true);
    const juce::String tip ("A tip long enough to be broken into a few lines of balanced length by the look of the help tooltips.");

    for (const auto& [own, other] : { std::pair<float, float> { 446.0f, 892.0f }, { 892.0f, 223.0f } })
    {
        const auto name = juce::String ((int) own) + " beside " + juce::String ((int) other);
        OpenEditor a (2, own, true);
        ASSERT_NE (a.e().tooltipLAF, nullptr);
        const auto area = a.e().getLocalBounds();
        const juce::Point<int> mouse { area.getWidth() / 4, area.getHeight() / 4 };

        snapshot (a.e());
        const auto alone = a.e().tooltipLAF->getTooltipBounds (tip, mouse, area);

        OpenEditor b (2, other, true);
        snapshot (b.e());
        EXPECT_EQ (a.e().tooltipLAF->getTooltipBounds (tip, mouse, area), alone) << name;
        EXPECT_FLOAT_EQ (a.e().tooltipLAF->scale, own / 446.0f) << name;
    }
}
