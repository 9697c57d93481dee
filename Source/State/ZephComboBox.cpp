/*
 * Keeps the choices in a juce::PopupMenu and the selection as the Value currentId together with
 * the text of a label that is never added as a child, so the box paints that text itself.
 * Selection can change in four ways: the popup's finish callback, arrow keys and the wheel through
 * nudgeSelectedItem, setText, or a change to currentId from elsewhere arriving in valueChanged.
 * All of them end in setSelectedId or setText, which notify through sendChange. Listeners,
 * onChange and accessibility then hear of it from handleAsyncUpdate. The popup opens from the
 * message queue through showPopupIfNotActive, and menuActive tracks whether it is open.
 */
#include "State/ZephComboBox.h"
#include "Controls/GlobalParams.h"
#include "Controls/PresetSelector_LAF.h"
#include "Processor/ZephGuiConstants.h"

CComboBox::CComboBox (const juce::String& name)
    : juce::Component (name),
      textFont (zephFontPlain->withHeight (14.0f)),
      textColour (ZEPH_BEIGE),
      noChoicesMessage (TRANS ("(no choices)"))
{
    setRepaintsOnMouseActivity (true);
    // Creates the label; every other method dereferences it, so this must run before anything else
    // touches it.
    lookAndFeelChanged();
    // A change made to currentId from outside reaches valueChanged, which turns it into a
    // selection.
    currentId.addListener (this);
}

CComboBox::~CComboBox()
{
    currentId.removeListener (this);
    // Dismisses an open menu; its finish callback then gets a null box and does nothing.
    hidePopup();
    label.reset();
}

//==============================================================================
bool CComboBox::isSelectable (const juce::PopupMenu::Item& item) noexcept
{
    // Separators and headers carry id 0 and submenu parents are skipped, so indexes count only
    // leaf items with ids; disabled items still count.
    return item.itemID > 0 && item.subMenu == nullptr;
}

void CComboBox::addItem (const juce::String& text, int itemId)
{
    // Duplicates are caught only in debug builds; in a release build a second item with the same
    // id is added, and getItemForId returns the first.
    jassert (text.isNotEmpty() && itemId != 0 && getItemForId (itemId) == nullptr);

    if (text.isNotEmpty() && itemId != 0)
        currentMenu.addItem (itemId, text, true, false);
}

void CComboBox::addSeparator()
{
    currentMenu.addSeparator();
}

void CComboBox::clear (juce::NotificationType notification)
{
    currentMenu.clear();

    // Index -1 maps to id 0, so currentId is cleared; an editable box keeps its typed text as free
    // text.
    if (! label->isEditable())
        setSelectedItemIndex (-1, notification);
}

juce::PopupMenu::Item* CComboBox::getItemForId (int itemId) const noexcept
{
    // The search descends into submenus. The pointer returned points into currentMenu, so adding
    // or clearing items may leave it dangling.
    if (itemId > 0)
        for (juce::PopupMenu::MenuItemIterator it (currentMenu, true); it.next();)
            if (isSelectable (it.getItem()) && it.getItem().itemID == itemId)
                return &it.getItem();

    return nullptr;
}

juce::PopupMenu::Item* CComboBox::getItemForIndex (int index) const noexcept
{
    int n = 0;

    for (juce::PopupMenu::MenuItemIterator it (currentMenu, true); it.next();)
        if (isSelectable (it.getItem()) && n++ == index)
            return &it.getItem();

    return nullptr;
}

int CComboBox::getNumItems() const noexcept
{
    int n = 0;

    for (juce::PopupMenu::MenuItemIterator it (currentMenu, true); it.next();)
        if (isSelectable (it.getItem()))
            ++n;

    return n;
}

juce::String CComboBox::getItemText (int index) const
{
    if (auto* item = getItemForIndex (index))
        return item->text;

    return {};
}

int CComboBox::getItemId (int index) const noexcept
{
    if (auto* item = getItemForIndex (index))
        return item->itemID;

    return 0;
}

int CComboBox::indexOfItemId (int itemId) const noexcept
{
    if (itemId > 0)
    {
        int n = 0;

        for (juce::PopupMenu::MenuItemIterator it (currentMenu, true); it.next();)
        {
            // The id is compared before counting, so the result is the number of selectable items
            // ahead of it: with ids 5, a separator, then 7, id 7 gives 1.
            if (it.getItem().itemID == itemId)
                return n;

            if (isSelectable (it.getItem()))
                ++n;
        }
    }

    return -1;
}

