// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FontConfiguration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FontCache.h"
#include "platform/FontListCache.h"
#include "platform/FontLookup.h"

namespace tracinor {
namespace fonts {
namespace {

constexpr const char* kConfigFolder = "/etc/fonts";

// The elements of fontconfig's stock fonts.conf that make its font sets, blanks between tags
// left out: the folders, the cache folders, the rejection of the package manager's temporary
// files and the inclusion of conf.d.
constexpr const char* kStockElements[] = {
    "<selectfont><rejectfont><glob>*.dpkg-tmp</glob></rejectfont></selectfont>",
    "<selectfont><rejectfont><glob>*.dpkg-new</glob></rejectfont></selectfont>",
    "<dir>/usr/share/fonts</dir>",
    "<dir>/usr/local/share/fonts</dir>",
    "<dir prefix=\"xdg\">fonts</dir>",
    "<dir>~/.fonts</dir>",
    "<include ignore_missing=\"yes\">conf.d</include>",
    "<cachedir>/var/cache/fontconfig</cachedir>",
    "<cachedir prefix=\"xdg\">fontconfig</cachedir>",
    "<cachedir>~/.fontconfig</cachedir>",
};

// The stock files of conf.d that include or select: the user's and the local configuration,
// whose files are looked for apart, and the rejection of bitmap faces, which is reproduced.
constexpr const char* kUserFile = "50-user.conf";
constexpr const char* kLocalFile = "51-local.conf";
constexpr const char* kNoBitmapsFile = "70-no-bitmaps.conf";

// A whole file, `name` in the folder `dir` (a descriptor, or AT_FDCWD); a read shorter than
// asked for is its end, so that a small file takes one read.
bool ReadWhole(int dir, const char* name, std::string& text) {
    const int fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char block[16384];
    ssize_t n;
    do {
        n = ::read(fd, block, sizeof block);
        if (n > 0) text.append(block, static_cast<size_t>(n));
    } while (n == static_cast<ssize_t>(sizeof block));
    ::close(fd);
    return n >= 0;
}

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

constexpr std::string_view kFontSetTags[] = {"dir", "cachedir", "include", "selectfont",
                                             "reset-dirs"};

// Whether a tag of the elements below starts anywhere in the text, comments included: most
// files of conf.d hold none, and are passed over in one scan.
bool MayHoldFontSetElements(std::string_view text) {
    for (size_t at = 0; (at = text.find('<', at)) != std::string_view::npos;) {
        const std::string_view rest = text.substr(++at);
        for (std::string_view tag : kFontSetTags)
            if (rest.substr(0, tag.size()) == tag) return true;
    }
    return false;
}

// The elements of a configuration file that change which fonts there are: folders, cache
// folders, inclusions and selections (comments left out), each as written but for the blanks
// between its tags.
std::vector<std::string> FontSetElements(const std::string& text) {
    if (!MayHoldFontSetElements(text)) return {};
    std::string bare;
    for (size_t at = 0; at < text.size();) {
        const size_t open = text.find("<!--", at);
        bare.append(text, at, open == std::string::npos ? std::string::npos : open - at);
        if (open == std::string::npos) break;
        const size_t close = text.find("-->", open + 4);
        at = close == std::string::npos ? text.size() : close + 3;
    }
    std::vector<std::string> elements;
    for (std::string_view name : kFontSetTags) {
        const std::string start = std::string("<").append(name);
        const std::string end = std::string("</").append(name).append(">");
        for (size_t at = 0; (at = bare.find(start, at)) != std::string::npos;) {
            const char next = at + start.size() < bare.size() ? bare[at + start.size()] : '\0';
            if (next != '>' && next != ' ' && next != '/' && next != '\t' && next != '\n') {
                at += start.size();
                continue;
            }
            const size_t close = bare.find(end, at);
            const size_t stop = close == std::string::npos ? bare.size() : close + end.size();
            std::string element;
            for (size_t k = at; k < stop; ++k) {
                const char c = bare[k];
                const bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
                if (blank && !element.empty() && element.back() == '>') {
                    size_t after = k;
                    while (after < stop && (bare[after] == ' ' || bare[after] == '\t' ||
                                            bare[after] == '\n' || bare[after] == '\r'))
                        ++after;
                    if (after < stop && bare[after] == '<') {
                        k = after - 1;
                        continue;
                    }
                }
                element += c;
            }
            elements.push_back(std::move(element));
            at = stop;
        }
    }
    return elements;
}

// What the user's side allows: no configuration named by the environment, none of the user's
// own, no local configuration of the system (each a look at a name, every run).
bool NoOtherConfiguration() {
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"})
        if (std::getenv(name)) return false;
    const char* home = std::getenv("HOME");
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string config = xdg && *xdg ? xdg : home ? std::string(home) + "/.config" : "";
    if (!config.empty() &&
        (Exists(config + "/fontconfig/fonts.conf") || Exists(config + "/fontconfig/conf.d")))
        return false;
    if (home && (Exists(std::string(home) + "/.fonts.conf") ||
                 Exists(std::string(home) + "/.fonts.conf.d")))
        return false;
    return !Exists(std::string(kConfigFolder) + "/local.conf");
}

// The files of the system's configuration the private one stands for: fonts.conf, and the
// files of conf.d fontconfig reads (named with a digit first and ".conf" last), with the folders
// they lie in.
std::vector<std::string> ConfigurationFiles() {
    const std::string folder = kConfigFolder;
    std::vector<std::string> files = {folder, folder + "/fonts.conf", folder + "/conf.d"};
    if (DIR* dir = ::opendir((folder + "/conf.d").c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (!name.empty() && name[0] >= '0' && name[0] <= '9' && name.size() >= 5 &&
                name.compare(name.size() - 5, 5, ".conf") == 0)
                files.push_back(folder + "/conf.d/" + name);
        }
        ::closedir(dir);
    }
    return files;
}

// The files (ConfigurationFiles) checked as the comment of UsePrivateConfiguration says;
// `rejectBitmaps` tells whether the system rejects bitmap faces.
bool StockFiles(const std::vector<std::string>& files, bool& rejectBitmaps) {
    std::string text;
    if (!ReadWhole(AT_FDCWD, files[1].c_str(), text)) return false;
    std::vector<std::string> elements = FontSetElements(text);
    std::vector<std::string> stock(std::begin(kStockElements), std::end(kStockElements));
    std::sort(elements.begin(), elements.end());
    std::sort(stock.begin(), stock.end());
    if (elements != stock) return false;
    rejectBitmaps = false;
    for (size_t i = 3; i < files.size(); ++i) {
        std::string file;
        if (!ReadWhole(AT_FDCWD, files[i].c_str(), file)) return false;
        if (FontSetElements(file).empty()) continue;
        const std::string name = files[i].substr(files[i].rfind('/') + 1);
        if (name == kNoBitmapsFile)
            rejectBitmaps = true;
        else if (name != kUserFile && name != kLocalFile)
            return false;
    }
    return true;
}

void AddFolders(FcStrList* list, std::vector<std::string>& paths) {
    if (!list) throw std::bad_alloc();
    while (FcChar8* path = FcStrListNext(list))
        paths.emplace_back(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
}

// A folder and those below it, as fontconfig looks through them (links followed), to a depth
// that no font folder reaches.
void AddTree(const std::string& folder, std::vector<std::string>& paths, int depth = 0) {
    paths.push_back(folder);
    if (depth == 16) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> below;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat info;
        if (entry->d_type == DT_DIR || ((entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) &&
                                        ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)))
            below.push_back(path);
    }
    ::closedir(dir);
    for (const std::string& path : below)
        AddTree(path, paths, depth + 1);
}

// Stamps, now, the paths that have no stamp yet, and keeps the stamps in the order of their
// paths.
void AddStamps(std::vector<FileStamp>& stamps, const std::vector<std::string>& paths) {
    for (const std::string& path : paths)
        if (std::none_of(stamps.begin(), stamps.end(),
                         [&](const FileStamp& stamp) { return stamp.path == path; }))
            stamps.push_back(StampOf(path));
    std::sort(stamps.begin(), stamps.end(),
              [](const FileStamp& a, const FileStamp& b) { return a.path < b.path; });
}

// Makes the private configuration the current one. With `before`, the stamps of the folders
// its answers will come from (the font folders and those below them, the cache folders) are
// added to it, as they are before fontconfig reads them; none when they cannot all be had.
bool BuildConfiguration(bool rejectBitmaps, std::vector<FileStamp>* before) {
    std::string xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    for (const char* element : kStockElements)
        if (std::string(element).rfind("<include", 0) != 0) xml += std::string(element) + "\n";
    if (rejectBitmaps)
        xml += "<selectfont><rejectfont><pattern><patelt name=\"scalable\"><bool>false</bool>"
               "</patelt></pattern></rejectfont></selectfont>\n";
    xml += "</fontconfig>\n";
    FcConfig* config = FcConfigCreate();
    if (!config) return false;
    bool built = FcConfigParseAndLoadFromMemory(
        config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse);
    if (built && before) {
        try {
            std::vector<std::string> folders, paths;
            // Before the fonts are built, the font folders are those configured.
            AddFolders(FcConfigGetConfigDirs(config), folders);
            AddFolders(FcConfigGetFontDirs(config), folders);
            for (const std::string& folder : folders)
                AddTree(folder, paths);
            AddFolders(FcConfigGetCacheDirs(config), paths);
            AddStamps(*before, paths);
        } catch (const std::bad_alloc&) {
            before->clear();
        }
    }
    built = built && FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    FcConfigDestroy(config); // the current configuration holds a reference of its own
    return built;
}

// The private configuration and the kept font list, used with the fonts lock held.
struct PrivateState {
    // The answers came from the kept list: the configuration is built when a query needs it.
    bool deferred = false;
    bool rejectBitmaps = false;
    // This process built the configuration from the system's files: its answers may be kept.
    bool keep = false;
    std::string listPath;
    // What the answers come from, as it was before any of it was read.
    std::vector<FileStamp> before;
    std::vector<KeptFace> kept;     // the list's faces
    std::vector<KeptFace> resolved; // the faces fontconfig resolved in this process
};

PrivateState& State() {
    static PrivateState state;
    return state;
}

// What the answers hold to: the program and its libraries, and the environment's folders,
// which the folders of the configuration are named from.
std::string Identity() {
    std::string identity = "Tracinor " TRACINOR_VERSION ", font answers 1, fontconfig " +
                           std::to_string(FcGetVersion()) + ", FreeType " +
                           std::to_string(FREETYPE_MAJOR) + "." + std::to_string(FREETYPE_MINOR) +
                           "." + std::to_string(FREETYPE_PATCH);
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const char* value = std::getenv(name);
        identity += std::string("\n") + name + (value ? std::string("=") + value : " unset");
    }
    return identity;
}

} // namespace

