/*
 * Translates Qt key events and mouse state into Win32 virtual keys and shift states. VirtualKeyOf
 * tests the keypad operators first, then the ranges that can be computed, and last the table, and
 * no match gives 0. The mouse form of ShiftStateOf starts from the modifier form and adds the
 * button bits, so both agree on the modifiers.
 */
#include "platform/ui/qt/QtKeys.h"

namespace {
struct TKeyPair {
    int QtKey;
    WORD Vk;
};

// Keys whose virtual key is not their character code.
constexpr TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},      {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
};
}  // namespace

WORD VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    const bool keypad = (event.modifiers() & Qt::KeypadModifier) != 0;
    // The keypad's operators expand and collapse tree nodes; only there are they keys of
    // their own.
    if (keypad && key == Qt::Key_Plus) return VK_ADD;
    if (keypad && key == Qt::Key_Minus) return VK_SUBTRACT;
    if (keypad && key == Qt::Key_Asterisk) return VK_MULTIPLY;
    // Both ranges run without gaps, so the offset carries over: Key_F3 is Key_F1 + 2 and becomes
    // VK_F1 + 2, which is VK_F3. F13 and above match nothing below and end as 0.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<WORD>(key);  // the virtual keys of letters and digits are their codes
    // Qt reports Shift+Tab as Key_Backtab, which the table folds into VK_TAB; the shift then shows
    // only in ShiftStateOf.
    for (const TKeyPair& pair : KeyTable)
        if (pair.QtKey == key) return pair.Vk;
    return 0;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers)
{
    TShiftState shift = 0;
    if (modifiers & Qt::ShiftModifier) shift |= ssShift;
    if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
    if (modifiers & Qt::AltModifier) shift |= ssAlt;
    return shift;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState shift = ShiftStateOf(modifiers);
    if (buttons & Qt::LeftButton) shift |= ssLeft;
    if (buttons & Qt::RightButton) shift |= ssRight;
    if (buttons & Qt::MiddleButton) shift |= ssMiddle;
    return shift;
}
