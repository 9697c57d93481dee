// The combo box under the preset menu: selection and its notifications, its own painting and
// text layout at every GUI scale, and its popup.

#include "../Controls/ControlsTestSupport.h"

#include "Controls/PresetSelector_LAF.h"
#include "Processor/ZephGuiConstants.h"
#include "State/ZephComboBox.h"

using namespace ControlsTest;

namespace
{
    // Records the id that each change notification sees at the moment it arrives, in order, so a
    // step can check both how many notifications came and what each one reported.
    struct Counter : CComboBox::Listener
    {
        std::vector<int> selectedIds;
        void comboBoxChanged (CComboBox* box) override { selectedIds.push_back (box->getSelectedId()); }
    };

    // Items 2 and 3 at the top, 5 inside a folder sub-menu.
    void fill (CComboBox& box)
    {
        // The sub-menu goes in before items 2 and 3, so item 5 comes first in menu order; the key
        // step below relies on that, where down from 5 lands on 2.
        juce::PopupMenu folder;
        folder.addItem (5, "Five");
        box.getRootMenu()->addSubMenu ("Folder", folder);
        box.addItem ("Two", 2);
        box.addItem ("Three", 3);
    }

    // The bounds of every pixel that differs from the background.
    juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Colour background)
    {
        juce::Rectangle<int> ink;
        // The first differing pixel starts the rectangle, and each later pixel grows it by union.
        bool any = false;

        // A pixel within 24 of the background counts as background, so only ink that stands
        // clearly apart widens the bounds.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (! isNear (image.getPixelAt (x, y), background, 24))
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    ink = any ? ink.getUnion (pixel) : pixel;
                    any = true;
                }

        // An image with no ink gives an empty rectangle, which later tests use to show that
        // nothing was drawn.
        return ink;
    }

    // An editor window of its own, as the popups of the preset menu open inside it.
    struct TestEditor : juce::AudioProcessorEditor
    {
        // At scale 2 the box below spans x 40 to 440, which still fits inside this 560-pixel
        // width.
        explicit TestEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (560, 300); }
        // A known fill outside the popup lets the snapshot's pixels be compared with a fixed
        // colour.
        void paint (juce::Graphics& g) override { g.fillAll (_ZEPH_BACKGROUND); }
    };
}

//==============================================================================
TEST (ComboBox, EverySelectionNotifiesAlsoOfTheIdAlreadySelected)
{
    // Each step pairs an action on the box with the ids the listener must have heard before and
    // after the message loop runs.
    struct Step
    {
        const char* what;
        std::function<void (CComboBox&)> action;
        std::vector<int> heardAtOnce;     // before the message loop runs
        std::vector<int> heardAfterPump;
    };

    // Three sync calls with an unchanged id still give three notifications, three async calls give
    // one after the pump, and id 0 reports 0.
    const Step steps[] {
        { "sync, three times",  [] (CComboBox& b) { for (int i = 0; i < 3; ++i) b.setSelectedId (2, juce::sendNotificationSync); },
          { 2, 2, 2 }, { 2, 2, 2 } },
        { "async, merged",      [] (CComboBox& b) { for (int i = 0; i < 3; ++i) b.setSelectedId (3, juce::sendNotificationAsync); },
          {}, { 3 } },
        { "silent",             [] (CComboBox& b) { b.setSelectedId (2, juce::dontSendNotification); b.setText ("Three", juce::dontSendNotification); },
          {}, {} },
        { "in a sub-menu",      [] (CComboBox& b) { b.setSelectedId (5, juce::sendNotificationSync); },
          { 5 }, { 5 } },
        { "id 0 keeps the text", [] (CComboBox& b) { b.setSelectedId (2, juce::dontSendNotification); b.setSelectedId (0, juce::sendNotificationSync); },
          { 0 }, { 0 } },
    };

    // Each step gets a fresh box, so nothing queued by one step reaches the next.
    for (const auto& step : steps)
    {
        CComboBox box;
        fill (box);
        Counter counter;
        int onChangeCalls = 0;
        box.addListener (&counter);
        // onChange is counted separately and must fire once for each listener notification.
        box.onChange = [&] { ++onChangeCalls; };

        step.action (box);
        EXPECT_EQ (counter.selectedIds, step.heardAtOnce) << step.what;
        pumpMessages();
        EXPECT_EQ (counter.selectedIds, step.heardAfterPump) << step.what;
        EXPECT_EQ (onChangeCalls, (int) step.heardAfterPump.size()) << step.what;
        // The counter is declared after the box and so is destroyed first; removing it here keeps
        // the box from holding a dangling listener.
        box.removeListener (&counter);
    }
}

