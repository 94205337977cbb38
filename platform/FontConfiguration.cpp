// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FontConfiguration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FontCache.h"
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

// The configuration the private one stands for, checked as the comment of
// UsePrivateConfiguration says; `rejectBitmaps` tells whether the system rejects bitmap faces.
bool StockConfiguration(bool& rejectBitmaps) {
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
    const std::string folder = kConfigFolder;
    if (Exists(folder + "/local.conf")) return false;

    std::string text;
    if (!ReadWhole(AT_FDCWD, (folder + "/fonts.conf").c_str(), text)) return false;
    std::vector<std::string> elements = FontSetElements(text);
    std::vector<std::string> stock(std::begin(kStockElements), std::end(kStockElements));
    std::sort(elements.begin(), elements.end());
    std::sort(stock.begin(), stock.end());
    if (elements != stock) return false;

    rejectBitmaps = false;
    DIR* dir = ::opendir((folder + "/conf.d").c_str());
    if (!dir) return true;
    bool stockFiles = true;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // fontconfig reads the files of conf.d named with a digit first and ".conf" last.
        if (name.empty() || name[0] < '0' || name[0] > '9' || name.size() < 5 ||
            name.compare(name.size() - 5, 5, ".conf") != 0)
            continue;
        std::string file;
        if (!ReadWhole(::dirfd(dir), entry->d_name, file)) {
            stockFiles = false;
            break;
        }
        if (FontSetElements(file).empty()) continue;
        if (name == kNoBitmapsFile) {
            rejectBitmaps = true;
        } else if (name != kUserFile && name != kLocalFile) {
            stockFiles = false;
            break;
        }
    }
    ::closedir(dir);
    return stockFiles;
}

} // namespace

bool UsePrivateConfiguration() {
    std::lock_guard<std::mutex> lock(gFontsMutex);
    bool rejectBitmaps = false;
    if (!StockConfiguration(rejectBitmaps)) return false;
    std::string xml = "<?xml version=\"1.0\"?>\n<fontconfig>\n";
    for (const char* element : kStockElements)
        if (std::string(element).rfind("<include", 0) != 0) xml += std::string(element) + "\n";
    if (rejectBitmaps)
        xml += "<selectfont><rejectfont><pattern><patelt name=\"scalable\"><bool>false</bool>"
               "</patelt></pattern></rejectfont></selectfont>\n";
    xml += "</fontconfig>\n";
    FcConfig* config = FcConfigCreate();
    if (!config) return false;
    const bool built = FcConfigParseAndLoadFromMemory(
                           config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse) &&
                       FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    FcConfigDestroy(config); // the current configuration holds a reference of its own
    return built;
}

} // namespace fonts
} // namespace tracinor
