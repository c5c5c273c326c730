// The editor's preset browser: the preset menu, its results, the save dialog and the file choosers.
#include "editor/QuorvaneAudioProcessorEditor.h"

#include "processor/QuorvaneAudioProcessor.h"

namespace
{
// Ids of the menu entries, which come back as the menu's result. JUCE reports 0 when a menu closes
// without a choice, so no entry may use 0. Presets get base plus list index: the third factory
// preset is 102, the third user preset 202. The ranges stay apart while there are at most 100
// factory presets and 799 user presets.
enum MenuItem
{
    dismissed = 0,
    saveAsNewPreset = 1,
    deleteCurrentUserPreset = 2,
    saveUserDefault = 3,
    loadUserDefault = 4,
    resetToFactoryDefault = 5,
    exportConfiguration = 6,
    importConfiguration = 7,
    firstFactoryPreset = 100,
    firstUserPreset = 200,
    noUserPresets = 999
};

const juce::String presetFilePattern ("*.qvnpreset");
} // namespace

// Shows the name the preset manager holds as current, so call it after the manager has changed
// that name.
void QuorvaneAudioProcessorEditor::updatePresetDisplay()
{
    updatePresetDisplay (processorRef.presetManager.currentPresetName);
}

// Changes only the button's text and leaves the manager's currentPresetName alone, so the next
// call without an argument replaces whatever was shown here.
void QuorvaneAudioProcessorEditor::updatePresetDisplay (const juce::String& text)
{
    presetDisplayButton.setButtonText (text);
}

// Builds the menu afresh for each opening from the manager's lists. The tick is decided by
// comparing names, so a user preset that shares the current factory preset's name is ticked as
// well.
juce::PopupMenu QuorvaneAudioProcessorEditor::buildPresetMenu()
{
    auto& presets = processorRef.presetManager;
    // Has to come before the loops: user ids are indices into the refreshed list, and
    // showPresetMenu takes its counts from the same list afterwards.
    presets.refreshUserPresets();

    // Only the main menu names the look-and-feel: sub-menu windows take their parent window's
    // anyway, and a sub-menu that named it would keep a reference to it inside the menu window,
    // which is deleted only after the editor (and its look-and-feel) when the window closes
    // while the menu is open.
    juce::PopupMenu menu, factoryMenu, userMenu;
    menu.setLookAndFeel (&mainLookAndFeel);

    for (size_t i = 0; i < presets.factoryPresets.size(); ++i)
    {
        const auto& name = presets.factoryPresets[i].name;
        factoryMenu.addItem (firstFactoryPreset + (int) i, name, true, name == presets.currentPresetName);
    }
    menu.addSubMenu ("Factory Presets", factoryMenu, true);

    // A disabled line keeps the sub-menu from being empty. It cannot be chosen, and its id has no
    // case in handlePresetMenuResult.
    if (presets.userPresets.empty())
        userMenu.addItem (noUserPresets, "(No user presets saved)", false, false);

    for (size_t j = 0; j < presets.userPresets.size(); ++j)
    {
        const auto& name = presets.userPresets[j].name;
        userMenu.addItem (firstUserPreset + (int) j, name, true, name == presets.currentPresetName);
    }
    menu.addSubMenu ("User Presets", userMenu, true);

    menu.addSeparator();
    menu.addItem (saveAsNewPreset, "Save Current Settings as New Preset...", true, false);
    menu.addItem (deleteCurrentUserPreset, "Delete Current User Preset", presets.currentPresetName != "Default (Clean Studio)",
                  false);
    menu.addSeparator();
    menu.addItem (saveUserDefault, "Save as User Default Configuration", true, false);
    // Greyed out until a user default exists. This is evaluated once per build, so a default saved
    // from the menu enables the entry at the next opening.
    menu.addItem (loadUserDefault, "Load User Default Configuration", presets.hasUserDefault(), false);
    menu.addItem (resetToFactoryDefault, "Reset to Factory Default", true, false);
    menu.addSeparator();
    menu.addItem (exportConfiguration, "Export Configuration File (.qvnpreset)...", true, false);
    menu.addItem (importConfiguration, "Import Configuration File (.qvnpreset)...", true, false);
    return menu;
}

void QuorvaneAudioProcessorEditor::showPresetMenu()
{
    // Builds first, because that refreshes the user list whose size is captured below.
    auto menu = buildPresetMenu();
    const auto& presets = processorRef.presetManager;

    // Items are classified by the list sizes the menu was built with, even if the lists change
    // while it is open; the editor may be gone by the time the user chooses.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetDisplayButton),
                        [editor = juce::Component::SafePointer<QuorvaneAudioProcessorEditor> (this),
                         factoryCount = (int) presets.factoryPresets.size(),
                         userCount = (int) presets.userPresets.size()] (int result)
                        {
                            if (editor != nullptr)
                                editor->handlePresetMenuResult (result, factoryCount, userCount);
                        });
}

