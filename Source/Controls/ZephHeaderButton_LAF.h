#pragma once

// Looks of the six header buttons. They keep the toggle-button look's cached images, but a face
// holds only an icon or a few letters on a transparent background, so the header shows
// through: beige on the "on" face, grey on the "off" face. Undo, redo and copy never toggle,
// so their looks pick the face by whether the button is enabled.

#include "Controls/ZephToggleButton_LAF.h"

// The common rebuild of the header looks: new transparent images at twice the button's size,
// `area` and the corner radii recorded as the base records them, and the icon painted in the
// face's colour by the subclass.
class HeaderButton_LAF : public ZephTooggleButton_LAF
{
protected:
    // drawIcon paints one face; `on` tells which, `W` and `H` are the image size.
    void paintIconFaces (juce::Button& button,
                         const std::function<void (juce::Graphics&, bool on, float W, float H)>& drawIcon);
};

// The face of a push button: by its enabled state, not its toggle state.
class HeaderPushButton_LAF : public HeaderButton_LAF
{
public:
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
};

//==============================================================================
// A hook arrow pointing left.
class UndoButton_LAF : public HeaderPushButton_LAF
{
public:
    void prepareImages (juce::Button&) override;
};

// The undo icon turned by half a turn: the arrow on the lower bar, pointing right.
class RedoButton_LAF : public HeaderPushButton_LAF
{
public:
    void prepareImages (juce::Button&) override;
};

// The word "Copy".
class CopyButton_LAF : public HeaderPushButton_LAF
{
public:
    void prepareImages (juce::Button&) override;
};

// "A/B" with the letter of the slot in use bright.
class AB_Button_LAF : public HeaderButton_LAF
{
public:
    void prepareImages (juce::Button&) override;
};

// An eight-toothed gear with a round hole.
class SettingsButton_LAF : public HeaderButton_LAF
{
public:
    void prepareImages (juce::Button&) override;
};

// A question mark.
class HelpButton_LAF : public HeaderButton_LAF
{
public:
    void prepareImages (juce::Button&) override;
};
