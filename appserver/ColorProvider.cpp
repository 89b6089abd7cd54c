/*
 * Turns a program's colour rules into SQL and serves the results as read-only rows. Loading parses
 * the rule XML and describes a head level and, where defined, a body level; each level's query
 * selects its key fields followed by one CASE expression per coloured component. Opening loads the
 * rules afresh, reads the head rows in full and prepares a single body statement. Stepping through
 * the rows then runs that statement again for each head row, with the head's keys bound as the
 * link.
 */
#include "appserver/ColorProvider.h"

#include "appserver/ConditionRunner.h"
#include "appserver/SqlText.h"
#include "platform/xml/XmlDocument.h"

namespace kovi::appserver {

using platform::TColumnDef;
using platform::TFieldType;
using platform::TRow;
using platform::TTableSchema;

namespace {

String Attribute(const platform::XmlNode& node, std::string_view name) {
    const platform::XmlNode attribute = node.Attribute(name);
    return attribute ? attribute.Text() : String();
}

// The enabled components of one section, as the clients select them.
std::vector<ColorComponent> ReadSection(const platform::XmlDocument& doc, const char* section) {
    std::vector<ColorComponent> components;
    for (const platform::XmlNode& node :
         doc.SelectNodes(String("//colormanager/") + section + "/component[@enable='Y']")) {
        ColorComponent component{Attribute(node, "name"), {}};
        // The name becomes a result column, so a component without a usable one is dropped along
        // with its conditions.
        if (!IsIdentifier(component.Name))
            continue;
        for (const platform::XmlNode& item : node.SelectNodes("condition")) {
            ColorCondition condition{DropTablePrefix(Attribute(item, "value"), "$$"),
                                     Attribute(item, "colorx"), Attribute(item, "bkcolor")};
            // A blank value would compose an empty "WHEN ()", a syntax error that fails the query
            // for the whole level.
            if (!platform::Trim(condition.Value).empty())
                component.Conditions.push_back(std::move(condition));
        }
        components.push_back(std::move(component));
    }
    return components;
}

// With BkColor "255" and an empty ColorX this gives "bkcolor=255;colorx='".
String ColorRow(const ColorCondition& condition) {
    const auto value = [](const String& colour) {
        return colour.empty() ? String("'") : colour;
    };
    return "bkcolor=" + value(condition.BkColor) + ";colorx=" + value(condition.ColorX);
}

} // namespace

ColorRules ParseColorRules(std::string_view xml) {
    platform::XmlDocument doc;
    if (xml.empty() || !doc.LoadXML(xml))
        return {};
    return {ReadSection(doc, "head"), ReadSection(doc, "body")};
}

// The schema lists the key columns in key order, then the components in rule order. QueryOf
// selects in that same order, so a change to one needs the same change in the other.
TColorSource::Level TColorSource::Describe(const String& prefix,
                                           std::vector<ColorComponent> components) {
    Level level{DescribeLevel(session_.Connection(), session_.Definition(prefix + "TABLE"),
                              session_.Definition(prefix + "KEY"),
                              session_.Definition(prefix + "SELECT"), prefix.c_str()),
                std::move(components), std::make_shared<TTableSchema>()};
    for (const String& key : level.Rows.Keys)
        level.Schema->Columns.push_back(
            level.Rows.Schema->Columns[static_cast<std::size_t>(ColumnIndex(level.Rows, key))]);
    for (const ColorComponent& component : level.Components) {
        TColumnDef column;
        column.Name = component.Name;
        column.DataType = TFieldType::ftString;
        column.Size = 255;
        level.Schema->Columns.push_back(column);
    }
    return level;
}

void TColorSource::Load() {
    head_.reset();
    body_.reset();
    const ColorRules rules = ParseColorRules(ValueText(session_.Connection().QueryValue(
        "SELECT NH003 FROM ADMNH WHERE NH001 = ?1", {session_.Login().ProgramID})));
    head_ = Describe("M11_", rules.Head);
    // Taken from the program's own selects, before any rule text is mixed in, so a rule condition
    // cannot widen the set of tables it may read.
    readable_ = TablesReadBy(session_.Connection(), head_->Rows.Select);
    // A copy, because the nested column added below must stay out of the head schema that Next
    // uses for the selected values.
    schema_ = std::make_shared<TTableSchema>(*head_->Schema);
    if (!session_.Definition("D11_TABLE").empty() && !rules.Body.empty()) {
        body_ = Describe("D11_", rules.Body);
        for (const String& table : TablesReadBy(session_.Connection(), body_->Rows.Select))
            readable_.insert(table);
        // Next pairs the body's leading keys with the head's keys by position, so a body with
        // fewer keys than the head cannot be linked.
        linkCount_ = head_->Rows.Keys.size();
        if (body_->Rows.Keys.size() < linkCount_)
            throw platform::EDatabaseError("D11_KEY must begin with the head's key fields");
        TColumnDef nested;
        nested.Name = BodyColorFieldName;
        nested.DataType = TFieldType::ftDataSet;
        nested.Nested = body_->Schema;
        schema_->Columns.push_back(nested);
    }
}

ClientQuery TColorSource::QueryOf(const Level& level) const {
    const String& select = level.Rows.Select;
    const std::size_t from = FindTopLevelKeyword(select, "FROM");
    if (from == std::string_view::npos)
        throw platform::EDatabaseError("the program's select text has no FROM: " + select);
    ClientQuery query;
    String columns;
    const String table = QuoteIdentifier(level.Rows.Table);
    for (const String& key : level.Rows.Keys)
        columns += (columns.empty() ? "" : ", ") + table + "." + QuoteIdentifier(key);
    // Each condition stands in parentheses on lines of its own; the colours are bound.
    for (const ColorComponent& component : level.Components) {
        // A component without conditions still selects an empty text, which keeps its column in
        // place; a CASE with no WHEN would not parse.
        String expression = component.Conditions.empty() ? String("''") : String("CASE");
        for (const ColorCondition& condition : component.Conditions) {
            // The parameter number is the list's size after the append, so numbering runs on
            // across components: two conditions in the first and one in the second give ?1, ?2 and
            // ?3. CASE takes the first match, so rule order decides.
            query.ServerValues.emplace_back(ColorRow(condition));
            expression += "\nWHEN (\n" + condition.Value + "\n) THEN ?" +
                          std::to_string(query.ServerValues.size());
        }
        if (!component.Conditions.empty())
            expression += "\nELSE '' END";
        columns += ", " + expression + " AS " + QuoteIdentifier(component.Name);
    }
    // Only the column list is replaced; the program's FROM and any WHERE after it are kept.
    query.BaseSelect = "SELECT " + columns + "\n" + select.substr(from);
    query.ReadableTables = readable_;
    return query;
}

// Loads on first use only. Open builds a new schema object, so a pointer handed out earlier keeps
// describing the older rules.
std::shared_ptr<const TTableSchema> TColorSource::Schema() {
    if (!schema_)
        Load();
    return schema_;
}

void TColorSource::Open(const platform::TDataRequest& request) {
    Load();
    rows_ = {};
    next_ = 0;
    bodyRows_.reset();
    if (!session_.LoggedIn())
        return;
    ClientQuery heads = QueryOf(*head_);
    heads.Where = session_.PlainCondition(request.Where);
    heads.OrderBy = session_.PlainCondition(request.OrderBy);
    heads.RowLimit = session_.TopRow();
    rows_ = PrepareClientQuery(session_.Connection(), heads).ReadAll();
    if (!body_)
        return;
    ClientQuery lines = QueryOf(*body_);
    const String table = QuoteIdentifier(body_->Rows.Table);
    for (std::size_t i = 0; i < body_->Rows.Keys.size(); ++i) {
        const String column = table + "." + QuoteIdentifier(body_->Rows.Keys[i]);
        if (i < linkCount_) {
            // A null holds the place of each link value, since preparing requires as many values
            // as parameters. After three colours, two link keys become ?4 and ?5.
            lines.ServerValues.emplace_back(std::monostate{});
            lines.ServerWhere += (i == 0 ? "" : " AND ") + column + " = ?" +
                                 std::to_string(lines.ServerValues.size());
        }
        lines.OrderBy += (i == 0 ? "" : ", ") + column;
    }
    bodyValues_ = lines.ServerValues;
    bodyRows_.emplace(PrepareClientQuery(session_.Connection(), lines));
}

bool TColorSource::Next(TRow& row) {
    if (next_ >= rows_.Rows.size())
        return false;
    const SqlRow& values = rows_.Rows[next_++];
    row = ToRow(values, *head_->Schema);
    // With five values and two links, slots 3 and 4 are overwritten, which are ?4 and ?5; the
    // colours before them stay as they were.
    if (body_) {
        // The link values follow the bound colours; the head's keys lead its colour row.
        for (std::size_t i = 0; i < linkCount_; ++i)
            bodyValues_[bodyValues_.size() - linkCount_ + i] = values[i];
        Statement& body = *bodyRows_;
        // SQLite rejects new bindings on a statement that has been stepped and not yet reset.
        body.Reset();
        body.BindAll(bodyValues_);
        auto lines = std::make_shared<platform::TRecordTable>(body_->Schema);
        while (body.Step())
            lines->AddFetched(ToRow(body.CurrentRow(), *body_->Schema));
        // Goes last, where Load put the nested column. A head without body rows gets an empty
        // table.
        row.push_back(std::move(lines));
    }
    return true;
}

void TColorSource::Apply(const platform::TApplyChange&) {
    throw platform::EUpdateError("颜色数据只读");
}

} // namespace kovi::appserver
