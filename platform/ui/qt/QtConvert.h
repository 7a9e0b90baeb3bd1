// Conversions between the window classes' values and Qt's: texts, colours, fonts. Texts are
// UTF-8, as Linux hands them to the program.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

#include "platform/ui/Controls.h"

inline QString ToQString(const AnsiString& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline AnsiString FromQString(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return AnsiString(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A colour as the palette draws it: system colours come from the palette, others are
// 0x00BBGGRR.
QColor ToQColor(TColor color, const QPalette& palette);

// The font a control asks for. A name that is not installed (the design fonts of the forms)
// becomes the platform's default user-interface font; the height is in pixels when negative
// (character height) and in points otherwise, as the classes keep it.
QFont ToQFont(const TFont& font);

// A text's alignment in a label, a status panel or a list column: left and right are
// centred vertically.
Qt::Alignment ToQtAlignment(TAlignment alignment);
