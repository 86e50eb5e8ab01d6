/*
 * Works out the share folder from the running executable's path, and lists on standard error the
 * files a run looked for in vain; file system failures come back as error codes, so a failed
 * lookup yields no folder instead of an exception.
 */
#include "host/app/installed_data.h"

#include <cstdio>
#include <string>
#include <system_error>

namespace host {

std::optional<std::filesystem::path> installed_data_folder(const drowsmere::ProgramInfo& program,
                                                           const drowsmere::ProgramDetails& details) {
    std::error_code error;
    // The link the kernel keeps to the executable, whatever name or PATH
    // started it.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || executable.empty()) return std::nullopt;
    const char* folder = details.data_folder && *details.data_folder ? details.data_folder : program.name;
    // From /opt/x/bin/prog, a folder name of prog gives /opt/x/share/prog: the .. drops bin, in
    // the text of the path alone.
    const std::filesystem::path share =
        (executable.parent_path() / ".." / "share" / folder).lexically_normal();
    if (!std::filesystem::is_directory(share, error)) return std::nullopt;
    return share;
}

namespace {

// A folder as a user can find it again from anywhere: whole, without "./".
std::string shown_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::path whole = std::filesystem::absolute(folder, error);
    if (error) return folder.string();
    whole = whole.lexically_normal();
    // A trailing slash leaves an empty last part: /games/data/ is shown as /games/data, while the
    // root stays /.
    if (whole.filename().empty() && whole.has_parent_path() && whole != whole.root_path()) whole = whole.parent_path();
    return whole.string();
}

}  // namespace

void report_files_not_found(const drowsmere::ProgramInfo& program, const pc::DosFiles& files) {
    if (files.not_found().empty()) return;
    std::string folders;
    const auto searched = files.folders();
    for (std::size_t i = 0; i < searched.size(); ++i)
        folders += (i == 0 ? "" : i + 1 == searched.size() ? " nor in " : ", ") + shown_folder(searched[i]);
    // Flushed first so that the program's buffered output comes before these lines.
    std::fflush(stdout);
    for (const std::string& name : files.not_found())
        std::fprintf(stderr, "%s: %s was not in %s; --dir FOLDER names the folder that holds it\n", program.name,
                     name.c_str(), folders.c_str());
}

}  // namespace host