//==============================================================================
int CComboBox::getSelectedId() const noexcept
{
    if (auto* item = getItemForId (currentId.getValue()))
        if (getText() == item->text)
            return item->itemID;

    return 0;
}

void CComboBox::setSelectedId (int newItemId, juce::NotificationType notification)
{
    // No early return: choosing the item already selected is a choice too.
    if (newItemId > 0)
    {
        auto* item = getItemForId (newItemId);
        // An id that matches nothing empties the label; id 0 or below leaves the label's text as
        // it is.
        label->setText (item != nullptr ? item->text : juce::String(), juce::dontSendNotification);
    }

    // Set before currentId, so that when valueChanged runs for this assignment it finds the two
    // equal and does not select again.
    lastCurrentId = newItemId;
    currentId = newItemId;
    repaint();
    sendChange (notification);
}

int CComboBox::getSelectedItemIndex() const
{
    auto index = indexOfItemId (currentId.getValue());

    // With nothing selected, indexOfItemId gives -1 and getItemText(-1) is empty, so only an empty
    // label keeps the -1.
    if (getText() != getItemText (index))
        index = -1;

    return index;
}

void CComboBox::setSelectedItemIndex (int index, juce::NotificationType notification)
{
    setSelectedId (getItemId (index), notification);
}

bool CComboBox::selectIfEnabled (int index)
{
    if (auto* item = getItemForIndex (index))
    {
        // A disabled item returns false, so nudgeSelectedItem walks on past it.
        if (item->isEnabled)
        {
            setSelectedItemIndex (index);
            return true;
        }
    }

    return false;
}

bool CComboBox::nudgeSelectedItem (int delta)
{
    // Starts one step from the current index and stops at the first enabled item or at either end.
    // With 4 items, 1 selected, 2 disabled and delta 1, it tries 2 and then selects 3; with
    // nothing selected, delta -1 starts at -2 and stops at once.
    for (int i = getSelectedItemIndex() + delta; juce::isPositiveAndBelow (i, getNumItems()); i += delta)
        if (selectIfEnabled (i))
            return true;

    return false;
}

void CComboBox::valueChanged (juce::Value&)
{
    // Only values that setSelectedId or setText did not set themselves get this far.
    if (lastCurrentId != (int) currentId.getValue())
        setSelectedId (currentId.getValue());
}

juce::String CComboBox::getText() const
{
    return label->getText();
}

void CComboBox::setText (const juce::String& newText, juce::NotificationType notification)
{
    // The first selectable item in menu order whose text matches exactly, submenus included, is
    // selected.
    for (juce::PopupMenu::MenuItemIterator it (currentMenu, true); it.next();)
    {
        const auto& item = it.getItem();

        if (isSelectable (item) && item.text == newText)
        {
            setSelectedId (item.itemID, notification);
            return;
        }
    }

    // No item matches: the ids are cleared and the text stays as free text. A change is sent only
    // if the label's text actually differs.
    lastCurrentId = 0;
    currentId = 0;
    repaint();

    if (label->getText() != newText)
    {
        label->setText (newText, juce::dontSendNotification);
        sendChange (notification);
    }
}

void CComboBox::setTextWhenNothingSelected (const juce::String& newMessage)
{
    if (textWhenNothingSelected != newMessage)
    {
        textWhenNothingSelected = newMessage;
        repaint();
    }
}

juce::String CComboBox::getTextWhenNothingSelected() const      { return textWhenNothingSelected; }
void CComboBox::setTextWhenNoChoicesAvailable (const juce::String& newMessage) { noChoicesMessage = newMessage; }
juce::String CComboBox::getTextWhenNoChoicesAvailable() const   { return noChoicesMessage; }

void CComboBox::setEditableText (bool isEditable)
{
    if (label->isEditableOnSingleClick() != isEditable || label->isEditableOnDoubleClick() != isEditable)
    {
        label->setEditable (isEditable, isEditable, false);
        labelEditableState = isEditable ? labelIsEditable : labelIsNotEditable;

        // The box takes keyboard focus only while the text is not editable, which is what lets
        // keyPressed receive arrows and Return.
        setWantsKeyboardFocus (! isEditable);
        label->setAccessible (isEditable);
        resized();
    }
}

