#pragma once

// The drop-down selector under the preset menu. It behaves as the framework's combo box but
// for these points: every selection notifies, also of the id already selected (each choice of
// a preset is a new preset change); the box paints its face and text itself in a font and
// colour its owner may change, sized with the GUI scale; its label is never shown; items may
// sit in sub-menus; and the popup's options are built here, not asked of the look.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CComboBox : public juce::Component,
                  public juce::SettableTooltipClient,
                  public juce::Value::Listener,
                  public juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void comboBoxChanged (CComboBox* comboBoxThatHasChanged) = 0;
    };

    explicit CComboBox (const juce::String& name = {});
    ~CComboBox() override;

    //==============================================================================
    // Items. Only items with a positive id can be selected: sub-menu headers (id 0) and items
    // that carry an action of their own (the framework gives them -1) never are.
    void addItem (const juce::String& text, int itemId);
    void addSeparator();
    void clear (juce::NotificationType notification = juce::sendNotificationAsync);

    juce::PopupMenu* getRootMenu() noexcept              { return &currentMenu; }
    const juce::PopupMenu* getRootMenu() const noexcept  { return &currentMenu; }

    int getNumItems() const noexcept;
    juce::String getItemText (int index) const;
    int getItemId (int index) const noexcept;
    int indexOfItemId (int itemId) const noexcept;

    //==============================================================================
    // Selection.
    int getSelectedId() const noexcept;
    juce::Value& getSelectedIdAsValue()                  { return currentId; }

    // Runs in full on every call: the listeners hear of it even when nothing changes.
    void setSelectedId (int newItemId, juce::NotificationType notification = juce::sendNotificationAsync);

    int getSelectedItemIndex() const;
    void setSelectedItemIndex (int index, juce::NotificationType notification = juce::sendNotificationAsync);
    bool nudgeSelectedItem (int delta);

    juce::String getText() const;
    void setText (const juce::String& newText, juce::NotificationType notification = juce::sendNotificationAsync);

    void setTextWhenNothingSelected (const juce::String& newMessage);
    juce::String getTextWhenNothingSelected() const;
    void setTextWhenNoChoicesAvailable (const juce::String& newMessage);
    juce::String getTextWhenNoChoicesAvailable() const;

    void setEditableText (bool isEditable);
    bool isTextEditable() const noexcept;
    void setJustificationType (juce::Justification justification);
    juce::Justification getJustificationType() const noexcept;

    // The label holding the shown text; never a visible child of the box.
    juce::Label& getLabel() const noexcept               { return *label; }

    //==============================================================================
    // Popup.
    void showPopupIfNotActive();
    void hidePopup();
    bool isPopupActive() const noexcept                  { return menuActive; }

    // The copy of the items that the popup shows: the selected item ticked, or one disabled
    // item telling that there is no choice.
    juce::PopupMenu getMenuToShow() const;

    void setScrollWheelEnabled (bool enabled) noexcept   { scrollWheelEnabled = enabled; }

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    std::function<void()> onChange;

    // Read at every paint; resized() rewrites the font height and the preset bar's
    // modified marker replaces both.
    juce::Font textFont;
    juce::Colour textColour;

    // The GUI scale of the last layout: the scale of this box's own editor, which the shared
    // one need not be when the marker changes.
    float layoutScale = 1.0f;

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusGained (juce::Component::FocusChangeType) override;
    void focusLost (juce::Component::FocusChangeType) override;
    void resized() override;
    void colourChanged() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    virtual void showPopup();

    void setTooltip (const juce::String& newTooltip) override;
    void handleAsyncUpdate() override;
    juce::String getTooltip() override                   { return juce::SettableTooltipClient::getTooltip(); }
    void valueChanged (juce::Value&) override;

protected:
    juce::PopupMenu currentMenu;

private:
    enum EditableState { editableUnknown, labelIsNotEditable, labelIsEditable };

    static bool isSelectable (const juce::PopupMenu::Item& item) noexcept;
    juce::PopupMenu::Item* getItemForId (int itemId) const noexcept;
    juce::PopupMenu::Item* getItemForIndex (int index) const noexcept;
    bool selectIfEnabled (int index);
    void sendChange (juce::NotificationType notification);

    juce::Value currentId;
    int lastCurrentId = 0;
    bool isButtonDown = false, menuActive = false, scrollWheelEnabled = false;
    float mouseWheelAccumulator = 0.0f;
    juce::ListenerList<Listener> listeners;
    std::unique_ptr<juce::Label> label;
    juce::String textWhenNothingSelected, noChoicesMessage;
    EditableState labelEditableState = editableUnknown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CComboBox)
};
