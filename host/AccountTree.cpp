/*
 * Turns loose account rows into a hierarchy once, in the constructor, and afterwards only answers
 * queries on it. Sorted and freed of duplicate numbers, each row becomes a node; links, roots and
 * query results are indexes into that one ordered list. The order lets lookups use binary search,
 * and a parent's index is lower than its child's, so walks upwards end.
 */
#include "host/AccountTree.h"

#include "platform/core/StringUtils.h"
#include "platform/text/ScriptConversion.h"

#include <algorithm>

namespace kovi::host {

// Stored names and typed text both pass through here; folding only one side would lose matches.
String FoldForSearch(const String& text) {
    return platform::LowerCase(platform::TraditionalToSimplified(text));
}

TAccountTree::TAccountTree(std::vector<TAccountRow> rows) {
    // Stable, so that of several rows with one number the first given stays in front and is the
    // one kept.
    std::stable_sort(rows.begin(), rows.end(), [](const TAccountRow& a, const TAccountRow& b) {
        return a.Number < b.Number;
    });
    rows.erase(std::unique(
                   rows.begin(), rows.end(),
                   [](const TAccountRow& a, const TAccountRow& b) { return a.Number == b.Number; }),
               rows.end());
    nodes_.reserve(rows.size());
    // Parent is not moved out: rows[i] still belongs to nodes_[i] in the loop below. All nodes
    // exist before linking starts, so Find already works there.
    for (TAccountRow& row : rows)
        nodes_.push_back({std::move(row.Number), std::move(row.Name), NoNode, {}, String()});
    // Every prefix of a number sorts before it, so the accounts that may hold this one are the
    // ones already on the way down to it.
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        TNode& node = nodes_[i];
        node.FoldedName = FoldForSearch(node.Name);
        // With 1, 1001, 1002 and 100201: at 1002 the stack drops 1001 and keeps 1; at 100201 its
        // top is 1002, the longest prefix.
        while (!open.empty() && !node.Number.starts_with(nodes_[open.back()].Number))
            open.pop_back();
        const String& parent = rows[i].Parent;
        std::optional<std::size_t> named;
        if (!parent.empty() && parent != node.Number)
            named = Find(parent);
        // A named parent is taken only when it sorts before the account: the tree keeps to the
        // number order and has no cycles.
        if (named && *named < i)
            node.Parent = *named;
        else if (!open.empty())
            node.Parent = open.back();
        (node.Parent == NoNode ? roots_ : nodes_[node.Parent].Children).push_back(i);
        open.push_back(i);
    }
}

std::optional<std::size_t> TAccountTree::Find(const String& number) const {
    const auto found =
        std::lower_bound(nodes_.begin(), nodes_.end(), number,
                         [](const TNode& node, const String& key) { return node.Number < key; });
    if (found == nodes_.end() || found->Number != number)
        return std::nullopt;
    return static_cast<std::size_t>(found - nodes_.begin());
}

std::optional<std::size_t> TAccountTree::Preselection(const String& text) const {
    const String number = platform::Trim(text);
    if (number.empty())
        return std::nullopt;
    // An exact number sorts before its extensions, so one lower bound serves both cases: 10 finds
    // account 10, or 1001 when that comes next.
    const auto first =
        std::lower_bound(nodes_.begin(), nodes_.end(), number,
                         [](const TNode& node, const String& key) { return node.Number < key; });
    if (first == nodes_.end() || !first->Number.starts_with(number))
        return std::nullopt;
    return static_cast<std::size_t>(first - nodes_.begin());
}

// Blank text matches every node, since each number starts with the empty string.
std::vector<std::size_t> TAccountTree::Search(const String& text) const {
    const String trimmed = platform::Trim(text);
    const String folded = FoldForSearch(trimmed);
    const String upper = platform::UpperCase(trimmed);
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        const TNode& node = nodes_[i];
        if (platform::UpperCase(node.Number).starts_with(upper) ||
            node.FoldedName.find(folded) != String::npos)
            found.push_back(i);
    }
    return found;
}

std::vector<std::size_t> TAccountTree::PathTo(std::size_t index) const {
    std::vector<std::size_t> path;
    for (std::size_t at = index; at != NoNode; at = nodes_.at(at).Parent)
        path.push_back(at);
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace kovi::host