// Turns a menu id back into an action. The two preset ranges are tested before the switch because
// their ids are computed, not enum constants. With 5 factory presets, 103 loads index 3, while 105
// matches neither range and ends in the default case, which does nothing.
void QuorvaneAudioProcessorEditor::handlePresetMenuResult (int result, int factoryCountAtBuild, int userCountAtBuild)
{
    auto& presets = processorRef.presetManager;

    if (result == dismissed)
        return;

    if (result >= firstFactoryPreset && result < firstFactoryPreset + factoryCountAtBuild)
    {
        presets.loadFactoryPreset (result - firstFactoryPreset);
        updatePresetDisplay();
        return;
    }

    if (result >= firstUserPreset && result < firstUserPreset + userCountAtBuild)
    {
        presets.loadUserPreset (result - firstUserPreset);
        updatePresetDisplay();
        return;
    }

    switch (result)
    {
        case saveAsNewPreset:
            showSavePresetDialog();
            break;
        case deleteCurrentUserPreset:
            presets.deleteCurrentUserPreset();
            updatePresetDisplay();
            break;
        case saveUserDefault:
            presets.saveUserDefault();
            // The text is passed explicitly because a user default is shown under this fixed
            // label, whatever currentPresetName holds.
            updatePresetDisplay ("User Default");
            break;
        case loadUserDefault:
            presets.loadUserDefault();
            updatePresetDisplay ("User Default");
            break;
        case resetToFactoryDefault:
            // Factory preset 0 serves as the factory default. With an empty list nothing is loaded
            // and the display is just refreshed.
            if (! presets.factoryPresets.empty())
                presets.loadFactoryPreset (0);
            updatePresetDisplay();
            break;
        case exportConfiguration:
            showExportChooser();
            break;
        case importConfiguration:
            showImportChooser();
            break;
        default:
            break;
    }
}

// Opens the name dialog without blocking: this method returns while the dialog is still on screen,
// and the saving happens in the modal callback. The dialog is a bare pointer that the callback
// deletes once it has read the name.
void QuorvaneAudioProcessorEditor::showSavePresetDialog()
{
    auto* dialog = new juce::AlertWindow ("Save User Preset", "Enter a name for your custom preset:",
                                          juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->setLookAndFeel (&mainLookAndFeel);
    dialog->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff222222));
    dialog->setColour (juce::AlertWindow::textColourId, juce::Colour (0xffffffff));
    dialog->setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xff374151));

    dialog->addTextEditor ("presetName", "My Custom Setting", "Preset Name:", false);
    if (auto* field = dialog->getTextEditor ("presetName"))
    {
        field->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff181818));
        field->setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
        field->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff374151));
        field->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00d2ff));
    }

    // The numbers are the modal results. The callback saves only on 1, so Cancel and Escape, which
    // give 0, just close the dialog.
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The editor deletes a dialog still open when it closes (the dialog draws with the editor's
    // look-and-feel); then both pointers are null here and there is nothing left to do.
    juce::Component::SafePointer<QuorvaneAudioProcessorEditor> editor (this);
    juce::Component::SafePointer<juce::AlertWindow> safeDialog (dialog);

    // The last argument, false, tells JUCE not to delete the dialog on dismissal; the callback
    // does so itself after reading the text field.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([editor, safeDialog] (int result)
    {
        auto* window = safeDialog.getComponent();
        if (window == nullptr)
            return;

        // Detaches the editor's look-and-feel before the window is deleted. The window does not
        // own it, so it must not be left referring to it.
        window->setLookAndFeel (nullptr);

        if (result == 1 && editor != nullptr)
        {
            const auto* field = window->getTextEditor ("presetName");
            const auto name = field != nullptr ? field->getText() : juce::String();

            // An empty name does nothing. A name made only of spaces passes this test but fails
            // the trimmed one, so it saves nothing and merely refreshes the display. Any other
            // name is handed over as typed, outer spaces included.
            if (name.isNotEmpty())
            {
                if (name.trim().isNotEmpty())
                    editor->processorRef.presetManager.saveUserPreset (name);
                editor->updatePresetDisplay();
            }
        }

        delete window;
    }), false);
}

// Opens the save chooser and returns at once. The chooser must outlive this call for its callback
// to arrive, so the editor holds it in fileChooser. Import uses the same member, so opening either
// chooser destroys the one before it.
void QuorvaneAudioProcessorEditor::showExportChooser()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Export Quorvane Configuration",
                                                       processorRef.presetManager.getPresetsDir(), presetFilePattern,
                                                       true, false);

    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [this] (const juce::FileChooser& chooser) { exportPresetTo (chooser.getResult()); });
}

// Works like showExportChooser, but in open mode and with the result going to importPresetFrom.
void QuorvaneAudioProcessorEditor::showImportChooser()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Import Quorvane Configuration",
                                                       processorRef.presetManager.getPresetsDir(), presetFilePattern,
                                                       true, false);

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [this] (const juce::FileChooser& chooser) { importPresetFrom (chooser.getResult()); });
}

// Receives the export chooser's result; a cancelled chooser gives an empty path, which writes
// nothing. The display takes its name from the file that exportPresetFile returns, not from the
// chosen one, so it follows the manager if the two differ.
void QuorvaneAudioProcessorEditor::exportPresetTo (const juce::File& chosen)
{
    if (chosen.getFullPathName().isEmpty())
        return;

    const auto written = processorRef.presetManager.exportPresetFile (chosen);
    updatePresetDisplay (written.getFileNameWithoutExtension());
}

void QuorvaneAudioProcessorEditor::importPresetFrom (const juce::File& chosen)
{
    if (! chosen.existsAsFile())
        return;

    processorRef.presetManager.importPresetFile (chosen);
    updatePresetDisplay (chosen.getFileNameWithoutExtension());
}
