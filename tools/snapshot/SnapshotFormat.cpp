#include "tools/snapshot/SnapshotFormat.h"

#include <cstdint>
#include <cstdio>

AnsiString EscapeField(const AnsiString& field)
{
    AnsiString escaped;
    escaped.reserve(field.size());
    for (const char c : field) {
        const unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\\':
                escaped += "\\\\";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char hex[5];
                    std::snprintf(hex, sizeof hex, "\\x%02x", byte);
                    escaped += hex;
                } else {
                    escaped += c;
                }
        }
    }
    return escaped;
}

void WriteRow(std::ostream& out, const std::vector<AnsiString>& fields)
{
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out << '\t';
        out << EscapeField(fields[i]);
    }
    out << '\n';
}

namespace {

AnsiString FieldText(const TSnapshotField& field)
{
    switch (field.Kind) {
        case TSnapshotField::Number:
            return std::to_string(field.NumberValue);
        case TSnapshotField::Flag:
            return field.NumberValue != 0 ? "1" : "0";
        case TSnapshotField::Numbers: {
            AnsiString text;
            for (const uint64_t number : field.NumberValues)
                text += (text.empty() ? "" : ",") + std::to_string(number);
            return text;
        }
        case TSnapshotField::Text:
            break;
    }
    return field.TextValue;
}

}  // namespace

void WriteTextTable(std::ostream& out, const TSnapshotTable& table)
{
    WriteRow(out, table.Columns);
    std::vector<AnsiString> fields;
    for (const std::vector<TSnapshotField>& row : table.Rows) {
        fields.clear();
        for (const TSnapshotField& field : row) fields.push_back(FieldText(field));
        WriteRow(out, fields);
    }
}
