/*
 * Runs a program under the Python caller-terminal driver and turns the driver's printed report
 * into a CallerRun. The options become driver flags placed ahead of a "--", followed by the
 * program and its own arguments. The output is then read line by line. A "=== " header either sets
 * a result field or opens a block, which is a new screen's text rows or the latest screen's
 * attribute rows, and plain lines go into whichever block is open.
 */
#include "tests/support/caller_terminal.h"

#include <sstream>

#include "tests/support/run_program.h"

namespace mrv::test {

std::string CallerScreen::row(int y) const {
    return y >= 1 && y <= static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(y - 1)] : std::string();
}

std::uint8_t CallerScreen::attr(int x, int y) const {
    if (y < 1 || y > static_cast<int>(attrs.size())) return 0;
    const std::string& line = attrs[static_cast<std::size_t>(y - 1)];
    // Each cell takes two hex digits, so column 3 of a row reads the characters at 4 and 5; cells
    // before column 1 or past the line's end give 0.
    const std::size_t at = static_cast<std::size_t>(x - 1) * 2;
    if (x < 1 || at + 2 > line.size()) return 0;
    return static_cast<std::uint8_t>(std::stoul(line.substr(at, 2), nullptr, 16));
}

std::string CallerScreen::text() const {
    std::string all;
    for (const auto& r : rows) all += r + "\n";
    return all;
}

CallerRun RunWithCaller(const std::string& program, const std::vector<std::string>& args, const CallerOptions& options) {
    std::vector<std::string> driver = {CALLER_TERMINAL_PY, "--link", options.link};
    if (options.answer) driver.push_back("--answer");
    if (!options.drop_on.empty()) driver.push_back("--drop-on=" + options.drop_on);
    if (options.no_read) driver.push_back("--no-read");
    for (const auto& [name, value] : options.env) driver.push_back("--env=" + name + "=" + value);
    if (!options.cwd.empty()) driver.push_back("--cwd=" + options.cwd);
    driver.push_back("--");
    driver.push_back(program);
    driver.insert(driver.end(), args.begin(), args.end());

    CallerRun run;
    run.output = RunProgram("/usr/bin/python3", driver, {}).output;
    std::istringstream lines(run.output);
    std::string line;
    std::vector<std::string>* block = nullptr;
    while (std::getline(lines, line)) {
        if (line.rfind("=== ", 0) == 0) {
            const std::string head = line.substr(4);
            // Every header closes the open block, so lines after an exit, bytes or eof header are
            // dropped until the next screen or attrs header.
            block = nullptr;
            if (head == "screen") {
                run.screens.emplace_back();
                block = &run.screens.back().rows;
            } else if (head == "attrs" && !run.screens.empty()) {
                block = &run.screens.back().attrs;
            } else if (head.rfind("exit ", 0) == 0) {
                run.exit_code = std::stoi(head.substr(5));
            } else if (head.rfind("bytes ", 0) == 0) {
                run.bytes = std::stol(head.substr(6));
            } else if (head == "eof") {
                run.eof = true;
            } else if (head == "dropped") {
                run.dropped = true;
            } else if (head == "timeout") {
                run.timed_out = true;
            }
            continue;
        }
        if (block) block->push_back(line);
    }
    return run;
}

}  // namespace mrv::test
