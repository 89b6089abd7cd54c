#include "platform/sys/Paths.h"

#include "platform/core/StringUtils.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

String IncludeTrailingPathDelimiter(const String& path) {
    if (!path.empty() && path.back() == PathDelim)
        return path;
    return path + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& path) {
    if (path.size() > 1 && path.back() == PathDelim)
        return path.substr(0, path.size() - 1);
    return path;
}

namespace {

std::size_t NameStart(const String& fileName) {
    const auto delim = fileName.rfind(PathDelim);
    return delim == String::npos ? 0 : delim + 1;
}

// Position of the extension's dot, or npos. The last dot of the name part counts, so a name
// that starts with its only dot (".profile") is all extension, as with the classic helper.
std::size_t ExtensionStart(const String& fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == String::npos || dot < NameStart(fileName))
        return String::npos;
    return dot;
}

} // namespace

String ExtractFilePath(const String& fileName) {
    return fileName.substr(0, NameStart(fileName));
}

String ExtractFileDir(const String& fileName) {
    const auto start = NameStart(fileName);
    if (start == 0)
        return {};
    return start == 1 ? String(1, PathDelim) : fileName.substr(0, start - 1);
}

String ExtractFileName(const String& fileName) {
    return fileName.substr(NameStart(fileName));
}

String ExtractFileExt(const String& fileName) {
    const auto dot = ExtensionStart(fileName);
    return dot == String::npos ? String() : fileName.substr(dot);
}

String ChangeFileExt(const String& fileName, const String& extension) {
    const auto dot = ExtensionStart(fileName);
    return (dot == String::npos ? fileName : fileName.substr(0, dot)) + extension;
}

String NativePath(const String& storedPath) {
    String result;
    result.reserve(storedPath.size());
    for (char c : storedPath) {
        if (c == '\\')
            c = PathDelim;
        if (c == PathDelim && !result.empty() && result.back() == PathDelim)
            continue;
        result += c;
    }
    return result;
}

namespace {

// Whether the entry exists, a link counting whether or not it leads anywhere. A path that
// cannot be examined at all cannot be examined following links either: one look is enough.
bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

std::vector<String> SplitComponents(const String& path) {
    std::vector<String> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto delim = path.find(PathDelim, start);
        const auto end = delim == String::npos ? path.size() : delim;
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        if (delim == String::npos)
            break;
        start = delim + 1;
    }
    return parts;
}

// A folder's names, shared by the look-ups that use them rather than copied for each.
using FolderNames = std::shared_ptr<const std::vector<String>>;

// The names in folders already listed, so that look-ups under the same folders (a start-up
// resolves the same missing file again and again) list each folder once. A listing is used
// again only while the folder's modification time is the one it was listed at, and only when
// that time was well before the listing: a change made in the same tick of the file system's
// clock cannot go unnoticed.
class FolderListings {
public:
    // The names in Folder; null when it cannot be listed (it does not exist, is no folder or
    // may not be read).
    FolderNames Names(const fs::path& folder) {
        // Relative folders depend on the working folder: they are listed each time.
        std::error_code error;
        const bool kept = folder.is_absolute();
        const auto modified = fs::last_write_time(folder, error);
        const String key = folder.string();
        if (kept && !error) {
            const std::lock_guard lock(mutex_);
            if (const auto found = listings_.find(key);
                found != listings_.end() && found->second.Modified == modified)
                return found->second.Names;
        }
        const auto listed = fs::file_time_type::clock::now();
        auto listing = std::make_shared<std::vector<String>>();
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error))
            listing->push_back(it->path().filename().string());
        if (error)
            return nullptr;
        FolderNames names = std::move(listing);
        if (kept && modified < listed - std::chrono::seconds(2)) {
            const std::lock_guard lock(mutex_);
            if (listings_.size() >= MaxFolders)
                listings_.clear();
            listings_[key] = {modified, names};
        }
        return names;
    }

private:
    static constexpr std::size_t MaxFolders = 256;
    struct Listing {
        fs::file_time_type Modified;
        FolderNames Names;
    };
    std::mutex mutex_;
    std::unordered_map<String, Listing> listings_;
};

