#include "platform/sys/Paths.h"

#include "platform/sys/CaseFold.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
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

String ExtractFilePath(const String& fileName) { return fileName.substr(0, NameStart(fileName)); }

String ExtractFileDir(const String& fileName) {
    const auto start = NameStart(fileName);
    if (start == 0)
        return {};
    return start == 1 ? String(1, PathDelim) : fileName.substr(0, start - 1);
}

String ExtractFileName(const String& fileName) { return fileName.substr(NameStart(fileName)); }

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

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error)) || fs::exists(path, error);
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

// The entry of Folder spelt like Name ignoring case, exact spelling first.
std::optional<String> MatchInFolder(const fs::path& folder, const String& name) {
    if (name == "." || name == "..")
        return Exists(folder / name) ? std::optional<String>(name) : std::nullopt;
    if (Exists(folder / name))
        return name;
    std::vector<String> matches;
    std::error_code error;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, error), end;
         !error && it != end; it.increment(error)) {
        const String candidate = it->path().filename().string();
        if (sys_detail::SameTextAscii(candidate, name))
            matches.push_back(candidate);
    }
    if (matches.empty())
        return std::nullopt;
    return *std::min_element(matches.begin(), matches.end());
}

struct ResolvedPrefix {
    String Path;            // the existing part, as spelt on disk
    std::size_t Matched;    // how many components it covers
};

ResolvedPrefix ResolveLongestPrefix(const String& path, const std::vector<String>& parts) {
    const bool absolute = !path.empty() && path.front() == PathDelim;
    fs::path current = absolute ? fs::path("/") : fs::path();
    std::size_t matched = 0;
    for (const auto& part : parts) {
        const auto match = MatchInFolder(current, part);
        if (!match)
            break;
        current /= *match;
        ++matched;
    }
    return {current.string(), matched};
}

} // namespace

std::optional<String> FindPathIgnoringCase(const String& path) {
    if (path.empty())
        return std::nullopt;
    if (Exists(path))
        return path;
    const auto parts = SplitComponents(path);
    const auto prefix = ResolveLongestPrefix(path, parts);
    if (prefix.Matched != parts.size())
        return std::nullopt;
    String result = prefix.Path;
    if (path.back() == PathDelim)
        result = IncludeTrailingPathDelimiter(result);
    return result;
}

String ResolvePathCase(const String& path) {
    if (path.empty() || Exists(path))
        return path;
    const auto parts = SplitComponents(path);
    const auto prefix = ResolveLongestPrefix(path, parts);
    String result = prefix.Path;
    for (std::size_t i = prefix.Matched; i < parts.size(); ++i) {
        if (!result.empty() && result.back() != PathDelim)
            result += PathDelim;
        result += parts[i];
    }
    if (path.back() == PathDelim)
        result = IncludeTrailingPathDelimiter(result);
    return result;
}

} // namespace platform
