/*
 * Tests the slider's text labels. The first group covers the value box's popup editor: its colours
 * and look, which menu entries are enabled, and what cut, copy, delete and paste do through a fake
 * clipboard. The ValueEditor fixture builds that editor from a box carrying the knob's colours
 * without opening it. Further tests check that the caption toggles a linked button and that a
 * range-end label sets the knob's value in one host gesture. The last test renders the labels to
 * PNG files at three scales. menuOf turns an editor's popup menu into (command, enabled) pairs so
 * a test can compare whole menus at once.
 */
#include "ControlsTestSupport.h"
#include "Processor/ZephGuiConstants.h"

using namespace ControlsTest;
namespace Cmd = juce::StandardApplicationCommandIDs;

namespace
{
    // Enabled state of each menu entry by command, in menu order; separators as 0.
    std::vector<std::pair<int, bool>> menuOf (SliderTextBoxEditor& editor)
    {
        juce::PopupMenu menu;
        // Fills the menu as a right click would, but with no mouse event; each entry's enabled
        // flag reflects the editor's state at the moment of the call.
        editor.addPopupMenuItems (menu, nullptr);
        std::vector<std::pair<int, bool>> items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            // A separator becomes {0, false}, so the list matches the menu position by position,
            // e.g. cut, copy, paste, delete, separator, select all gives six pairs.
            items.emplace_back (item.isSeparator ? 0 : item.itemID, ! item.isSeparator && item.isEnabled);
        }

        return items;
    }

    // The value box of a slider, with the editor it opens. Opening it for real grabs the
    // keyboard focus, which needs a window; the editor is built the same way here.
    struct TestTextBox : public SliderTextBox
    {
        using SliderTextBox::SliderTextBox;
        using SliderTextBox::createEditorComponent;
    };

    struct ValueEditor : public ::testing::Test
    {
        // Read by the box's look after SetUp has finished: the first test changes it to 2.0 on a
        // live editor and expects the popup border to follow.
        float scale = 1.0f;
        TestKnob knob;
        FakeClipboard clipboard;
        std::unique_ptr<SliderTextBoxEditor> editor;

        void SetUp() override
        {
            // The box is local to SetUp, and the editor it builds is owned by the fixture's
            // unique_ptr, so the editor outlives the box.
            TestTextBox box (scale);

            // The slider's value box colours.
            const int ids[] { juce::Label::backgroundColourId, juce::Label::outlineColourId, juce::Label::outlineWhenEditingColourId,
                              juce::Label::textColourId, juce::Label::textWhenEditingColourId, juce::TextEditor::backgroundColourId,
                              juce::TextEditor::highlightColourId, juce::TextEditor::highlightedTextColourId };

            // Copies each colour from the knob's own value box, so the editor picks up the same
            // colours a real opening would give it.
            for (int id : ids)
                box.setColour (id, knob.textBox.findColour (id));

            // The dynamic_cast yields null if the box builds some other editor type; ASSERT_NE
            // then stops SetUp, and the test fails before the null editor is used.
            editor.reset (dynamic_cast<SliderTextBoxEditor*> (box.createEditorComponent()));
            ASSERT_NE (editor, nullptr);
            // Every test starts from the text "12.00 dB" with all of it selected, as opening the
            // editor leaves it.
            editor->setText ("12.00 dB");
            editor->selectAll();
        }
    };
}

TEST_F (ValueEditor, TakesTheValueBoxColoursFontAndPopupLook)
{
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), _ZEPH_BACKGROUND);
    EXPECT_EQ (editor->findColour (juce::TextEditor::backgroundColourId), ZEPH_BEIGE);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightColourId), TEXT_EDITOR_HIGHLIGHT);
    EXPECT_EQ (editor->findColour (juce::TextEditor::highlightedTextColourId), _ZEPH_BACKGROUND);
    EXPECT_EQ (editor->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colours::black);
    EXPECT_NE (dynamic_cast<RightClickTextEditorPopup_LAF*> (&editor->getLookAndFeel()), nullptr);

    // The menu look follows the slider's scale.
    scale = 2.0f;
    // Read after scale has become 2.0, so the border size comes from the current scale, not the
    // scale at construction.
    EXPECT_EQ (editor->getLookAndFeel().getPopupMenuBorderSize(), 8);
}

