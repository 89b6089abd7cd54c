// The chart of accounts as the account picker shows it: a tree by account number level. An
// account hangs under the account its row names as parent (MA005) when that account exists,
// else under the longest account number that begins its own ("1001" under "1", "100201" under
// "1002"), else at the top.
#pragma once

#include "host/HostPrelude.h"
#include "platform/core/Types.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace kovi::host {

struct TAccountRow {
    String Number;
    String Name;
    String Parent; // may be empty or name no account
};

class TAccountTree {
public:
    static constexpr std::size_t NoNode = static_cast<std::size_t>(-1);

    struct TNode {
        String Number;
        String Name;
        std::size_t Parent = NoNode;
        std::vector<std::size_t> Children; // in number order
        // The name in one script and case, for the search.
        String FoldedName;
    };

    // Rows in any order; a number given twice keeps its first row.
    explicit TAccountTree(std::vector<TAccountRow> rows);

    const std::vector<TNode>& Nodes() const { return nodes_; }
    const TNode& Node(std::size_t index) const { return nodes_.at(index); }
    const std::vector<std::size_t>& Roots() const { return roots_; }

    // The node of an account number, or none.
    std::optional<std::size_t> Find(const String& number) const;
    // The node of `text` for preselection: the account of that number, else the first account
    // whose number starts with it; none for an empty text or when nothing starts with it.
    std::optional<std::size_t> Preselection(const String& text) const;
    // The nodes, in number order, whose number starts with `text` or whose name holds it
    // anywhere; simplified and traditional characters and letter case do not matter.
    std::vector<std::size_t> Search(const String& text) const;
    // The nodes from the top down to `index`, `index` included.
    std::vector<std::size_t> PathTo(std::size_t index) const;

private:
    std::vector<TNode> nodes_; // in number order
    std::vector<std::size_t> roots_;
};

// The text in simplified script and lower case: what the search compares.
String FoldForSearch(const String& text);

} // namespace kovi::host
