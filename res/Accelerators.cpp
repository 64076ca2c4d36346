/*
 * Holds the accelerator table and the tool bar's button order as constant arrays and hands each
 * out as a span over its static storage, so a caller may keep the view for the whole run. Undo,
 * cut, copy and paste each have two keys, so a search by command id can find more than one
 * accelerator.
 */
#include "res/Resources.h"

namespace tabrel::res {

namespace {

// Used by the main window and every document window.
constexpr Accelerator kAccelerators[] = {
    {"Ctrl+N", ID_FILE_NEW},
    {"Ctrl+O", ID_FILE_OPEN},
    {"Ctrl+S", ID_FILE_SAVE},
    {"Ctrl+P", ID_FILE_PRINT},
    {"Ctrl+Z", ID_EDIT_UNDO},
    {"Alt+Backspace", ID_EDIT_UNDO},
    {"Ctrl+X", ID_EDIT_CUT},
    {"Shift+Del", ID_EDIT_CUT},
    {"Ctrl+C", ID_EDIT_COPY},
    {"Ctrl+Ins", ID_EDIT_COPY},
    {"Ctrl+V", ID_EDIT_PASTE},
    {"Shift+Ins", ID_EDIT_PASTE},
    {"Ctrl+F", ID_EDIT_FIND},
    {"F3", ID_EDIT_REPEAT},
    {"F5", ID_SPEAK},
    {"F6", ID_NEXT_PANE},
    {"Shift+F6", ID_PREV_PANE},
    {"Alt+Left", ID_HISTORY_BACK},
    {"Alt+Right", ID_HISTORY_FORWARD},
};

// The zeros split the buttons into four groups: file, clipboard, print and about, and ID_SPEAK
// alone at the end.
constexpr int kToolBarButtons[] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0,
    ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0,
    ID_FILE_PRINT, ID_APP_ABOUT, 0,
    ID_SPEAK,
};

}  // namespace

std::span<const Accelerator> Accelerators()
{
    return kAccelerators;
}

std::span<const int> ToolBarButtons()
{
    return kToolBarButtons;
}

}  // namespace tabrel::res
