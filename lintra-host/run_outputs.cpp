/*
 * Resolves the names a run writes and keeps its output files apart. OutputFileOnThisMachine turns
 * a scene's name into a path, ResolvedOutputPath reduces a path to the file it names, and
 * RunOutputs records each output under that resolved path, so Add refuses a second output to one
 * file and the two checks refuse outputs that are files the run reads. The checks see only outputs
 * added before them.
 */
#include "lintra-host/run_outputs.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "host/base/strings.h"
#include "host/os/file_system.h"
#include "host/os/regular_file.h"

namespace fs = std::filesystem;

namespace lintrahost {

fs::path OutputFileOnThisMachine(std::string_view name, const fs::path& outputFolder) {
    // Any letter followed by a colon counts as a drive, "C:x" too.
    const bool drive =
        name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
    if (drive || name.starts_with('\\')) {
        fs::path path = host::MapPath(host::FileNameText(name));
        // The host's mapping drops a closing separator, which says the name is a folder.
        if (name.ends_with('\\') || name.ends_with('/')) path /= "";
        return path;
    }
    // With outputFolder "/r", "out\lines.eps" becomes "/r/out/lines.eps"; normalising then folds
    // "a/../x" into "x".
    std::string separated(name);
    std::replace(separated.begin(), separated.end(), '\\', '/');
    fs::path path(separated);
    if (path.is_relative()) path = outputFolder / path;
    return path.lexically_normal();
}

std::string SideFileNotWritten(const std::string& role, std::string_view name,
                               const std::string& why) {
    return role + ": \"" + std::string(name) + "\": " + why + "; the run goes on without it";
}

fs::path ResolvedOutputPath(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec) return path.lexically_normal();
    // "x/.." and "x/." name folders, which no output can be; they stay as they are.
    const fs::path name = absolute.filename();
    if (name.empty() || name == "." || name == "..") return absolute.lexically_normal();
    // Links are resolved only as far as the folder exists, and the name is appended unresolved, so
    // a link given as the output stays the output.
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    return ec ? absolute.lexically_normal() : folder / name;
}

bool RunOutputs::Add(const fs::path& path, const std::string& role, std::string& error) {
    const fs::path resolved = ResolvedOutputPath(path);
    for (const Output& output : outputs) {
        // Equal spellings are not needed: "./x" and "a/../x" clash once both resolve to one path.
        if (output.resolved == resolved) {
            error = output.role + " and " + role + " both write " + resolved.string();
            return false;
        }
    }
    outputs.push_back({path, resolved, role});
    return true;
}

bool RunOutputs::CheckNoneIsRead(std::span<const fs::path> alsoRead, std::string& error) const {
    std::vector<host::FileIdentity> others;
    // A file that does not exist gives no identity and is left out.
    for (const fs::path& file : alsoRead)
        if (auto identity = host::IdentityOf(file)) others.push_back(*identity);
    for (const Output& output : outputs) {
        const auto identity = host::IdentityOf(output.resolved);
        if (!identity) continue;  // a new file is nothing the run could have read
        if (host::WasOpenedToRead(*identity) ||
            std::find(others.begin(), others.end(), *identity) != others.end()) {
            error = output.role + " names " + output.given.string() +
                    ", a file this run reads; it is not overwritten";
            return false;
        }
    }
    return true;
}

bool RunOutputs::CheckNoneIsIn(const fs::path& folder, const std::string& what,
                               std::string& error) const {
    // A child name is resolved rather than the folder, because ResolvedOutputPath keeps a path's
    // last part unresolved; this way a linked folder resolves too.
    const fs::path inside = ResolvedOutputPath(folder / "x").parent_path();
    for (const Output& output : outputs) {
        const fs::path relative = output.resolved.lexically_relative(inside);
        // Outside the folder the relative path starts with "..": with inside "/d/lib",
        // "/d/out.png" gives "../out.png" and passes, while "/d/lib/a/b.png" gives "a/b.png" and
        // is refused.
        if (relative.empty() || *relative.begin() == "..") continue;
        error = output.role + " names " + output.given.string() + ", in " + what +
                ": a file this run reads when it is there; it is not written";
        return false;
    }
    return true;
}

}  // namespace lintrahost
