// An output stream over a C stream (stdout, stderr). The command writes its tables through it
// rather than through std::cout: the C++ library's standard streams bring its file layer, which
// in the NT flavour imports a C runtime routine that NT 4.0's msvcrt.dll lacks (_fstat64).
#pragma once

#include <cstdio>
#include <ostream>
#include <streambuf>

class TStdioStreamBuf : public std::streambuf {
public:
    explicit TStdioStreamBuf(FILE* file) : FFile(file) { setp(FBuffer, FBuffer + sizeof FBuffer); }
    ~TStdioStreamBuf() override { sync(); }
    TStdioStreamBuf(const TStdioStreamBuf&) = delete;
    TStdioStreamBuf& operator=(const TStdioStreamBuf&) = delete;

protected:
    int_type overflow(int_type ch) override
    {
        if (!Flush()) return traits_type::eof();
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
        return ch;
    }
    int sync() override { return Flush() && std::fflush(FFile) == 0 ? 0 : -1; }

private:
    bool Flush()
    {
        size_t pending = static_cast<size_t>(pptr() - pbase());
        bool written = pending == 0 || std::fwrite(pbase(), 1, pending, FFile) == pending;
        setp(FBuffer, FBuffer + sizeof FBuffer);
        return written;
    }

    FILE* FFile;
    char FBuffer[16384];
};
