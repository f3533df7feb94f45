#pragma once

#include <deque>
#include <string_view>

#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "tui/toolkit.h"

namespace mrv::test {

// A console whose keyboard plays a script of BIOS key codes; when the script
// is used up it answers Esc, as a console without a keyboard does. Installed,
// with a fresh toolkit and screen, for the life of the object.
class ScriptedConsole : public Console {
public:
    int read_key() override {
        while (!keys_.empty() && keys_.front() == kSnapshot) {
            keys_.pop_front();
            shots.push_back(ScreenText());
        }
        if (keys_.empty()) return 27;
        const int k = keys_.front();
        keys_.pop_front();
        return k;
    }
    // A limited wait with the script used up: the time passes, no key.
    std::optional<int> read_key_within(int wait_ms) override {
        waits_ms.push_back(wait_ms);
        if (keys_.empty()) return std::nullopt;
        return read_key();
    }
    void bell() override { ++bells; }
    void set_cursor_shape(int first, int last) override { cursor = {first, last}; }

    void keys(std::initializer_list<int> codes) { keys_.insert(keys_.end(), codes); }
    // The screen as it is when the program asks for the next key, kept in
    // shots (one string per row).
    void snapshot() { keys_.push_back(kSnapshot); }
    // An extended key: 0, then its scan code.
    void ext(int scan) { keys({0, scan}); }
    void text(std::string_view s) {
        for (char c : s) keys_.push_back(static_cast<unsigned char>(c));
    }

    int bells = 0;
    std::vector<int> waits_ms;
    std::pair<int, int> cursor{12, 14};
    std::vector<std::vector<std::string>> shots;

private:
    static constexpr int kSnapshot = -100;
    static std::vector<std::string> ScreenText() {
        std::vector<std::string> rows;
        for (int y = 1; y <= Screen80().rows(); ++y) rows.push_back(Screen80().row_text(y));
        return rows;
    }

    std::deque<int> keys_;
};

class ConsoleScript {
public:
    explicit ConsoleScript(int rows = 25) {
        auto c = std::make_unique<ScriptedConsole>();
        console_ = c.get();
        previous_ = InstallConsole(std::move(c));
        InitToolkit(rows);
    }
    ~ConsoleScript() { InstallConsole(std::move(previous_)); }
    ScriptedConsole& operator*() { return *console_; }
    ScriptedConsole* operator->() { return console_; }

private:
    ScriptedConsole* console_;
    std::unique_ptr<Console> previous_;
};

}  // namespace mrv::test
