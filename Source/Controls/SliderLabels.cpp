/*
 * Implements the slider label types: a helper that scales a label's font and inset, a text editor
 * whose right-click menu uses a scaled look and the plug-in's clipboard, the value box that
 * creates that editor, a caption that toggles a linked button on release, range-end labels that
 * set their slider's value on press, and channel tabs that reshape their own look. The value box
 * and each editor it creates point at the same scale field, which the editor's menu look reads
 * every time it draws. The editor installs its menu look when built and removes it, after closing
 * any open menu, when destroyed.
 */
#include "Controls/SliderLabels.h"
#include "Controls/MySlider.h"
#include "Controls/ZephClipboard.h"
#include "Processor/ZephGuiConstants.h"

void zephScaleLabel (juce::Label& label, float baseHeight, float s)
{
    label.setFont (zephFontPlain->withHeight (baseHeight * s));

    // Each inset is rounded to whole pixels on its own. For example, s = 1.5 gives 2 pixels above
    // and below (1.5 rounds to 2) and 8 at the sides (7.5 rounds to 8).
    const auto v = juce::roundToInt (1.0f * s), h = juce::roundToInt (5.0f * s);
    label.setBorderSize ({ v, h, v, h });
}

//==============================================================================
SliderTextBoxEditor::SliderTextBoxEditor (const juce::String& name, float& scaleToFollow)
    : juce::TextEditor (name),
      scale (&scaleToFollow),
      popupLAF (scaleToFollow)
{
    // The look is a member built in the initialiser list, so it already exists when it is
    // installed here.
    setLookAndFeel (&popupLAF);
}

SliderTextBoxEditor::~SliderTextBoxEditor()
{
    // An open menu draws with the look that is about to go.
    juce::PopupMenu::dismissAllActiveMenus();
    // Detached before the member look is destroyed, so the editor never points at a look that is
    // gone.
    setLookAndFeel (nullptr);
}

void SliderTextBoxEditor::addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent*)
{
    // Cut, Paste and Delete are enabled only when the editor is neither read-only nor disabled.
    const bool writable = isWritable();

    // Cut and Copy appear only when no password character is set. Copy is enabled only when
    // something is highlighted.
    if (getPasswordCharacter() == 0)
    {
        menu.addItem (juce::StandardApplicationCommandIDs::cut, TRANS ("Cut"), writable && ! isEmpty());
        menu.addItem (juce::StandardApplicationCommandIDs::copy, TRANS ("Copy"), ! getHighlightedRegion().isEmpty());
    }

    menu.addItem (juce::StandardApplicationCommandIDs::paste, TRANS ("Paste"), writable);
    menu.addItem (juce::StandardApplicationCommandIDs::del, TRANS ("Delete"), writable);
    menu.addSeparator();
    // No enabled flag is passed, so Select All is always enabled.
    menu.addItem (juce::StandardApplicationCommandIDs::selectAll, TRANS ("Select All"));
}

void SliderTextBoxEditor::copySelection()
{
    // Only a non-empty selection is copied, so copying with nothing selected leaves the clipboard
    // as it was.
    const auto selected = getHighlightedText();

    if (selected.isNotEmpty())
        ZephClipboard::copyText (selected);
}

void SliderTextBoxEditor::deleteSelection()
{
    // Inserting nothing replaces the selection.
    insertTextAtCaret ({});
}

void SliderTextBoxEditor::performPopupMenuAction (int menuItemID)
{
    switch (menuItemID)
    {
        case juce::StandardApplicationCommandIDs::cut:
            // The whole value is cut, whatever was selected.
            selectAll();
            // A new undo transaction starts here, so undoing the cut does not also undo earlier
            // typing.
            newTransaction();
            // The copy happens even when the editor isn't writable. In that case the value is
            // copied and left in place.
            copySelection();

            if (isWritable())
                deleteSelection();

            break;

        case juce::StandardApplicationCommandIDs::copy:
            copySelection();
            break;

        case juce::StandardApplicationCommandIDs::paste:
            if (! isReadOnly())
            {
                const auto clip = ZephClipboard::getText();

                // An empty clipboard inserts nothing, so the selection is kept rather than
                // replaced by nothing.
                if (clip.isNotEmpty())
                    insertTextAtCaret (clip);
            }

            break;

        case juce::StandardApplicationCommandIDs::del:
            if (isWritable())
                deleteSelection();

            break;

        case juce::StandardApplicationCommandIDs::selectAll:
            selectAll();
            break;

        default:
            break;
    }
}

