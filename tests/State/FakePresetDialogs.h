#pragma once

// Dialogs answered by the test: every box and chooser is recorded and waits, as the real ones
// do, until the test gives the answer a person would give.

#include "State/ZephPresetDialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

class FakePresetDialogs : public ZephPresetDialogs
{
public:
    struct Box
    {
        Icon icon;
        juce::String title, message;
        juce::Component* associated;
        std::function<void (bool)> onAnswer;
    };

    struct Chooser
    {
        ChooserRequest request;
        juce::Component* parent;
        std::function<void (const juce::File&)> onChosen;
    };

    void askOkCancel (Icon icon, const juce::String& title, const juce::String& message,
                      juce::Component* associated, std::function<void (bool)> onAnswer) override
    {
        boxes.push_back ({ icon, title, message, associated, std::move (onAnswer) });
    }

    void choose (const ChooserRequest& request, juce::Component* parent,
                 std::function<void (const juce::File&)> onChosen) override
    {
        choosers.push_back ({ request, parent, std::move (onChosen) });
    }

    void reveal (const juce::File& file) override { revealed.push_back (file); }

    // Answers the oldest open box.
    void answer (bool ok)
    {
        ASSERT_FALSE (boxes.empty()) << "no box is open";
        auto box = std::move (boxes.front());
        boxes.pop_front();
        box.onAnswer (ok);
    }

    // Answers the oldest open chooser; an empty file dismisses it. A chooser that warns about
    // overwriting asks first, as the framework's does, about an existing file: yes hands the
    // file over, no leaves the chooser open.
    void pick (const juce::File& file)
    {
        ASSERT_FALSE (choosers.empty()) << "no chooser is open";
        auto chooser = std::move (choosers.front());
        choosers.pop_front();

        if (chooser.request.warnAboutOverwriting && file.exists())
        {
            boxes.push_back ({ Icon::warning, "File already exists",
                               "There's already a file called: " + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
                               chooser.parent,
                               [this, chooser, file] (bool ok)
                               {
                                   if (ok)
                                       chooser.onChosen (file);
                                   else
                                       choosers.push_front (chooser);
                               } });
            return;
        }

        chooser.onChosen (file);
    }

    std::deque<Box> boxes;
    std::deque<Chooser> choosers;
    std::vector<juce::File> revealed;
};
