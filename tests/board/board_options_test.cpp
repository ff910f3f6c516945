// The board's options from a configuration file and the command line: the command line wins, a
// bad line or value is an error, lists of addresses are read as addresses.
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include "board/board_options.h"

namespace {
// Writes configuration texts to a temporary file and checks what ParseBoardOptions makes of them
// together with command line arguments. A ConfigFile must live until Parse has returned, as its
// end removes the file. The file's name depends only on the process id, so only one may exist at a
// time.
struct ConfigFile {
    explicit ConfigFile(const std::string& text) {
        const std::string name = "board-options-" + std::to_string(::getpid()) + ".conf";
        path = (std::filesystem::temp_directory_path() / name).string();
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // anything parses it.
        std::ofstream(path) << text;
    }
    ~ConfigFile() { std::remove(path.c_str()); }
    std::string path;
};

ParsedBoardOptions Parse(std::vector<std::string> args) {
    // The program's name takes the place of argv[0].
    args.insert(args.begin(), "stonestomp-board");
    std::vector<const char*> argv;
    // These pointers lead into the strings of args, which must not change from here until the
    // parse is done.
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    return ParseBoardOptions(static_cast<int>(argv.size()), argv.data());
}
}  // namespace

TEST(BoardOptions, ConfigurationFileThenCommandLine) {
    const ConfigFile config(
        "# the board\n\n  db = sqlite:/var/lib/x.sqlite  \nlisten = 0.0.0.0:80\nworkers = 3\n"
        "trusted-proxy = 127.0.0.1, ::1\nmetrics-listen = [::1]:9464\nplay =\n");
    const ParsedBoardOptions parsed = Parse({"--config", config.path, "--listen", "127.0.0.1:8081"});
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const BoardOptions& o = parsed.options;
    EXPECT_EQ(o.db, "sqlite:/var/lib/x.sqlite");
    EXPECT_EQ(o.host, "127.0.0.1");
    EXPECT_EQ(o.port, 8081);
    EXPECT_EQ(o.workers, 3);
    EXPECT_EQ(o.trustedProxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_EQ(o.metricsHost, "::1");
    EXPECT_EQ(o.metricsPort, 9464);
    EXPECT_EQ(o.playDir, "");
    EXPECT_TRUE(o.metricsAllow.empty());
}

TEST(BoardOptions, BadConfigurationsAreErrors) {
    const char* const bad[] = {"workers = 65\n", "no equals sign\n", "serve = yes\n", "unknown = 1\n",
                               "trusted-proxy = 10.0.0.1, example.org\n", "metrics-allow = 10.0.0.0/8\n",
                               "metrics-listen = 9464\n"};
    for (const char* text : bad) {
        const ConfigFile config(text);
        // A refused configuration must also say why, so the error text is checked along with ok.
        const ParsedBoardOptions parsed = Parse({"--config", config.path});
        EXPECT_FALSE(parsed.ok) << text;
        EXPECT_FALSE(parsed.error.empty()) << text;
    }
    EXPECT_FALSE(Parse({"--config", "/nonexistent/board.conf"}).ok);
    EXPECT_FALSE(Parse({"--config"}).ok);
}