TEST (ComboBox, SelectedIdNeedsAnItemWhoseTextIsShown)
{
    CComboBox box;
    fill (box);

    // Id 5 is found even though it sits inside the folder sub-menu.
    box.setSelectedId (5, juce::dontSendNotification);
    EXPECT_EQ (box.getText(), "Five");
    EXPECT_EQ (box.getSelectedId(), 5);

    box.setSelectedId (0, juce::dontSendNotification);   // text stays, selection goes
    EXPECT_EQ (box.getText(), "Five");
    EXPECT_EQ (box.getSelectedId(), 0);

    box.setSelectedId (99, juce::dontSendNotification);  // no such item: blank
    EXPECT_EQ (box.getText(), "");
    EXPECT_EQ (box.getSelectedId(), 0);

    // Text that matches an item's text selects that item's id.
    box.setText ("Three", juce::dontSendNotification);
    EXPECT_EQ (box.getSelectedId(), 3);

    box.setText ("Somewhere else", juce::dontSendNotification);
    EXPECT_EQ (box.getText(), "Somewhere else");
    EXPECT_EQ (box.getSelectedId(), 0);

    // Keys and the wheel step through the items in menu order (the sub-menu's first).
    box.setSelectedId (5, juce::dontSendNotification);
    // keyPressed returns true when the key was handled; item 5 is first in menu order, so down
    // moves to 2.
    EXPECT_TRUE (box.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (box.getSelectedId(), 2);

    Mouse mouse { box };
    box.mouseWheelMove (mouse.at (1, 1), wheel (-1.0f));   // off by default
    EXPECT_EQ (box.getSelectedId(), 2);
    box.setScrollWheelEnabled (true);
    // A quarter step of the wheel is enough to move one item, from 2 to 3.
    box.mouseWheelMove (mouse.at (1, 1), wheel (-0.25f));
    EXPECT_EQ (box.getSelectedId(), 3);
    // Drains any messages the key and wheel steps may have posted before the box is destroyed.
    pumpMessages();
}

TEST (ComboBox, PaintsItsOwnFaceAndCentredTextAtEveryScale)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        // The scale holds only for this iteration and is restored when the guard goes out of
        // scope.
        ScopedGuiScale scale (s);
        CComboBox box;
        fill (box);
        box.setSelectedId (2, juce::dontSendNotification);
        // At scale 2 this gives 440 by 52.
        box.setSize ((int) (220 * s), (int) (26 * s));

        // The label is inset by s and the text area by the label's border, from the box's corner.
        const auto& label = box.getLabel();
        // At scale 2 the label is (2, 2, 436, 48).
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> ((int) s, (int) s, (int) (box.getWidth() - 2 * s), (int) (box.getHeight() - 2 * s)));
        EXPECT_FLOAT_EQ (box.textFont.getHeight(), 14.0f * s);
        // The label is not a child component, so the box draws the text itself.
        EXPECT_EQ (box.getNumChildComponents(), 0);

        const auto image = snapshot (box);
        writePng (image, "preset_menu/combo_box_scale_" + juce::String (s));

        EXPECT_EQ (image.getPixelAt (0, 0), PRESET_COMBO_BACKGROUND);
        EXPECT_EQ (image.getPixelAt (box.getWidth() - 1, box.getHeight() - 1), PRESET_COMBO_BACKGROUND);

        // At scale 1 the label is 218 by 24, which gives the area (5, 1, 208, 22).
        const juce::Rectangle<int> area (5, 1, label.getWidth() - 10, label.getHeight() - 2);
        const auto ink = inkBounds (image, PRESET_COMBO_BACKGROUND);
        ASSERT_FALSE (ink.isEmpty()) << s;
        EXPECT_TRUE (area.contains (ink)) << s << " " << ink.toString();
        EXPECT_NEAR (ink.getCentreX(), area.getCentreX(), 2) << s;

        // Moving or hiding the label changes nothing that is drawn.
        box.getLabel().setTopLeftPosition (50, 50);
        // Because the box draws the text rather than the label, moving or hiding the label must
        // leave the ink exactly where it was.
        box.getLabel().setVisible (false);
        const auto again = snapshot (box);
        EXPECT_EQ (inkBounds (again, PRESET_COMBO_BACKGROUND), ink) << s;
    }
}

