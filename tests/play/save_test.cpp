#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "console/described_console.hpp"
#include "console/terminal_console.hpp"
#include "play/game.hpp"
#include "play/save.hpp"
#include "record/password.hpp"
#include "record/record_file.hpp"
#include "support/boards.hpp"
#include "support/fake_tty.hpp"
#include "support/memory_console.hpp"
#include "support/scratch_dir.hpp"

namespace maze {
namespace {

using testing::top_passage;

using testing::read_file;
using testing::read_text;
using testing::ScratchDir;

const std::string success = "Save successful!\n";
const std::string mismatch = "Save failed! Passwords do not match.\n";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the record ends with a line end";
    return lines;
}

class Saving : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(init_password_hashing()); }

    // Plays input on the top-passage board with the record in the scratch
    // directory. Each '|' in input marks what follows as typed later, once
    // what came before was read or dropped.
    void play(const std::string& input) {
        const std::size_t later = input.find('|');
        console = std::make_unique<MemoryConsole>(input.substr(0, later));
        console->set_line_keys(line_keys);
        for (std::size_t from = later; from != std::string::npos;) {
            const std::size_t next = input.find('|', from + 1);
            console->add_keys_later(input.substr(from + 1, next == std::string::npos ? next : next - from - 1));
            from = next;
        }
        game = std::make_unique<Game>(*console, random);
        game->maze.arr = top_passage();
        game->recorder.file = record_path();
        game->recorder.cost = cost;
        EXPECT_EQ(game->play(), 0);
    }
    std::filesystem::path record_path() const { return dir / "Record.txt"; }

    // Checks the record holds name, a digest of password and the board as it
    // was with the player in the top row at player_column.
    void expect_record(const std::string& name, const std::string& password, int player_column) {
        const std::vector<std::string> lines = lines_of(read_text(record_path()));
        ASSERT_EQ(lines.size(), 3U);
        EXPECT_EQ(lines[0], name);
        EXPECT_EQ(lines[1].rfind("$argon2id$", 0), 0U) << lines[1];
        EXPECT_EQ(check_digest(lines[1], password).verdict, DigestCheck::Verdict::matches);
        EXPECT_EQ(check_digest(lines[1], password + "x").verdict, DigestCheck::Verdict::differs);
        Board board = top_passage();
        if (player_column > 0) {
            board[0][player_column] = PLAYER;
        }
        std::string snapshot;
        for (const auto& row : board) {
            snapshot.append(row.data(), row.size());
        }
        EXPECT_EQ(lines[2], snapshot);
    }

    ScratchDir dir;
    LineKeys line_keys;            // lines typed on a terminal unless a test says otherwise
    HashCost cost = least_cost();  // saves that do not wait on the hash
    SeededRandom random{[] { return 0; }};
    std::unique_ptr<MemoryConsole> console;
    std::unique_ptr<Game> game;
};

