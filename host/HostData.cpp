/*
 * Converts values between the database and the variants the services exchange with the module, and
 * reads call arguments that may be missing or of another shape. The argument readers answer those
 * with nothing or an empty value instead of raising.
 */
#include "host/HostData.h"

namespace kovi::host {

// The kind the database gave a value decides the variant's kind; whatever is neither integer,
// number nor text becomes null, so the columns keep their positions.
Variant RowToVariant(const appserver::SqlRow& row) {
    std::vector<Variant> values;
    values.reserve(row.size());
    for (const appserver::SqlValue& value : row) {
        if (const auto* integer = std::get_if<platform::Int64>(&value))
            values.emplace_back(*integer);
        else if (const auto* number = std::get_if<double>(&value))
            values.emplace_back(*number);
        else if (const auto* text = std::get_if<String>(&value))
            values.emplace_back(*text);
        else
            values.push_back(platform::Null());
    }
    return platform::VarArrayOf(std::move(values));
}

Variant RowsToVariant(const appserver::SqlRows& rows) {
    std::vector<Variant> table;
    table.reserve(rows.Rows.size());
    for (const appserver::SqlRow& row : rows.Rows)
        table.push_back(RowToVariant(row));
    return platform::VarArrayOf(std::move(table));
}

appserver::SqlValue ToSqlValue(const Variant& value) {
    if (value.IsEmpty() || value.IsNull())
        return std::monostate{};
    // Booleans are taken out before the number tests, so true is stored as 1 and false as 0.
    if (value.Type() == platform::varBoolean)
        return platform::Int64{value.AsBoolean() ? 1 : 0};
    if (value.IsInteger())
        return value.AsInt64();
    if (value.IsNumeric())
        return value.AsDouble();
    return platform::VarToStr(value);
}

std::vector<Variant> ElementsOf(const Variant& value) {
    if (value.IsEmpty() || value.IsNull())
        return {};
    if (!value.IsArray())
        return {value};
    std::vector<Variant> elements;
    // The array's own bounds are used, so it need not start at 0.
    const int high = platform::VarArrayHighBound(value, 1);
    for (int i = platform::VarArrayLowBound(value, 1); i <= high; ++i)
        elements.push_back(value[i]);
    return elements;
}

// `index` counts in the array's own bounds: with the bounds 1..3, index 0 gives empty. Arrays of
// more than one dimension give empty too.
Variant ElementOr(const Variant& array, int index) {
    if (!array.IsArray() || array.DimCount() != 1)
        return {};
    if (index < platform::VarArrayLowBound(array, 1) ||
        index > platform::VarArrayHighBound(array, 1))
        return {};
    return array[index];
}

bool IsPlainIdentifier(std::string_view name) {
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (const char c : name) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter && !(c >= '0' && c <= '9') && c != '_')
            return false;
    }
    return true;
}

} // namespace kovi::host
