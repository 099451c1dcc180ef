#pragma once

#include <JuceHeader.h>

/** The project library: save, load and delete project files. */
class ProjectLibraryOverlay : public juce::Component
{
public:
    ProjectLibraryOverlay();
    ~ProjectLibraryOverlay() override;

    std::function<void (const juce::String& name, const juce::String& description)> onSaveProject;
    std::function<void (const juce::File&)> onLoadProject;
    std::function<void (const juce::File&)> onDeleteProject;
    std::function<void()> onOpenProjectsFolder;

    /** Marks the open project and whether it has unsaved changes. */
    void setCurrentProject (const juce::File& file, bool dirty);

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectLibraryOverlay)
};
