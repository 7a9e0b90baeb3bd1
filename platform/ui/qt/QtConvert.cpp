/*
 * Turns colours, fonts and alignments of the window classes into Qt values, falling back to the
 * palette or the application's font where a value names nothing Qt can use directly.
 */
#include "platform/ui/qt/QtConvert.h"

#include <QApplication>
#include <QFontDatabase>

QColor ToQColor(TColor color, const QPalette& palette)
{
    // Negative values are system colours; one without a case here is drawn as the window
    // background.
    if (color < 0) {
        switch (color) {
            case clWindow:
                return palette.color(QPalette::Base);
            case clWindowText:
                return palette.color(QPalette::Text);
            case clBtnText:
                return palette.color(QPalette::ButtonText);
            case clHighlight:
                return palette.color(QPalette::Highlight);
            case clScrollBar:
            case clBtnFace:
            default:
                return palette.color(QPalette::Window);
        }
    }
    // Red is in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    const auto rgb = static_cast<uint32_t>(color);
    return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

QFont ToQFont(const TFont& font)
{
    QFont result = QApplication::font();
    const QString name = ToQString(font.Name());
    if (!name.isEmpty() && QFontDatabase::families().contains(name, Qt::CaseInsensitive))
        result.setFamily(name);
    // A height of -13 gives 13 pixels and 10 gives 10 points; 0 keeps the default font's size, as
    // Qt accepts no size of zero.
    if (font.Height() < 0)
        result.setPixelSize(-font.Height());
    else if (font.Height() > 0)
        result.setPointSize(font.Height());
    result.setBold((font.Style() & fsBold) != 0);
    result.setItalic((font.Style() & fsItalic) != 0);
    result.setUnderline((font.Style() & fsUnderline) != 0);
    result.setStrikeOut((font.Style() & fsStrikeOut) != 0);
    return result;
}

Qt::Alignment ToQtAlignment(TAlignment alignment)
{
    switch (alignment) {
        case taRightJustify:
            return Qt::AlignRight | Qt::AlignVCenter;
        case taCenter:
            return Qt::AlignCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