TEST_F (ValueEditor, MenuEntriesAreEnabledByTheEditorsState)
{
    const std::vector<std::pair<int, bool>> selectedText {
        { Cmd::cut, true }, { Cmd::copy, true }, { Cmd::paste, true }, { Cmd::del, true }, { 0, false }, { Cmd::selectAll, true } };
    EXPECT_EQ (menuOf (*editor), selectedText);   // opening the editor selects the value

    // With nothing highlighted, copy (index 1 in the menu) turns off.
    editor->setHighlightedRegion ({});
    EXPECT_EQ (menuOf (*editor)[1], std::make_pair ((int) Cmd::copy, false));

    // With empty text, cut and copy are off while paste and delete stay on.
    editor->setText ({});
    const std::vector<std::pair<int, bool>> empty {
        { Cmd::cut, false }, { Cmd::copy, false }, { Cmd::paste, true }, { Cmd::del, true }, { 0, false }, { Cmd::selectAll, true } };
    EXPECT_EQ (menuOf (*editor), empty);

    editor->setText ("5");
    editor->selectAll();
    // Read-only with a selection leaves only copy and select all enabled.
    editor->setReadOnly (true);
    const std::vector<std::pair<int, bool>> readOnly {
        { Cmd::cut, false }, { Cmd::copy, true }, { Cmd::paste, false }, { Cmd::del, false }, { 0, false }, { Cmd::selectAll, true } };
    EXPECT_EQ (menuOf (*editor), readOnly);

    editor->setReadOnly (false);
    // A disabled editor gives the same menu as a read-only one.
    editor->setEnabled (false);
    EXPECT_EQ (menuOf (*editor), readOnly);

    editor->setEnabled (true);
    // A password character removes cut and copy from the menu entirely, so the list has four
    // pairs, not six.
    editor->setPasswordCharacter ('*');
    const std::vector<std::pair<int, bool>> password {
        { Cmd::paste, true }, { Cmd::del, true }, { 0, false }, { Cmd::selectAll, true } };
    EXPECT_EQ (menuOf (*editor), password);
}

TEST_F (ValueEditor, CutTakesTheWholeValueWhateverIsSelected)
{
    // Only "12" is selected, yet cut puts the whole "12.00 dB" on the clipboard and empties the
    // editor; copy and delete below act on the selection only.
    editor->setHighlightedRegion ({ 0, 2 });
    editor->performPopupMenuAction (Cmd::cut);
    EXPECT_EQ (clipboard.content, "12.00 dB");
    EXPECT_TRUE (editor->isEmpty());

    editor->setText ("-3.5 dB");
    editor->setHighlightedRegion ({ 0, 4 });
    editor->performPopupMenuAction (Cmd::copy);
    // Characters 0 to 4 of "-3.5 dB" are "-3.5".
    EXPECT_EQ (clipboard.content, "-3.5");

    editor->setHighlightedRegion ({ 0, 4 });
    editor->performPopupMenuAction (Cmd::del);
    // Deleting the same range leaves " dB".
    EXPECT_EQ (editor->getText(), " dB");

    clipboard.content = "7";
    editor->setCaretPosition (0);
    // Paste inserts at the caret: "7" at position 0 gives "7 dB".
    editor->performPopupMenuAction (Cmd::paste);
    EXPECT_EQ (editor->getText(), "7 dB");

    editor->performPopupMenuAction (Cmd::selectAll);
    EXPECT_EQ (editor->getHighlightedText(), "7 dB");

    // Read-only: cut copies but keeps the text; nothing else writes.
    editor->setReadOnly (true);
    // Preset to "x", so a cut that copies shows up as the clipboard changing to "7 dB".
    clipboard.content = "x";
    editor->performPopupMenuAction (Cmd::cut);
    EXPECT_EQ (clipboard.content, "7 dB");
    EXPECT_EQ (editor->getText(), "7 dB");
    editor->performPopupMenuAction (Cmd::paste);
    editor->performPopupMenuAction (Cmd::del);
    // An unknown command ID also leaves the text as it was.
    editor->performPopupMenuAction (12345);
    EXPECT_EQ (editor->getText(), "7 dB");
}

TEST (SliderLabels, CaptionTogglesItsLinkedButtonOnlyOnAReleaseInside)
{
    SliderDescLabel caption;
    caption.setSize (60, 20);
    juce::ToggleButton button;
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    caption.linkedButton = &button;
    Mouse mouse { caption };

    // Without clickToToggle, a release inside the caption does nothing.
    caption.mouseUp (mouse.at (10.0f, 10.0f));
    EXPECT_FALSE (button.getToggleState());   // not a toggling caption

    caption.clickToToggle = true;
    // A press alone does not toggle; the release inside toggles the button and fires onClick
    // exactly once.
    caption.mouseDown (mouse.at (10.0f, 10.0f));
    EXPECT_FALSE (button.getToggleState());
    caption.mouseUp (mouse.at (10.0f, 10.0f));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1);

    // x = 60 equals the width and y = 20 equals the height, so the right and bottom edges count as
    // outside, as does a negative x.
    for (auto outside : { juce::Point<float> (60.0f, 10.0f), { 10.0f, 20.0f }, { -1.0f, 5.0f } })
        caption.mouseUp (mouse.at (outside.x, outside.y));

    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1);

    caption.linkedButton = nullptr;
    // With no linked button, a release changes nothing.
    caption.mouseUp (mouse.at (10.0f, 10.0f));
    EXPECT_TRUE (button.getToggleState());
}

