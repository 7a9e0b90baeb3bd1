// One command's records as a table: named columns and rows of typed fields, so that the text
// form and the JSON form write the same records.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/rtl/SysUtils.h"

struct TSnapshotField {
    enum TKind { Text, Number, Flag, Numbers };
    TKind Kind = Text;
    AnsiString TextValue;                // Text
    uint64_t NumberValue = 0;            // Number, and Flag (0 or 1)
    std::vector<uint64_t> NumberValues;  // Numbers: a list of numbers ("1,2,3" in the text form)

    static TSnapshotField Of(const AnsiString& text);
    static TSnapshotField OfNumber(uint64_t number);
    static TSnapshotField OfFlag(bool flag);
    static TSnapshotField OfNumbers(std::vector<uint64_t> numbers);
};

struct TSnapshotTable {
    AnsiString Name;  // the document's key in the JSON form ("processes", "modules" ...)
    std::vector<AnsiString> Columns;
    std::vector<std::vector<TSnapshotField>> Rows;
    AnsiString Error;  // why the records could not be read ("cannot open process"); empty if read
};