//==============================================================================
SliderTextBox::SliderTextBox (float& scaleToFollow)
    : scale (&scaleToFollow)
{
}

SliderTextBox::~SliderTextBox() = default;

juce::TextEditor* SliderTextBox::createEditorComponent()
{
    // The editor gets the value box's own scale pointer, so its menu follows the slider's scale.
    auto* newEditor = new SliderTextBoxEditor (getName(), *scale);
    newEditor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    // All of the label's explicit colours are copied first. Then the three editing colours
    // override the editor's text, background and focused outline, but only those that the label
    // set itself.
    copyAllExplicitColoursTo (*newEditor);

    auto copyIfSpecified = [this, newEditor] (int labelColourId, int editorColourId)
    {
        if (isColourSpecified (labelColourId))
            newEditor->setColour (editorColourId, findColour (labelColourId));
    };

    copyIfSpecified (textWhenEditingColourId, juce::TextEditor::textColourId);
    copyIfSpecified (backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId);
    copyIfSpecified (outlineWhenEditingColourId, juce::TextEditor::focusedOutlineColourId);
    return newEditor;
}

//==============================================================================
SliderDescLabel::~SliderDescLabel() = default;

// These four are empty, so entering, leaving, pressing and dragging do nothing here. Only the
// release acts.
void SliderDescLabel::mouseEnter (const juce::MouseEvent&) {}
void SliderDescLabel::mouseExit (const juce::MouseEvent&) {}
void SliderDescLabel::mouseDown (const juce::MouseEvent&) {}
void SliderDescLabel::mouseDrag (const juce::MouseEvent&) {}

void SliderDescLabel::mouseUp (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // The release counts only inside the label's own bounds, so pressing and then dragging off
    // before letting go toggles nothing.
    const bool inside = p.x >= 0 && p.x < getWidth() && p.y >= 0 && p.y < getHeight();

    // With a synchronous notification, the button's listeners have run by the time mouseUp
    // returns.
    if (clickToToggle && linkedButton != nullptr && inside)
        linkedButton->setToggleState (! linkedButton->getToggleState(), juce::sendNotificationSync);
}

//==============================================================================
SliderValueLabel::~SliderValueLabel() = default;

void SliderValueLabel::mouseDown (const juce::MouseEvent&)
{
    // Without an owner, or while not clickable, a press does nothing.
    if (owner == nullptr || ! isClickable)
        return;

    // The value is set synchronously between the slider's begin and end gesture calls, so the jump
    // to clickValue happens entirely inside that pair.
    owner->zephBeginGesture();
    owner->setValue (clickValue, juce::sendNotificationSync);
    owner->zephEndGesture();
}

//==============================================================================
ChannelSliderLabel::ChannelSliderLabel()
{
    // The channel look is a member, so it lives as long as the label. The destructor detaches it
    // before it goes.
    setLookAndFeel (&channelLAF);
}

ChannelSliderLabel::~ChannelSliderLabel()
{
    setLookAndFeel (nullptr);
}

void ChannelSliderLabel::setLabelBounds (int x, int y, int w, int h, int side, const float&)
{
    // A rebuild is requested on every placement, even when the bounds and side are unchanged.
    channelLAF.needsRebuild = true;

    if (side == 0)
        channelLAF.roundedCorners = { true, false, false, true };
    else if (side == 1)
        channelLAF.roundedCorners = { false, true, true, false };

    setBounds (x, y, w, h);
}