TEST (ComboBox, OwnerSetsFontAndColourAndNothingSelectedText)
{
    CComboBox box;
    fill (box);
    box.setSize (200, 26);
    box.setSelectedId (3, juce::dontSendNotification);

    // Counts the pixels within 40 of colour c; any count above zero shows that colour was used for
    // the text.
    const auto brightest = [] (const juce::Image& image, juce::Colour c)
    {
        int hits = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                hits += isNear (image.getPixelAt (x, y), c, 40) ? 1 : 0;
        return hits;
    };

    EXPECT_GT (brightest (snapshot (box), ZEPH_BEIGE), 0);

    // The colour is set straight on the field, and the next snapshot paints with it.
    box.textColour = ZEPH_RED;
    const auto red = snapshot (box);
    EXPECT_GT (brightest (red, ZEPH_RED), 0);
    EXPECT_EQ (brightest (red, ZEPH_BEIGE), 0);

    // No item has id 99, so the text goes blank and nothing but background is drawn.
    box.setSelectedId (99, juce::dontSendNotification);
    EXPECT_TRUE (inkBounds (snapshot (box), PRESET_COMBO_BACKGROUND).isEmpty());

    box.setTextWhenNothingSelected ("Nothing");
    EXPECT_GT (brightest (snapshot (box), ZEPH_RED), 0);   // same colour, not dimmed
}

TEST (ComboBox, ZeroSizeChangesNothingAndTinyBoxesNeverGoNegative)
{
    ScopedGuiScale scale (2.0f);
    CComboBox box;
    box.setSize (100, 30);
    const auto labelBounds = box.getLabel().getBounds();

    // A zero width leaves the label's bounds as they were.
    box.setSize (0, 30);
    EXPECT_EQ (box.getLabel().getBounds(), labelBounds);

    // At scale 2 the inset is 2 on each side, so 3 - 2 * 2 = -1, which is clamped to a width and
    // height of 0.
    box.setSize (3, 3);
    EXPECT_EQ (box.getLabel().getWidth(), 0);
    EXPECT_EQ (box.getLabel().getHeight(), 0);
    snapshot (box);   // paints an empty text area without trouble
}

TEST (ComboBox, PopupTicksTheSelectionOrTellsThereIsNoChoice)
{
    CComboBox empty;
    // An empty box still shows a menu, made of one disabled "(no choices)" item with id 1 and
    // nothing more.
    const auto none = empty.getMenuToShow();
    juce::PopupMenu::MenuItemIterator first (none);
    ASSERT_TRUE (first.next());
    EXPECT_EQ (first.getItem().itemID, 1);
    EXPECT_EQ (first.getItem().text, TRANS ("(no choices)"));
    EXPECT_FALSE (first.getItem().isEnabled);
    EXPECT_FALSE (first.next());

    CComboBox box;
    fill (box);
    box.setSelectedId (5, juce::dontSendNotification);
    std::map<int, bool> ticked;
    const auto menu = box.getMenuToShow();

    // A recursive iterator also visits item 5 inside the folder; the sub-menu entry itself has id
    // 0 and is skipped.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID != 0)
            ticked[it.getItem().itemID] = it.getItem().isTicked;

    EXPECT_EQ (ticked, (std::map<int, bool> { { 2, false }, { 3, false }, { 5, true } }));
}