TEST (SliderLabels, RangeEndLabelSetsItsValueInOneGestureWhenClickable)
{
    TestProcessor processor;
    TestKnob knob;
    knob.setParamAttachment (&processor.apvts, thresholdID);
    Mouse mouse { knob.minValueLabel };
    EXPECT_EQ (knob.minValueLabel.owner, &knob);
    EXPECT_EQ (knob.maxValueLabel.owner, &knob);

    // Without isClickable, the press leaves the value at -6.0 and begins no gesture.
    knob.minValueLabel.clickValue = knob.getMinimum();
    knob.minValueLabel.mouseDown (mouse.at (1.0f, 1.0f));
    EXPECT_EQ (knob.getValue(), -6.0);
    EXPECT_EQ (processor.gestureBegins, 0);

    knob.minValueLabel.isClickable = true;
    // Once clickable, one press sets the knob to its minimum of -60 and the attached parameter
    // follows, inside exactly one begin/end gesture pair.
    knob.minValueLabel.mouseDown (mouse.at (1.0f, 1.0f));
    EXPECT_EQ (knob.getValue(), -60.0);
    EXPECT_FLOAT_EQ (processor.plainValue (thresholdID), -60.0f);
    EXPECT_EQ (processor.gestureBegins, 1);
    EXPECT_EQ (processor.gestureEnds, 1);

    // A clickable label with no owner knob begins no gesture on a press.
    SliderValueLabel orphan;
    orphan.isClickable = true;
    orphan.mouseDown (mouse.at (1.0f, 1.0f));
    EXPECT_EQ (processor.gestureBegins, 1);
}

TEST (SliderLabels, WritesPngsAtThreeScales)
{
    // Fonts, panel size and bounds are the scale 1 sizes multiplied by s.
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        ScopedGuiScale guiScale (s);
        TestKnob knob;
        knob.setRange (-60.0, 0.0, 0.01);
        knob.setValue (-12.5, juce::dontSendNotification);
        knob.textFromValueFunction = [] (double v) { return juce::String (v, 2) + " dB"; };
        // Called by hand because setValue above sent no notification.
        knob.valueChanged();
        knob.scale = s;

        knob.textBox.setFont (zephFontPlain->withHeight (12.0f * s));
        knob.descLabel.setFont (zephFontPlain->withHeight (12.0f * s));
        knob.descLabel.setText ("THRESHOLD", juce::dontSendNotification);
        knob.minValueLabel.setFont (zephFontPlain->withHeight (10.0f * s));
        knob.maxValueLabel.setFont (zephFontPlain->withHeight (10.0f * s));
        knob.minValueLabel.setText ("-60 dB", juce::dontSendNotification);
        knob.maxValueLabel.setText ("0 dB", juce::dontSendNotification);

        juce::Component panel;
        panel.setSize ((int) (120 * s), (int) (70 * s));

        for (auto* c : std::initializer_list<juce::Component*> { &knob.descLabel, &knob.textBox, &knob.minValueLabel, &knob.maxValueLabel })
            panel.addAndMakeVisible (c);

        knob.descLabel.setBounds ((int) (10 * s), 0, (int) (100 * s), (int) (16 * s));
        knob.textBox.setBounds ((int) (25 * s), (int) (24 * s), (int) (70 * s), (int) (18 * s));
        knob.minValueLabel.setBounds (0, (int) (50 * s), (int) (50 * s), (int) (14 * s));
        knob.maxValueLabel.setBounds ((int) (70 * s), (int) (50 * s), (int) (50 * s), (int) (14 * s));

        // A cleared ARGB image is filled with the background colour, and then the panel paints
        // over it.
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        {
            juce::Graphics g (image);
            g.fillAll (_ZEPH_BACKGROUND);
            panel.paintEntireComponent (g, false);
        }

        // The value box is an opaque beige box with a black frame.
        const auto box = knob.textBox.getBounds();
        // Probes 2 px inside the box's left edge at its vertical centre for the fill, and its
        // top-left corner pixel for the frame.
        EXPECT_EQ (image.getPixelAt (box.getX() + 2, box.getCentreY()), ZEPH_BEIGE) << s;
        EXPECT_EQ (image.getPixelAt (box.getX(), box.getY()), juce::Colours::black) << s;

        writePng (image, "slider_labels/slider_labels_scale_" + juce::String (s));
        // Detaches the knob's labels from the panel before both go out of scope.
        panel.removeAllChildren();
    }
}
