#include "tools/snapshot/SnapshotTable.h"

#include <utility>

TSnapshotField TSnapshotField::Of(const AnsiString& text)
{
    TSnapshotField field;
    field.TextValue = text;
    return field;
}

TSnapshotField TSnapshotField::OfNumber(uint64_t number)
{
    TSnapshotField field;
    field.Kind = Number;
    field.NumberValue = number;
    return field;
}

TSnapshotField TSnapshotField::OfFlag(bool flag)
{
    TSnapshotField field;
    field.Kind = Flag;
    field.NumberValue = flag ? 1 : 0;
    return field;
}

TSnapshotField TSnapshotField::OfNumbers(std::vector<uint64_t> numbers)
{
    TSnapshotField field;
    field.Kind = Numbers;
    field.NumberValues = std::move(numbers);
    return field;
}