TEST (ComboBox, ClickOpensThePopupInsideTheEditorDrawnByThePresetLook)
{
    // A popup places itself on a display.
    if (rerunUnderVirtualDisplay())
        return;

    TestProcessor processor;
    PresetSelector_LAF look;

    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        ScopedGuiScale scale (s);
        TestEditor editor (processor);
        CComboBox box;
        fill (box);
        box.setLookAndFeel (&look);
        // The menu font follows the scale: 7 at 0.5 and 28 at 2.
        look.menuFont = zephFontPlain->withHeight (14.0f * s);
        editor.addAndMakeVisible (box);
        box.setBounds (40, 10, (int) (200 * s), (int) (24 * s));
        box.setSelectedId (2, juce::dontSendNotification);

        Mouse mouse { box };
        // A right-button press opens no popup.
        box.mouseDown (mouse.at (5, 5, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
        box.mouseUp (mouse.at (5, 5));
        EXPECT_FALSE (box.isPopupActive()) << "a popup-menu click opens nothing";

        // The left button makes the popup active at once, but its window joins the editor only
        // later, hence the wait until the child count rises.
        box.mouseDown (mouse.at (5, 5, leftButton()));
        EXPECT_TRUE (box.isPopupActive());
        const int childrenBefore = editor.getNumChildComponents();
        ASSERT_TRUE (pumpUntil ([&] { return editor.getNumChildComponents() > childrenBefore; })) << s;

        // The newest child of the editor is taken to be the popup.
        auto* popup = editor.getChildComponent (editor.getNumChildComponents() - 1);
        ASSERT_NE (popup, &box);
        EXPECT_GE (popup->getWidth(), box.getWidth());
        pumpMessages();

        const auto image = snapshot (editor);
        writePng (image, "preset_menu/open_menu_scale_" + juce::String (s));

        // Inside the popup's edge, below and beside its items: the menu background.
        const auto inner = popup->getBounds().getBottomRight() - juce::Point<int> (3, 3);
        // The tolerance of 4 allows for little more than rounding of the fill colour.
        EXPECT_TRUE (isNear (image.getPixelAt (inner.x, inner.y), PRESET_COMBO_BACKGROUND, 4)) << s;

        // The button is released and the popup hidden and drained, so none remains when the next
        // scale's editor is built.
        box.mouseUp (mouse.at (5, 5));
        box.hidePopup();
        pumpMessages();
        EXPECT_FALSE (box.isPopupActive());
        // The box drops its reference to the look before it is destroyed at the end of the
        // iteration.
        box.setLookAndFeel (nullptr);
    }
}

TEST (ComboBox, AccessibilityIsAReadOnlyComboBoxThatOpensItsPopup)
{
    CComboBox box;
    fill (box);
    box.setSelectedId (3, juce::dontSendNotification);
    box.setTooltip ("Presets");

    // The framework hands the handler out only to a box in a window; made here directly.
    const auto handler = box.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::comboBox);
    // Title and value both give the selected item's text, and help gives the tooltip.
    EXPECT_EQ (handler->getTitle(), "Three");
    EXPECT_EQ (handler->getHelp(), "Presets");
    ASSERT_NE (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getValueInterface()->isReadOnly());
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "Three");
    // The popup is closed, so the box reports itself expandable but collapsed.
    EXPECT_TRUE (handler->getCurrentState().isExpandable());
    EXPECT_TRUE (handler->getCurrentState().isCollapsed());
}

TEST (ComboBox, AnItemWithItsOwnActionRunsItAndLeavesTheSelectionAlone)
{
    if (rerunUnderVirtualDisplay())
        return;

    TestProcessor processor;
    PresetSelector_LAF look;
    TestEditor editor (processor);
    CComboBox box;
    box.setLookAndFeel (&look);
    editor.addAndMakeVisible (box);
    box.setBounds (20, 10, 200, 24);

    int actions = 0;
    box.addItem ("Two", 2);
    // This item carries its own callback rather than an id, so choosing it runs the callback
    // instead of selecting.
    box.getRootMenu()->addItem ("Act", [&] { ++actions; });
    box.setSelectedId (2, juce::dontSendNotification);
    EXPECT_EQ (box.getNumItems(), 1);   // the action item is not a choice

    Counter counter;
    box.addListener (&counter);

    // Through the popup with the keys: down to "Act", then return.
    const auto choose = [&] (int downs)
    {
        // The box is the editor's only child, so a second child means the popup has opened.
        box.showPopup();
        ASSERT_TRUE (pumpUntil ([&] { return editor.getNumChildComponents() > 1; }));
        auto* popup = editor.getChildComponent (editor.getNumChildComponents() - 1);

        // Downs are counted from the top of the menu: 1 reaches "Two" and 2 reaches "Act".
        for (int i = 0; i < downs; ++i)
            popup->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

        popup->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Waits until only the box is left, that is, until the popup has closed after return.
        pumpUntil ([&] { return editor.getNumChildComponents() == 1; });
        pumpMessages();
    };

    choose (2);
    // The action ran once, the selection is still 2, and no listener heard a change.
    EXPECT_EQ (actions, 1);
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_TRUE (counter.selectedIds.empty());

    choose (1);   // "Two" again: a selection like any other
    EXPECT_EQ (actions, 1);
    // Choosing the id that is already selected still notifies, as with the sync steps in the first
    // test.
    EXPECT_EQ (counter.selectedIds, std::vector<int> { 2 });

    box.removeListener (&counter);
    box.setLookAndFeel (nullptr);
}
