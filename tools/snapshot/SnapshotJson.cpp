#include "tools/snapshot/SnapshotJson.h"

#include <nlohmann/json.hpp>

namespace {

nlohmann::ordered_json FieldValue(const TSnapshotField& field)
{
    switch (field.Kind) {
        case TSnapshotField::Number:
            return field.NumberValue;
        case TSnapshotField::Flag:
            return field.NumberValue != 0;
        case TSnapshotField::Numbers:
            return field.NumberValues;
        case TSnapshotField::Text:
            break;
    }
    return field.TextValue;
}

}  // namespace

void WriteJsonTable(std::ostream& out, const TSnapshotTable& table)
{
    nlohmann::ordered_json records = nlohmann::ordered_json::array();
    for (const std::vector<TSnapshotField>& row : table.Rows) {
        nlohmann::ordered_json record = nlohmann::ordered_json::object();
        for (size_t i = 0; i < row.size() && i < table.Columns.size(); ++i)
            record[table.Columns[i]] = FieldValue(row[i]);
        records.push_back(std::move(record));
    }
    nlohmann::ordered_json document = {{table.Name, std::move(records)}};
    if (!table.Error.empty()) document["error"] = table.Error;
    out << document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}