TEST_F(Saving, RecordHoldsNameDigestAndTheBoardWithThePlayer) {
    cost = interactive_cost();  // as the game saves
    play("ddvalice\n|s3cret-pw\n|s3cret-pw\n");
    expect_record("alice", "s3cret-pw", 2);
    const std::string snapshot = lines_of(read_text(record_path()))[2];
    EXPECT_EQ(snapshot.substr(0, 4), "S+0+");
    EXPECT_EQ(std::count(snapshot.begin(), snapshot.end(), PLAYER), 1);

#ifdef _WIN32
    const std::string line_end = "\r\n";  // the platform's text line end
#else
    const std::string line_end = "\n";
    struct stat status {};
    ASSERT_EQ(::stat(record_path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
#endif
    std::string written;
    for (const char c : game->recorder.what + "\n") {
        written += c == '\n' ? line_end : std::string(1, c);
    }
    EXPECT_EQ(read_file(record_path()), written);
}

TEST_F(Saving, OnTheStartTheSnapshotHasNoPlayerMarker) {
    play("davbob\n|pw\n|pw\n");
    const std::string snapshot = lines_of(read_text(record_path()))[2];
    EXPECT_EQ(snapshot.substr(0, 3), "S++");
    EXPECT_EQ(std::count(snapshot.begin(), snapshot.end(), PLAYER), 0);
}

TEST_F(Saving, Dialogues) {
    struct Case {
        const char* name;
        std::string input;
        std::string before;  // the record file's text beforehand; "" for none
        std::string user;    // the record expected afterwards; "" for the file as before
        std::string password;
        std::string results;      // the outcome lines written, in order
        int saved_at;             // the player's column at the last save
        int column;               // the player's column at the end (keys after the dialogue still count)
        std::string unseen = {};  // typed at a hidden prompt: never in the log, a name or a key
        int saves = 1;            // the v keys that open a dialogue
    };
    const std::string old_record = "someone\n$argon2id$old\n" + std::string(1250, '*') + "\n";
    const std::string one_word = "Save failed! The password must be one word, without spaces.\n";
    const std::string one_word_name = "Save failed! The name must be one word, without spaces.\n";
    const std::string cancelled = "Save cancelled.\n";
    const std::string bad_name = "Save failed! The name must be UTF-8 text without control characters.\n";
    const std::string long_name = "Save failed! The name is longer than 256 bytes.\n";
    const std::string long_password = "Save failed! The password is longer than 1024 bytes.\n";
    const std::string longest_name(name_limit, 'n');
    const std::string longest_password(password_limit, 'p');
    const std::vector<Case> cases{
        {"matching passwords", "valice\n|pw-one\n|pw-one\n|d", "", "alice", "pw-one", success, 0, 1},
        {"after o", "ovalice\n|pw-one\n|pw-one\n", "", "alice", "pw-one", success, 0, 0},
        {"passwords differing in case", "valice\n|Pw-one\n|pw-one\n|d", "", "", "", mismatch, 0, 1},
        {"a failed confirmation keeps the old record", "valice\n|pw-one\n|pw-two\n", old_record, "", "", mismatch, 0,
         0},
        {"two saves keep the second",
         "valice\n|pw-one\n|pw-one\n|dvbob\n|pw-two\n|pw-two\n",
         old_record,
         "bob",
         "pw-two",
         success + success,
         1,
         1,
         {},
         2},
        {"blank lines are skipped", "v\n  \nfrank\n|\npw-six\n|\t\npw-six\n", "", "frank", "pw-six", success, 0, 0},
        {"end of input at the name", "v", old_record, "", "", "", 0, 0},
        {"end of input at the password", "vgina\n", old_record, "", "", "", 0, 0},
        {"end of input at the confirmation", "vgina\n|pw-seven\n", old_record, "", "", "", 0, 0},
        {"end of input within the confirmation", "vgina\n|pw-seven\n|pw-sev", "", "", "", mismatch, 0, 0},

        // A key typed just before the save is the start of the name, as shown.
        {"keys typed ahead start the name", "vdalice\n|pw\n|pw\n", "", "dalice", "pw", success, 0, 0},
        // Keys typed before a password prompt shows are dropped: hidden,
        // they would silently start the password.
        {"a key typed before the password prompt", "valice\nx|pw\n|pw\n", "", "alice", "pw", success, 0, 0},
        {"a key typed before the confirmation prompt", "valice\n|pw\nx|pw\n", "", "alice", "pw", success, 0, 0},
        // Keys typed while the digest is made (the password a third time)
        // are dropped: here v would open the save again, a move and p quit.
        {"the password typed again during the digest", "valice\n|vault-pw\n|vault-pw\nvault-pw\n|d", "", "alice",
         "vault-pw", success, 0, 1, "vault"},
        {"passwords typed with the name", "valice\npw\npw\n|pw-two\n|pw-two\n", "", "alice", "pw-two", success, 0, 0},
        {"erasing a character, the line and words", "vallx\x7f\x08ice\n|pq\x15pw\n|pw xx\x17\x7f\n", "", "alice", "pw",
         success, 0, 0},

        // An entry is one word on a line of its own. A line of several words
        // is refused whole: no word of it answers a later prompt or becomes
        // a key, and what was typed after it is dropped with it.
        {"a password with a space", "vbob\n|my vault\n|d", old_record, "", "", one_word, 0, 1, "vault"},
        {"a confirmation with a space", "vbob\n|my-vault\n|my-vault x\n|d", old_record, "", "", one_word, 0, 1,
         "my-vault"},
        {"a name of two words", "vJohn Smith\nDefault42\nDefault42\n|d", old_record, "", "", one_word_name, 0, 1,
         "Default42"},
        {"a tab within the name", "vJohn\tSmith\nDefault42\n|d", old_record, "", "", one_word_name, 0, 1, "Default42"},
        {"the passwords on the name line", "vcarol pw pw\n|d", old_record, "", "", one_word_name, 0, 1},
        {"a word left on the name line never names a later save",
         "valice pw pw bob\n|dvzed\n|pw-two\n|pw-two\n",
         "",
         "zed",
         "pw-two",
         one_word_name + success,
         1,
         1,
         {},
         2},
        {"a refused password typed again goes nowhere", "vbob\n|Default42\n|Default4\nDefault42\n|d", old_record, "",
         "", mismatch, 0, 1, "Default42"},
        {"blanks around the name are dropped", "v  alice \t\n|pw\n|pw\n", "", "alice", "pw", success, 0, 0},
        {"Ctrl-W leaving a blank after the name", "valice xx\x17\n|pw\n|pw\n", "", "alice", "pw", success, 0, 0},

        // Ctrl-D gives up the save at any prompt; play goes on.
        {"Ctrl-D at the name", "v\x04|d", old_record, "", "", cancelled, 0, 1},
        {"Ctrl-D within the name", "vbo\x04|d", old_record, "", "", cancelled, 0, 1},
        {"Ctrl-D at the password", "vbob\n|\x04|d", old_record, "", "", cancelled, 0, 1},
        {"Ctrl-D at the confirmation", "vbob\n|pw-eight\n|pw\x04|d", old_record, "", "", cancelled, 0, 1, "pw-eight"},
        // What was typed after Ctrl-D is dropped: here its p would quit.
        {"keys typed after Ctrl-D", "vbob\n|\x04pwd\n|d", old_record, "", "", cancelled, 0, 1, "pwd"},

        // Names that would act on a terminal showing the record.
        // Keys that type no character (arrows, function keys, Esc) are passed over.
        {"keys that type nothing", "vb\x1b[Do\x1bOPb\x1b[15~\x1b\n|pw\n|pw\n", "", "bob", "pw", success, 0, 0},
        {"a name setting the title", "vbob\x1b]0;owned\x07\n|d", old_record, "", "", bad_name, 0, 1},
        {"a name with NUL", std::string("vbo\0b\n|d", 8), old_record, "", "", bad_name, 0, 1},
        {"a name with a control character, passwords typed after it",
         "vbo\x01"
         "b\npw\npw\n|d",
         old_record, "", "", bad_name, 0, 1},
        {"a name with a C1 control", "vbob\xc2\x85\n|d", old_record, "", "", bad_name, 0, 1},
        {"a name that is not UTF-8", "vbob\xff\n|d", old_record, "", "", bad_name, 0, 1},
        {"a name with an overlong slash", "vbob\xc0\xaf\n|d", old_record, "", "", bad_name, 0, 1},
        {"a name with a surrogate", "vbob\xed\xa0\x80\n|d", old_record, "", "", bad_name, 0, 1},
        {"a name cut within a character", "vbob\xc3\n|d", old_record, "", "", bad_name, 0, 1},
        {"a name in other scripts", "vZo\xc3\xab-\xe8\xaa\x9e-\xf0\x9f\x90\x89\n|pw\n|pw\n", "",
         "Zo\xc3\xab-\xe8\xaa\x9e-\xf0\x9f\x90\x89", "pw", success, 0, 0},

        // Entries are stored whole or refused.
        {"the longest name and password",
         "v" + longest_name + "\n|" + longest_password + "\n|" + longest_password + "\n", "", longest_name,
         longest_password, success, 0, 0},
        {"a name one byte too long", "v" + longest_name + "n\npw\npw\n|d", old_record, "", "", long_name, 0, 1},
        {"a password one byte too long", "vbob\n|" + longest_password + "p\n|d", old_record, "", "", long_password, 0,
         1},
        {"a long password on the name line", "vbob " + longest_password + "p\n|d", old_record, "", "", one_word_name, 0,
         1},
        {"a line longer than any", "v" + std::string(100000, 'n') + "\n|d", old_record, "", "", long_name, 0, 1},
        {"a password longer than any line", "vbob\n|" + std::string(10000, 'p') + "\n|d", old_record, "", "",
         long_password, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(record_path());
        if (!c.before.empty()) {
            ASSERT_FALSE(replace_file(record_path(), c.before));
        }
        play(c.input);

        if (c.user.empty()) {
            EXPECT_EQ(std::filesystem::exists(record_path()), !c.before.empty());
            if (!c.before.empty()) {
                EXPECT_EQ(read_text(record_path()), c.before);
            }
        } else {
            expect_record(c.user, c.password, c.saved_at);
        }
        const std::string& log = console->log();
        std::string outcomes;
        for (std::size_t at = log.find("Save "); at != std::string::npos; at = log.find("Save ", at + 1)) {
            outcomes += log.substr(at, log.find('\n', at) + 1 - at);
        }
        EXPECT_EQ(outcomes, c.results);
        EXPECT_EQ(console->keys_left(), 0U) << "play went on to the end of input";
        EXPECT_EQ(game->y, c.column);
        EXPECT_EQ(std::count(console->keys_read().begin(), console->keys_read().end(), 'v'), c.saves)
            << "a save nobody asked for";
        for (std::size_t at = log.find("<hidden word>"); at != std::string::npos;
             at = log.find("<hidden word>", at + 1)) {
            EXPECT_EQ(log.compare(at, 14, "<hidden word>\n"), 0) << "nothing shown of a hidden entry";
        }
        if (!c.unseen.empty()) {
            EXPECT_EQ(log.find(c.unseen), std::string::npos) << "a hidden entry was shown";
            EXPECT_EQ(game->recorder.name.find(c.unseen), std::string::npos) << "a hidden entry became a name";
            const std::string keys(console->keys_read().begin(), console->keys_read().end());
            EXPECT_EQ(keys.find(c.unseen), std::string::npos) << "a hidden entry became keys";
        }
        EXPECT_TRUE(game->recorder.password.empty() && game->recorder.password2.empty()) << "passwords wiped";
    }
}

// Each class of byte the name check refuses, and its neighbours that it
// takes, typed on a terminal and as input that is not one. On a terminal,
// DEL, Ctrl-H, Ctrl-U and Ctrl-W edit the line, Ctrl-D gives the save up and
// escape sequences are keys that type nothing; off a terminal they are all
// text, which the check refuses.
TEST_F(Saving, TheNameCheckOnAndOffATerminal) {
    struct Outcome {
        std::string name;    // saved under this name; "" for none
        std::string result;  // the outcome line
    };
    const auto saved = [](const std::string& name) { return Outcome{name, success}; };
    const Outcome refused{"", "Save failed! The name must be UTF-8 text without control characters.\n"};
    const Outcome cancelled{"", "Save cancelled.\n"};
    struct Case {
        const char* name;
        std::string typed;  // on the name's line
        Outcome on_terminal;
        Outcome off_terminal;
    };
    // Escapes before a letter are in octal, which a hex escape would swallow.
    const std::vector<Case> cases{
        // C0 controls and DEL.
        {"NUL", std::string("bo\0b", 4), refused, refused},
        {"SOH (0x01)", "bo\001b", refused, refused},
        {"US (0x1F), the last C0 control", "bob\x1f", refused, refused},
        {"'~' (0x7E), the last before DEL", "bob~", saved("bob~"), saved("bob~")},
        {"DEL", "bobx\x7f", saved("bob"), refused},
        {"Ctrl-H", "bobx\x08", saved("bob"), refused},
        {"Ctrl-W", "bobx\027bob", saved("bob"), refused},
        {"Ctrl-U", "xx\025bob", saved("bob"), refused},
        {"Ctrl-D", "bob\x04", cancelled, refused},
        {"a lone ESC", "bob\x1b", saved("bob"), refused},
        {"an arrow key's sequence", "bo\x1b[Db", saved("bob"), refused},
        {"Alt with a character above ASCII", "bo\033\303\251b", saved("bob"), refused},
        // C1 controls, U+0080..U+009F.
        {"U+0080, the first C1 control", "bob\xc2\x80", refused, refused},
        {"U+009F, the last C1 control", "bob\xc2\x9f", refused, refused},
        {"U+00A0, the first after the C1 controls", "bo\302\240b", saved("bo\302\240b"), saved("bo\302\240b")},
        {"a C1 control as a byte of its own", "bob\x85", refused, refused},
        // Bytes that are not UTF-8.
        {"a lone continuation byte", "bob\x80", refused, refused},
        {"a continuation byte too many", "bob\xc3\xa9\xa9", refused, refused},
        {"DEL overlong in 2 bytes", "bob\xc1\xbf", refused, refused},
        {"'/' overlong in 3 bytes", "bob\xe0\x80\xaf", refused, refused},
        {"U+07FF overlong in 3 bytes", "bob\xe0\x9f\xbf", refused, refused},
        {"U+FFFF overlong in 4 bytes", "bob\xf0\x8f\xbf\xbf", refused, refused},
        {"U+0800, the least in 3 bytes", "bob\xe0\xa0\x80", saved("bob\xe0\xa0\x80"), saved("bob\xe0\xa0\x80")},
        {"'/' overlong in 4 bytes", "bob\xf0\x80\x80\xaf", refused, refused},
        {"U+10000, the least in 4 bytes", "bob\xf0\x90\x80\x80", saved("bob\xf0\x90\x80\x80"),
         saved("bob\xf0\x90\x80\x80")},
        {"U+D7FF, just below the surrogates", "bob\xed\x9f\xbf", saved("bob\xed\x9f\xbf"), saved("bob\xed\x9f\xbf")},
        {"U+D800, the first surrogate", "bob\xed\xa0\x80", refused, refused},
        {"U+DFFF, the last surrogate", "bob\xed\xbf\xbf", refused, refused},
        {"U+E000, just above the surrogates", "bob\xee\x80\x80", saved("bob\xee\x80\x80"), saved("bob\xee\x80\x80")},
        {"U+10FFFF, the last of Unicode", "bob\xf4\x8f\xbf\xbf", saved("bob\xf4\x8f\xbf\xbf"),
         saved("bob\xf4\x8f\xbf\xbf")},
        {"U+110000, beyond Unicode", "bob\xf4\x90\x80\x80", refused, refused},
        {"a lead byte beyond Unicode (0xF5)", "bob\xf5\x80\x80\x80", refused, refused},
        {"a 5-byte form", "bob\xf8\x88\x80\x80\x80", refused, refused},
        {"0xFF", "bob\xff", refused, refused},
        {"a character of 2 bytes cut short at the end", "bob\xc3", refused, refused},
        {"a character of 3 bytes cut short by a letter", "bo\350\252b", refused, refused},
        {"a character of 4 bytes cut short at the end", "bob\xf0\x9f\x90", refused, refused},
    };
    for (const Case& c : cases) {
        for (const bool terminal : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (terminal ? " on a terminal" : " off a terminal"));
            const Outcome& expected = terminal ? c.on_terminal : c.off_terminal;
            line_keys = terminal ? LineKeys{} : LineKeys::none();
            std::filesystem::remove(record_path());
            // The passwords are typed once their prompts show, if they do.
            play("v" + c.typed + (expected.name.empty() ? "\npw\npw\n|d" : "\n|pw\n|pw\n|d"));
            const std::string& log = console->log();
            const std::size_t result = log.find("Save ");
            ASSERT_NE(result, std::string::npos) << log;
            EXPECT_EQ(log.substr(result, log.find('\n', result) + 1 - result), expected.result);
            if (expected.name.empty()) {
                EXPECT_FALSE(std::filesystem::exists(record_path()));
            } else {
                expect_record(expected.name, "pw", 0);
            }
            EXPECT_EQ(game->y, 1) << "play went on with the key typed after the dialogue";
        }
    }
}

TEST_F(Saving, PromptsComeBeforeTheirEntriesAndNamesAreEchoed) {
    play("valice\n|pw-one\n|pw-one\n");
    EXPECT_EQ(console->log(),
              "Please enter your username: <word>alice\n"
              "Please enter your password: <hidden word>\n"
              "Please enter your password again: <hidden word>\n" +
                  success);
}

TEST_F(Saving, AnUnwritableRecordIsReportedAndPlayGoesOn) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::string reason;  // what follows "Could not write Record.txt: "
    };
    const std::vector<Case> cases{
#ifdef _WIN32
        // The system's own words, which differ between versions ("Access is denied.").
        {"a directory in the way", [&] { std::filesystem::create_directory(record_path()); }, "Access "},
#else
        {"a directory in the way", [&] { std::filesystem::create_directory(record_path()); }, "Is a directory\n"},
        {"a directory without write permission",
         [&] {
             std::filesystem::permissions(dir.path(),
                                          std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
         },
         "Permission denied\n"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
#ifndef _WIN32
        if (c.reason == "Permission denied\n" && ::geteuid() == 0) {
            std::cout << "skipped: root writes anywhere\n";
            continue;
        }
#endif
        c.prepare();
        play("valice\n|pw-one\n|pw-one\np|d");  // the p typed during the save is dropped with it
        EXPECT_NE(console->log().find("Save failed! Could not write Record.txt: " + c.reason), std::string::npos)
            << console->log();
        EXPECT_EQ(console->log().find("Save successful!"), std::string::npos);
        EXPECT_EQ(game->y, 1) << "play went on";
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(left, std::vector<std::string>(std::filesystem::exists(record_path()) ? 1 : 0, "Record.txt"))
            << "no temporary file is left";
        std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
        std::filesystem::remove_all(record_path());
    }
}

// At the terminal's own input, in both consoles: keys typed before a
// password prompt shows are dropped (hidden, they would start the password),
// and so is what is typed while the digest is made; the game's next key is
// the first typed after. Nothing typed at a hidden prompt is shown.
TEST_F(Saving, KeysTypedAheadAtTheTerminalInBothConsoles) {
    struct Case {
        const char* name;
        std::vector<std::string> typed;  // each typed once what came before was read or dropped
    };
    const std::vector<Case> cases{
        {"before the password prompt", {"alice\nxyz", "pw-one\n", "pw-one\n", "d"}},
        {"before the confirmation prompt", {"alice\n", "pw-one\nxyz", "pw-one\n", "d"}},
        {"the password again during the digest", {"alice\n", "pw-one\n", "pw-one\nvault-p\n", "d"}},
        {"all of it typed ahead", {"alice\nxyz", "pw-one\nxyz", "pw-one\nvault-p\nvault-p\n", "d"}},
    };
    for (const bool described : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(described ? "described: " : "drawn: ") + c.name);
            testing::FakeTty tty({100, 30});
            tty.add_input(c.typed.front());
            for (std::size_t at = 1; at < c.typed.size(); ++at) {
                tty.add_typed_later();
                tty.add_input(c.typed[at]);
            }
            std::unique_ptr<Console> terminal;
            if (described) {
                terminal = std::make_unique<DescribedConsole>(tty);
            } else {
                terminal = std::make_unique<TerminalConsole>(tty);
            }
            Recorder recorder;
            recorder.file = record_path();
            recorder.cost = cost;
            recorder.save(*terminal, top_passage());
            expect_record("alice", "pw-one", 0);
            EXPECT_EQ(terminal->read_key(), 'd');
            terminal.reset();
            for (const char* unseen : {"xyz", "pw-one", "vault"}) {
                EXPECT_EQ(tty.log().find(unseen), std::string::npos) << unseen << " shown in\n" << tty.log();
            }
            std::filesystem::remove(record_path());
        }
    }
}