bool CComboBox::isTextEditable() const noexcept                    { return label->isEditable(); }
void CComboBox::setJustificationType (juce::Justification j)       { label->setJustificationType (j); }
juce::Justification CComboBox::getJustificationType() const noexcept { return label->getJustificationType(); }

void CComboBox::setTooltip (const juce::String& newTooltip)
{
    juce::SettableTooltipClient::setTooltip (newTooltip);
    // Kept on the label too, so that lookAndFeelChanged carries it over when it rebuilds the
    // label.
    label->setTooltip (newTooltip);
}

//==============================================================================
void CComboBox::paint (juce::Graphics& g)
{
    g.fillAll (PRESET_COMBO_BACKGROUND);
    g.setFont (textFont);
    g.setColour (textColour);

    // Measured from the box's corner: the label's own position is not added.
    const auto border = label->getBorderSize();
    const juce::Rectangle<int> area (border.getLeft(), border.getTop(),
                                     label->getWidth() - border.getLeftAndRight(),
                                     label->getHeight() - border.getTopAndBottom());

    if (area.isEmpty())
        return;

    const auto fontHeight = textFont.getHeight();
    // A 14-point font in a 30-pixel area allows 2 lines; in a 10-pixel area the division gives 0,
    // raised to 1.
    const int lines = fontHeight > 0.0f ? juce::jmax (1, (int) ((float) area.getHeight() / fontHeight)) : 1;

    // The placeholder shows only while the label is empty and not being edited.
    const bool showNothingSelected = textWhenNothingSelected.isNotEmpty() && label->getText().isEmpty()
                                         && ! label->isBeingEdited();

    g.drawFittedText (showNothingSelected ? textWhenNothingSelected : label->getText(), area,
                      label->getJustificationType(), lines, label->getMinimumHorizontalScale());
}

void CComboBox::resized()
{
    if (getWidth() < 1 || getHeight() < 1)
        return;

    // With scale 1.5 and a 200 by 30 box, the label sits at (1,1) with size 197 by 27, and the
    // font becomes 21.
    const auto s = GlobalParams::getInstance().guiScale;
    layoutScale = s;

    // Never a negative size, however small the box or large the scale.
    label->setBounds ((int) s, (int) s,
                      juce::jmax (0, (int) ((float) getWidth() - 2.0f * s)),
                      juce::jmax (0, (int) ((float) getHeight() - 2.0f * s)));

    textFont = textFont.withHeight (14.0f * s);
    label->setFont (textFont);

    // Every layout forces centred text, so a justification set through setJustificationType holds
    // only until the next resize.
    if (label->getJustificationType() != juce::Justification (juce::Justification::centred))
    {
        label->setJustificationType (juce::Justification::centred);
        repaint();
    }
}

void CComboBox::enablementChanged()
{
    // Disabling the box closes its open popup.
    if (! isEnabled())
        hidePopup();

    repaint();
}

void CComboBox::colourChanged()
{
    lookAndFeelChanged();
}

void CComboBox::parentHierarchyChanged()
{
    lookAndFeelChanged();
}

void CComboBox::lookAndFeelChanged()
{
    repaint();

    {
        // A plain label that is never added as a child: the box draws the text itself.
        auto newLabel = std::make_unique<juce::Label> (juce::String(), juce::String());

        if (label != nullptr)
        {
            newLabel->setEditable (label->isEditable());
            newLabel->setJustificationType (label->getJustificationType());
            newLabel->setTooltip (label->getTooltip());
            newLabel->setText (label->getText(), juce::dontSendNotification);
        }

        std::swap (label, newLabel);
    }

    const auto newEditableState = label->isEditable() ? labelIsEditable : labelIsNotEditable;

    if (newEditableState != labelEditableState)
    {
        labelEditableState = newEditableState;
        // Focus follows editability, as in setEditableText.
        setWantsKeyboardFocus (labelEditableState == labelIsNotEditable);
    }

    // An edit to the label's text reaches the listeners through handleAsyncUpdate.
    label->onTextChange = [this] { triggerAsyncUpdate(); };
    // The label's mouse events also come here; the handlers tell them apart by eventComponent.
    label->addMouseListener (this, false);
    label->setAccessible (labelEditableState == labelIsEditable);

    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::textColourId, findColour (juce::ComboBox::textColourId));
    label->setColour (juce::TextEditor::textColourId, findColour (juce::ComboBox::textColourId));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    label->setColour (juce::TextEditor::highlightColourId, findColour (juce::TextEditor::highlightColourId));
    label->setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);

    // Applies bounds and the scaled font to the new label.
    resized();
}

