// The header buttons: push buttons that never toggle, undo and redo following the undo
// manager, and the hover hooks of the help and settings buttons.

#include "SwitchTestSupport.h"
#include "Controls/ZephHeaderButton_LAF.h"
#include "Controls/ZephHeaderButtons.h"

using namespace SwitchTest;

namespace
{
    // A do-nothing action whose perform and undo both report success, so the manager records each
    // one as a step it can undo and redo without touching any state.
    struct Step : juce::UndoableAction
    {
        bool perform() override { return true; }
        bool undo() override { return true; }
    };

    // Each call opens its own transaction, so two calls leave two separate steps; the cases below
    // depend on that to undo one and still have one left.
    void performStep (juce::UndoManager& manager)
    {
        manager.beginNewTransaction();
        manager.perform (new Step());
    }

    // Kinds 0 and 1 give undo-manager buttons with the undo and redo looks, and any other kind
    // gives the copy button, so the loop over 0, 1 and 2 covers all three push buttons.
    std::unique_ptr<MyButton> makePushButton (int kind)
    {
        switch (kind)
        {
            case 0:  return std::make_unique<UndoManagerButton> (std::make_unique<UndoButton_LAF>());
            case 1:  return std::make_unique<UndoManagerButton> (std::make_unique<RedoButton_LAF>());
            default: return std::make_unique<CopyButton> (std::make_unique<CopyButton_LAF>());
        }
    }
}

TEST (HeaderButtons, PushButtonsNeverToggleWhenClicked)
{
    FakeClock clock;

    for (int kind : { 0, 1, 2 })
    {
        auto button = makePushButton (kind);
        button->setBounds (0, 0, 25, 15);
        button->setVisible (true);
        int clicks = 0;
        button->onClick = [&] { ++clicks; };

        // Both clicks land at the same point inside the 25 by 15 bounds. A toggling button would
        // be off again after two clicks, so isToggleable is checked as well as the final toggle
        // state.
        Pointer pointer { *button, clock };
        pointer.click ({ 10.0f, 7.0f });
        pointer.click ({ 10.0f, 7.0f });

        EXPECT_EQ (clicks, 2) << kind;
        EXPECT_FALSE (button->getToggleState()) << kind;
        EXPECT_FALSE (button->isToggleable()) << kind;
    }
}

TEST (HeaderButtons, UndoAndRedoFollowTheUndoManager)
{
    // Enabled states (mode 0, mode 1, an unknown mode) after each step of the history.
    struct Case { const char* step; std::function<void (juce::UndoManager&)> run; bool undo, redo; };
    // The cases run in order against one shared manager, so each expectation depends on the
    // history the earlier cases leave. Two performs give two steps. One undo leaves one step on
    // each side. The second undo empties the undo side. Redo brings one step back, and clearing
    // removes both.
    const Case cases[] {
        { "perform", [] (juce::UndoManager& m) { performStep (m); performStep (m); }, true, false },
        { "undo one", [] (juce::UndoManager& m) { m.undo(); }, true, true },
        { "undo all", [] (juce::UndoManager& m) { m.undo(); }, false, true },
        { "redo one", [] (juce::UndoManager& m) { m.redo(); }, true, true },
        { "clear", [] (juce::UndoManager& m) { m.clearUndoHistory(); }, false, false },
    };

    juce::UndoManager manager;
    UndoManagerButton undo (std::make_unique<UndoButton_LAF>());
    UndoManagerButton redo (std::make_unique<RedoButton_LAF>());
    UndoManagerButton other (std::make_unique<UndoButton_LAF>());
    // Mode 1 makes the button follow redo. Mode 2 follows neither, so the button disabled here
    // must stay disabled through every change.
    redo.undoRedoMode = 1;
    other.undoRedoMode = 2;
    other.setEnabled (false);

    // The undo manager sends its changes as asynchronous change messages, so each case calls
    // pumpMessages before it reads the enabled states.
    for (auto* b : { &undo, &redo, &other })
        manager.addChangeListener (b);

    for (const auto& c : cases)
    {
        c.run (manager);
        pumpMessages();
        EXPECT_EQ (undo.isEnabled(), c.undo) << c.step;
        EXPECT_EQ (redo.isEnabled(), c.redo) << c.step;
        EXPECT_FALSE (other.isEnabled()) << c.step;
    }

    // A broadcaster that is not an undo manager changes nothing.
    juce::ChangeBroadcaster stranger;
    // Enabling first gives the next check meaning: a callback from a source that is not the
    // manager must leave the state as set here.
    undo.setEnabled (true);
    undo.changeListenerCallback (&stranger);
    EXPECT_TRUE (undo.isEnabled());

    // The manager is declared before the buttons, so it outlives them; removing the listeners here
    // leaves it no pointers to destroyed buttons.
    for (auto* b : { &undo, &redo, &other })
        manager.removeChangeListener (b);
}

TEST (HeaderButtons, HelpAndSettingsHandPointerEntryAndExitToTheirHooks)
{
    FakeClock clock;
    HelpButton help (std::make_unique<HelpButton_LAF>());
    SettingsCogWheelButton settings (std::make_unique<SettingsButton_LAF>());

    // The casts give the initializer list a single element type, so both buttons run the same
    // checks through their shared base.
    for (HoverHookButton* button : { static_cast<HoverHookButton*> (&help), static_cast<HoverHookButton*> (&settings) })
    {
        button->setBounds (0, 0, 27, 27);
        button->setVisible (true);
        int enters = 0, exits = 0;
        button->zephMouseEnterGesture = [&] (const juce::MouseEvent&) { ++enters; };
        button->zephMouseExitGesture = [&] (const juce::MouseEvent&) { ++exits; };

        Pointer pointer { *button, clock };
        // Entering calls the hook but must not move the button out of its normal state. The exit
        // point at x 40 lies outside the 27-pixel bounds.
        button->mouseEnter (pointer.at ({ 5.0f, 5.0f }));
        EXPECT_EQ (button->getState(), juce::Button::buttonNormal);
        button->mouseExit (pointer.at ({ 40.0f, 5.0f }));

        EXPECT_EQ (enters, 1);
        EXPECT_EQ (exits, 1);
        EXPECT_EQ (button->getState(), juce::Button::buttonNormal);

        // Presses still reach the button, which toggles.
        pointer.click ({ 5.0f, 5.0f });
        EXPECT_TRUE (button->getToggleState());
    }

    // Hooks left at their defaults do nothing.
    HelpButton plain (std::make_unique<HelpButton_LAF>());
    // Neither hook is assigned on this button, so these calls only show that enter and exit run
    // with the default hooks in place.
    Pointer pointer { plain, clock };
    plain.mouseEnter (pointer.at ({ 1.0f, 1.0f }));
    plain.mouseExit (pointer.at ({ 1.0f, 1.0f }));
}
