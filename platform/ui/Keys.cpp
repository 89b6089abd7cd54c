/*
 * Translates key codes and modifier state between Qt and Windows virtual keys, in both directions.
 * Function keys, digits and letters form parallel runs and are computed; other keys are looked up,
 * chiefly in one table that is searched from either side. The functions keep no state, and a key
 * without a counterpart gives 0.
 */
#include "platform/ui/Keys.h"

#include <Qt>
#include <array>
#include <utility>

namespace platform {
namespace {

// The order of rows matters when searching by virtual key, as the first match wins: VK_TAB gives
// Key_Tab and not Key_Backtab, VK_RETURN gives Key_Return and not Key_Enter. The element count
// must grow with the rows.
constexpr std::array<std::pair<int, Word>, 38> KeyTable = {{
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
}};

} // namespace

Word VirtualKeyFromQt(int qtKey, bool keypad) {
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return static_cast<Word>(VK_F1 + (qtKey - Qt::Key_F1));
    // Qt's digit and letter codes equal the virtual keys, so they pass through unchanged. Keypad
    // digits have a run of their own: 7 becomes VK_NUMPAD0 + 7.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? static_cast<Word>(VK_NUMPAD0 + (qtKey - Qt::Key_0))
                      : static_cast<Word>(qtKey);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return static_cast<Word>(qtKey);
    // Has to come before the table, which knows minus, period and slash as keys of the main block:
    // keypad minus would turn into VK_OEM_MINUS. Keypad keys not listed here, such as Enter, go on
    // to the table.
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            break;
        }
    }
    switch (qtKey) {
    case Qt::Key_QuoteLeft:
        return VK_OEM_3;
    case Qt::Key_BracketRight:
        return VK_OEM_6;
    case Qt::Key_Apostrophe:
        return VK_OEM_7;
    default:
        break;
    }
    for (const auto& [qt, vk] : KeyTable)
        if (qt == qtKey)
            return vk;
    return 0;
}

int QtKeyFromVirtualKey(Word key) {
    if (key >= VK_F1 && key <= VK_F1 + 23)
        return Qt::Key_F1 + (key - VK_F1);
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return key;
    // The keypad origin is lost: VK_NUMPAD7 and '7' both give Key_7.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9)
        return Qt::Key_0 + (key - VK_NUMPAD0);
    for (const auto& [qt, vk] : KeyTable)
        if (vk == key)
            return qt;
    return 0;
}

// Qt keeps modifiers and mouse buttons in two masks; here they join in one set, so Shift with the
// left button held gives ssShift and ssLeft.
TShiftState ShiftStateFromQt(unsigned modifiers, unsigned buttons) {
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift.Include(ssShift);
    if (modifiers & Qt::AltModifier)
        shift.Include(ssAlt);
    if (modifiers & Qt::ControlModifier)
        shift.Include(ssCtrl);
    if (buttons & Qt::LeftButton)
        shift.Include(ssLeft);
    if (buttons & Qt::RightButton)
        shift.Include(ssRight);
    if (buttons & Qt::MiddleButton)
        shift.Include(ssMiddle);
    return shift;
}

// Mouse buttons in the set are dropped, since Qt's modifier mask has no place for them.
unsigned QtModifiersFromShiftState(TShiftState shift) {
    unsigned m = Qt::NoModifier;
    if (shift.Contains(ssShift))
        m |= Qt::ShiftModifier;
    if (shift.Contains(ssAlt))
        m |= Qt::AltModifier;
    if (shift.Contains(ssCtrl))
        m |= Qt::ControlModifier;
    return m;
}

} // namespace platform
