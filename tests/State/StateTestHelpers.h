/*
 * Builds and inspects parameter ValueTrees for the state tests. makeTree makes a tree of "PARAM"
 * children tagged by their "id" property, child and paramValue look one of them up by that id, and
 * treeFromXml turns text into a tree through ZephSafeXml. writeFile puts fixture files on disk,
 * and Recorder collects what a tree's listeners are told so a test can check which properties
 * changed and on which PARAM children.
 */
#pragma once

#include "State/ZephSafeXml.h"
#include "Processor/ZephConstants.h"

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include <optional>
#include <utility>
#include <vector>

namespace StateTest
{
    // These two property names are the only ones the helpers below read or write on a PARAM child.
    inline const juce::Identifier idKey { "id" };
    inline const juce::Identifier valueKey { "value" };

    // A "PARAMETERS" tree with one "PARAM" child per pair; a void value leaves "value" out.
    inline juce::ValueTree makeTree (std::initializer_list<std::pair<juce::String, juce::var>> params)
    {
        juce::ValueTree tree (ZEPH_TESK_APVTS_IDENTIFIER);
        for (const auto& [id, value] : params)
        {
            juce::ValueTree child ("PARAM");
            // A null undo manager keeps building the tree out of any undo history.
            child.setProperty (idKey, id, nullptr);
            if (! value.isVoid())
                child.setProperty (valueKey, value, nullptr);
            // Children go in the order of the list, and duplicate ids are kept as separate
            // children.
            tree.appendChild (child, nullptr);
        }
        return tree;
    }

    inline juce::ValueTree child (const juce::ValueTree& tree, const juce::String& id)
    {
        // Returns the first child whose id matches, so a later child with the same id is never
        // found. With no match it returns an invalid tree, whose getProperty gives a void var.
        for (const auto& c : tree)
            if (c.getProperty (idKey).toString() == id)
                return c;
        return {};
    }

    inline juce::var paramValue (const juce::ValueTree& tree, const juce::String& id)
    {
        return child (tree, id).getProperty (valueKey);
    }

    inline juce::ValueTree treeFromXml (const juce::String& text)
    {
        auto xml = ZephSafeXml::parseText (text);
        // Text that fails to parse gives an invalid tree instead of a null, so a test can check
        // isValid().
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }

    // Writes a file for a test, creating its folders.
    inline bool writeFile (const juce::File& file, const juce::String& text)
    {
        // Nothing is written if the folder cannot be made; a folder that already exists counts as
        // made.
        return file.getParentDirectory().createDirectory().wasOk() && file.replaceWithText (text);
    }

    // Records what the listeners of a tree hear.
    struct Recorder : juce::ValueTree::Listener
    {
        std::vector<juce::Identifier> properties;
        std::vector<juce::String> paramIds;   // ids of the PARAM children whose properties changed
        int childrenAdded = 0;

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
        {
            properties.push_back (property);
            // Every change is recorded in properties, but only changes on PARAM-typed trees add an
            // id, so the two vectors can differ in length.
            if (tree.hasType ("PARAM"))
                paramIds.push_back (tree.getProperty (idKey).toString());
        }

        // Only additions are counted; removals and reorders go unrecorded.
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { ++childrenAdded; }

        bool heard (const juce::Identifier& property) const
        {
            return std::find (properties.begin(), properties.end(), property) != properties.end();
        }

        // Resets all three records so a test can count only what happens after its setup.
        void clear() { properties.clear(); paramIds.clear(); childrenAdded = 0; }
    };
}
