// The colour provider "pvdColor": for every head row of a query (and every body row under it)
// the colour row of each coloured component, worked out from the program's colour rules
// (table ADMNH). A component's colour row is "bkcolor=N;colorx=N" of its first condition the
// row meets, or empty; "'" stands for a colour the rule leaves empty.
#pragma once

#include "appserver/ConditionRunner.h"
#include "appserver/Providers.h"

namespace kovi::appserver {

// The nested data-set column of the head colour rows that holds the body colour rows.
inline constexpr const char* BodyColorFieldName = "qryBodyColor";

struct ColorCondition {
    String Value;   // a WHERE fragment
    String ColorX;  // font colour
    String BkColor; // background colour
};

struct ColorComponent {
    String Name;
    std::vector<ColorCondition> Conditions;
};

struct ColorRules {
    std::vector<ColorComponent> Head;
    std::vector<ColorComponent> Body;
};

// The enabled components of both sections of a colour-rule XML text; a text that does not
// parse, components whose name is no plain name and conditions without a value give nothing.
ColorRules ParseColorRules(std::string_view xml);

class TColorSource : public platform::TProviderSource {
public:
    explicit TColorSource(KoviServerSession& session) : session_(session) {}

    std::shared_ptr<const platform::TTableSchema> Schema() override;
    void Open(const platform::TDataRequest& request) override;
    bool Next(platform::TRow& row) override;
    void Apply(const platform::TApplyChange& change) override;

private:
    // One level's colour query: its keys and one column per component.
    struct Level {
        ProviderLevel Rows;
        std::vector<ColorComponent> Components;
        std::shared_ptr<platform::TTableSchema> Schema;
    };

    void Load();
    Level Describe(const String& prefix, std::vector<ColorComponent> components);
    ClientQuery QueryOf(const Level& level) const;

    KoviServerSession& session_;
    std::optional<Level> head_;
    std::optional<Level> body_;
    std::shared_ptr<platform::TTableSchema> schema_;
    TableSet readable_;
    SqlRows rows_;
    std::size_t next_ = 0;
    std::optional<Statement> bodyRows_;
    std::vector<SqlValue> bodyValues_;
    std::size_t linkCount_ = 0;
};

} // namespace kovi::appserver