// Where the terminal's own echo could not be turned off (its modes were not
// taken), a hidden entry would show as it is typed: the save is refused at
// the first password, before a byte of it is read, and nothing is written.
// A name is asked and checked as ever.
TEST_F(Saving, AHiddenEntryIsNeverReadWhereTheTerminalEchoes) {
    struct Case {
        const char* name;
        bool echo_off;
        std::string name_line;
        std::string typed_ahead;  // with the name line, before the prompt: dropped with a refusal
        bool password_read;       // the input after the name was reached
        bool saved;
        std::string said;  // the line the save ends with
    };
    const std::vector<Case> cases{
        {"echo off: the password is read hidden", true, "alice\n", "", true, true, "Save successful!"},
        {"echo on: refused at the password, nothing of it read", false, "alice\n", "hush\n", false, false,
         "Save failed! The terminal would show the password as it is typed."},
        {"echo on: a bad name is refused first, as ever", false, "al ice\n", "hush\n", false, false,
         "Save failed! The name must be one word, without spaces."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeTty tty({100, 30});
        tty.set_echo_off(c.echo_off);
        TerminalConsole terminal(tty);
        bool password_read = false;
        tty.add_input(c.name_line + c.typed_ahead);
        tty.add_to_input([&password_read] { password_read = true; });
        tty.add_input("pw-one\n");
        tty.add_typed_later();
        tty.add_input("pw-one\n");
        Recorder recorder;
        recorder.file = record_path();
        recorder.cost = cost;
        recorder.save(terminal, top_passage());
        terminal.flush();

        EXPECT_EQ(password_read, c.password_read);
        EXPECT_EQ(std::filesystem::exists(record_path()), c.saved);
        if (!c.typed_ahead.empty()) {
            // A password typed ahead never becomes game keys ('h' would move).
            EXPECT_EQ(terminal.read_key(), 'p') << "the next key is the first typed after the refusal";
        }
        const std::string shown = testing::window_lines(tty.screen().snapshot());
        EXPECT_NE(shown.find(c.said + "\n"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("pw-one"), std::string::npos) << "a password shown";
        std::filesystem::remove_all(record_path());
    }
}

// Another program (stty echo) turns the terminal's echo on while the dialogue
// runs: each password prompt takes the game's modes again before it reads,
// or refuses the save where the terminal no longer takes them. The fake
// terminal echoes what is read while its echo is on.
TEST_F(Saving, EchoTurnedOnDuringTheDialogueIsTurnedOffAgainOrTheSaveRefused) {
    const std::string refused = "Save failed! The terminal would show the password as it is typed.";
    struct Case {
        const char* name;
        bool during_the_name;  // or as the first password ends
        bool takes_modes_again;
        bool saved;
        std::string said;
    };
    const std::vector<Case> cases{
        {"during the name, taken again", true, true, true, "Save successful!"},
        {"during the name, not taken again", true, false, false, refused},
        {"as the first password ends, taken again", false, true, true, "Save successful!"},
        {"as the first password ends, not taken again", false, false, false, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakeTty tty({100, 30});
        TerminalConsole terminal(tty);
        const auto echo_turned_on = [&tty, &c] { tty.set_echo_off(false, c.takes_modes_again); };
        if (c.during_the_name) {
            tty.add_input("ali");
            tty.add_to_input(echo_turned_on);
            tty.add_input("ce\n");
            tty.add_typed_later();
            tty.add_input("TopSecret9\n");
        } else {
            tty.add_input("alice\n");
            tty.add_typed_later();
            tty.add_input("TopSecret9");
            tty.add_to_input(echo_turned_on);
            tty.add_input("\n");
        }
        tty.add_typed_later();
        tty.add_input("TopSecret9\n");
        Recorder recorder;
        recorder.file = record_path();
        recorder.cost = cost;
        recorder.save(terminal, top_passage());
        terminal.flush();

        EXPECT_EQ(std::filesystem::exists(record_path()), c.saved);
        const std::string shown = testing::window_lines(tty.screen().snapshot());
        EXPECT_NE(shown.find(c.said), std::string::npos) << shown;
        EXPECT_EQ(shown.find("TopSecret9"), std::string::npos) << "the password shown:\n" << shown;
        std::filesystem::remove_all(record_path());
    }
}

}  // namespace
}  // namespace maze
