// Qt keys as the classes' key entry point takes them.
#include <gtest/gtest.h>

#include "platform/ui/qt/QtKeys.h"

// The key events are built in memory and passed straight to the two conversion functions, so the
// test needs no window and no event loop.
TEST(QtKeys, QtKeysBecomeVirtualKeysWithTheirShiftState)
{
    struct TCase {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        // 0 stands for a key without a virtual key, as for plus without the keypad modifier.
        WORD Vk;
        TShiftState Shift;
    };
    const TCase cases[] = {
        {Qt::Key_Down, Qt::NoModifier, VK_DOWN, 0},
        {Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR, 0},
        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN, 0},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD, 0},
        {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT, 0},
        {Qt::Key_Asterisk, Qt::KeypadModifier, VK_MULTIPLY, 0},
        {Qt::Key_Plus, Qt::NoModifier, 0, 0},  // the main keyboard's plus is a character
        {Qt::Key_F5, Qt::NoModifier, VK_F5, 0},
        {Qt::Key_F12, Qt::ShiftModifier, VK_F12, ssShift},
        {Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, 'K', ssCtrl | ssAlt},
        {Qt::Key_7, Qt::NoModifier, '7', 0},
        {Qt::Key_Delete, Qt::NoModifier, VK_DELETE, 0},
        {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB, ssShift},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Key);
        QKeyEvent event(QEvent::KeyPress, c.Key, c.Modifiers);
        EXPECT_EQ(VirtualKeyOf(event), c.Vk);
        // The keypad rows expect 0 here: that modifier decides between VK_ADD and no key, but adds
        // nothing to the shift state.
        EXPECT_EQ(ShiftStateOf(event.modifiers()), c.Shift);
    }
    // Mouse buttons passed as second argument join the same set.
    EXPECT_EQ(ShiftStateOf(Qt::NoModifier, Qt::LeftButton | Qt::RightButton), ssLeft | ssRight);
}
