// The ANSI case mapping of the Linux flavour: A to Z only. Texts are UTF-8 bytes here, and a
// byte-wise mapping of any other letter would corrupt them.
#include "platform/rtl/SysUtils.h"

AnsiString AnsiLowerCase(const AnsiString& text) {
    AnsiString result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

AnsiString AnsiUpperCase(const AnsiString& text) {
    AnsiString result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}
