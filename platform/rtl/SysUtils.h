// The small part of the VCL's System and SysUtils units that the program's logic uses:
// the text type, the exception class, the ANSI case mapping and the number texts.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A counted 8-bit string in the system's ANSI code page (bytes on Linux); may be empty.
using AnsiString = std::string;

// The VCL exception class: a message that the application's standard exception display shows.
class Exception : public std::exception {
public:
    explicit Exception(AnsiString message) : FMessage(std::move(message)) {}
    const AnsiString& Message() const { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    AnsiString FMessage;
};

// The system's ANSI case mapping. Each flavour's OS layer defines it (the target vt_ansi_case):
// A to Z only on Linux, where texts are UTF-8 bytes and a byte-wise mapping of other letters
// would corrupt them; the system's mapping in its ANSI code page on NT.
AnsiString AnsiLowerCase(const AnsiString& text);
AnsiString AnsiUpperCase(const AnsiString& text);
AnsiString IntToStr(long long value);
// An address or pointer-wide size as the window and the snapshot command show it: "0x" and two
// lower-case hexadecimal digits per byte of a pointer (sixteen on 64-bit Linux, eight in the
// 32-bit flavour).
AnsiString FormatAddress(uintptr_t Value);
