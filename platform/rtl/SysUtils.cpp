#include "platform/rtl/SysUtils.h"

AnsiString IntToStr(long long value)
{
    return std::to_string(value);
}