bool UsePrivateConfiguration() {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    if (!NoOtherConfiguration()) return false;
    PrivateState& state = State();
    state.listPath = FontListPath();
    if (std::optional<FontList> list = ReadFontList(state.listPath, Identity())) {
        state.deferred = true;
        state.rejectBitmaps = list->rejectBitmaps;
        state.kept = std::move(list->faces);
        AdoptFamilies(std::move(list->families));
        return true;
    }
    const std::vector<std::string> files = ConfigurationFiles();
    // The configuration files are stamped before they are read, the font folders before
    // fontconfig reads them (BuildConfiguration).
    std::vector<FileStamp> before;
    if (!state.listPath.empty()) AddStamps(before, files);
    bool rejectBitmaps = false;
    if (!StockFiles(files, rejectBitmaps) ||
        !BuildConfiguration(rejectBitmaps, state.listPath.empty() ? nullptr : &before))
        return false;
    state.rejectBitmaps = rejectBitmaps;
    state.keep = !before.empty();
    state.before = std::move(before);
    return true;
}

void KeepFontList() {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    PrivateState& state = State();
    if (!state.keep) return;
    state.keep = false; // once a process
    try {
        FontList list;
        list.identity = Identity();
        list.rejectBitmaps = state.rejectBitmaps;
        list.families = LockedInstalledFamilies();
        list.faces = state.resolved;
        // Kept only when nothing the answers came from changed while they were made: every
        // folder fontconfig read is one stamped before, and as it was.
        std::vector<std::string> paths;
        for (const FileStamp& stamp : state.before)
            paths.push_back(stamp.path);
        FcConfig* config = CurrentConfig();
        AddFolders(FcConfigGetConfigDirs(config), paths);
        AddFolders(FcConfigGetFontDirs(config), paths);
        AddFolders(FcConfigGetCacheDirs(config), paths);
        AddStamps(list.stamps, paths);
        if (list.stamps != state.before) return;
        for (const FileStamp& stamp : list.stamps)
            if (stamp.path.empty() || stamp.path[0] != '/') return;
        WriteFontList(state.listPath, list);
    } catch (const std::exception&) {
        // Not kept: the next run asks fontconfig again.
    }
}

const KeptFace* KeptFaceFor(const std::string& name, unsigned style) {
    for (const KeptFace& face : State().kept)
        if (face.style == style && face.name == name) return &face;
    return nullptr;
}

void NoteResolvedFace(const std::string& name, unsigned style, const std::string& file, int index) {
    PrivateState& state = State();
    if (state.keep) state.resolved.push_back(KeptFace{name, style, file, index});
}

void BuildDeferredConfiguration() {
    PrivateState& state = State();
    if (!state.deferred) return;
    state.deferred = false;
    // One that cannot be built leaves fontconfig to read the system's own.
    BuildConfiguration(state.rejectBitmaps, nullptr);
}

} // namespace fonts
} // namespace tracinor
