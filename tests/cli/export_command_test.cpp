#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the installed command as a user would, with its output and error streams apart.
Result RunCommand(const std::string& args) {
    fs::path errFile = fs::temp_directory_path() / ("tracinor-cli-err-" + std::to_string(getpid()));
    std::string command = std::string(TRACINOR_EXPORT_EXE) + " " + args + " 2>" + errFile.string();
    Result result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    result.err.assign(std::istreambuf_iterator<char>(in), {});
    fs::remove(errFile);
    return result;
}

int Lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(ExportCommand, ListNamesEveryTableAndItsFormats) {
    Result r = RunCommand("--list");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(Lines(r.out), 4);
    EXPECT_NE(r.out.find("1 deflexions \"Les d\xC3\xA9"
                         "flexions\""),
              std::string::npos);
    EXPECT_NE(r.out.find("4 dictionnaire \"Le dictionnaire\""), std::string::npos);
    EXPECT_EQ(r.out.find("xls", r.out.find("4 dictionnaire")), std::string::npos);
}

TEST(ExportCommand, TraceOfTheDictionaryUsesItsTwoColumns) {
    Result r = RunCommand("--trace dictionnaire");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("TextOut 195.2500 573.2917 taLeftJustify Arial 9 - 000000 \" Onde P\"\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("TextOut 798.5000 441.0417 taLeftJustify Arial 14 - 000000 "
                         "\"Interpr\xC3\xA9tation\"\n"),
              std::string::npos);
    EXPECT_EQ(r.out.rfind("Finish\n"), r.out.size() - 7);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(ExportCommand, UsageErrorsSayOneLineAndWriteNothing) {
    fs::path folder = fs::temp_directory_path() / ("tracinor-cli-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string file = (folder / "out").string();
    struct Case {
        std::string args;
        std::string message;
    };
    for (const Case& c : {
             Case{"9 csv " + file, "unknown table \"9\""},
             Case{"deflexion csv " + file, "unknown table \"deflexion\""},
             Case{"1 odt " + file, "unknown format \"odt\""},
             Case{"dictionnaire xls " + file, "table dictionnaire cannot be saved as xls"},
             Case{"4 csv " + file, "table dictionnaire cannot be saved as csv"},
             Case{"--trace 0", "unknown table \"0\""},
             Case{"--all " + file, "is not a folder"},
         }) {
        SCOPED_TRACE(c.args);
        Result r = RunCommand(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    for (const std::string& args : {std::string(""), std::string("--list extra"),
                                    std::string("--bogus"), std::string("1 csv")}) {
        Result r = RunCommand(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("usage: tracinor-export"), std::string::npos);
    }
    EXPECT_TRUE(fs::is_empty(folder));
    fs::remove_all(folder);
}

} // namespace