FolderListings& Listings() {
    static FolderListings listings;
    return listings;
}

// The folders one look-up has listed: a look-up tries a folder's spellings more than once (the
// search, then the longest prefix that exists), and lists each folder once.
class LookupListings {
public:
    const FolderNames& Names(const fs::path& folder) {
        const auto [found, added] = names_.try_emplace(folder.string());
        if (added)
            found->second = Listings().Names(folder);
        return found->second;
    }

private:
    std::unordered_map<String, FolderNames> names_;
};

// The entries of Folder spelt like Name ignoring case: the exact spelling first, then the others
// in name order. The listing tells whether the exact spelling exists; only a folder that cannot
// be listed (one that may be passed but not read) is asked directly.
std::vector<String> MatchesInFolder(LookupListings& listings, const fs::path& folder,
                                    const String& name) {
    if (name == "." || name == "..")
        return Exists(folder.empty() ? fs::path(name) : folder / name) ? std::vector{name}
                                                                       : std::vector<String>{};
    const auto& names = listings.Names(folder.empty() ? fs::path(".") : folder);
    if (!names)
        return Exists(folder / name) ? std::vector{name} : std::vector<String>{};
    std::vector<String> matches;
    bool exact = false;
    for (const String& candidate : *names) {
        if (candidate == name)
            exact = true;
        else if (SameText(candidate, name))
            matches.push_back(candidate);
    }
    std::sort(matches.begin(), matches.end());
    if (exact)
        matches.insert(matches.begin(), name);
    return matches;
}

fs::path StartOf(const String& path) {
    return !path.empty() && path.front() == PathDelim ? fs::path("/") : fs::path();
}

// Depth first over every spelling, so that a file found only under the second spelling of a
// folder is still found.
std::optional<fs::path> FindFrom(LookupListings& listings, const fs::path& current,
                                 const std::vector<String>& parts, std::size_t index) {
    if (index == parts.size())
        return current;
    for (const auto& match : MatchesInFolder(listings, current, parts[index]))
        if (auto found = FindFrom(listings, current / match, parts, index + 1))
            return found;
    return std::nullopt;
}

String WithTrailingDelimiterOf(const String& original, String result) {
    return original.back() == PathDelim ? IncludeTrailingPathDelimiter(result) : result;
}

} // namespace

namespace {

// The search for a path that does not exist as written.
std::optional<String> FindOtherSpelling(LookupListings& listings, const String& path) {
    const auto found = FindFrom(listings, StartOf(path), SplitComponents(path), 0);
    if (!found)
        return std::nullopt;
    return WithTrailingDelimiterOf(path, found->string());
}

} // namespace

std::optional<String> FindPathIgnoringCase(const String& path) {
    if (path.empty())
        return std::nullopt;
    if (Exists(path))
        return path;
    LookupListings listings;
    return FindOtherSpelling(listings, path);
}

String ResolvePathCase(const String& path) {
    if (path.empty() || Exists(path))
        return path;
    LookupListings listings;
    if (auto found = FindOtherSpelling(listings, path))
        return *found;
    // Nothing exists under any spelling: keep the longest prefix that does, taking the first
    // spelling of each folder, and append the rest as written. Every match exists (it was listed
    // or looked at), and the folders the search listed are not listed again.
    const auto parts = SplitComponents(path);
    fs::path current = StartOf(path);
    std::size_t matched = 0;
    for (; matched < parts.size(); ++matched) {
        const auto matches = MatchesInFolder(listings, current, parts[matched]);
        if (matches.empty())
            break;
        current /= matches.front();
    }
    String result = current.string();
    for (std::size_t i = matched; i < parts.size(); ++i) {
        if (!result.empty() && result.back() != PathDelim)
            result += PathDelim;
        result += parts[i];
    }
    return WithTrailingDelimiterOf(path, result);
}

String ResolveStoredPath(const String& storedPath) {
    return ResolvePathCase(NativePath(storedPath));
}

} // namespace platform