//==============================================================================
bool CComboBox::keyPressed (const juce::KeyPress& key)
{
    // Arrow keys are reported as handled even when no item is left to move to.
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::leftKey)
    {
        nudgeSelectedItem (-1);
        return true;
    }

    if (key == juce::KeyPress::downKey || key == juce::KeyPress::rightKey)
    {
        nudgeSelectedItem (1);
        return true;
    }

    if (key == juce::KeyPress::returnKey)
    {
        showPopupIfNotActive();
        return true;
    }

    return false;
}

bool CComboBox::keyStateChanged (bool isKeyDown)
{
    // Returns true while an arrow key is held, so the held key is treated as used here.
    return isKeyDown
        && (juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::upKey)
            || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::leftKey)
            || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::downKey)
            || juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::rightKey));
}

void CComboBox::focusGained (juce::Component::FocusChangeType)  { repaint(); }
void CComboBox::focusLost (juce::Component::FocusChangeType)    { repaint(); }

//==============================================================================
void CComboBox::showPopupIfNotActive()
{
    if (! menuActive)
    {
        // Set before the call is queued, so a second press arriving before the queued call runs
        // does not queue another popup.
        menuActive = true;

        // From the message queue, so that a popup closed by the same mouse event goes first.
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<CComboBox> (this)]
                                         {
                                             // If the box was deleted before the queued call runs,
                                             // nothing happens.
                                             if (safe != nullptr)
                                                 safe->showPopup();
                                         });
        repaint();
    }
}

void CComboBox::hidePopup()
{
    if (menuActive)
    {
        menuActive = false;
        // Closes every active popup menu, not just this box's.
        juce::PopupMenu::dismissAllActiveMenus();
        repaint();
    }
}

static void comboBoxPopupMenuFinishedCallback (int result, CComboBox* combo)
{
    // forComponent passes null once the box is gone.
    if (combo != nullptr)
    {
        // Clears menuActive even when the menu was dismissed with result 0.
        combo->hidePopup();

        // Items that carry their own action come back with the framework's id -1; they are
        // not selectable and leave the selection as it is.
        if (result > 0)
            combo->setSelectedId (result);
    }
}

juce::PopupMenu CComboBox::getMenuToShow() const
{
    // Ticks go on a copy; the stored items keep their flags.
    auto menu = currentMenu;

    if (menu.getNumItems() > 0)   // separators are not counted
    {
        const auto selectedId = getSelectedId();

        for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        {
            auto& item = it.getItem();

            if (isSelectable (item))
                item.isTicked = (item.itemID == selectedId);
        }
    }
    else
    {
        // An empty box still opens a menu showing a single disabled line, which cannot be chosen.
        menu.addItem (1, noChoicesMessage, false, false);
    }

    return menu;
}

void CComboBox::showPopup()
{
    // Set here as well, because the accessibility actions call this directly instead of going
    // through showPopupIfNotActive.
    menuActive = true;

    auto menu = getMenuToShow();

    // The selected item, or id 0 when none, is scrolled into view; rows take the label's height.
    const auto options = juce::PopupMenu::Options().withTargetComponent (this)
                                                   .withItemThatMustBeVisible (getSelectedId())
                                                   .withMinimumWidth (getWidth())
                                                   .withMaximumNumColumns (1)
                                                   .withStandardItemHeight (label->getHeight());

    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (options, juce::ModalCallbackFunction::forComponent (comboBoxPopupMenuFinishedCallback, this));
}

//==============================================================================
void CComboBox::mouseDown (const juce::MouseEvent& e)
{
    // Repeats drag events while the button is held: 300 ms at first, then 50 ms once a drag
    // begins.
    beginDragAutoRepeat (300);

    // A popup-menu click, such as a right-click, neither counts as a press nor opens the menu.
    isButtonDown = isEnabled() && ! e.mods.isPopupMenu();

    // In an editable box, a press on the label itself does not open the menu.
    if (isButtonDown && (e.eventComponent == this || ! label->isEditable()))
        showPopupIfNotActive();
}

void CComboBox::mouseDrag (const juce::MouseEvent& e)
{
    beginDragAutoRepeat (50);

    if (isButtonDown && e.mouseWasDraggedSinceMouseDown())
        showPopupIfNotActive();
}

void CComboBox::mouseUp (const juce::MouseEvent& e2)
{
    if (isButtonDown)
    {
        isButtonDown = false;
        repaint();

        const auto e = e2.getEventRelativeTo (this);

        // Opens the menu only when it closed since the press, because menuActive blocks a second
        // opening.
        if (reallyContains (e.getPosition(), true) && (e2.eventComponent == this || ! label->isEditable()))
            showPopupIfNotActive();
    }
}

void CComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! menuActive && scrollWheelEnabled && e.eventComponent == this && wheel.deltaY != 0.0f)
    {
        // Each whole unit of the scaled delta moves one item, and a positive delta moves back. A
        // delta of 0.25 builds up to 1.25, so it moves one item and leaves 0.25; a delta of 0.2
        // builds up to exactly 1.0 and does not move.
        mouseWheelAccumulator += wheel.deltaY * 5.0f;

        while (mouseWheelAccumulator > 1.0f)
        {
            mouseWheelAccumulator -= 1.0f;
            nudgeSelectedItem (-1);
        }

        while (mouseWheelAccumulator < -1.0f)
        {
            mouseWheelAccumulator += 1.0f;
            nudgeSelectedItem (1);
        }
    }
    else
    {
        juce::Component::mouseWheelMove (e, wheel);
    }
}

//==============================================================================
void CComboBox::addListener (Listener* l)     { listeners.add (l); }
void CComboBox::removeListener (Listener* l)  { listeners.remove (l); }

void CComboBox::handleAsyncUpdate()
{
    // A listener or onChange may delete the box, so each later stage runs only while the box still
    // exists.
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.comboBoxChanged (this); });

    if (checker.shouldBailOut())
        return;

    if (onChange != nullptr)
        onChange();

    if (checker.shouldBailOut())
        return;

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void CComboBox::sendChange (juce::NotificationType notification)
{
    // Any notification queues the update; a synchronous one then delivers it before returning.
    if (notification != juce::dontSendNotification)
        triggerAsyncUpdate();

    if (notification == juce::sendNotificationSync)
        handleUpdateNowIfNeeded();
}

//==============================================================================
class ComboBoxAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit ComboBoxAccessibilityHandler (CComboBox& boxToWrap)
        : juce::AccessibilityHandler (boxToWrap, juce::AccessibilityRole::comboBox, getActions (boxToWrap),
                                      { std::make_unique<ComboBoxValueInterface> (boxToWrap) }),
          box (boxToWrap)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
        // Screen readers see the box as expanded exactly while the popup is active.
        return box.isPopupActive() ? state.withExpanded() : state.withCollapsed();
    }

    juce::String getTitle() const override  { return box.getText(); }
    juce::String getHelp() const override   { return box.getTooltip(); }

private:
    class ComboBoxValueInterface : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ComboBoxValueInterface (CComboBox& boxToWrap) : box (boxToWrap) {}

        bool isReadOnly() const override                            { return true; }
        juce::String getCurrentValueAsString() const override       { return box.getText(); }
        // Does nothing, matching isReadOnly.
        void setValueAsString (const juce::String&) override        {}

    private:
        CComboBox& box;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxValueInterface)
    };

    static juce::AccessibilityActions getActions (CComboBox& b)
    {
        // Both actions open the popup at once, skipping the queued path used for mouse and keys.
        return juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press,    [&b] { b.showPopup(); })
                                           .addAction (juce::AccessibilityActionType::showMenu, [&b] { b.showPopup(); });
    }

    CComboBox& box;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxAccessibilityHandler)
};

std::unique_ptr<juce::AccessibilityHandler> CComboBox::createAccessibilityHandler()
{
    return std::make_unique<ComboBoxAccessibilityHandler> (*this);
}
